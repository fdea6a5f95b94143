/*
 * Calls the option, menu, shop, level-page, game-flow, music and key-capture functions directly
 * and compares their results with fixed numbers, with no screen drawn in between. Much of what it
 * checks lives in globals such as options, catalogue, sell_prices, game_state, players and
 * KeyState, so a test sets up the ones it reads, and several put them back at the end. Tests that
 * touch options.cfg first move into a temporary directory, because the file is named relative to
 * the working directory. Where a function draws random numbers or keeps a turn, the test resets it
 * first so that the expected sequence is fixed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/music.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/frame/game_flow.h"
#include "game/screens/level_pages.h"
#include "game/screens/menus.h"
#include "game/screens/options_menu.h"
#include "game/screens/selection.h"
#include "game/screens/shop.h"
#include "game/world/player.h"
#include "game/world/weapons.h"
#include "sound/kit/kit_log.h"
#include "tests/support/test_support.h"

namespace {

// Nearly every value differs from the defaults, so a field lost in encoding or loading shows up as
// a mismatch.
GameOptions sample_options() {
    GameOptions o;
    // Filled by position: turn_ccw is the first key and fire the fifth, so fire is 29 here and 16
    // in keys2.
    o.keys1 = {75, 77, 72, 80, 29, 56, 54};
    o.keys2 = {30, 32, 17, 31, 16, 18, 42};
    std::strcpy(o.name1, "ninechars");  // nine characters: the terminator is the tenth byte
    std::strcpy(o.name2, "bo");
    o.darkness = 0;
    o.lights = 1;
    o.shadows = 0;
    o.music_volume = 38;
    o.effect_volume = 5;
    o.dm_enemies = 0;
    std::strcpy(o.dm_level, "arena.lev");
    o.dm_list = 2;
    o.dm_moving = 3;
    return o;
}

// A file that cannot be opened gives an empty vector, which fails the caller's comparison. Binary
// mode keeps the bytes free of newline translation.
std::vector<uint8_t> read_file(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(Options, FileLayoutAndRoundTrip) {
    GameOptions o = sample_options();
    std::vector<uint8_t> bytes = encode_options(o);
    // Two sets of seven 4-byte keys take 56 bytes, two 10-byte names bring it to 76, six 4-byte
    // numbers to 100, the 13-byte level name to 113, and two more numbers to 121. No padding
    // follows the level name, so dm_list starts at the odd offset 113.
    ASSERT_EQ(bytes.size(), 121u);
    EXPECT_EQ(bytes[0], 75);     // keys1.turn_ccw
    EXPECT_EQ(bytes[28], 30);    // keys2.turn_ccw
    EXPECT_EQ(bytes[56], 'n');   // name1
    EXPECT_EQ(bytes[65], 0);     // its terminator in the tenth byte
    EXPECT_EQ(bytes[66], 'b');   // name2
    EXPECT_EQ(bytes[88], 38);    // music_volume
    EXPECT_EQ(bytes[100], 'a');  // dm_level
    EXPECT_EQ(bytes[113], 2);    // dm_list
    EXPECT_EQ(bytes[117], 3);    // dm_moving

    ScopedTempCwd tmp("screens");
    options = o;
    save_options();
    std::vector<uint8_t> on_disk = read_file("options.cfg");
    EXPECT_EQ(on_disk, bytes);
    // Wipes the values in memory, so the match below can come only from the file.
    reset_options();
    load_options();
    // Comparing the encoded bytes covers all the saved fields at once.
    EXPECT_EQ(encode_options(options), bytes);
    reset_options();
}

TEST(Options, SaveThatCannotWriteLeavesTheOldFile) {
    ScopedTempCwd tmp("screens");
    std::filesystem::create_directories("options.cfg");  // in the way: nothing can be written
    options = sample_options();
    save_options();
    // The directory plays the part of the old file: a failed save must neither remove nor replace
    // it.
    EXPECT_TRUE(std::filesystem::is_directory("options.cfg"));
    reset_options();
}

TEST(Options, InitialValuesAndMissingFile) {
    ScopedTempCwd tmp("screens");
    reset_options();
    // The directory is fresh and holds no options.cfg, so the values from reset_options must come
    // through the load unchanged.
    load_options();
    EXPECT_EQ(options.darkness, 1);
    EXPECT_EQ(options.music_volume, 63);
    EXPECT_EQ(options.keys1.fire, 0);
    EXPECT_EQ(game_options_entry(0), "darkness on");
    EXPECT_EQ(game_options_entry(1), "lights on");
    EXPECT_EQ(game_options_entry(2), "shadows on");
    EXPECT_EQ(sound_options_entry(0), "music volume 100%");
    EXPECT_EQ(sound_options_entry(1), "effect volume 100%");
    EXPECT_EQ(deathmatch_options_entry(0), "normal moving");
    EXPECT_EQ(deathmatch_options_entry(1), "enemies on");
    EXPECT_EQ(deathmatch_options_entry(2), "episode: dm levels");
    EXPECT_EQ(deathmatch_options_entry(3), "level: ");
}

TEST(Options, ShortFileOverwritesOnlyWhatItHolds) {
    std::vector<uint8_t> full = encode_options(sample_options());
    // Cut inside music_volume (offset 88): its low byte comes from the file, the rest stays.
    GameOptions o;
    o.music_volume = 0x0102;
    // 89 bytes hold everything before music_volume and just its first byte. 0x0102 therefore
    // becomes 0x0126: the 38 replaces the low byte and the high byte stays.
    decode_options(full.data(), 89, &o);
    EXPECT_EQ(o.keys1.fire, 29);
    EXPECT_STREQ(o.name1, "ninechars");
    EXPECT_EQ(o.shadows, 0);
    EXPECT_EQ(o.music_volume, 0x0100 | 38);
    // Its bytes start at offset 92, beyond the cut, so the default remains.
    EXPECT_EQ(o.effect_volume, 63);
    EXPECT_EQ(o.dm_moving, 2);

    GameOptions empty;
    // A length of zero is valid input and changes nothing.
    decode_options(full.data(), 0, &empty);
    EXPECT_EQ(encode_options(empty), encode_options(GameOptions{}));

    // Unterminated texts cannot run past their fields.
    std::vector<uint8_t> junk(121, 'x');
    GameOptions j;
    decode_options(junk.data(), junk.size(), &j);
    // The decoder must put a terminator in the last byte of each text field, which leaves 9 of 10
    // and 12 of 13 characters.
    EXPECT_EQ(std::strlen(j.name1), 9u);
    EXPECT_EQ(std::strlen(j.dm_level), 12u);
}

TEST(Menus, SelectionWrapsAtBothEnds) {
    EXPECT_EQ(menu_step(0, kKeyUp, 5), 4);
    EXPECT_EQ(menu_step(4, kKeyDown, 5), 0);
    EXPECT_EQ(menu_step(2, kKeyUp, 5), 1);
    EXPECT_EQ(menu_step(2, kKeyDown, 5), 3);
    // With a single entry, wrapping leads back to the same one.
    EXPECT_EQ(menu_step(0, kKeyUp, 1), 0);
    // Panel geometry for five entries: entries at 63..123, cursor at 61 + 15 sel.
    EXPECT_EQ(menu_entry_y(5, 0), 63);
    EXPECT_EQ(menu_entry_y(5, 4), 123);
    EXPECT_EQ(menu_cursor_y(5, 2), 91);
    // The panel stays centred: three entries lie at 78, 93 and 108, around the same middle, 93, as
    // five entries from 63 to 123.
    EXPECT_EQ(menu_entry_y(3, 0), 78);
}

TEST(Selection, ScrollWindow) {
    struct Case {
        int sel, length, visible, lead, top;
    } cases[] = {
        {9, 10, 7, 3, 3},    {0, 10, 7, 3, 0},  {5, 10, 7, 3, 2},   {20, 30, 15, 8, 12},
        {29, 30, 15, 8, 15}, {8, 30, 15, 8, 0}, {11, 12, 15, 8, 0}, {0, 0, 7, 3, 0},
    };
    // The expected tops fit sel - lead, held to at most length - visible and then to at least 0.
    // Selection 29 of 30 gives 21, held to 15; 11 of 12 gives 3, but the list is shorter than the
    // window, so 0.
    for (const Case& c : cases)
        EXPECT_EQ(pick_list_top(c.sel, c.length, c.visible, c.lead), c.top)
            << c.sel << " of " << c.length;
}

TEST(SoundOptions, VolumeStepsAndPercent) {
    reset_options();
    EXPECT_EQ(volume_percent(63), 100);
    // Percentages are cut, not rounded: 58 * 100 / 63 is 92.06, and 5 * 100 / 63 is 7.9, shown as
    // 7.
    EXPECT_EQ(volume_percent(58), 92);
    EXPECT_EQ(volume_percent(5), 7);
    int expected[] = {58, 53, 48, 43, 38};
    for (int v : expected) {
        change_volume(0, kKeyLeft);
        EXPECT_EQ(options.music_volume, v);
    }
    // Seven steps take 38 down to 3; the eighth would go below zero and stops at 0.
    for (int i = 0; i < 8; i++) change_volume(0, kKeyLeft);
    EXPECT_EQ(options.music_volume, 0);
    for (int i = 1; i <= 12; i++) {
        change_volume(0, kKeyRight);
        EXPECT_EQ(options.music_volume, 5 * i);
    }
    // 60 + 5 would pass the maximum, so the step ends at 63. Going up therefore visits multiples
    // of 5, while going down from 63 visits 58, 53 and so on.
    change_volume(0, kKeyRight);
    EXPECT_EQ(options.music_volume, 63);
    EXPECT_EQ(options.effect_volume, 63);
    change_volume(1, kKeyLeft);
    EXPECT_EQ(options.effect_volume, 58);
    change_volume(2, kKeyLeft);  // "previous menu"
    EXPECT_EQ(options.effect_volume, 58);
    EXPECT_EQ(options.music_volume, 63);
    reset_options();
}

TEST(DeathmatchOptions, EpisodeEntryCyclesThroughTheLists) {
    reset_options();
    std::memset(&catalogue, 0, sizeof catalogue);
    // Level list 0 holds the loose levels and list n belongs to episode_names[n - 1], so the level
    // lists are numbered one higher than the names.
    catalogue.episode_count = 2;
    std::strcpy(catalogue.episode_names[0], "EP1");
    std::strcpy(catalogue.episode_names[1], "EP2");
    std::strcpy(catalogue.level_names[0][0], "ARENA.LEV");
    catalogue.level_counts[0] = 1;
    std::strcpy(catalogue.level_names[1][0], "LEVEL1.LEV");
    catalogue.level_counts[1] = 1;
    // Episode 2 has no levels in list 2, so choosing it leaves an empty level name. Choosing a
    // list also takes its first level, in lower case.
    int lists[] = {1, 2, 0, 1};
    const char* names[] = {"level1.lev", "", "arena.lev", "level1.lev"};
    for (int i = 0; i < 4; i++) {
        next_deathmatch_list();
        EXPECT_EQ(options.dm_list, lists[i]);
        EXPECT_STREQ(options.dm_level, names[i]);
    }
    EXPECT_EQ(deathmatch_options_entry(2), "episode: ep1");
    EXPECT_EQ(deathmatch_options_entry(3), "level: level1.lev");
    // A list number from the file beyond the catalogue is read as the loose levels.
    options.dm_list = 7;
    EXPECT_EQ(deathmatch_options_entry(2), "episode: dm levels");
    EXPECT_EQ(deathmatch_level_path(), "levs\\level1.lev");
    next_deathmatch_list();  // past the last episode: back to the loose levels
    EXPECT_EQ(options.dm_list, 0);
    EXPECT_STREQ(options.dm_level, "arena.lev");
    options.dm_list = 2;
    // Setting dm_list by hand leaves dm_level alone, so the path joins the second episode's
    // folder, in its stored case, with the loose level's name.
    EXPECT_EQ(deathmatch_level_path(), "levs\\EP2\\arena.lev");
    // Both arguments count from zero: episode 0 is EP1 and level 2 is level3.lev.
    EXPECT_EQ(campaign_level_path(0, 2), "levs\\EP1\\level3.lev");
    catalogue.episode_count = 0;
    next_deathmatch_list();
    EXPECT_EQ(options.dm_list, 0);
    EXPECT_STREQ(options.dm_level, "arena.lev");
    reset_options();
}

// The level times were once formed in the x87's extended precision; the exact integer forms give
// the same over every time a level can take.
TEST(LevelPages, ExactArithmeticMatchesTheExtendedPrecisionOne) {
    // The literal is a double, slightly above 1.1, and is then widened. That excess decides
    // results that would otherwise be whole numbers, so writing 1.1L here would change the
    // reference.
    const long double factor = 1.1;
    // The reference formula: five points for each second under the allowed time, cut toward zero,
    // with a floor of -500.
    auto old_bonus = [factor](int limit, int elapsed) {
        const long double bonus = (limit * factor - elapsed) * 5;
        return bonus < -500 ? -500 : static_cast<int>(bonus);
    };
    for (int limit = 0; limit <= 4096; ++limit) {
        // ASSERT stops at the first mismatch instead of reporting huge numbers of them.
        ASSERT_EQ(allowed_time(limit), static_cast<int>(limit * factor)) << limit;
        ASSERT_EQ(game_over_seconds(limit), static_cast<int>(limit * factor + 100)) << limit;
        const int around = static_cast<int>(limit * factor);
        // The floor is reached about 100 seconds past the allowed time, so 120 either side covers
        // both the change of sign and the floor.
        for (int elapsed = around - 120; elapsed <= around + 120; ++elapsed)
            ASSERT_EQ(time_bonus(limit, elapsed), old_bonus(limit, elapsed)) << limit;
        // A coarse sweep over the whole range; the stride varies from 3 to 31 with the limit, so
        // different limits sample different times.
        for (int elapsed = 0; elapsed < 8000; elapsed += 3 + limit % 29)
            ASSERT_EQ(time_bonus(limit, elapsed), old_bonus(limit, elapsed)) << limit;
    }
    // The accuracy is exact now: extended precision showed 52 % for 53 hits of 100 shots.
    EXPECT_EQ(accuracy_percent(100, 53), 53);
    EXPECT_EQ(accuracy_percent(20, 21), 105);
    EXPECT_EQ(accuracy_percent(7, 5), 71);
}

TEST(LevelPages, TimeBonusArithmetic) {
    struct Case {
        int limit, elapsed, bonus;
    } cases[] = {
        {100, 60, 250},   {100, 110, 0},    {100, 111, -4},
        {100, 200, -449}, {100, 300, -500}, {95, 105, -2},
    };
    // One second late at limit 100 gives -4, not -5: the product is a hair above 110, so the value
    // is just above -5 and is cut toward zero. In the same way 95 allows 104.5 seconds, and 105
    // gives -2.
    for (const Case& c : cases)
        EXPECT_EQ(time_bonus(c.limit, c.elapsed), c.bonus) << c.limit << " " << c.elapsed;
    EXPECT_EQ(allowed_time(100), 110);
    EXPECT_EQ(allowed_time(95), 104);
    EXPECT_EQ(game_over_seconds(100), 210);
    // 210 seconds is exactly 100 over the allowed 110, which lands a hair above the floor, hence
    // -499.
    EXPECT_EQ(time_bonus(100, game_over_seconds(100)), -499);
    EXPECT_EQ(allowed_time(2000000000), 2147483647);  // a damaged level's limit, held in range
    EXPECT_EQ(time_bonus(2000000000, 0), 2147483647);
    EXPECT_EQ(accuracy_percent(0, 0), 0);
    EXPECT_EQ(accuracy_percent(3, 1), 33);
    EXPECT_EQ(accuracy_percent(2, 3), 150);
    EXPECT_EQ(kill_line(3, 0), "3 pistol boys");
    EXPECT_EQ(kill_line(1, 0), "1 pistol boy");
}

TEST(Shop, SellPricesFollowTheDrawOrder) {
    qz_srand(12345);
    std::vector<int> draws;
    // Records the draws, then seeds again so that compute_sell_prices sees the same sequence: ten
    // weapons first, then the shield, then the target system.
    for (int i = 0; i < 12; i++) draws.push_back(qz_rand());
    qz_srand(12345);
    compute_sell_prices();
    for (int k = 1; k <= 10; k++) {
        int cost = weapon_types[k].price;
        EXPECT_EQ(sell_prices.weapons[k - 1],
                  static_cast<int>(0.8 * cost - draws[k - 1] % (cost / 2)));
        // The draw is at most cost / 2 - 1, so even after the fraction is cut the price stays
        // above 30 % of the cost. A cost of 400 gives 121 to 320.
        EXPECT_GT(sell_prices.weapons[k - 1], 0.3 * cost);
        EXPECT_LE(sell_prices.weapons[k - 1], 0.8 * cost);
    }
    EXPECT_EQ(sell_prices.shield_base, 128 - draws[10] % 80);
    EXPECT_EQ(sell_prices.target_system, 400 - draws[11] % 250);
}

TEST(Shop, BuyingAndSelling) {
    Player p;
    ShopKeys none = {};
    ShopKeys buy = none;
    buy.buy = true;
    ShopKeys sell = none;
    sell.sell = true;
    int row = 0, col = 0;
    // Fixed prices replace the random ones, so the sums below are exact.
    sell_prices = {};
    for (int i = 0; i < 10; i++) sell_prices.weapons[i] = 100 + i;
    sell_prices.shield_base = 60;
    sell_prices.target_system = 300;

    p.cash = 450;
    shop_step(p, buy, &row, &col);  // the Pistola
    EXPECT_EQ(p.cash, 50);
    EXPECT_EQ(p.hasWeapon[1], 1);
    // The 50 left cannot pay for another, so nothing changes.
    shop_step(p, buy, &row, &col);
    EXPECT_EQ(p.cash, 50);

    // Gas: a pack is 10 rounds for 6; selling a part pack empties it and pays the full cost.
    row = 1, col = 7;
    // On the ammunition row the column is the weapon number itself, whereas on the weapon row
    // column 0 is weapon 1.
    shop_step(p, buy, &row, &col);
    EXPECT_EQ(p.ammo[7], 10);
    EXPECT_EQ(p.cash, 44);
    p.ammo[7] = 5;
    shop_step(p, sell, &row, &col);
    EXPECT_EQ(p.ammo[7], 0);
    EXPECT_EQ(p.cash, 50);

    // Shield prices and the limit of 30.
    EXPECT_EQ(shield_cost(0), 160);
    // Each level already owned adds 15: 160 + 29 * 15 = 595.
    EXPECT_EQ(shield_cost(29), 595);
    row = 2, col = 0;
    p.cash = 100000;
    p.shield = 30;
    shop_step(p, buy, &row, &col);
    EXPECT_EQ(p.shield, 30);
    EXPECT_EQ(p.cash, 100000);
    p.shield = 1;
    shop_step(p, sell, &row, &col);
    EXPECT_EQ(p.cash, 100060);
    p.shield = 4;
    shop_step(p, sell, &row, &col);
    // The last level sells at the base of 60; the three levels beneath this one add 22, which fits
    // 3 * 15 / 2 cut to a whole number.
    EXPECT_EQ(p.cash, 100060 + 60 + 22);

    // Fire and change weapon together on an affordable weapon: bought and sold in one step.
    ShopKeys both = buy;
    both.sell = true;
    row = 0, col = 2;
    p.cash = 5000;
    shop_step(p, both, &row, &col);
    EXPECT_EQ(p.hasWeapon[3], 0);
    // Buying comes first, so the sale finds the weapon just bought: 2000 out, 102 back for weapon
    // 3.
    EXPECT_EQ(p.cash, 5000 - 2000 + 102);
}

TEST(Shop, HighlightMovesAndClamps) {
    Player p;
    p.cash = 0;
    int row = 0, col = 9;
    ShopKeys down = {};
    down.down = true;
    shop_step(p, down, &row, &col);
    EXPECT_EQ(row, 1);
    // The rows differ in length, so the column is pulled back to the last one of the new row: 7 on
    // the second row, 1 on the third.
    EXPECT_EQ(col, 7);
    shop_step(p, down, &row, &col);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(col, 1);
    shop_step(p, down, &row, &col);
    EXPECT_EQ(row, 2);
    ShopKeys up = {};
    up.up = true;
    shop_step(p, up, &row, &col);
    EXPECT_EQ(row, 1);
    // Going up keeps the reduced column; the earlier 9 or 7 is not remembered.
    EXPECT_EQ(col, 1);
    ShopKeys left = {};
    left.left = true;
    shop_step(p, left, &row, &col);
    shop_step(p, left, &row, &col);
    EXPECT_EQ(col, 0);
}

TEST(GameFlow, NewGameAndSurvivor) {
    reset_options();
    reset_game_state();
    reset_players();
    std::strcpy(options.name1, "plum");
    std::strcpy(options.name2, "Garnet");
    options.keys1 = {1, 2, 3, 4, 5, 6, 7};
    options.keys2 = {11, 12, 13, 14, 15, 16, 17};
    game_state.two_players = true;
    game_state.player_count = 2;
    assign_keys();
    // With two players the first record gets keys2 and the second gets keys1.
    EXPECT_EQ(players[0].keys.fire, 15);
    EXPECT_EQ(players[1].keys.fire, 5);
    players[0].ammo[3] = 7;
    reset_players_for_game();
    EXPECT_EQ(players[0].cash, 50000);
    EXPECT_EQ(players[1].cash, 900);  // the name test is exact
    EXPECT_EQ(players[0].ammo[0], 10);
    EXPECT_EQ(players[0].ammo[3], 0);
    EXPECT_EQ(players[1].colour, 144);
    EXPECT_EQ(players[0].speed, 2);

    // Player 1 fell; player 2 goes on alone in the first record with its own arsenal and keys.
    players[0].deadCount = 16;
    players[1].hasWeapon[4] = 1;
    players[1].cash = 1234;
    players[1].shield = 3;
    drop_dead_player();
    EXPECT_FALSE(game_state.two_players);
    EXPECT_EQ(game_state.player_count, 1);
    EXPECT_STREQ(players[0].name, "Garnet");
    EXPECT_EQ(players[0].cash, 1234);
    EXPECT_EQ(players[0].hasWeapon[4], 1);
    EXPECT_EQ(players[0].shield, 3);
    EXPECT_EQ(players[0].deadCount, 0);
    EXPECT_EQ(players[0].keys.fire, 5);
    // Name, cash, weapons and shield move with the survivor, but the colour is that of the first
    // record, 48 and not 144.
    EXPECT_EQ(players[0].colour, 48);

    game_state.deathmatch = true;
    game_state.player_count = 2;
    options.dm_moving = 3;
    reset_players_for_game();
    EXPECT_EQ(players[0].shield, 25);
    // In deathmatch the speed comes from dm_moving, not the usual 2, and the pistol-slot ammo[0]
    // starts empty.
    EXPECT_EQ(players[1].speed, 3);
    EXPECT_EQ(players[0].ammo[0], 0);
    reset_options();
    reset_game_state();
    reset_players();
}

TEST(Music, InGameTracksAlternateFromLevelToLevel) {
    MIDASstartup();
    reset_music();
    const char* expected[4] = {"music\\mielip2.s3m", "music\\back.s3m", "music\\mielip2.s3m",
                               "music\\back.s3m"};
    for (const char* track : expected) {
        // Asking for the next track does not advance the turn; play_game_music does.
        EXPECT_STREQ(next_game_track(), track);
        // Drops earlier records, so a match below belongs to this round.
        kit_log_clear();
        play_game_music();
        // The kit saw the request for that module (loaded, or refused when the file is absent).
        bool asked = false;
        for (const ModuleRecord& m : kit_module_log())
            asked =
                asked || ((m.event == ModuleEvent::kLoad || m.event == ModuleEvent::kLoadFailed) &&
                          m.fileName == track);
        EXPECT_TRUE(asked) << track;
    }
    // A menu track between levels does not disturb the turn.
    play_music("music\\menu.s3m");
    EXPECT_STREQ(next_game_track(), "music\\mielip2.s3m");
    stop_music();
    reset_music();
    MIDASclose();
}

TEST(Menus, KeyCaptureTakesTheLowestHeldCodeButNeverLeftShift) {
    struct Case {
        std::vector<int> held;
        int bound;
    } cases[] = {{{30, 17}, 17}, {{42, 54}, 54}, {{94}, 94}, {{1, 28}, 1}};
    for (const Case& c : cases) {
        // Held keys must not carry over from the case before.
        std::memset(KeyState, 0, 128);
        // The keys are down before the call, so it has to find them in KeyState at once. The order
        // in the list does not matter: 30 and 17 give 17.
        for (int code : c.held) KeyState[code] = 1;
        EXPECT_EQ(wait_key_press(185, 48), c.bound);
        // The call clears the whole table, including keys it passed over, such as 42 in the second
        // case.
        for (int code = 0; code < 128; code++) EXPECT_EQ(KeyState[code], 0) << code;
    }
}
