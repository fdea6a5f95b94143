// The levels the game ships: three campaign episodes in levs/<episode>/level<n>.lev and the
// deathmatch arenas directly in levs/.
#pragma once

#include <string>
#include <vector>

#include "game/world/level.h"
#include "tools/qzdata/level_layout.h"

struct LevelPlan {
    std::string file;   // "level1.lev", "arena.lev"
    std::string title;  // at most 19 characters
    int version = 2;
    LayoutStyle style;
    int enemies[7] = {};
    ItemCounts campaign = {};
    ItemCounts deathmatch = {};
    int playedSeconds = 0;  // the play-test bot's median time to finish; 0: not measured
};

struct EpisodePlan {
    std::string directory;  // under levs/; "" for the deathmatch levels
    std::vector<LevelPlan> levels;
};

// The episodes in play order, then the deathmatch levels (directory "").
std::vector<EpisodePlan> level_plans();

// The finished level of a plan: laid out, checked, with its title, enemies, crates and time
// limit. If the layout of the plan's seed is not playable the next seeds are tried; false only if
// none of them is, with the reason in *error.
bool make_level(const LevelPlan& plan, LevelFile* out, std::string* error);

// The time limit in seconds, rounded up to ten: with the play-test bot's median time to finish
// the level, 1.5 times that; otherwise walking the floor once and fighting every enemy.
int level_time_limit(const LevelFile& file, int played_seconds = 0);
// The energy crates of a campaign level: three for every five of its roster, rounded.
int campaign_energy_crates(int roster);
