// The files of the game directory that belong to the player: the game and the set-up program write
// them, no build, generator run or refresh of the shipped data ever replaces one, and their
// temporary files that a killed save left behind go at the next start. The one list, for the game
// and the launcher alike.
#pragma once

#include <string>

// Names directly in the game directory (the game and the set-up program write nowhere else),
// matched case-insensitively; '#' stands for a number of one or more digits.
constexpr const char* kPlayerFilePatterns[] = {
    "options.cfg",  // names, keys, darkness, volumes, deathmatch settings
    "sound.cfg",    // the sound set-up (written as SOUND.CFG)
    "qz-port.cfg",  // settings of this port (window, scaling)
    "screen#.sci",  // F12 screenshots
    "screen#.png",  // screenshots as PNG
};

// `relative_path` is a path below the game directory, '/'-separated.
bool is_player_file(const std::string& relative_path);
