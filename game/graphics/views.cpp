/*
 * Turns the player count and cameras into one full-width view or two half-width views side by
 * side; with one player, views[1] is left untouched.
 */
#include "game/graphics/views.h"

#include "game/core/game_state.h"
#include "game/core/screen_geometry.h"
#include "game/graphics/draw.h"
#include "game/world/player.h"

int current_views(View views[2]) {
    if (!game_state.two_players) {
        views[0] = {players[0].camX, players[0].camY, 0, 320, kViewWhole, 0};
        return 1;
    }
    views[0] = {players[0].camX, players[0].camY, 0, kHalfScreenWidth, kViewLeft, 0};
    views[1] = {players[1].camX,  players[1].camY, kHalfScreenWidth,
                kHalfScreenWidth, kViewRight,      1};
    return 2;
}
