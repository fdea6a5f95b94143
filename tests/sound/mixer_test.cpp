#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "sound/kit/midas.h"
#include "sound/kit/mixer.h"

namespace {

// Renders `frames` frames of the effect channels alone.
std::vector<float> render(Mixer& mixer, size_t frames) {
    std::vector<float> out(2 * frames, 0.0f);
    mixer_add_channels(mixer, out.data(), frames, 1.0f);
    return out;
}

size_t sounding_frames(const std::vector<float>& stereo) {
    size_t n = 0;
    for (size_t i = 0; i < stereo.size() / 2; ++i)
        n += (stereo[2 * i] != 0.0f || stereo[2 * i + 1] != 0.0f);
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
        {64, 0, 0.5f, 0.5f},    {63, 0, 0.5f * 63 / 64, 0.5f * 63 / 64},
        {32, 0, 0.25f, 0.25f},  {0, 0, 0.0f, 0.0f},
        {64, -64, 0.5f, 0.0f},  {64, 64, 0.0f, 0.5f},
        {64, -32, 0.5f, 0.25f}, {64, 63, 0.5f / 64, 0.5f},
        {64, -100, 0.5f, 0.0f}, {200, 0, 0.5f, 0.5f},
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

// A stereo test signal: a sine of `hz` at `amplitude`, the right side at 3/4 of the left.
std::vector<float> tone(int rate, double hz, double amplitude, size_t frames) {
    std::vector<float> v(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        v[2 * i] = static_cast<float>(amplitude *
                                      std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
        v[2 * i + 1] = 0.75f * v[2 * i];
    }
    return v;
}

// Runs the limiter over the signal in blocks of the kit's size, then on over silence to flush it.
std::vector<float> limited(Limiter& l, std::vector<float> v) {
    v.resize(v.size() + 2 * static_cast<size_t>(l.lookahead), 0.0f);
    for (size_t at = 0; at < v.size() / 2; at += 1024)
        limiter_run(l, v.data() + 2 * at, std::min<size_t>(1024, v.size() / 2 - at));
    return v;
}

TEST(Limiter, PassesAMixUnderTheCeilingUntouched) {
    for (int rate : {11025, 22050, 44100, 48000}) {
        Limiter l;
        limiter_reset(l, rate);
        const std::vector<float> in = tone(rate, 220.0, kMixCeiling, static_cast<size_t>(rate));
        const std::vector<float> out = limited(l, in);
        const size_t delay = static_cast<size_t>(l.lookahead);
        EXPECT_NEAR(static_cast<double>(delay) / rate, 0.003, 1.0 / rate) << rate;
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i + 2 * delay], in[i]) << rate << " " << i;
    }
}

TEST(Limiter, KeepsLoudMixesUnderTheCeilingWithoutFlatTopsOrJumps) {
    struct Case {
        const char* what;
        double hz;
        double amplitude;
    };
    // Four blasts in step with the music: a low boom far above full scale; a bright burst; a
    // mix that only just pokes over the ceiling.
    const Case cases[] = {{"boom", 40.0, 4.0}, {"burst", 3000.0, 2.5}, {"just over", 300.0, 0.95}};
    const int rate = 44100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Limiter l;
        limiter_reset(l, rate);
        // A quiet lead-in, half a second loud, then the quiet tone the gain must come back to.
        std::vector<float> in = tone(rate, 220.0, 0.2, static_cast<size_t>(rate / 5));
        const std::vector<float> loud =
            tone(rate, c.hz, c.amplitude, static_cast<size_t>(rate / 2));
        const std::vector<float> quiet = tone(rate, 220.0, 0.2, static_cast<size_t>(rate));
        in.insert(in.end(), loud.begin(), loud.end());
        in.insert(in.end(), quiet.begin(), quiet.end());
        const std::vector<float> out = limited(l, in);
        const size_t delay = static_cast<size_t>(l.lookahead);
        float peak = 0.0f, steepest = 0.0f;
        size_t flat = 0, longest_flat = 0;
        for (size_t i = 1; i < in.size() / 2; ++i) {
            const float a = out[2 * (i + delay)];
            peak = std::max({peak, std::fabs(a), std::fabs(out[2 * (i + delay) + 1])});
            flat = std::fabs(a) > 0.5f && a == out[2 * (i + delay - 1)] ? flat + 1 : 0;
            longest_flat = std::max(longest_flat, flat);
            // The gain, between neighbouring frames large enough to read it from.
            if (std::fabs(in[2 * i]) > 0.1f && std::fabs(in[2 * i - 2]) > 0.1f)
                steepest = std::max(
                    steepest, std::fabs(a / in[2 * i] - out[2 * (i + delay - 1)] / in[2 * i - 2]));
        }
        EXPECT_LE(peak, kMixCeiling * 1.00001f);
        EXPECT_GT(peak, kMixCeiling * 0.97f);  // limited, not turned down
        EXPECT_LT(longest_flat, 2u);
        // The gain glides: no step between neighbouring frames bigger than 2% of full gain (a hard
        // limiter or clipping would jump from 1 to the ceiling's share at once).
        EXPECT_LT(steepest, 0.02f);
        // Within a second of the loud part the quiet tone is back at its own level.
        const size_t back = static_cast<size_t>(1.6 * rate);
        EXPECT_NEAR(out[2 * (back + delay)] / in[2 * back], 1.0f, 0.01f);
    }
}

TEST(Mixer, MasterStageGivesBothBusesHeadroom) {
    // One full-volume effect over a quiet song: both at their bus gains, nothing limited.
    const int rate = 22050;
    const MixerSample s = constant_sample(2000, 16384);
    Mixer m = game_mixer(rate);
    mixer_play(m, &s, kMidasAutoChannel, 0, rate, 64, 0);
    std::vector<float> block(2 * 1024, 0.25f);
    mixer_add(m, block.data(), 1024);
    const size_t delay = static_cast<size_t>(m.limiter.lookahead);
    EXPECT_EQ(block[0], 0.0f);  // the look-ahead
    EXPECT_FLOAT_EQ(block[2 * delay], 0.25f * kMusicBusGain + 0.5f * kEffectBusGain);
    EXPECT_FLOAT_EQ(block[2 * 1000 + 1], 0.25f * kMusicBusGain + 0.5f * kEffectBusGain);
}

TEST(Mixer, OutputConvertsWithoutWrapping) {
    const std::vector<float> stereo = {1.5f, -1.5f, 0.5f, -0.5f, 1.0f, 0.0f};
    int16_t out16[6];
    mix_to_output(stereo.data(), 3, 2, 16, reinterpret_cast<uint8_t*>(out16));
    EXPECT_EQ(out16[0], 32767);
    EXPECT_EQ(out16[1], -32767);
    EXPECT_EQ(out16[2], 16384);
    EXPECT_EQ(out16[3], -16384);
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
