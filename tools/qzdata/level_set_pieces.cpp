#include "tools/qzdata/level_set_pieces.h"

#include <cstddef>
#include <iterator>

namespace {

using namespace floor_tiles;
namespace wt = wall_tiles;

constexpr FloorStyle kHostFloor{0, 0};

PieceKey wall(char symbol, int material) { return {symbol, true, material, kHostFloor}; }
PieceKey floor(char symbol, FloorStyle style) { return {symbol, false, -1, style}; }
FloorStyle single(int tile) { return {tile, 1}; }

// Doors are two blocks wide wherever a figure has to find them in a hurry.
const SetPiece kPieces[] = {
    // CraneFootings: the two legs of a quay crane, standing on the edge over the water, and the
    // steel plate of its track between them.
    {{"X,,,X"}, {floor(',', kMetalTread), wall('X', wt::kMetal)}, PieceHost::Quay},
    // Warehouse: a shed whose front has two loading bays, recesses with a door at the back and
    // bollards beside them (spaced so that no two frame a crane's track); the front faces the quay.
    {{
         "###########",
         "#.........#",
         "#.........#",
         "#.........#",
         "###..#..###",
         "##,,,#,,,##",
         "o    o    o",
     },
     {floor('.', kIndustrial), floor(',', kMetalHazard), wall('#', wt::kConcrete),
      wall('o', wt::kMetal)},
     PieceHost::Quayside},
    // ColdRooms: a block of small cold rooms off an aisle open at both ends.
    {{
         "#############",
         "#,,,#,,,#,,,#",
         "#,,,#,,,#,,,#",
         "##,,##,,##,,#",
         ".............",
         ".............",
         "##,,##,,##,,#",
         "#,,,#,,,#,,,#",
         "#############",
     },
     {floor('.', kMetalTread), floor(',', kTilesGreen), wall('#', wt::kMetal)}},
    // ContainerStack: containers two high and closely packed, with narrow alleys.
    {{
         "oo.XXX.oo",
         "oo.XXX.oo",
         ".........",
         "XXX.oo.XX",
         "XXX.oo.XX",
     },
     {floor('.', kConcrete), wall('o', wt::kMetalRusty), wall('X', wt::kMetal)}},
    // CustomsHall: a tiled hall split by a row of counters.
    {{
         "#####...#####",
         "#,,,,,,,,,,,#",
         "#,,,,,,,,,,,#",
         "#ww,www,www,#",
         "#...........#",
         "#...........#",
         "#...........#",
         "######..#####",
     },
     {floor('.', kTiles), floor(',', kTilesChecker), wall('#', wt::kBrickDark),
      wall('w', wt::kWood)}},
    // HarbourOffice: the harbour master's office looking out over the quay.
    {{
         "#########",
         "#.......#",
         "#.w...w.#",
         "#.w...w.#",
         "#.......#",
         "###..####",
     },
     {floor('.', kParquet), wall('#', wt::kBrick), wall('w', wt::kMetal)},
     PieceHost::Quayside},
    // LandingZone: a helicopter pad in the clearing, hazard paint and a big H.
    {{
         "hhhhhhhhh",
         "h.......h",
         "h.h...h.h",
         "h.h...h.h",
         "h.hhhhh.h",
         "h.h...h.h",
         "h.h...h.h",
         "h.......h",
         "hhhhhhhhh",
     },
     {floor('.', kConcrete), floor('h', kMetalHazard)}},
    // RadioHut: a wooden hut and its mast on a painted footing.
    {{
         "........",
         ".######.",
         ".#,,,,#.",
         ".#,,,,#.",
         ".##,,##.",
         "........",
         "..hhh...",
         "..hXh...",
         "..hhh...",
     },
     {floor('.', kDirt), floor(',', kWood), floor('h', kMetalHazard), wall('#', wt::kWood),
      wall('X', wt::kMetal)}},
    // CrateStack: supply crates stacked in blocks with gaps to squeeze through.
    {{
         "oo.oo.oo",
         "oo.oo.oo",
         "........",
         "o.ooo.oo",
         "o.ooo.oo",
     },
     {floor('.', kDirt), wall('o', wt::kWood)}},
    // LongHuts: two long barrack huts facing each other across a path.
    {{
         "############",
         "#,,,,,,,,,,#",
         "#,,,,,,,,,,#",
         "####,,######",
         "............",
         "######,,####",
         "#,,,,,,,,,,#",
         "#,,,,,,,,,,#",
         "############",
     },
     {floor('.', kDirt), floor(',', kWood), wall('#', wt::kWood)}},
    // FuelTanks: two round tanks.
    {{
         ".XX...XX.",
         "XXXX.XXXX",
         "XXXX.XXXX",
         ".XX...XX.",
     },
     {floor('.', kConcrete), wall('X', wt::kMetal)}},
    // OfficersClub: carpet, a bar and tables behind brick walls.
    {{
         "###########",
         "#,,,,,,,,,#",
         "#,w,,,,,w,#",
         "#,,,,,,,,,#",
         "#wwww,,,w,#",
         "#.........#",
         "####..#####",
     },
     {floor('.', kParquet), floor(',', kCarpetRed), wall('#', wt::kBrick), wall('w', wt::kWood)}},
    // BunkerLine: three bunkers with firing slits in front, sandbags between them; cast concrete,
    // lighter than the panels of the rock round them.
    {{
         "##.#.##SSSS##.#.##SSSS##.#.##",
         "#.....#    #.....#    #.....#",
         "#.....#    #.....#    #.....#",
         "###..##    ###..##    ###..##",
     },
     {floor('.', kMetalPanel), wall('#', wt::kConcrete), wall('S', wt::kSandbags)}},
    // FencedCompound: a fence with two gates round a hut and sandbags.
    {{
         "FFFFFFF..FFFFFF",
         "F.............F",
         "F.#######.....F",
         "F.#,,,,,#..S..F",
         "F.#,,,,,#..S..F",
         "F.###,,##..S..F",
         "F.............F",
         "F.....SSSS....F",
         "F.............F",
         "FFFFFF..FFFFFFF",
     },
     {floor('.', kDirt), floor(',', kMetalPanel), wall('F', wt::kWood), wall('#', wt::kBunker),
      wall('S', wt::kSandbags)}},
    // Vault: thick steel walls, one door and the deposit boxes, behind the bank's counters.
    {{
         "XXXXXXXXXXX",
         "XXXXXXXXXXX",
         "XX,,,,,,,XX",
         "XX,o,,,o,XX",
         "XX,,,,,,,XX",
         "XXXX,,XXXXX",
         "...........",
         ".wwww.wwww.",
         "...........",
     },
     {floor('.', kTilesChecker), floor(',', kMetalPanel), wall('X', wt::kMetal),
      wall('o', wt::kMetalRusty), wall('w', wt::kWood)}},
    // DanceFloor: a checkered floor in a club with steel bars on either side of the door (wood
    // would vanish into the parquet).
    {{
         "####...####",
         "#.........#",
         "#.,,,,,,,.#",
         "#.,,,,,,,.#",
         "#.,,,,,,,.#",
         "#.,,,,,,,.#",
         "#.........#",
         "#www...www#",
         "####...####",
     },
     {floor('.', kParquet), floor(',', kTilesChecker), wall('#', wt::kBrickDark),
      wall('w', wt::kMetal)}},
    // ParkingBays: two rows of cars in marked bays, back to back with a lane between.
    {{
         "|C|C|C|C|C|",
         "|C|C|C|C|C|",
         "...........",
         "...........",
         "|C|C|C|C|C|",
         "|C|C|C|C|C|",
     },
     {floor('.', kAsphalt), floor('|', single(kRoadLineVertical)), wall('C', wt::kMetal)}},
    // Courtyard: a lawn inside a colonnade, gates in the middle of two sides.
    {{
         "#####...#####",
         "#...........#",
         "#.X...X...X.#",
         "#...,,,,,...#",
         "#.X.,,,,,.X.#",
         "#...,,,,,...#",
         "#.X...X...X.#",
         "#...........#",
         "#####...#####",
     },
     {floor('.', kStoneSlabs), floor(',', kGrass), wall('#', wt::kBrickDark),
      wall('X', wt::kConcrete)}},
    // RoofTerrace: the penthouse's rooms opening onto a terrace with a pool and planters.
    {{
         "##############",
         "#,,,,,#......#",
         "#,,,,,#.WWWW.#",
         "#,,,,,,.WWWW.#",
         "#,,,,,,......#",
         "#,,,,,#.p..p..",
         "#######.......",
     },
     {floor('.', kStoneSlabs), floor(',', kParquet), wall('#', wt::kBrickDark),
      wall('W', wt::kWater), wall('p', wt::kSandbags)}},
    // Hideout: the smugglers' den, a yard walled in by containers with one narrow way in
    // between two of them, their goods stacked inside.
    {{
         "ooooXXXXooo",
         "o,,,,,,,,,o",
         "o,ww,,,ww,o",
         "o,ww,,,ww,o",
         "o,,,,,,,,,o",
         "ooooo,XXXXX",
     },
     {floor(',', kConcreteCracked), wall('o', wt::kMetalRusty), wall('X', wt::kMetal),
      wall('w', wt::kWood)}},
};

}  // namespace

static_assert(std::size(kPieces) == static_cast<size_t>(SetPieceKind::Hideout) + 1,
              "a map for every kind of set piece");

const SetPiece& set_piece(SetPieceKind kind) { return kPieces[static_cast<int>(kind)]; }

const PieceKey* piece_key(const SetPiece& piece, char symbol) {
    for (const PieceKey& k : piece.keys)
        if (k.symbol == symbol) return &k;
    return nullptr;
}
