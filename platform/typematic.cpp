/*
 * Works out when a held key repeats: first after a delay, then at a steady rate. A press sets the
 * base time, typematic_next_us() derives the next due time from it and the repeat count, and
 * typematic_take_due() advances that count. Key 0 means that nothing is repeating.
 */
#include "platform/typematic.h"

namespace {

// Repeats per second in tenths, indexed by rate code: 300 is 30 a second, or 33333 us apart.
constexpr int kRateTenths[32] = {300, 267, 240, 218, 200, 185, 171, 160, 150, 133, 120,
                                 109, 100, 92,  86,  80,  75,  67,  60,  55,  50,  46,
                                 43,  40,  37,  33,  30,  27,  25,  23,  21,  20};

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

int typematic_rate_tenths(int rate_code) { return kRateTenths[clamp(rate_code, 0, 31)]; }

int64_t typematic_delay_us(int delay_code) { return (clamp(delay_code, 0, 3) + 1) * 250000LL; }

void typematic_set(Typematic& typematic, int delay_code, int rate_code, int64_t now_us) {
    (void)now_us;
    // Before the first repeat the base stays at the press, and the new delay applies from there.
    if (typematic.key != 0 && typematic.repeats > 0) {
        // A key held across the change keeps its place: the new rate counts from its last repeat.
        int64_t tenths = typematic_rate_tenths(typematic.rateCode);
        // With a 500000 us delay, 300 tenths and three repeats done, the last came at base +
        // 500000 + 66666.
        int64_t last = typematic.delayed
                           ? typematic.baseUs + typematic_delay_us(typematic.delayCode) +
                                 (typematic.repeats - 1) * 10000000 / tenths
                           : typematic.baseUs + typematic.repeats * 10000000 / tenths;
        typematic.baseUs = last;
        typematic.delayed = false;
        typematic.repeats = 0;
    }
    typematic.delayCode = clamp(delay_code, 0, 3);
    typematic.rateCode = clamp(rate_code, 0, 31);
}

void typematic_press(Typematic& typematic, PcKey key, int64_t now_us) {
    // Pause does not repeat, and pressing it also ends the repeat of a key already held.
    if (key == kPcKeyPause) {
        typematic.key = 0;
        return;
    }
    typematic.key = key;
    typematic.baseUs = now_us;
    typematic.delayed = true;
    typematic.repeats = 0;
}

void typematic_release(Typematic& typematic, PcKey key) {
    // Releasing an older key leaves the latest one repeating.
    if (typematic.key == key) typematic.key = 0;
}

void typematic_cancel(Typematic& typematic) { typematic.key = 0; }

int64_t typematic_next_us(const Typematic& typematic) {
    if (typematic.key == 0) return kNever;
    int64_t start =
        typematic.baseUs + (typematic.delayed ? typematic_delay_us(typematic.delayCode) : 0);
    int64_t tenths = typematic_rate_tenths(typematic.rateCode);
    // Repeat n (from 0) at start + n / rate, in whole microseconds without accumulated rounding.
    int64_t n = typematic.delayed ? typematic.repeats : typematic.repeats + 1;
    // Once rebased by typematic_set() the count starts at 1, as the base is itself a repeat: at 20
    // tenths the next comes 500000 us later.
    return start + n * 10000000 / tenths;
}

// Takes one repeat per call, so a late caller has to call until it returns false to catch up.
bool typematic_take_due(Typematic& typematic, int64_t now_us) {
    if (typematic_next_us(typematic) > now_us) return false;
    ++typematic.repeats;
    return true;
}
