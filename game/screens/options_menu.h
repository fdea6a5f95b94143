// The options menu and its four sub-menus.
#pragma once

#include <string>

// Leaving it (by "previous menu" or Esc) saves the options; a save that fails is shown under the
// menu and printed on the console.
void options_menu();
// For a program that ends while the options menu is open: saves what was changed there.
void save_options_left_open();
void player_options_menu();
void game_options_menu();
void sound_options_menu();
void deathmatch_options_menu();

// 100 x volume / 63, rounded down.
int volume_percent(int volume);
// One arrow press on a sound menu entry (0 music, 1 effect, 2 "previous menu"); key is arrow left
// or right. Applies the music volume at once.
void change_volume(int entry, int key);
// The deathmatch episode entry: the next list (wrapping after the last episode), its first level.
void next_deathmatch_list();
// The deathmatch list as the game may use it: an out-of-range value from the file counts as 0.
int deathmatch_list();
// Entry texts as the menus show them.
std::string game_options_entry(int index);
std::string sound_options_entry(int index);
std::string deathmatch_options_entry(int index);
