// Keys typed in the terminal while the game is in text mode: the terminal in raw input mode, and
// its bytes (escape sequences included) as the keys that typed them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scan_codes.h"

struct TypedKey {
    PcKey key;
    bool shift;
    bool ctrl;
};

// Raw, unechoed input on stdin when it is a terminal (output processing and Ctrl+C stay as they
// are). The saved settings come back with terminal_restore, also at exit or on a fatal signal.
bool terminal_enter_raw();
void terminal_restore();
bool terminal_is_raw();

// Splits what the terminal sent into keys; an incomplete escape sequence at the end stays in
// `pending` for the next call unless `flush` (no more bytes came: a lone Esc is the Esc key).
std::vector<TypedKey> terminal_decode(std::string& pending, bool flush);
