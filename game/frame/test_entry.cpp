/*
 * Turns the QZ_TEST_LEVEL value into a request, loads and checks the level it names, then plays it
 * from reset players. run_test_entry sets the order: play_test_level does no loading itself, so
 * the level must already be in place. Mode and flags travel through the shared game_state.
 */
#include "game/frame/test_entry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/screen.h"
#include "game/frame/frame_loop.h"
#include "game/frame/game_flow.h"
#include "game/graphics/video.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/recording.h"
#include "platform/platform.h"

bool parse_test_level(const char* value, TestLevelRequest* out) {
    // Four characters at least, so value[2] is readable and the path not empty: "1p:" fails,
    // "1p:a" passes.
    if (!value || std::strlen(value) < 4 || value[2] != ':') return false;
    TestLevelRequest r;
    if (std::strncmp(value, "1p", 2) == 0) {
    } else if (std::strncmp(value, "2p", 2) == 0) {
        r.two_players = true;
    } else if (std::strncmp(value, "dm", 2) == 0) {
        r.two_players = true;
        r.deathmatch = true;
    } else {
        return false;
    }
    r.path = value + 3;
    *out = r;
    return true;
}

void play_test_level(const TestLevelRequest& request) {
    GameState& g = game_state;
    g.two_players = request.two_players;
    g.deathmatch = request.deathmatch;
    g.player_count = g.two_players ? 2 : 1;
    g.level_index = 0;
    g.game_ended = false;
    g.quit_to_menu = false;
    assign_keys();
    reset_players_for_game();
    if (options.darkness) allocate_visibility_maps();
    // Recorded before prepare_level populates the level, because a replay restores this state and
    // then runs prepare_level itself.
    record_level_start(request.path);
    prepare_level();
    play_level();
    if (options.darkness) free_visibility_maps();
    wave_out(screen_buffer, palette);
    set_palette(palette, 0);
    std::memset(video_memory(), 0, kScreenBytes);
}

bool run_test_entry() {
    const char* value = std::getenv("QZ_TEST_LEVEL");
    if (!value || !*value) return false;
    TestLevelRequest request;
    if (!parse_test_level(value, &request)) {
        std::fprintf(stderr, "QZ_TEST_LEVEL must be 1p:FILE, 2p:FILE or dm:FILE, not \"%s\"\n",
                     value);
        // Still true, so run_program skips the main menu and goes on to shut down.
        return true;
    }
    if (!load_level(request.path.c_str()) || !check_level_starts(request.two_players ? 2 : 1)) {
        std::fprintf(stderr, "QZ_TEST_LEVEL: %s: %s\n", request.path.c_str(), last_level_error());
        return true;
    }
    play_test_level(request);
    return true;
}
