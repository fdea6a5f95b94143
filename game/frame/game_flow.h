// From the main menu to the end of a game: the menu itself, the sequence of levels, the resets of
// the players between games and levels, and the closing picture of an episode.
#pragma once

#include <string>

// Runs the main menu until "exit to dos" is chosen.
void main_menu();
// One campaign or deathmatch as game_state's two_players, deathmatch and episode say.
void run_game();

// Player 1 gets keys1 alone; with two players player 1 gets keys2 and player 2 keys1.
void assign_keys();
// After a two-player campaign level: a dead player leaves and the survivor plays on alone.
void drop_dead_player();
// Everything between a loaded level and its first frame: the next in-game track, the game palette,
// the players at their starts, no kills, the enemies (none in a deathmatch without them), empty
// lists of body parts, effects, bullets and crates, then the level's crates.
void prepare_level();
// The closing picture of an episode, until Esc.
void show_victory();

// The file of the current campaign level: "levs\" + episode + "\level" + (index + 1) + ".lev".
std::string campaign_level_path(int episode, int level_index);
// The deathmatch level from the options: "levs\" [+ episode + "\"] + dm_level.
std::string deathmatch_level_path();
