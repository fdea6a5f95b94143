/*
 * Loads a level file into the game's global state and measures how exposed player 1's start is,
 * using the game's own placement and sight code. Each measurement installs the file first, so the
 * level that was loaded is replaced. The sight tests then stand player 1 on the start and put
 * enemies on the map, either one on each open block or a whole drawn placement at a time.
 */
#include "tools/qzdata/level_safety.h"

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/world/enemies.h"
#include "game/world/level_population.h"
#include "game/world/player.h"

namespace {

void stand_player_one_on_start() {
    game_state.player_count = 1;
    game_state.two_players = false;
    game_state.deathmatch = false;
    Player& p = players[0];
    p.x = 20.0f * level.start_x[0];
    p.y = 20.0f * level.start_y[0];
    p.deadCount = 0;
}

// Whether enemy k, turned toward player 1, sees the start box.
bool sees_start(Enemy& e) {
    // Uses the stored angle to player 1, so update_enemy_aim has to run after the enemy is
    // positioned and before this.
    e.angle = e.targetAngle = e.angleToPlayer[0];
    enemy_vision(e);
    return e.seesPlayer[0] != 0;
}

}  // namespace

void install_level(const LevelFile& file) {
    build_trig_tables();
    reset_level();
    level.level_version = file.version;
    level.map_width = file.width;
    level.map_height = file.height;
    level.blocks = file.blocks;
    for (int s = 0; s < 2; ++s) {
        level.start_x[s] = file.start_x[s];
        level.start_y[s] = file.start_y[s];
    }
    level.level_info = file.info;
    level.campaign_items = file.campaign;
    level.deathmatch_items = file.deathmatch;
}

int sighted_start_cells(const LevelFile& file) {
    install_level(file);
    stand_player_one_on_start();
    int sighted = 0;
    for (int j = 1; j < file.height - 1; ++j)
        for (int i = 1; i < file.width - 1; ++i) {
            if (!enemy_cell_open(i, j, 1)) continue;
            clear_enemies();
            enemy_count = 1;
            // Block 3 gives 55, five units less than the 60 a start on block 3 gets.
            enemies[0].x = static_cast<float>(20 * i - 5);
            enemies[0].y = static_cast<float>(20 * j - 5);
            enemies[0].health = 1;
            update_enemy_aim();
            sighted += sees_start(enemies[0]);
        }
    clear_enemies();
    return sighted;
}

int placeable_cells(const LevelFile& file, int starts) {
    install_level(file);
    return open_enemy_cells(starts);
}

double sighted_start_share(const LevelFile& file, int placements) {
    install_level(file);
    stand_player_one_on_start();
    int seen = 0;
    // One stream, as in play, where a level's placement follows whatever was drawn before it:
    // the first draws after seeds 1, 2, 3... lie close together and would sample a few columns.
    qz_srand(1);
    for (int n = 1; n <= placements; ++n) {
        reset_enemies();
        place_enemies();
        update_enemy_aim();
        bool any = false;
        // Stops at the first enemy with a view, so a placement counts once however many see the
        // start.
        for (int k = 0; k < enemy_count && !any; ++k) any = sees_start(enemies[k]);
        seen += any;
    }
    clear_enemies();
    // The cast keeps the fraction: 3 of 200 gives 0.015. Zero or negative placements give 0.0
    // without dividing.
    return placements > 0 ? static_cast<double>(seen) / placements : 0.0;
}
