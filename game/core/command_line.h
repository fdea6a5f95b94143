// Settings of the command line (-F, -L, -M, -P), read by the rest of the game.
#pragma once

struct CommandLine {
    int frame_rate = 40;          // timer rate in Hz = game frames per second, 30..500
    int start_level = 0;          // index of the level every campaign starts at
    int map_shows_enemies = 0;    // the in-game map marks every living enemy
    int pause_after_startup = 0;  // wait for a key after the start-up lines
};

extern CommandLine command_line;

// Reads the arguments after the program name; upper-cases each argument in place, as the game
// always has. Later options override earlier ones.
void parse_command_line(int argc, char** argv);
