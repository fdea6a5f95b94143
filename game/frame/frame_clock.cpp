/*
 * Counts frame ticks from the sound kit's timer or, when that refuses, the platform's; both take
 * millihertz, so 70 frames becomes 70000.
 */
#include "game/frame/frame_clock.h"

#include "game/core/command_line.h"
#include "platform/platform.h"
#include "sound/kit/midas.h"

int tick_count = 0;

void frame_tick() { ++tick_count; }

bool start_frame_clock() {
    const uint32_t millihertz = static_cast<uint32_t>(command_line.frame_rate) * 1000;
    if (MIDASsetTimerCallbacks(millihertz, 0, frame_tick, nullptr, nullptr)) return true;
    timer_start(millihertz, frame_tick);
    return false;
}
