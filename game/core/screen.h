// The off-screen frame every drawing writes into, and the current palette.
#pragma once

#include <cstdint>

#include "game/core/screen_geometry.h"

constexpr int kPaletteBytes = 768;

// 320x200 palette indices, row-major: pixel (x, y) is screen_buffer[y * 320 + x].
extern uint8_t* screen_buffer;
// 256 x (red, green, blue), 6-bit components; screens reload it from the picture they show.
extern uint8_t* palette;
