// What the player sets and the game keeps between runs, and its file "options.cfg".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/core/key_bindings.h"

constexpr int kOptionsFileBytes = 121;
constexpr int kNameBytes = 10;     // nine characters and the terminator
constexpr int kDmLevelBytes = 13;  // an 8.3 name and the terminator

struct GameOptions {
    KeyBindings keys1 = {};
    KeyBindings keys2 = {};
    char name1[kNameBytes] = {};
    char name2[kNameBytes] = {};
    int32_t darkness = 1;
    int32_t lights = 1;
    int32_t shadows = 1;
    int32_t music_volume = 63;
    int32_t effect_volume = 63;
    int32_t dm_enemies = 1;
    char dm_level[kDmLevelBytes] = {};
    int32_t dm_list = 0;
    int32_t dm_moving = 2;  // 2 normal, 3 fast
};

extern GameOptions options;

// Back to the initial values (tests start from here).
void reset_options();

// The 121 bytes of the file, fields in file order.
std::vector<uint8_t> encode_options(const GameOptions& from);
// Reads the fields in file order as far as `size` reaches; a field cut by the end is partly
// overwritten and the fields after it keep their values, as a short file has always been read.
void decode_options(const uint8_t* data, size_t size, GameOptions* into);

// Reads "options.cfg" into `options` if it exists; a missing file keeps the values in memory. A
// file longer than 121 bytes is read as its first 121.
void load_options();
// Writes `options` to "options.cfg", whole or not at all. False when it failed (errno tells why);
// the old file is then as it was.
bool save_options();
