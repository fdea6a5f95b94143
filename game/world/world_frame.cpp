/*
 * Runs one frame of the simulation as a fixed sequence of stages, each calling the update
 * functions of players, enemies, projectiles and effects. The stages share the live world records,
 * game_state and frame_phases, so their order is part of the result. level_frame keeps its value
 * through the whole frame and advances as the last step of AfterPresent. start_frame_phases
 * prepares the counters for a new level.
 */
#include "game/world/world_frame.h"

#include <algorithm>

#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/level_clock.h"
#include "game/core/options.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/emitters.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/player_input.h"
#include "game/world/weapons.h"
#include "game/world/world_sound.h"
#include "platform/platform.h"

FramePhases frame_phases;
bool level_clock_counts_frames = false;

namespace {

// player_controls for each living player in play, in index order, with his inputs of the frame.
void control_players() {
    read_local_inputs();
    // The second bound keeps i inside frame_inputs.bits. A player with a nonzero deadCount is
    // skipped.
    for (int i = 0; i < players_in_play() && i < kInputPlayers; ++i)
        if (players[i].deadCount == 0) player_controls(players[i], i, frame_inputs.bits[i]);
}

// Knock-back of every player in play, living or not.
void knock_back_players() {
    for (int i = 0; i < players_in_play(); ++i) {
        Player& p = players[i];
        if (!(p.pushSpeed > 0)) continue;
        // Moves by whole pixels while the speed itself falls by 0.2 a frame. From 1.5 the player
        // moves 1 pixel at 1.5, 1.3 and 1.1, then none from 0.9 down. The last step may end just
        // below zero, which counts as no push.
        const int s = static_cast<int>(p.pushSpeed);
        if (s > 0) move_player(p, p.pushAngle, static_cast<float>(s), i);
        p.pushSpeed = static_cast<float>(p.pushSpeed - 0.2);
    }
}

// After the projectiles: body parts, crate names and, in deathmatch, crate return.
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

// reload += 1 up to the weapon's delay, for living enemies and for the players in play.
void update_reload_counters() {
    update_enemy_reloads();
    for (int i = 0; i < players_in_play(); ++i) {
        Player& p = players[i];
        // A counter already above the delay, as after a change to a quicker weapon, is left as it
        // is.
        if (p.reload < weapon_types[p.weapon].delay) p.reload += 1;
    }
}

void update_animations() {
    update_enemy_animations();
    for (int i = 0; i < players_in_play(); ++i) update_player_animation(players[i]);
}

// Cameras and visibility maps come after the knock-back, so they use the positions it left.
void run_world_stage() {
    knock_back_players();
    update_burning();
    update_bullets();
    update_lesser_objects();
    update_cameras();
    if (options.darkness) update_visibility_maps();
    update_enemies();
}

void count_down_hurt_flashes() {
    for (int i = 0; i < players_in_play(); ++i)
        if (players[i].hurtFlash > 0) players[i].hurtFlash -= 1;
}

void run_head_up_stage() {
    GameState& g = game_state;
    count_down_hurt_flashes();
    // Zero means the mission is not complete; once something sets it, it counts up every frame.
    if (g.mission_complete_frames != 0) g.mission_complete_frames += 1;
    // The level clock stops once the mission is complete.
    if (g.deathmatch || g.mission_complete_frames != 0) return;
    // The frame clock divides whole numbers: at a frame rate of 25, frames 0 to 24 show 0 and
    // frame 50 shows 2. The max avoids a division by zero. The other branch takes 100 ticks as a
    // second.
    if (level_clock_counts_frames)
        g.elapsed_seconds = frame_phases.level_frame / std::max(command_line.frame_rate, 1);
    else
        g.elapsed_seconds = static_cast<int>((get_ticks() - g.level_start_ticks) / 100u);
}

void run_after_present_stage() {
    update_effects();
    test_game_over();
    // Both phases wrap within 0 to 359: effect_phase goes from 359 to 0, light_phase from 358 to
    // 0.
    frame_phases.effect_phase = (frame_phases.effect_phase + 1) % 360;
    frame_phases.light_phase = (frame_phases.light_phase + 2) % 360;
    // Must come before the increment, so that the frame just run is marked and not the next.
    mark_frame_sounds_played(frame_phases.level_frame);
    frame_phases.level_frame += 1;
}

}  // namespace

bool test_game_over() {
    GameState& g = game_state;
    if (g.deathmatch || !every_player_out()) return false;
    g.outcome = LevelOutcome::AllOut;
    // Replaces the time run_head_up_stage set earlier in the frame. Calling it again in the same
    // state gives the same result.
    g.elapsed_seconds = game_over_seconds(level.level_info.time_limit);
    return true;
}

void run_frame_stage(FrameStage stage) {
    // Lives until the function returns, so it spans whichever stage runs.
    const EffectSpawnBatch effect_spawns;
    switch (stage) {
        case FrameStage::Controls: control_players(); break;
        case FrameStage::World: run_world_stage(); break;
        case FrameStage::AfterFloor:
            update_reload_counters();
            update_animations();
            break;
        case FrameStage::BeforeEnemies: update_enemy_directions(); break;
        case FrameStage::BeforeWalls: run_puff_emitters(frame_phases.effect_phase); break;
        case FrameStage::BeforeAimLines: frame_phases.aim_counter += 1; break;
        case FrameStage::BeforeHeadUp: run_head_up_stage(); break;
        case FrameStage::AfterPresent: run_after_present_stage(); break;
    }
}

void simulate_frame() {
    for (FrameStage stage : kFrameStages) run_frame_stage(stage);
}

void start_frame_phases() {
    frame_phases.light_phase = 0;
    frame_phases.effect_phase = 0;
    frame_phases.level_frame = 0;
    // Frame numbers start again at 0, so marks left from the last level would match frames of the
    // new one.
    forget_played_frames();
}

void reset_frame_phases() {
    frame_phases = FramePhases{};
    forget_played_frames();
}
