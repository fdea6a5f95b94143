#include "platform/timer_schedule.h"

#include <gtest/gtest.h>

#include "platform/typematic.h"

namespace {

int ticks_seen = 0;
void count_tick() { ++ticks_seen; }

TEST(TimerSchedule, TicksFallDueFromTheStartWithoutDrift) {
    TimerSchedule timer;
    ticks_seen = 0;
    // 70 Hz: a period of 14285.7 us, rounded per tick rather than added up.
    timer_schedule_start(timer, 5000, 70000, count_tick);
    EXPECT_EQ(timer_schedule_next_us(timer), 5000 + 14285);
    timer_schedule_run(timer, 5000 + 14284, kNever);
    EXPECT_EQ(ticks_seen, 0);
    timer_schedule_run(timer, 5000 + 1000000, kNever);
    EXPECT_EQ(ticks_seen, 70);
    EXPECT_EQ(timer_schedule_next_us(timer), 5000 + 1014285);
    timer_schedule_stop(timer);
    EXPECT_EQ(timer_schedule_next_us(timer), kNever);
    timer_schedule_run(timer, 5000 + 2000000, kNever);
    EXPECT_EQ(ticks_seen, 70);
}

TEST(TimerSchedule, ALateWakeFiresTheMissedTicksUnlessPastTheLimit) {
    TimerSchedule timer;
    ticks_seen = 0;
    timer_schedule_start(timer, 0, 40000, count_tick);  // every 25 ms
    timer_schedule_run(timer, 100000, 1000000);         // a busy tenth of a second
    EXPECT_EQ(ticks_seen, 4);
    // Five seconds asleep: one tick now, and the schedule counts on from here.
    timer_schedule_run(timer, 5100000, 1000000);
    EXPECT_EQ(ticks_seen, 5);
    EXPECT_EQ(timer_schedule_next_us(timer), 5125000);
}

TEST(TimerSchedule, ARateOfZeroNeverTicks) {
    TimerSchedule timer;
    timer_schedule_start(timer, 0, 0, count_tick);
    EXPECT_EQ(timer_schedule_next_us(timer), kNever);
}

}  // namespace
