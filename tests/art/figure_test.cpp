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

std::string figure_dir;

class FigureTest : public ::testing::Test {
protected:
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
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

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
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// 0..255 components; `uniform_base` recolours the player's 80..95 the way the game does.
Rgb colour_of(const Sheet& s, uint8_t v, int uniform_base) {
    if (uniform_base >= 0 && v >= 80 && v <= 95) v = static_cast<uint8_t>(uniform_base + v - 80);
    return {s.palette[v * 3] * 255.0 / 63, s.palette[v * 3 + 1] * 255.0 / 63, s.palette[v * 3 + 2] * 255.0 / 63};
}

// Average colour of the ink of the given rows of a figure sheet (32 cells of 28x28 per row).
Rgb figure_average(const Sheet& s, const std::vector<int>& rows, int uniform_base = -1) {
    Rgb sum{0, 0, 0};
    double n = 0;
    for (int row : rows)
        for (int k = 0; k < 32; ++k)
            for (int y = 0; y < 28; ++y)
                for (int x = 0; x < 28; ++x) {
                    uint8_t v = s.at(k * 29 + 1 + x, row * 29 + 1 + y);
                    if (!v) continue;
                    Rgb c = colour_of(s, v, uniform_base);
                    for (int i = 0; i < 3; ++i) sum[i] += c[i];
                    ++n;
                }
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
    std::vector<FigureType> types{{"player 1", figure_average(player, player_rows, 48)},
                                  {"player 2", figure_average(player, player_rows, 144)}};
    const char* names[] = {"pistol boy", "shotgun maniac", "uzi rebel", "commando", "grenadier", "civilian", "punisher"};
    for (int t = 0; t < 7; ++t) {
        Sheet enemy = load("enemy" + std::to_string(t) + ".kvp", 928, 232);
        types.push_back({names[t], figure_average(enemy, {0, 1, 2, 3})});
    }
    return types;
}

// Every 20x20 tile of the floor and wall sheets with its average colour; unused (black) slots left out.
std::vector<FigureType> tile_materials() {
    std::vector<FigureType> out;
    for (const char* file : {"floor1.kvp", "walls1.kvp"}) {
        Sheet s = load(file, 320, 200);
        for (int tile = 0; tile < 160; ++tile) {
            Rgb sum{0, 0, 0};
            int black = 0;
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    uint8_t v = s.at((tile % 16) * 20 + x, (tile / 16) * 20 + y);
                    black += v == 0;
                    Rgb c = colour_of(s, v, -1);
                    for (int i = 0; i < 3; ++i) sum[i] += c[i] / 400;
                }
            if (black < 200) out.push_back({std::string(file) + " tile " + std::to_string(tile), sum});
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
        std::printf("%-15s (%3.0f,%3.0f,%3.0f) ", a.name.c_str(), a.average[0], a.average[1], a.average[2]);
        for (const FigureType& b : types) std::printf(" %8.0f", distance(a.average, b.average));
        const FigureType* nearest = &tiles.front();
        for (const FigureType& t : tiles)
            if (distance(a.average, t.average) < distance(a.average, nearest->average)) nearest = &t;
        std::printf(" %.0f (%s)\n", distance(a.average, nearest->average), nearest->name.c_str());
    }
    for (size_t i = 0; i < types.size(); ++i)
        for (size_t j = i + 1; j < types.size(); ++j)
            EXPECT_GE(distance(types[i].average, types[j].average), 40) << types[i].name << " and " << types[j].name;
    for (const FigureType& a : types)
        for (const FigureType& t : tiles) EXPECT_GE(distance(a.average, t.average), 40) << a.name << " on " << t.name;
}

}  // namespace
