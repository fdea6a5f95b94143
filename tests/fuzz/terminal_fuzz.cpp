// Terminal bytes through the key decoder, arriving in two pieces as a read may cut them.
#include <cstdint>
#include <string>

#include "platform/terminal_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    std::string pending(reinterpret_cast<const char*>(data), cut);
    terminal_decode(pending, false);
    pending.append(reinterpret_cast<const char*>(data) + cut, size - cut);
    terminal_decode(pending, false);
    terminal_decode(pending, true);
    return 0;
}
