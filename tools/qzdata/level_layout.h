// The level maps of the game directory, laid out by a seeded generator: rooms, open yards and the
// corridors between them, then tiles, wall shadows, lamps, smoking vents and the two start blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/world/level.h"
#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/level_set_pieces.h"

enum class AreaKind { Room, Yard, Corridor };

struct Area {
    AreaKind kind = AreaKind::Room;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // interior blocks, x1 and y1 exclusive
    FloorStyle floor = floor_tiles::kConcrete;
    bool industrial = false;  // gets smoking vents
    int parent = -1;          // an annex: the room it widens into an L or a T
    bool pad = false;         // a landing pad: one player's start
};

// The set pieces that make an episode's place.
enum class Theme { None, Harbour, Outpost, Uptown };

struct LayoutStyle {
    int width = 40;
    int height = 40;
    uint32_t seed = 1;
    int rooms = 8;                  // rooms to try for
    int yards = 1;                  // open yards to try for
    int roomMin = 4, roomMax = 10;  // interior side of a room
    int yardMin = 10, yardMax = 16;
    int corridorWidth = 2;   // the widest corridor, 1..3
    int loopPercent = 30;    // chance of a second connection from an area, for circuits
    int pillarPercent = 30;  // cover in yards and large rooms
    int vents = 4;           // smoking vents to try for
    std::vector<FloorStyle> roomFloors = {floor_tiles::kConcrete};  // the rooms choose from these
    std::vector<FloorStyle> yardFloors = {floor_tiles::kDirt};
    FloorStyle corridorFloor = floor_tiles::kConcrete;
    int roomWall = wall_tiles::kBrick;  // wall materials
    int yardWall = wall_tiles::kRock;
    int cabinWall = -1;  // rooms with wooden floors get these walls; -1: the room walls
    int coverWall = -1;  // the cover in the yards (containers, crates, cars); -1: the yard walls
    bool tallWalls = false;  // long shadows
    bool industrial = true;  // rooms with concrete, metal or grating floors get vents
    bool symmetric = false;  // deathmatch arenas: the same seen from either start
    Theme theme = Theme::None;
    int borderWall = -1;   // the outer ring's material where it faces floor; -1: as the others
    int startMirror = -1;  // 1: the start pocket mirrored left to right; -1: by the seed
    int startQuarter =
        0;  // where the start pocket goes: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    std::vector<SetPieceKind> setPieces;  // what the title names, each placed once
    bool roadMarkings = false;            // lane lines and crossings on the streets
};

struct Layout {
    LevelFile file;           // size, blocks, starts, lights and emitters filled in
    std::vector<Area> areas;  // rooms, yards, corridor legs and the landing pads (Area::pad)
    std::vector<SetPieceKind> missingPieces;  // set pieces that found no place
};

Layout build_layout(const LayoutStyle& style);

// Empty when the level can be played; otherwise what is wrong with it, in one line: a solid
// border, both starts on floor with the 3 x 3 blocks around them free, every floor block
// reachable from the first start, room for the enemies and the crates. Counting the enemies' room
// installs the level as the game's.
std::string check_playable(const LevelFile& file);
