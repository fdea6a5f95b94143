/*
 * Exercises the reading and writing of run-length coded 8-bit pictures: a 10-byte header, the
 * coded pixels, then 768 palette bytes at the end of the file. Every test works in a temporary
 * directory of its own, so that the pictures it writes can be loaded by relative name. Refused
 * files end the process, so those cases run as exit tests.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/graphics/kvp.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

// Sizes are 16-bit with the low byte first: a width of 320 is stored as 40h, 01h. Coded data
// starts at offset 10.
std::vector<uint8_t> header(int width, int height) {
    return {'K',
            'V',
            ' ',
            'p',
            'i',
            'c',
            static_cast<uint8_t>(width & 0xFF),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height & 0xFF),
            static_cast<uint8_t>(height >> 8)};
}

class KvpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform_init());
        dir = make_temp_dir("kvp");
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override { platform_shutdown(); }
    // Without the palette the file ends exactly where the given bytes do, which the short-file
    // tests depend on.
    void write(const char* name, std::vector<uint8_t> bytes, bool with_palette = true) {
        if (with_palette) bytes.insert(bytes.end(), 768, 7);
        write_bytes(dir + "/" + name, bytes);
    }
    std::string dir;
};

TEST_F(KvpTest, DecodesRunsAcrossRowsAndLiterals) {
    // 8 x 8 = 64 pixels: one run of 63 sevens crossing every row end, then a single 200.
    std::vector<uint8_t> bytes = header(8, 8);
    // A byte from 192 up is a run count plus 192: 255 is the longest run, 63. The single 200 needs
    // the count 193 before it, since it would itself read as a run of 8.
    bytes.insert(bytes.end(), {255, 7, 193, 200});
    write("pic.kvp", bytes);
    std::vector<uint8_t> pixels(64, 0);
    load_kvp_pixels("pic.kvp", pixels.data(), 64);
    for (int i = 0; i < 63; ++i) ASSERT_EQ(pixels[i], 7);
    EXPECT_EQ(pixels[63], 200);
}

TEST_F(KvpTest, EncoderRoundTripsEveryValue) {
    std::vector<uint8_t> pixels(320 * 200);
    // Two of every three 70-pixel stretches are flat 230, so 140 equal pixels have to be split
    // into runs of at most 63. The remaining stretches are ramps, which try the values on both
    // sides of 192.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i / 70) % 3 == 0 ? i % 256 : 230);
    uint8_t colours[768];
    for (int i = 0; i < 768; ++i) colours[i] = static_cast<uint8_t>(i % 64);
    std::filesystem::create_directory(dir + "/kvps");
    // Written and read back with different letter case and with backslashes, so the name lookup
    // has to cope with both.
    ASSERT_TRUE(write_kvp("KVPS\\Round.kvp", 320, 200, pixels.data(), colours));
    std::vector<uint8_t> back(64000);
    load_kvp_pixels("kvps\\round.kvp", back.data(), 64000);
    EXPECT_EQ(back, pixels);
    uint8_t palette_back[768];
    read_kvp_palette("kvps\\round.kvp", palette_back);
    EXPECT_EQ(std::vector<uint8_t>(palette_back, palette_back + 768),
              std::vector<uint8_t>(colours, colours + 768));
    // Two equal pixels make one run: 192 + 2 = 194, then the value.
    std::vector<uint8_t> coded = encode_kvp(2, 1, std::vector<uint8_t>{7, 7}.data(), colours);
    EXPECT_EQ(std::vector<uint8_t>(coded.begin() + 10, coded.begin() + 12),
              (std::vector<uint8_t>{194, 7}));
}

TEST_F(KvpTest, ShortFileReadsAsLiteral255) {
    std::vector<uint8_t> bytes = header(4, 2);
    // Bytes past the end come out as 255: the run fills pixels 2 to 4, and pixels 5 to 7 get the
    // same value. A palette here would supply 7 as the missing run value.
    bytes.insert(bytes.end(), {1, 2, 195});  // a run of 3 whose value byte is missing
    write("short.kvp", bytes, false);
    std::vector<uint8_t> pixels(8, 0);
    load_kvp_pixels("short.kvp", pixels.data(), 8);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 255, 255, 255, 255, 255, 255}));
}

TEST_F(KvpTest, RefusedFilesEndTheProgram) {
    std::vector<uint8_t> lower = header(2, 2);
    // The size and the data fit the buffer; only the case of the signature is wrong.
    lower[0] = 'k';
    lower.insert(lower.end(), {1, 1, 1, 1});
    write("lower.kvp", lower);
    // 3 x 3 makes 9 pixels for a buffer of 4, and the run 201 = 192 + 9 matches the header, so
    // only the size can be the reason to refuse.
    std::vector<uint8_t> wrong_size = header(3, 3);
    wrong_size.insert(wrong_size.end(), {201, 1});
    write("big.kvp", wrong_size);
    std::vector<uint8_t> pixels(4);
    EXPECT_EXIT(load_kvp_pixels("lower.kvp", pixels.data(), 4), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(load_kvp_pixels("big.kvp", pixels.data(), 4), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(load_kvp_pixels("none.kvp", pixels.data(), 4), ::testing::ExitedWithCode(1),
                "Tiedosto none.kvp puuttuu!");
    write("tiny.kvp", {1, 2, 3}, false);
    uint8_t colours[768];
    EXPECT_EXIT(read_kvp_palette("tiny.kvp", colours), ::testing::ExitedWithCode(1), "");
}

TEST_F(KvpTest, PaletteIsTheLast768BytesWhateverTheHeader) {
    // These three bytes are no header, yet the palette is found at offset 771 - 768 = 3.
    std::vector<uint8_t> bytes = {9, 9, 9};
    for (int i = 0; i < 768; ++i) bytes.push_back(static_cast<uint8_t>(i & 63));
    write("raw.kvp", bytes, false);
    uint8_t colours[768];
    read_kvp_palette("raw.kvp", colours);
    EXPECT_EQ(colours[0], 0);
    EXPECT_EQ(colours[767], 767 & 63);
}

}  // namespace
