// Plays a small campaign level to its end: a controller steers player 1 like a player would, and
// the simulation runs frame after frame in the frame loop's order.
#include "game/world/world_frame.h"
#include "tests/world/world_fixture.h"

namespace {

class PlayTest : public WorldTest {};

// Direction from (x, y) to (tx, ty) in the game's convention (0 down, 90 right).
int direction(float x, float y, float tx, float ty) {
    // Passing dx before dy turns the usual angle into the game's: straight down gives 0, right 90,
    // up 180, and left gives -90, which becomes 270.
    int a = static_cast<int>(std::atan2(tx - x, ty - y) * 180 / M_PI);
    return a < 0 ? a + 360 : a;
}

// Signed difference b - a in -180..179.
int turn_needed(int a, int b) {
    // The inner steps bring the difference into 0..359 even when b - a is negative. From 350 to 10
    // is 20, from 10 to 350 is 340 and so -20, and exactly opposite gives -180.
    int d = ((b - a) % 360 + 360) % 360;
    return d >= 180 ? d - 360 : d;
}

// Plays one soldier by writing that player's keys into KeyState once per frame, before
// simulate_frame. It picks a target, turns towards it, walks and fires, and side-steps when it
// makes no headway. The counters carry over between frames, so each player needs a Controller of
// their own.
struct Controller {
    const Player* rival = nullptr;  // deathmatch: the one to hunt
    int frame = 0;
    int stuck = 0;
    int dodge = 0;
    float last_x = 0, last_y = 0;
    // Crates it needs (the pistol, then ammunition when low), else the nearest living enemy.
    bool wanted(const Player& p, const Item& it) const {
        // A crate stays active while its name flies, so flyDistance is what tells that it is
        // already taken.
        if (!it.active || it.flyDistance) return false;
        // Until the pistol is owned no other crate counts, not even energy.
        if (!p.hasWeapon[kWeaponPistol]) return it.kind == kItemWeapon && it.weaponIndex == 0;
        if (it.kind == kItemEnergy) return p.energy < 200;
        return it.kind == kItemAmmo && it.ammoSlot == 0 && p.ammo[0] < 8;
    }
    void steer(Player& p) {
        const KeyBindings& k = p.keys;
        for (int code :
             {k.turn_ccw, k.turn_cw, k.forward, k.backward, k.fire, k.change_weapon, k.strafe})
            KeyState[code] = 0;
        ++frame;
        // Walking into a wall or a figure: side-step for a while.
        if (dodge > 0) {
            // The target is ignored for these frames. Turning with the strafe key held moves the
            // soldier sideways.
            --dodge;
            KeyState[k.strafe] = KeyState[k.turn_ccw] = 1;
            return;
        }
        // Counts frames in a row in which the walk animation runs but the position stays the same;
        // standing still to shoot does not add to it. The ninth such frame starts a side-step of
        // 12 frames, beginning with the next call.
        stuck = p.x == last_x && p.y == last_y && p.walkAnim ? stuck + 1 : 0;
        last_x = p.x;
        last_y = p.y;
        if (stuck > 8) {
            stuck = 0;
            dodge = 12;
        }
        const float cx = p.x + 14;
        const float cy = p.y + 14;
        float tx = 0, ty = 0, best = 1e9f;
        bool enemy = false;
        for (const Item& it : items) {
            if (!wanted(p, it)) continue;
            const float d = std::hypot(it.x + 7 - cx, it.y + 7 - cy);
            if (d < best) best = d, tx = it.x + 7.0f, ty = it.y + 7.0f;
        }
        // best still at its starting value means that no crate is wanted, so crates go before the
        // rival, and the rival before enemies. Comparing positions instead of centres gives the
        // same distance, as both are offset by 14.
        if (best == 1e9f && rival != nullptr && player_alive(*rival)) {
            best = std::hypot(rival->x - p.x, rival->y - p.y);
            tx = rival->x + 14;
            ty = rival->y + 14;
            enemy = true;
        }
        if (best == 1e9f) {
            for (int n = 0; n < enemy_count; ++n) {
                const Enemy& e = enemies[n];
                if (e.dead) continue;
                const float d = std::hypot(e.x + 14 - cx, e.y + 14 - cy);
                if (d < best) best = d, tx = e.x + 14, ty = e.y + 14, enemy = true;
            }
        }
        if (best == 1e9f) return;
        // A positive result means the angle must grow, which is counter-clockwise. Within 6
        // degrees it does not turn, which avoids swinging to and fro.
        const int off = turn_needed(p.dirAngle, direction(cx, cy, tx, ty));
        if (off > 6) KeyState[k.turn_ccw] = 1;
        if (off < -6) KeyState[k.turn_cw] = 1;
        // Crates have to be walked onto, while an enemy is approached only to 60 pixels. At 80
        // pixels and 10 degrees off, it turns, walks and fires in the same frame.
        if (!enemy || best > 60) KeyState[k.forward] = 1;
        if (enemy && best < 100 && std::abs(off) < 12) KeyState[k.fire] = 1;
        // Take out the pistol once it is ours; a press every other frame changes it once each.
        if (p.weapon != kWeaponPistol && p.hasWeapon[kWeaponPistol] && p.ammo[0] > 0 && frame % 2)
            KeyState[k.change_weapon] = 1;
    }
};

TEST_F(PlayTest, ControllerClearsASmallLevel) {
    std::vector<std::string> rows = open_room(32, 24);
    rows[6] = "#.....##..........##.....##....#";
    rows[13] = "#...##.......##........##......#";
    rows[18] = "#.........##..........##.......#";
    rows[2][2] = '1';
    LevelFile f = level_from_rows(rows);
    f.info.enemies[0] = 4;
    f.info.enemies[1] = 2;
    f.info.enemies[2] = 1;
    f.info.enemies[5] = 3;
    f.campaign.weapons[0] = 1;
    f.campaign.ammo[0] = 6;
    f.campaign.energy = 2;
    load(f);

    game_state.player_count = 1;
    reset_players_for_game();
    Player& p = players[0];
    // A controller is no match for a player: a sturdier soldier keeps the run about the rules.
    p.baseEnergy = 600;
    // Both values are set between the two player resets, so the level starts with them.
    p.shield = 15;
    p.keys = KeyBindings{kKeyLeft,      kKeyRight,      kKeyUp,   kKeyDown,
                         kKeyRightCtrl, kKeyRightShift, kKeyAltGr};
    allocate_visibility_maps();
    reset_players_for_level();
    reset_enemies();
    place_enemies();
    clear_bullets();
    clear_effects();
    clear_body_parts();
    clear_items();
    place_items(level.campaign_items);
    ASSERT_EQ(enemy_count, 10);

    Controller controller;
    int frames = 0;
    // Ends at the first sign of completion, when all players are out, or after 20000 frames, so a
    // controller that gets stuck fails the checks below instead of looping for ever.
    for (; frames < 20000 && game_state.mission_complete_frames == 0 &&
           game_state.outcome != LevelOutcome::AllOut;
         ++frames) {
        controller.steer(p);
        simulate_frame();
        // With QZ_TRACE set in the environment, every twentieth frame prints the player, the
        // active crates and the enemies, with an x after the dead ones.
        if (getenv("QZ_TRACE") && frames % 20 == 0) {
            std::printf("f%d p(%.0f,%.0f) a%d e%.0f w%d |", frames, p.x, p.y, p.dirAngle, p.energy,
                        p.weapon);
            for (const Item& it : items)
                if (it.active) std::printf(" i(%d,%d)", it.x, it.y);
            for (int n = 0; n < enemy_count; ++n)
                std::printf(" e%d(%.0f,%.0f)%s", enemies[n].type, enemies[n].x, enemies[n].y,
                            enemies[n].dead ? "x" : "");
            std::printf("\n");
        }
    }
    EXPECT_EQ(game_state.outcome, LevelOutcome::Completed);
    EXPECT_EQ(game_state.kill_count, enemy_count);
    EXPECT_EQ(game_state.mission_complete_frames, 2);  // set by the last death, counted once
    EXPECT_EQ(p.deadCount, 0);
    EXPECT_EQ(p.hasWeapon[kWeaponPistol], 1);
    int kills = 0;
    for (int t = 0; t < 7; ++t) kills += p.levelKills[t];
    EXPECT_GE(kills, 5);  // the rest fell to their own side's bullets
    EXPECT_LE(kills, 10);
    EXPECT_GT(p.shotsHit, 0);
    EXPECT_LE(p.shotsHit, p.shotsFired);
    EXPECT_GT(frames, 500);
    // The counter runs on while play goes on; the frame loop ends the level at 300.
    for (int k = 0; k < 298; ++k) simulate_frame();
    EXPECT_EQ(game_state.mission_complete_frames, 300);
    std::printf("level cleared in %d frames, %d of %d shots hit, energy %.1f\n", frames, p.shotsHit,
                p.shotsFired, p.energy);
}

TEST_F(PlayTest, DeathmatchDuelRespawnsPlayersAndReturnsCrates) {
    std::vector<std::string> rows = open_room(26, 22);
    rows[8] = "#......###.......###.....#";
    rows[14] = "#...###.........####.....#";
    rows[3][3] = '1';
    rows[18][21] = '2';
    LevelFile f = level_from_rows(rows);
    f.deathmatch.weapons[0] = 2;
    f.deathmatch.weapons[1] = 1;
    f.deathmatch.ammo[0] = 4;
    f.deathmatch.ammo[2] = 2;
    f.deathmatch.energy = 2;
    load(f);
    game_state.deathmatch = true;
    game_state.two_players = true;
    game_state.player_count = 2;
    // Both controllers write into the one KeyState, and each clears just its own seven keys, so
    // the two sets must not share a key.
    const KeyBindings keys[2] = {
        {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyRightCtrl, kKeyRightShift, kKeyAltGr},
        {30, 32, 17, 31, kKeyLeftCtrl, kKeyTab, 16}};
    options.dm_moving = 3;
    reset_players_for_game();
    for (int i = 0; i < 2; ++i) players[i].keys = keys[i];
    allocate_visibility_maps();
    reset_players_for_level();
    clear_enemies();
    place_items(level.deathmatch_items);
    Controller c[2];
    c[0].rival = &players[1];
    c[1].rival = &players[0];
    int respawns = 0;
    int returns = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        for (int i = 0; i < 2; ++i)
            if (player_alive(players[i])) c[i].steer(players[i]);
        // Taken before the frame runs, because a respawn shows only as deadCount going from
        // nonzero to 0 across simulate_frame.
        const bool dead_before[2] = {players[0].deadCount != 0, players[1].deadCount != 0};
        int lying_before = 0;
        for (const Item& it : items) lying_before += it.active && !it.flyDistance;
        simulate_frame();
        for (int i = 0; i < 2; ++i) {
            ASSERT_LE(players[i].deadCount, 15);  // back in the frame the count would pass 15
            respawns += dead_before[i] && players[i].deadCount == 0;
        }
        int lying = 0;
        for (const Item& it : items) lying += it.active && !it.flyDistance;
        // Counts the net gain, so a crate taken in the same frame as another returns cancels it
        // out. returns is therefore a lower bound.
        if (lying > lying_before) returns += lying - lying_before;
    }
    // Deaths in a duel must neither end the level nor start the completion counter.
    EXPECT_EQ(game_state.outcome, LevelOutcome::Playing);
    EXPECT_EQ(game_state.mission_complete_frames, 0);
    EXPECT_GT(respawns, 0);
    EXPECT_GT(returns, 0);
    EXPECT_NE(players[0].frags + players[1].frags, 0);
    for (const Player& p : players) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 20 * 26);
        EXPECT_EQ(p.shield, 25);
    }
    std::printf("duel: frags %d : %d, %d respawns, %d crates back\n", players[0].frags,
                players[1].frags, respawns, returns);
}

}  // namespace
