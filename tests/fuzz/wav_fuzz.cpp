// A WAV file through the kit's reader.
#include <cstdint>
#include <string>

#include "sound/kit/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WavSound sound;
    std::string error;
    parse_wav(data, size, &sound, &error);
    return 0;
}
