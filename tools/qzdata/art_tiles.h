// The floor, wall and shadow sheets (floor1.kvp, walls1.kvp, shadows.kvp) and the tile numbers
// level makers pick from them.
#pragma once

#include "tools/qzdata/art_canvas.h"

// Floor tiles (floor1.kvp). Each style is a run of variants that tile seamlessly with each other
// and with themselves in every direction; the first variant of a run is the plainest.
struct FloorStyle {
    int first;
    int count;
};
namespace floor_tiles {
constexpr FloorStyle kConcrete{0, 8};
constexpr FloorStyle kConcreteCracked{8, 4};
constexpr int kConcreteLineHorizontal = 12;  // a yellow line along the middle, left to right
constexpr int kConcreteLineVertical = 13;    // the same, top to bottom
constexpr int kConcreteDrain = 14;
constexpr int kConcreteOil = 15;
constexpr FloorStyle kTiles{16, 8};         // white ceramic tiles
constexpr FloorStyle kTilesChecker{24, 4};  // black and white
constexpr FloorStyle kTilesGreen{28, 4};
constexpr FloorStyle kMetalTread{32, 8};
constexpr FloorStyle kMetalPanel{40, 4};   // riveted plates
constexpr FloorStyle kMetalHazard{44, 4};  // yellow and black stripes
constexpr FloorStyle kGrating{48, 8};
constexpr FloorStyle kIndustrial{56, 8};  // dark worn plate
constexpr FloorStyle kDirt{64, 10};
constexpr FloorStyle kGravel{74, 6};
constexpr FloorStyle kGrass{80, 10};
constexpr FloorStyle kGrassFlowers{90, 6};
constexpr FloorStyle kCarpetRed{96, 8};
constexpr FloorStyle kCarpetPurple{104, 8};
constexpr FloorStyle kWood{112, 8};  // planks
constexpr FloorStyle kParquet{120, 8};
constexpr FloorStyle kSand{128, 8};
constexpr FloorStyle kAsphalt{136, 8};
// Road markings on asphalt: a white dash along the middle (also a parking bay's line), and the
// stripes of a crossing, running along a horizontal or a vertical street.
constexpr int kRoadLineHorizontal = 144;
constexpr int kRoadLineVertical = 145;
constexpr int kCrossingHorizontalStreet = 146;
constexpr int kCrossingVerticalStreet = 147;
constexpr FloorStyle kRubble{148, 4};
constexpr FloorStyle kMossyStone{152, 4};
constexpr FloorStyle kStoneSlabs{156, 4};
}  // namespace floor_tiles

// Wall tiles (walls1.kvp): ten materials of 16 tiles each. The tile of a wall block is
// material × 16 + open, where open has bit 0 set when the block to the north is floor, bit 1
// east, bit 2 south, bit 3 west. A tall wall shows a dark roof with its face only on the sides
// open to floor; the low ones (sandbags, fences, containers, cars, water) show their top whole.
namespace wall_tiles {
constexpr int kBrick = 0;
constexpr int kConcrete = 1;
constexpr int kMetal = 2;
constexpr int kWood = 3;
constexpr int kRock = 4;
constexpr int kBrickDark = 5;
constexpr int kBunker = 6;  // concrete panels
constexpr int kMetalRusty = 7;
constexpr int kSandbags = 8;
constexpr int kWater = 9;  // harbour basins: solid, drawn as water with a quay edge
constexpr int kOpenNorth = 1, kOpenEast = 2, kOpenSouth = 4, kOpenWest = 8;
constexpr int tile(int material, int open) { return material * 16 + (open & 15); }
}  // namespace wall_tiles

// Shadow tiles (shadows.kvp). Light falls from the north-west, so walls shade the floor blocks
// to their east and south. A floor block's shadow number is the tile + 1 (0 = none).
namespace shadow_tiles {
constexpr int kWest = 0;        // wall to the west and north-west: strip along the west side
constexpr int kNorth = 1;       // wall to the north and north-west: strip along the north side
constexpr int kNorthWest = 2;   // walls to the west and north: both strips
constexpr int kFigureBlob = 3;  // the soft round shadow under figures
constexpr int kWestOnly = 4;    // wall to the west, none north-west: the strip starts lower
constexpr int kNorthOnly = 5;   // wall to the north, none north-west: the strip starts further east
constexpr int kCorner = 6;      // only the north-west diagonal is wall: a square in the corner
constexpr int kLargeBlob = 7;   // a wider figure shadow
constexpr int kLong = 8;  // tiles 8..13: 0, 1, 2, 4, 5, 6 with the longer shadows of tall walls
constexpr int kLongWest = 8, kLongNorth = 9, kLongNorthWest = 10, kLongWestOnly = 11,
              kLongNorthOnly = 12, kLongCorner = 13;
constexpr int kFullShade = 15;  // an even shade over the whole block
// The shadow tile for a floor block from its west, north and north-west neighbours (-1 = none).
int for_neighbours(bool wall_west, bool wall_north, bool wall_north_west, bool tall = false);
}  // namespace shadow_tiles

Canvas make_floor_sheet();
Canvas make_wall_sheet();
Canvas make_shadow_sheet();
