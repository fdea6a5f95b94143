// How safe a level's starts are, judged with the game's own placement and sight rules: an enemy
// turns within the first seconds, so its facing does not count, only whether its sight ray
// reaches the player's start box.
#pragma once

#include "game/world/level.h"

// Makes `file` the game's level (overwrites the world's level, players and enemies).
void install_level(const LevelFile& file);
// The floor blocks place_enemies may use in a one-player game from which an enemy's sight ray
// reaches player 1's start box.
int sighted_start_cells(const LevelFile& file);
// The floor blocks place_enemies may use with the first `starts` players in the game (floor inside
// the border ring, away from their starts); installs `file`. It picks among them uniformly, so with
// one of them in sight of the start an enemy is in sight in about enemies / placeable_cells of the
// placements.
int placeable_cells(const LevelFile& file, int starts = 1);
// Of `placements` one-player placements drawn one after another from seed 1, the share in
// which some enemy's sight ray reaches player 1's start box.
double sighted_start_share(const LevelFile& file, int placements);
