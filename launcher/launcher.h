// The program a player starts (`qz` installed, `./play` in a checkout): it makes and refreshes the
// player's game directory, sees to the sound set-up and starts the game there.
#pragma once

#include <string>
#include <vector>

// Where the game, the set-up program and the shipped data are, relative to the folder of the
// launcher's own executable, so that an installed tree works wherever it is put (DESTDIR).
struct LauncherLayout {
    const char* game;
    const char* setup;
    const char* data;
    const char* command;  // what the player types, for the messages
};

// What the command line asks of the launcher; the rest goes to the game untouched.
struct LauncherRequest {
    bool help = false;
    bool version = false;
    bool setup = false;       // --setup: the sound set-up even when SOUND.CFG exists
    bool setup_only = false;  // started as qz-setup: the sound set-up and nothing else
    std::string unknown;      // the first option starting with "--" that nobody takes
    std::vector<std::string> game_arguments;
};

LauncherRequest read_launcher_arguments(int argc, char** argv);

// Returns the exit status when the game is not started; on success it does not return.
int run_launcher(int argc, char** argv, const LauncherLayout& layout);
