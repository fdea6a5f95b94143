// A font file decoded, then a text of every character measured with it.
#include <cstdint>
#include <vector>

#include "game/core/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Font font;
    if (!decode_font(bytes, "fuzz.fnt", font)) return 0;
    char text[256];
    for (int c = 0; c < 255; ++c) text[c] = static_cast<char>(c + 1);
    text[255] = 0;
    volatile int width = text_width(font, text);
    (void)width;
    return 0;
}
