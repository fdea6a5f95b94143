#include "platform/typematic.h"

#include <gtest/gtest.h>

namespace {

std::vector<int64_t> repeats_until(Typematic& typematic, int64_t end_us) {
    std::vector<int64_t> times;
    for (int64_t next; (next = typematic_next_us(typematic)) <= end_us;) {
        EXPECT_TRUE(typematic_take_due(typematic, next));
        times.push_back(next);
    }
    return times;
}

TEST(Typematic, TableOfThePc) {
    EXPECT_EQ(typematic_rate_tenths(0), 300);
    EXPECT_EQ(typematic_rate_tenths(0x0B), 109);
    EXPECT_EQ(typematic_rate_tenths(31), 20);
    EXPECT_EQ(typematic_delay_us(0), 250000);
    EXPECT_EQ(typematic_delay_us(3), 1000000);
}

TEST(Typematic, ScheduleCountsFromThePressAndSurvivesAChangeOfRate) {
    Typematic typematic;
    typematic_set(typematic, 0, 0, 0);
    typematic_press(typematic, 0x1E, 1000);
    EXPECT_FALSE(typematic_take_due(typematic, 250999));
    // 250 ms, then every 1/30 s without accumulated rounding: repeat 30 falls 1 s after the first.
    std::vector<int64_t> times = repeats_until(typematic, 1251000);
    ASSERT_EQ(times.size(), 31u);
    EXPECT_EQ(times[0], 251000);
    EXPECT_EQ(times[1], 251000 + 33333);
    EXPECT_EQ(times[30], 1251000);
    // Slower now: the next repeat comes half a second after the last one.
    typematic_set(typematic, 0, 31, 1300000);
    EXPECT_EQ(typematic_next_us(typematic), 1751000);
    // Another key takes over; releasing the first one changes nothing.
    typematic_press(typematic, 0x148, 2000000);
    typematic_release(typematic, 0x1E);
    EXPECT_EQ(typematic_next_us(typematic), 2250000);
    typematic_release(typematic, 0x148);
    EXPECT_EQ(typematic_next_us(typematic), kNever);
    typematic_press(typematic, kPcKeyPause, 3000000);
    EXPECT_EQ(typematic_next_us(typematic), kNever);
}

}  // namespace
