// Whole episodes played as a game plays them: a new game's player on the first level, the shop
// between levels, only what he picked up, earned and bought carried on, and his death the end
// of the run.
#pragma once

#include "bench/playtest_files.h"

// Plays `seeds` runs of the episode, seeds first_seed on, over `jobs` processes and prints the
// table of its levels. Returns the runs that finished the episode.
int play_campaign(const Episode& episode, int first_seed, int seeds, int jobs);
