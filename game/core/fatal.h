// Ending the program from anywhere below the program frame. Start-up lists its clean-up steps here
// (the sound kit, the keyboard handler, text mode) in the order they must run; a loader or the
// emergency exit ends the program through fatal_exit without knowing what has been set up.
#pragma once

#include <cstdio>

using ExitStep = void (*)();

// Adds a step to the end of the list; a step already listed is not added twice.
void at_fatal_exit(ExitStep step);
// Every listed step once, in order, then the platform's exit with the status.
[[noreturn]] void fatal_exit(int status);
// The message on `stream` (as it stands: the caller writes its own line feeds) and in the
// platform's failure report, then fatal_exit.
[[noreturn]] void fatal_error(const char* message, int status, std::FILE* stream = stdout);
