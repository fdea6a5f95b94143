/*
 * Plays a tiny S3M built in memory through the module player and checks its timing, looping, gain
 * and load errors. A test loads the module, calls module_start, and then has module_render_add mix
 * stereo floats into a zeroed buffer, whose level or samples are compared. Buffers hold two floats
 * per frame, while the counts passed and returned are in frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/kit/module_player.h"
#include "tests/sound/tiny_module.h"

namespace {

constexpr int kRate = 44100;

// Both sides go into one figure: N frames give 2N squares divided by 2N, so a steady 0.5 on both
// sides measures 0.5. The window must not be empty, or the division is by zero.
double rms(const std::vector<float>& stereo, size_t first_frame, size_t frames) {
    double sum = 0;
    for (size_t i = 2 * first_frame; i < 2 * (first_frame + frames); ++i)
        sum += stereo[i] * stereo[i];
    return std::sqrt(sum / static_cast<double>(2 * frames));
}

}  // namespace

TEST(ModulePlayer, RendersAndLoopsForever) {
    const std::vector<uint8_t> file = tiny_s3m();
    std::string error;
    ModulePtr module = module_load_memory(file.data(), file.size(), &error);
    ASSERT_TRUE(module) << error;
    const double duration = module_duration_seconds(*module);
    EXPECT_GT(duration, 0.5);
    EXPECT_LT(duration, 0.8);
    EXPECT_EQ(module_channel_count(*module), 1);

    module_start(*module, true);
    const size_t frames = static_cast<size_t>(4 * duration * kRate);
    std::vector<float> mix(2 * frames, 0.0f);
    EXPECT_EQ(module_render_add(*module, kRate, mix.data(), frames, 1.0f, 1.0f), frames);
    EXPECT_FALSE(module_finished(*module));
    // Sound in every quarter, the last three lying past the song's end: it came round again.
    for (int q = 0; q < 4; ++q) EXPECT_GT(rms(mix, q * frames / 4, frames / 8), 0.01) << q;
}

TEST(ModulePlayer, WithoutLoopTheSongEnds) {
    const std::vector<uint8_t> file = tiny_s3m();
    ModulePtr module = module_load_memory(file.data(), file.size(), nullptr);
    ASSERT_TRUE(module);
    module_start(*module, false);
    // Two seconds of room for a song under 0.8 s, so the render has to stop short and return the
    // frames it really made.
    std::vector<float> mix(2 * 2 * kRate, 0.0f);
    const size_t got = module_render_add(*module, kRate, mix.data(), 2 * kRate, 1.0f, 1.0f);
    EXPECT_NEAR(static_cast<double>(got) / kRate, module_duration_seconds(*module), 0.05);
    EXPECT_TRUE(module_finished(*module));
    EXPECT_EQ(module_render_add(*module, kRate, mix.data(), 100, 1.0f, 1.0f), 0u);
}

TEST(ModulePlayer, GainScalesAndRampsTheMusic) {
    const std::vector<uint8_t> file = tiny_s3m();
    // Two modules from the same bytes, because rendering moves a module's position and both gains
    // must be heard over the same stretch of song.
    ModulePtr a = module_load_memory(file.data(), file.size(), nullptr);
    ModulePtr b = module_load_memory(file.data(), file.size(), nullptr);
    ASSERT_TRUE(a && b);
    module_start(*a, true);
    module_start(*b, true);
    const size_t n = 8192;
    std::vector<float> full(2 * n, 0.0f), half(2 * n, 0.0f);
    module_render_add(*a, kRate, full.data(), n, 1.0f, 1.0f);
    module_render_add(*b, kRate, half.data(), n, 0.5f, 0.5f);
    for (size_t i = 0; i < 2 * n; ++i) ASSERT_NEAR(half[i], full[i] * 0.5f, 1e-6);
    // A change of volume moves across the block, no jump at its start.
    std::vector<float> ramp(2 * n, 0.0f);
    // The two gains are those at the start and the end of the block. A straight ramp has reached
    // only 1/32 after 256 of the 8192 frames, far below the 0.2 allowed.
    module_render_add(*a, kRate, ramp.data(), n, 0.0f, 1.0f);
    EXPECT_LT(rms(ramp, 0, 256), 0.2 * rms(ramp, n - 256, 256));
}

TEST(ModulePlayer, GarbageIsRefused) {
    const std::vector<uint8_t> junk(5000, 0x55);
    std::string error;
    EXPECT_FALSE(module_load_memory(junk.data(), junk.size(), &error));
    EXPECT_FALSE(error.empty());
    // The error string still holds the previous message, so finding the path in it shows that this
    // failure wrote its own.
    EXPECT_FALSE(module_load_file("music\\nothing.s3m", &error));
    EXPECT_NE(error.find("music\\nothing.s3m"), std::string::npos);
}
