// The real program, headless, on the generated game directory: what a player does from the main
// menu on, checked through the snapped screens, the files written and the sound mixed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/screens/options.h"
#include "game/world/level.h"
#include "sound/wav.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Key sets the scripts play with: player 1 alone (and player 2 in a two-player game) on the arrows.
GameOptions script_options() {
    GameOptions o;
    o.keys1 = {96, 97, 94, 99, 29, 56, 54};  // arrows, left ctrl fires, alt changes, right shift
    o.keys2 = {30, 32, 17, 31, 16, 18, 15};  // a d w s, q fires, e changes, tab strafes
    std::strcpy(o.name1, "ann");
    std::strcpy(o.name2, "bob");
    return o;
}

// The logo is skipped with a key; after this the main menu waits, faded in.
const char* kToMainMenu = "wait 40\ntap space\nwait 200\n";

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_dir("game");
        fs::copy(generated_game_dir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        set_options(script_options());
    }
    void set_options(const GameOptions& o) { write_bytes(dir + "/options.cfg", encode_options(o)); }
    RunResult run(const std::string& script, const std::vector<std::string>& args = {},
                  std::map<std::string, std::string> env = {}) {
        write_bytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        env["QZ_SCRIPT"] = dir + "/script.txt";
        return run_built_program("qz", args, dir, env, 120);
    }
    bool snapped(const std::string& name) { return fs::exists(dir + "/" + name); }
    RgbImage image(const std::string& name) {
        RgbImage img;
        EXPECT_TRUE(read_png(dir + "/" + name, &img)) << name;
        return img;
    }
    // Pixels that differ between two snaps inside a rectangle.
    int differing(const RgbImage& a, const RgbImage& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) n++;
        return n;
    }
    // An episode of our own, the only one: small closed rooms, one enemy type per level.
    void write_fixture_episode(int levels, int enemy_type, int enemies) {
        fs::remove_all(dir + "/levs");
        fs::create_directories(dir + "/levs/test");
        for (int n = 1; n <= levels; n++) {
            LevelFile f;
            f.version = 2;
            f.width = 12;
            f.height = 12;
            for (int r = 0; r < f.height; r++)
                for (int c = 0; c < f.width; c++) {
                    bool wall = r == 0 || c == 0 || r == f.height - 1 || c == f.width - 1;
                    f.blocks.push_back({wall ? 1 : 0, wall ? 16 : 0, 0});
                }
            f.start_x[0] = 2, f.start_y[0] = 2, f.start_x[1] = 8, f.start_y[1] = 2;
            std::snprintf(f.info.title, sizeof f.info.title, "room %d", n);
            f.info.time_limit = 100;
            f.info.enemies[enemy_type] = enemies;
            std::vector<uint8_t> bytes = encode_level(f);
            write_bytes(dir + "/levs/test/level" + std::to_string(n) + ".lev", bytes);
        }
        write_bytes(dir + "/levs/arena.lev", read_bytes(dir + "/levs/test/level1.lev"));
    }
    std::string dir;
};

// Starts of audible stretches separated by at least 5 hundredths of silence, from `from_seconds` on.
int count_sound_bursts(const std::string& wav_path, double from_seconds) {
    std::vector<uint8_t> bytes = read_bytes(wav_path);
    WavSound wav;
    std::string error;
    if (!parse_wav(bytes.data(), bytes.size(), &wav, &error)) return -1;
    size_t gap = static_cast<size_t>(wav.rate / 20);
    size_t quiet = gap;
    int bursts = 0;
    for (size_t f = static_cast<size_t>(from_seconds * wav.rate); f < wav.frames(); f++) {
        bool loud = false;
        for (int c = 0; c < wav.channels; c++)
            if (std::abs(wav.samples[f * wav.channels + c]) > 200) loud = true;
        if (loud) {
            if (quiet >= gap) bursts++;
            quiet = 0;
        } else {
            quiet++;
        }
    }
    return bursts;
}

}  // namespace

TEST_F(GameTest, MainMenuWrapsAndClicks) {
    GameOptions o = script_options();
    o.music_volume = 0;  // only the clicks are heard
    set_options(o);
    // Up from the first entry selects "exit to dos": Enter there ends the program.
    std::string script = std::string(kToMainMenu) +
                         "snap menu.png\ntap arrow_up\nwait 50\nsnap up.png\ntap arrow_down\nwait 50\n"
                         "tap arrow_up\nwait 50\ntap enter\nwait 300\nsnap never.png\n";
    RunResult r = run(script, {}, {{"QZ_AUDIO_OUT", dir + "/out.wav"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(snapped("never.png")) << "exit to dos ends the program";
    EXPECT_NE(r.out.find("Thanks for playing QZ"), std::string::npos);
    RgbImage menu = image("menu.png"), up = image("up.png");
    // The highlight moved from the first entry (y 63) to the last (y 123).
    EXPECT_GT(differing(menu, up, 80, 63, 240, 78), 50);
    EXPECT_GT(differing(menu, up, 80, 123, 240, 138), 50);
    EXPECT_EQ(count_sound_bursts(dir + "/out.wav", 1.0), 4) << "one click per key";

    // Down from the last entry selects the first: Enter starts a game (the episode list shows).
    run(std::string(kToMainMenu) + "tap arrow_up\nwait 30\ntap arrow_down\nwait 30\ntap enter\nwait 200\nsnap episodes.png\n");
    ASSERT_TRUE(snapped("episodes.png"));
    EXPECT_GT(differing(menu, image("episodes.png"), 0, 0, 320, 200), 20000);
}

TEST_F(GameTest, OptionsChangeAndSurviveARestart) {
    std::string script = std::string(kToMainMenu) +
        // options, player options: name of player 1, then "walk forward" of key set 1 becomes "w"
        "tap arrow_up\nwait 20\ntap arrow_up\nwait 20\ntap enter\nwait 200\n"
        "tap enter\nwait 200\n"
        "tap arrow_down\nwait 20\ntap arrow_down\nwait 20\ntap enter\nwait 200\ntype zed\nwait 10\ntap enter\nwait 200\n"
        "snap player_options.png\n"
        "tap arrow_up\nwait 20\ntap arrow_up\nwait 20\ntap enter\nwait 200\ntap enter\nwait 30\ntap w\nwait 30\n"
        "snap define_keys.png\ntap esc\nwait 200\n"
        "tap esc\nwait 200\n"
        // game options: darkness off, lights off
        "tap arrow_down\nwait 20\ntap enter\nwait 200\ntap enter\nwait 20\ntap arrow_down\nwait 20\ntap enter\nwait 20\n"
        "snap game_options.png\ntap esc\nwait 200\n"
        // sound options: music down twice, effect up (already full), then down once
        "tap arrow_down\nwait 20\ntap enter\nwait 200\ntap arrow_left\nwait 20\ntap arrow_left\nwait 20\n"
        "tap arrow_down\nwait 20\ntap arrow_left\nwait 20\nsnap sound_options.png\ntap esc\nwait 200\n"
        // deathmatch options: fast moving, enemies off, the next list
        "tap arrow_down\nwait 20\ntap enter\nwait 200\ntap enter\nwait 20\ntap arrow_down\nwait 20\ntap enter\nwait 20\n"
        "tap arrow_down\nwait 20\ntap enter\nwait 20\nsnap deathmatch_options.png\ntap esc\nwait 200\n"
        "tap esc\nwait 200\nsnap back.png\n";
    RunResult r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(snapped("back.png"));
    std::vector<uint8_t> saved = read_bytes(dir + "/options.cfg");
    ASSERT_EQ(saved.size(), 121u);
    GameOptions got;
    decode_options(saved.data(), saved.size(), &got);
    EXPECT_STREQ(got.name1, "zed");
    EXPECT_EQ(got.keys1.forward, 17);  // w
    EXPECT_EQ(got.keys1.fire, 29);
    EXPECT_EQ(got.darkness, 0);
    EXPECT_EQ(got.lights, 0);
    EXPECT_EQ(got.shadows, 1);
    EXPECT_EQ(got.music_volume, 53);
    EXPECT_EQ(got.effect_volume, 58);
    EXPECT_EQ(got.dm_moving, 3);
    EXPECT_EQ(got.dm_enemies, 0);
    EXPECT_EQ(got.dm_list, 1);

    // A second run reads it and, leaving the options menu with Esc, writes the same bytes.
    fs::remove(dir + "/back.png");
    RunResult again = run(std::string(kToMainMenu) +
                          "tap arrow_up\nwait 20\ntap arrow_up\nwait 20\ntap enter\nwait 200\ntap esc\nwait 200\nsnap back.png\n");
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_TRUE(snapped("back.png"));
    EXPECT_EQ(read_bytes(dir + "/options.cfg"), saved);
}

TEST_F(GameTest, QuittingOnTheFirstIntroductionReturnsToTheMenu) {
    write_fixture_episode(2, 5, 1);
    RunResult r = run(std::string(kToMainMenu) + "snap menu.png\ntap enter\nwait 200\ntap enter\nwait 300\n"
                      "snap intro.png\ntap esc\nwait 50\nsnap confirm.png\ntap arrow_down\nwait 20\ntap enter\n"
                      "wait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage menu = image("menu.png"), back = image("back.png");
    // The menu again (apart from the cursor squares), no results page between.
    EXPECT_EQ(differing(menu, back, 80, 0, 240, 200), 0);
    EXPECT_GT(differing(menu, image("intro.png"), 0, 0, 320, 200), 20000);
}

TEST_F(GameTest, DeathmatchRunsUntilTheQuitPromptAndF12Snaps) {
    write_fixture_episode(1, 5, 2);
    GameOptions o = script_options();
    std::strcpy(o.dm_level, "arena.lev");
    set_options(o);
    RunResult r = run(std::string(kToMainMenu) + "snap menu.png\ntap arrow_down\nwait 20\ntap arrow_down\nwait 20\ntap enter\n"
                      "wait 300\nsnap dm.png\npress f12\nwait 4\nrelease f12\nwait 20\npress f12\nwait 4\nrelease f12\n"
                      "wait 20\npress esc\nwait 4\nrelease esc\nwait 50\nsnap prompt.png\n"
                      "tap n\nwait 50\nsnap still.png\npress esc\nwait 4\nrelease esc\nwait 20\ntap y\nwait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(dir + "/screen0.sci").size(), 64778u);
    EXPECT_EQ(read_bytes(dir + "/screen1.sci").size(), 64778u);
    EXPECT_FALSE(fs::exists(dir + "/screen2.sci"));
    EXPECT_EQ(differing(image("menu.png"), image("back.png"), 80, 0, 240, 200), 0);
}

TEST_F(GameTest, MissingLevelShowsItsMessageAndReturnsToTheMenu) {
    GameOptions o = script_options();
    std::strcpy(o.dm_level, "nothere.lev");
    set_options(o);
    RunResult r = run(std::string(kToMainMenu) + "snap menu.png\ntap arrow_down\nwait 20\ntap arrow_down\nwait 20\ntap enter\n"
                      "wait 300\nsnap message.png\ntap space\nwait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(differing(image("menu.png"), image("message.png"), 0, 0, 320, 200), 20000);
    EXPECT_EQ(differing(image("menu.png"), image("back.png"), 80, 0, 240, 200), 0);
}
