/*
 * Checks an S3M writer from three sides: the raw bytes at known offsets, what libopenmpt parses
 * back from them, and how they sound once rendered. The module tests start from one small module
 * and change what they need before encoding it. The writer reports failure as empty bytes plus an
 * error text, which the rejection cases rely on.
 */
#include "tools/qzdata/s3m_writer.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <cstring>
#include <sstream>

#include "tests/sounddata/render.h"

namespace {

// Low byte first: 0x20, 0x13 reads as 0x1320. Both bytes must lie inside the vector, as the
// indexing is not checked.
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// One cycle of a sine of `frames` frames, repeated `cycles` times.
std::vector<int16_t> sine_cycles(int frames, int cycles) {
    // Each cycle begins at 0 and stops one step before the next zero, so cycles join and loop
    // without a doubled frame. The peak of 20000 stays inside int16_t.
    std::vector<int16_t> out;
    for (int c = 0; c < cycles; ++c)
        for (int i = 0; i < frames; ++i)
            out.push_back(
                static_cast<int16_t>(std::lround(20000.0 * std::sin(2.0 * M_PI * i / frames))));
    return out;
}

// The base module of the tests. Its three orders include a skip marker, so both skipping and
// padding to an even count are exercised.
S3mModule tiny_module() {
    S3mModule m;
    m.title = "writer check";
    m.channels = 4;
    m.panning = {2, 13, 7, 8};
    S3mSample looped;
    looped.name = "sine loop";
    looped.file_name = "SINE.SMP";
    looped.pcm = sine_cycles(32, 4);
    looped.loop = true;
    looped.loop_begin = 0;
    // Four cycles of 32 frames make 128, so the end is exclusive and 129 would already be past the
    // sample.
    looped.loop_end = 128;
    // Played at C-4, a 32-frame cycle sounds at 8372 / 32 = 261.6 Hz, middle C.
    looped.c2spd = 8372;
    S3mSample shot = looped;
    shot.name = "sine shot";
    shot.loop = false;
    shot.pcm = sine_cycles(32, 200);
    // The last cycle stops short of zero; this extra frame lets the one-shot end at rest, at 6401
    // frames.
    shot.pcm.push_back(0);
    m.samples = {looped, shot};
    m.patterns = {make_s3m_pattern(4), make_s3m_pattern(4)};
    S3mCell& a = m.patterns[0].at(0, 0);
    a.note = s3m_note(4, 0);
    a.instrument = 1;
    a.volume = 48;
    S3mCell& b = m.patterns[0].at(0, 1);
    b.note = s3m_note(4, 9);
    b.instrument = 2;
    b.command = s3m_command('D');
    b.info = 0x04;
    // On the last row, so the jump comes only after the pattern has played in full, as the
    // duration check expects.
    m.patterns[1].at(63, 2).command = s3m_command('B');
    m.orders = {0, kS3mOrderSkip, 1};
    return m;
}

// Walks the file as a reader would: fixed header fields, the orders at 0x60, the pointers behind
// them, then the blocks they point to.
TEST(S3mWriter, LayoutFollowsTheTrackerFormat) {
    std::string error;
    const std::vector<uint8_t> b = encode_s3m(tiny_module(), &error);
    ASSERT_FALSE(b.empty()) << error;
    // The string stops at the first zero byte, so this also checks that the title is terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "writer check");
    EXPECT_EQ(b[0x1C], 0x1A);
    EXPECT_EQ(b[0x1D], 16);
    EXPECT_EQ(u16(b, 0x20), 4);  // three orders padded to an even count
    EXPECT_EQ(u16(b, 0x22), 2);
    EXPECT_EQ(u16(b, 0x24), 2);
    EXPECT_EQ(u16(b, 0x28), 0x1320);
    EXPECT_EQ(u16(b, 0x2A), 2);
    EXPECT_EQ(std::memcmp(b.data() + 0x2C, "SCRM", 4), 0);
    EXPECT_EQ(b[0x33] & 0x80, 0x80);
    EXPECT_EQ(b[0x34], 16);
    EXPECT_EQ(b[0x35], 0xFC);
    // Values 0 to 7 are left channels, 8 to 15 right ones and 0xFF is unused, so four channels
    // alternate sides and the fifth is off.
    const uint8_t settings[5] = {0x00, 0x08, 0x01, 0x09, 0xFF};
    EXPECT_EQ(std::memcmp(b.data() + 0x40, settings, 5), 0);
    const uint8_t orders[4] = {0, 254, 1, 255};
    EXPECT_EQ(std::memcmp(b.data() + 0x60, orders, 4), 0);
    // Four orders, two sample pointers and two pattern pointers of two bytes each: 0x60 + 12 =
    // 0x6C.
    const size_t pan = 0x60 + 4 + 2 * 2 + 2 * 2;
    // A set panning carries the flag 0x20: 2 becomes 0x22 and 13 becomes 0x2D. The fifth channel
    // has none and stays 0.
    EXPECT_EQ(b[pan + 0], 0x22);
    EXPECT_EQ(b[pan + 1], 0x2D);
    EXPECT_EQ(b[pan + 4], 0x00);
    for (int i = 0; i < 2; ++i) {
        // Pointers count 16-byte units, hence the multiplication.
        const size_t header = static_cast<size_t>(u16(b, 0x64 + 2 * i)) * 16;
        // Stops the test before the header reads below could run past the vector.
        ASSERT_LT(header + 80, b.size());
        EXPECT_EQ(b[header], 1);
        EXPECT_EQ(std::memcmp(b.data() + header + 0x4C, "SCRS", 4), 0);
        EXPECT_EQ(b[header + 0x1F] & 4, 4);  // 16-bit
        // The data pointer is split: its high byte stands before the low word. Both are in units
        // of 16, so the shifts are 16 + 4 and 4.
        const size_t data = (static_cast<size_t>(b[header + 0x0D]) << 20) |
                            (static_cast<size_t>(u16(b, header + 0x0E)) << 4);
        // Unsigned 16-bit: the first frame of a sine is 0, stored as 0x8000.
        EXPECT_EQ(u16(b, data), 0x8000);
    }
    const size_t pattern = static_cast<size_t>(u16(b, 0x68)) * 16;
    // The length word counts itself (2). The first cell takes mask, note, instrument and volume
    // (4), the second mask, note, instrument, command and parameter (5), and 64 row ends bring it
    // to 75.
    EXPECT_EQ(u16(b, pattern), 2 + 4 + 5 + 64);  // row 0 holds two entries, every row ends in 0
    EXPECT_EQ(b[pattern + 2], 0x20 | 0x40);      // channel 0, note + volume
}

TEST(S3mWriter, LibopenmptReadsWhatWasWritten) {
    std::string error;
    const std::vector<uint8_t> bytes = encode_s3m(tiny_module(), &error);
    std::ostringstream log;
    openmpt::module mod(bytes, log);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(mod.get_metadata("title"), "writer check");
    EXPECT_EQ(mod.get_num_channels(), 4);
    EXPECT_EQ(mod.get_num_patterns(), 2);
    EXPECT_EQ(mod.get_num_samples(), 2);
    EXPECT_EQ(mod.get_sample_names()[1], "sine shot");
    // The skip marker keeps its place in the order list, so pattern 1 is found at order 2, not 1.
    EXPECT_EQ(mod.get_order_pattern(0), 0);
    EXPECT_EQ(mod.get_order_pattern(2), 1);
    // OpenMPT names octaves one higher than ST3 (its C-5 is ST3's C-4) and shows volumes in hex.
    EXPECT_EQ(mod.format_pattern_row_channel_command(0, 0, 0, openmpt::module::command_note),
              "C-5");
    EXPECT_EQ(mod.format_pattern_row_channel_command(0, 0, 0, openmpt::module::command_instrument),
              "01");
    EXPECT_EQ(mod.format_pattern_row_channel_command(0, 0, 0, openmpt::module::command_volume),
              "30");
    EXPECT_EQ(mod.format_pattern_row_channel_command(0, 0, 1, openmpt::module::command_note),
              "A-5");
    EXPECT_EQ(mod.format_pattern_row_channel_command(0, 0, 1, openmpt::module::command_effect),
              "D");
    EXPECT_EQ(mod.format_pattern_row_channel_command(0, 0, 1, openmpt::module::command_parameter),
              "04");
    EXPECT_EQ(mod.format_pattern_row_channel_command(1, 63, 2, openmpt::module::command_effect),
              "B");
    // Two patterns of 64 rows at speed 6, tempo 125: 0.12 s a row.
    EXPECT_NEAR(mod.get_duration_seconds(), 2 * 64 * 0.12, 0.01);
}

TEST(S3mWriter, LoopedSampleSustainsAndOneShotEnds) {
    S3mModule m = tiny_module();
    m.patterns[0].at(0, 1) = S3mCell{};  // only the looped note
    std::string error;
    // Three seconds cover only 25 rows of 0.12 s, so no jump or song loop can restart the note
    // before the tail is measured.
    Rendered held = render_module(encode_s3m(m, &error), 3.0);
    ASSERT_TRUE(held.loaded);
    double tail = 0.0;
    // At the default 44100 Hz the last 4410 frames are the final tenth of a second.
    for (size_t i = held.left.size() - 4410; i < held.left.size(); ++i)
        tail = std::max(tail, std::fabs(static_cast<double>(held.left[i])));
    EXPECT_GT(tail, 0.05);

    // 6401 frames at 8372 Hz last about 0.76 s, long over when the tail begins.
    m.patterns[0].at(0, 0).instrument = 2;  // the one-shot lasts 200 cycles, under a second
    Rendered shot = render_module(encode_s3m(m, &error), 3.0);
    double end = 0.0;
    for (size_t i = shot.left.size() - 4410; i < shot.left.size(); ++i)
        end = std::max(end, std::fabs(static_cast<double>(shot.left[i])));
    EXPECT_LT(end, 1e-4);
}

TEST(S3mWriter, EveryKindOfCellRoundTrips) {
    S3mModule m = tiny_module();
    m.channels = 8;
    // Four values would no longer match eight channels; the writer takes an empty list as well.
    m.panning.clear();
    m.patterns = {make_s3m_pattern(8), make_s3m_pattern(8)};
    m.orders = {0, 1};
    const char letters[] = "DEFGHJOQR";
    // A fixed nonzero seed repeats the same cells on each run of a build, so a failure can be
    // reproduced. Xorshift never reaches zero from such a seed.
    uint32_t x = 12345;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (S3mPattern& p : m.patterns) {
        for (S3mCell& c : p.cells) {
            // The low five bits choose the fields: 1 a note, 2 a cut instead of a pitch, 4 an
            // instrument, 8 a volume, 16 an effect. With r ending in 00101 the cell gets a pitched
            // note and an instrument only.
            const uint32_t r = next();
            if (r & 1)
                c.note = (r & 2) ? kS3mNoteCut
                                 : s3m_note(1 + static_cast<int>(next() % 7),
                                            static_cast<int>(next() % 12));
            if (r & 4) c.instrument = static_cast<uint8_t>(1 + next() % 2);
            // Gives 0 to 64, both ends included; 65 is refused by the writer.
            if (r & 8) c.volume = static_cast<int>(next() % 65);
            if (r & 16) {
                c.command = s3m_command(letters[next() % 9]);
                c.info = static_cast<uint8_t>(next());
            }
        }
    }
    std::string error;
    const std::vector<uint8_t> bytes = encode_s3m(m, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::ostringstream log;
    openmpt::module mod(bytes, log);
    for (int pat = 0; pat < 2; ++pat) {
        for (int row = 0; row < kS3mRows; ++row) {
            for (int ch = 0; ch < 8; ++ch) {
                const S3mCell& c = m.patterns[static_cast<size_t>(pat)].at(row, ch);
                SCOPED_TRACE(testing::Message()
                             << "pattern " << pat << " row " << row << " channel " << ch);
                const int note = mod.get_pattern_row_channel_command(pat, row, ch,
                                                                     openmpt::module::command_note);
                // OpenMPT numbers notes from C-0 = 1, an octave above ST3's; 254 is its note cut
                // too.
                const int expected = c.note == kS3mNoNote ? 0
                                     : c.note == kS3mNoteCut
                                         ? 254
                                         : 13 + 12 * (c.note >> 4) + (c.note & 15);
                // The octave is in the high nibble and the semitone in the low one: 0x49 gives 13
                // + 48 + 9 = 70, which is A-5 here.
                EXPECT_EQ(note, expected);
                EXPECT_EQ(mod.get_pattern_row_channel_command(pat, row, ch,
                                                              openmpt::module::command_instrument),
                          c.instrument);
                // A negative volume means the cell sets none, and then the reported value is not
                // compared.
                if (c.volume >= 0) {
                    EXPECT_EQ(mod.get_pattern_row_channel_command(pat, row, ch,
                                                                  openmpt::module::command_volume),
                              c.volume);
                }
                const std::string effect = mod.format_pattern_row_channel_command(
                    pat, row, ch, openmpt::module::command_effect);
                // Commands count from 1 for A, so 4 is D, and 0 stands for no command.
                if (c.command != 0) {
                    EXPECT_EQ(effect, std::string(1, static_cast<char>('A' + c.command - 1)));
                    EXPECT_EQ(mod.get_pattern_row_channel_command(
                                  pat, row, ch, openmpt::module::command_parameter),
                              c.info);
                } else {
                    EXPECT_TRUE(effect.empty() || effect == ".") << effect;
                }
            }
        }
    }
}

TEST(S3mWriter, EightBitSamplesPlayAtTheSameLevel) {
    S3mModule m = tiny_module();
    m.patterns[0].at(0, 1) = S3mCell{};
    std::string error;
    const Rendered wide = render_module(encode_s3m(m, &error), 1.0);
    m.samples[0].sixteen_bit = false;
    const std::vector<uint8_t> bytes = encode_s3m(m, &error);
    const size_t header = static_cast<size_t>(u16(bytes, 0x64)) * 16;
    EXPECT_EQ(bytes[header + 0x1F], 1);  // looped, 8-bit
    const Rendered narrow = render_module(bytes, 1.0);
    double a = 0.0, b = 0.0;
    // The second half-second leaves out the start of the note. The square root of the power ratio
    // is the ratio of RMS levels, with 1% allowed for the coarser rounding.
    for (size_t i = 22050; i < 44100; ++i) {
        a += wide.left[i] * wide.left[i];
        b += narrow.left[i] * narrow.left[i];
    }
    EXPECT_NEAR(std::sqrt(b / a), 1.0, 0.01);
}

TEST(S3mWriter, RejectsWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        void (*spoil)(S3mModule&);
    };
    // Several cases sit one step past what fits: loop end 129 for 128 frames, instrument 3 of two
    // samples, volume 65. Note 0x4C has semitone 12, where 0 to 11 exist.
    const Case cases[] = {
        {"no channels", [](S3mModule& m) { m.channels = 0; }},
        {"100 samples", [](S3mModule& m) { m.samples.resize(100, m.samples[0]); }},
        {"loop past the end", [](S3mModule& m) { m.samples[0].loop_end = 129; }},
        {"empty loop", [](S3mModule& m) { m.samples[0].loop_begin = 128; }},
        {"order without pattern", [](S3mModule& m) { m.orders.push_back(7); }},
        {"pattern of other width", [](S3mModule& m) { m.patterns[1] = make_s3m_pattern(3); }},
        {"volume 65", [](S3mModule& m) { m.patterns[0].at(5, 0).volume = 65; }},
        {"missing instrument", [](S3mModule& m) { m.patterns[0].at(5, 0).instrument = 3; }},
        {"bad note", [](S3mModule& m) { m.patterns[0].at(5, 0).note = 0x4C; }},
        {"C2SPD 0", [](S3mModule& m) { m.samples[1].c2spd = 0; }},
        {"pan 16", [](S3mModule& m) { m.panning[0] = 16; }},
        {"tempo 20", [](S3mModule& m) { m.initial_tempo = 20; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so a refusal can come only from the field just spoiled.
        S3mModule m = tiny_module();
        c.spoil(m);
        std::string error;
        EXPECT_TRUE(encode_s3m(m, &error).empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Keys count semitones with octave 0 starting at 12: 69 - 12 = 57 is octave 4, semitone 9, packed
// as 0x49.
TEST(S3mWriter, NoteNumbers) {
    EXPECT_EQ(s3m_note_from_key(60), 0x40);  // middle C
    EXPECT_EQ(s3m_note_from_key(69), 0x49);
    EXPECT_EQ(s3m_note_from_key(33), 0x19);
    EXPECT_EQ(s3m_command('A'), 1);
    EXPECT_EQ(s3m_command('X'), 24);
}

}  // namespace
