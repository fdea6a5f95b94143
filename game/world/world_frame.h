// The simulation steps of a game frame, each callable on its own in the frame loop's order, and a
// whole frame without drawing for tests and benchmarks.
#pragma once

// player_controls for each living player in play, in index order (part of the frame keys).
void control_players();
// Knock-back of every player in play, living or not.
void knock_back_players();
// After the projectiles: body parts, crate names and, in deathmatch, crate return.
void update_lesser_objects();
void update_cameras();
// Clears and retraces the visibility map of every player in play (darkness on).
void update_visibility_maps();
// update_enemy_turns, update_enemy_aim, enemy_vision, update_enemy_walks, enemy_shoot.
void update_enemies();
// reload += 1 up to the weapon's delay, for living enemies and for the players in play.
void update_reload_counters();
// update_enemy_animation for every enemy, then update_player_animation for each player in play.
void update_animations();

// Every simulation step of one frame in the frame loop's order, with nothing drawn: what the
// drawing passes would have done to the world (enemy directions, puff emitters, the hurt flash,
// the mission-complete count) included; then the effects and the game-over test.
void simulate_frame(bool darkness, int effect_phase);
