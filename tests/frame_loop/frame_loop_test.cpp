#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/screen.h"
#include "game/frame/frame_clock.h"
#include "game/frame/frame_loop.h"
#include "game/graphics/lighting.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "game/world/player_input.h"
#include "game/world/sim_state.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A fixture game directory, the headless platform with the 40 Hz frame clock and the keyboard,
// and a 30 x 30 walled level with player 1 in it. A script, when given, drives the keyboard.
class FrameLoop : public ::testing::Test {
protected:
    void start(const std::string& script = "") {
        dir = make_temp_dir("frameloop");
        write_fixture_game_dir(dir);
        old_dir = fs::current_path();
        fs::current_path(dir);
        setenv("QZ_PLATFORM", "headless", 1);
        if (!script.empty()) {
            std::ofstream(dir + "/script.txt") << script;
            setenv("QZ_SCRIPT", (dir + "/script.txt").c_str(), 1);
        } else {
            unsetenv("QZ_SCRIPT");
        }
        ASSERT_TRUE(platform_init());
        keyboard.install(0);
        ASSERT_TRUE(allocate_assets());
        build_trig_tables();
        make_light_maps();
        reset_palette_tables();
        for (int slot = 0; slot < 4; ++slot) {
            const char* files[4] = {"fnts\\bloody.fnt", "fnts\\8x8b.fnt", "fnts\\bloody2.fnt",
                                    "fnts\\snumbers.fnt"};
            ASSERT_TRUE(load_font(files[slot], fonts[slot]));
        }
        init_bullet_types();
        reset_options();
        reset_game_state();
        reset_frame_loop();
        reset_frame_inputs();
        level_clock_counts_frames = false;
        reset_players();
        reset_level();
        clear_enemies();
        clear_bullets();
        clear_effects();
        clear_body_parts();
        clear_items();
        level.map_width = level.map_height = 30;
        level.blocks.assign(900, Block{0, 0, 0});
        for (int i = 0; i < 30; ++i) {
            level.blocks[i] = level.blocks[29 * 30 + i] = Block{1, 0, 0};
            level.blocks[i * 30] = level.blocks[i * 30 + 29] = Block{1, 0, 0};
        }
        level.level_info.time_limit = 100;
        level.start_x[0] = level.start_y[0] = 5;
        game_state.player_count = 1;
        reset_players_for_game();
        reset_players_for_level();
        allocate_visibility_maps();
        tick_count = 0;
        ASSERT_TRUE(timer_start(40000, frame_tick));
    }
    void TearDown() override {
        free_visibility_maps();
        free_assets();
        if (current_keyboard == &keyboard) keyboard.remove();
        platform_shutdown();
        unsetenv("QZ_SCRIPT");
        if (!old_dir.empty()) fs::current_path(old_dir);
    }
    // The aiming-line pass runs once in every frame: its counter counts the frames.
    static int frames_run() { return frame_phases.aim_counter; }

    std::string dir;
    fs::path old_dir;
};

TEST_F(FrameLoop, ASlowFrameNeverCausesAnExtraFrame) {
    start();
    // Every player is out: the first frame ends the level, whatever ticks have piled up.
    players[0].deadCount = 20;
    tick_count = 7;
    play_level();
    EXPECT_EQ(frames_run(), 1);
    EXPECT_EQ(game_state.outcome, LevelOutcome::AllOut);
    EXPECT_EQ(game_state.elapsed_seconds, static_cast<int>(1.1f * 100 + 100));
}

TEST_F(FrameLoop, TheLevelEnds299FramesAfterTheLastKillWithTheClockStopped) {
    start();
    enemy_count = 1;
    enemies[0] = Enemy{};
    enemies[0].x = 300;
    enemies[0].y = 300;
    enemies[0].health = 0.1f;
    enemies[0].burning = 5;  // dies of its burns in the first frame
    const uint32_t t0 = get_ticks();
    play_level();
    EXPECT_EQ(frames_run(), 299);
    EXPECT_EQ(game_state.mission_complete_frames, 300);
    EXPECT_EQ(game_state.outcome, LevelOutcome::Completed);
    EXPECT_EQ(game_state.elapsed_seconds, 0);  // frozen in the first frame
    // One frame per tick of the 40 Hz clock, and no catch-up: the first frame's 0.64-second fade-in
    // lets 25 ticks pile up, yet they make a single frame. 299 frames: 298 ticks + the fade.
    const int elapsed = static_cast<int>(get_ticks() - t0);
    EXPECT_NEAR(elapsed, 298 * 2.5 + 64, 4);
}

TEST_F(FrameLoop, OnlyLowerCaseYQuitsAndThePromptTimeIsNotCounted) {
    start(
        "wait 100\n"  // past the fade-in
        "press esc\nwait 4\nrelease esc\n"
        "wait 300\n"
        "type Y\n"  // Shift+y: not a quit
        "wait 20\n"
        "press esc\nwait 4\nrelease esc\n"
        "wait 200\n"
        "tap n\n"
        "wait 20\n"
        "press esc\nwait 4\nrelease esc\n"
        "wait 100\n"
        "tap y\n"
        "wait 100000\n");
    enemy_count = 0;  // a level without enemies never completes
    play_level();
    EXPECT_TRUE(game_state.game_ended);
    EXPECT_EQ(game_state.outcome, LevelOutcome::Quit);
    EXPECT_EQ(game_state.mission_complete_frames, 0);
    // Three prompts of about 3, 2 and 1 seconds: the clock counts only the frames (and the
    // fade-in).
    const int counted = static_cast<int>(get_ticks() - game_state.level_start_ticks);
    const int total = static_cast<int>(get_ticks());
    EXPECT_GT(total - counted, 550);
    // Each prompt ends between two ticks, so the next frame may come early: up to 2.5 each.
    EXPECT_NEAR(counted, (frames_run() - 1) * 2.5 + 64, 12);
}

TEST_F(FrameLoop, PauseKeyAndLeavingTheWindowHoldTheLevel) {
    start(
        "wait 100\n"
        "tap pause\n"
        "wait 300\n"
        "snap paused.png\n"
        "tap pause\n"
        "wait 100\n"
        "leave\n"
        "wait 500\n"
        "snap left.png\n"
        "back\n"
        "wait 100\n"
        "press esc\nwait 4\nrelease esc\nwait 10\ntap y\nwait 100000\n");
    enemy_count = 0;
    video_bios_set_mode(0x13);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3 % 64);  // a visible ramp
    play_level();
    EXPECT_TRUE(game_state.game_ended);
    // The five seconds away never reached the game's clock; the three of the Pause key did, but
    // not the level's, and no frame ran in either.
    const int total = static_cast<int>(get_ticks());
    const int counted = static_cast<int>(get_ticks() - game_state.level_start_ticks);
    EXPECT_NEAR(total, 100 + 1 + 300 + 1 + 100 + 100 + 4 + 10 + 1, 6);
    EXPECT_NEAR(counted, total - 300 - 10, 8);
    EXPECT_NEAR(frames_run(), (total - 300 - 10 - 64) / 2.5 + 1, 5);
    // Both pauses show the word on the held picture.
    for (const char* snap : {"paused.png", "left.png"}) {
        RgbImage paused;
        ASSERT_TRUE(read_png(dir + "/" + snap, &paused)) << snap;
        int lit = 0;
        for (int x = 140; x < 180; ++x)
            for (int y = 96; y < 104; ++y)
                lit += paused.at(x, y)[0] + paused.at(x, y)[1] + paused.at(x, y)[2] > 0;
        EXPECT_GT(lit, 20) << snap;
    }
}

TEST_F(FrameLoop, MapAndFrameRateToggles) {
    start(
        "wait 100\n"
        "press space\nwait 4\nrelease space\n"
        "wait 10\n"
        "press f\nwait 4\nrelease f\n"
        "wait 10\n"
        "press esc\nwait 4\nrelease esc\nwait 10\ntap y\nwait 100000\n");
    enemy_count = 0;
    play_level();
    EXPECT_EQ(frame_loop.show_map, 1);
    EXPECT_EQ(frame_loop.show_fps, 1);
    // The map overlay's walls (colour 16) are in the top-right corner of the last picture.
    EXPECT_EQ(video_memory()[319], 16);
}

TEST_F(FrameLoop, TheMissionTextComesToRestAndTheOverdueClockTurnsRed) {
    start();
    game_state.fade_in_pending = false;
    // The last frame of the mission-complete spiral puts the text at rest at about (115, 100) (the
    // float formula truncates to 114 or 115); the fixture font's boxes ink from one row down, in
    // colour + 1.
    enemy_count = 1;
    enemies[0] = Enemy{};
    enemies[0].dead = 1;
    game_state.mission_complete_frames = 299;
    level.level_info.time_limit = 10;
    game_state.level_start_ticks = get_ticks();
    game_state.elapsed_seconds = 12;  // frozen while the mission is complete: over 1.1 x 10
    run_frame();
    EXPECT_EQ(game_state.mission_complete_frames, 300);
    EXPECT_EQ(screen_buffer[101 * 320 + 116], 49);
    EXPECT_EQ(screen_buffer[100 * 320 + 116], 0);  // the outline
    EXPECT_EQ(screen_buffer[101 * 320 + 112], 0);
    EXPECT_EQ(screen_buffer[11 * 320 + 151], 49) << "the overdue clock in red";
    EXPECT_EQ(game_state.elapsed_seconds, 12);
}

// A figure whose firing animation runs lights the picture round its muzzle, ahead of it where it
// faces and close by; a weapon without a flash (the fist) and a figure not firing light nothing.
TEST_F(FrameLoop, MuzzleLightsShineAheadOfAFiringFigure) {
    start();
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l)
            light_tables[0][b * 16 + l] = static_cast<uint8_t>(l ? 200 + l : b);
    // The centre of the lit pixels, relative to the figure's centre; false when none is lit.
    auto lit_centre = [](double* dx, double* dy) {
        double sx = 0, sy = 0;
        int count = 0;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                if (screen_buffer[y * kScreenWidth + x] > 200) {
                    sx += x;
                    sy += y;
                    ++count;
                }
        if (count == 0) return false;
        *dx = sx / count - 114;
        *dy = sy / count - 74;
        return true;
    };
    Player& p = players[0];
    p.x = 100;
    p.y = 60;
    p.camX = 0;
    p.camY = 0;
    struct Case {
        int weapon, shoot_anim, facing;
        double ahead_x, ahead_y;  // the facing direction, or 0, 0 for no light
    } cases[] = {
        {kWeaponPistol, 1, 0, 0, 1},     {kWeaponPistol, 1, 90, 1, 0}, {kWeaponUzi, 2, 180, 0, -1},
        {kWeaponShotgun, 1, 270, -1, 0}, {kWeaponFist, 1, 0, 0, 0},    {kWeaponPistol, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.weapon) + " facing " + std::to_string(c.facing));
        std::memset(screen_buffer, 7, kScreenBytes);
        p.weapon = c.weapon;
        p.shootAnim = c.shoot_anim;
        set_player_angle(p, c.facing);
        add_muzzle_lights();
        double dx = 0, dy = 0;
        const bool lit = lit_centre(&dx, &dy);
        if (c.ahead_x == 0 && c.ahead_y == 0) {
            EXPECT_FALSE(lit);
            continue;
        }
        ASSERT_TRUE(lit);
        EXPECT_GT(dx * c.ahead_x + dy * c.ahead_y, 5) << dx << ", " << dy;
        EXPECT_LT(std::hypot(dx, dy), 20) << dx << ", " << dy;
    }
}

TEST_F(FrameLoop, TextInputKeepsCapacityMinusOneAndEscEmpties) {
    start(
        "wait 10\ntype abcdefghijkl\ntap enter\n"
        "wait 10\ntap backspace\ntap backspace\ntype xy\ntap enter\n"
        "wait 10\ntap backspace\ntap enter\n"
        "wait 10\ntype abc\ntap esc\n"
        "wait 100000\n");
    std::memset(screen_buffer, 0, kScreenBytes);
    uint8_t* video = video_memory();
    char text[10] = "";
    input_text_line(fonts[kFontSmall], 20, 50, 10, text, video);
    EXPECT_STREQ(text, "abcdefghi");
    EXPECT_NE(video[51 * 320 + 21], 0) << "the text is shown on the target";
    input_text_line(fonts[kFontSmall], 20, 50, 10, text, video);
    EXPECT_STREQ(text, "abcdefgxy");
    text[0] = 0;
    input_text_line(fonts[kFontSmall], 20, 50, 10, text,
                    video);  // Backspace on an empty buffer changes nothing
    EXPECT_STREQ(text, "");
    input_text_line(fonts[kFontSmall], 20, 50, 10, text, video);
    EXPECT_STREQ(text, "");
}

}  // namespace

namespace {

// The frame drawn or not, in darkness or light: the simulation computes the same, frame by frame.
TEST_F(FrameLoop, DrawingAndDarknessChangeNothingTheFrameComputes) {
    start();
    game_state.two_players = 1;
    game_state.player_count = 2;
    level.start_x[1] = 20;
    level.start_y[1] = 20;
    level.level_info.enemies[0] = 3;
    level.level_info.enemies[3] = 2;
    level.level_info.enemies[6] = 1;
    level.campaign_items.ammo[0] = 5;
    reset_players_for_game();
    allocate_visibility_maps();
    reset_players_for_level();
    qz_srand(3);
    populate_level(true, level.campaign_items);
    for (Player& p : players) {
        for (int32_t& owned : p.hasWeapon) owned = 1;
        for (int32_t& rounds : p.ammo) rounds = 900;
    }
    level_clock_counts_frames = true;
    set_input_local(0, false);
    set_input_local(1, false);
    SimState begin;
    save_sim_state(begin);
    uint32_t lcg = 7;
    std::vector<std::array<PlayerInput, 2>> inputs(400);
    for (auto& in : inputs)
        for (PlayerInput& bits : in) {
            lcg = lcg * 1664525u + 1013904223u;
            bits = static_cast<PlayerInput>((lcg >> 12) & ~(kInputBackward | kInputChangeWeapon));
            if ((lcg >> 24) % 30 == 0) bits |= kInputChangeWeapon;
        }
    auto run = [&](void (*frame)(), bool darkness) {
        restore_sim_state(begin);
        options.darkness = darkness;
        std::vector<uint64_t> hashes;
        for (const auto& in : inputs) {
            set_player_input(0, in[0]);
            set_player_input(1, in[1]);
            frame();
            hashes.push_back(world_state_hash());
        }
        return hashes;
    };
    const std::vector<uint64_t> drawn = run(run_frame, true);
    EXPECT_GT(players[0].shotsFired + players[1].shotsFired, 20);
    EXPECT_EQ(run(simulate_frame, false), drawn);
    EXPECT_EQ(run(simulate_frame, true), drawn);
}

}  // namespace
