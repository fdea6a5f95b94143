// A level's objects at its start: the enemies of its roster and its crates placed on the block
// grid, and the lists of the previous level emptied.
#pragma once

#include "game/world/level.h"

// The enemy roster from level_info.enemies (at most 100, type by type).
void reset_enemies();
// True when an enemy may stand in cell (i, j): floor, and not within 30 pixels of the first
// `starts` starts.
bool enemy_cell_open(int i, int j, int starts);
// The cells inside the border ring an enemy may take, before any is placed.
int open_enemy_cells(int starts);
// Random cells for the roster, away from the border, walls, each other and the players' starts.
// An enemy that finds no cell within kMaxPlacementDraws draws is taken out of the roster
// (enemy_count shrinks), so the level can still be completed.
void place_enemies();
// Scatters the crates of `counts`; a crate that finds no free spot within kMaxPlacementDraws
// draws is left out.
void place_items(const ItemCounts& counts);
// The level's objects once the players stand at their starts: the enemies placed (or none), the
// projectile, effect, body-part and crate lists emptied, then the crates of `crates` placed, in the
// order whose random draws every level start makes.
void populate_level(bool with_enemies, const ItemCounts& crates);
// True when a corner of the size x size square at (x, y) is in a wall, or a player's top-left
// corner is closer than 50 pixels.
bool spot_blocked(int x, int y, int size);
