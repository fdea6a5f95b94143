// Light: the round light maps, stamping a light through a light table, and the level's own lamps.
#pragma once

#include <cstdint>
#include <vector>

struct View;

constexpr int kLightMapCount = 10;
// Light size index k has a map of side 15 + 5k pixels.
constexpr int light_map_side(int k) { return 15 + 5 * k; }

struct LightMap {
    int size = 0;
    std::vector<uint8_t> levels;  // size x size, 0..15; 0 leaves the pixel alone
    // Per row, the columns [litStart, litEnd) outside which the row is unlit: stamping skips them.
    std::vector<uint8_t> litStart, litEnd;
    // Every pixel inside every row's span is lit: stamping need not test each one.
    bool solidSpans = false;
};

extern LightMap light_maps[kLightMapCount];

// Fills dest with the map of side `size`: level 15 at the centre falling linearly to 0 at size / 2.
void make_light_map(LightMap& dest, int size);
// All ten maps, sides 15..60.
void make_light_maps();

// Lights the square of light map k centred on (cx, cy): level m + offset (limited to 0..15) of each
// lit map pixel turns screen pixel b into table[b * 16 + level]. Clipped to the viewport.
void stamp_light(const uint8_t* table, int cx, int cy, int k, int offset, int viewport);
// The same in the view's viewport, for the passes before the darkness pass: the blocks that pass
// will cover are left unlit, as nothing drawn there is seen.
void stamp_light_in_view(const View& view, const uint8_t* table, int cx, int cy, int k, int offset);
// The level's fixed lights in every view, flickering with the frame loop's light phase.
void draw_level_lights();
