// The image library's sci reader on a file image, with and without a palette.
#include <cstdint>

#include "game/graphics/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Image image;
    image_init(image);
    image.use_palette = size & 1;
    decode_sci(image, data, size, "fuzz");
    image_deinit(image);
    return 0;
}
