#include "tests/golden/golden_game_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "game/core/options.h"
#include "game/graphics/kvp.h"
#include "game/graphics/palette_tables.h"
#include "game/world/level.h"
#include "sound/kit/wav.h"
#include "tests/support/test_support.h"

namespace {

// 16 ramps of 16 colours, bright to dark: colour = ramp * 16 + step. The game's fixed colours
// (player ramps at 48 and 144, the uniform at 80, the energy bar at 224) land on whole ramps.
constexpr int kRampBases[16][3] = {
    {60, 60, 60}, {63, 10, 10}, {20, 55, 20}, {63, 40, 10}, {40, 30, 20}, {20, 40, 63},
    {50, 45, 35}, {55, 50, 10}, {35, 20, 50}, {10, 30, 63}, {10, 50, 50}, {45, 25, 15},
    {63, 50, 20}, {30, 63, 30}, {55, 55, 63}, {63, 20, 40},
};

int colour(int ramp, int step) { return ramp * 16 + step; }

std::vector<uint8_t> ramp_palette() {
    std::vector<uint8_t> rgb(768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[3 * i + c] = static_cast<uint8_t>(kRampBases[i / 16][c] * (16 - i % 16) / 16);
    return rgb;
}

using PixelAt = std::function<int(int x, int y)>;

void write_picture(const std::string& dir, const char* name, int width, int height,
                   const PixelAt& pixel) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(pixel(x, y));
    write_bytes(dir + "/kvps/" + name,
                encode_kvp(width, height, pixels.data(), ramp_palette().data()));
}

bool in_disc(int x, int y, int cx, int cy, int r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A figure sheet of 29-pixel cells: column = one of 32 directions (0 faces down the screen), row =
// animation frame. Each cell a body disc, smaller for every third row, with the weapon as a bright
// dot in the facing direction.
PixelAt figure_sheet(int body, int weapon) {
    return [body, weapon](int x, int y) {
        const int column = x / 29, row = y / 29, cx = x % 29, cy = y % 29;
        const double angle = column * 11.25 * 3.14159265358979 / 180;
        const int gx = 14 + static_cast<int>(std::lround(10 * std::sin(angle)));
        const int gy = 14 + static_cast<int>(std::lround(10 * std::cos(angle)));
        if (in_disc(cx, cy, gx, gy, 2)) return weapon;
        if (in_disc(cx, cy, 14, 14, 9 - row % 3)) return body + (cx + cy) % 4;
        return 0;
    };
}

// Enemy bodies keep clear of the players' ramps 3 and 9 and of the green floor.
constexpr int kEnemyRamps[7] = {1, 4, 7, 11, 14, 10, 15};

void write_pictures(const std::string& dir) {
    write_picture(dir, "floor1.kvp", 320, 200, [](int x, int y) {
        const int tile = (y / 20) * 16 + x / 20, tx = x % 20, ty = y % 20;
        if (tx == 0 || ty == 0) return colour(2, 12);
        return colour(2, 5 + tile % 4 + ((tx / 5 + ty / 5) % 2) * 2);
    });
    write_picture(dir, "walls1.kvp", 320, 200, [](int x, int y) {
        const int ty = y % 20, tx = (x + (ty / 5 % 2) * 5) % 10;
        return ty % 5 == 0 || tx == 0 ? colour(6, 11) : colour(6, 3 + (x / 20) % 3);
    });
    for (int k = 0; k < 7; ++k)
        write_picture(dir, ("enemy" + std::to_string(k) + ".kvp").c_str(), 928, 232,
                      figure_sheet(colour(kEnemyRamps[k], 4), colour(0, 0)));
    write_picture(dir, "rambo2.kvp", 928, 667, figure_sheet(80 + 3, colour(12, 0)));
    write_picture(dir, "bodyp.kvp", 320, 20, [](int x, int y) {
        const int part = x / 21;
        return x % 21 < 20 && in_disc(x % 21, y, 10, 10, 3 + part % 6) ? colour(1, 2 + part % 8)
                                                                       : 0;
    });
    // Every strip of effects: rings around each frame's centre, one in three pixels left open.
    write_picture(dir, "effects.kvp", 320, 82, [](int x, int y) {
        if ((x + y) % 3 == 0) return 0;
        return colour(y < 13 ? 1 : (y < 39 ? 12 : (y < 60 ? 14 : 7)), (x + 2 * y) % 8);
    });
    write_picture(dir, "ware.kvp", 320, 200,
                  [](int x, int y) { return colour(9 + (x / 40 + y / 40) % 3, 9); });
    write_picture(dir, "target.kvp", 7, 7,
                  [](int x, int y) { return x == 3 || y == 3 ? colour(15, 0) : 0; });
    write_picture(dir, "c4.kvp", 8, 8, [](int, int) { return colour(3, 2); });
    write_picture(dir, "bomb.kvp", 7, 7,
                  [](int x, int y) { return in_disc(x, y, 3, 3, 3) ? colour(0, 10) : 0; });
    // Shadow levels: tiles 0, 1, 2 fall east, south and both ways of a wall; tile 3 is the blob.
    write_picture(dir, "shadows.kvp", 320, 20, [](int x, int y) {
        const int tile = x / 20, tx = x % 20;
        switch (tile) {
            case 0: return tx < 10 ? 8 : 0;
            case 1: return y < 10 ? 8 : 0;
            case 2: return tx < 10 || y < 10 ? 8 : 0;
            case 3: return in_disc(tx, y, 10, 10, 8) ? 6 : 0;
            default: return (tx + y) < 20 ? 5 : 0;
        }
    });
    write_picture(dir, "crates.kvp", 320, 14, [](int x, int y) {
        const int kind = x / 14, cx = x % 14;
        return cx == 0 || y == 0 || cx == 13 || y == 13 ? colour(7, 1) : colour(7 + kind % 3, 6);
    });
    for (const char* name : {"qz.kvp", "cool.kvp", "subbari.kvp", "shop.kvp", "sunset.kvp"})
        write_picture(dir, name, 320, 200, [name](int x, int y) {
            return colour(8 + name[0] % 4, 6 + ((x + y) / 16 + name[1]) % 6);
        });
}

// The tables as the ramps make them: shading and light move along a colour's own ramp, a blend
// takes the sprite's ramp at the mean of the two steps.
void write_colour_tables(const std::string& dir) {
    std::vector<uint8_t> blend(kBlendTableBytes), shade(kShadeTableBytes);
    uint8_t light[kLightTableCount][kLightTableBytes];
    for (int f = 0; f < 256; ++f)
        for (int b = 0; b < 256; ++b)
            blend[f * 256 + b] = static_cast<uint8_t>(colour(f / 16, (f % 16 + b % 16) / 2));
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l) {
            shade[b * 16 + l] = static_cast<uint8_t>(colour(b / 16, std::min(15, b % 16 + l)));
            for (int t = 0; t < kLightTableCount; ++t)
                light[t][b * 16 + l] =
                    static_cast<uint8_t>(colour(b / 16, std::max(0, b % 16 - l * (t + 1) / 2)));
        }
    write_bytes(dir + "/palette.tab", encode_palette_tables(blend.data(), shade.data(), light));
}

// A short falling tone per sample, each at its own pitch, 8-bit mono at 11025 Hz.
void write_sound_effects(const std::string& dir) {
    const char* names[] = {"pistol", "rifle", "explo", "death", "klik",
                           "hit",    "sinko", "woosh", "flame"};
    for (int k = 0; k < 9; ++k) {
        const int frames = 1200 + 300 * k;
        std::vector<uint8_t> samples(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double envelope = 1.0 - static_cast<double>(i) / frames;
            const double wave = std::sin(i * (0.08 + 0.03 * k) * (1.0 - 0.3 * i / frames));
            samples[static_cast<size_t>(i)] =
                static_cast<uint8_t>(128 + std::lround(100 * envelope * wave));
        }
        write_bytes(dir + "/wavs/" + names[k] + ".wav",
                    encode_wav_u8(samples.data(), samples.size(), 1, 11025));
    }
}

// The one campaign level: a walled hall with pillars that cast shadows, three lamps, a smoking
// vent, both players in the top left and a mixed crowd of enemies, grenadiers among them.
LevelFile golden_level() {
    const int width = 30, height = 18;
    LevelFile f;
    f.version = 2;
    f.width = width;
    f.height = height;
    const int pillars[][2] = {{8, 4},  {8, 5},   {14, 8},  {14, 9}, {11, 6},
                              {5, 10}, {20, 12}, {21, 12}, {24, 5}};
    auto is_pillar = [&](int c, int r) {
        for (const auto& p : pillars)
            if (p[0] == c && p[1] == r) return true;
        return false;
    };
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const bool wall =
                r == 0 || c == 0 || r == height - 1 || c == width - 1 || is_pillar(c, r);
            // Floor east of a wall takes shadow tile 0, south of one tile 1, both tile 2.
            const bool east = !wall && (c > 0 && (is_pillar(c - 1, r) || c == 1));
            const bool south = !wall && (r > 0 && (is_pillar(c, r - 1) || r == 1));
            const int shadow = east && south ? 3 : (east ? 1 : (south ? 2 : 0));
            f.blocks.push_back(
                {wall ? 1 : 0, wall ? 17 + (c + r) % 5 : (c * 7 + r * 3) % 40, shadow});
        }
    f.start_x[0] = 2, f.start_y[0] = 2;
    f.start_x[1] = 2, f.start_y[1] = 5;
    f.lights = {{70, 70, 3}, {260, 150, 6}, {380, 210, 2}, {500, 300, 5}};
    f.emitters = {{300, 60, 180, 2}};
    std::snprintf(f.info.title, sizeof f.info.title, "%s", "golden hall");
    f.info.time_limit = 100;
    f.info.enemies[0] = 2;
    f.info.enemies[2] = 1;
    f.info.enemies[4] = 1;
    f.info.enemies[5] = 1;
    f.campaign.weapons[0] = 1;
    f.campaign.ammo[0] = 2;
    f.campaign.energy = 1;
    return f;
}

void write_options(const std::string& dir) {
    GameOptions o;
    o.keys1 = {96, 97, 94, 99,
               29, 56, 54};  // arrows, left ctrl fires, alt changes, right shift strafes
    o.keys2 = {30, 32, 17, 31, 16, 18, 15};  // a d w s, q fires, e changes, tab strafes
    std::strcpy(o.name1, "ann");
    std::strcpy(o.name2, "bob");
    o.darkness = 1;
    o.lights = 1;
    o.shadows = 1;
    write_bytes(dir + "/options.cfg", encode_options(o));
}

}  // namespace

void write_golden_game_dir(const std::string& dir) {
    write_fixture_game_dir(dir);
    write_pictures(dir);
    write_colour_tables(dir);
    write_sound_effects(dir);
    write_bytes(dir + "/levs/golden/level1.lev", encode_level(golden_level()));
    write_options(dir);
}
