// keys.tab for the US keyboard layout.
#pragma once

#include "game/input/key_table.h"

// Scan codes of the E0-prefixed keys in list order; position i becomes key code 87 + i. The
// key names, the menus and the platform's scripts depend on these positions.
constexpr uint8_t kExtendedScanCodes[] = {
    0x1C,  // keypad Enter
    0x35,  // keypad /
    0x37,  // Print Screen
    0x1D,  // right Ctrl
    0x5B,  // left Windows
    0x38,  // AltGr
    0x47,  // Home
    0x48,  // Up
    0x49,  // Page Up
    0x4B,  // Left
    0x4D,  // Right
    0x4F,  // End
    0x50,  // Down
    0x51,  // Page Down
    0x52,  // Insert
    0x53,  // Delete
    0x5C,  // right Windows
    0x5D,  // Menu
};

KeyTableContents us_key_table();
