// palette.tab computed from the game palette.
#pragma once

#include <cstdint>

#include "game/graphics/palette_tables.h"
#include "tools/qzdata/palettes.h"

struct PaletteTables {
    uint8_t blend[kBlendTableBytes];
    uint8_t shade[kShadeTableBytes];
    uint8_t light[kLightTableCount][kLightTableBytes];
};

// The light colours of the four light tables (6-bit components): warm white, orange, red, flame.
extern const double kLightColours[kLightTableCount][3];

// The colour (6-bit components) that light table `table` makes of (r, g, b) at `level` 0..15.
struct Lit {
    double r, g, b;
};
Lit lit_colour(double r, double g, double b, int table, int level);

void compute_palette_tables(const PaletteBytes& palette, PaletteTables& out);
