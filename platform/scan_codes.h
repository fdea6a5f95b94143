// Keys as the PC keyboard sends them in scan code set 1, and the names scripts use for them.
#pragma once

#include <cstdint>
#include <string>

// A physical key: the set-1 make code, plus kKeyExtended for the E0-prefixed keys; Pause is its
// own value. 0 is no key.
using PcKey = uint16_t;
constexpr PcKey kKeyExtended = 0x100;
constexpr PcKey kPcKeyPause = 0x200;
constexpr int kPcKeyLimit = 0x201;  // one past the largest PcKey

constexpr PcKey pc_key(uint8_t code, bool extended = false) {
    return static_cast<PcKey>(code | (extended ? kKeyExtended : 0));
}

// The bytes the keyboard sends when the key goes down (make) or up (break): E0 first for the
// extended keys; Pause sends E1 1D 45 E1 9D C5 when pressed and nothing when released. Returns the
// count (at most 6).
int pc_key_bytes(PcKey key, bool down, uint8_t* out);

// A game key code (0..88 plain, 89..104 the extended keys of the key table's list) as a key; 0 if
// the code names no key.
PcKey pc_key_from_game_code(int code);
// A script's key: a number (a game key code), a key name ("arrow up", "arrow_up", "left shift",
// "f12", "a", "7", "backspace", ...), any case. 0 if unknown.
PcKey pc_key_from_name(const std::string& name);

// The key that types a character on a US keyboard, and whether Shift is held for it. False for a
// character that no key types.
bool pc_key_for_char(char c, PcKey* key, bool* shift);
