// A way into a level without the menus, for tests, benchmarks and development: the environment
// variable QZ_TEST_LEVEL = "1p:FILE", "2p:FILE" or "dm:FILE" (FILE a level of the game directory,
// such as levs\ep1\level1.lev) plays that level at once.
#pragma once

#include <string>

struct TestLevelRequest {
    bool two_players = false;
    bool deathmatch = false;
    std::string path;
};

// Reads "1p:", "2p:" or "dm:" and the path; false for anything else.
bool parse_test_level(const char* value, TestLevelRequest* out);
// Prepares the level as a new game would and plays it: players reset for a new game and for the
// level, enemies and crates placed, the in-game music, the game palette. The level's result stays
// in game_state.
void play_test_level(const TestLevelRequest& request);
// Called instead of the main menu: true if QZ_TEST_LEVEL is set and not empty (the level was
// played, or its problem reported), false otherwise.
bool run_test_entry();
