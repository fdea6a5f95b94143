// The pad controls bound beside the keyboard keys: a second KeyBindings for each key set, kept in
// qz-port.cfg, so that options.cfg keeps its bytes whatever pads a player binds.
#pragma once

#include "game/core/key_bindings.h"

struct PadBindings {
    KeyBindings keys1 = {};  // beside options.keys1
    KeyBindings keys2 = {};  // beside options.keys2
};

extern PadBindings pad_bindings;

// None bound (tests start from here); also forgets what was last loaded or saved.
void reset_pad_bindings();
// From qz-port.cfg in the current directory: none when it is missing (a damaged one says so).
void load_pad_bindings();
// Into qz-port.cfg with its other settings kept, when they changed since loaded or saved. False
// when it failed (errno tells why); the file is then as it was.
bool save_pad_bindings();
// The pad set beside one of the options' key sets.
KeyBindings* pad_bindings_beside(const KeyBindings* keys);
