// The heaviest scene the game can make, rendered through the kit with the generated samples and
// music: the in-game song at full volume and all four effect channels kept busy with explosions
// and shots at full effect volume. The mix must keep headroom and limit smoothly: never full
// scale, never a flat top, and still loud.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/kit/midas.h"
#include "sound/kit/sound_config.h"
#include "sound/kit/wav.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kRate = 44100;

void pass_hundredths(uint32_t hundredths) {
    const uint32_t end = clock_hundredths() + hundredths;
    while (clock_hundredths() < end) idle();
}

struct Shot {
    int sample;  // index into the loaded samples below
    unsigned rate;
};

struct Measure {
    int peak = 0;             // largest magnitude, either side
    size_t longest_flat = 0;  // longest run of one value among the loud samples
    double rms = 0.0;         // of both sides, full scale = 1
};

// Over [from, to) seconds of a 16-bit stereo recording. A flat top is a run of equal samples
// within the top quarter of full scale: clipping and a hard limiter make them hundreds long, a
// smooth waveform at most a few.
Measure measure(const WavSound& wav, double from, double to) {
    Measure m;
    const size_t a = static_cast<size_t>(from * wav.rate);
    const size_t b = std::min(static_cast<size_t>(to * wav.rate), wav.frames());
    double power = 0.0;
    for (int side = 0; side < 2; ++side) {
        size_t run = 0;
        for (size_t i = a; i < b; ++i) {
            const int v = wav.samples[2 * i + static_cast<size_t>(side)];
            m.peak = std::max(m.peak, std::abs(v));
            power += static_cast<double>(v) * v;
            const bool loud = std::abs(v) >= 24576;
            run = loud && i > a && v == wav.samples[2 * (i - 1) + static_cast<size_t>(side)]
                      ? run + 1
                      : 0;
            m.longest_flat = std::max(m.longest_flat, run + (loud ? 1 : 0));
        }
    }
    m.rms = std::sqrt(power / (2.0 * static_cast<double>(b - a))) / 32768.0;
    return m;
}

double dbfs(double v) { return 20.0 * std::log10(v); }

// Six seconds of a firefight at the game's frame rate, a new sound every two or three frames on
// whichever channel is oldest: blasts of all three sizes, both shotguns, the Uzi, the pistol,
// grenade launches and deaths.
void play_firefight(const MIDASsample* samples) {
    const Shot fight[] = {{0, 13000}, {1, 13000}, {2, 22000}, {0, 12000}, {1, 15000}, {2, 16000},
                          {3, 17000}, {0, 10000}, {2, 22000}, {4, 20000}, {1, 13000}, {0, 13000}};
    for (int step = 0; step < 240; ++step) {
        if (step % 2 == 0 || step % 5 == 0) {
            const Shot& s = fight[static_cast<size_t>(step) % std::size(fight)];
            MIDASplaySample(samples[s.sample], kMidasAutoChannel, 0, s.rate, 63,
                            (step % 3 - 1) * 20);
        }
        pass_hundredths(2);  // 40 frames a second, within a hundredth
        if (step % 2 == 1) pass_hundredths(1);
    }
}

TEST(HeavyMix, FourChannelsOfExplosionsAndShotsOverFullMusicNeverClip) {
    const std::string game = generated_game_dir();
    const std::string out = make_temp_dir("heavy_mix") + "/mix.wav";
    setenv("QZ_PLATFORM", "headless", 1);
    setenv("QZ_AUDIO_OUT", out.c_str(), 1);
    ASSERT_TRUE(platform_init());
    ASSERT_EQ(MIDASstartup(), 1);
    midas_config().device = -1;
    midas_config().mixingRate = kRate;
    midas_config().outputMode = kOutput16Bit | kOutputStereo;
    ASSERT_EQ(MIDASinit(), 1);
    ASSERT_EQ(MIDASopenChannels(16), 1);
    ASSERT_EQ(MIDASallocAutoEffectChannels(4), 1);
    const char* files[] = {"explo.wav", "rifle.wav", "pistol.wav", "sinko.wav", "death.wav"};
    MIDASsample samples[5];
    for (int i = 0; i < 5; ++i) {
        samples[i] = MIDASloadWaveSample((game + "/wavs/" + files[i]).c_str(), 0);
        ASSERT_NE(samples[i], 0u) << files[i] << ": " << midas_last_error();
    }
    const MIDASmodule song = MIDASloadModule((game + "/music/back.s3m").c_str());
    ASSERT_NE(song, 0u) << midas_last_error();
    const MIDASmodulePlayHandle play = MIDASplayModule(song, 1);
    MIDASsetMusicVolume(play, 63);
    pass_hundredths(300);  // 0 - 3 s: the music alone

    // 3 - 4 s: the worst coincidence, four heavy blasts starting on the same frame, then again.
    for (int k = 0; k < 2; ++k) {
        for (int c = 0; c < 4; ++c) MIDASplaySample(samples[0], kMidasAutoChannel, 0, 10000, 63, 0);
        pass_hundredths(50);
    }
    play_firefight(samples);  // 4 - 10 s
    pass_hundredths(300);     // 10 s on: the tails die, then the music alone again
    MIDASstopModule(play);
    MIDASfreeModule(song);
    MIDASclose();
    platform_shutdown();
    unsetenv("QZ_AUDIO_OUT");

    WavSound wav;
    std::string error;
    ASSERT_TRUE(read_wav_file(out, &wav, &error)) << error;
    ASSERT_EQ(wav.channels, 2);
    ASSERT_EQ(wav.rate, kRate);
    const double seconds = static_cast<double>(wav.frames()) / wav.rate;
    ASSERT_GT(seconds, 12.9);

    const Measure music = measure(wav, 0.5, 3.0);
    const Measure blasts = measure(wav, 3.0, 4.0);
    const Measure fight_mix = measure(wav, 4.0, 10.0);
    const Measure after = measure(wav, seconds - 1.0, seconds);
    const Measure all = measure(wav, 0.0, seconds);
    std::printf("music alone: peak %.2f dBFS RMS %.1f dBFS\n", dbfs(music.peak / 32768.0),
                dbfs(music.rms));
    std::printf("four blasts: peak %.2f dBFS RMS %.1f dBFS, longest flat %zu\n",
                dbfs(blasts.peak / 32768.0), dbfs(blasts.rms), blasts.longest_flat);
    std::printf("firefight:   peak %.2f dBFS RMS %.1f dBFS, longest flat %zu\n",
                dbfs(fight_mix.peak / 32768.0), dbfs(fight_mix.rms), fight_mix.longest_flat);
    std::printf("afterwards:  peak %.2f dBFS RMS %.1f dBFS\n", dbfs(after.peak / 32768.0),
                dbfs(after.rms));

    // Headroom: nothing comes within half a decibel of full scale, and no top is held flat.
    EXPECT_LT(all.peak, 30900);
    EXPECT_LE(all.longest_flat, 4u);
    // The limiting is not bought by turning everything down: the fight is far louder than the bed,
    // the bed is not pushed under, and it comes back to its own level after the fight.
    EXPECT_GT(dbfs(fight_mix.rms) - dbfs(music.rms), 6.0);
    EXPECT_GT(dbfs(blasts.rms), -12.0);
    EXPECT_GT(dbfs(music.rms), -26.0);
    EXPECT_NEAR(dbfs(after.rms), dbfs(music.rms), 4.0);
}

}  // namespace
