/*
 * Exercises how levels are decoded, checked and populated. Most tests build a LevelFile from rows
 * of characters, encode or load it, and then inspect the shared level, enemies, items and players.
 * Damaged bytes go through a file under dir_ and load_level, or straight into decode_level, and
 * the tests compare the result, the stored error and the printed line. Placement tests follow an
 * order: load, reset_enemies, place_enemies, and players in position before place_items, because
 * crates keep clear of players. Where randomness matters, qz_rand is seeded twice with the same
 * number so that two runs can be compared draw by draw.
 */
#include <cmath>

#include "tests/world/world_fixture.h"

namespace {

class LevelTest : public WorldTest {};

// A 5 x 5 level with a pillar in the middle, player 1 at block (1, 1) and player 2 at (3, 3).
// Weapons count up from 1, ammo from 20, and energy differs between the two item sets, so a field
// read from the wrong offset shows up as a wrong number. Other tests compute byte offsets from its
// 25 blocks, 2 lights and 1 emitter; changing those numbers moves the offsets.
LevelFile sample_file(int version) {
    LevelFile f = level_from_rows({"#####", "#1..#", "#.#.#", "#..2#", "#####"}, version);
    // Index 6 is 1 * 5 + 1, column 1 of row 1: the floor block under player 1's start.
    f.blocks[6].shadow = 3;
    f.blocks[6].tile = 17;
    f.lights = {{30, 40, 3}, {70, 50, 9}};
    f.emitters = {{25, 25, 90, 2}};
    f.info.enemies[0] = 3;
    f.info.enemies[6] = 1;
    // All kinds are filled for either version, although a version-1 file has no place for the last
    // weapon and the last ammo kind; the round trip expects those two to come back as 0.
    for (int j = 0; j < kWeaponCrateKinds; ++j) f.campaign.weapons[j] = j + 1;
    for (int j = 0; j < kAmmoCrateKinds; ++j) f.deathmatch.ammo[j] = 20 + j;
    f.campaign.energy = 4;
    f.deathmatch.energy = 5;
    return f;
}

TEST_F(LevelTest, BothVersionsRoundTripWithTheirLengths) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const LevelFile f = sample_file(version);
        const std::vector<uint8_t> bytes = encode_level(f);
        // One item set is weapons, ammo and energy, four bytes each. Version 2 has 10 weapons and
        // 8 ammo kinds, 40 + 32 + 4 = 76 bytes; version 1 has one fewer of both, 68 bytes.
        // Campaign and deathmatch together make 152 or 136.
        const size_t tail = version == 2 ? 2 * (40 + 32 + 4) : 2 * (36 + 28 + 4);
        // The 36 is nine 4-byte words: version, width, height, four start coordinates and the two
        // list counts. With 300 bytes of blocks, 24 of lights, 16 for the emitter and 52 of level
        // info, the file is 580 bytes long in version 2 and 564 in version 1.
        EXPECT_EQ(bytes.size(), 36u + 12 * 25 + 12 * 2 + 16 * 1 + 52 + tail);
        load(f);
        EXPECT_EQ(level.level_version, version);
        EXPECT_EQ(level.map_width, 5);
        EXPECT_EQ(level.map_height, 5);
        EXPECT_EQ(level.blocks[6].tile, 17);
        EXPECT_EQ(level.blocks[6].shadow, 3);
        // (2, 2) is the pillar and (1, 1) open floor. Columns -1 and 5 lie outside the 5-wide grid
        // and must count as solid, so a probe past the edge meets a wall.
        EXPECT_TRUE(block_solid(2, 2));
        EXPECT_FALSE(block_solid(1, 1));
        EXPECT_TRUE(block_solid(-1, 1));
        EXPECT_TRUE(block_solid(5, 1));
        EXPECT_EQ(level.start_x[0], 1);
        EXPECT_EQ(level.start_y[1], 3);
        ASSERT_EQ(level.light_count, 2);
        EXPECT_EQ(level.level_lights[1].size, 9);
        ASSERT_EQ(level.emitter_count, 1);
        EXPECT_EQ(level.puff_emitters[0].angle, 90);
        EXPECT_STREQ(level.level_info.title, "fixture");
        EXPECT_EQ(level.level_info.enemies[6], 1);
        // weapons[j] was written as j + 1 and ammo[j] as 20 + j, so index 8 gives 9 and index 6
        // gives 26. These are the last entries that both versions store.
        EXPECT_EQ(level.campaign_items.weapons[8], 9);
        EXPECT_EQ(level.deathmatch_items.ammo[6], 26);
        EXPECT_EQ(level.campaign_items.energy, 4);
        EXPECT_EQ(level.deathmatch_items.energy, 5);
        // The flame thrower and its gas do not exist in a version-1 file.
        EXPECT_EQ(level.campaign_items.weapons[9], version == 2 ? 10 : 0);
        EXPECT_EQ(level.deathmatch_items.ammo[7], version == 2 ? 27 : 0);
        EXPECT_STREQ(last_level_error(), "");
    }
}

// Overwrites four bytes with value, lowest byte first, in a copy of the buffer, so the caller's
// bytes stay usable for the next case. The cast to uint32_t shifts the plain bit pattern: -1
// becomes four 0xFF bytes. The four bytes from offset on must lie inside the buffer.
std::vector<uint8_t> with_word(std::vector<uint8_t> bytes, size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
}

TEST_F(LevelTest, OnlyTheStartsOfThePlayersInPlayMustBeUsable) {
    const std::vector<uint8_t> good = encode_level(sample_file(2));
    // The starts follow three header words and 25 blocks, at byte 312: x and y of player 1, then x
    // and y of player 2 at +8 and +12.
    const size_t starts_at = 12 + 12 * 25;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int refused_from;  // the fewest players in play that refuse the level; 3: none do
    } cases[] = {
        {"both starts on the floor", good, 3},
        {"player 1 left of the grid", with_word(good, starts_at, -1), 1},
        {"player 1 far below the grid", with_word(good, starts_at + 4, INT32_MAX), 1},
        {"player 1 in the wall", with_word(good, starts_at, 0), 1},
        {"player 2 right of the grid", with_word(good, starts_at + 8, 5), 2},
        {"player 2 at INT_MIN", with_word(good, starts_at + 12, INT32_MIN), 2},
        {"player 2 on the pillar", with_word(with_word(good, starts_at + 8, 2), starts_at + 12, 2),
         2},
    };
    const std::string path = dir_ + "/starts.lev";
    for (const Case& c : cases)
        for (int players : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", players " + std::to_string(players));
            write_bytes(path, c.bytes);
            // Loading must accept all of these files; the starts are judged only when
            // check_level_starts learns how many players take part. Capturing begins after the
            // load, so out holds just what that check prints.
            ASSERT_TRUE(load_level(path.c_str())) << last_level_error();
            testing::internal::CaptureStdout();
            const bool usable = check_level_starts(players);
            const std::string out = testing::internal::GetCapturedStdout();
            // 3 passes with one and with two players, 2 passes with one player only, and 1 passes
            // with neither. A bad start for player 2 therefore does not matter while player 1
            // plays alone.
            EXPECT_EQ(usable, players < c.refused_from);
            const std::string message = last_level_error();
            if (usable) {
                EXPECT_EQ(message, "");
                EXPECT_EQ(out, "");
                continue;
            }
            // In this table refused_from is also the number of the player whose start is bad,
            // which the message has to name.
            const std::string who = "player " + std::to_string(c.refused_from) + " starts at block";
            EXPECT_NE(message.find("starts.lev is damaged: " + who), std::string::npos) << message;
            EXPECT_EQ(out, message + "\n");
        }
}

TEST_F(LevelTest, DamagedFilesAreRefusedAndLeaveTheLevelAlone) {
    // A good level goes in first, so that after each refusal its width of 5, its 2 lights and its
    // 25 blocks must still be there. A loader that filled level while still checking would fail
    // here.
    load(sample_file(2));
    const std::vector<uint8_t> good = encode_level(sample_file(2));
    // The light count is at byte 328, after 12 bytes of header, 300 of blocks and 16 of starts.
    // The emitter count comes after that word and two 12-byte lights, at 328 + 4 + 24 = 356.
    const size_t lights_at = 28 + 12 * 25;
    const size_t emitters_at = lights_at + 4 + 12 * 2;
    LevelFile many_lights = sample_file(2);
    // 101 is one more than the 100 records that the mangled-file test allows for lights and for
    // emitters.
    many_lights.lights.assign(101, LevelLight{10, 10, 1});
    LevelFile many_emitters = sample_file(2);
    many_emitters.emitters.assign(101, PuffEmitter{10, 10, 0, 1});
    LevelFile narrow = level_from_rows({"##", "##", "##"});
    LevelFile bad_tile = sample_file(2);
    bad_tile.blocks[3].tile = 160;
    LevelFile bad_light = sample_file(2);
    // The sample already holds a light of size 9, which loads, so the limit lies between 9 and 10.
    bad_light.lights[0].size = 10;
    LevelFile far_light = sample_file(2);
    far_light.lights[1].x = INT32_MIN;
    LevelFile fast_emitter = sample_file(2);
    fast_emitter.emitters[0].speed = INT32_MAX;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"cut inside the blocks", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"a light far off the map", encode_level(far_light)},
        {"an emitter of huge speed", encode_level(fast_emitter)},
        {"version 0", with_word(good, 0, 0)},
        {"version 3", with_word(good, 0, 3)},
        {"too narrow", encode_level(narrow)},
        {"huge width", with_word(good, 4, 100000)},
        {"negative height", with_word(good, 8, -5)},
        {"101 lights", encode_level(many_lights)},
        {"101 emitters", encode_level(many_emitters)},
        {"negative light count", with_word(good, lights_at, -1)},
        {"huge emitter count", with_word(good, emitters_at, 0x7fffffff)},
        {"tile beyond the sheet", encode_level(bad_tile)},
        {"light size beyond the maps", encode_level(bad_light)},
    };
    const std::string path = dir_ + "/bad.lev";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.bytes);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(load_level(path.c_str()));
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string message = last_level_error();
        EXPECT_NE(message.find("bad.lev is damaged: "), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
        // The printed line and the stored message must be the same text, with just the newline
        // added.
        EXPECT_EQ(out, message + "\n");
        EXPECT_EQ(level.map_width, 5);
        EXPECT_EQ(level.light_count, 2);
        EXPECT_EQ(level.blocks.size(), 25u);
    }
}

TEST_F(LevelTest, MangledFilesNeverGetPastTheChecks) {
    const std::vector<uint8_t> good = encode_level(sample_file(2));
    unsigned seed = 12345;
    // The comma operator updates seed and then returns its bits from the ninth upwards. The lowest
    // bits of such a generator repeat after a few steps, which a small modulus like % 4 would
    // expose. The fixed seed makes all 3000 rounds the same on each run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff; };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < edits; ++k) {
            switch (next() % 3) {
                case 0: bytes[next() % bytes.size()] = static_cast<uint8_t>(next()); break;
                // The new length is anything from 0 to the present one. After a cut to 0 the check
                // below the switch adds one byte, which keeps the next % bytes.size() from
                // dividing by zero.
                case 1: bytes.resize(next() % (bytes.size() + 1)); break;
                default:
                    bytes.insert(
                        bytes.begin() + static_cast<std::ptrdiff_t>(next() % (bytes.size() + 1)),
                        static_cast<uint8_t>(next()));
            }
            if (bytes.empty()) bytes.push_back(1);
        }
        LevelFile f;
        std::string why;
        if (!decode_level(bytes.data(), bytes.size(), &f, &why)) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        ++accepted;
        // The cast applies before the multiplication, so the product is formed in size_t and not
        // in int.
        ASSERT_EQ(f.blocks.size(), static_cast<size_t>(f.width) * f.height);
        ASSERT_LE(f.lights.size(), 100u);
        ASSERT_LE(f.emitters.size(), 100u);
        ASSERT_LE(encode_level(f).size(), bytes.size());  // whatever passes holds all its records
    }
    EXPECT_GT(accepted, 0);  // some edits only change values
}

TEST_F(LevelTest, BytesAfterTheRecordsAreNotRead) {
    const std::vector<uint8_t> good = encode_level(sample_file(1));
    const std::string path = dir_ + "/long.lev";
    for (size_t extra : {size_t{1}, size_t{70000}}) {
        SCOPED_TRACE(extra);
        std::vector<uint8_t> bytes = good;
        // A tail of 0xEE turns any count or item wrongly read from it into a wild number, where
        // zeros might go unnoticed. The lengths are a single byte and a tail far longer than the
        // 564-byte level.
        bytes.resize(good.size() + extra, 0xEE);
        write_bytes(path, bytes);
        // Without this the second pass could meet the expectations with the level left by the
        // first.
        reset_level();
        testing::internal::CaptureStdout();
        EXPECT_TRUE(load_level(path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(level.level_version, 1);
        EXPECT_EQ(level.deathmatch_items.energy, 5);
        EXPECT_STREQ(last_level_error(), "");
    }
}

TEST_F(LevelTest, MissingFileSaysSoAndKeepsTheLevel) {
    load(sample_file(1));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(load_level((dir_ + "/nothing.lev").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Level file missing ! \n");
    EXPECT_STREQ(last_level_error(), "Level file missing ! ");
    EXPECT_EQ(level.level_version, 1);
}

TEST_F(LevelTest, UnterminatedTitleIsCutToNineteenCharacters) {
    LevelFile f = sample_file(2);
    // Fills the whole field and leaves no terminating zero. A length of 19 after loading shows
    // that the loader ends the text itself; otherwise strlen would run on past the field.
    std::memset(f.info.title, 'A', sizeof f.info.title);
    load(f);
    EXPECT_EQ(std::strlen(level.level_info.title), 19u);
}

TEST_F(LevelTest, RosterFillsTypeByTypeUpToAHundred) {
    LevelFile f = sample_file(2);
    // 40 + 50 fill 90 slots, so 10 of the 30 enemies of type 2 fit and none of type 3. Slots 39,
    // 89 and 99 are the last of each run.
    f.info.enemies[0] = 40;
    f.info.enemies[1] = 50;
    f.info.enemies[2] = 30;
    f.info.enemies[3] = 7;
    load(f);
    reset_enemies();
    ASSERT_EQ(enemy_count, 100);
    EXPECT_EQ(enemies[39].type, 0);
    EXPECT_EQ(enemies[89].type, 1);
    EXPECT_EQ(enemies[99].type, 2);
    EXPECT_EQ(enemies[99].health, 40.0f);
    EXPECT_EQ(enemies[99].walkCount, 0);
    EXPECT_EQ(enemies[99].dead, 0);
}

TEST_F(LevelTest, EnemiesKeepOffBorderWallsEachOtherAndStarts) {
    std::vector<std::string> rows = open_room(16, 14);
    rows[3] = "#...#######....#";
    rows[7] = "#....1......2..#";
    rows[10] = "#..##..##..##..#";
    LevelFile f = level_from_rows(rows);
    f.info.enemies[0] = 60;
    f.info.enemies[5] = 20;
    load(f);
    game_state.player_count = 2;
    reset_enemies();
    place_enemies();
    ASSERT_EQ(enemy_count, 80);
    std::vector<std::pair<int, int>> cells;
    for (int k = 0; k < enemy_count; ++k) {
        const Enemy& e = enemies[k];
        // Turns a position back into its block: enemies stand at 20 * i - 5, so x 95 gives (95 +
        // 5) / 20 = 5. The comparison of e.x with 20 * i - 5 catches an offset that the integer
        // division would hide.
        const int i = (static_cast<int>(e.x) + 5) / 20;
        const int j = (static_cast<int>(e.y) + 5) / 20;
        EXPECT_EQ(e.x, 20 * i - 5);
        EXPECT_GE(i, 1);
        EXPECT_LE(i, 14);
        EXPECT_GE(j, 1);
        EXPECT_LE(j, 12);
        EXPECT_FALSE(block_solid(i, j));
        // An enemy is too near only if both distances are at most one block, which is the 3 x 3
        // square around a start.
        for (int s = 0; s < 2; ++s)
            EXPECT_FALSE(std::abs(i - level.start_x[s]) <= 1 &&
                         std::abs(j - level.start_y[s]) <= 1);
        for (const auto& c : cells) EXPECT_FALSE(c.first == i && c.second == j);
        cells.push_back({i, j});
        EXPECT_GE(e.angle, 0);
        EXPECT_LT(e.angle, 360);
    }
}

TEST_F(LevelTest, CrowdedLevelGivesUpInsteadOfHanging) {
    // Two free cells off the start's 3 x 3 square, five enemies, crates with no free spot.
    LevelFile f = level_from_rows({"######", "#1.#.#", "#..#.#", "######"});
    // Only rows 1 and 2 of column 4 are open and away from the start at (1, 1), so enemy_count
    // must drop from 5 to the 2 that found a place.
    f.info.enemies[0] = 5;
    f.campaign.energy = 3;
    load(f);
    reset_enemies();
    place_enemies();
    EXPECT_EQ(enemy_count, 2);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(enemies[k].type, 0);
    // There is a player in each of the two pockets, and neither pocket is more than 40 pixels wide
    // or high, so no crate fits 50 pixels away. All three energy crates are dropped.
    place_player(0, 30, 30);
    place_player(1, 80, 30);
    place_items(level.campaign_items);
    for (const Item& it : items) EXPECT_EQ(it.active, 0);
}

TEST_F(LevelTest, NoRoomAtAllCostsNoDraws) {
    // The only floor is the start's 3 x 3 square and the cells beside the players.
    LevelFile f = level_from_rows({"#####", "#...#", "#.1.#", "#...#", "#####"});
    f.info.enemies[0] = 100;
    f.campaign.energy = 100;
    load(f);
    reset_enemies();
    place_player(0, 40, 40);
    qz_srand(77);
    place_enemies();
    place_items(level.campaign_items);
    EXPECT_EQ(enemy_count, 0);
    for (const Item& it : items) EXPECT_EQ(it.active, 0);
    // The first draw after both placements must equal the first draw of seed 77. A single qz_rand
    // call in either placement would shift it.
    const int next = qz_rand();
    qz_srand(77);
    EXPECT_EQ(next, qz_rand()) << "a placement that cannot succeed draws nothing";
}

// The placement rules as they are written, drawing until a spot is found (within the same cap).
struct RulePlacement {
    std::vector<std::pair<int, int>> enemy_cells;
    std::vector<int> facings;
    std::vector<std::pair<int, int>> crates;
    // Becomes false when an enemy or a crate runs into the draw cap. The lists are then partial
    // and not fit for comparison.
    bool complete = true;
};

// Draws the cells of all enemies first, then all facings, then the crates. That order is part of
// the rules, because each qz_rand call decides what the later ones return. It reads the loaded
// level and leaves enemies and items untouched. The map must be at least 3 blocks wide and high,
// since w - 2 and h - 2 are divisors.
RulePlacement place_by_the_rules(int enemy_total, int crate_total, int starts) {
    RulePlacement out;
    const int w = level.map_width, h = level.map_height;
    for (int k = 0; k < enemy_total && out.complete; ++k) {
        bool placed = false;
        for (int draw = 0; draw < kMaxPlacementDraws && !placed; ++draw) {
            const int i = qz_rand() % (w - 2) + 1;
            const int j = qz_rand() % (h - 2) + 1;
            bool ok = !block_solid(i, j);
            for (const auto& c : out.enemy_cells) ok = ok && !(c.first == i && c.second == j);
            for (int s = 0; s < starts; ++s) {
                const double d =
                    std::hypot(20.0 * (i - level.start_x[s]), 20.0 * (j - level.start_y[s]));
                // The distance is cut to whole pixels. A diagonal neighbour of the start is 28
                // away and refused, while two blocks along a row are 40 and allowed.
                ok = ok && static_cast<int>(d) >= 30;
            }
            if (ok) out.enemy_cells.push_back({i, j}), placed = true;
        }
        out.complete = placed;
    }
    for (int k = 0; k < enemy_total && out.complete; ++k) out.facings.push_back(qz_rand() % 360);
    for (int k = 0; k < crate_total && out.complete; ++k) {
        // (0, 0) lies in the border wall, so each crate costs at least one pair of draws. Crates
        // placed earlier are not consulted, unlike enemy cells.
        int x = 0, y = 0, draws = 0;
        while (spot_blocked(x, y, kItemSize) && out.complete) {
            // Counted before drawing: pair number kMaxPlacementDraws is still tried, and the one
            // after it clears complete, which ends the loop wherever that pair lands.
            out.complete = ++draws <= kMaxPlacementDraws;
            x = qz_rand() % (20 * w);
            y = qz_rand() % (20 * h);
        }
        out.crates.push_back({x, y});
    }
    return out;
}

TEST_F(LevelTest, WithRoomThePlacementDrawsAreTheRulesDraws) {
    unsigned seed = 99;
    auto next = [&seed](unsigned n) { return seed = seed * 1103515245u + 12345u, (seed >> 8) % n; };
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        const int w = 3 + static_cast<int>(next(14)), h = 3 + static_cast<int>(next(14));
        std::vector<std::string> rows = open_room(w, h);
        // A percentage from 0 to 89, so the rounds range from open rooms to nearly solid ones.
        const unsigned walls = next(90);
        for (int j = 1; j < h - 1; ++j)
            for (int i = 1; i < w - 1; ++i)
                if (next(100) < walls) rows[j][i] = '#';
        // The starts are written after the walls and so stand on open floor. Both may hit the same
        // block, and then the 2 replaces the 1.
        rows[1 + next(h - 2)][1 + next(w - 2)] = '1';
        rows[1 + next(h - 2)][1 + next(w - 2)] = '2';
        LevelFile f = level_from_rows(rows);
        f.info.enemies[next(7)] = static_cast<int>(next(12));
        f.campaign.energy = static_cast<int>(next(12));
        load(f);
        game_state.player_count = 1 + static_cast<int>(next(2));
        for (int p = 0; p < game_state.player_count; ++p)
            place_player(p, 20.0f * level.start_x[p], 20.0f * level.start_y[p]);
        reset_enemies();
        const int start_seed = static_cast<int>(next(30000));
        qz_srand(start_seed);
        // Runs before place_enemies, which may lower enemy_count; here it is still the full
        // roster.
        const RulePlacement rules =
            place_by_the_rules(enemy_count, f.campaign.energy, game_state.player_count);
        if (!rules.complete) continue;  // a level without room for everything: not compared
        // The draw that follows the last one the rules used. The real placement has to leave the
        // generator at this same point, so it may draw neither more nor less.
        const int after_rules = qz_rand();
        qz_srand(start_seed);
        place_enemies();
        place_items(level.campaign_items);
        SCOPED_TRACE(round);
        ASSERT_EQ(enemy_count, static_cast<int>(rules.enemy_cells.size()));
        for (int k = 0; k < enemy_count; ++k) {
            EXPECT_EQ(enemies[k].x, 20 * rules.enemy_cells[k].first - 5);
            EXPECT_EQ(enemies[k].y, 20 * rules.enemy_cells[k].second - 5);
            EXPECT_EQ(enemies[k].angle, rules.facings[k]);
        }
        for (size_t k = 0; k < rules.crates.size(); ++k) {
            EXPECT_EQ(items[k].x, rules.crates[k].first);
            EXPECT_EQ(items[k].y, rules.crates[k].second);
        }
        EXPECT_EQ(qz_rand(), after_rules);
        ++compared;
    }
    // Skipped rounds check nothing, so more than a third of the 300 must have been compared.
    EXPECT_GT(compared, 100);
}

TEST_F(LevelTest, ItemsAreDroppedBeyondAHundredAndKeepAwayFromPlayers) {
    LevelFile f = level_from_rows(open_room(30, 30), 1);
    // 50 + 40 weapons take 90 of the 100 slots, the ammo crates get the last 10 of their 20, and
    // no energy crate fits. The second weapon's run begins at slot 50.
    f.campaign.weapons[0] = 50;
    f.campaign.weapons[8] = 40;  // C4-Activator, the last weapon a version-1 file has
    f.campaign.ammo[0] = 20;
    f.campaign.energy = 10;
    load(f);
    game_state.player_count = 2;
    place_player(0, 100, 100);
    // A nonzero deadCount marks player 2 as dead, yet crates must keep 50 pixels from that body
    // too.
    place_player(1, 300, 300).deadCount = 5;
    place_items(level.campaign_items);
    int weapons = 0, ammo = 0;
    for (const Item& it : items) {
        ASSERT_EQ(it.active, 1);
        EXPECT_NE(it.kind, kItemEnergy);
        weapons += it.kind == kItemWeapon;
        ammo += it.kind == kItemAmmo;
        EXPECT_FALSE(spot_blocked(it.x, it.y, kItemSize));
        for (const Player& p : players) EXPECT_GE(std::hypot(it.x - p.x, it.y - p.y), 50.0);
    }
    EXPECT_EQ(weapons, 90);
    EXPECT_EQ(ammo, 10);
    EXPECT_EQ(items[49].weaponIndex, 0);
    EXPECT_EQ(items[50].weaponIndex, 8);
}

TEST_F(LevelTest, SpotBlockedTestsCornersAndPlayers) {
    load_rows(open_room(10, 10));
    place_player(0, 100, 100);
    EXPECT_TRUE(spot_blocked(0, 0, 14));     // in the border wall
    EXPECT_TRUE(spot_blocked(166, 40, 14));  // the right corners reach the east wall
    // The right edge is x + 14: from 166 it is 180, where the wall in column 9 begins, and from
    // 165 it is 179.
    EXPECT_FALSE(spot_blocked(165, 40, 14));
    EXPECT_TRUE(spot_blocked(130, 130, 14));   // 42 pixels from the player
    EXPECT_FALSE(spot_blocked(150, 100, 14));  // exactly 50
}

}  // namespace
