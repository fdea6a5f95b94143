// PNG pictures read back as RGBA, for the window's icon and the build's screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
};

// Bigger pictures are refused: none the game reads comes near.
constexpr int kMaxPngSide = 4096;

// False when the file is missing, is no PNG or is larger than kMaxPngSide a side.
bool read_png_rgba(const std::string& path, RgbaPicture* picture);
// The picture with each pixel made a factor x factor square (crisp, as the window scales it).
RgbaPicture enlarge_picture(const RgbaPicture& picture, int factor);
