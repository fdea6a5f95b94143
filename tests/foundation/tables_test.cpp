/*
 * Checks computed tables and the screen effects: palette brightness, the wave distortion, sine
 * values, dark floor colours and random numbers. The video tests draw through a buffer owned by
 * their fixture, then read the outcome back from the DAC registers and video memory. The remaining
 * tests need no platform and compare table entries with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/core/assets.h"
#include "game/core/random.h"
#include "game/core/screen.h"
#include "game/graphics/video.h"
#include "platform/platform.h"

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform_init());
        build_trig_tables();
        buffer.assign(kScreenBytes, 0);
        screen_buffer = buffer.data();
    }
    void TearDown() override {
        // The global pointer borrows the fixture's vector, so it is cleared before that vector is
        // destroyed.
        screen_buffer = nullptr;
        platform_shutdown();
    }
    std::vector<uint8_t> buffer;
};

TEST_F(VideoTest, PaletteLevelsSaturate) {
    uint8_t colours[768];
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>(i % 64);
    set_palette(colours, 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(vga_dac_registers()[i], 0);
    // 256 is full brightness: each component becomes (value * level) >> 8.
    set_palette(colours, 256);
    EXPECT_EQ(std::memcmp(vga_dac_registers(), colours, 768), 0);
    set_palette(colours, 260);
    EXPECT_EQ(vga_dac_registers()[63], 63);  // a stored 63 stays 63
    EXPECT_EQ(vga_dac_registers()[40], 40);  // (40 * 260) >> 8 = 40
    EXPECT_EQ(vga_dac_registers()[62], 62);
    // 63 * 128 = 8064, and 8064 >> 8 = 31: the fraction is dropped.
    set_palette(colours, 128);
    EXPECT_EQ(vga_dac_registers()[63], 31);
}

TEST_F(VideoTest, WaveFrameAtRestAndAtFullAmplitude) {
    std::vector<uint8_t> picture(kScreenBytes);
    // Values run from 1 to 200 and never 0, so a 0 in video memory cannot have come from the
    // picture.
    for (int i = 0; i < kScreenBytes; ++i) picture[i] = static_cast<uint8_t>(1 + i % 200);
    uint8_t colours[768];
    std::memset(colours, 50, sizeof colours);
    wave_frame(0, picture.data(), colours);
    const uint8_t* video = video_memory();
    for (int y = 0; y < kScreenHeight; ++y) {
        ASSERT_EQ(video[y * kScreenWidth], 0) << "column 0 is never shown";
        ASSERT_EQ(std::memcmp(video + y * kScreenWidth + 1, picture.data() + y * kScreenWidth + 1,
                              kScreenWidth - 1),
                  0);
    }
    EXPECT_EQ(vga_dac_registers()[0], 50);
    // At 256 the palette has faded to black, while at 0 it was shown in full.
    wave_frame(256, picture.data(), colours);
    EXPECT_EQ(vga_dac_registers()[0], 0);
}

TEST_F(VideoTest, WaveInEndsOnTheUndistortedPicture) {
    std::vector<uint8_t> picture(kScreenBytes, 9);
    uint8_t colours[768];
    std::memset(colours, 33, sizeof colours);
    uint32_t start = get_ticks();
    wave_in(picture.data(), colours);
    EXPECT_GE(get_ticks() - start, 64u);
    // Column 0 is compared too. A wave frame leaves it 0 even at rest, so the effect has to finish
    // by showing the plain picture.
    EXPECT_EQ(std::memcmp(video_memory(), picture.data(), kScreenBytes), 0);
    EXPECT_EQ(vga_dac_registers()[5], 33);
    wave_out(picture.data(), colours);
    EXPECT_EQ(vga_dac_registers()[5], 0);
    // Leaving clears the picture as well as the palette.
    EXPECT_EQ(video_memory()[1000], 0);
}

TEST(Tables, TrigAndWave) {
    build_trig_tables();
    EXPECT_FLOAT_EQ(sine_table[90], 1.0f);
    EXPECT_FLOAT_EQ(cosine_table[0], 1.0f);
    EXPECT_NEAR(cosine_table[90], 0.0f, 1e-6);
    // One period is 256 entries with amplitude 255, so the peaks lie at a quarter, 64, and at
    // three quarters, 192. The sine and cosine tables are indexed in degrees instead.
    EXPECT_EQ(wave_table[64], 255);
    EXPECT_EQ(wave_table[192], -255);
    EXPECT_EQ(wave_table[1], static_cast<int>(255 * std::sin(2 * M_PI / 256)));  // truncated: 6
    // 255 * sin gives about -6.26 here; truncation goes towards zero, where rounding down would
    // give -7.
    EXPECT_EQ(wave_table[255], -6);
}

// The brighter the floor colour, the lower the resulting index: black stays at 223, and white
// gives 223 - 63 / 4 = 223 - 15 = 208.
TEST(Tables, DarkFloorMapsBrightnessInto208To223) {
    ASSERT_TRUE(allocate_assets());
    uint8_t colours[768] = {};
    colours[3 * 1 + 0] = colours[3 * 1 + 1] = colours[3 * 1 + 2] = 63;  // white
    colours[3 * 2 + 1] = 40;                                            // L = 20 -> 223 - 5
    // The first three floor pixels use colours 0, 1 and 2, so dark_floor[i] answers for colour i;
    // colour 0 is black from the zeroed array.
    floor_sheet[0] = 0;
    floor_sheet[1] = 1;
    floor_sheet[2] = 2;
    compute_dark_floor(colours);
    EXPECT_EQ(dark_floor[0], 223);
    EXPECT_EQ(dark_floor[1], 208);
    EXPECT_EQ(dark_floor[2], 218);
    free_assets();
}

TEST(Random, IsTheClassicGeneratorWithRandMax32767) {
    // The sequence depends only on the seed, so exact values can be expected; for seed 1 they
    // match the well-known sample generator of the C standard.
    qz_srand(1);
    EXPECT_EQ(qz_rand(), 16838);
    EXPECT_EQ(qz_rand(), 5758);
    EXPECT_EQ(qz_rand(), 10113);
    qz_srand(12345);
    for (int i = 0; i < 1000; ++i) {
        int value = qz_rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kRandMax);
    }
}

}  // namespace
