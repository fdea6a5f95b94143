// The program's life outside the menus: command line, start-up in text mode, the logo, shutdown.
#pragma once

#include <string>

// The whole program: what main() runs. Returns the exit status.
int run_program(int argc, char** argv);

// The start-up sequence; on a failure it prints its message and ends the program.
void init_game();
// Releases what init_game acquired.
void shutdown_game();
void show_logo();
// Start-up steps that benchmarks and tools reuse: the four fonts into slots 0..3 and every sheet
// into its buffer (the buffers allocated); a missing or bad file ends the program with its message.
void load_game_fonts();
void load_game_pictures();
void print_farewell();
// "no sound: REASON; run qz --setup" for the reason the configured sound device could not be
// opened (the game then plays silent); "" for no reason.
std::string no_sound_notice(const std::string& reason);
