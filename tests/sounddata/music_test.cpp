#include "tools/qzdata/music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sound/kit/module_player.h"
#include "tests/sounddata/render.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/music_instruments.h"

namespace {

using namespace instruments;

constexpr int kRate = 44100;
constexpr int kTable[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};

double rms(const std::vector<float>& v, size_t begin, size_t end) {
    double s = 0.0;
    for (size_t i = begin; i < end; ++i) s += static_cast<double>(v[i]) * v[i];
    return std::sqrt(s / static_cast<double>(end - begin));
}

double max_step(const std::vector<float>& v, size_t begin, size_t end) {
    double m = 0.0;
    for (size_t i = begin + 1; i < end; ++i)
        m = std::max(m, std::fabs(static_cast<double>(v[i]) - v[i - 1]));
    return m;
}

// The first order whose pattern has a note on every channel.
size_t first_full_order(const S3mModule& m) {
    for (size_t o = 0; o < m.orders.size(); ++o) {
        const S3mPattern& p = m.patterns[m.orders[o]];
        bool all = true;
        for (int ch = 0; ch < m.channels && all; ++ch) {
            bool any = false;
            for (int row = 0; row < kS3mRows && !any; ++row) any = p.at(row, ch).note != kS3mNoNote;
            all = any;
        }
        if (all) return o;
    }
    return 0;
}

// How far the second pass differs from the first, 2.5 to 6 s into the section the song loops to
// (RMS of the difference over RMS of the first pass). libopenmpt's reckoning of where an order
// begins and its rendering differ by a few ms: the section is found in the first pass near there.
double second_pass_mismatch(const Rendered& r, double body_seconds) {
    const size_t loop = r.pass_frames;
    const size_t from = static_cast<size_t>(2.5 * kRate), to = static_cast<size_t>(6.0 * kRate);
    const size_t predicted = static_cast<size_t>(std::lround(body_seconds * kRate));
    const auto mismatch = [&](size_t section, size_t length) {
        double diff = 0.0, ref = 0.0;
        for (size_t i = from; i < from + length; ++i) {
            const double d = r.left[loop + i] - r.left[section + i];
            diff += d * d;
            ref += static_cast<double>(r.left[section + i]) * r.left[section + i];
        }
        return std::sqrt(diff / ref);
    };
    size_t section = predicted;
    double best = mismatch(section, kRate / 10);
    for (size_t at = predicted - kRate / 10; at <= predicted + kRate / 10; ++at) {
        const double m = mismatch(at, kRate / 10);
        if (m < best) {
            best = m;
            section = at;
        }
    }
    return mismatch(section, to - from);
}

class Music : public ::testing::TestWithParam<size_t> {};

TEST_P(Music, PlaysOverAMinuteLoopsSeamlesslyAndNeverClips) {
    const size_t index = GetParam();
    std::string error;
    const std::vector<uint8_t> bytes = encode_s3m(make_music_module(index), &error);
    ASSERT_FALSE(bytes.empty()) << error;

    Rendered r = render_module(bytes, 0.0, kRate);
    ASSERT_TRUE(r.loaded) << r.log;
    EXPECT_EQ(r.log, "") << "libopenmpt complained";
    EXPECT_GE(r.duration, 60.0);
    EXPECT_GE(r.channels, 4);
    EXPECT_LE(r.channels, 8);

    // The first pass and some seconds of the second.
    r = render_module(bytes, r.duration + 8.0, kRate);
    const size_t loop = r.pass_frames;
    // libopenmpt's estimate is close (its ticks are whole frames: a little drift over minutes).
    EXPECT_NEAR(static_cast<double>(loop) / kRate, r.duration, 0.001 * r.duration);
    ASSERT_EQ(r.left.size(), static_cast<size_t>((r.duration + 8.0) * kRate))
        << "playback stopped at the loop";
    ASSERT_GT(r.left.size(), loop + static_cast<size_t>(6.5 * kRate));

    double peak = 0.0;
    for (const auto* side : {&r.left, &r.right})
        for (float v : *side) peak = std::max(peak, std::fabs(static_cast<double>(v)));
    const double level = rms(r.left, 0, loop);
    std::printf("%-11s %.2f s  %d channels  %zu bytes  peak %.3f (%.1f dBFS)  RMS %.3f\n",
                kMusicFiles[index], r.duration, r.channels, bytes.size(), peak,
                20.0 * std::log10(peak), level);
    // Never clips at full volume, with room left for the effects mixed on top.
    EXPECT_LT(peak, 0.79);
    EXPECT_GT(level, 0.03);

    // No gap: the music keeps its level across the seam, 50 ms at a time.
    const size_t w = kRate / 20;
    for (size_t at = loop - 10 * w; at < loop + 10 * w; at += w)
        EXPECT_GT(rms(r.left, at, at + w), 0.1 * level)
            << "quiet at " << static_cast<double>(at) / kRate << " s";
    // No click: the sharpest step at the seam is no sharper than what the song does anyway.
    const double seam =
        std::max(max_step(r.left, loop - w, loop + w), max_step(r.right, loop - w, loop + w));
    const double body = std::max(max_step(r.left, 0, loop), max_step(r.right, 0, loop));
    EXPECT_LE(seam, body);
    // The intro plays once: the loop lands on the first section in which every part plays, and
    // once the last notes' tails have died the second pass repeats the first from there (no note
    // left hanging from the end of the song).
    const S3mModule module = make_music_module(index);
    const size_t body_order = first_full_order(module);
    ASSERT_GT(body_order, 0u) << "the song has no intro";
    const double body_seconds = order_start_seconds(bytes, module.orders[body_order]);
    ASSERT_GT(body_seconds, 0.0);
    EXPECT_LT(second_pass_mismatch(r, body_seconds), 0.02);
    // So the level does not drop at the loop: the six seconds after it against the six before.
    const size_t six = static_cast<size_t>(6.0 * kRate);
    const double before = rms(r.left, loop - six, loop), after = rms(r.left, loop, loop + six);
    std::printf(
        "%-11s loops to order %zu at %.2f s; level %.1f dB before the loop, %.1f dB after\n",
        kMusicFiles[index], body_order, body_seconds, 20.0 * std::log10(before),
        20.0 * std::log10(after));
    EXPECT_NEAR(20.0 * std::log10(after / before), 0.0, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Modules, Music, ::testing::Values(0, 1, 2), [](const auto& param_info) {
    return std::string(kMusicFiles[param_info.param]).substr(0, 4);
});

bool is_drum(const std::string& sample_name) {
    for (const char* drum : {"kick", "snare", "hat", "clap", "crash", "tom", "rim", "shaker"})
        if (sample_name.find(drum) != std::string::npos) return true;
    return false;
}

// How often the most repeated of these texts occurs, and how many differ.
std::pair<int, size_t> repeats(const std::vector<std::string>& texts) {
    std::map<std::string, int> count;
    int most = 0;
    for (const std::string& t : texts) most = std::max(most, ++count[t]);
    return {most, count.size()};
}

// The in-game songs play under levels of five minutes and more: a pass through the body lasts
// four minutes, and no section of it is heard unchanged more than twice, nor its notes with only
// the drums or the levels changed.
class InGameSong : public ::testing::TestWithParam<size_t> {};

TEST_P(InGameSong, LastsFourMinutesInSectionsThatDevelop) {
    const size_t index = GetParam();
    std::string error;
    const std::vector<uint8_t> bytes = encode_s3m(make_music_module(index), &error);
    const Score score = read_score(bytes);
    ASSERT_GT(score.orders.size(), 2u);

    // The jump that loops the song: on the last row of the last order, back past the intro.
    int target = -1;
    for (const ScoreCell& c : score.orders.back().back())
        if (c.effect == "B") target = c.parameter;
    ASSERT_GT(target, 0) << "no loop, or a loop into the intro";
    ASSERT_LT(target, static_cast<int>(score.orders.size()));
    const double pass = duration_seconds(bytes);
    const double body = pass - order_start_seconds(bytes, target);
    EXPECT_GE(pass, 240.0);
    EXPECT_GE(body, 240.0);

    std::vector<std::string> whole, tonal;
    for (const auto& rows : score.orders) {
        std::string all, pitched;
        for (const auto& cells : rows) {
            for (const ScoreCell& c : cells) {
                all += c.text;
                const bool drum =
                    c.instrument > 0 &&
                    c.instrument <= static_cast<int>(score.sample_names.size()) &&
                    is_drum(score.sample_names[static_cast<size_t>(c.instrument - 1)]);
                // The notes alone: a new volume or effect leaves the tune as it was.
                pitched += drum ? "- " : c.note + std::to_string(c.instrument) + " ";
            }
            all += "\n";
            pitched += "\n";
        }
        whole.push_back(all);
        tonal.push_back(pitched);
    }
    const auto [most_whole, distinct_whole] = repeats(whole);
    const auto [most_tonal, distinct_tonal] = repeats(tonal);
    std::printf(
        "%-11s %.1f s to the loop, body %.1f s from order %d; %zu orders: %zu different, %zu "
        "without the drums; at most %d and %d times the same\n",
        kMusicFiles[index], pass, body, target, whole.size(), distinct_whole, distinct_tonal,
        most_whole, most_tonal);
    EXPECT_LE(most_whole, 2);
    EXPECT_LE(most_tonal, 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, InGameSong, ::testing::Values(1, 2), [](const auto& param_info) {
    return std::string(kMusicFiles[param_info.param]).substr(0, 4);
});

TEST(MusicFiles, GeneratorWritesTheSameBytesEveryRunAndTheKitPlaysThem) {
    const std::string dir = make_temp_dir("sounddata_music");
    ASSERT_TRUE(generate_music(dir));
    for (size_t i = 0; i < kMusicFiles.size(); ++i) {
        SCOPED_TRACE(kMusicFiles[i]);
        const std::string path = dir + "/music/" + kMusicFiles[i];
        std::string error;
        EXPECT_EQ(read_bytes(path), encode_s3m(make_music_module(i), &error));

        // Through the game's own loader, looping as the game plays it.
        ModulePtr m = module_load_file(path, &error);
        ASSERT_TRUE(m) << error;
        EXPECT_EQ(module_channel_count(*m), 8);
        module_start(*m, true);
        const size_t frames = static_cast<size_t>((module_duration_seconds(*m) + 2.0) * 22050);
        std::vector<float> mix(2 * frames, 0.0f);
        EXPECT_EQ(module_render_add(*m, 22050, mix.data(), frames, 1.0f, 1.0f), frames);
        EXPECT_FALSE(module_finished(*m));
    }
}

// Frequency of the strongest period of a steady tone, by autocorrelation.
double measure_pitch(const std::vector<float>& v, size_t begin, size_t length) {
    const int min_lag = kRate / 2000, max_lag = kRate / 40;
    std::vector<double> c(static_cast<size_t>(max_lag + 2), 0.0);
    for (int lag = min_lag; lag <= max_lag + 1; ++lag) {
        double s = 0.0;
        for (size_t i = begin; i < begin + length; ++i)
            s += static_cast<double>(v[i]) * v[i + static_cast<size_t>(lag)];
        c[static_cast<size_t>(lag)] = s;
    }
    // The first lag whose correlation comes close to the best: the fundamental, not a multiple.
    double best = 0.0;
    for (int lag = min_lag; lag <= max_lag; ++lag)
        best = std::max(best, c[static_cast<size_t>(lag)]);
    for (int lag = min_lag + 1; lag <= max_lag; ++lag) {
        const size_t at = static_cast<size_t>(lag);
        const double a = c[at - 1], b = c[at], d = c[at + 1];
        if (b >= a && b >= d && b > 0.9 * best) {
            const double shift = 0.5 * (a - d) / (a - 2.0 * b + d);
            return kRate / (lag + shift);
        }
    }
    return 0.0;
}

// What the tracker's period rule makes of a note: ST3 periods, truncated as players do.
double tracker_hz(int key, uint32_t c2spd, int cycle) {
    const int octave = key / 12 - 1;
    const long period =
        static_cast<long>(8363.0 * 16 * kTable[key % 12] / (c2spd * std::pow(2.0, octave)));
    return 14317056.0 / period / cycle;
}

TEST(Instruments, PlayTheWrittenNoteAndLoopWithoutAJump) {
    struct Case {
        const char* what;
        S3mSample sample;
        int key;
        int cycle;  // frames per cycle at C-4
    };
    const Case cases[] = {
        {"bass", make_bass("b", 0.3, 1.5, 0.2, 1), 45, 64},
        {"pad", make_pad("p", 0.3, 0.3, 2), 69, 48},
        {"lead", make_lead("l", 0.5, 0.5, 3), 81, 32},
        {"soft lead", make_soft_lead("s", 4), 81, 32},
        {"stab", make_stab("t", 5), 64, 48},
        {"piano", make_epiano("e", 6), 69, 48},
        {"pluck", make_pluck("k", 0.5, 0.4, 7), 69, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S3mModule m;
        m.channels = 1;
        m.samples = {c.sample};
        m.patterns = {make_s3m_pattern(1)};
        m.patterns[0].at(0, 0).note = s3m_note_from_key(c.key);
        m.patterns[0].at(0, 0).instrument = 1;
        m.patterns[0].at(0, 0).volume = 64;
        m.orders = {0};
        std::string error;
        Rendered r = render_module(encode_s3m(m, &error), 1.0, kRate);
        ASSERT_TRUE(r.loaded) << error;
        const double expected = tracker_hz(c.key, c.sample.c2spd, c.cycle);
        const double ideal = 440.0 * std::pow(2.0, (c.key - 69) / 12.0);
        EXPECT_NEAR(expected / ideal, 1.0, 0.004);  // the tracker itself is within 7 cents
        EXPECT_NEAR(measure_pitch(r.left, kRate / 2, 8192) / expected, 1.0, 0.003);

        if (c.sample.loop) {
            // The frame after the loop end is the loop start: the step across must look like any
            // other.
            const std::vector<int16_t>& p = c.sample.pcm;
            int steepest = 0;
            for (size_t i = c.sample.loop_begin + 1; i < c.sample.loop_end; ++i)
                steepest = std::max(steepest, std::abs(p[i] - p[i - 1]));
            EXPECT_LE(std::abs(p[c.sample.loop_begin] - p[c.sample.loop_end - 1]), steepest);
        }
    }
}

}  // namespace
