// A level file as the game takes it: checked, made the level in play, the players set at their
// starts, the enemies and crates placed.
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "game/world/weapons.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    build_trig_tables();
    init_bullet_types();
    // A refused start prints its line, as the game does; libFuzzer reports on stderr.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LevelFile file;
    std::string error;
    if (!decode_level(data, size, &file, &error)) return 0;
    use_level(std::move(file));
    reset_game_state();
    reset_players();
    // One player or two, as the game may be started.
    game_state.player_count = 1 + static_cast<int>(size & 1);
    game_state.two_players = game_state.player_count == 2;
    // The game plays a level only when the starts of its players are usable.
    if (!check_level_starts(game_state.player_count)) return 0;
    qz_srand(static_cast<unsigned>(size));
    for (int i = 0; i < game_state.player_count; ++i) start_level_player(players[i]);
    reset_enemies();
    place_enemies();
    clear_body_parts();
    clear_effects();
    clear_bullets();
    clear_items();
    place_items((size & 2) ? level.deathmatch_items : level.campaign_items);
    return 0;
}
