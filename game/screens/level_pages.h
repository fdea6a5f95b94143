// The pages before and after every campaign level: the introduction and the results.
#pragma once

#include <string>

// trunc(time_limit x 1.1): the level's time limit plus ten per cent.
int allowed_time(int time_limit);
// trunc((time_limit x 1.1 - elapsed) x 5), at least -500; formed in extended precision, as the
// time bonus has always been computed.
int time_bonus(int time_limit, int elapsed_seconds);
// The level time a game over counts: trunc(time_limit x 1.1 + 100), a bonus of about -500.
int game_over_seconds(int time_limit);
// trunc(hits / shots x 100), 0 without shots.
int accuracy_percent(int shots_fired, int shots_hit);
// "3 pistol boys": the count, the enemy type's name, "s" for more than one.
std::string kill_line(int count, int enemy_type);

// Both may set game_state.quit_to_menu.
void level_intro();
// Pays the kill rewards and the time bonus into the players' cash.
void level_results();
