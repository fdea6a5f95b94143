// The desktop icons: the title picture's "QZ" on a dark rounded plate, in the hicolor sizes.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at `size` pixels square as RGBA rows, top to bottom (not premultiplied).
std::vector<uint8_t> make_icon_rgba(int size);
