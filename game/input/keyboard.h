// The game's keyboard routine: held-key flags, the 256-byte key queue and the key names.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/key_bindings.h"
#include "game/input/key_table.h"

// Key codes the program names.
constexpr int kKeyEsc = 1;
constexpr int kKeyTab = 15;
constexpr int kKeyEnter = 28;
constexpr int kKeyLeftCtrl = 29;
constexpr int kKeyLeftShift = 42;
constexpr int kKeyRightShift = 54;
constexpr int kKeyAlt = 56;
constexpr int kKeySpace = 57;
constexpr int kKeyCapsLock = 58;
constexpr int kKeyF = 33;
constexpr int kKeyY = 21;
constexpr int kKeyF12 = 88;  // F12 (58h) shares its code with the extended keys from 87 on
constexpr int kKeyRightCtrl = 90;
constexpr int kKeyAltGr = 92;
constexpr int kKeyHome = 93;
constexpr int kKeyUp = 94;
constexpr int kKeyPageUp = 95;
constexpr int kKeyLeft = 96;
constexpr int kKeyRight = 97;
constexpr int kKeyEnd = 98;
constexpr int kKeyDown = 99;
constexpr int kKeyPageDown = 100;
constexpr int kKeyInsert = 101;
constexpr int kKeyDelete = 102;

// Gamepads' controls are keys too, above the keyboard's 0..127: pad slot p's control c (the
// platform's PadControl) is code kPadKeyBase + p * kPadKeysPerPad + c, so that key bindings,
// KeyState and options.cfg take them as they take keys.
constexpr int kPadKeyBase = 128;
constexpr int kPadKeysPerPad = 32;
constexpr int kKeyStateSize = 256;
static_assert(kPadKeyBase + 4 * kPadKeysPerPad <= kKeyStateSize);

constexpr int pad_key(int slot, int control) {
    return kPadKeyBase + slot * kPadKeysPerPad + control;
}

struct KeyboardHandler {
    KeyboardHandler* next = nullptr;
    uint8_t key_state[kKeyStateSize] = {};
    uint8_t queue[256] = {};
    uint8_t write_index = 0;
    uint8_t read_index = 0;
    int chain = 0;
    KeyTable table;
    void (*saved_routine)(uint8_t) = nullptr;

    // Loads "keys.tab" (ends the program with its message if that fails) and hooks the keyboard.
    int install(int chain_flag);
    void remove();
    // Next byte of the key queue, waiting (through idle()) for one.
    int read_char();
    int char_waiting() const;
    void flush();
};

extern KeyboardHandler keyboard;
extern KeyboardHandler* current_keyboard;
// Set to 1 by the keyboard routine when the Pause key is pressed (it sends E1 1D 45, which as
// ordinary bytes leave no trace in KeyState); whoever acts on it clears it.
extern int pause_pressed;
// 1 while the key with that code is held (keyboard.key_state).
extern uint8_t* const KeyState;

// The key queue of the game's one handler.
int read_char();
int char_waiting();
void flush();
// The keyboard interrupt routine: one byte of scan code set 1.
void on_key_interrupt(uint8_t scan_byte);
// The platform's pad routine: a pad's control as the key pad_key(slot, control).
void on_pad_control(int slot, int control, bool down);
// 1 (the default): the first pad's d-pad, A and B also act as the arrows, Enter and Esc, as the
// menus want. Play and the key-binding wait turn it off, so that these controls are only
// themselves there. Whatever such a control holds is let go when it is turned off.
void set_pad_menu_keys(bool on);
// True while the key with that code, keyboard or pad, is held.
inline bool key_held(int code) { return code > 0 && code < kKeyStateSize && KeyState[code] != 0; }
// Name of a key code: the key-name table, else the plain table's character.
std::string key_name(int code);
