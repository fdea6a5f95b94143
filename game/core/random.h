// The game's one pseudo-random generator: the C standard's example generator, ours so that every
// machine draws the same numbers. Values 0..32767.
#pragma once

constexpr int kRandMax = 32767;

void qz_srand(unsigned seed);
int qz_rand();
