// The game's one pseudo-random generator: the C standard's example generator, ours so that every
// machine draws the same numbers. Values 0..32767.
#pragma once

#include <cstdint>

constexpr int kRandMax = 32767;

void qz_srand(unsigned seed);
int qz_rand();
// The generator's whole state, for a saved simulation to take with it.
uint64_t qz_random_state();
void qz_set_random_state(uint64_t state);
