/*
 * Steps one shared linear congruential state and returns its bits 16 to 30, which 32-bit and
 * 64-bit longs agree on.
 */
#include "game/core/random.h"

namespace {
unsigned long random_state = 1;
}

void qz_srand(unsigned seed) { random_state = seed; }

int qz_rand() {
    random_state = random_state * 1103515245UL + 12345UL;
    return static_cast<int>((random_state / 65536UL) % 32768UL);
}

uint64_t qz_random_state() { return random_state; }

void qz_set_random_state(uint64_t state) { random_state = static_cast<unsigned long>(state); }
