#include "game/core/command_line.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

CommandLine command_line;

namespace {

// A decimal value as the C library's atoi reads it; a word that is not a number reads 0.
long read_decimal(const char* text) {
    // strtol stops at the limits of long; the clamp then keeps the value within int for the casts
    // below.
    long value = std::strtol(text, nullptr, 10);
    if (value > 1000000) value = 1000000;
    if (value < -1000000) value = -1000000;
    return value;
}

// The port's options that take one word, a file name, kept as given.
struct LongOption {
    const char* name;
    std::string CommandLine::*value;
};
constexpr LongOption kLongOptions[] = {
    {"--record", &CommandLine::record_file},
    {"--replay", &CommandLine::replay_file},
};

// argv[i] starts with "--": reads it and its value; i ends on the last word it used.
void parse_long_option(int argc, char** argv, int& i) {
    const std::string name = argv[i];
    for (const LongOption& option : kLongOptions) {
        if (name != option.name) continue;
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            command_line.error = name + " needs a file name";
            return;
        }
        command_line.*option.value = argv[++i];
        return;
    }
}

}  // namespace

void parse_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        if (std::strncmp(argument, "--", 2) == 0) {
            parse_long_option(argc, argv, i);
            continue;
        }
        for (char* c = argument; *c; ++c)
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        if (argument[0] != '-' && argument[0] != '/') continue;
        switch (argument[1]) {
            case 'F':
                if (i + 1 < argc) {
                    long rate = read_decimal(argv[++i]);
                    if (rate >= 30 && rate <= 500) command_line.frame_rate = static_cast<int>(rate);
                }
                break;
            case 'L':
                if (i + 1 < argc) {
                    long level = read_decimal(argv[++i]);
                    if (level >= 1) command_line.start_level = static_cast<int>(level - 1);
                }
                break;
            case 'M': command_line.map_shows_enemies = 1; break;
            case 'P': command_line.pause_after_startup = 1; break;
            default: break;
        }
    }
}
