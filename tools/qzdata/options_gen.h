// The options.cfg the game ships with: playable key sets, everything else at its initial value.
#pragma once

#include "game/core/options.h"

// The deathmatch level the shipped options name (a file directly in levs/).
constexpr char kDefaultDeathmatchLevel[] = "arena.lev";

GameOptions default_options();
