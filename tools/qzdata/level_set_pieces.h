// Hand-shaped set pieces: the things a level's title names (crane footings on the quay,
// warehouses with loading bays, cold rooms, bunkers, a vault...) as small character maps, which
// the layout stamps into open ground or carves into the rock and joins to the rest.
#pragma once

#include <vector>

#include "tools/qzdata/art_tiles.h"

enum class SetPieceKind {
    CraneFootings,
    Warehouse,
    ColdRooms,
    ContainerStack,
    CustomsHall,
    HarbourOffice,
    LandingZone,
    RadioHut,
    CrateStack,
    LongHuts,
    FuelTanks,
    OfficersClub,
    BunkerLine,
    FencedCompound,
    Vault,
    DanceFloor,
    ParkingBays,
    Courtyard,
    RoofTerrace,
    Hideout,
};

// Where a piece goes.
enum class PieceHost {
    Open,      // inside open floor with a block of floor round it, else carved into the rock
    Quay,      // on the quay's row along the water (one row high)
    Quayside,  // on land, its last row against the quay; turned over when the water is above
};

// What a symbol of the map stands for. A symbol without a key (' ') keeps the floor that is
// there, or becomes the piece's first floor where it was rock.
struct PieceKey {
    char symbol;
    bool wall;
    int material;      // wall_tiles material of a wall
    FloorStyle floor;  // of a floor
};

struct SetPiece {
    std::vector<const char*> rows;  // top to bottom, all of one length
    std::vector<PieceKey> keys;     // the first floor key is the piece's own floor
    PieceHost host = PieceHost::Open;
};

const SetPiece& set_piece(SetPieceKind kind);
// The key of a symbol, or nullptr for ' '.
const PieceKey* piece_key(const SetPiece& piece, char symbol);
