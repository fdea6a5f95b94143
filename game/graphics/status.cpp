/*
 * Draws small overlays pixel by pixel, dropping what falls off the screen. The menu part works on
 * two layers: darken_panel changes picture_buffer itself, and the shop icons and cursor take their
 * background from there, so a panel must be darkened before icons are drawn over it. The in-play
 * bars, flash and map go straight into screen_buffer over whatever the frame already holds. Only
 * the cursor also writes to video memory; the other drawing shows once screen_buffer is presented.
 */
#include "game/graphics/status.h"

#include <cstring>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/screen.h"
#include "game/graphics/draw.h"
#include "game/graphics/palette_tables.h"
#include "game/world/enemies.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "platform/platform.h"

namespace {

inline bool on_screen(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

inline void put(int x, int y, int colour) {
    if (on_screen(x, y)) screen_buffer[y * kScreenWidth + x] = static_cast<uint8_t>(colour);
}

}  // namespace

// The change stays in picture_buffer, so a second call on the same area darkens it further.
void darken_panel(int x1, int y1, int x2, int y2, int amount) {
    if (!picture_buffer) return;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            if (!on_screen(x, y)) continue;
            uint8_t& p = picture_buffer[y * kScreenWidth + x];
            const bool border = y == y1 || y == y2 - 1 || x == x1 || x == x2 - 1;
            // Worked out as int so that a result below zero is caught before the store: 5 - 8
            // gives -3, stored as 0.
            int v = border ? p + 1 : p - amount;
            p = static_cast<uint8_t>(v < 0 ? 0 : (v > 63 ? 63 : v));
        }
}

void draw_frame_rect(int x1, int y1, int x2, int y2, int colour) {
    for (int x = x1; x <= x2; ++x) {
        put(x, y1, colour);
        put(x, y2, colour);
    }
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        put(x1, y, colour);
        put(x2, y, colour);
    }
}

void draw_shop_icon(int x, int y, int row, int column) {
    if (!ware_sheet || !picture_buffer) return;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            // Icons are 16 pixels wide on a 17-pixel pitch: column 2 covers sheet columns 34 to
            // 49.
            const int sx = column * 17 + c;
            const int sy = row * 17 + r;
            if (!on_screen(x + c, y + r) || !on_screen(sx, sy)) continue;
            const uint8_t v = ware_sheet[sy * kScreenWidth + sx];
            const int at = (y + r) * kScreenWidth + x + c;
            screen_buffer[at] = v ? v : picture_buffer[at];
        }
}

void animate_cursor_icon(int x, int y, int frame) {
    if (!ware_sheet || !picture_buffer) return;
    // Wraps any frame number, negative ones too: -1 becomes 23.
    frame = ((frame % kCursorFrames) + kCursorFrames) % kCursorFrames;
    // The frames lie 16 to a row from sheet row 59: frame 17 is at (20, 79).
    const int fx = (frame % 16) * 20;
    const int fy = 59 + (frame / 16) * 20;
    uint8_t* video = video_memory();
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
            if (!on_screen(x + c, y + r)) continue;
            const int at = (y + r) * kScreenWidth + x + c;
            const uint8_t v = ware_sheet[(fy + r) * kScreenWidth + fx + c];
            screen_buffer[at] = v ? v : picture_buffer[at];
            if (video) video[at] = screen_buffer[at];
        }
}

void draw_energy_bars() {
    const int n = game_state.two_players ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        const Player& p = players[i];
        const int start = i == 0 ? 3 : 163;
        // Pixels per colour step, so a full bar spans about 15 steps: with a maximum of 100, m is
        // 1.33 and the 20 pixels run from colour 239 down to 224.
        const float m = static_cast<float>(max_energy(p)) * 0.2f / 15.0f;
        const float length = p.energy * 0.2f;
        // A bar never runs past its half of the status line, whatever the energy.
        for (int dx = 0; static_cast<float>(dx) < length && dx < 150; ++dx) {
            const int colour = m > 0 ? static_cast<int>(239.0f - static_cast<float>(dx) / m) : 239;
            put(start + dx, 195, colour);
            put(start + dx, 196, colour);
        }
    }
}

void draw_hurt_flash() {
    for (int i = 0; i < game_state.player_count && i < kPlayerCount; ++i) {
        const int n = players[i].hurtFlash;
        if (n <= 0) continue;
        // The colour index climbs towards 62 as the counter runs down to 1.
        const int colour = (63 - n) & 255;
        if (!game_state.two_players)
            draw_frame_rect(0, 0, 319, 199, colour);
        else if (i == 0)
            draw_frame_rect(0, 0, 159, 199, colour);
        else
            draw_frame_rect(161, 0, 319, 199, colour);
    }
}

void draw_level_map() {
    const int w = level.map_width;
    const int h = level.map_height;
    if (w <= 0 || h <= 0 || static_cast<long>(level.blocks.size()) < static_cast<long>(w) * h)
        return;
    // One pixel per block: centred for two players, otherwise against the top right corner.
    const int ox = game_state.two_players ? 160 - w / 2 : 320 - w;
    const int oy = game_state.two_players ? 100 - h / 2 : 0;
    for (int row = 0; row < h; ++row) {
        const int y = oy + row;
        if (y < 0 || y >= kScreenHeight) continue;
        for (int col = 0; col < w; ++col) {
            const int x = ox + col;
            if (x < 0 || x >= kScreenWidth) continue;
            uint8_t& p = screen_buffer[y * kScreenWidth + x];
            if (level.blocks[static_cast<size_t>(row) * w + col].type == 1)
                p = kMapWallColour;
            else
                p = shade_table[p * 16 + 15];
        }
    }
    auto dot = [&](float fx, float fy, int colour) {
        // Adds 15 to reach the middle of the figure, then divides by the 20-pixel block: 100 gives
        // 5.75, map column 5.
        put(ox + static_cast<int>((fx + 15.0f) * 0.05f),
            oy + static_cast<int>((fy + 15.0f) * 0.05f), colour);
    };
    for (int i = 0; i < enemy_count && i < kMaxEnemies; ++i) {
        const Enemy& e = enemies[i];
        if (e.dead)
            dot(e.x, e.y, kMapDeadEnemyColour);
        else if (command_line.map_shows_enemies)
            dot(e.x, e.y, kMapEnemyColour);
    }
    // Drawn last, so players stay visible over enemy dots.
    for (int i = 0; i < game_state.player_count && i < kPlayerCount; ++i)
        dot(players[i].x, players[i].y, players[i].colour);
}
