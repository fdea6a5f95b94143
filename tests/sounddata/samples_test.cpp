#include "tools/qzdata/samples.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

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
// retrigger, an explosion rolls on, the shotgun booms longer than the pistol cracks, and the death
// cry, heard with nearly every kill, is short.
constexpr Expect kExpected[] = {
    {"pistol.wav", 0.12, 0.35}, {"rifle.wav", 0.4, 0.8}, {"explo.wav", 0.8, 2.5},
    {"death.wav", 0.25, 0.5},   {"klik.wav", 0.02, 0.1}, {"hit.wav", 0.1, 0.4},
    {"sinko.wav", 0.2, 0.7},    {"woosh.wav", 0.5, 1.5}, {"flame.wav", 0.26, 0.6},
};

// Loudness as the ear takes a short effect: the RMS of its loudest 50 ms, in dBFS.
double loudness_db(const WavSound& w) {
    const size_t window = std::min(w.frames(), static_cast<size_t>(w.rate / 20));
    double best = 0.0;
    for (size_t at = 0; at + window <= w.frames(); at += std::max<size_t>(1, window / 8)) {
        double p = 0.0;
        for (size_t n = at; n < at + window; ++n)
            p += (w.samples[n] / 32768.0) * (w.samples[n] / 32768.0);
        best = std::max(best, p / static_cast<double>(window));
    }
    return 10.0 * std::log10(best);
}

// Spectrum of the first `seconds` (Hann window, plain DFT): the centre of its power in Hz and the
// share of the power below 200 Hz.
struct Spectrum {
    double centroid = 0.0;
    double low_share = 0.0;
};
Spectrum spectrum_of(const WavSound& w, double seconds) {
    const size_t n = std::min(w.frames(), static_cast<size_t>(seconds * w.rate));
    Spectrum s;
    double total = 0.0, weighted = 0.0, low = 0.0;
    for (size_t k = 1; k < n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double window =
                0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
            const double phase =
                2.0 * M_PI * static_cast<double>(k * i % n) / static_cast<double>(n);
            re += window * w.samples[i] * std::cos(phase);
            im -= window * w.samples[i] * std::sin(phase);
        }
        const double hz = static_cast<double>(k) * w.rate / static_cast<double>(n);
        const double power = re * re + im * im;
        total += power;
        weighted += hz * power;
        if (hz < 200.0) low += power;
    }
    s.centroid = weighted / total;
    s.low_share = low / total;
    return s;
}

// Seconds from the start until the last 10 ms that are within 30 dB of the loudest.
double sounding_seconds(const WavSound& w) {
    const size_t window = static_cast<size_t>(w.rate / 100);
    std::vector<double> level;
    for (size_t at = 0; at + window <= w.frames(); at += window) {
        double p = 0.0;
        for (size_t n = at; n < at + window; ++n)
            p += static_cast<double>(w.samples[n]) * w.samples[n];
        level.push_back(p);
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    size_t last = 0;
    for (size_t i = 0; i < level.size(); ++i)
        if (level[i] >= loudest * 1e-3) last = i;
    return static_cast<double>((last + 1) * window) / w.rate;
}

// Pitch and periodicity of [begin, begin + length): a clean tone correlates near 1 with itself a
// period on, breath and roughness bring the correlation down. The first lag close to the best is
// the period, not a multiple of it.
struct Periodicity {
    double hz = 0.0;
    double correlation = 0.0;
};
Periodicity periodicity(const WavSound& w, size_t begin, size_t length) {
    const int min_lag = w.rate / 700, max_lag = w.rate / 80;
    std::vector<double> r(static_cast<size_t>(max_lag + 1), 0.0);
    for (int lag = min_lag; lag <= max_lag; ++lag) {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (size_t i = begin; i < begin + length; ++i) {
            const double x = w.samples[i], y = w.samples[i + static_cast<size_t>(lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        r[static_cast<size_t>(lag)] = xy / std::sqrt(xx * yy + 1e-9);
    }
    const double best = *std::max_element(r.begin(), r.end());
    for (int lag = min_lag; lag <= max_lag; ++lag)
        if (r[static_cast<size_t>(lag)] >= 0.9 * best)
            return {static_cast<double>(w.rate) / lag, r[static_cast<size_t>(lag)]};
    return {};
}

// RMS level of [begin, begin + length) in dBFS.
double level_db(const WavSound& w, size_t begin, size_t length) {
    double p = 0.0;
    for (size_t i = begin; i < begin + length; ++i)
        p += (w.samples[i] / 32768.0) * (w.samples[i] / 32768.0);
    return 10.0 * std::log10(p / static_cast<double>(length) + 1e-12);
}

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
        for (size_t n = 0; n < w.frames(); ++n)
            peak = std::max(peak, std::fabs(w.samples[n] / 32768.0));
        for (size_t n = 0; n < w.frames(); ++n) {
            const double v = w.samples[n] / 32768.0;
            sum += v;
            power += v * v;
            if (first_loud == w.frames() && std::fabs(v) >= 0.25 * peak) first_loud = n;
        }
        const double mean = sum / static_cast<double>(w.frames());
        const double rms = std::sqrt(power / static_cast<double>(w.frames()));
        std::printf("%-11s %5d Hz  %.3f s  peak %.3f (%.1f dBFS)  RMS %.3f  DC %+.5f\n", d.file,
                    w.rate, seconds, peak, 20.0 * std::log10(peak), rms, mean);
        EXPECT_LT(peak, 0.9);              // never clips, even resampled
        EXPECT_GT(loudness_db(w), -18.0);  // and is not lost under the music
        EXPECT_LT(std::fabs(mean), 0.005);
        // Fast attack: a quarter of the peak within 50 ms.
        EXPECT_LT(static_cast<double>(first_loud) / w.rate, 0.05);
        // Starts and ends at rest, so neither edge clicks.
        EXPECT_LT(std::fabs(w.samples.front() / 32768.0), 0.02);
        EXPECT_LT(std::fabs(w.samples.back() / 32768.0), 0.02);
        double tail = 0.0;
        for (size_t n = w.frames() - w.frames() / 20; n < w.frames(); ++n)
            tail = std::max(tail, std::fabs(w.samples[n] / 32768.0));
        EXPECT_LT(tail, 0.2 * peak) << "the last 5% should have died away";
    }
}

TEST_F(Samples, LevelsFollowTheRoles) {
    std::map<std::string, double> loud;
    std::map<std::string, double> rms;
    for (const SampleDesign& d : kSampleDesigns) {
        WavSound w;
        ASSERT_TRUE(read_wav_file(path(d.file), &w, nullptr));
        loud[d.file] = loudness_db(w);
        double p = 0.0;
        for (int16_t v : w.samples) p += (v / 32768.0) * (v / 32768.0);
        rms[d.file] = 10.0 * std::log10(p / static_cast<double>(w.frames()));
        std::printf("%-11s loudness %6.1f dBFS  RMS %6.1f dBFS\n", d.file, loud[d.file],
                    rms[d.file]);
    }
    // The explosion and the shotgun on top, together.
    const double top = std::max(loud["explo.wav"], loud["rifle.wav"]);
    EXPECT_NEAR(loud["explo.wav"], loud["rifle.wav"], 1.5);
    EXPECT_GT(top, -7.0);
    // The shots and the launch in the middle: clearly under the top, clearly over the small sounds.
    for (const char* shot : {"pistol.wav", "sinko.wav"}) {
        SCOPED_TRACE(shot);
        EXPECT_LT(loud[shot], top - 3.0);
        EXPECT_GT(loud[shot], top - 8.0);
    }
    // The death cry 4-6 dB under the explosion.
    EXPECT_GE(loud["explo.wav"] - loud["death.wav"], 4.0);
    EXPECT_LE(loud["explo.wav"] - loud["death.wav"], 6.0);
    EXPECT_LT(rms["death.wav"], rms["explo.wav"]) << "louder than an explosion over its length";
    // Impacts, fire, clicks: under the shots, still clear of the music bed (about -20 dBFS).
    for (const char* small : {"hit.wav", "woosh.wav", "flame.wav", "klik.wav"}) {
        SCOPED_TRACE(small);
        EXPECT_LT(loud[small], loud["pistol.wav"]);
        EXPECT_GT(loud[small], -18.0);
    }
    EXPECT_LT(loud["klik.wav"], top - 10.0);
}

TEST_F(Samples, PistolCracksAndShotgunBooms) {
    WavSound pistol, shotgun;
    ASSERT_TRUE(read_wav_file(path("pistol.wav"), &pistol, nullptr));
    ASSERT_TRUE(read_wav_file(path("rifle.wav"), &shotgun, nullptr));
    const Spectrum p = spectrum_of(pistol, 0.1), s = spectrum_of(shotgun, 0.1);
    const double p_len = sounding_seconds(pistol), s_len = sounding_seconds(shotgun);
    std::printf(
        "pistol: centre %.0f Hz, %.0f%% below 200 Hz, %.2f s; shotgun: centre %.0f Hz, %.0f%% "
        "below 200 Hz, "
        "%.2f s\n",
        p.centroid, 100 * p.low_share, p_len, s.centroid, 100 * s.low_share, s_len);
    // The pistol is bright, with little low end; the shotgun's weight is in the boom.
    EXPECT_GT(p.centroid, 1000.0);
    EXPECT_LT(p.low_share, 0.1);
    EXPECT_LT(s.centroid, 0.4 * p.centroid);
    EXPECT_GT(s.low_share, 0.35);
    // And the boom rolls on well after the crack is over.
    EXPECT_GT(s_len, 2.0 * p_len);
}

TEST_F(Samples, DeathIsAFallingCryWithBreathInIt) {
    WavSound w;
    ASSERT_TRUE(read_wav_file(path("death.wav"), &w, nullptr));
    // 25 ms frames every 10 ms over the part that sounds (within 25 dB of the loudest frame).
    const size_t frame = static_cast<size_t>(0.025 * w.rate),
                 hop = static_cast<size_t>(0.01 * w.rate);
    const size_t reach = w.rate / 80;
    double loudest = -200.0;
    for (size_t at = 0; at + frame + reach <= w.frames(); at += hop)
        loudest = std::max(loudest, level_db(w, at, frame));
    std::vector<double> pitch;
    double weighted_noise = 0.0, weight = 0.0;
    for (size_t at = 0; at + frame + reach <= w.frames(); at += hop) {
        const double db = level_db(w, at, frame);
        if (db < loudest - 25.0) continue;
        const Periodicity p = periodicity(w, at, frame);
        if (p.correlation >= 0.5) pitch.push_back(p.hz);  // voiced: its pitch can be read
        const double power = std::pow(10.0, db / 10.0);
        weighted_noise += power * (1.0 - std::max(0.0, p.correlation));
        weight += power;
    }
    ASSERT_GE(pitch.size(), 16u) << "too short to be a cry";
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double early = median({pitch.begin(), pitch.begin() + 8});
    const double late = median({pitch.end() - 8, pitch.end()});
    const double noise_share = weighted_noise / weight;
    std::printf("death.wav: pitch %.0f Hz falling to %.0f Hz over %zu frames, noise share %.0f%%\n",
                early, late, pitch.size(), 100.0 * noise_share);
    // A voice's range, falling by more than a fifth; breath clearly in it, yet still a voice.
    EXPECT_GT(early, 250.0);
    EXPECT_LT(early, 700.0);
    EXPECT_LT(late, 0.66 * early);
    EXPECT_GT(noise_share, 0.2) << "a clean tone, not a cry";
    EXPECT_LT(noise_share, 0.6) << "noise, not a voice";
}

TEST_F(Samples, ClickRingsOutInsteadOfStopping) {
    WavSound w;
    ASSERT_TRUE(read_wav_file(path("klik.wav"), &w, nullptr));
    const size_t window = static_cast<size_t>(0.002 * w.rate);
    std::vector<double> db;
    for (size_t at = 0; at + window <= w.frames(); at += window)
        db.push_back(level_db(w, at, window));
    const size_t top = static_cast<size_t>(std::max_element(db.begin(), db.end()) - db.begin());
    // From its peak the click only dies away, step by step, and its last tenth is silent (60 dB
    // down).
    for (size_t i = top + 1; i < db.size(); ++i)
        EXPECT_LE(db[i], db[i - 1] + 1.0) << "at window " << i;
    const size_t last_tenth = db.size() - db.size() / 10;
    const double tail = *std::max_element(db.begin() + static_cast<long>(last_tenth), db.end());
    std::printf("klik.wav: peak window %.1f dBFS, last tenth %.1f dBFS, %.0f ms\n", db[top], tail,
                1000.0 * static_cast<double>(w.frames()) / w.rate);
    EXPECT_LT(tail, db[top] - 60.0);
    // And it fades over tens of milliseconds rather than a cut: 20 dB down no sooner than 8 ms on.
    size_t down = top;
    while (down < db.size() && db[down] > db[top] - 20.0) ++down;
    EXPECT_GE(static_cast<double>((down - top) * window) / w.rate, 0.008);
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
        ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromFile(path(d.file).c_str(), "rb"), 1, &format, &buffer,
                                 &length),
                  nullptr)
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
        EXPECT_EQ(read_bytes(path(kSampleDesigns[i].file)),
                  encode_wav(pcm.data(), pcm.size(), 1, kSampleDesigns[i].rate, 16));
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
