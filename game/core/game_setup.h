// What makes two runs of the game play the same game: the options that change what happens (the
// deathmatch's speed, enemies and level, the names the cash rule reads, the frame rate, the start
// level) and the random seed, as one record that can be sent or stored and applied elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/options.h"

struct GameSetup {
    uint32_t seed = 1;
    int32_t frame_rate = 40;  // -F: game frames per second; the level clock counts them
    int32_t start_level = 0;  // -L, 0-based
    int32_t dm_moving = 2;    // options' deathmatch speed
    int32_t dm_enemies = 1;   // deathmatch with enemies
    int32_t dm_list = 0;      // where the deathmatch level is: 0 loose levels, n episode n
    char dm_level[kDmLevelBytes] = {};
    char name1[kNameBytes] = {};
    char name2[kNameBytes] = {};
};

constexpr int kGameSetupFormat = 1;
constexpr size_t kGameSetupBytes = 1 + 4 * 6 + kDmLevelBytes + 2 * kNameBytes;

// This machine's setup: the options and command line in memory, with `seed`.
GameSetup current_game_setup(uint32_t seed);
// Makes `setup` this machine's: into options and command_line, and qz_srand(seed). The frame
// clock keeps its rate until it is started again (the caller does that when the rate changed).
// To go back to the player's own values afterwards, keep current_game_setup() from before.
void apply_game_setup(const GameSetup& setup);

// kGameSetupBytes, little-endian, fields in the order above after a format byte.
std::vector<uint8_t> encode_game_setup(const GameSetup& setup);
// False with a one-line reason for a record of another format, length or out-of-range value.
bool decode_game_setup(const uint8_t* data, size_t size, GameSetup* into, std::string* error);
