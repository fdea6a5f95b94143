// The generated pictures, fonts and colour tables, read back through the game's own loaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/graphics/kvp.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/text.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/art_pictures.h"
#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/palettes.h"

namespace {

// Checks generated pictures, fonts and colour tables by reading them back and testing properties
// the drawing code relies on: sizes, palettes, ink inside cells, seams, outlines and shading. The
// suite's set-up puts the shared game directory into art_dir, and the helpers below build their
// paths from it, so they work only inside ArtTest. Pictures come back as plain byte vectors of
// colour indices, while fonts and colour tables load into global state that their tests reset.
// Tests that generate or preview files write into temporary directories of their own, and the
// shared directory is only read.
std::string art_dir;

// The tests read the game directory the build made once for all test processes; only the tests of
// generation itself generate afresh.
class ArtTest : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, not before each one, so the
    // tests share a single directory and must not write into it.
    static void SetUpTestSuite() { art_dir = shared_generated_game_dir(); }
};

// The caller gives the size, and the loader gets the buffer's length along with it. The buffer
// starts as zeros, so pixels the loader leaves alone read as 0.
std::vector<uint8_t> load_picture(const std::string& file, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    std::string name = art_dir + "/kvps/" + file;
    load_kvp_pixels(name.c_str(), pixels.data(), static_cast<long>(pixels.size()));
    return pixels;
}

// Looks a picture up by exact file name and returns a reference into the generator's own list. An
// unknown name throws, which fails the calling test and is also what the list of expected names is
// checked with.
const PictureInfo& info_of(const std::string& file) {
    int count;
    const PictureInfo* list = picture_list(&count);
    for (int i = 0; i < count; ++i)
        if (file == list[i].file) return list[i];
    throw std::runtime_error("no picture " + file);
}

// Takes the size from the generator's list, so a test that uses this form follows a changed
// picture size, though its own stride and cell numbers do not.
std::vector<uint8_t> load_picture(const std::string& file) {
    const PictureInfo& info = info_of(file);
    return load_picture(file, info.width, info.height);
}

double brightness(const PaletteBytes& p, int index) { return palette_brightness(p, index); }

TEST_F(ArtTest, EveryPictureHasItsSizeAndPalette) {
    int count;
    const PictureInfo* list = picture_list(&count);
    const char* expected[] = {"floor1.kvp", "walls1.kvp", "shadows.kvp", "rambo2.kvp",
                              "enemy0.kvp", "enemy6.kvp", "bodyp.kvp",   "effects.kvp",
                              "crates.kvp", "target.kvp", "bomb.kvp",    "c4.kvp",
                              "ware.kvp",   "qz.kvp",     "cool.kvp",    "subbari.kvp",
                              "shop.kvp",   "kvlogo.kvp", "sunset.kvp"};
    // The names are checked first because the loop below walks the generator's list and would not
    // notice a picture that had dropped out of it.
    for (const char* file : expected) EXPECT_NO_THROW(info_of(file)) << file;
    for (int i = 0; i < count; ++i) {
        std::string name = art_dir + "/kvps/" + list[i].file;
        std::vector<uint8_t> bytes = read_bytes(name);
        // The header is 10 bytes (6 of signature, 2 each for width and height) and the palette 256
        // * 3 = 768. This must be an ASSERT: the lines below index the header bytes directly.
        ASSERT_GE(bytes.size(), 10u + 768u) << name;
        EXPECT_EQ(0, std::memcmp(bytes.data(), "KV pic", 6)) << name;
        // Sizes are stored low byte first: a width of 928 is 0xA0, 0x03, and 0xA0 | (0x03 << 8)
        // gives 928 again.
        EXPECT_EQ(list[i].width, bytes[6] | (bytes[7] << 8)) << name;
        EXPECT_EQ(list[i].height, bytes[8] | (bytes[9] << 8)) << name;
        std::vector<uint8_t> pixels = load_picture(list[i].file, list[i].width, list[i].height);
        EXPECT_TRUE(std::any_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v != 0; }))
            << name;
        uint8_t palette[768];
        read_kvp_palette(name.c_str(), palette);
        // A picture with the shadow look holds levels instead of colours, so its palette is not
        // compared. The range check below still covers it.
        if (list[i].look != PictureLook::kShadowLevels) {
            PaletteBytes want = palette_for(list[i].look);
            EXPECT_EQ(0, std::memcmp(palette, want.data(), 768)) << name;
        }
        // Palette components are 6-bit, as the VGA DAC takes them, so 63 is full intensity.
        for (uint8_t v : std::vector<uint8_t>(palette, palette + 768)) ASSERT_LE(v, 63) << name;
    }
    uint8_t walls[768], ware[768];
    read_kvp_palette((art_dir + "/kvps/walls1.kvp").c_str(), walls);
    read_kvp_palette((art_dir + "/kvps/ware.kvp").c_str(), ware);
    // These two compare named pictures with the palettes directly; the loop above trusts the look
    // given in the list and would follow a wrong one.
    EXPECT_EQ(0, std::memcmp(walls, make_game_palette().data(), 768));
    EXPECT_EQ(0, std::memcmp(ware, make_menu_palette().data(), 768));
}

TEST_F(ArtTest, RampsStepInBrightnessTheWayThePlanSays) {
    // Both palettes go through the same check: inside a ramp, each entry must be strictly brighter
    // or darker than the next, so two equal neighbours fail. The bound i + 1 keeps the last entry
    // of a ramp from being compared with the first of the next.
    for (bool menu : {false, true}) {
        PaletteBytes p = menu ? make_menu_palette() : make_game_palette();
        int count;
        const PaletteRamp* ramps = menu ? menu_palette_ramps(&count) : game_palette_ramps(&count);
        for (int r = 0; r < count; ++r)
            for (int i = ramps[r].first; i + 1 < ramps[r].first + ramps[r].count; ++i) {
                double a = brightness(p, i), b = brightness(p, i + 1);
                if (ramps[r].brightFirst) {
                    EXPECT_GT(a, b) << (menu ? "menu " : "game ") << i;
                } else {
                    EXPECT_LT(a, b) << (menu ? "menu " : "game ") << i;
                }
            }
    }
    PaletteBytes game = make_game_palette(), menu = make_menu_palette();
    EXPECT_EQ(0, game[0] + game[1] + game[2]);
    // Entry n occupies bytes n * 3 to n * 3 + 2, so 223 is read at 669 to 671. The colour table
    // test below relies on this entry being black.
    EXPECT_EQ(0, game[223 * 3] + game[223 * 3 + 1] + game[223 * 3 + 2]);
    EXPECT_LT(brightness(game, 208), 20);  // still dim
    EXPECT_EQ(0, menu[0] + menu[1] + menu[2]);
    EXPECT_GT(brightness(menu, 98), 55);
    // The fixed uses: the plan's ramps are where the drawing code looks for them.
    const int game_fixed[] = {1, 16, 32, 48, 80, 112, 144, 208, 239};
    for (int i : game_fixed) EXPECT_GT(brightness(game, i), 10) << i;
}

TEST_F(ArtTest, MenuBackgroundsStayInTheBackgroundRamp) {
    for (const char* file : {"cool.kvp", "subbari.kvp", "shop.kvp"}) {
        std::vector<uint8_t> pixels = load_picture(file);
        EXPECT_LE(*std::max_element(pixels.begin(), pixels.end()), 63) << file;
        // A panel darkened by 10 or 15 must keep some picture: the background is not near black.
        double mean = 0;
        // The mean is taken over colour indices, not brightness, so the limit of 15 is a position
        // in the ramp of 0 to 63.
        for (uint8_t v : pixels) mean += v;
        EXPECT_GT(mean / pixels.size(), 15.0) << file;
    }
    std::vector<uint8_t> title = load_picture("qz.kvp");
    // Only the rectangle from (55, 53) to (264, 146) is held to the background ramp; the rest of
    // the title picture may use other colours.
    for (int y = 53; y < 147; ++y)
        for (int x = 55; x < 265; ++x) ASSERT_LE(title[y * 320 + x], 63) << x << "," << y;
}

// Zero pixels inside a cell that cannot reach the cell's border through other zeros: holes.
int holes_in_cell(const std::vector<uint8_t>& sheet, int stride, int x0, int y0, int w, int h) {
    // Works by flood fill: zeros on the cell's border are the seeds, the fill spreads from them
    // through neighbouring zeros, and the zeros it never reached are counted as holes.
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) &&
                sheet[(y0 + y) * stride + x0 + x] == 0) {
                // A pixel is marked when it is pushed, not when it is popped, so none enters the
                // stack twice and the loop must end.
                seen[y * w + x] = 1;
                stack.push_back({x, y});
            }
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // Only the four straight neighbours connect. A zero with ink above, below, left and right
        // counts as a hole even if its diagonal neighbours are zero.
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = x + dx, ny = y + dy;
            // The bounds come first in the condition because seen is indexed in the same
            // expression.
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx]) continue;
            if (sheet[(y0 + ny) * stride + x0 + nx] != 0) continue;
            seen[ny * w + nx] = 1;
            stack.push_back({nx, ny});
        }
    }
    int holes = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (sheet[(y0 + y) * stride + x0 + x] == 0 && !seen[y * w + x]) ++holes;
    return holes;
}

// The figure's facing from a cell: the direction with the most ink reaching well out in front of
// the body (the gun and the hands on it) rather than behind it. The shoulders, across the facing,
// count for no direction.
double facing_degrees(const std::vector<uint8_t>& sheet, int column, int row) {
    // Tries 64 directions, 5.625 degrees apart, and keeps the best score. Ties go to the smaller
    // angle, so a cell without ink scores 0 throughout and yields 0 degrees.
    double best_angle = 0;
    // Below the worst possible score, which is -784 for a 28 by 28 cell, so the first direction is
    // always taken.
    int best_score = -1 << 20;
    for (int step = 0; step < 64; ++step) {
        double a = step * 360.0 / 64 * 3.14159265358979 / 180;
        // Sine goes to x and cosine to y, and y grows downwards: 0 degrees is (0, 1), down the
        // screen, and 90 degrees is (1, 0), to the right.
        double dx = std::sin(a), dy = std::cos(a);
        int score = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x) {
                if (!sheet[(row * 29 + 1 + y) * 928 + column * 29 + 1 + x]) continue;
                // Distance of the pixel's centre from the cell's centre, measured along the
                // direction. The half pixel makes it symmetric: columns 0 and 27 lie at -13.5 and
                // +13.5.
                double along = (x + 0.5 - 14) * dx + (y + 0.5 - 14) * dy;
                // Ink within 6 pixels of the middle line scores nothing. Facing down, row 19 is at
                // 5.5 and is ignored, row 20 at 6.5 adds one, and row 7 at -6.5 takes one away.
                score += along > 6 ? 1 : along < -6 ? -1 : 0;
            }
        if (score > best_score) {
            best_score = score;
            best_angle = step * 360.0 / 64;
        }
    }
    return best_angle;
}

// The shorter way round the circle. Column 31 should face 348.75 degrees; a measured 0 differs by
// 348.75 directly but by only 11.25 across the wrap, and the smaller value is returned.
double angle_gap(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

TEST_F(ArtTest, SpriteSheetsAreGridsOfWholeFigures) {
    struct Sheet {
        const char* file;
        int rows;
        std::vector<int> facing_rows;  // standing rows whose facing must read
    };
    // The player standing with a gun and unarmed (fists forward); the civilian has only empty
    // hands.
    const Sheet sheets[] = {{"rambo2.kvp", 23, {4, 1}}, {"enemy0.kvp", 8, {1}},
                            {"enemy1.kvp", 8, {1}},     {"enemy2.kvp", 8, {1}},
                            {"enemy3.kvp", 8, {1}},     {"enemy4.kvp", 8, {1}},
                            {"enemy5.kvp", 8, {}},      {"enemy6.kvp", 8, {1}}};
    // An empty facing_rows skips only the facing check, as for enemy5.kvp; grid, ink, holes and
    // colours are still tested.
    for (const Sheet& s : sheets) {
        // A sheet is 32 cells of 29 pixels, 928 wide. Each cell is one grid pixel followed by 28
        // of figure, with no closing grid line at the right or bottom.
        std::vector<uint8_t> px = load_picture(s.file, 928, s.rows * 29);
        for (int y = 0; y < s.rows * 29; ++y)
            for (int x = 0; x < 928; ++x)
                if (x % 29 == 0 || y % 29 == 0) {
                    ASSERT_EQ(0, px[y * 928 + x]) << s.file << " grid " << x << "," << y;
                }
        for (int row = 0; row < s.rows; ++row)
            for (int k = 0; k < 32; ++k) {
                // Column 31 starts at 31 * 29 + 1 = 900 and ends at 927, the last pixel of the
                // row.
                int x0 = k * 29 + 1, y0 = row * 29 + 1, ink = 0, uniform = 0;
                for (int y = 0; y < 28; ++y)
                    for (int x = 0; x < 28; ++x) {
                        uint8_t v = px[(y0 + y) * 928 + x0 + x];
                        ink += v != 0;
                        // Colours 80 to 95 are the range recoloured for each player. The player's
                        // figures must contain some of it, and the enemies none.
                        uniform += v >= 80 && v <= 95;
                    }
                EXPECT_GT(ink, 60) << s.file << " cell " << k << "," << row;
                EXPECT_EQ(0, holes_in_cell(px, 928, x0, y0, 28, 28))
                    << s.file << " cell " << k << "," << row;
                if (std::string(s.file) == "rambo2.kvp") {
                    EXPECT_GT(uniform, 15) << "cell " << k << "," << row;
                } else {
                    EXPECT_EQ(0, uniform) << s.file << " would take a player's colours";
                }
            }
        // Column 0 faces down the screen and the angle grows counter-clockwise, 11.25 degrees a
        // column.
        for (int row : s.facing_rows)
            for (int k = 0; k < 32; ++k)
                EXPECT_LT(angle_gap(facing_degrees(px, k, row), k * 11.25), 30)
                    << s.file << " row " << row << " column " << k;
    }
}

TEST_F(ArtTest, SmallSheetsHoldTheirPartsWhereTheDrawingLooks) {
    std::vector<uint8_t> effects = load_picture("effects.kvp");
    struct Strip {
        int bx, by, w, h, frames;
    };
    const Strip strips[] = {{0, 0, 12, 12, 4},   {52, 0, 12, 12, 4}, {104, 0, 12, 12, 8},
                            {208, 0, 12, 12, 4}, {260, 0, 6, 6, 8},  {0, 13, 25, 25, 9},
                            {0, 39, 20, 20, 12}, {0, 60, 20, 20, 7}};
    for (const Strip& s : strips)
        for (int k = 0; k < s.frames; ++k) {
            // Frames are one pixel apart and the strip opens with a gap, hence the + 1. Frame 1 of
            // the strip at 52 starts at 52 + 1 + 13 = 66, with its gap in column 65.
            int x0 = s.bx + 1 + k * (s.w + 1), y0 = s.by + 1, ink = 0;
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) ink += effects[(y0 + y) * 320 + x0 + x] != 0;
            EXPECT_GT(ink, 0) << "strip at " << s.bx << "," << s.by << " frame " << k;
            // The frame's left neighbour column is the gap between frames.
            for (int y = 0; y < s.h; ++y)
                EXPECT_EQ(0, effects[(y0 + y) * 320 + x0 - 1]) << s.bx << " frame " << k;
        }
    std::vector<uint8_t> parts = load_picture("bodyp.kvp");
    // Body parts step by 21 without a leading gap, so part 14 covers columns 294 to 313. Numbers 7
    // to 11 are not looked at.
    for (int n : {0, 1, 2, 3, 4, 5, 6, 12, 13, 14}) {
        int ink = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ink += parts[y * 320 + n * 21 + x] != 0;
        EXPECT_GT(ink, 15) << "body part " << n;
        EXPECT_EQ(0, holes_in_cell(parts, 320, n * 21, 0, 20, 20)) << "body part " << n;
    }
    // Crates lie edge to edge, 14 pixels apart, and must fill their cells completely: a single
    // zero pixel fails.
    std::vector<uint8_t> crates = load_picture("crates.kvp");
    for (int n = 0; n < 3; ++n)
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x)
                ASSERT_NE(0, crates[y * 320 + n * 14 + x]) << "crate " << n;
    std::vector<uint8_t> shadows = load_picture("shadows.kvp");
    // Shadow pixels are levels from 0 to 15, not colours, so a larger value is out of range.
    EXPECT_LE(*std::max_element(shadows.begin(), shadows.end()), 15);
    // Tile 3 starts at column 60, so this reads the pixel at (70, 10), the middle of the 20 by 20
    // cell. The next line reads its top left corner, which must be without shadow.
    EXPECT_GT(shadows[10 * 320 + 3 * 20 + 10], 3);  // the blob is darkest in the middle
    EXPECT_EQ(0, shadows[0 * 320 + 3 * 20 + 0]);
    EXPECT_GT(shadows[10 * 320 + shadow_tiles::kWest * 20 + 0], 5);  // next to the wall
    // The shadow has to fade to 0 before the far edge of the tile, or it would stop abruptly where
    // the next tile begins.
    EXPECT_EQ(0, shadows[10 * 320 + shadow_tiles::kWest * 20 + 19]);
    EXPECT_EQ(shadow_tiles::kNorthWest, shadow_tiles::for_neighbours(true, true, false));
    EXPECT_EQ(shadow_tiles::kLongCorner, shadow_tiles::for_neighbours(false, false, true, true));
    // With no neighbour set there is no tile to draw, and -1 says so; it must not be used as a
    // tile number.
    EXPECT_EQ(-1, shadow_tiles::for_neighbours(false, false, false));
    std::vector<uint8_t> ware = load_picture("ware.kvp");
    // Counts the non-zero pixels of a square w pixels wide. Icons step by 17, cursors by 20.
    auto icon_ink = [&](int x0, int y0, int w) {
        int ink = 0;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) ink += ware[(y0 + y) * 320 + x0 + x] != 0;
        return ink;
    };
    for (int k = 0; k < 10; ++k) EXPECT_GT(icon_ink(k * 17, 0, 16), 10) << "weapon icon " << k;
    for (int k = 0; k < 8; ++k) EXPECT_GT(icon_ink(k * 17, 17, 16), 10) << "ammunition icon " << k;
    for (int k = 0; k < 2; ++k) EXPECT_GT(icon_ink(k * 17, 34, 16), 10) << "item icon " << k;
    // Cursors run 16 to a row, which fills the 320 pixels, and then wrap: cursor 23 is at column 7
    // of the second row, at (140, 79).
    for (int f = 0; f < 24; ++f)
        EXPECT_GT(icon_ink((f % 16) * 20, 59 + (f / 16) * 20, 20), 40) << "cursor " << f;
}

TEST_F(ArtTest, FloorVariantsJoinWithoutSeams) {
    std::vector<uint8_t> floor = load_picture("floor1.kvp");
    PaletteBytes p = make_game_palette();
    // Brightness of one pixel of a tile. Tiles are 20 by 20, 16 to a row, so tile 37 starts at
    // (100, 40). Comparing brightness and not indices matters, since neighbouring index numbers
    // need not look alike.
    auto lum = [&](int tile, int x, int y) {
        return brightness(p, floor[((tile / 16) * 20 + y) * 320 + (tile % 16) * 20 + x]);
    };
    namespace ft = floor_tiles;
    // The runs every look's floors wear.
    std::vector<FloorStyle> runs;
    for (TileLook look : {TileLook::Plain, TileLook::Harbour, TileLook::Outpost, TileLook::Uptown})
        for (FloorStyle role : {ft::kConcrete, ft::kTiles, ft::kMetalTread, ft::kGrating, ft::kDirt,
                                ft::kGrass, ft::kCarpetRed, ft::kWood, ft::kParquet, ft::kSand,
                                ft::kAsphalt, ft::kStoneSlabs, ft::kMossyStone, ft::kRubble}) {
            // Looks may share a run for the same role, so runs are collected once each, told apart
            // by their first tile.
            FloorStyle run = episode_floor(look, role);
            if (std::none_of(runs.begin(), runs.end(),
                             [&](FloorStyle r) { return r.first == run.first; }))
                runs.push_back(run);
        }
    // There are 14 roles, so reaching 15 takes at least one look that swaps in a run of its own.
    // It also keeps the loops below from passing on a nearly empty list.
    EXPECT_GE(runs.size(), 15u);
    // Takes the variants in both orders and each with itself, since any of them may lie next to
    // any other: a run of 4 gives 16 pairs.
    for (FloorStyle s : runs)
        for (int a = s.first; a < s.first + s.count; ++a)
            for (int b = s.first; b < s.first + s.count; ++b) {
                // The join of two variants may differ no more than the strongest line drawn inside
                // a tile (a grout line, a plank joint): otherwise the grid of blocks would show.
                double seam_x = 0, seam_y = 0, inside_x = 0, inside_y = 0;
                // Averages over the 20 pixels of the join: the right column of a against the left
                // column of b, and the bottom row of a against the top row of b.
                for (int y = 0; y < 20; ++y) {
                    seam_x += std::fabs(lum(a, 19, y) - lum(b, 0, y)) / 20;
                    seam_y += std::fabs(lum(a, y, 19) - lum(b, y, 0)) / 20;
                }
                // The yardstick comes from tile a alone: the strongest mean step between two
                // adjacent columns, and likewise between two adjacent rows.
                for (int x = 0; x < 19; ++x) {
                    double cx = 0, cy = 0;
                    for (int y = 0; y < 20; ++y) {
                        cx += std::fabs(lum(a, x, y) - lum(a, x + 1, y)) / 20;
                        cy += std::fabs(lum(a, y, x) - lum(a, y, x + 1)) / 20;
                    }
                    inside_x = std::max(inside_x, cx);
                    inside_y = std::max(inside_y, cy);
                }
                // The constant leaves room for tiles that are nearly flat: with an inner step of 0
                // a seam below 1.5 still passes, and with 10 the limit is 12.5.
                EXPECT_LT(seam_x, inside_x * 1.1 + 1.5)
                    << "tiles " << a << " and " << b << " side by side";
                EXPECT_LT(seam_y, inside_y * 1.1 + 1.5) << "tiles " << a << " above " << b;
            }
}

TEST_F(ArtTest, WallsJoinWhereTheyAreClosedAndShowRimsWhereOpen) {
    std::vector<uint8_t> walls = load_picture("walls1.kvp");
    PaletteBytes p = make_game_palette();
    auto lum = [&](int tile, int x, int y) {
        return brightness(p, walls[((tile / 16) * 20 + y) * 320 + (tile % 16) * 20 + x]);
    };
    namespace wt = wall_tiles;
    for (int material = 0; material < 10; ++material) {
        // Along a straight wall, rim beside rim and face beside face, the join is no stronger
        // than a line inside.
        for (int open : {0, int{wt::kOpenNorth}, int{wt::kOpenSouth}}) {
            // The tile is joined to itself, as in a straight run of wall. East and west openings
            // are left out because a rim at the side would be part of the seam.
            int a = wt::tile(material, open);
            double seam = 0, inside = 0;
            for (int y = 0; y < 20; ++y) seam += std::fabs(lum(a, 19, y) - lum(a, 0, y)) / 20;
            for (int x = 0; x < 19; ++x) {
                double c = 0;
                for (int y = 0; y < 20; ++y) c += std::fabs(lum(a, x, y) - lum(a, x + 1, y)) / 20;
                inside = std::max(inside, c);
            }
            EXPECT_LT(seam, inside * 1.1 + 1.5) << "material " << material << " open " << open;
        }
        // An open side changes the tile along that edge only.
        int closed = wt::tile(material, 0), open_west = wt::tile(material, wt::kOpenWest);
        // Counts the rows, out of 20, whose brightness differs. More than half must change on the
        // opened side, while the opposite column must be identical, so the material's texture
        // there may not depend on the open flags.
        int edge_changes = 0, far_changes = 0;
        for (int y = 0; y < 20; ++y) {
            edge_changes += lum(closed, 0, y) != lum(open_west, 0, y);
            far_changes += lum(closed, 19, y) != lum(open_west, 19, y);
        }
        EXPECT_GT(edge_changes, 10) << "material " << material;
        EXPECT_EQ(0, far_changes) << "material " << material;
    }
}

TEST_F(ArtTest, FontsFollowTheOutlineConvention) {
    struct F {
        const char* file;
        int w, h;
        int first, last;  // the ink colours
        bool outlined;    // value-1 outline around the ink, or a rim of dark ink
    };
    // In the slots the game loads them into.
    const F files[] = {{"bloody.fnt", 14, 14, 160, 183, false},
                       {"8x8b.fnt", 8, 8, 2, 15, true},
                       {"bloody2.fnt", 14, 14, 184, 207, false},
                       {"snumbers.fnt", 6, 7, 2, 15, true}};
    // The fonts are global and may hold what an earlier test loaded.
    reset_fonts();
    for (int slot = 0; slot < 4; ++slot) {
        const F& f = files[slot];
        const Font& font = fonts[slot];
        ASSERT_TRUE(load_font((art_dir + "/fnts/" + f.file).c_str(), fonts[slot])) << f.file;
        EXPECT_EQ(f.w, font.width);
        EXPECT_EQ(f.h, font.height);
        for (int code = 0; code < 256; ++code) {
            // Glyphs lie one after another, a byte per pixel: in an 8 by 8 font code 65 starts at
            // 65 * 64 = 4160.
            const uint8_t* g = &font.glyphs[static_cast<size_t>(code) * f.w * f.h];
            for (int y = 0; y < f.h; ++y)
                for (int x = 0; x < f.w; ++x) {
                    uint8_t v = g[y * f.w + x];
                    // 0 is empty and 1 is outline; ink starts at 2, and only ink is held to the
                    // colour range and the outline rule.
                    if (v < 2) continue;
                    ASSERT_TRUE(v >= f.first && v <= f.last) << f.file << " code " << code;
                    if (!f.outlined) continue;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            int nx = x + dx, ny = y + dy;
                            // Neighbours outside the cell are skipped, so ink may touch the cell's
                            // edge without an outline there.
                            if (nx < 0 || ny < 0 || nx >= f.w || ny >= f.h) continue;
                            // Any non-zero value will do, whether outline or more ink. Diagonal
                            // neighbours count as well, so corners must be closed.
                            ASSERT_NE(0, g[ny * f.w + nx])
                                << f.file << " code " << code << " lacks outline";
                        }
                }
        }
        // A space measures half the cell plus the one pixel of spacing.
        EXPECT_EQ(f.w / 2 + 1, text_width(font, " ")) << f.file;
        // Fonts without an outline must not use value 1 at all.
        if (!f.outlined) {
            EXPECT_EQ(0, std::count(font.glyphs.begin(), font.glyphs.end(), 1))
                << f.file << " has outline pixels";
        }
    }
}

TEST_F(ArtTest, FontsInkWhatTheScreensShowAndTheirTextsFit) {
    struct Fit {
        const char* text;
        int room;
    };
    const char* files[] = {"bloody.fnt", "8x8b.fnt", "bloody2.fnt", "snumbers.fnt"};
    reset_fonts();
    for (int slot = 0; slot < 4; ++slot)
        ASSERT_TRUE(load_font((art_dir + "/fnts/" + files[slot]).c_str(), fonts[slot]));
    int slot = kFontSmall;
    // Captures slot by reference: assigning slot further down redirects this check to another
    // font. A glyph made of outline alone does not count as inked.
    auto inked = [&slot](int code) {
        const Font& f = fonts[slot];
        const uint8_t* g = &f.glyphs[static_cast<size_t>(code) * f.width * f.height];
        return std::any_of(g, g + f.width * f.height, [](uint8_t v) { return v >= 2; });
    };
    // Codes 33 to 126 are the printable ASCII characters without the space.
    for (int code = 33; code < 127; ++code) EXPECT_TRUE(inked(code)) << "8x8b lacks " << code;
    EXPECT_TRUE(inked(24));
    EXPECT_TRUE(inked(25));
    // Texts the screens print at fixed distances from each other fit in front of what follows.
    for (Fit f : {Fit{"Cash:", 25},
                  {"Your action time is:", 95},
                  {"Total kills:", 60},
                  {"Accuracy:", 60},
                  {"Time limit:", 55},
                  {"Your time:", 55},
                  {"Time bonus:", 55},
                  {"12 shotgun maniacs", 87},
                  {"12 grenade gays", 87},
                  {"12 pistol boys", 87}})
        EXPECT_LE(text_width(fonts[slot], f.text), f.room) << f.text;
    slot = kFontNumbers;
    for (int code = '0'; code <= '9'; ++code) EXPECT_TRUE(inked(code)) << "snumbers lacks " << code;
    // Menu entries fit between their two cursors, drawn plainly as wide as measured: the main and
    // sound menus' cursors leave 170 pixels, the options menu's 180, the game options' 150.
    for (int menu_slot : {0, 2}) {
        for (Fit f : {Fit{"start deathmatch", 170},
                      {"effect volume 92%", 170},
                      {"deathmatch options", 180},
                      {"change pl1 name", 180},
                      {"episode: harbour", 150}})
            EXPECT_LE(text_width(fonts[menu_slot], f.text), f.room) << f.text;
    }
    for (int menu_slot : {0, 2}) {
        slot = menu_slot;
        for (const char* text : {"start 1pl game", "exit to dos", "no: let's kill !", "100%", "-.",
                                 "ABC xyz 0123456789"})
            for (const char* c = text; *c; ++c)
                if (*c != ' ') {
                    // The cast matters where char is signed: a code above 127 would otherwise
                    // become a negative glyph index.
                    EXPECT_TRUE(inked(static_cast<unsigned char>(*c)))
                        << "slot " << slot << " lacks " << *c;
                }
    }
    // Leaves the global fonts empty again, so a later test cannot pass on what was loaded here.
    reset_fonts();
}

TEST_F(ArtTest, ColourTablesShadeLightAndBlend) {
    // The tables are global too; clearing them first means the checks below see only what this
    // file supplies.
    reset_palette_tables();
    ASSERT_TRUE(load_palette_tables((art_dir + "/palette.tab").c_str()));
    EXPECT_EQ(static_cast<uintmax_t>(kPaletteTablesBytes),
              std::filesystem::file_size(art_dir + "/palette.tab"));
    PaletteBytes p = make_game_palette();
    for (int b = 0; b < 256; ++b) {
        // Each colour has 16 consecutive entries, indexed by colour * 16 + level. Level 0 must
        // return the colour itself in the shade table and in each light table.
        ASSERT_EQ(b, shade_table[b * 16]) << b;
        for (int t = 0; t < kLightTableCount; ++t) ASSERT_EQ(b, light_tables[t][b * 16]) << b;
        // Full shade leaves at most a fifth of the brightness, plus 1 for the nearest colour the
        // palette offers: a colour of brightness 50 may end at 11 at most.
        EXPECT_LE(brightness(p, shade_table[b * 16 + 15]), brightness(p, b) * 0.2 + 1) << b;
        // Compares level 15 with level 4, not each level with the one before; the 0.5 allows for
        // table entries being limited to existing palette colours.
        EXPECT_LE(brightness(p, shade_table[b * 16 + 15]),
                  brightness(p, shade_table[b * 16 + 4]) + 0.5)
            << b;
        for (int t = 0; t < kLightTableCount; ++t)
            EXPECT_GE(brightness(p, light_tables[t][b * 16 + 15]) + 0.5, brightness(p, b))
                << b << " table " << t;
    }
    // Light shows on black floor, and the four tables have their own colours.
    int on_black[4];
    for (int t = 0; t < 4; ++t) {
        // Entry 223 is the black that the ramp test pins down, so this is what full light makes of
        // a black floor.
        on_black[t] = light_tables[t][223 * 16 + 15];
        EXPECT_GT(brightness(p, on_black[t]), 10) << t;
    }
    EXPECT_GT(p[on_black[0] * 3 + 2], p[on_black[2] * 3 + 2]);  // warm white is bluer than red
    // Black over white blends to a middle grey.
    int mid = blend_table[223 * 256 + 1];
    EXPECT_NEAR(brightness(p, mid), brightness(p, 1) / 2, 6);
    // Samples 15 first colours, 1, 18, 35 up to 239, against colour 5; blending two non-zero
    // colours must not give index 0.
    for (int f = 1; f < 256; f += 17) EXPECT_NE(0, blend_table[f * 256 + 5]);
    reset_palette_tables();
}

TEST_F(ArtTest, TwoRunsWriteTheSameBytes) {
    std::string again = make_temp_dir("art_again");
    ASSERT_TRUE(generate_pictures(again));
    ASSERT_TRUE(generate_fonts(again));
    ASSERT_TRUE(generate_palette_tables(again));
    // The other run is the generator program's, which made the shared directory.
    int files = 0;
    // Walks only the fresh directory, so files of other kinds in the shared one do not disturb the
    // comparison.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(again)) {
        if (!entry.is_regular_file()) continue;
        std::string rel = std::filesystem::relative(entry.path(), again).string();
        EXPECT_EQ(read_bytes(entry.path().string()), read_bytes(art_dir + "/" + rel)) << rel;
        ++files;
    }
    // Pictures, fonts and the one table file. Without the count, a generator that skipped a file
    // would pass, because the walk sees only what was written.
    EXPECT_EQ(24 + 4 + 1, files);
}

TEST_F(ArtTest, PreviewsAreWrittenForEveryPicture) {
    const std::string dir = make_temp_dir("art_preview");
    // Works on a copy of the pictures, since the previews are written next to them and the shared
    // directory must stay as it is.
    std::filesystem::copy(art_dir + "/kvps", dir + "/kvps");
    std::filesystem::create_directories(dir + "/preview");
    ASSERT_TRUE(write_picture_previews(dir));
    int count;
    const PictureInfo* list = picture_list(&count);
    for (int i = 0; i < count; ++i) {
        // Drops the four characters of the extension: floor1.kvp gives floor1.png.
        std::string png = dir + "/preview/" +
                          std::string(list[i].file).substr(0, std::strlen(list[i].file) - 4) +
                          ".png";
        RgbImage image;
        ASSERT_TRUE(read_png(png, &image)) << png;
        // A preview may be enlarged, but only by a whole factor. Width 0 would pass this remainder
        // check, and the next line rules it out.
        EXPECT_EQ(0, image.width % list[i].width) << png;
        EXPECT_GE(image.width, list[i].width);
    }
}

}  // namespace

namespace {

// Uses plain TEST, not the fixture, because it needs no generated directory.
TEST(ArtWriteFailure, GeneratorsReportAnUnwritableDirectory) {
    // A plain file where the directory should be: nothing can be created under it.
    std::string dir = make_temp_dir("art_blocked") + "/not_a_directory";
    write_bytes(dir, {1, 2, 3});
    // Capturing keeps the expected messages out of the test log and lets them be checked; it must
    // start before the first generator runs.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(generate_pictures(dir));
    EXPECT_FALSE(generate_fonts(dir));
    EXPECT_FALSE(generate_palette_tables(dir));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("qzdata: cannot")) << err;
    // One line from each of the three generators: a generator that complained about each file it
    // could not write would push the count above 3.
    EXPECT_EQ(3, std::count(err.begin(), err.end(), '\n')) << err;
}

}  // namespace
