// PNG pictures of the display, for scripted snaps and the game's screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGB PNG of width x height pixels (rgb: 3 bytes a pixel, rows top to bottom).
std::vector<uint8_t> encode_png_rgb(int width, int height, const uint8_t* rgb);
// An 8-bit indexed PNG: one palette index a pixel, rows top to bottom, and the 256 colours as the
// colour registers hold them (6-bit components, each shown as v * 255 / 63, as on the display).
std::vector<uint8_t> encode_png_indexed(int width, int height, const uint8_t* pixels,
                                        const uint8_t* palette6);
// The 320x200 display as RGB: video memory through the colour registers (6-bit v as v * 255 / 63);
// black when graphics is false (text mode).
void display_rgb(const uint8_t* video, const uint8_t* dac, bool graphics, uint8_t* rgb);
// Writes the display as a PNG, whole or not at all.
bool write_snap_png(const std::string& path, const uint8_t* video, const uint8_t* dac,
                    bool graphics);
