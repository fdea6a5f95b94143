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

void compute_palette_tables(const PaletteBytes& palette, PaletteTables& out);
