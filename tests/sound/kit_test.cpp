// The kit as the game runs it, on the headless platform in virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/kit/kit_log.h"
#include "sound/kit/midas.h"
#include "sound/kit/sound_config.h"
#include "sound/kit/sound_devices.h"
#include "sound/kit/wav.h"
#include "tests/sound/tiny_module.h"
#include "tests/support/test_support.h"

namespace {

// Atomic, so the count stays right whichever thread the kit calls count_tick from.
std::atomic<int> ticks{0};
void count_tick() { ticks.fetch_add(1); }

// Calls idle() until the platform's clock has moved on by the given time. In virtual time it is
// these calls that let the clock advance, so waiting without them would never end.
void pass_hundredths(uint32_t hundredths) {
    const uint32_t end = clock_hundredths() + hundredths;
    while (clock_hundredths() < end) idle();
}

void write_file(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A sine of 16 frames a cycle at `amplitude` of full scale, `frames` long, as a 16-bit mono WAV.
// Smooth, so a jump between neighbouring output frames can only be a wrap-around.
void write_tone(const char* name, int rate, size_t frames, double amplitude) {
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i)
        s[i] = static_cast<int16_t>(
            std::lround(amplitude * 32767 * std::sin(static_cast<double>(i) * M_PI / 8)));
    // A failed ASSERT leaves this helper but not the test that called it, which then goes on to
    // its own checks.
    ASSERT_TRUE(write_wav_file(name, s.data(), frames, 1, rate, 16));
}

// Levels as a fraction of full scale, where 1.0 is 32768.
struct Channels {
    double left, right;
};

// RMS of each side over [from, to) seconds of a 16-bit stereo recording.
Channels rms(const WavSound& wav, double from, double to) {
    const size_t a = static_cast<size_t>(from * wav.rate), b = static_cast<size_t>(to * wav.rate);
    double l = 0, r = 0;
    for (size_t i = a; i < b && i < wav.frames(); ++i) {
        l += double(wav.samples[2 * i]) * wav.samples[2 * i];
        r += double(wav.samples[2 * i + 1]) * wav.samples[2 * i + 1];
    }
    // Divides by the length asked for and not by the frames found, so a recording that ends early
    // reads as quieter. The range must not be empty, or this would be zero.
    const double n = static_cast<double>(b - a) * 32768.0 * 32768.0;
    return {std::sqrt(l / n), std::sqrt(r / n)};
}

// Brings up the platform and then the kit, and takes them down in reverse order. Some tests close
// both themselves to finish a recording, so MIDASclose and platform_shutdown have to accept a
// second call from TearDown.
class Kit : public ::testing::Test {
protected:
    // The environment has to be set before platform_init. MIDASinit is left to the test, because
    // midas_config() is filled in between MIDASstartup, which resets it, and MIDASinit, which uses
    // it.
    void start_platform(const std::string& audio_out) {
        setenv("QZ_PLATFORM", "headless", 1);
        if (audio_out.empty())
            unsetenv("QZ_AUDIO_OUT");
        else
            setenv("QZ_AUDIO_OUT", (dir.path() + "/" + audio_out).c_str(), 1);
        ASSERT_TRUE(platform_init());
        ASSERT_EQ(MIDASstartup(), 1);
        kit_log_clear();
    }
    void TearDown() override {
        MIDASclose();
        platform_shutdown();
        unsetenv("QZ_AUDIO_OUT");
    }
    // The fixture's members outlive TearDown, so the kit and the platform are closed before this
    // directory is given up.
    ScopedTempCwd dir{"sound"};
};

}  // namespace

TEST_F(Kit, FrameTimerRunsAtItsRateWithoutSound) {
    start_platform("");
    midas_config().device = no_sound_device();
    ASSERT_EQ(MIDASinit(), 1);
    EXPECT_EQ(midas_device_in_use(), no_sound_device());
    AudioFormat format;
    EXPECT_FALSE(midas_output_format(&format));
    for (uint32_t hz : {40u, 70u, 500u}) {
        ticks = 0;
        // The rate is passed in thousandths of a hertz, so 70 Hz is 70000. Two seconds of virtual
        // time should then bring 140 ticks, give or take one at the edges.
        ASSERT_EQ(MIDASsetTimerCallbacks(hz * 1000, 0, count_tick, nullptr, nullptr), 1);
        pass_hundredths(200);
        EXPECT_NEAR(ticks.load(), 2 * static_cast<int>(hz), 1) << hz;
    }
    // Silent playback still answers: samples load, plays are logged and get a channel.
    ASSERT_EQ(MIDASopenChannels(16), 1);
    ASSERT_EQ(MIDASallocAutoEffectChannels(4), 1);
    write_tone("klik.wav", 11025, 500, 0.5);
    // The file was written as klik.wav, so the lookup has to ignore case, while the log keeps the
    // name as it was asked for.
    const MIDASsample klik = MIDASloadWaveSample("KLIK.WAV", 0);
    ASSERT_NE(klik, 0u);
    EXPECT_NE(MIDASplaySample(klik, kMidasAutoChannel, 0, 22500, 63, 0), 0u);
    ASSERT_EQ(kit_sample_log().size(), 1u);
    EXPECT_EQ(kit_sample_file(kit_sample_log()[0].sample), "KLIK.WAV");
    MIDASclose();
    // Read after the close, so that ticks from before it do not count against the check.
    const int before = ticks.load();
    pass_hundredths(50);
    EXPECT_EQ(ticks.load(), before);  // the callback is unhooked
}

TEST_F(Kit, DetectsTheFirstDriverAndUsesTheConfiguredFormat) {
    start_platform("");
    ASSERT_GE(sound_device_count(), 2);
    EXPECT_EQ(sound_devices().back().name, "No Sound");
    // -1 asks for detection, which has to settle on device 0.
    midas_config().device = -1;
    midas_config().mixingRate = 22050;
    midas_config().outputMode = kOutput8Bit | kOutputMono;
    ASSERT_EQ(MIDASinit(), 1);
    EXPECT_EQ(midas_device_in_use(), 0);
    AudioFormat format;
    ASSERT_TRUE(midas_output_format(&format));
    EXPECT_EQ(format.rate, 22050);
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bits, 8);
    // A device this build does not have (a file from elsewhere) is detected instead; a chosen one
    // is used as it stands.
    for (int32_t device : {99, -7, 2}) {
        // MIDASstartup puts the configuration back to its initial values, so the device has to be
        // chosen after it and before MIDASinit.
        MIDASclose();
        MIDASstartup();
        midas_config().device = device;
        ASSERT_EQ(MIDASinit(), 1);
        EXPECT_EQ(midas_device_in_use(), device == 2 ? 2 : 0) << device;
    }
}

int peak_of(const WavSound& wav) {
    int peak = 0;
    for (int16_t v : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

// The first sample where the mix wrapped round, -1 for none: a wrap shows as a loud frame next to
// a loud one of the other sign.
long first_wrap(const WavSound& wav) {
    for (size_t i = 2; i < wav.samples.size(); ++i) {
        const int a = wav.samples[i - 2], b = wav.samples[i];
        if (std::abs(a) > 16384 && std::abs(b) > 16384 && (a < 0) != (b < 0))
            return static_cast<long>(i);
    }
    return -1;
}

TEST_F(Kit, MusicAndEffectsReachTheOutput) {
    start_platform("mix.wav");
    write_file("tiny.s3m", tiny_s3m());
    write_tone("hit.wav", 11025, 2208, 0.9);  // 0.2 s at its own rate
    midas_config().device = -1;
    midas_config().mixingRate = 22050;
    midas_config().outputMode = kOutput16Bit | kOutputStereo;
    ASSERT_EQ(MIDASinit(), 1);
    ASSERT_EQ(MIDASopenChannels(16), 1);
    ASSERT_EQ(MIDASallocAutoEffectChannels(4), 1);
    const MIDASsample hit = MIDASloadWaveSample("hit.wav", 0);
    const MIDASmodule module = MIDASloadModule("TINY.S3M");
    ASSERT_NE(hit, 0u);
    ASSERT_NE(module, 0u);
    const MIDASmodulePlayHandle play = MIDASplayModule(module, 1);
    ASSERT_NE(play, 0u);
    MIDASsetMusicVolume(play, 63);
    EXPECT_EQ(kit_playing_module_file(), "TINY.S3M");
    pass_hundredths(100);                                      // 0.00 - 1.00: music
    MIDASplaySample(hit, kMidasAutoChannel, 0, 5512, 63, 64);  // half rate: 0.4 s, right
    pass_hundredths(100);  // 1.00 - 2.00: the hit, then music alone
    for (int i = 0; i < 4; ++i) MIDASplaySample(hit, kMidasAutoChannel, 0, 11025, 63, 0);
    pass_hundredths(50);  // 2.00 - 2.50: everything at once, loud
    MIDASsetMusicVolume(play, 0);
    pass_hundredths(50);  // 2.50 - 3.00: silence at once
    MIDASsetMusicVolume(play, 63);
    pass_hundredths(50);  // 3.00 - 3.50: music again
    MIDASstopModule(play);
    pass_hundredths(50);  // 3.50 - 4.00: nothing
    MIDASfreeModule(module);
    MIDASclose();
    platform_shutdown();

    WavSound wav;
    std::string error;
    ASSERT_TRUE(read_wav_file("mix.wav", &wav, &error)) << error;
    ASSERT_EQ(wav.rate, 22050);
    ASSERT_EQ(wav.channels, 2);
    ASSERT_NEAR(static_cast<double>(wav.frames()) / wav.rate, 4.0, 0.02);

    const Channels music = rms(wav, 0.1, 0.9);
    EXPECT_GT(music.left + music.right, 0.02);
    const Channels with_hit = rms(wav, 1.05, 1.35);
    EXPECT_GT(with_hit.right, music.right + 0.3);  // the hit is on the right, loud
    EXPECT_LT(std::fabs(with_hit.left - music.left), 0.05);
    const Channels after_hit = rms(wav, 1.5, 1.9);  // 0.4 s long, so over by 1.4 s
    EXPECT_NEAR(after_hit.right, music.right, 0.05);
    EXPECT_LT(rms(wav, 2.55, 2.95).left, 1e-4);
    EXPECT_GT(rms(wav, 3.1, 3.4).left, 0.5 * music.left);
    EXPECT_LT(rms(wav, 3.55, 3.95).left, 1e-4);

    // Everything at once stays inside full scale and never wraps round.
    EXPECT_EQ(first_wrap(wav), -1);
    EXPECT_GT(peak_of(wav), 25000);
    EXPECT_LT(peak_of(wav), 32767);

    ASSERT_EQ(kit_sample_log().size(), 5u);
    const SamplePlayRecord& first = kit_sample_log()[0];
    EXPECT_EQ(first.sample, hit);
    EXPECT_EQ(first.channel, kMidasAutoChannel);
    EXPECT_EQ(first.rate, 5512u);
    EXPECT_EQ(first.volume, 63u);
    EXPECT_EQ(first.panning, 64);
    const std::vector<ModuleRecord>& log = kit_module_log();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0].event, ModuleEvent::kLoad);
    EXPECT_EQ(log[0].fileName, "TINY.S3M");
    EXPECT_EQ(log[1].event, ModuleEvent::kPlay);
    EXPECT_EQ(log[2].event, ModuleEvent::kVolume);
    EXPECT_EQ(log[2].volume, 63u);
    EXPECT_EQ(log[3].volume, 0u);
    EXPECT_EQ(log[5].event, ModuleEvent::kStop);
    EXPECT_EQ(log[6].event, ModuleEvent::kFree);
}

TEST_F(Kit, BrokenFilesGiveNoHandleAndAReason) {
    start_platform("");
    midas_config().device = no_sound_device();
    ASSERT_EQ(MIDASinit(), 1);
    write_file("bad.wav", std::vector<uint8_t>(30, 7));
    EXPECT_EQ(MIDASloadWaveSample("bad.wav", 0), 0u);
    EXPECT_NE(std::string(midas_last_error()).find("bad.wav"), std::string::npos);
    EXPECT_EQ(MIDASloadWaveSample("none.wav", 0), 0u);
    write_file("bad.s3m", std::vector<uint8_t>(300, 7));
    EXPECT_EQ(MIDASloadModule("bad.s3m"), 0u);
    // The two failed wave loads leave no entry here: this log holds module events alone.
    ASSERT_EQ(kit_module_log().size(), 1u);
    EXPECT_EQ(kit_module_log()[0].event, ModuleEvent::kLoadFailed);
    EXPECT_EQ(kit_module_log()[0].fileName, "bad.s3m");
    // 0 is what a failed load returns, so a caller that passes it on unchecked has to get 0 again
    // and no playback.
    EXPECT_EQ(MIDASplayModule(0, 1), 0u);
    EXPECT_EQ(MIDASplaySample(0, kMidasAutoChannel, 0, 22050, 63, 0), 0u);
}

TEST_F(Kit, VolumeSetRightAfterPlayHoldsFromTheFirstFrame) {
    start_platform("quiet.wav");
    write_file("tiny.s3m", tiny_s3m());
    midas_config().mixingRate = 22050;
    ASSERT_EQ(MIDASinit(), 1);
    const MIDASmodule module = MIDASloadModule("tiny.s3m");
    const MIDASmodulePlayHandle play = MIDASplayModule(module, 1);
    // No time passes between the play and this call, so not even one frame may be heard at the
    // volume the module starts with.
    MIDASsetMusicVolume(play, 0);
    pass_hundredths(30);
    MIDASclose();
    platform_shutdown();
    WavSound wav;
    ASSERT_TRUE(read_wav_file("quiet.wav", &wav, nullptr));
    // Ends just short of the 0.30 seconds played, to stay within the recording. The sum has to be
    // exactly zero, as a single non-zero sample would raise it.
    const Channels all = rms(wav, 0.0, 0.29);
    EXPECT_EQ(all.left + all.right, 0.0);
}

// A second MIDASstartup starts the whole kit afresh, playback included, whether the last start got
// as far as MIDASinit or only loaded files (samples and modules load before it).
TEST_F(Kit, StartingAgainForgetsWhatTheLastStartLeft) {
    start_platform("");
    write_file("tiny.s3m", tiny_s3m());
    write_tone("hit.wav", 11025, 500, 0.5);
    for (bool initialised : {false, true}) {
        SCOPED_TRACE(initialised ? "after MIDASinit" : "before MIDASinit");
        ASSERT_EQ(MIDASstartup(), 1);
        // Differs from the initial 44100, so the check below can tell that the second start reset
        // the configuration.
        midas_config().mixingRate = 22050;
        const MIDASsample hit = MIDASloadWaveSample("hit.wav", 0);
        const MIDASmodule song = MIDASloadModule("tiny.s3m");
        ASSERT_NE(hit, 0u);
        ASSERT_NE(song, 0u);
        // Fails on purpose, to leave an error text that the next start has to clear.
        EXPECT_EQ(MIDASloadWaveSample("none.wav", 0), 0u);
        AudioFormat format;
        if (initialised) {
            ASSERT_EQ(MIDASinit(), 1);
            ASSERT_TRUE(midas_output_format(&format));
        }
        ASSERT_EQ(MIDASstartup(), 1);
        EXPECT_TRUE(midas_started());
        EXPECT_STREQ(midas_last_error(), "");
        EXPECT_EQ(midas_config().mixingRate, 44100);
        EXPECT_FALSE(midas_output_format(&format));
        EXPECT_EQ(midas_device_in_use(), -1);
        // Nothing freed the sample or the module, yet their old handles must no longer lead to a
        // file or to playback after the new start.
        EXPECT_EQ(kit_sample_file(hit), "");
        EXPECT_EQ(MIDASplayModule(song, 1), 0u);
        EXPECT_EQ(MIDASplaySample(hit, kMidasAutoChannel, 0, 22050, 63, 0), 0u);
    }
}
