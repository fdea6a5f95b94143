// PNG views of the generated pictures and fonts, for people to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit-indexed picture through its palette (6-bit components) as an RGB PNG, each pixel
// scale × scale.
bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* pixels,
                       const uint8_t* palette, int scale);
