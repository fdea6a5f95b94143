// The keyboard's own repeat of a held key, as the PC's controller does it: the last key pressed
// repeats, first after the delay, then at the rate, on a schedule counted from the press so that
// no error builds up.
#pragma once

#include <cstdint>

#include "platform/scan_codes.h"

constexpr int64_t kNever = INT64_MAX;

struct Typematic {
    int delayCode = 1;    // 0..3: 250, 500, 750, 1000 ms
    int rateCode = 0x0B;  // 0..31: 30.0 .. 2.0 repeats per second
    PcKey key = 0;        // the key that repeats, 0 = none
    int64_t baseUs = 0;   // the press, or the last repeat before a change of setting
    bool delayed = true;  // the first repeat after baseUs waits for the delay
    int64_t repeats = 0;  // repeats sent since baseUs
};

// Repeats per second times ten for a rate code (300 = 30.0).
int typematic_rate_tenths(int rate_code);
int64_t typematic_delay_us(int delay_code);

void typematic_set(Typematic& typematic, int delay_code, int rate_code, int64_t now_us);
void typematic_press(Typematic& typematic, PcKey key, int64_t now_us);
void typematic_release(Typematic& typematic, PcKey key);
void typematic_cancel(Typematic& typematic);
// When the next repeat is due (kNever when no key repeats).
int64_t typematic_next_us(const Typematic& typematic);
// Counts one repeat off if one is due at now_us; the caller sends the key's make bytes again.
bool typematic_take_due(Typematic& typematic, int64_t now_us);
