#include "game/graphics/views.h"

#include "game/frame/game_state.h"
#include "game/graphics/draw.h"
#include "game/world/player.h"

int current_views(View views[2]) {
    if (!game_state.two_players) {
        views[0] = {players[0].camX, players[0].camY, 0, 320, kViewWhole, 0};
        return 1;
    }
    views[0] = {players[0].camX, players[0].camY, 0, 160, kViewLeft, 0};
    views[1] = {players[1].camX, players[1].camY, 160, 160, kViewRight, 1};
    return 2;
}
