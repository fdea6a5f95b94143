/*
 * Keeps the colour look-up tables in memory and converts them to and from one flat file image.
 * Loading reads the bytes and hands them to the decoder, which checks the size before it copies
 * anything, so a refused image leaves the tables as they were. Encoding works from the caller's
 * arrays, not from the global tables, and must keep to the decoder's order.
 */
#include "game/graphics/palette_tables.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

uint8_t blend_table[kBlendTableBytes];
uint8_t shade_table[kShadeTableBytes];
uint8_t light_tables[kLightTableCount][kLightTableBytes];

void reset_palette_tables() {
    // The row number is stored in its whole row: sprite colour 5 over background 9 reads entry 5 *
    // 256 + 9 and gets 5.
    for (int f = 0; f < 256; ++f)
        for (int b = 0; b < 256; ++b) blend_table[f * 256 + b] = static_cast<uint8_t>(f);
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l) {
            shade_table[b * 16 + l] = static_cast<uint8_t>(b);
            for (auto& table : light_tables) table[b * 16 + l] = static_cast<uint8_t>(b);
        }
}

bool load_palette_tables(const char* name) {
    // One byte more than needed tells an oversized file from an exact one.
    std::vector<uint8_t> bytes;
    // Only a missing file is answered here. Other results go on to the decoder, whose size check
    // refuses too few or too many bytes.
    if (dos_read_file(name, kPaletteTablesBytes + 1, &bytes) == FileRead::kMissing) {
        std::fprintf(stderr, "\n Tiedosto %s puuttuu!", name);
        return false;
    }
    return decode_palette_tables(bytes.data(), bytes.size(), name);
}

bool decode_palette_tables(const uint8_t* data, size_t size, const char* name) {
    if (size != static_cast<size_t>(kPaletteTablesBytes)) {
        std::fprintf(stderr, "Colour tables %s: %s than %d bytes\n", name,
                     size < static_cast<size_t>(kPaletteTablesBytes) ? "shorter" : "longer",
                     kPaletteTablesBytes);
        return false;
    }
    // The size check makes these copies end exactly at the end of the data: 65536 + 4096 + 4 *
    // 4096 = 86016.
    const uint8_t* p = data;
    std::memcpy(blend_table, p, kBlendTableBytes);
    p += kBlendTableBytes;
    std::memcpy(shade_table, p, kShadeTableBytes);
    p += kShadeTableBytes;
    for (auto& table : light_tables) {
        std::memcpy(table, p, kLightTableBytes);
        p += kLightTableBytes;
    }
    return true;
}

std::vector<uint8_t> encode_palette_tables(const uint8_t* blend, const uint8_t* shade,
                                           const uint8_t (*light)[kLightTableBytes]) {
    std::vector<uint8_t> out;
    out.reserve(kPaletteTablesBytes);
    out.insert(out.end(), blend, blend + kBlendTableBytes);
    out.insert(out.end(), shade, shade + kShadeTableBytes);
    for (int t = 0; t < kLightTableCount; ++t)
        out.insert(out.end(), light[t], light[t] + kLightTableBytes);
    return out;
}

bool write_palette_tables(const char* name, const uint8_t* blend, const uint8_t* shade,
                          const uint8_t (*light)[kLightTableBytes]) {
    const std::vector<uint8_t> bytes = encode_palette_tables(blend, shade, light);
    return dos_write_file(name, bytes.data(), bytes.size());
}
