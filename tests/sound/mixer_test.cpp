#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/kit/midas.h"
#include "sound/kit/mixer.h"

namespace {

// Renders `frames` frames of the mixer alone.
std::vector<float> render(Mixer& mixer, size_t frames) {
    std::vector<float> out(2 * frames, 0.0f);
    mixer_add(mixer, out.data(), frames);
    return out;
}

size_t sounding_frames(const std::vector<float>& stereo) {
    size_t n = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i) n += (stereo[2 * i] != 0.0f || stereo[2 * i + 1] != 0.0f);
    return n;
}

MixerSample constant_sample(size_t frames, int16_t value) {
    MixerSample s;
    s.data.assign(frames, value);
    return s;
}

Mixer game_mixer(int rate) {
    Mixer m;
    mixer_reset(m, rate);
    EXPECT_TRUE(mixer_open_channels(m, 16));
    EXPECT_TRUE(mixer_alloc_auto_channels(m, 4));
    return m;
}

}  // namespace

TEST(Mixer, HalfTheRateLastsTwiceAsLong) {
    const MixerSample s = constant_sample(1000, 16384);
    for (unsigned rate : {22050u, 11025u, 44100u}) {
        Mixer m = game_mixer(22050);
        ASSERT_GE(mixer_play(m, &s, kMidasAutoChannel, 0, rate, 64, 0), 0);
        const size_t frames = sounding_frames(render(m, 4000));
        EXPECT_EQ(frames, static_cast<size_t>(1000.0 * 22050 / rate)) << rate;
        EXPECT_EQ(mixer_active_channels(m), 0) << rate;
    }
}

TEST(Mixer, LinearInterpolationBetweenFrames) {
    MixerSample s;
    s.data = {0, 16384, 0};
    Mixer m = game_mixer(8000);
    mixer_play(m, &s, kMidasAutoChannel, 0, 4000, 64, 0);
    const std::vector<float> out = render(m, 8);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.25f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[2 * i], expected[i], 1e-4) << i;
}

TEST(Mixer, VolumeAndPanningReachTheTwoSides) {
    struct Case {
        unsigned volume;
        int panning;
        float left, right;
    };
    const Case cases[] = {
        {64, 0, 0.5f, 0.5f},         {63, 0, 0.5f * 63 / 64, 0.5f * 63 / 64},
        {32, 0, 0.25f, 0.25f},       {0, 0, 0.0f, 0.0f},
        {64, -64, 0.5f, 0.0f},       {64, 64, 0.0f, 0.5f},
        {64, -32, 0.5f, 0.25f},      {64, 63, 0.5f / 64, 0.5f},
        {64, -100, 0.5f, 0.0f},      {200, 0, 0.5f, 0.5f},
    };
    const MixerSample s = constant_sample(100, 16384);
    for (const Case& c : cases) {
        Mixer m = game_mixer(22050);
        mixer_play(m, &s, kMidasAutoChannel, 0, 22050, c.volume, c.panning);
        const std::vector<float> out = render(m, 10);
        EXPECT_NEAR(out[10], c.left, 1e-5) << c.volume << " " << c.panning;
        EXPECT_NEAR(out[11], c.right, 1e-5) << c.volume << " " << c.panning;
    }
}

TEST(Mixer, AutomaticChannelsByPriorityThenAge) {
    const MixerSample s = constant_sample(100000, 1000);
    Mixer m = game_mixer(22050);
    int used[4];
    for (int i = 0; i < 4; ++i) used[i] = mixer_play(m, &s, kMidasAutoChannel, 0, 22050, 64, 0);
    EXPECT_EQ(used[0], 12);  // the automatic channels are the last four of the sixteen
    EXPECT_EQ(used[3], 15);
    EXPECT_EQ(mixer_active_channels(m), 4);
    // All busy: the oldest goes.
    EXPECT_EQ(mixer_play(m, &s, kMidasAutoChannel, 0, 22050, 64, 0), 12);
    EXPECT_EQ(mixer_play(m, &s, kMidasAutoChannel, 0, 22050, 64, 0), 13);
    // A higher priority takes the lowest one; a lower priority than all of them is not played.
    EXPECT_EQ(mixer_play(m, &s, kMidasAutoChannel, 5, 22050, 64, 0), 14);
    for (int i = 0; i < 3; ++i) mixer_play(m, &s, kMidasAutoChannel, 5, 22050, 64, 0);
    EXPECT_EQ(mixer_play(m, &s, kMidasAutoChannel, 1, 22050, 64, 0), -1);
    EXPECT_EQ(mixer_active_channels(m), 4);
    // An explicit channel plays there, outside the automatic ones.
    EXPECT_EQ(mixer_play(m, &s, 3, 0, 22050, 64, 0), 3);
    EXPECT_EQ(mixer_play(m, &s, 16, 0, 22050, 64, 0), -1);
    mixer_forget_sample(m, &s);
    EXPECT_EQ(mixer_active_channels(m), 0);
}

TEST(Mixer, OutputNeverClipsOrWraps) {
    for (float x = -8.0f; x <= 8.0f; x += 0.01f) {
        const float y = soft_limit(x);
        ASSERT_LT(std::fabs(y), 1.0f) << x;
        if (std::fabs(x) <= 0.8f) {
            ASSERT_FLOAT_EQ(y, x);
        }
        ASSERT_GE(y * x, 0.0f) << x;
        ASSERT_LE(soft_limit(x), soft_limit(x + 0.01f)) << x;
    }
    // Four full-scale effects on top of loud music: 16-bit stays below full scale, same sign.
    const std::vector<float> stereo = {4.5f, -4.5f, 0.5f, -0.5f, 1.0f, 0.0f};
    int16_t out16[6];
    mix_to_output(stereo.data(), 3, 2, 16, reinterpret_cast<uint8_t*>(out16));
    EXPECT_GT(out16[0], 32000);
    EXPECT_LT(out16[0], 32767);
    EXPECT_LT(out16[1], -32000);
    EXPECT_GT(out16[1], -32767);
    EXPECT_EQ(out16[2], 16384);
    uint8_t out8[6];
    mix_to_output(stereo.data(), 3, 2, 8, out8);
    EXPECT_EQ(out8[0], 255);
    EXPECT_EQ(out8[1], 1);
    EXPECT_EQ(out8[2], 128 + 64);
    // Mono is the mean of the two sides.
    int16_t mono[3];
    mix_to_output(stereo.data(), 3, 1, 16, reinterpret_cast<uint8_t*>(mono));
    EXPECT_EQ(mono[0], 0);
    EXPECT_EQ(mono[2], 16384);
}
