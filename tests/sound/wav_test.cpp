/*
 * Checks the WAV encoder and parser against each other and against headers laid out by hand.
 * Encoded files are parsed back, two less usual layouts are built field by field, and one small
 * valid file is damaged or cut short to see parse_wav refuse it. Samples come out as 16-bit values
 * whatever the depth in the file. The last test takes the same data through files on disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/kit/wav.h"
#include "tests/support/test_support.h"

namespace {

// Writes the low byte first, as RIFF requires. The vector must already reach at + 4, because
// indexing does not grow it.
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The base file for the damage and truncation tests, 56 bytes long. Their offsets rely on its
// plain layout: fmt fields from 20, the data chunk's name at 36, its size at 40 and the samples
// from 44. The frames include both 16-bit extremes.
std::vector<uint8_t> good_16bit_mono() {
    const int16_t frames[] = {0, 1000, -1000, 32767, -32768, 5};
    return encode_wav(frames, 6, 1, 22050, 16);
}

}  // namespace

TEST(Wav, SixteenBitRoundTrip) {
    const std::vector<uint8_t> file = good_16bit_mono();
    // 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header, then six samples of two
    // bytes.
    ASSERT_EQ(file.size(), 44u + 12u);
    WavSound wav;
    std::string error;
    ASSERT_TRUE(parse_wav(file.data(), file.size(), &wav, &error)) << error;
    EXPECT_EQ(wav.rate, 22050);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{0, 1000, -1000, 32767, -32768, 5}));
}

TEST(Wav, EightBitIsUnsignedAndPadded) {
    const int16_t frames[] = {0, 32767, -32768, 256, -256};
    const std::vector<uint8_t> file = encode_wav(frames, 5, 1, 11025, 8);
    ASSERT_EQ(file.size(), 44u + 5u + 1u);  // odd data size gets its pad byte
    // The RIFF size leaves out the first 8 bytes but does count the pad: 50 - 8 = 42.
    EXPECT_EQ(file[4] | (file[5] << 8), 36 + 6);
    EXPECT_EQ(file[40], 5);  // data size excludes the pad
    // Each sample is divided by 256 and moved up by 128: 256 gives 129, -256 gives 127, and 32767
    // gives 255.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44, file.begin() + 49),
              (std::vector<uint8_t>{128, 255, 0, 129, 127}));
    WavSound wav;
    // The error pointer may be null when the caller wants no message.
    ASSERT_TRUE(parse_wav(file.data(), file.size(), &wav, nullptr));
    EXPECT_EQ(wav.bits, 8);
    // The low byte is lost on the way: 32767 was stored as 255 and returns as (255 - 128) * 256 =
    // 32512.
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{0, 127 * 256, -32768, 256, -256}));
}

TEST(Wav, StereoWithUnknownOddChunkBeforeData) {
    // RIFF, fmt (16-bit stereo 44100), an odd-sized LIST chunk with its pad, then data.
    std::vector<uint8_t> f(12 + 24 + 8 + 3 + 1 + 8 + 8, 0);
    std::memcpy(&f[0], "RIFF", 4);
    put32(f, 4, static_cast<uint32_t>(f.size() - 8));
    std::memcpy(&f[8], "WAVE", 4);
    std::memcpy(&f[12], "fmt ", 4);
    put32(f, 16, 16);
    put16(f, 20, 1);
    put16(f, 22, 2);
    put32(f, 24, 44100);
    put32(f, 28, 44100 * 4);
    put16(f, 32, 4);
    put16(f, 34, 16);
    std::memcpy(&f[36], "LIST", 4);
    // The size says 3, but the pad byte moves the next chunk to 48. A parser that skipped only 3
    // bytes would look for it at 47 and miss the data.
    put32(f, 40, 3);
    std::memcpy(&f[48], "data", 4);
    put32(f, 52, 8);
    put16(f, 56, 100);
    put16(f, 58, static_cast<uint16_t>(-100));
    put16(f, 60, 200);
    put16(f, 62, static_cast<uint16_t>(-200));
    WavSound wav;
    std::string error;
    ASSERT_TRUE(parse_wav(f.data(), f.size(), &wav, &error)) << error;
    EXPECT_EQ(wav.channels, 2);
    // Four samples over two channels make two frames.
    EXPECT_EQ(wav.frames(), 2u);
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{100, -100, 200, -200}));
}

TEST(Wav, ExtensibleFormatHoldingPcm) {
    // fmt of 40 bytes: the 16 of PCM, cbSize 22, valid bits, channel mask, then the sub-format.
    std::vector<uint8_t> f(12 + 48 + 8 + 4, 0);
    std::memcpy(&f[0], "RIFF", 4);
    put32(f, 4, static_cast<uint32_t>(f.size() - 8));
    std::memcpy(&f[8], "WAVE", 4);
    std::memcpy(&f[12], "fmt ", 4);
    put32(f, 16, 40);
    // This format tag says that the real coding is in the sub-format, which starts 24 bytes into
    // the chunk body, at offset 44.
    put16(f, 20, 0xFFFE);
    put16(f, 22, 1);
    put32(f, 24, 8000);
    put32(f, 28, 16000);
    put16(f, 32, 2);
    put16(f, 34, 16);
    put16(f, 36, 22);
    put16(f, 44, 1);  // sub-format: PCM
    std::memcpy(&f[60], "data", 4);
    put32(f, 64, 4);
    put16(f, 68, 1234);
    put16(f, 70, static_cast<uint16_t>(-1234));
    WavSound wav;
    std::string error;
    ASSERT_TRUE(parse_wav(f.data(), f.size(), &wav, &error)) << error;
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{1234, -1234}));
    // The outer tag is unchanged, so the refusal shows that the sub-format itself is checked.
    put16(f, 44, 3);  // float inside: refused
    EXPECT_FALSE(parse_wav(f.data(), f.size(), &wav, &error));
}

TEST(Wav, MalformedFilesAreRefusedWithAReason) {
    // The damage is a plain function pointer, so the lambdas below can't capture anything.
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // Each entry spoils one thing in the valid file, so a refusal can be put down to it. Some are
    // off by little: the data size 13 is one over the real 12, and a block align of 4 contradicts
    // one 16-bit channel, which needs 2. The huge sizes catch sums that wrap: 44 + 0xFFFFFFFF is
    // 43 in 32 bits and would seem to fit.
    const Case cases[] = {
        {"not RIFF", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"not WAVE", [](std::vector<uint8_t>& f) { f[8] = 'X'; }},
        {"RIFF size past end",
         [](std::vector<uint8_t>& f) { put32(f, 4, static_cast<uint32_t>(f.size())); }},
        {"RIFF size huge", [](std::vector<uint8_t>& f) { put32(f, 4, 0xFFFFFFF0u); }},
        {"fmt size past end", [](std::vector<uint8_t>& f) { put32(f, 16, 0x7FFFFFFFu); }},
        {"fmt too short", [](std::vector<uint8_t>& f) { put32(f, 16, 14); }},
        {"data size past end", [](std::vector<uint8_t>& f) { put32(f, 40, 13); }},
        {"data size huge", [](std::vector<uint8_t>& f) { put32(f, 40, 0xFFFFFFFFu); }},
        {"compressed", [](std::vector<uint8_t>& f) { put16(f, 20, 3); }},
        {"no channels", [](std::vector<uint8_t>& f) { put16(f, 22, 0); }},
        {"six channels", [](std::vector<uint8_t>& f) { put16(f, 22, 6); }},
        {"24-bit", [](std::vector<uint8_t>& f) { put16(f, 34, 24); }},
        {"rate 0", [](std::vector<uint8_t>& f) { put32(f, 24, 0); }},
        {"block align wrong", [](std::vector<uint8_t>& f) { put16(f, 32, 4); }},
        {"no data chunk", [](std::vector<uint8_t>& f) { std::memcpy(&f[36], "junk", 4); }},
        {"no fmt chunk", [](std::vector<uint8_t>& f) { std::memcpy(&f[12], "junk", 4); }},
    };
    for (const Case& c : cases) {
        // A new copy each time, so that damage does not add up from case to case.
        std::vector<uint8_t> f = good_16bit_mono();
        c.damage(f);
        WavSound wav;
        std::string error;
        EXPECT_FALSE(parse_wav(f.data(), f.size(), &wav, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // The reason has to fit on a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(Wav, EveryTruncationIsRefused) {
    const std::vector<uint8_t> f = good_16bit_mono();
    // Runs from the empty file to one byte short of the whole. From 44 bytes on the headers are
    // complete, and only the declared data size gives the cut away.
    for (size_t size = 0; size < f.size(); ++size) {
        // A copy of exactly `size` bytes, so a read past it is a heap overflow the sanitizer sees.
        std::vector<uint8_t> cut(f.begin(), f.begin() + static_cast<long>(size));
        WavSound wav;
        std::string error;
        EXPECT_FALSE(parse_wav(cut.data(), cut.size(), &wav, &error)) << size;
    }
}

TEST(Wav, FilesByDosNameAndWholeWrites) {
    ScopedTempCwd dir("sound");
    const int16_t frames[] = {1, 2, 3, 4};
    std::filesystem::create_directory("wavs");
    // The name uses a DOS backslash and must land in the directory just made; reading it back in
    // other letter case must find the same file.
    ASSERT_TRUE(write_wav_file("wavs\\T.WAV", frames, 4, 1, 8000, 16));
    WavSound wav;
    std::string error;
    ASSERT_TRUE(read_wav_file("WAVS\\t.wav", &wav, &error)) << error;
    EXPECT_EQ(wav.samples, (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_FALSE(read_wav_file("wavs\\missing.wav", &wav, &error));
    EXPECT_NE(error.find("wavs\\missing.wav"), std::string::npos) << error;
    // Only the file itself is left: the temporary one was renamed into place.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("wavs"), {}), 1);
}
