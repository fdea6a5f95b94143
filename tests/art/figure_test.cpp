// The figures as a player meets them: big enough, each type its own colour, apart from every floor
// and wall, facing readable. Read back from the written sheets through the game's loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/graphics/kvp.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/generators.h"

namespace {

// Set once for the suite and read by load(), which is a free function and cannot reach fixture
// members.
std::string figure_dir;

class FigureTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the pictures are generated a single time. The tests
    // share them and must not change the files.
    static void SetUpTestSuite() {
        figure_dir = make_temp_dir("figures");
        ASSERT_TRUE(generate_pictures(figure_dir));
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(figure_dir); }
};

struct Sheet {
    std::vector<uint8_t> pixels;
    uint8_t palette[768];
    int width, height;
    // No bounds check: x must stay below width and y below height, or the read lands in another
    // row or past the end.
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The size comes from the caller, not from the file, and all later indexing rests on it. A figure
// sheet is 32 cells of 29 pixels wide, hence 928, and 29 pixels high per row of cells: 23 rows
// make 667, 8 rows make 232.
Sheet load(const std::string& file, int width, int height) {
    Sheet s;
    s.width = width;
    s.height = height;
    s.pixels.resize(static_cast<size_t>(width) * height);
    std::string name = figure_dir + "/kvps/" + file;
    load_kvp_pixels(name.c_str(), s.pixels.data(), static_cast<long>(s.pixels.size()));
    read_kvp_palette(name.c_str(), s.palette);
    return s;
}

using Rgb = std::array<double, 3>;

double distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// 0..255 components; `uniform_base` recolours the player's 80..95 the way the game does.
Rgb colour_of(const Sheet& s, uint8_t v, int uniform_base) {
    // Moves the 16 uniform shades as a block and keeps each shade's place in it: with base 48,
    // index 85 becomes 53; with base 144 it becomes 149. A negative base leaves the sheet's own
    // colours.
    if (uniform_base >= 0 && v >= 80 && v <= 95) v = static_cast<uint8_t>(uniform_base + v - 80);
    return {s.palette[v * 3] * 255.0 / 63, s.palette[v * 3 + 1] * 255.0 / 63,
            s.palette[v * 3 + 2] * 255.0 / 63};
}

// Average colour of the ink of the given rows of a figure sheet (32 cells of 28x28 per row).
Rgb figure_average(const Sheet& s, const std::vector<int>& rows, int uniform_base = -1) {
    Rgb sum{0, 0, 0};
    double n = 0;
    for (int row : rows)
        for (int k = 0; k < 32; ++k)
            for (int y = 0; y < 28; ++y)
                for (int x = 0; x < 28; ++x) {
                    // Cells lie 29 pixels apart, 28 of picture and one of border, and the extra 1
                    // skips the leading border. Cell 2 of row 1 therefore starts at x 59, y 30.
                    uint8_t v = s.at(k * 29 + 1 + x, row * 29 + 1 + y);
                    // Index 0 is the empty ground around the figure. Counting it would pull each
                    // average towards one background colour and hide the differences between
                    // types.
                    if (!v) continue;
                    Rgb c = colour_of(s, v, uniform_base);
                    for (int i = 0; i < 3; ++i) sum[i] += c[i];
                    ++n;
                }
    // With no ink at all the sum is divided by 1 rather than 0, so the result is black and not
    // NaN, which would spoil the distances.
    for (double& c : sum) c /= std::max(1.0, n);
    return sum;
}

struct FigureType {
    std::string name;
    Rgb average;
};

std::vector<FigureType> figure_types() {
    Sheet player = load("rambo2.kvp", 928, 667);
    // What a player sees most: the unhurt figures walking, standing, firing, punching, kicking.
    std::vector<int> player_rows{0, 1, 2, 3, 4, 5, 6, 7, 19, 20};
    // Both players come from the same sheet; the uniform base alone tells them apart, so their
    // distance depends on how much of the figure is uniform.
    std::vector<FigureType> types{{"player 1", figure_average(player, player_rows, 48)},
                                  {"player 2", figure_average(player, player_rows, 144)}};
    const char* names[] = {"pistol boy", "shotgun maniac", "uzi rebel", "commando",
                           "grenadier",  "civilian",       "punisher"};
    // The sheet number picks the name, so the order of names must follow the files enemy0 to
    // enemy6.
    for (int t = 0; t < 7; ++t) {
        Sheet enemy = load("enemy" + std::to_string(t) + ".kvp", 928, 232);
        types.push_back({names[t], figure_average(enemy, {0, 1, 2, 3})});
    }
    return types;
}

// Every 20x20 tile of the floor and wall sheets with its average colour; unused (black) slots left
// out.
std::vector<FigureType> tile_materials() {
    std::vector<FigureType> out;
    for (const char* file : {"floor1.kvp", "walls1.kvp"}) {
        Sheet s = load(file, 320, 200);
        // A 320x200 sheet holds 16 by 10 tiles without borders. Tile 37 is column 5, row 2, and
        // starts at x 100, y 40.
        for (int tile = 0; tile < 160; ++tile) {
            Rgb sum{0, 0, 0};
            int black = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    uint8_t v = s.at((tile % 16) * 20 + x, (tile / 16) * 20 + y);
                    black += v == 0;
                    Rgb c = colour_of(s, v, -1);
                    // Unlike in figure_average, index 0 counts here too, so the divisor is the
                    // full 20 * 20 pixels.
                    for (int i = 0; i < 3; ++i) sum[i] += c[i] / 400;
                }
            // A slot is kept while fewer than half of its 400 pixels are index 0.
            if (black < 200)
                out.push_back({std::string(file) + " tile " + std::to_string(tile), sum});
        }
    }
    return out;
}

TEST_F(FigureTest, EachTypeHasItsOwnColourApartFromEveryFloorAndWall) {
    std::vector<FigureType> types = figure_types();
    std::vector<FigureType> tiles = tile_materials();
    std::printf("%-15s %-15s", "type", "average");
    for (const FigureType& t : types) std::printf(" %8.8s", t.name.c_str());
    std::printf(" %s\n", "nearest tile");
    for (const FigureType& a : types) {
        std::printf("%-15s (%3.0f,%3.0f,%3.0f) ", a.name.c_str(), a.average[0], a.average[1],
                    a.average[2]);
        for (const FigureType& b : types) std::printf(" %8.0f", distance(a.average, b.average));
        // The search starts from the first tile, so the list must not be empty. On equal distances
        // the earlier tile stays.
        const FigureType* nearest = &tiles.front();
        for (const FigureType& t : tiles)
            if (distance(a.average, t.average) < distance(a.average, nearest->average))
                nearest = &t;
        std::printf(" %.0f (%s)\n", distance(a.average, nearest->average), nearest->name.c_str());
    }
    // Starting j after i checks each pair once and never a type against itself: 9 types give 36
    // pairs. The limit of 40 is a straight-line distance in 0..255 colour space, so a difference
    // of (24, 32, 0) just passes.
    for (size_t i = 0; i < types.size(); ++i)
        for (size_t j = i + 1; j < types.size(); ++j)
            EXPECT_GE(distance(types[i].average, types[j].average), 40)
                << types[i].name << " and " << types[j].name;
    for (const FigureType& a : types)
        for (const FigureType& t : tiles)
            EXPECT_GE(distance(a.average, t.average), 40) << a.name << " on " << t.name;
}

// Ink extent of a cell across its facing, for the four facings that run along the pixel grid.
int width_across(const Sheet& s, int column, int row) {
    // These starting values lie outside the cell, so a cell without ink yields -28, which fails
    // the callers' lower limits instead of passing unnoticed.
    int lo = 28, hi = -1;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            if (!s.at(column * 29 + 1 + x, row * 29 + 1 + y)) continue;
            int across =
                column % 16 == 0 ? x : y;  // columns 0 and 16 face down and up, 8 and 24 sideways
            lo = std::min(lo, across);
            hi = std::max(hi, across);
        }
    // Both ends count: ink from 4 to 25 is 22 pixels across.
    return hi - lo + 1;
}

// Compares outlines, not colours: a pixel counts when one cell has ink there and the other has
// none. The result runs from 0 to 784.
int cells_differ(const Sheet& s, int column_a, int row_a, int column_b, int row_b,
                 bool mirror_b = false) {
    int n = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x) {
            int xb = mirror_b ? 27 - x : x;
            n += (s.at(column_a * 29 + 1 + x, row_a * 29 + 1 + y) != 0) !=
                 (s.at(column_b * 29 + 1 + xb, row_b * 29 + 1 + y) != 0);
        }
    return n;
}

struct FigureSheet {
    std::string file;
    int rows;
    // Row numbers within the sheet, for the same weapon state.
    int standing, walk_a, walk_b, firing;  // -1: none
};

const FigureSheet kFigureSheets[] = {{"rambo2.kvp", 23, 4, 3, 5, 6}, {"enemy0.kvp", 8, 1, 0, 2, 3},
                                     {"enemy1.kvp", 8, 1, 0, 2, 3},  {"enemy2.kvp", 8, 1, 0, 2, 3},
                                     {"enemy3.kvp", 8, 1, 0, 2, 3},  {"enemy4.kvp", 8, 1, 0, 2, 3},
                                     {"enemy5.kvp", 8, 1, 0, 2, -1}, {"enemy6.kvp", 8, 1, 0, 2, 3}};

TEST_F(FigureTest, FiguresAreTwentyToTwentyFourPixelsAcrossThePunisherBigger) {
    // Neutral starts for the maximum and minimum below; 28 is the full width of a cell.
    int widest_other = 0, punisher_narrowest = 28;
    for (const FigureSheet& f : kFigureSheets) {
        Sheet s = load(f.file, 928, f.rows * 29);
        for (int column : {0, 8, 16, 24}) {
            int w = width_across(s, column, f.standing);
            if (f.file == "enemy6.kvp") {
                punisher_narrowest = std::min(punisher_narrowest, w);
                EXPECT_LE(w, 28) << f.file << " column " << column;
            } else {
                widest_other = std::max(widest_other, w);
                EXPECT_GE(w, 20) << f.file << " column " << column;
                EXPECT_LE(w, 24) << f.file << " column " << column;
            }
        }
    }
    // Compared after the loop because it needs all sheets: the punisher's narrowest facing must
    // beat the widest facing of any other figure. If that is 24, he needs at least 26.
    EXPECT_GE(punisher_narrowest, widest_other + 2);
}

TEST_F(FigureTest, WalkFramesSwingOppositeSidesAndFiringFramesFlash) {
    for (const FigureSheet& f : kFigureSheets) {
        Sheet s = load(f.file, 928, f.rows * 29);
        // Facing down, sideways, and a diagonal halfway between up and sideways, so the stride is
        // also checked off the pixel grid.
        for (int column : {0, 8, 20}) {
            // The two stride frames differ plainly from each other and from standing.
            EXPECT_GE(cells_differ(s, column, f.walk_a, column, f.walk_b), 60)
                << f.file << " column " << column;
            EXPECT_GE(cells_differ(s, column, f.walk_a, column, f.standing), 20)
                << f.file << " column " << column;
        }
        if (f.firing < 0) continue;
        for (int column = 0; column < 32; column += 4) {
            // An empty box again: without a flash pixel the size comes to -28 and the lower limit
            // fails.
            int lo_x = 28, hi_x = -1, lo_y = 28, hi_y = -1;
            for (int y = 0; y < 28; ++y)
                for (int x = 0; x < 28; ++x) {
                    uint8_t v = s.at(column * 29 + 1 + x, f.firing * 29 + 1 + y);
                    if (v < 160 || v > 162) continue;  // the top of the fire ramp: the muzzle flash
                    lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
                    lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
                }
            // The longer side of the box around the flash, so its direction does not matter: x
            // 12..16 and y 3..4 give 5.
            int size = std::max(hi_x - lo_x, hi_y - lo_y) + 1;
            EXPECT_GE(size, 4) << f.file << " column " << column;
            EXPECT_LE(size, 7) << f.file << " column " << column;
        }
    }
}

TEST_F(FigureTest, UnarmedFiguresSwingArmsAndLegsAndThePlayerShowsHisFacing) {
    // Facing down the screen, one stride frame is nearly the other seen in a mirror: the opposite
    // leg and arm forward.
    for (const char* file : {"rambo2.kvp", "enemy5.kvp"}) {
        Sheet s = load(file, 928, std::string(file) == "rambo2.kvp" ? 667 : 232);
        // Mirroring must remove more than half of the difference. The strict comparison also fails
        // two identical frames, where both counts would be 0.
        EXPECT_LT(cells_differ(s, 0, 0, 0, 2, true), cells_differ(s, 0, 0, 0, 2) / 2) << file;
    }
    Sheet s = load("rambo2.kvp", 928, 667);
    // Facing down and facing up differ in much more than a nose.
    EXPECT_GE(cells_differ(s, 0, 1, 16, 1), 150);
    // The same demand for the two sideways facings, again on the standing row 1.
    EXPECT_GE(cells_differ(s, 8, 1, 24, 1), 150);
}

}  // namespace
