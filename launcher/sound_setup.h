// SOUND.CFG in the game directory: the game refuses to start without one, so the launcher sees to
// it before the game starts, with the set-up program on a terminal or a configuration that lets
// the sound kit find the device by itself where nobody could answer the set-up's questions.
#pragma once

#include <string>

bool has_sound_config(const std::string& game_dir);

// A terminal on which the set-up program's screen can be shown and answered.
bool terminal_present();

// Without a terminal (the desktop entry's "Sound set-up"): replaces this process with a terminal
// emulator running `program` (xdg-terminal-exec, else Debian's x-terminal-emulator). Returns only
// when there is none, or when this process already runs in the one it opened.
void open_in_terminal_emulator(const std::string& program);

// Writes the configuration a fresh set-up starts from: the device detected at each start.
bool write_detecting_sound_config(const std::string& game_dir);

enum class SetupOutcome {
    kSaved,      // a configuration is in the game directory
    kCancelled,  // the set-up ended without saving one (Esc, or it failed)
    kCannotRun,  // the set-up program could not be started
};
// Runs the set-up program in the game directory and waits for it.
SetupOutcome run_sound_setup(const std::string& setup_program, const std::string& game_dir);
