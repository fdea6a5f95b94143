/*
 * Turns scan-code bytes and gamepad controls into held-key flags and a queue of characters. The
 * platform calls on_key_interrupt and on_pad_control, which act on current_keyboard and do nothing
 * until install has set it. handle_byte updates key_state, translates a press through the key
 * tables and queues the result for read_char. While pad_menu_keys is on, the first pad's menu
 * controls are sent through on_key_interrupt as scan bytes, so they take the same path as real
 * keys.
 */
#include "game/input/keyboard.h"

#include <cstdio>
#include <iterator>

#include "game/core/fatal.h"
#include "platform/platform.h"

KeyboardHandler keyboard;
KeyboardHandler* current_keyboard = nullptr;
int pause_pressed = 0;
// Bound to the global handler's flags, so it does not follow current_keyboard if another handler
// is installed.
uint8_t* const KeyState = keyboard.key_state;

namespace {

// The first pad's controls that stand for menu keys, and the make bytes of those keys.
struct MenuKey {
    int control;
    uint8_t bytes[2];
    int count;
};
constexpr MenuKey kMenuKeys[] = {
    {kPadUp, {0xE0, 0x48}, 2},    {kPadDown, {0xE0, 0x50}, 2}, {kPadLeft, {0xE0, 0x4B}, 2},
    {kPadRight, {0xE0, 0x4D}, 2}, {kPadA, {0x1C, 0}, 1},       {kPadB, {0x01, 0}, 1},
};

bool pad_menu_keys = true;
// The pads are served by the same handler as the keyboard; remove() puts the previous routine back.
PadRoutine saved_pad_routine = nullptr;
// Menu keys whose release is still owed. A release is routed by this record and not by
// pad_menu_keys, which may have changed since the press.
bool menu_key_held[std::size(kMenuKeys)] = {};

// How far the Pause key's E1 1D 45 has come.
int pause_sequence = 0;
// An E0 prefix came: the next byte is an extended key's.
int e0_pending = 0;

void follow_pause_sequence(uint8_t byte) {
    constexpr uint8_t kSequence[] = {0xE1, 0x1D, 0x45};
    if (byte == kSequence[pause_sequence]) {
        if (++pause_sequence == 3) {
            pause_pressed = 1;
            pause_sequence = 0;
        }
    } else {
        // The byte that breaks the sequence may start a new one: E1 1D E1 leaves the count at 1,
        // not 0.
        pause_sequence = byte == kSequence[0] ? 1 : 0;
    }
}

struct KeyNameEntry {
    int32_t code;
    char name[16];
};

constexpr KeyNameEntry kKeyNames[] = {
    {1, "esc"},          {15, "tab"},        {28, "enter"},       {29, "left ctrl"},
    {90, "right ctrl"},  {42, "left shift"}, {54, "right shift"}, {57, "space"},
    {58, "caps lock"},   {56, "alt"},        {92, "alt gr"},      {93, "home"},
    {94, "arrow up"},    {100, "page down"}, {95, "page up"},     {96, "arrow left"},
    {97, "arrow right"}, {98, "end"},        {99, "arrow down"},  {101, "insert"},
    {102, "delete"},
};

// Stores one byte at the write index; false when the queue is full.
bool queue_byte(KeyboardHandler& handler, uint8_t byte) {
    uint8_t next = static_cast<uint8_t>(handler.write_index + 1);
    // One slot stays unused, because equal indexes mean an empty queue; it therefore holds 255
    // bytes at most.
    if (next == handler.read_index) return false;
    handler.write_index = next;
    handler.queue[next] = byte;
    return true;
}

void handle_byte(KeyboardHandler& handler, uint8_t byte) {
    follow_pause_sequence(byte);
    if (byte == 0xE0) {
        e0_pending = 1;
        return;
    }
    int code = byte & 0x7F;
    bool pressed = (byte & 0x80) == 0;
    if (e0_pending) {
        e0_pending = 0;
        // The loop overwrites code, so the comparison needs this copy. A match at position 7 gives
        // 87 + 7 = 94, which is kKeyUp; without a match the unprefixed code stays.
        int scan = code;
        for (int i = 0; i < handler.table.extended_count; ++i)
            if (handler.table.extended[i] == scan) code = 87 + i;  // the last match wins
    }
    // Set before the table is chosen, so a modifier's own press is already translated with its own
    // table.
    handler.key_state[code] = pressed ? 1 : 0;
    if (pressed && handler.table.loaded) {
        const uint8_t* table;
        // With several modifiers held, Alt wins over Ctrl and Ctrl over Shift.
        if (handler.key_state[kKeyAlt] || handler.key_state[kKeyAltGr])
            table = handler.table.alt;
        else if (handler.key_state[kKeyLeftCtrl] || handler.key_state[kKeyRightCtrl])
            table = handler.table.ctrl;
        else if (handler.key_state[kKeyLeftShift] || handler.key_state[kKeyRightShift])
            table = handler.table.shift;
        else
            table = handler.table.plain;
        uint16_t entry = key_table_entry(table, code & 0x7F);
        // The low byte goes first, even when it is 0; the high byte follows only if it is not 0
        // and the low one found room. An entry of 0x4800 queues 0, then 0x48.
        if (queue_byte(handler, static_cast<uint8_t>(entry & 0xFF)) && (entry >> 8) != 0)
            queue_byte(handler, static_cast<uint8_t>(entry >> 8));
    }
    if (handler.key_state[kKeyEsc] && handler.key_state[kKeyLeftShift] &&
        handler.key_state[kKeyRightShift]) {
        // The hooks are given back before the program ends.
        handler.remove();
        fatal_exit(1);
    }
    if (handler.chain && handler.saved_routine) handler.saved_routine(byte);
}

}  // namespace

void on_key_interrupt(uint8_t scan_byte) {
    if (current_keyboard) handle_byte(*current_keyboard, scan_byte);
}

namespace {

void send_menu_key(size_t index, bool down) {
    menu_key_held[index] = down;
    const MenuKey& key = kMenuKeys[index];
    if (key.count == 2) on_key_interrupt(key.bytes[0]);
    // Bit 7 marks a release: letting go of pad up sends E0 C8, and letting go of A sends 9C.
    on_key_interrupt(static_cast<uint8_t>(key.bytes[key.count - 1] | (down ? 0 : 0x80)));
}

// True when the control went to its menu key instead of being itself: in the menus the first
// pad's A is Enter and nothing else, so no later wait for a key finds it still held.
bool mirror_menu_key(int control, bool down) {
    for (size_t i = 0; i < std::size(kMenuKeys); ++i) {
        if (kMenuKeys[i].control != control) continue;
        // A control pressed as itself before the menu keys were turned on is also released as
        // itself, so its own flag does not stay set.
        if (!(down ? pad_menu_keys : menu_key_held[i])) return false;
        send_menu_key(i, down);
        return true;
    }
    return false;
}

}  // namespace

void on_pad_control(int slot, int control, bool down) {
    if (!current_keyboard || slot < 0 || control < 0 || control >= kPadKeysPerPad) return;
    const int code = pad_key(slot, control);
    // Slot 4 would begin at 128 + 4 * 32 = 256, past the end of key_state, so higher slots are
    // dropped here.
    if (code >= kKeyStateSize) return;
    if (slot == 0 && mirror_menu_key(control, down)) return;
    current_keyboard->key_state[code] = down ? 1 : 0;
}

void set_pad_menu_keys(bool on) {
    pad_menu_keys = on;
    if (on) return;
    // Sends the missing releases now, since a control let go later is treated as itself and would
    // leave the arrow, Enter or Esc flag set.
    for (size_t i = 0; i < std::size(kMenuKeys); ++i)
        if (menu_key_held[i]) send_menu_key(i, false);
}

int KeyboardHandler::install(int chain_flag) {
    if (load_key_table(table, "keys.tab") != 0) {
        fatal_error("Keyboard Handler Not Initialized! \"Keys.tab\" not found\n", 1);
    }
    if (chain_flag != 0) chain = 1;
    // Queue, flags and prefix start empty before the hooks are set, so nothing from an earlier
    // installation is taken for new input.
    write_index = read_index = 0;
    for (uint8_t& held : key_state) held = 0;
    e0_pending = 0;
    next = current_keyboard;
    current_keyboard = this;
    saved_routine = keyboard_set_routine(on_key_interrupt);
    saved_pad_routine = pad_set_routine(on_pad_control);
    return 0;
}

void KeyboardHandler::remove() {
    keyboard_set_routine(saved_routine);
    saved_routine = nullptr;
    pad_set_routine(saved_pad_routine);
    saved_pad_routine = nullptr;
    current_keyboard = next;
}

int KeyboardHandler::read_char() {
    while (write_index == read_index) idle();
    // The index moves before the read, just as queue_byte moves write_index before it stores, so
    // read_index names the last byte taken.
    read_index = static_cast<uint8_t>(read_index + 1);
    return queue[read_index];
}

int KeyboardHandler::char_waiting() const { return write_index != read_index ? 1 : 0; }

void KeyboardHandler::flush() { read_index = write_index; }

int read_char() { return keyboard.read_char(); }
int char_waiting() { return keyboard.char_waiting(); }
void flush() { keyboard.flush(); }

std::string key_name(int code) {
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.code == code) return entry.name;
    if (code >= kPadKeyBase && code < kKeyStateSize) {
        // Code 165 is 37 above the base: slot 37 / 32 = 1 and control 37 % 32 = 5, shown as "pad
        // 2" and the control's name.
        const int slot = (code - kPadKeyBase) / kPadKeysPerPad;
        const std::string control = pad_control_name((code - kPadKeyBase) % kPadKeysPerPad);
        return control.empty() ? std::string() : "pad " + std::to_string(slot + 1) + " " + control;
    }
    if (!keyboard.table.loaded || code < 0 || code >= kKeyTableEntries) return "";
    uint8_t character = static_cast<uint8_t>(key_table_entry(keyboard.table.plain, code) & 0xFF);
    return character ? std::string(1, static_cast<char>(character)) : std::string();
}
