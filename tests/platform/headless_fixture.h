// Runs the headless layer in the test process: a script from a string, every keyboard byte logged
// with its virtual time, the run ended by the script's quit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct LoggedByte {
    uint32_t timeUs;
    uint8_t byte;
    bool operator==(const LoggedByte&) const = default;
};

struct HeadlessRun {
    std::vector<LoggedByte> bytes;
    uint32_t endHundredths = 0;
};

// Starts the layer with QZ_PLATFORM=headless and the script (plus extra variables), calls setup
// once, then idle() until the script ends. The layer is shut down afterwards.
HeadlessRun run_headless(const std::string& script, const std::function<void()>& setup = {},
                         const std::vector<std::pair<std::string, std::string>>& env = {});
