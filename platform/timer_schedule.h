// The periodic timer as a schedule that the waiting thread keeps: tick n falls due at start plus
// n periods, so no error builds up, and the waits wake for the next tick instead of another
// thread waking them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct TimerSchedule {
    TimerCallback callback = nullptr;  // nullptr: stopped
    uint32_t rateMillihertz = 0;
    int64_t startUs = 0;
    int64_t ticksDone = 0;
};

void timer_schedule_start(TimerSchedule& schedule, int64_t start_us, uint32_t rate_millihertz,
                          TimerCallback callback);
void timer_schedule_stop(TimerSchedule& schedule);
// When the next tick is due (kNever when stopped).
int64_t timer_schedule_next_us(const TimerSchedule& schedule);
// Calls the callback once for each tick due by now. A tick more than `catch_up_limit_us` late
// (the machine was suspended) moves the schedule on instead of firing every missed tick at once.
void timer_schedule_run(TimerSchedule& schedule, int64_t now_us, int64_t catch_up_limit_us);
