// Our own sine and arctangent: the tables keep the values the game has always had, and the angles
// the simulation takes from the arctangent are those of the C library's, over every pair of
// pixel offsets a level can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "game/core/assets.h"
#include "game/core/trig.h"

namespace {

uint32_t bits(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// How many doubles lie between a and b.
double ulps(double a, double b) {
    if (a == b) return 0;
    const double step = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
    return std::fabs(a - b) / step;
}

TEST(Trig, TablesKeepTheirValues) {
    build_trig_tables();
    uint64_t hash = 14695981039346656037ull;
    for (int i = 0; i < 360; ++i) {
        const double a = 2.0 * M_PI * i / 360.0;
        ASSERT_EQ(bits(sine_table[i]), bits(static_cast<float>(std::sin(a)))) << i;
        ASSERT_EQ(bits(cosine_table[i]), bits(static_cast<float>(std::cos(a)))) << i;
        hash = (hash ^ bits(sine_table[i])) * 1099511628211ull;
        hash = (hash ^ bits(cosine_table[i])) * 1099511628211ull;
    }
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(wave_table[i], static_cast<int32_t>(255.0 * std::sin(2.0 * M_PI * i / 256.0)));
    // The same bits on any machine: the zeros of the tables are the C library's tiny values,
    // not zero, and the hash pins every entry.
    EXPECT_GT(sine_table[180], 0.0f);
    EXPECT_LT(sine_table[180], 1e-15f);
    EXPECT_EQ(hash, 0xdcf2a0e86c5feb17ull);
}

TEST(Trig, SineAndCosineWithinAFewUlps) {
    for (double x = 0; x < 7; x += 0.00137) {
        ASSERT_LE(ulps(std::sin(x), sine(x)), 4) << x;
        ASSERT_LE(ulps(std::cos(x), cosine(x)), 4) << x;
    }
}

TEST(Trig, ArctangentGivesTheLibrarysWholeDegrees) {
    // As the enemies and the crate names turn: trunc(atan(dy / dx) * 360 * 0.5 * 0.3183...).
    auto degrees = [](double a) { return static_cast<int>(a * 360 * 0.5 * 0.318309886183791); };
    for (int dy = -1000; dy <= 1000; ++dy)
        for (int dx = -1000; dx <= 1000; ++dx) {
            if (dx == 0) continue;
            const double q = static_cast<double>(dy) / dx;
            ASSERT_EQ(degrees(arctangent(q)), degrees(std::atan(q))) << dy << "/" << dx;
        }
    // Far offsets of a large level, sampled.
    uint32_t state = 1;
    for (int k = 0; k < 200000; ++k) {
        state = state * 1664525u + 1013904223u;
        const int dy = static_cast<int>(state >> 16) % 20000 - 10000;
        const int dx = static_cast<int>(state & 0xffff) % 20000 - 9999;
        const double q = static_cast<double>(dy) / dx;
        ASSERT_EQ(degrees(arctangent(q)), degrees(std::atan(q))) << dy << "/" << dx;
    }
}

TEST(Trig, ArctangentEdgesAndPrecision) {
    EXPECT_EQ(arctangent(1.0), std::atan(1.0));
    EXPECT_EQ(arctangent(-1.0), -std::atan(1.0));
    EXPECT_EQ(arctangent(0.0), 0.0);
    EXPECT_EQ(arctangent(HUGE_VAL), std::atan(HUGE_VAL));
    EXPECT_EQ(arctangent(-HUGE_VAL), -std::atan(HUGE_VAL));
    EXPECT_TRUE(std::isnan(arctangent(std::numeric_limits<double>::quiet_NaN())));
    for (double x = 1e-9; x < 1e9; x *= 1.0123)
        for (double v : {x, -x}) ASSERT_LE(ulps(std::atan(v), arctangent(v)), 6) << v;
}

}  // namespace
