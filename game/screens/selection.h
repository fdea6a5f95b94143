// The episode and level pick lists: scrolling windows over the catalogue, no wrap, no cancel.
#pragma once

// First visible entry for a selection: the window follows the selection `lead` entries below its
// top and stops at both ends of the list.
int pick_list_top(int sel, int length, int visible, int lead);

// Index of the chosen episode.
int select_episode();
// Copies the chosen name of list `list` (lower case) into dest (13 bytes); returns 1.
int select_level(char* dest, int list);

// The catalogue name converted to lower case in place, as the pick lists show and keep it.
void lower_case_in_place(char* name);
