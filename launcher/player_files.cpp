/*
 * Matches a path against the player's patterns; a path with a folder in it never matches.
 */
#include "launcher/player_files.h"

#include "platform/dos_files.h"

bool is_player_file(const std::string& relative_path) {
    if (relative_path.find('/') != std::string::npos) return false;
    for (const char* pattern : kPlayerFilePatterns)
        if (dos_wildcard_match(pattern, relative_path)) return true;
    return false;
}
