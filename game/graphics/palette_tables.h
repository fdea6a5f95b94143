// The colour tables of "palette.tab": blend (sprite over background), shade (darkening) and four
// light colours, in this order, 86016 bytes. Every light, shadow and translucency is a look-up
// here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kBlendTableBytes = 65536;  // [sprite colour * 256 + background colour]
constexpr int kShadeTableBytes = 4096;   // [background colour * 16 + level 0..15]
constexpr int kLightTableBytes = 4096;   // [background colour * 16 + level 0..15]
constexpr int kLightTableCount = 4;      // 0 warm white, 1 orange, 2 red, 3 flame
constexpr int kPaletteTablesBytes =
    kBlendTableBytes + kShadeTableBytes + kLightTableCount * kLightTableBytes;

extern uint8_t blend_table[kBlendTableBytes];
extern uint8_t shade_table[kShadeTableBytes];
extern uint8_t light_tables[kLightTableCount][kLightTableBytes];

// Identity tables (blend shows the sprite colour, shade and light change nothing): a known state.
void reset_palette_tables();
// Reads the file whole into the three tables. A missing file or one of any size but 86016 bytes
// prints one line to stderr and returns false with the tables unchanged.
bool load_palette_tables(const char* name);
// The same for a file image in memory; name is for the message only.
bool decode_palette_tables(const uint8_t* data, size_t size, const char* name);
// The file image of the tables, in file order.
std::vector<uint8_t> encode_palette_tables(const uint8_t* blend, const uint8_t* shade,
                                           const uint8_t (*light)[kLightTableBytes]);
// Writes the file whole or not at all. False on failure.
bool write_palette_tables(const char* name, const uint8_t* blend, const uint8_t* shade,
                          const uint8_t (*light)[kLightTableBytes]);
