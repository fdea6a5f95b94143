// PNG maps of the shipped levels, to look at: the floor, wall and shadow tiles at half size, the
// lamps as pools of light, the vents with the way their smoke drifts, and the two start blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The maps are drawn at half size: 10 pixels a block (write_level_previews, generators.h).
constexpr int kPreviewPixelsPerBlock = 10;

// Writes an 8-bit RGB PNG; false after a one-line message on stderr.
bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
