// PNG pictures of the display, for scripted snaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGB PNG of width x height pixels (rgb: 3 bytes a pixel, rows top to bottom).
std::vector<uint8_t> encode_png_rgb(int width, int height, const uint8_t* rgb);
// The 320x200 display as RGB: video memory through the colour registers (6-bit v as v * 255 / 63);
// black when graphics is false (text mode).
void display_rgb(const uint8_t* video, const uint8_t* dac, bool graphics, uint8_t* rgb);
// Writes the display as a PNG, whole or not at all.
bool write_snap_png(const std::string& path, const uint8_t* video, const uint8_t* dac, bool graphics);
