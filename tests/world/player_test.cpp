#include "game/world/world_frame.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/world/angles.h"
#include "tests/world/world_fixture.h"

namespace {

class PlayerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        load_rows(open_room(20, 20));
        Player& p = place_player(0, 100, 100);
        p.keys = KeyBindings{kKeyLeft,      kKeyRight,      kKeyUp,   kKeyDown,
                             kKeyRightCtrl, kKeyRightShift, kKeyAltGr};
    }
    void hold(int key) { KeyState[key] = 1; }
    // The frame's controls step for player 1: his inputs read from the held keys, then acted on.
    void controls() {
        read_local_inputs();
        player_controls(players[0], 0, frame_inputs.bits[0]);
    }
};

TEST_F(PlayerTest, WalkStrafeAndTurn) {
    Player& p = players[0];
    hold(kKeyUp);
    controls();
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 102);
    EXPECT_EQ(p.walkAnim, 1);
    KeyState[kKeyUp] = 0;
    hold(kKeyAltGr);
    hold(kKeyLeft);
    controls();
    EXPECT_FLOAT_EQ(p.x, 101.8f);
    EXPECT_EQ(p.angle, 0);
    KeyState[kKeyAltGr] = 0;
    controls();
    EXPECT_EQ(p.angle, 11);
    EXPECT_EQ(p.dirIndex, 0);
    EXPECT_EQ(p.dirAngle, 0);
    EXPECT_EQ(p.walkAnim, 0);  // turning alone does not walk
    controls();
    EXPECT_EQ(p.dirIndex, 1);
    EXPECT_EQ(p.dirAngle, 11);
    KeyState[kKeyLeft] = 0;
    hold(kKeyRight);
    for (int k = 0; k < 3; ++k) controls();
    EXPECT_EQ(p.angle, 349);
    EXPECT_EQ(p.dirIndex, 31);
    EXPECT_EQ(p.dirAngle, 348);
    KeyState[kKeyRight] = 0;
    set_player_angle(p, 0);
    hold(kKeyDown);
    const float y = p.y;
    controls();
    EXPECT_FLOAT_EQ(p.y, y - 1.5f);
}

// A pad control bound beside a key acts as the key does, and either one alone does.
TEST_F(PlayerTest, KeyOrPadControlBesideItWalksAndChangesWeapon) {
    Player& p = players[0];
    const int pad_a = pad_key(0, 0), pad_y = pad_key(0, 3);
    p.padKeys.forward = pad_a;
    p.padKeys.change_weapon = pad_y;
    p.hasWeapon[kWeaponPistol] = 1;
    const struct {
        std::vector<int> held;
        float dy;
    } walks[] = {{{kKeyUp}, 2}, {{pad_a}, 2}, {{kKeyUp, pad_a}, 2}, {{kKeyDown}, -1.5f}, {{}, 0}};
    for (const auto& walk : walks) {
        for (int key : walk.held) hold(key);
        const float y = p.y;
        controls();
        EXPECT_FLOAT_EQ(p.y - y, walk.dy) << walk.held.size();
        for (int key : walk.held) KeyState[key] = 0;
    }
    // Key and pad held together change the weapon once, and both are taken as used.
    hold(kKeyRightShift);
    hold(pad_y);
    controls();
    EXPECT_EQ(p.weapon, kWeaponPistol);
    EXPECT_EQ(KeyState[kKeyRightShift], 0);
    EXPECT_EQ(KeyState[pad_y], 0);
    hold(pad_y);
    controls();
    EXPECT_EQ(p.weapon, kWeaponFist);
}

TEST_F(PlayerTest, DiagonalWalkSlidesAlongAWall) {
    Player& p = players[0];
    // East wall at x = 380: the right probes (x + 22) stop at x = 357.
    p.x = 356;
    p.y = 200;
    for (int k = 0; k < 5; ++k) move_player(p, 45, 2, 0);
    EXPECT_LT(p.x, 358.0f);
    EXPECT_GT(p.x, 357.0f);
    EXPECT_NEAR(p.y, 200 + 5 * 2 * std::cos(M_PI / 4), 1e-3);
    // Into the south wall at y = 380 the same way.
    p.x = 200;
    p.y = 356;
    for (int k = 0; k < 5; ++k) move_player(p, 45, 2, 0);
    EXPECT_LT(p.y, 358.0f);
    EXPECT_NEAR(p.x, 200 + 5 * 2 * std::sin(M_PI / 4), 1e-3);
}

TEST_F(PlayerTest, LivingFiguresBlockDeadOnesDoNot) {
    Player& p = players[0];
    Enemy& e = add_enemy(0, 100, 120);
    move_player(p, 0, 2, 0);  // probe (115, 124) is inside the enemy's area (126..142 excluded)
    EXPECT_FLOAT_EQ(p.y, 102);
    for (int k = 0; k < 10; ++k) move_player(p, 0, 2, 0);
    const float stopped = p.y;
    EXPECT_LT(stopped, 106.0f);
    e.dead = 1;
    move_player(p, 0, 2, 0);
    EXPECT_FLOAT_EQ(p.y, stopped + 2);
    // The other player blocks sideways; once dead he is no obstacle.
    Player& q = place_player(1, 140, p.y);
    p.x = 100;
    for (int k = 0; k < 20; ++k) move_player(p, 90, 2, 0);
    EXPECT_GT(p.x, 122.0f);  // the probe at x + 22 stops short of his area from 146
    EXPECT_LT(p.x, 125.0f);
    q.deadCount = 1;
    const float x = p.x;
    move_player(p, 90, 2, 0);
    EXPECT_FLOAT_EQ(p.x, x + 2);
    // A player does not block himself.
    q.deadCount = 0;
    move_player(q, 0, 2, 1);
    EXPECT_FLOAT_EQ(q.y, p.y + 2);
}

TEST_F(PlayerTest, WeaponChangeAndEmptyTrigger) {
    Player& p = players[0];
    p.reload = 5;
    hold(kKeyRightShift);
    controls();
    EXPECT_EQ(p.weapon, 0);
    EXPECT_EQ(p.reload, 0);
    EXPECT_EQ(KeyState[kKeyRightShift], 0);
    p.hasWeapon[kWeaponPistol] = 1;
    p.hasWeapon[kWeaponUzi] = 1;
    hold(kKeyRightShift);
    controls();
    EXPECT_EQ(p.weapon, kWeaponPistol);
    hold(kKeyRightShift);
    controls();
    EXPECT_EQ(p.weapon, kWeaponUzi);
    hold(kKeyRightShift);
    controls();
    EXPECT_EQ(p.weapon, kWeaponFist);
    // An empty pistol switches to the fist the moment it would fire.
    p.weapon = kWeaponPistol;
    p.reload = 9;
    hold(kKeyRightCtrl);
    controls();
    EXPECT_EQ(p.weapon, kWeaponPistol);
    p.reload = 10;
    controls();
    EXPECT_EQ(p.weapon, kWeaponFist);
    EXPECT_EQ(active_bullets(), 0);
}

TEST_F(PlayerTest, FistStrikesFromTheSecondFrameOfHolding) {
    Player& p = players[0];
    p.reload = 10;
    hold(kKeyRightCtrl);
    controls();
    EXPECT_EQ(active_bullets(), 0);
    EXPECT_EQ(p.fireHeld, 1);
    controls();
    EXPECT_EQ(active_bullets(), 1);
    EXPECT_EQ(p.reload, 0);
    EXPECT_EQ(p.shootAnim, 1);
    KeyState[kKeyRightCtrl] = 0;
    controls();
    EXPECT_EQ(p.fireHeld, 0);
}

TEST_F(PlayerTest, CameraSnapsDriftsAndStaysInTheMap) {
    load_rows(open_room(40, 40));
    Player& p = place_player(0, 400, 400);
    update_camera(p);
    EXPECT_EQ(p.camX, 243);  // snapped to 240, then a quarter of 14 toward the point ahead
    EXPECT_EQ(p.camY, 309);  // snapped to 300, then a quarter of 39
    update_camera(p);
    EXPECT_EQ(p.camX, 245);
    EXPECT_EQ(p.camY, 316);
    p.x = 500;  // 86 pixels off: no snap, a quarter per frame
    update_camera(p);
    EXPECT_EQ(p.camX, 245 + (354 - 245) / 4 + 0);
    p.x = 10;
    p.y = 10;
    for (int k = 0; k < 50; ++k) update_camera(p);
    EXPECT_EQ(p.camX, 0);
    EXPECT_EQ(p.camY, 0);
    p.x = 770;
    p.y = 770;
    for (int k = 0; k < 50; ++k) update_camera(p);
    EXPECT_EQ(p.camX, 800 - 320);
    EXPECT_EQ(p.camY, 800 - 200);
    game_state.two_players = true;
    for (int k = 0; k < 50; ++k) update_camera(p);
    EXPECT_EQ(p.camX, 800 - 160);
}

TEST_F(PlayerTest, VisibilityStopsAtWallsAndDiagonalGaps) {
    std::vector<std::string> rows = open_room(25, 25);
    rows[12] = "#..........#.....#......#";
    load_rows(rows);
    allocate_visibility_maps();
    Player& p = place_player(0, 20 * 12 - 15, 20 * 12 - 15);  // centre block (12, 12)
    refresh_visibility(p);
    auto seen = [&](int i, int j) { return p.visibility[j * level.map_width + i]; };
    EXPECT_EQ(seen(12, 12), 1);
    EXPECT_EQ(seen(11, 12), 0);  // a wall is never marked
    EXPECT_EQ(seen(10, 12), 0);  // behind it, on the ray's line
    EXPECT_EQ(seen(16, 12), 1);
    EXPECT_EQ(seen(17, 12), 0);  // the wall at 17
    EXPECT_EQ(seen(12, 21), 1);  // 9 blocks down
    EXPECT_EQ(seen(12, 22), 0);  // 10 is beyond the reach
    // Walls on the four sides: only diagonal steps lead out, and those are shut.
    rows = open_room(25, 25);
    rows[11][12] = rows[13][12] = rows[12][11] = rows[12][13] = '#';
    load_rows(rows);
    allocate_visibility_maps();
    refresh_visibility(p);
    int marked = 0;
    for (int k = 0; k < 25 * 25; ++k) marked += p.visibility[k];
    EXPECT_EQ(marked, 1);
}

// Rays every 3 degrees from the player's block, one step a block-length up to 9: a step across a
// block corner between two solid blocks or onto a solid block ends the ray; the rest are seen.
std::vector<uint8_t> seen_by_rays(int bx, int by) {
    std::vector<uint8_t> seen(static_cast<size_t>(level.map_width) * level.map_height, 0);
    for (int a = 0; a <= 360; a += 3) {
        int qx = 0, qy = 0;
        for (int r = 0; r < 10; ++r) {
            const int dx = trunc_int(r * sin_deg(a));
            const int dy = trunc_int(r * cos_deg(a));
            const bool corner = std::abs(dx - qx) == 1 && std::abs(dy - qy) == 1;
            if (corner && block_solid(bx + dx, by + qy) && block_solid(bx + qx, by + dy)) break;
            if (block_solid(bx + dx, by + dy)) break;
            seen[(by + dy) * level.map_width + bx + dx] = 1;
            qx = dx;
            qy = dy;
        }
    }
    return seen;
}

TEST_F(PlayerTest, VisibilityMarksWhatEachRayReachesInScatteredWalls) {
    for (int seed = 1; seed <= 6; ++seed) {
        std::vector<std::string> rows = open_room(30, 30);
        unsigned state = static_cast<unsigned>(seed) * 2654435761u;
        for (int j = 1; j < 29; ++j)
            for (int i = 1; i < 29; ++i) {
                state = state * 1103515245u + 12345u;
                if ((state >> 16) % 100 < static_cast<unsigned>(8 * seed)) rows[j][i] = '#';
            }
        rows[15][15] = '.';
        load_rows(rows);
        allocate_visibility_maps();
        Player& p = place_player(0, 20 * 15 - 15, 20 * 15 - 15);  // block (15, 15)
        refresh_visibility(p);
        const std::vector<uint8_t> expected = seen_by_rays(15, 15);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), p.visibility)) << "seed " << seed;
    }
}

TEST_F(PlayerTest, AnimationFrames) {
    Player& p = players[0];
    p.energy = 100;  // healthy: the wounded frames come further down
    p.walkAnim = 1;
    std::vector<int> frames;
    for (int k = 0; k < 21; ++k) {
        update_player_animation(p);
        frames.push_back(p.frame);
    }
    // walkAnim 2..21, then back to 1.
    EXPECT_EQ(frames[0], 0);
    EXPECT_EQ(frames[4], 1);
    EXPECT_EQ(frames[9], 2);
    EXPECT_EQ(frames[14], 1);
    EXPECT_EQ(p.walkAnim, 1);
    EXPECT_EQ(frames[20], 0);
    p.walkAnim = 0;
    p.weapon = kWeaponPistol;
    p.shootAnim = 1;
    update_player_animation(p);
    EXPECT_EQ(p.frame, 6);
    p.energy = 10;
    update_player_animation(p);
    EXPECT_EQ(p.frame, 17);
    update_player_animation(p);
    EXPECT_EQ(p.shootAnim, 0);
    EXPECT_EQ(p.frame, 17);  // the firing row stays for the frame in which the count ends
    update_player_animation(p);
    EXPECT_EQ(p.frame, 15);
    p.kickAnim = 1;
    update_player_animation(p);
    EXPECT_EQ(p.frame, 22);
    p.deadCount = 1;
    p.kickAnim = 0;
    update_player_animation(p);
    EXPECT_EQ(p.frame, 8);
    for (int k = 0; k < 20; ++k) update_player_animation(p);
    EXPECT_EQ(p.deadCount, 16);
    EXPECT_EQ(p.frame, 10);
}

TEST_F(PlayerTest, DeathmatchRespawnKeepsCashAndShieldOnly) {
    game_state.deathmatch = true;
    game_state.player_count = 1;
    options.dm_moving = 3;
    reset_players_for_game();
    Player& p = players[0];
    p.cash = 1234;
    p.hasWeapon[kWeaponUzi] = 1;
    p.weapon = kWeaponUzi;
    p.ammo[0] = 99;
    p.burning = 5;
    p.frags = 2;
    p.energy = -3;
    p.deadCount = 1;
    for (int k = 0; k < 14; ++k) update_player_animation(p);
    EXPECT_EQ(p.deadCount, 15);
    update_player_animation(p);
    EXPECT_EQ(p.deadCount, 0);
    EXPECT_EQ(p.cash, 1234);
    EXPECT_EQ(p.shield, 25);
    EXPECT_EQ(p.frags, 2);
    EXPECT_FLOAT_EQ(p.energy, 175);
    EXPECT_EQ(p.weapon, 0);
    EXPECT_EQ(p.hasWeapon[kWeaponUzi], 0);
    EXPECT_EQ(p.ammo[0], 0);
    EXPECT_EQ(p.burning, 0);
    EXPECT_EQ(active_effects(kEffectFlash), 2);
    const int i = static_cast<int>(p.x) / 20;
    const int j = static_cast<int>(p.y - 3) / 20;  // one step down at speed 3 after the draw
    EXPECT_FALSE(block_solid(i, j) || block_solid(i + 1, j) || block_solid(i, j + 1) ||
                 block_solid(i + 1, j + 1));
}

TEST_F(PlayerTest, RespawnWithoutRoomFallsBackToTheStart) {
    load_rows({"#####", "#1#.#", "#####"});
    game_state.deathmatch = true;
    Player& p = players[0];
    p.deadCount = 16;
    respawn_player(p);
    EXPECT_FLOAT_EQ(p.x, 20);
    EXPECT_EQ(p.deadCount, 0);
}

// The level start steps the player before it restores his energy, so a player who starts the level
// below 20 energy makes the bleeding draw, and every enemy placed after it lands elsewhere.
TEST_F(PlayerTest, AWoundedLevelStartDrawsOnceMoreAndMovesTheEnemies) {
    LevelFile f = level_from_rows(open_room(30, 30));
    f.start_x[0] = 5;
    f.start_y[0] = 6;
    f.info.enemies[0] = 6;
    load(f);
    struct Placed {
        int next_draw;  // the generator's next value after the level start and the enemies
        std::vector<std::pair<float, float>> enemies;
    };
    // reset_players_for_level, then the enemies, from seed 5; `extra` more draws before the
    // enemies.
    auto start_level = [](float energy, bool keep_program_start, int extra) {
        reset_players();
        game_state.player_count = 1;
        reset_players_for_game();
        if (!keep_program_start) players[0].energy = energy;
        qz_srand(5);
        reset_players_for_level();
        for (int k = 0; k < extra; ++k) qz_rand();
        reset_enemies();
        place_enemies();
        Placed placed{qz_rand(), {}};
        for (int i = 0; i < enemy_count; ++i)
            placed.enemies.emplace_back(enemies[i].x, enemies[i].y);
        return placed;
    };
    const Placed healthy = start_level(100, false, 0);
    const Placed healthy_one_more = start_level(100, false, 1);
    ASSERT_EQ(healthy.enemies.size(), 6u);
    ASSERT_NE(healthy.enemies, healthy_one_more.enemies) << "the seed should matter for this level";
    struct Case {
        const char* what;
        float energy;
        bool keep_program_start;
    } cases[] = {
        {"a survivor who ended the last level wounded", 12, false},
        {"the first level after the program starts (the record starts with no energy)", 0, true},
    };
    for (const Case& c : cases) {
        const Placed wounded = start_level(c.energy, c.keep_program_start, 0);
        EXPECT_EQ(wounded.enemies, healthy_one_more.enemies) << c.what;
        EXPECT_EQ(wounded.next_draw, healthy_one_more.next_draw) << c.what;
        EXPECT_FLOAT_EQ(players[0].energy, 100) << c.what;
    }
}

TEST_F(PlayerTest, LevelStartPlacesAndStepsOnce) {
    LevelFile f = level_from_rows(open_room(30, 30));
    f.start_x[0] = 5;
    f.start_y[0] = 6;
    load(f);
    Player& p = players[0];
    p.shotsFired = 7;
    p.energy = 3;
    p.shield = 2;
    start_level_player(p);
    EXPECT_FLOAT_EQ(p.x, 100);
    EXPECT_FLOAT_EQ(p.y, 122);
    EXPECT_FLOAT_EQ(p.energy, 120);
    EXPECT_EQ(p.shotsFired, 0);
    EXPECT_EQ(p.camX, 0);
}

}  // namespace
