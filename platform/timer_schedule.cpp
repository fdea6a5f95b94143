/*
 * Computes each due time from the start time and a tick count rather than adding up periods. The
 * waiting thread asks for the next due time, sleeps, then runs what is due; a null callback marks
 * the schedule as stopped.
 */
#include "platform/timer_schedule.h"

#include "platform/typematic.h"

namespace {

// At 60000 millihertz, ticks 1, 2 and 3 fall 16666, 33333 and 50000 us after the start. The
// 128-bit product keeps large tick counts from overflowing.
int64_t tick_due_us(const TimerSchedule& schedule, int64_t tick) {
    return schedule.startUs + static_cast<int64_t>(static_cast<unsigned __int128>(tick) *
                                                   1000000000ULL / schedule.rateMillihertz);
}

}  // namespace

void timer_schedule_start(TimerSchedule& schedule, int64_t start_us, uint32_t rate_millihertz,
                          TimerCallback callback) {
    schedule.callback = rate_millihertz ? callback : nullptr;
    schedule.rateMillihertz = rate_millihertz;
    schedule.startUs = start_us;
    schedule.ticksDone = 0;
}

void timer_schedule_stop(TimerSchedule& schedule) { schedule.callback = nullptr; }

int64_t timer_schedule_next_us(const TimerSchedule& schedule) {
    return schedule.callback ? tick_due_us(schedule, schedule.ticksDone + 1) : kNever;
}

void timer_schedule_run(TimerSchedule& schedule, int64_t now_us, int64_t catch_up_limit_us) {
    if (!schedule.callback) return;
    int64_t due = tick_due_us(schedule, schedule.ticksDone + 1);
    if (now_us - due > catch_up_limit_us) {
        // Shifting the start by the lateness makes the pending tick due exactly now and the
        // following one a period later.
        schedule.startUs += now_us - due;
        due = now_us;
    }
    // The callback may stop the schedule, so it is checked again before each tick.
    while (schedule.callback && due <= now_us) {
        ++schedule.ticksDone;
        TimerCallback callback = schedule.callback;
        callback();
        due = tick_due_us(schedule, schedule.ticksDone + 1);
    }
}
