// A known world for the simulation tests: trig tables, projectile table, empty lists, and small
// levels drawn as text ('#' wall, '.' floor, '1' / '2' the players' start blocks).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/sound_effects.h"
#include "game/graphics/text.h"
#include "game/input/keyboard.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/firing.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"
#include "game/world/world_sound.h"
#include "sound/kit/kit_log.h"
#include "tests/support/test_support.h"

// Rows must be non-empty and equally long, since the width is taken from the first one. Blocks are
// stored row by row, so block (i, j) has index j * width + i.
inline LevelFile level_from_rows(const std::vector<std::string>& rows, int version = 2) {
    LevelFile f;
    f.version = version;
    f.height = static_cast<int>(rows.size());
    f.width = static_cast<int>(rows[0].size());
    for (int j = 0; j < f.height; ++j) {
        for (int i = 0; i < f.width; ++i) {
            const char c = rows[j][i];
            // Only '#' makes a wall; start marks and any other character become floor, so a marked
            // start can be stood on.
            f.blocks.push_back(Block{c == '#' ? 1 : 0, c == '#' ? 5 : 3, 0});
            if (c == '1' || c == '2') {
                // '1' and '2' become indices 0 and 1. If a mark occurs twice, the later one in
                // reading order wins.
                f.start_x[c - '1'] = i;
                f.start_y[c - '1'] = j;
            }
        }
    }
    // A start the rows do not mark goes on the first floor block, as a level needs.
    for (int s = 0; s < 2; ++s) {
        const bool marked = std::any_of(rows.begin(), rows.end(), [s](const std::string& row) {
            return row.find(static_cast<char>('1' + s)) != std::string::npos;
        });
        if (marked) continue;
        // Needs at least one floor block. In a 30 x 30 open room the first is index 31, giving
        // column 1 and row 1; two unmarked players share it.
        size_t floor = 0;
        while (floor < f.blocks.size() && f.blocks[floor].type != 0) ++floor;
        f.start_x[s] = static_cast<int32_t>(floor % f.width);
        f.start_y[s] = static_cast<int32_t>(floor / f.width);
    }
    std::strcpy(f.info.title, "fixture");
    f.info.time_limit = 120;
    return f;
}

// An open room of w x h blocks with a wall border.
inline std::vector<std::string> open_room(int w, int h) {
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int i = 0; i < w; ++i) rows[0][i] = rows[h - 1][i] = '#';
    for (int j = 0; j < h; ++j) rows[j][0] = rows[j][w - 1] = '#';
    return rows;
}

// The simulation keeps its state in globals, so each test starts by resetting them here, and the
// helpers below write to and read from those same globals.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        build_trig_tables();
        init_bullet_types();
        reset_game_state();
        reset_options();
        reset_frame_phases();
        reset_frame_inputs();
        level_clock_counts_frames = false;
        set_world_sounds_muted(false);
        reset_level();
        reset_players();
        clear_enemies();
        clear_bullets();
        clear_effects();
        clear_body_parts();
        clear_items();
        std::memset(KeyState, 0, 128);
        // Gives every effect its own sample number, 100 plus its index, so that last_sound_effect
        // can get the index back by subtraction.
        for (int k = 0; k < kSoundEffectCount; ++k) sound_effects[k] = kFirstSample + k;
        kit_log_clear();
        // A fixed seed makes random draws, such as the spread of shots, repeat from run to run.
        qz_srand(1);
        dir_ = make_temp_dir("world");
    }
    void TearDown() override { free_visibility_maps(); }

    // Writes the level through the encoder and loads it with the game's reader.
    void load(const LevelFile& f) {
        const std::string path = dir_ + "/fixture.lev";
        write_bytes(path, encode_level(f));
        // A failed ASSERT_TRUE returns from this function only; the calling test is marked failed
        // but runs on.
        ASSERT_TRUE(load_level(path.c_str())) << last_level_error();
    }
    void load_rows(const std::vector<std::string>& rows) { load(level_from_rows(rows)); }

    // Player i standing at (x, y) facing `angle`, in play.
    Player& place_player(int i, float x, float y, int angle = 0) {
        Player& p = players[i];
        p.x = x;
        p.y = y;
        set_player_angle(p, angle);
        // The count only grows: placing player index 1 makes it 2, and moving index 0 afterwards
        // leaves it at 2. Fields not set here, such as ammunition and frags, keep their values.
        if (i + 1 > game_state.player_count) game_state.player_count = i + 1;
        return p;
    }
    Enemy& add_enemy(int type, float x, float y, int angle = 0) {
        // Appends without checking for room, so tests must stay within the list. The slot is
        // cleared first, as it may hold an enemy from an earlier test.
        Enemy& e = enemies[enemy_count++];
        e = Enemy{};
        e.type = type;
        e.health = static_cast<float>(enemy_types[type].health);
        e.x = x;
        e.y = y;
        e.angle = e.targetAngle = angle;
        // Turns degrees into one of 32 directions of 11.25 degrees, rounding down: 90 gives 8, 180
        // gives 16 and 359 gives 31. The angle should lie in 0 to 359.
        e.dirIndex = angle * 4 / 45;
        return e;
    }
    int active_effects(int type) const {
        int n = 0;
        for (const Effect& e : effects) n += e.active && e.type == type;
        return n;
    }
    int active_bullets() const {
        int n = 0;
        for (const Bullet& b : bullets) n += b.active;
        return n;
    }

    // What reached the sound kit: the number of samples played and the last one.
    static constexpr MIDASsample kFirstSample = 100;
    // Counts from the clearing of the log in SetUp, so a test that wants the sounds of one step
    // takes the difference.
    static int sound_count() { return static_cast<int>(kit_sample_log().size()); }
    static SamplePlayRecord last_sound() {
        return kit_sample_log().empty() ? SamplePlayRecord{} : kit_sample_log().back();
    }
    static int last_sound_effect() {
        // With nothing played the result is -1, which no effect index equals, so a missing sound
        // fails the comparison.
        return kit_sample_log().empty() ? -1 : static_cast<int>(last_sound().sample - kFirstSample);
    }

    std::string dir_;
};
