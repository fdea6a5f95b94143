// The two players in play: the control step, movement with the pick-up, the camera, the visibility
// map for darkness, the sprite frame, the level start and the deathmatch respawn.
#pragma once

#include "game/world/player_input.h"
#include "game/world/player_record.h"

// Both records back to their program-start values (tests start from here).
void reset_players();
// The name from the options, cut to nine characters.
void set_player_name(Player& p, const char* name);
// New-game values of the players in play (names, colours, cash with its hidden bonus, arsenal),
// as game_state's deathmatch and the options say. Energy is not among them: the level start sets
// it.
void reset_players_for_game();
// Level-start values of the players in play, in index order (start_level_player).
void reset_players_for_level();

// Keeps dirIndex and dirAngle in step with angle.
void set_player_angle(Player& p, int angle);

// The control in that slot is held, by its key or by its pad control.
bool control_held(const Player& p, int32_t KeyBindings::*slot);
// The turns, steps, shot and weapon change that the frame's actions ask for.
void player_controls(Player& p, int index, PlayerInput input);
// One step of length s (0 = the player's own speed) in direction a, then the pick-up check.
void move_player(Player& p, int a, float s, int index);
void update_camera(Player& p);
void update_visibility(Player& p);
void update_player_animation(Player& p);
void respawn_player(Player& p);
// The level start of one player: counters and position, one step in direction 0 and the camera,
// then reload, energy and the level's kills.
void start_level_player(Player& p);

// The visibility maps of the players in play, sized for the current level; freed by the next
// allocation or by free_visibility_maps.
void allocate_visibility_maps();
void free_visibility_maps();
// Clears the map to 0 and traces the rays: the frame's visibility step for one player.
void refresh_visibility(Player& p);
