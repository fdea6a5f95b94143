// The level: its .lev file (both versions) and the block grid the simulation and the drawing
// read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kBlockSize = 20;
constexpr int kMaxLevelLights = 100;
constexpr int kMaxPuffEmitters = 100;
constexpr int kLevelTitleBytes = 20;
constexpr int kWeaponCrateKinds = 10;  // version 1 has the first 9
constexpr int kAmmoCrateKinds = 8;     // version 1 has the first 7
// Larger grids than this are refused as damaged; the shipped levels are at most 100 x 100.
constexpr int kMaxLevelSide = 1000;
constexpr int kMinLevelSide = 3;
// 12 x 1000 x 1000 blocks plus the fixed parts stays well below this: all a level can hold. A
// reader takes this much of a longer file, whose records then lie in its first bytes.
constexpr size_t kMaxLevelFileBytes = 16u * 1024u * 1024u;
// Random draws a placement on the grid makes before it gives up on one spot.
constexpr int kMaxPlacementDraws = 100000;

// One cell of the grid. type 0 = floor; any other value is solid.
struct Block {
    int32_t type;
    int32_t tile;    // 0..159 in the floor or wall sheet
    int32_t shadow;  // 0 none, n = shadow tile n - 1
};

struct LevelLight {
    int32_t x, y;  // world pixels of the centre
    int32_t size;  // light map 0..9
};

struct PuffEmitter {
    int32_t x, y;
    int32_t angle;
    int32_t speed;
};

struct LevelInfo {
    char title[kLevelTitleBytes];  // zero-terminated
    int32_t time_limit;            // seconds
    int32_t enemies[7];            // per enemy type
};

struct ItemCounts {
    int32_t weapons[kWeaponCrateKinds];  // entry j: crates of weapon j + 1
    int32_t ammo[kAmmoCrateKinds];       // entry j: crates of ammunition slot j
    int32_t energy;
};
// The entries of ItemCounts a file of this version holds.
inline int weapon_crate_kinds(int version) { return version == 1 ? 9 : kWeaponCrateKinds; }
inline int ammo_crate_kinds(int version) { return version == 1 ? 7 : kAmmoCrateKinds; }

// The level in play. Everything is replaced by the next successful load_level.
struct LevelMap {
    int32_t level_version = 0;
    int32_t map_width = 0;
    int32_t map_height = 0;
    std::vector<Block> blocks;  // row-major, index = row * map_width + column
    int32_t start_x[2] = {};    // start blocks of the players (column, row)
    int32_t start_y[2] = {};
    LevelLight level_lights[kMaxLevelLights] = {};
    int32_t light_count = 0;
    PuffEmitter puff_emitters[kMaxPuffEmitters] = {};
    int32_t emitter_count = 0;
    LevelInfo level_info = {};
    ItemCounts campaign_items = {};
    ItemCounts deathmatch_items = {};
};

extern LevelMap level;

// Empties the level (tests start from here).
void reset_level();

// The block at (column, row); cells outside the grid read as wall, so nothing walks, flies or
// sees off the map.
inline bool block_solid(int column, int row) {
    if (column < 0 || row < 0 || column >= level.map_width || row >= level.map_height) return true;
    return level.blocks[static_cast<size_t>(row) * level.map_width + column].type != 0;
}
// The block under a world pixel: (trunc(x) div 20, trunc(y) div 20).
inline bool pixel_solid(int x, int y) { return block_solid(x / kBlockSize, y / kBlockSize); }

// What a .lev file holds, as a plain record: the generator fills it and encode_level writes it;
// decode_level reads a file back into it.
struct LevelFile {
    int32_t version = 2;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Block> blocks;  // width * height, row-major
    int32_t start_x[2] = {};
    int32_t start_y[2] = {};
    std::vector<LevelLight> lights;
    std::vector<PuffEmitter> emitters;
    LevelInfo info = {};
    ItemCounts campaign = {};  // version 1 writes only the first 9 weapons and 7 ammo kinds
    ItemCounts deathmatch = {};
};

// The bytes of the file, little-endian, in file order.
std::vector<uint8_t> encode_level(const LevelFile& file);
// Reads and checks a file image; bytes after the records are not read. On failure returns false
// and puts a one-line reason (no name, no newline) in *error. Lights and puff emitters must lie
// within 400000 pixels; the start blocks are checked when the level is put in play.
bool decode_level(const uint8_t* data, size_t size, LevelFile* into, std::string* error);

// Makes a decoded file the level in play: what load_level does once the file is read and checked.
void use_level(LevelFile&& file);
// Reads the level file into `level`. On failure prints one line to the console and returns false,
// leaving `level` as it was: "Level file missing ! " for a file that does not open, a description
// of the damage otherwise.
bool load_level(const char* path);
// The starts of the first `players` players of the level in play must be floor blocks inside the
// grid; a start no player uses may lie anywhere. Otherwise prints one line to the console as
// load_level does ("Level file PATH is damaged: player 2 starts at block (x, y), which is
// solid"), keeps it as last_level_error() and returns false.
bool check_level_starts(int players);
// The line of the last failed load_level or check_level_starts (without the newline), "" after a
// successful load.
const char* last_level_error();
