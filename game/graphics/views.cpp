/*
 * Picks what is drawn where: a view_camera.player of 0 or more gives that player the whole 320
 * columns through view_camera's own position, and otherwise game_state.two_players decides between
 * players[0] alone and two halves.
 */
#include "game/graphics/views.h"

#include "game/core/game_state.h"
#include "game/core/screen_geometry.h"
#include "game/graphics/draw.h"
#include "game/world/player.h"

ViewCamera view_camera;

void follow_view_camera() {
    if (view_camera.player < 0) return;
    follow_player_camera(players[view_camera.player], false, &view_camera.camX, &view_camera.camY);
}

bool split_screen() { return game_state.two_players && view_camera.player < 0; }

// With the view camera on player 1, slot 0 gives 1; slot 1 passes through unchanged.
int status_player(int slot) {
    return slot == 0 && view_camera.player >= 0 ? view_camera.player : slot;
}

int current_views(View views[2]) {
    if (view_camera.player >= 0) {
        views[0] = {view_camera.camX, view_camera.camY, 0, 320, kViewWhole, view_camera.player};
        return 1;
    }
    if (!game_state.two_players) {
        views[0] = {players[0].camX, players[0].camY, 0, 320, kViewWhole, 0};
        return 1;
    }
    views[0] = {players[0].camX, players[0].camY, 0, kHalfScreenWidth, kViewLeft, 0};
    views[1] = {players[1].camX,  players[1].camY, kHalfScreenWidth,
                kHalfScreenWidth, kViewRight,      1};
    return 2;
}
