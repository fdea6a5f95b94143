// options.cfg over the options the game starts with, then written back.
#include <cstdint>
#include <vector>

#include "game/core/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameOptions read{};
    decode_options(data, size, &read);
    const std::vector<uint8_t> again = encode_options(read);
    if (again.size() != kOptionsFileBytes) __builtin_trap();
    return 0;
}
