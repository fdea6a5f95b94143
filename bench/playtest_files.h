// The play-test program's view of a game directory: where it is, its episodes in play order and
// their level files.
#pragma once

#include <string>
#include <vector>

#include "game/world/level.h"

struct Episode {
    std::string name;
    std::vector<LevelFile> levels;  // level1.lev, level2.lev, ... as long as they run
};

// The given directory, else build/data, build/game or game when it holds levs/; "" when none.
std::string find_game_dir(const std::string& given);
// The episodes under dir/levs in the order the generator writes them, the rest after; false
// (with a message) when a level file does not load.
bool read_episodes(const std::string& dir, std::vector<Episode>* out);
