// The game's hundredths clock and the level time's arithmetic that the frame loop, the game flow
// and the results page share.
#pragma once

#include <cstdint>

// Hundredths of a second since program start.
uint32_t get_ticks();

// A value formed in extended precision, truncated toward zero and held inside int's range (a
// damaged level's time limit can push the products past it).
int clamp_to_int(long double value);
// trunc(time_limit x 1.1): the level's time limit plus ten per cent.
int allowed_time(int time_limit);
// trunc((time_limit x 1.1 - elapsed) x 5), at least -500; formed in extended precision, as the
// time bonus has always been computed.
int time_bonus(int time_limit, int elapsed_seconds);
// The level time a game over counts: trunc(time_limit x 1.1 + 100), a bonus of about -500.
int game_over_seconds(int time_limit);
