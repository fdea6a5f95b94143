/*
 * Works out level times and bonuses in fixed point, with 52 fractional bits, and clamps the
 * results to int. The products need 128 bits: a 31-bit time limit times the factor takes about 84.
 */
#include "game/core/level_clock.h"

#include "platform/platform.h"

namespace {

// The double nearest 1.1 is kTimeFactor / 2^52.
constexpr __int128 kTimeFactor = 4953959590107546;
constexpr __int128 kTimeScale = static_cast<__int128>(1) << 52;

int clamp_wide(__int128 value) {
    if (value >= 2147483647) return 2147483647;
    if (value <= -2147483648LL) return -2147483647 - 1;
    return static_cast<int>(value);
}

}  // namespace

uint32_t get_ticks() { return clock_hundredths(); }

int clamp_to_int(int64_t value) { return clamp_wide(value); }

// A limit of 45 gives 49.5, cut to 49.
int allowed_time(int time_limit) { return clamp_wide(time_limit * kTimeFactor / kTimeScale); }

int time_bonus(int time_limit, int elapsed_seconds) {
    // Integer division truncates toward zero, as the conversion of the product did.
    const __int128 scaled = (time_limit * kTimeFactor - elapsed_seconds * kTimeScale) * 5;
    // With a limit of 100, 60 seconds give (110 - 60) * 5 = 250, while 300 seconds would give -950
    // and are held at -500.
    if (scaled < -500 * kTimeScale) return -500;
    return clamp_wide(scaled / kTimeScale);
}

int game_over_seconds(int time_limit) {
    return clamp_wide((time_limit * kTimeFactor + 100 * kTimeScale) / kTimeScale);
}
