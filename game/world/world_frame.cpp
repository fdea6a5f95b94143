#include "game/world/world_frame.h"

#include "game/frame/game_state.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/emitters.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/player.h"
#include "game/world/weapons.h"

namespace {

int players_in_play() {
    const int n = game_state.player_count;
    return n < 0 ? 0 : (n > kPlayerCount ? kPlayerCount : n);
}

}  // namespace

void control_players() {
    for (int i = 0; i < players_in_play(); ++i)
        if (players[i].deadCount == 0) player_controls(players[i], i);
}

void knock_back_players() {
    for (int i = 0; i < players_in_play(); ++i) {
        Player& p = players[i];
        if (!(p.pushSpeed > 0)) continue;
        const int s = static_cast<int>(p.pushSpeed);
        if (s > 0) move_player(p, p.pushAngle, static_cast<float>(s), i);
        p.pushSpeed = static_cast<float>(p.pushSpeed - 0.2);
    }
}

void update_lesser_objects() {
    update_body_parts();
    update_item_labels();
    if (game_state.deathmatch) respawn_items();
}

void update_cameras() {
    for (int i = 0; i < players_in_play(); ++i) update_camera(players[i]);
}

void update_visibility_maps() {
    for (int i = 0; i < players_in_play(); ++i) refresh_visibility(players[i]);
}

void update_enemies() {
    update_enemy_turns();
    update_enemy_aim();
    update_enemy_vision();
    update_enemy_walks();
    update_enemy_shooting();
}

void update_reload_counters() {
    update_enemy_reloads();
    for (int i = 0; i < players_in_play(); ++i) {
        Player& p = players[i];
        if (p.reload < weapon_types[p.weapon].delay) p.reload += 1;
    }
}

void update_animations() {
    update_enemy_animations();
    for (int i = 0; i < players_in_play(); ++i) update_player_animation(players[i]);
}

void simulate_frame(bool darkness, int effect_phase) {
    control_players();
    knock_back_players();
    update_burning();
    update_bullets();
    update_lesser_objects();
    update_cameras();
    if (darkness) update_visibility_maps();
    update_enemies();
    update_reload_counters();
    update_animations();
    update_enemy_directions();
    run_puff_emitters(effect_phase);
    for (int i = 0; i < players_in_play(); ++i)
        if (players[i].hurtFlash > 0) players[i].hurtFlash -= 1;
    if (game_state.mission_complete_frames != 0) game_state.mission_complete_frames += 1;
    update_effects();
    if (!game_state.deathmatch) {
        bool all_out = players_in_play() > 0;
        for (int i = 0; i < players_in_play(); ++i)
            if (players[i].deadCount <= 14) all_out = false;
        game_state.game_over = all_out ? 1 : 0;
    }
}
