// The game's hundredths clock and the level time's arithmetic that the frame loop, the game flow
// and the results page share.
#pragma once

#include <cstdint>

// Hundredths of a second since program start.
uint32_t get_ticks();

// An integer result held inside int's range (a damaged level's time limit can push the products
// past it).
int clamp_to_int(int64_t value);
// The level times below multiply by 1.1 as the game always has: by the double nearest 1.1, and
// without rounding before the result is truncated toward zero. Done exactly in integers, so that
// every machine gets the same.
//
// trunc(time_limit x 1.1): the level's time limit plus ten per cent.
int allowed_time(int time_limit);
// trunc((time_limit x 1.1 - elapsed) x 5), at least -500.
int time_bonus(int time_limit, int elapsed_seconds);
// The level time a game over counts: trunc(time_limit x 1.1 + 100), a bonus of about -500.
int game_over_seconds(int time_limit);
