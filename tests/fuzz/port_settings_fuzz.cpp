// qz-port.cfg as the window and the pad bindings read it: a file that parses writes back as one
// that parses to the same settings.
#include <cstdint>
#include <string>

#include "platform/port_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    PortSettings read;
    std::string error;
    if (!parse_port_settings(text, &read, &error)) return 0;
    PortSettings again;
    if (!parse_port_settings(format_port_settings(read), &again, &error) || !(again == read))
        __builtin_trap();
    return 0;
}
