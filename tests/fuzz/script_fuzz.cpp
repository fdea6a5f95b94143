// A QZ_SCRIPT file through the script parser.
#include <cstdint>
#include <string>

#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Script script;
    std::string error;
    parse_script(std::string(reinterpret_cast<const char*>(data), size), "fuzz", &script, &error);
    return 0;
}
