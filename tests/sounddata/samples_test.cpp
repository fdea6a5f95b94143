#include "tools/qzdata/samples.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/kit/wav.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/generators.h"

namespace {

struct Expect {
    const char* file;
    double min_seconds;
    double max_seconds;
};

// Lengths as the game needs them: the click is a tick, the flame outlasts its quarter-second
// retrigger, an explosion rolls on.
constexpr Expect kExpected[] = {
    {"pistol.wav", 0.15, 0.5}, {"rifle.wav", 0.3, 0.8},  {"explo.wav", 0.8, 2.5},
    {"death.wav", 0.4, 1.2},   {"klik.wav", 0.02, 0.1},  {"hit.wav", 0.1, 0.4},
    {"sinko.wav", 0.2, 0.7},   {"woosh.wav", 0.5, 1.5},  {"flame.wav", 0.26, 0.6},
};

class Samples : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(make_temp_dir("sounddata_wavs"));
        ASSERT_TRUE(generate_samples(*dir_));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string path(const char* file) { return *dir_ + "/wavs/" + file; }
    static std::string* dir_;
};
std::string* Samples::dir_ = nullptr;

TEST_F(Samples, EachReadsBackAndSoundsClean) {
    static_assert(std::size(kExpected) == kSampleDesigns.size());
    for (size_t i = 0; i < kSampleDesigns.size(); ++i) {
        const SampleDesign& d = kSampleDesigns[i];
        SCOPED_TRACE(d.file);
        ASSERT_STREQ(d.file, kExpected[i].file);
        WavSound w;
        std::string error;
        ASSERT_TRUE(read_wav_file(path(d.file), &w, &error)) << error;
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, d.rate);
        ASSERT_GT(w.frames(), 0u);
        const double seconds = static_cast<double>(w.frames()) / w.rate;
        EXPECT_GE(seconds, kExpected[i].min_seconds);
        EXPECT_LE(seconds, kExpected[i].max_seconds);

        double peak = 0.0, sum = 0.0, power = 0.0;
        size_t first_loud = w.frames();
        for (size_t n = 0; n < w.frames(); ++n) peak = std::max(peak, std::fabs(w.samples[n] / 32768.0));
        for (size_t n = 0; n < w.frames(); ++n) {
            const double v = w.samples[n] / 32768.0;
            sum += v;
            power += v * v;
            if (first_loud == w.frames() && std::fabs(v) >= 0.25 * peak) first_loud = n;
        }
        const double mean = sum / static_cast<double>(w.frames());
        const double rms = std::sqrt(power / static_cast<double>(w.frames()));
        std::printf("%-11s %5d Hz  %.3f s  peak %.3f (%.1f dBFS)  RMS %.3f  DC %+.5f\n", d.file, w.rate, seconds,
                    peak, 20.0 * std::log10(peak), rms, mean);
        EXPECT_LT(peak, 0.99);  // never clips, even resampled
        EXPECT_GT(peak, 0.5);   // and is not lost under the music
        EXPECT_LT(std::fabs(mean), 0.005);
        // Fast attack: a quarter of the peak within 50 ms.
        EXPECT_LT(static_cast<double>(first_loud) / w.rate, 0.05);
        // Starts and ends at rest, so neither edge clicks.
        EXPECT_LT(std::fabs(w.samples.front() / 32768.0), 0.02);
        EXPECT_LT(std::fabs(w.samples.back() / 32768.0), 0.02);
        double tail = 0.0;
        for (size_t n = w.frames() - w.frames() / 20; n < w.frames(); ++n) tail = std::max(tail, std::fabs(w.samples[n] / 32768.0));
        EXPECT_LT(tail, 0.2 * peak) << "the last 5% should have died away";
    }
}

TEST_F(Samples, AHeldFlameThrowerRoarsEvenly) {
    // The game restarts the flame every tenth frame at 40 frames a second, at the file's own rate.
    WavSound w;
    ASSERT_TRUE(read_wav_file(path("flame.wav"), &w, nullptr));
    const size_t every = static_cast<size_t>(0.25 * w.rate);
    std::vector<double> mix(every * 8 + w.frames(), 0.0);
    for (size_t k = 0; k < 8; ++k)
        for (size_t n = 0; n < w.frames(); ++n) mix[k * every + n] += w.samples[n] / 32768.0;
    const size_t window = static_cast<size_t>(0.02 * w.rate);
    double lo = 1e9, hi = 0.0;
    for (size_t at = 2 * every; at + window <= 6 * every; at += window) {
        double p = 0.0;
        for (size_t n = at; n < at + window; ++n) p += mix[n] * mix[n];
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
    EXPECT_LT(10.0 * std::log10(hi / lo), 7.0) << "the flame pulses instead of roaring";
}

TEST_F(Samples, SdlReadsTheSameFrames) {
    ASSERT_EQ(SDL_Init(0), 0);
    for (const SampleDesign& d : kSampleDesigns) {
        SCOPED_TRACE(d.file);
        SDL_AudioSpec format;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromFile(path(d.file).c_str(), "rb"), 1, &format, &buffer, &length), nullptr)
            << SDL_GetError();
        EXPECT_EQ(format.format, AUDIO_S16LSB);
        EXPECT_EQ(format.channels, 1);
        EXPECT_EQ(format.freq, d.rate);
        WavSound w;
        ASSERT_TRUE(read_wav_file(path(d.file), &w, nullptr));
        ASSERT_EQ(length, w.samples.size() * 2);
        EXPECT_EQ(std::memcmp(buffer, w.samples.data(), length), 0);
        SDL_FreeWAV(buffer);
    }
    SDL_Quit();
}

TEST_F(Samples, SameBytesOnEveryRun) {
    for (size_t i = 0; i < kSampleDesigns.size(); ++i) {
        const std::vector<int16_t> pcm = make_sample(i);
        EXPECT_EQ(pcm, make_sample(i));
        EXPECT_EQ(read_bytes(path(kSampleDesigns[i].file)), encode_wav(pcm.data(), pcm.size(), 1, kSampleDesigns[i].rate, 16));
    }
}

}  // namespace

namespace {

TEST(SoundGenerators, FailWithAMessageWhenTheyCannotWrite) {
    // A plain file where the directory should go.
    const std::string dir = make_temp_dir("sounddata_blocked");
    write_bytes(dir + "/wavs", {1});
    write_bytes(dir + "/music", {1});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(generate_samples(dir));
    EXPECT_FALSE(generate_music(dir));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("wavs"), std::string::npos) << err;
    EXPECT_NE(err.find("music"), std::string::npos) << err;
}

}  // namespace
