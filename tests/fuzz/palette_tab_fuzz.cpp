// palette.tab: the three colour tables from a file image.
#include <cstdint>

#include "game/graphics/palette_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decode_palette_tables(data, size, "palette.tab");
    return 0;
}
