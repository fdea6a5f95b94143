// The pages before and after every campaign level: the introduction and the results.
#pragma once

#include <string>

#include "game/core/level_clock.h"
#include "game/world/player.h"

// trunc(hits / shots x 100), 0 without shots.
int accuracy_percent(int shots_fired, int shots_hit);
// "3 pistol boys": the count, the enemy type's name, "s" for more than one.
std::string kill_line(int count, int enemy_type);

// Both may set game_state.quit_to_menu.
void level_intro();
// Pays the kill rewards and the time bonus into the players' cash.
void level_results();
// One player's pay of the results page: the rewards for his kills of the level, then the time
// bonus, the cash held at 0 or more.
void pay_level_results(Player& p, int bonus);
