/*
 * Moves one figure by a step along an angle and stops it at walls, living enemies and living
 * players. step_figure tests the vertical and the horizontal part separately through axis_free, so
 * a figure blocked in one direction can still slide along the other. Positions change only through
 * the two references passed in.
 */
#include "game/world/movement.h"

#include "game/core/game_state.h"
#include "game/world/angles.h"
#include "game/world/enemy_record.h"
#include "game/world/level.h"
#include "game/world/player_record.h"

namespace {

// Probe (px, py) inside the solid area of a figure at (ox, oy): the area is wide across the
// direction of the move and narrow along it.
bool in_solid_area(float ox, float oy, float px, float py, bool vertical) {
    // The bounds are strict, so a probe exactly on an edge is free. For a figure at (100, 100), a
    // vertical move is blocked for x from 101 to 129 and y from 107 to 121.
    if (vertical) return ox < px && px < ox + 30 && oy + 6 < py && py < oy + 22;
    return ox + 6 < px && px < ox + 22 && oy < py && py < oy + 30;
}

bool figure_at(float px, float py, bool vertical, const Enemy* self_enemy, int self_player) {
    for (int k = 0; k < enemy_count; ++k) {
        const Enemy& e = enemies[k];
        // The moving figure must be left out, or its own body could block it; an enemy is
        // recognised by address, a player by index.
        if (&e == self_enemy || e.dead != 0) continue;
        if (in_solid_area(e.x, e.y, px, py, vertical)) return true;
    }
    for (int k = 0; k < game_state.player_count && k < kPlayerCount; ++k) {
        const Player& o = players[k];
        if (k == self_player || !player_alive(o)) continue;
        if (in_solid_area(o.x, o.y, px, py, vertical)) return true;
    }
    return false;
}

bool axis_free(int ax, int ay, int bx, int by, int px, int py, bool vertical,
               const Enemy* self_enemy, int self_player) {
    // Two probes on the leading edge look for walls, and a third between them looks for figures.
    return !pixel_solid(ax, ay) && !pixel_solid(bx, by) &&
           !figure_at(static_cast<float>(px), static_cast<float>(py), vertical, self_enemy,
                      self_player);
}

}  // namespace

void step_figure(float& x, float& y, int a, float s, const Enemy* self_enemy, int self_player) {
    // Angle 0 points down the screen, towards larger y, because the sine drives x and the cosine
    // drives y.
    const float nx = x + s * sin_deg(a);
    const float ny = y + s * cos_deg(a);
    const int ix = trunc_int(nx);
    const int iy = trunc_int(ny);
    if (ny < y) {
        if (axis_free(ix + 10, iy + 6, ix + 18, iy + 6, ix + 15, iy + 6, true, self_enemy,
                      self_player))
            y = ny;
    } else if (ny > y) {
        if (axis_free(ix + 10, iy + 22, ix + 18, iy + 22, ix + 15, iy + 22, true, self_enemy,
                      self_player))
            y = ny;
    }
    // The probes still use iy from the full step, even when the vertical part was refused above.
    if (nx < x) {
        if (axis_free(ix + 6, iy + 10, ix + 6, iy + 18, ix + 6, iy + 15, false, self_enemy,
                      self_player))
            x = nx;
    } else if (nx > x) {
        if (axis_free(ix + 22, iy + 10, ix + 22, iy + 18, ix + 22, iy + 15, false, self_enemy,
                      self_player))
            x = nx;
    }
}
