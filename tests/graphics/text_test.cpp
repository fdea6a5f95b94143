/*
 * Checks text measuring and drawing with a tiny made-up font, and the reading and writing of font
 * and palette table files. Text::SetUp puts the font into fonts[1], which the measuring and
 * drawing tests use; the font file test loads into slots 2 to 4, so a refused load can be seen to
 * leave its slot alone. The file tests work in a temporary directory that they make the current
 * one, because the loaders get relative names, and they put the old directory back at the end.
 */
#include <cstdio>
#include <filesystem>

#include "game/graphics/text.h"
#include "platform/platform.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kW = 6;
constexpr int kH = 4;

// Glyphs of a 6 x 4 font: 'A' ink in columns 1..2 with an outline column 0 and 3; 'B' ink in
// column 4 only; 'o' outline pixels only; everything else blank.
std::vector<uint8_t> test_glyphs() {
    // The glyphs lie one after another, each stored row by row, 24 bytes apiece. Column 1, row 2
    // of 'A' (code 65) is byte 65 * 24 + 2 * 6 + 1 = 1573.
    std::vector<uint8_t> g(256 * kW * kH, 0);
    auto set = [&](int code, int col, int row, uint8_t v) {
        g[code * kW * kH + row * kW + col] = v;
    };
    // The value 1 marks outline and higher values ink. The two ink columns of 'A' differ, so a
    // style that copies colours can be told from one that replaces them.
    for (int r = 0; r < kH; ++r) {
        set('A', 0, r, 1);
        set('A', 1, r, 2);
        set('A', 2, r, 9);
        set('A', 3, r, 1);
        set('B', 4, r, 5);
    }
    set('o', 2, 1, 1);
    return g;
}

class Text : public GraphicsTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so nothing it prepares can replace the font afterwards.
        GraphicsTest::SetUp();
        const std::vector<uint8_t> g = test_glyphs();
        fonts[1].width = kW;
        fonts[1].height = kH;
        fonts[1].glyphs = g;
    }
};

TEST_F(Text, WidthsFollowTheTrimmedInk) {
    EXPECT_EQ(text_width(fonts[1], ""), 0);
    // A blank glyph has no ink to measure and advances by half the font's width plus one, here 4.
    EXPECT_EQ(text_width(fonts[1], "   "), 3 * (kW / 2 + 1));
    EXPECT_EQ(text_width(fonts[1], "A"), 3);  // ink 1..2, plus one
    // 'A' takes 3, and 'B' only 2: its single ink column plus one, without the four empty columns
    // before it.
    EXPECT_EQ(text_width(fonts[1], "AB"), 5);
    EXPECT_EQ(text_width(fonts[1], "o"), kW / 2 + 1);  // outline only counts as blank
}

TEST_F(Text, GradientColoursRowsAndOutlinesBlack) {
    fill_screen(200);
    draw_text_gradient(fonts[1], 10, 20, "A", 50);
    // Column 0 (outline) lands one left of x, since the ink starts at glyph column 1.
    for (int r = 0; r < kH; ++r) {
        EXPECT_EQ(px(9, 20 + r), 0);
        // The ink takes the base colour plus its row within the glyph; the glyph's own values 2
        // and 9 do not matter.
        EXPECT_EQ(px(10, 20 + r), 50 + r);
        EXPECT_EQ(px(11, 20 + r), 50 + r);
        EXPECT_EQ(px(12, 20 + r), 0);
        EXPECT_EQ(px(13, 20 + r), 200);
    }
    // Base 0 gives colour 0 in the first row, which must be painted over the 200 and not treated
    // as transparent.
    fill_screen(200);
    draw_text_gradient(fonts[1], 10, 20, "A", 0);
    EXPECT_EQ(px(10, 20), 0);
    EXPECT_EQ(px(9, 20), 0);
    // Clipped at the screen's edges without wrapping.
    fill_screen(200);
    // Only the first two rows and the ink of the first 'A' fit. A write to column 320 of row 198
    // without clipping would land on (0, 199), hence the last check.
    draw_text_gradient(fonts[1], 318, 198, "AA", 50);
    EXPECT_EQ(px(318, 198), 50);
    EXPECT_EQ(px(319, 199), 51);
    EXPECT_EQ(px(0, 199), 200);
}

TEST_F(Text, PlainStyleCopiesColoursAndCountsOutlineAsInk) {
    fill_screen(200);
    draw_text(fonts[1], 10, 20, "AB", 1);
    // 'A' plain: columns 0..3 inked (outline counts), advance 5; 'B' starts at 15.
    EXPECT_EQ(px(10, 20), 1);
    EXPECT_EQ(px(11, 20), 2);
    EXPECT_EQ(px(12, 20), 9);
    EXPECT_EQ(px(13, 20), 1);
    EXPECT_EQ(px(14, 20), 200);
    EXPECT_EQ(px(15, 20), 5);
    // With 0 as the last argument the ink is painted 0 instead of its own colour 2.
    draw_text(fonts[1], 10, 20, "A", 0);
    EXPECT_EQ(px(11, 20), 0);
    fill_screen(200);
    draw_text(fonts[1], 10, 20, "o", 1);  // inked for the plain style: column 2 only
    EXPECT_EQ(px(10, 21), 1);
    fill_screen(200);
    draw_text(fonts[1], 10, 20, "", 1);
    EXPECT_EQ(px(10, 20), 200);
}

TEST_F(Text, FormatTime) {
    // Seconds take two digits and minutes as many as they need: 125 is 2 * 60 + 5, so 2:05.
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"}, {59, "0:59"}, {125, "2:05"}, {600, "10:00"}, {3599, "59:59"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(format_time(s), text);
}

TEST_F(Text, FontFilesRoundTripTrailingBytesAreLeftAndShortFilesRefused) {
    const std::string dir = make_temp_dir("font");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    const std::vector<uint8_t> g = test_glyphs();
    std::filesystem::create_directory(dir + "/fnts");
    // The backslash in the name must act as a directory separator: the file is read back from
    // fnts/t.fnt below.
    ASSERT_TRUE(write_font("fnts\\t.fnt", kW, kH, g.data()));
    std::vector<uint8_t> bytes = read_bytes(dir + "/fnts/t.fnt");
    // A 512-byte header, starting with width and height, comes before the glyphs: 512 + 6144 =
    // 6656 bytes.
    ASSERT_EQ(bytes.size(), 512u + 256u * kW * kH);
    EXPECT_EQ(bytes[0], kW);
    EXPECT_EQ(bytes[1], kH);

    // The file on disk has a lower-case name, so the loader has to find it whatever the case of
    // the letters.
    ASSERT_TRUE(load_font("FNTS\\T.FNT", fonts[2]));
    EXPECT_EQ(fonts[2].width, kW);
    EXPECT_EQ(fonts[2].glyphs, g);

    // Bytes after the glyphs (a trailer some editor left) are not the font's: it loads as it is.
    std::vector<uint8_t> trailed = bytes;
    trailed.insert(trailed.end(), 3000, 0x7f);
    write_bytes(dir + "/long.fnt", trailed);
    ASSERT_TRUE(load_font("long.fnt", fonts[4]));
    EXPECT_EQ(fonts[4].width, kW);
    EXPECT_EQ(fonts[4].glyphs, g);

    // One byte less than the header and glyphs need is enough for a refusal, as are two bytes of
    // header alone or an empty file.
    bytes.pop_back();
    write_bytes(dir + "/short.fnt", bytes);
    write_bytes(dir + "/empty.fnt", {});
    write_bytes(dir + "/header.fnt", {kW, kH});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_font("short.fnt", fonts[3]));
    EXPECT_FALSE(load_font("header.fnt", fonts[3]));
    EXPECT_FALSE(load_font("empty.fnt", fonts[3]));
    EXPECT_FALSE(load_font("missing.fnt", fonts[3]));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("short.fnt"), std::string::npos);
    EXPECT_NE(err.find("Tiedosto missing.fnt puuttuu!"), std::string::npos);
    EXPECT_EQ(fonts[3].width, 0);  // the slot is left as it was
    std::filesystem::current_path(old);
}

TEST_F(Text, PaletteTablesReadWholeOrNotAtAll) {
    const std::string dir = make_temp_dir("ptab");
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    static uint8_t blend[kBlendTableBytes], shade[kShadeTableBytes],
        light[kLightTableCount][kLightTableBytes];
    // Each table gets its own pattern, and the light tables differ from one another by one, so
    // light_tables[3][100] must be 103 where table 0 holds 100.
    for (int i = 0; i < kBlendTableBytes; ++i) blend[i] = static_cast<uint8_t>(i * 7);
    for (int i = 0; i < kShadeTableBytes; ++i) shade[i] = static_cast<uint8_t>(i * 3);
    for (int t = 0; t < kLightTableCount; ++t)
        for (int i = 0; i < kLightTableBytes; ++i) light[t][i] = static_cast<uint8_t>(i + t);
    ASSERT_TRUE(write_palette_tables("palette.tab", blend, shade, light));
    std::vector<uint8_t> bytes = read_bytes(dir + "/palette.tab");
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kPaletteTablesBytes));
    ASSERT_TRUE(load_palette_tables("palette.tab"));
    EXPECT_EQ(std::memcmp(blend_table, blend, kBlendTableBytes), 0);
    EXPECT_EQ(std::memcmp(shade_table, shade, kShadeTableBytes), 0);
    EXPECT_EQ(light_tables[3][100], light[3][100]);

    // The good load above has filled the tables; they go back to the identity, where a colour
    // blended over another stays itself, before the refused loads.
    reset_palette_tables();
    bytes.pop_back();
    write_bytes(dir + "/short.tab", bytes);
    // The last byte was just removed, so two more make the file one byte too long. Unlike a font,
    // a palette table file must have its exact size.
    bytes.push_back(1);
    bytes.push_back(1);
    write_bytes(dir + "/long.tab", bytes);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_palette_tables("short.tab"));
    EXPECT_FALSE(load_palette_tables("long.tab"));
    EXPECT_FALSE(load_palette_tables("none.tab"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("short.tab: shorter than 86016 bytes"), std::string::npos);
    EXPECT_EQ(blend_table[7 * 256 + 1], 7);  // unchanged identity
    std::filesystem::current_path(old);
}

}  // namespace
