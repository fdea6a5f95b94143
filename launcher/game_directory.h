// The player's game directory, $XDG_DATA_HOME/qz (by default ~/.local/share/qz): the game runs in
// it, reads the shipped data through links into the installed (or built) data directory and keeps
// the player's own files there.
#pragma once

#include <string>
#include <vector>

// Empty when neither an absolute XDG_DATA_HOME nor HOME is set.
std::string player_game_directory();

struct RefreshReport {
    bool made = false;          // the directory did not exist before
    bool game_running = false;  // a game runs in it: nothing was refreshed
    int linked = 0;             // links made or pointed anew
    int seeded = 0;             // player files copied from the shipped data because none was there
    std::string
        error;  // why the directory cannot be used (one line: path and reason); empty when it can
    std::vector<std::string> warnings;  // shipped files that could not be linked, one line each
};

// Makes the game directory if needed and links every shipped file into it, one launcher at a time
// (a second waits for the first). A player file that ships (options.cfg) is copied when the player
// has none. Only the launcher's own links are pointed anew or removed when they lead nowhere: links
// into this or an earlier data directory, recorded in the game directory. Anything else at a
// shipped name is the player's and stays, and a folder that is a link out of the game directory is
// not entered.
RefreshReport refresh_game_directory(const std::string& shipped_dir, const std::string& game_dir);
