// The floor, wall and shadow sheets (floor1.kvp, walls1.kvp, shadows.kvp) and the tile numbers
// level makers pick from them.
#pragma once

#include "tools/qzdata/art_canvas.h"

// What a floor is (floor1.kvp): the roles the level generator gives its rooms, yards, corridors and
// set pieces. The tiles a role wears depend on the episode (episode_floor); `first` and `count`
// here only tell the roles apart.
struct FloorStyle {
    int first;
    int count;
};
namespace floor_tiles {
constexpr FloorStyle kConcrete{0, 8};
constexpr FloorStyle kConcreteCracked{8, 4};
constexpr FloorStyle kTiles{16, 8};
constexpr FloorStyle kTilesChecker{24, 4};
constexpr FloorStyle kTilesGreen{28, 4};
constexpr FloorStyle kMetalTread{32, 8};
constexpr FloorStyle kMetalPanel{40, 4};
constexpr FloorStyle kMetalHazard{44, 4};
constexpr FloorStyle kGrating{48, 8};
constexpr FloorStyle kIndustrial{56, 8};
constexpr FloorStyle kDirt{64, 10};
constexpr FloorStyle kGravel{74, 6};
constexpr FloorStyle kGrass{80, 10};
constexpr FloorStyle kGrassFlowers{90, 6};
constexpr FloorStyle kCarpetRed{96, 8};
constexpr FloorStyle kCarpetPurple{104, 8};
constexpr FloorStyle kWood{112, 8};
constexpr FloorStyle kParquet{120, 8};
constexpr FloorStyle kSand{128, 8};
constexpr FloorStyle kAsphalt{136, 8};
// Marks by role, as single-tile styles {id, 1}: episode_floor gives each look's own.
constexpr int kConcreteLineHorizontal = 12;  // a yellow line along the middle, left to right
constexpr int kConcreteLineVertical = 13;    // the same, top to bottom
constexpr int kConcreteDrain = 14;
constexpr int kConcreteOil = 15;
constexpr int kRoadLineHorizontal = 144;
constexpr int kRoadLineVertical = 145;
constexpr int kCrossingHorizontalStreet = 146;
constexpr int kCrossingVerticalStreet = 147;
constexpr FloorStyle kRubble{148, 4};
constexpr FloorStyle kMossyStone{152, 4};
constexpr FloorStyle kStoneSlabs{156, 4};
}  // namespace floor_tiles

// The looks of the sheets: one per episode, and the plain one of the loose deathmatch levels.
// The numbers are those of the generator's Theme.
enum class TileLook { Plain = 0, Harbour = 1, Outpost = 2, Uptown = 3 };

// The marks and fittings a look paints on its floors.
enum class FloorMark {
    LineHorizontal,  // a painted line along the middle, left to right
    LineVertical,
    Drain,    // the grille of a smoking vent outdoors
    Grating,  // the same indoors
    Oil,
    RoadLineHorizontal,  // a white dash on asphalt (also a parking bay's line)
    RoadLineVertical,
    CrossingHorizontalStreet,  // the stripes of a crossing on a street running left to right
    CrossingVerticalStreet,
};

// The tiles a floor role wears in a look: `count` variants from `first`, the first plainest. A
// mark's role ({kRoadLineVertical, 1} and the like) wears the look's one tile of that mark.
FloorStyle episode_floor(TileLook look, FloorStyle role);
// The same floor with the fixture of a lamp drawn on it (a lamp post, a ceiling light, a
// lantern): where a level light stands.
int lamp_floor(TileLook look, FloorStyle role);
// A mark's tile in a look, on the look's plain floor of that kind.
int floor_mark(TileLook look, FloorMark mark);

// Wall tiles (walls1.kvp): ten rows of 16 tiles, each row one material seen from above. The tile
// of a wall block is row × 16 + open, where open has bit 0 set when the block to the north is
// floor, bit 1 east, bit 2 south, bit 3 west. A tall wall shows a calm roof with a lit rim where it
// meets floor and a darker face toward the bottom of the screen; a low one (containers, sandbags,
// cars, water) shows its top whole. The generator names walls by role; the row a role wears
// depends on the look (episode_wall_row).
namespace wall_tiles {
// Roles.
constexpr int kBrick = 0;
constexpr int kConcrete = 1;
constexpr int kMetal = 2;
constexpr int kWood = 3;
constexpr int kRock = 4;
constexpr int kBrickDark = 5;
constexpr int kBunker = 6;
constexpr int kMetalRusty = 7;
constexpr int kSandbags = 8;
constexpr int kWater = 9;  // harbour basins: solid, drawn as water with a quay edge
// Rows of the sheet.
constexpr int kShedRoof = 0;    // harbour: corrugated sheet over warehouses and sheds
constexpr int kContainer = 1;   // harbour: ribbed container tops (low)
constexpr int kSteel = 2;       // harbour: crane legs, bollards, cold-store plate
constexpr int kWaterRow = 3;    // harbour basins (low)
constexpr int kBunkerSlab = 4;  // outpost: bunker concrete
constexpr int kThatch = 5;      // outpost: huts and the log fence
constexpr int kSandbagRow = 6;  // outpost: sandbag tops (low)
constexpr int kFlatRoof = 7;    // uptown: gravel roof behind a brick parapet
constexpr int kSlabRoof = 8;    // uptown: office slabs
constexpr int kCarRoof = 9;     // uptown: parked cars and partitions (low)
constexpr int kOpenNorth = 1, kOpenEast = 2, kOpenSouth = 4, kOpenWest = 8;
constexpr int tile(int row, int open) { return row * 16 + (open & 15); }
}  // namespace wall_tiles

// The sheet row a wall role wears in a look.
int episode_wall_row(TileLook look, int role);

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
