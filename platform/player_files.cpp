/*
 * Tells the player's own files from the rest by matching the whole path against each listed
 * pattern.
 */
#include "platform/player_files.h"

#include <cctype>

namespace {

// Only the name is lowercased, so patterns must be written in lower case.
bool matches(const char* pattern, const std::string& name) {
    size_t at = 0;
    for (; *pattern; ++pattern) {
        if (*pattern == '#') {
            const size_t digits = at;
            while (at < name.size() && std::isdigit(static_cast<unsigned char>(name[at]))) ++at;
            // "screen12.sci" passes with 12; "screen.sci" stops here, having no digit.
            if (at == digits) return false;
            continue;
        }
        if (at == name.size() || std::tolower(static_cast<unsigned char>(name[at])) != *pattern)
            return false;
        ++at;
    }
    return at == name.size();
}

}  // namespace

bool is_player_file(const std::string& relative_path) {
    if (relative_path.find('/') != std::string::npos) return false;
    for (const char* pattern : kPlayerFilePatterns)
        if (matches(pattern, relative_path)) return true;
    return false;
}
