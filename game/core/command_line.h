// Settings of the command line (-F, -L, -M, -P, and the port's own --options), read by the rest of
// the game.
#pragma once

#include <string>

struct CommandLine {
    int frame_rate = 40;          // timer rate in Hz = game frames per second, 30..500
    int start_level = 0;          // index of the level every campaign starts at
    int map_shows_enemies = 0;    // the in-game map marks every living enemy
    int pause_after_startup = 0;  // wait for a key after the start-up lines
    std::string record_file;      // --record FILE: the game played is written there
    std::string replay_file;      // --replay FILE: plays that recording instead of the menus
    std::string error;            // a --option given wrong: its one-line message
};

extern CommandLine command_line;

// Reads the arguments after the program name; upper-cases each argument in place, as the game
// always has, but for the port's options ("--" and a word) and their values, which are file names
// and addresses. Later options override earlier ones; an unknown "--" word is ignored as unknown
// "-" letters are.
void parse_command_line(int argc, char** argv);
