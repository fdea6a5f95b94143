// A known state for drawing tests: every sheet allocated and zeroed, identity colour tables, an
// empty level and screen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/screen.h"
#include "game/frame/frame_loop.h"
#include "game/graphics/lighting.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/text.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"

// Resets the game's global state before each test and frees the assets afterwards, so tests
// deriving from it can draw without seeing what an earlier test left. The helpers work on those
// same globals: a test builds a level with make_level, adjusts it through block, draws, and reads
// the result with px.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because a failed fatal assertion leaves SetUp at once, and the test body is
        // then skipped.
        ASSERT_TRUE(allocate_assets());
        build_trig_tables();
        reset_palette_tables();
        make_light_maps();
        reset_level();
        reset_players();
        reset_game_state();
        reset_options();
        reset_frame_loop();
        clear_enemies();
        clear_effects();
        clear_bullets();
        clear_body_parts();
        clear_items();
        init_bullet_types();
        command_line = CommandLine{};
        std::memset(screen_buffer, 0, kScreenBytes);
    }
    void TearDown() override { free_assets(); }

    static uint8_t px(int x, int y) { return screen_buffer[y * kScreenWidth + x]; }
    static void fill_screen(uint8_t v) { std::memset(screen_buffer, v, kScreenBytes); }

    // A w x h level of floor (tile 1) with a wall border (tile 2).
    static void make_level(int w, int h) {
        // block and the border loop index by row times width, so the sizes and the blocks must
        // change together. A 5 x 4 level has 6 floor blocks inside 14 wall blocks.
        level.map_width = w;
        level.map_height = h;
        level.blocks.assign(static_cast<size_t>(w) * h, Block{0, 1, 0});
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                if (r == 0 || c == 0 || r == h - 1 || c == w - 1)
                    level.blocks[r * w + c] = Block{1, 2, 0};
    }
    static Block& block(int c, int r) {
        return level.blocks[static_cast<size_t>(r) * level.map_width + c];
    }
};
