// The tile numbers the levels use in floor1.kvp, walls1.kvp and shadows.kvp (agreed with the
// picture generator: one material per sheet row of 16 tiles).
#pragma once

constexpr int kTilesPerRow = 16;

// Floor rows; every tile of a row tiles with every other of the same row.
enum FloorRow {
    kFloorConcrete = 0,
    kFloorTiles = 1,
    kFloorMetal = 2,
    kFloorGrating = 3,
    kFloorDirt = 4,
    kFloorGrass = 5,
    kFloorCarpet = 6,
    kFloorWood = 7,
};
// Row 8 holds the special floors.
constexpr int kFloorVent = 8 * kTilesPerRow + 0;   // the grille a smoking vent stands on
constexpr int kFloorDrain = 8 * kTilesPerRow + 1;  // a manhole cover

// Wall rows; the column is the mask of the tile's sides that face floor.
enum WallRow {
    kWallBrick = 0,
    kWallConcrete = 1,
    kWallMetal = 2,
    kWallWood = 3,
    kWallRock = 4,
};
constexpr int kWallOpenNorth = 1, kWallOpenEast = 2, kWallOpenSouth = 4, kWallOpenWest = 8;

// Shadow tiles (a block's shadow field is the tile + 1). The light falls from the north-west, so
// walls darken the floor to their east and south.
constexpr int kShadowEast = 0;        // wall to the west (and north-west): strip along the west edge
constexpr int kShadowSouth = 1;       // wall to the north (and north-west): strip along the north edge
constexpr int kShadowInner = 2;       // walls west and north: both strips
constexpr int kShadowOuter = 4;       // only the north-west block is wall: the top-left corner
constexpr int kShadowEastStart = 5;   // wall west, floor north-west: the strip starts with a slant
constexpr int kShadowSouthStart = 6;  // wall north, floor north-west: the strip starts with a slant
