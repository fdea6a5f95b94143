// The real program, headless, playing generated levels through QZ_TEST_LEVEL in the one-player,
// two-player and deathmatch layouts, with snaps of what the player sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/graphics/kvp.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Drives the built program from outside and judges a run by its exit status, its output and the
// pictures it leaves behind. A test composes a key script, play() writes it out and runs the
// program to its end, and then snap() loads the pictures the script asked for. Pixels are matched
// against a palette loaded once for the suite, so that palette must be in place before shows() or
// count_shown() is used. The tests share one game directory, and what one run leaves there is
// still present for the next.
class PlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_dir = generated_game_dir();
        // Until the generator writes fonts, borrow the fixture's so the level still runs.
        if (!fs::exists(game_dir + "/fnts/8x8b.fnt")) {
            const std::string fixture = make_temp_dir("fixturefonts");
            write_fixture_game_dir(fixture);
            // skip_existing keeps the fonts the generator did write and fills in just the missing
            // ones.
            fs::copy(fixture + "/fnts", game_dir + "/fnts",
                     fs::copy_options::recursive | fs::copy_options::skip_existing);
        }
        // The palette is read by a path relative to the game directory. The working directory
        // belongs to the whole process, so it is put back straight after.
        const fs::path old = fs::current_path();
        fs::current_path(game_dir);
        read_kvp_palette("kvps\\walls1.kvp", game_palette);
        fs::current_path(old);
    }

    // The script file is named after the running test, so tests do not overwrite each other's. A
    // second call within one test replaces the first script, by then already played.
    RunResult play(const std::string& level, const std::string& script) {
        const std::string path = game_dir + "/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".txt";
        write_bytes(path, std::vector<uint8_t>(script.begin(), script.end()));
        return run_built_program("qz", {}, game_dir,
                                 {{"QZ_SCRIPT", path}, {"QZ_TEST_LEVEL", level}});
    }

    static RgbImage snap(const std::string& name) {
        RgbImage image;
        // EXPECT, as ASSERT cannot be used in a function that returns a value; the test goes on
        // after a failed read.
        EXPECT_TRUE(read_png(game_dir + "/" + name, &image)) << name;
        return image;
    }
    // The colour a game-palette index shows as in a snap.
    static bool shows(const RgbImage& image, int x, int y, int index) {
        const uint8_t* p = image.at(x, y);
        // Palette components run to 63 and snaps to 255, with integer division: 63 gives 255, 32
        // gives 129. The match is exact, so another way of rounding would fail here.
        for (int c = 0; c < 3; ++c)
            if (p[c] != game_palette[3 * index + c] * 255 / 63) return false;
        return true;
    }
    // Pixels of the rectangle showing one of the indices first..last.
    static int count_shown(const RgbImage& image, int x0, int y0, int x1, int y1, int first,
                           int last) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int k = first; k <= last; ++k)
                    if (shows(image, x, y, k)) {
                        ++n;
                        // A pixel counts once, even when several indices of the range share its
                        // colour. x1 and y1 are exclusive, last is inclusive.
                        break;
                    }
        return n;
    }
    static bool black(const RgbImage& image, int x, int y) {
        const uint8_t* p = image.at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }

    // Static, since gtest makes a new fixture object for each test while the suite is set up once.
    static std::string game_dir;
    static uint8_t game_palette[768];
};

std::string PlayTest::game_dir;
uint8_t PlayTest::game_palette[768];

// Past the logo (about 5.5 s) and the level's fade-in.
const char* kIntoLevel = "wait 700\n";
// The prompt is up between Esc and y, so its snap has to be taken there. Each run with this ending
// overwrites quit_prompt.png.
const char* kQuit =
    "press esc\nwait 4\nrelease esc\nwait 20\nsnap quit_prompt.png\ntap y\nwait 200\n";

TEST_F(PlayTest, OnePlayerWalksShootsAndShowsTheMap) {
    const std::string script = std::string(kIntoLevel) +
                               "snap one_start.png\n"
                               "press arrow_up\nwait 80\nsnap one_walk.png\nrelease arrow_up\n"
                               "press right_ctrl\nwait 12\nsnap one_fire.png\nrelease right_ctrl\n"
                               "press space\nwait 4\nrelease space\nwait 10\nsnap one_map.png\n"
                               "press f12\nwait 4\nrelease f12\nwait 10\n" +
                               kQuit;
    const RunResult r = play("1p:levs\\outpost\\level1.lev", script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    const RgbImage start = snap("one_start.png");
    ASSERT_EQ(start.width, 320);
    EXPECT_TRUE(shows(start, 3, 195, 239)) << "the energy bar starts in the full-health colour";
    EXPECT_TRUE(shows(start, 3, 196, 239));
    // One view over the whole screen: column 160 is part of the world.
    bool column_160_lit = false;
    // One lit pixel is enough; with two players this same column must be black outside the clock's
    // rows.
    for (int y = 0; y < 190; ++y) column_160_lit |= !black(start, 160, y);
    EXPECT_TRUE(column_160_lit);
    // The weapon's name in colour 1 + row at (3, 185); player 1 in his red ramp; unseen floor in
    // the darkness greys.
    EXPECT_GT(count_shown(start, 3, 185, 40, 193, 1, 8), 5);
    EXPECT_GT(count_shown(start, 0, 0, 320, 200, 48, 63), 20);
    EXPECT_GT(count_shown(start, 0, 0, 320, 200, 208, 223), 500);

    EXPECT_TRUE(fs::exists(game_dir + "/screen0.sci")) << "F12 took a screenshot";
    // The key is held for a few ticks, yet one press must give one file.
    EXPECT_FALSE(fs::exists(game_dir + "/screen1.sci"));

    const RgbImage map = snap("one_map.png");
    EXPECT_TRUE(shows(map, 319, 0, 16)) << "the map's border wall in the top-right corner";

    const RgbImage prompt = snap("quit_prompt.png");
    int ink = 0;
    // The text starts at y = 96, so y = 97 is its row 1, drawn in colour 1 + 1 = 2.
    for (int x = 100; x < 220; ++x) ink += shows(prompt, x, 96 + 1, 1 + 1) ? 1 : 0;
    EXPECT_GT(ink, 0) << "the quit prompt in colour 1 + row";
    EXPECT_TRUE(black(prompt, 160, 94));
}

TEST_F(PlayTest, TwoPlayersSplitTheScreen) {
    const std::string script =
        std::string(kIntoLevel) +
        "press w\npress arrow_down\nwait 60\nsnap two_walk.png\nrelease w\nrelease arrow_down\n"
        "press space\nwait 4\nrelease space\nwait 10\nsnap two_map.png\n" +
        kQuit;
    const RunResult r = play("2p:levs\\outpost\\level1.lev", script);
    ASSERT_EQ(r.status, 0) << r.err;
    const RgbImage walk = snap("two_walk.png");
    ASSERT_EQ(walk.width, 320);
    // Black all the way down, but for the level clock, which is drawn across the middle at y = 10.
    for (int y = 0; y < 200; ++y)
        if (y < 10 || y >= 18) {
            // ASSERT ends the test at the first bad row instead of reporting up to 192 of them.
            ASSERT_TRUE(black(walk, 160, y))
                << "divider row " << y << ": " << int(walk.at(160, y)[0]) << ","
                << int(walk.at(160, y)[1]) << "," << int(walk.at(160, y)[2]);
        }
    EXPECT_TRUE(shows(walk, 3, 195, 239));
    // The right view repeats the left one 160 pixels further on: 3 + 160 = 163.
    EXPECT_TRUE(shows(walk, 163, 195, 239));
}

TEST_F(PlayTest, DeathmatchShowsBothFragCounts) {
    const std::string script = std::string(kIntoLevel) + "snap dm_start.png\n" +
                               "press left_ctrl\npress right_ctrl\nwait 20\nsnap dm_fire.png\n"
                               "release left_ctrl\nrelease right_ctrl\n" +
                               kQuit;
    const RunResult r = play("dm:levs\\arena.lev", script);
    ASSERT_EQ(r.status, 0) << r.err;
    const RgbImage start = snap("dm_start.png");
    // No rows are left out for a clock here, unlike in the two-player test.
    for (int y = 0; y < 200; ++y) ASSERT_TRUE(black(start, 160, y));
    // "0" for each player: player 1's in 48.., player 2's right-aligned at 317 in 144..
    auto inked = [&](int x0, int x1, int base) {
        // Any of the ramp's eight colours on any of the eight rows will do. x1 is exclusive, so
        // 318 still takes in column 317.
        for (int y = 3; y < 11; ++y)
            for (int x = x0; x < x1; ++x)
                for (int k = 0; k < 8; ++k)
                    if (shows(start, x, y, base + k)) return true;
        return false;
    };
    EXPECT_TRUE(inked(2, 14, 48));
    EXPECT_TRUE(inked(305, 318, 144));
}

// A level whose second start lies in the border wall: one player plays it, two are told why not.
TEST_F(PlayTest, PlayerTwosStartCountsOnlyWhenPlayerTwoPlays) {
    std::vector<uint8_t> bytes = read_bytes(game_dir + "/levs/outpost/level1.lev");
    ASSERT_GT(bytes.size(), 12u);
    auto word = [&](size_t at) {
        // Little-endian. The casts come before the shifts so that a top byte of 0x80 or more does
        // not reach an int's sign bit.
        return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
               static_cast<uint32_t>(bytes[at + 2]) << 16 |
               static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    // A 12-byte header with the width at 4 and the height at 8, then 12 bytes a block, then the
    // starts. A 3 x 7 level would have them at 12 + 12 * 21 = 264, player 2's at 272.
    const size_t starts = 12 + 12 * static_cast<size_t>(word(4)) * word(8);
    ASSERT_GT(bytes.size(), starts + 16);
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(starts + 8),
              bytes.begin() + static_cast<std::ptrdiff_t>(starts + 16), 0);  // block (0, 0)
    write_bytes(game_dir + "/levs/p2wall.lev", bytes);

    // Earlier tests leave this file too; unless it goes first, its presence below would prove
    // nothing.
    fs::remove(game_dir + "/quit_prompt.png");
    const RunResult one = play("1p:levs\\p2wall.lev", std::string(kIntoLevel) + kQuit);
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.err, "");
    EXPECT_EQ(one.out.find("damaged"), std::string::npos) << one.out;
    EXPECT_TRUE(fs::exists(game_dir + "/quit_prompt.png")) << "the level was played";

    const RunResult two = play("2p:levs\\p2wall.lev", "wait 700\n");
    // A refused level still exits with 0, so the error text alone shows the refusal.
    EXPECT_EQ(two.status, 0);
    EXPECT_NE(two.err.find("QZ_TEST_LEVEL: levs\\p2wall.lev: Level file levs\\p2wall.lev is "
                           "damaged: player 2 starts at block (0, 0), which is solid"),
              std::string::npos)
        << two.err;
}

TEST_F(PlayTest, ABadTestLevelIsReportedInOneLine) {
    const RunResult r = play("1p:levs\\nowhere.lev", "wait 700\n");
    EXPECT_EQ(r.status, 0);
    // Just the start of the message is matched; the reason after the level's name is left open.
    EXPECT_NE(r.err.find("QZ_TEST_LEVEL: levs\\nowhere.lev"), std::string::npos) << r.err;
}

}  // namespace
