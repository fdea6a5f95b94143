// The game's own KVP reader, into a buffer of the size the header gives when it is no larger than
// the full screen, else of the full screen the game asks for most (then refused as the wrong size).
#include <cstdint>
#include <string>

#include "game/graphics/kvp.h"

namespace {

constexpr long kLargestPicture = 64000;
uint8_t picture[kLargestPicture];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    long pixels = 64000;
    if (size >= 10) {
        const long width = data[6] | (data[7] << 8), height = data[8] | (data[9] << 8);
        if (width * height <= kLargestPicture) pixels = width * height;
    }
    std::string message;
    decode_kvp_pixels(data, size, 0, picture, pixels, "fuzz.kvp", &message);
    return 0;
}
