// Every level the generator ships loads, populates and plays for a while without a fault.
#include <algorithm>
#include <filesystem>

#include "game/world/world_frame.h"
#include "tests/world/world_fixture.h"
#include "tools/qzdata/generators.h"

namespace {

class ShippedLevelsTest : public WorldTest {};

TEST_F(ShippedLevelsTest, LoadPopulateAndRun) {
    ASSERT_TRUE(generate_levels(dir_));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_ + "/levs"))
        if (entry.path().extension() == ".lev") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    // An empty or half-written directory would let the loop below pass without checking much, so
    // the file count is asserted first.
    ASSERT_GE(files.size(), 15u);
    int version1 = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(load_level(file.c_str())) << last_level_error();
        // The comparison adds 0 or 1, so the final check proves that at least one version 1 file
        // was read.
        version1 += level.level_version == 1;
        // Loose levels directly in levs/ are the deathmatch arenas.
        const bool deathmatch = std::filesystem::path(file).parent_path().filename() == "levs";
        // Mode and player count are set on the reset state and before the player resets, so those
        // run for the right game type.
        reset_game_state();
        game_state.deathmatch = deathmatch;
        game_state.two_players = deathmatch;
        game_state.player_count = deathmatch ? 2 : 1;
        reset_players_for_game();
        // The maps are indexed by level.map_width, so they are allocated again after each load.
        allocate_visibility_maps();
        reset_players_for_level();
        for (int i = 0; i < game_state.player_count; ++i) {
            // Blocks are 20 pixels wide: x = 100 gives column 5. The start block and its lower
            // right neighbour must be open.
            const int bx = static_cast<int>(players[i].x) / 20;
            const int by = static_cast<int>(players[i].y) / 20;
            EXPECT_FALSE(block_solid(bx, by) || block_solid(bx + 1, by + 1)) << "start of " << i;
        }
        int wanted = 0;
        for (int t = 0; t < 7; ++t) wanted += level.level_info.enemies[t];
        reset_enemies();
        place_enemies();
        // A level may ask for more enemies than the list holds; the surplus is not placed.
        EXPECT_EQ(enemy_count, std::min(wanted, kMaxEnemies));
        clear_bullets();
        clear_effects();
        clear_body_parts();
        clear_items();
        place_items(deathmatch ? level.deathmatch_items : level.campaign_items);
        int crates = 0;
        for (const Item& it : items) crates += it.active;
        EXPECT_GT(crates, 0);
        EXPECT_GT(level.level_info.time_limit, 0);
        // Nothing is asserted per frame: the run passes by getting through 200 frames.
        for (int frame = 0; frame < 200; ++frame) simulate_frame();
    }
    EXPECT_GE(version1, 1);
}

}  // namespace
