#include "tools/qzdata/palettes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

void set_entry(PaletteBytes& p, int index, Rgb c) {
    // Rounds to the nearest whole number, halves away from zero, then limits to 0..63: 12.5
    // becomes 13. The limits are long because lround returns long and std::clamp takes one type.
    auto clamp6 = [](double v) {
        return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L));
    };
    p[index * 3] = clamp6(c.r);
    p[index * 3 + 1] = clamp6(c.g);
    p[index * 3 + 2] = clamp6(c.b);
}

// Colours evenly spread over the stops, first index gets the first stop.
void ramp(PaletteBytes& p, int first, int count, std::initializer_list<Rgb> stops) {
    std::vector<Rgb> s(stops);
    for (int i = 0; i < count; ++i) {
        // t runs from 0 to the number of stops less one. With 16 colours and 3 stops, i = 8 gives
        // t = 1.07, so k = 1 and f = 0.07, just past the middle stop.
        double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1) * (s.size() - 1);
        // The last colour has t equal to the number of the last stop. Holding k one lower gives f
        // = 1 there and keeps s[k + 1] inside the list. This needs at least two stops, even for a
        // single colour.
        size_t k = std::min(static_cast<size_t>(t), s.size() - 2);
        double f = t - k;
        set_entry(p, first + i,
                  {s[k].r + (s[k + 1].r - s[k].r) * f, s[k].g + (s[k + 1].g - s[k].g) * f,
                   s[k].b + (s[k + 1].b - s[k].b) * f});
    }
}

// Covers 1..255 without a gap; entry 0 belongs to no ramp. Only 224..239 gets brighter as the
// index grows.
constexpr PaletteRamp kGameRamps[] = {
    {1, 15, true},   {16, 16, true},   {32, 16, true},  {48, 16, true},  {64, 8, true},
    {72, 8, true},   {80, 16, true},   {96, 16, true},  {112, 16, true}, {128, 16, true},
    {144, 16, true}, {160, 10, true},  {170, 6, true},  {176, 16, true}, {192, 16, true},
    {208, 16, true}, {224, 16, false}, {240, 16, true},
};

// The gaps at 96..98 and 112 are single colours that make_menu_palette sets one by one.
constexpr PaletteRamp kMenuRamps[] = {
    {0, 64, false},  {64, 16, true},  {80, 16, true},  {99, 13, true},
    {113, 15, true}, {128, 16, true}, {144, 16, true}, {160, 24, true},
    {184, 24, true}, {208, 16, true}, {224, 16, true}, {240, 16, true},
};

}  // namespace

PaletteBytes make_game_palette() {
    PaletteBytes p{};
    // A little warm: uptown's pavements and roofs are drawn in it.
    ramp(p, 1, 15, {{63, 63, 63}, {38, 37, 35}, {12, 11, 10}});
    ramp(p, 16, 16, {{52, 55, 58}, {30, 33, 37}, {6, 7, 9}});
    ramp(p, 32, 16, {{63, 62, 36}, {63, 50, 10}, {42, 28, 4}, {16, 9, 1}});
    // Player 1's red leans to crimson, away from brick and the red carpet.
    ramp(p, 48, 16, {{63, 46, 46}, {60, 14, 20}, {40, 4, 9}, {14, 1, 3}});
    ramp(p, 64, 8, {{63, 54, 44}, {54, 38, 27}, {34, 20, 12}, {13, 7, 4}});
    // What lamplight makes of grey and blue-grey surfaces and of the darkness: warm, never blue.
    ramp(p, 72, 8, {{63, 57, 42}, {12, 10, 7}});
    ramp(p, 80, 16, {{60, 60, 56}, {38, 38, 35}, {10, 10, 9}});
    ramp(p, 96, 16, {{54, 42, 28}, {40, 27, 14}, {22, 13, 6}, {8, 5, 2}});
    ramp(p, 112, 16, {{44, 63, 54}, {16, 50, 38}, {3, 18, 13}});
    ramp(p, 128, 16, {{40, 54, 26}, {21, 36, 13}, {5, 12, 4}});
    // Player 2's blue is saturated, away from the blue-grey of concrete and steel.
    ramp(p, 144, 16, {{40, 50, 63}, {8, 22, 62}, {2, 4, 22}});
    ramp(p, 160, 10, {{63, 63, 52}, {63, 56, 12}, {63, 30, 3}, {42, 8, 1}, {14, 2, 0}});
    ramp(p, 170, 6, {{63, 42, 58}, {58, 14, 44}, {22, 3, 17}});
    ramp(p, 176, 16, {{52, 18, 12}, {38, 8, 5}, {12, 2, 1}});
    // Olive drab and dry grass, grey enough for bunker concrete.
    ramp(p, 192, 16, {{48, 48, 37}, {30, 31, 19}, {9, 9, 5}});
    // The darkness greys fall slowly at first: the dark floor (a mid-dark floor maps to 219 or so)
    // stays a dim floor a player can still make out, not a void.
    const Rgb darkness[16] = {{15, 15, 17}, {14, 14, 16}, {13, 14, 15}, {13, 13, 15},
                              {12, 12, 14}, {11, 12, 13}, {11, 11, 13}, {10, 10, 12},
                              {9, 9, 11},   {9, 9, 10},   {8, 8, 9},    {7, 7, 8},
                              {6, 6, 6},    {4, 4, 5},    {3, 3, 3},    {0, 0, 0}};
    for (int i = 0; i < 16; ++i) set_entry(p, 208 + i, darkness[i]);
    ramp(p, 224, 16, {{4, 16, 2}, {18, 46, 4}, {40, 63, 16}});
    ramp(p, 240, 16, {{56, 40, 62}, {34, 16, 44}, {9, 3, 14}});
    return p;
}

PaletteBytes make_menu_palette() {
    PaletteBytes p{};
    for (int i = 0; i < 64; ++i) {
        // The exponents below make blue rise soonest and red latest, and the factors hold red and
        // green under blue at the top: i = 63 gives 54, 58, 63.
        double t = i / 63.0;
        // Deep blue-black shadows rising to a pale steel: one hue family, a little warmer at the
        // top.
        set_entry(
            p, i,
            {63 * std::pow(t, 1.15) * 0.86, 63 * std::pow(t, 1.05) * 0.92, 63 * std::pow(t, 0.9)});
    }
    ramp(p, 64, 16, {{63, 62, 36}, {63, 48, 8}, {40, 25, 3}, {18, 10, 1}});
    ramp(p, 80, 16, {{60, 61, 62}, {34, 36, 39}, {7, 8, 10}});
    set_entry(p, 96, {44, 30, 16});
    set_entry(p, 97, {28, 18, 9});
    set_entry(p, 98, {63, 63, 44});
    ramp(p, 99, 13, {{54, 40, 24}, {34, 21, 10}, {10, 6, 2}});
    set_entry(p, 112, {63, 63, 63});
    ramp(p, 113, 15, {{58, 58, 60}, {22, 22, 25}});
    ramp(p, 128, 16, {{40, 60, 26}, {16, 38, 10}, {4, 12, 2}});
    ramp(p, 144, 16, {{50, 63, 34}, {28, 54, 12}, {6, 20, 3}});
    ramp(p, 160, 24, {{63, 40, 32}, {60, 10, 6}, {40, 2, 1}, {16, 0, 0}});
    ramp(p, 184, 24, {{36, 28, 28}, {26, 14, 14}, {8, 3, 3}});
    ramp(p, 208, 16, {{63, 63, 46}, {63, 46, 8}, {52, 16, 2}, {20, 4, 0}});
    ramp(p, 224, 16, {{63, 34, 30}, {56, 8, 6}, {16, 1, 1}});
    ramp(p, 240, 16, {{46, 48, 30}, {28, 30, 14}, {8, 9, 4}});
    return p;
}

PaletteBytes make_logo_palette() {
    PaletteBytes p{};
    // 0..63 night blue to white, 64..127 steel to white-hot, 128..191 amber, 192..255 crimson.
    ramp(p, 0, 64, {{0, 0, 0}, {2, 4, 14}, {10, 18, 40}, {40, 50, 63}});
    ramp(p, 64, 64, {{6, 8, 10}, {28, 32, 38}, {63, 63, 63}});
    // Four stops over 64 colours lie 21 indices apart, so they are hit exactly, here at 128, 149,
    // 170 and 191.
    ramp(p, 128, 64, {{8, 3, 0}, {44, 22, 2}, {63, 52, 16}, {63, 63, 50}});
    ramp(p, 192, 64, {{6, 0, 1}, {36, 3, 4}, {63, 24, 18}, {63, 54, 48}});
    return p;
}

PaletteBytes make_sunset_palette() {
    PaletteBytes p{};
    // 0..63 sky: night violet down to the horizon's gold; 64..127 sea; 128..191 the sun's glow;
    // 192..255 silhouettes and land, near black with a purple cast.
    ramp(p, 0, 64, {{6, 3, 16}, {24, 8, 30}, {50, 14, 22}, {63, 34, 10}, {63, 52, 24}});
    ramp(p, 64, 64, {{2, 2, 10}, {12, 8, 24}, {40, 18, 22}, {63, 40, 16}});
    ramp(p, 128, 64, {{40, 10, 4}, {63, 36, 6}, {63, 58, 30}, {63, 63, 58}});
    ramp(p, 192, 64, {{0, 0, 0}, {6, 2, 8}, {14, 6, 14}, {26, 12, 18}});
    return p;
}

const PaletteRamp* game_palette_ramps(int* count) {
    *count = static_cast<int>(std::size(kGameRamps));
    return kGameRamps;
}

const PaletteRamp* menu_palette_ramps(int* count) {
    *count = static_cast<int>(std::size(kMenuRamps));
    return kMenuRamps;
}

// The weights add up to 1, so the result stays on the 0..63 scale of the components: white gives
// 63.
double palette_brightness(const PaletteBytes& palette, int index) {
    return 0.3 * palette[index * 3] + 0.59 * palette[index * 3 + 1] + 0.11 * palette[index * 3 + 2];
}

// Both ends of the range are searched, and an empty range returns first.
int nearest_palette_index(const PaletteBytes& palette, double r, double g, double b, int first,
                          int last) {
    int best = first;
    double best_distance = 1e30;
    for (int i = first; i <= last; ++i) {
        // Weighted like the eye: green differences matter most, blue least.
        double dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - g, db = palette[i * 3 + 2] - b;
        double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // Strictly less, so the lowest index wins a tie: black in the game palette finds 0, not
        // 223, which is black too.
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}
