// PNG maps of the shipped levels, to look at: the floor, wall and shadow tiles at half size, the
// lamps as pools of light, the vents with the way their smoke drifts, and the two start blocks.
#pragma once

#include <string>

#include "game/world/level.h"

constexpr int kPreviewPixelsPerBlock = 10;

// Renders one level into an RGB image of (width x 10) x (height x 10) pixels.
void render_level_preview(const LevelFile& file, std::vector<uint8_t>* rgb, int* width, int* height);
// Writes an 8-bit RGB PNG; false after a one-line message on stderr.
bool write_rgb_png(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
