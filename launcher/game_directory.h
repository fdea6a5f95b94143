// The player's game directory, $XDG_DATA_HOME/qz (by default ~/.local/share/qz): the game runs in
// it, reads the shipped data through links into the installed (or built) data directory and keeps
// the player's own files there.
#pragma once

#include <string>
#include <vector>

// Empty when neither an absolute XDG_DATA_HOME nor HOME is set.
std::string player_game_directory();

struct RefreshReport {
    bool made = false;  // the directory did not exist before
    int linked = 0;     // links made or pointed anew
    int seeded = 0;     // player files copied from the shipped data because none was there
    std::string error;  // why the directory cannot be used; empty when it can
    std::vector<std::string> warnings;  // shipped files that could not be linked, one line each
};

// Makes the game directory if needed and links every shipped file into it, replacing only links.
// A player file that ships (options.cfg) is copied when the player has none; a file or directory of
// the player at a shipped name is left alone; links that lead nowhere (data moved or removed) go.
RefreshReport refresh_game_directory(const std::string& shipped_dir, const std::string& game_dir);
