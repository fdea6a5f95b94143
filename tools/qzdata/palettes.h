// The palettes of the game directory: the game palette (walls1.kvp, floor1.kvp, every sprite
// sheet), the menu palette (ware.kvp and the menu pictures), and the logo's and closing picture's
// own.
#pragma once

#include <array>
#include <cstdint>

using PaletteBytes = std::array<uint8_t, 768>;

// A ramp of the plan: `count` indices from `first`; brightFirst when index `first` is the
// brightest.
struct PaletteRamp {
    int first;
    int count;
    bool brightFirst;
};

// Ramp bases of the game palette that the generated art draws with.
namespace game_colours {
constexpr int kGrey = 1;    // 1..15, 1 brightest
constexpr int kSteel = 16;  // 16..31
constexpr int kGold = 32;   // 32..47
constexpr int kRed = 48;    // 48..63, player 1
constexpr int kSkin = 64;   // 64..71
constexpr int kSkinCount = 8;
constexpr int kLamp = 72;  // 72..79, warm greys: concrete, steel and the darkness under a lamp
constexpr int kLampCount = 8;
constexpr int kUniform = 80;  // 80..95, recoloured per player
constexpr int kBrown = 96;    // 96..111
constexpr int kCyan = 112;    // 112..127
constexpr int kGrass = 128;   // 128..143
constexpr int kBlue = 144;    // 144..159, player 2
constexpr int kFire = 160;    // 160..169, white-hot to embers
constexpr int kFireCount = 10;
constexpr int kPink = 170;  // 170..175, a figure's accent no floor or wall uses
constexpr int kPinkCount = 6;
constexpr int kBlood = 176;   // 176..191, blood and brick
constexpr int kOlive = 192;   // 192..207
constexpr int kDark = 208;    // 208..223, darkness greys
constexpr int kEnergy = 224;  // 224..239, 239 brightest (a lime green)
constexpr int kPurple = 240;  // 240..255
}  // namespace game_colours

namespace menu_colours {
constexpr int kBackground = 0;   // 0..63, black to brightest
constexpr int kGold = 64;        // 64..79
constexpr int kSteel = 80;       // 80..95, icon metal
constexpr int kFrame = 98;       // the shop's selection frame
constexpr int kBrown = 99;       // 99..111
constexpr int kLightGrey = 113;  // 113..127
constexpr int kGreen = 128;      // 128..143
constexpr int kAccent = 144;     // 144..159
constexpr int kFontRed = 160;    // 160..183, selected big font
constexpr int kFontDim = 184;    // 184..207, unselected big font
constexpr int kFire = 208;       // 208..223
constexpr int kRed = 224;        // 224..239
constexpr int kOlive = 240;      // 240..255
}  // namespace menu_colours

PaletteBytes make_game_palette();
PaletteBytes make_menu_palette();
PaletteBytes make_logo_palette();
PaletteBytes make_sunset_palette();

// The ramps each palette promises, with their direction (for the checks of the colour plan).
const PaletteRamp* game_palette_ramps(int* count);
const PaletteRamp* menu_palette_ramps(int* count);

// Perceived brightness of a palette entry (6-bit components).
double palette_brightness(const PaletteBytes& palette, int index);
// The index in [first, last] whose colour is closest to (r, g, b), 6-bit components.
int nearest_palette_index(const PaletteBytes& palette, double r, double g, double b, int first = 0,
                          int last = 255);
