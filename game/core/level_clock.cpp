/*
 * Passes on the platform clock and works out level times and bonuses in long double, cut to int by
 * clamp_to_int.
 */
#include "game/core/level_clock.h"

#include "platform/platform.h"

namespace {

// The double nearest 1.1, multiplied without intermediate rounding (x87 80-bit on the original).
constexpr long double kTimeFactor = 1.1;

}  // namespace

uint32_t get_ticks() { return clock_hundredths(); }

int clamp_to_int(long double value) {
    // The range is tested first because converting an out-of-range value to int is undefined.
    if (value >= 2147483647.0L) return 2147483647;
    if (value <= -2147483648.0L) return -2147483647 - 1;
    return static_cast<int>(value);
}

int allowed_time(int time_limit) { return clamp_to_int(time_limit * kTimeFactor); }

int time_bonus(int time_limit, int elapsed_seconds) {
    // Limit 100 with 60 seconds gone gives (110 - 60) x 5 = 250; 400 seconds would give -1450,
    // held at -500.
    long double bonus = (time_limit * kTimeFactor - elapsed_seconds) * 5;
    if (bonus < -500) return -500;
    return clamp_to_int(bonus);
}

int game_over_seconds(int time_limit) { return clamp_to_int(time_limit * kTimeFactor + 100); }
