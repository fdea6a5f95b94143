// The real program, headless, on the generated game directory: what a player does from the main
// menu on, checked through the snapped screens, the files written and the sound mixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/options.h"
#include "game/core/screen.h"
#include "game/graphics/text.h"
#include "game/input/keyboard.h"
#include "game/screens/level_pages.h"
#include "game/world/level.h"
#include "platform/platform.h"
#include "sound/kit/wav.h"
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
        fs::copy(generated_game_dir(), dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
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
    // A closed room of width x height blocks (walls all round), 100 s to play, the enemies given,
    // the players starting at (x1, y1) and (x2, y2).
    static LevelFile closed_room(int width, int height, const char* title, int enemy_type,
                                 int enemies, int x1, int y1, int x2, int y2) {
        LevelFile f;
        f.version = 2;
        f.width = width;
        f.height = height;
        for (int r = 0; r < height; r++)
            for (int c = 0; c < width; c++) {
                bool wall = r == 0 || c == 0 || r == height - 1 || c == width - 1;
                f.blocks.push_back({wall ? 1 : 0, wall ? 16 : 0, 0});
            }
        f.start_x[0] = x1, f.start_y[0] = y1, f.start_x[1] = x2, f.start_y[1] = y2;
        std::snprintf(f.info.title, sizeof f.info.title, "%s", title);
        f.info.time_limit = 100;
        f.info.enemies[enemy_type] = enemies;
        return f;
    }
    // An episode of our own, the only one: each level a short dead-end corridor with the player at
    // its top, facing down, and the enemies below him, so walking and punching finds them.
    void write_fixture_episode(int levels, int enemy_type, int enemies) {
        fs::remove_all(dir + "/levs");
        fs::create_directories(dir + "/levs/test");
        for (int n = 1; n <= levels; n++) {
            std::string title = "room " + std::to_string(n);
            LevelFile f = closed_room(3, 5, title.c_str(), enemy_type, enemies, 1, 1, 1, 1);
            write_bytes(dir + "/levs/test/level" + std::to_string(n) + ".lev", encode_level(f));
        }
    }
    // The first level for two: player 2 at the top of the corridor, player 1 below him, the
    // civilian further down.
    void write_two_player_level() {
        write_bytes(dir + "/levs/test/level1.lev",
                    encode_level(closed_room(3, 7, "pair", 5, 1, 1, 3, 1, 1)));
    }
    // A closed room for a deathmatch, the players at its two top corners.
    void write_arena(int enemy_type, int enemies) {
        write_bytes(dir + "/levs/arena.lev",
                    encode_level(closed_room(10, 8, "arena", enemy_type, enemies, 1, 1, 8, 1)));
    }
    std::string dir;
};

// Starts of audible stretches separated by at least 5 hundredths of silence, from `from_seconds`
// on.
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

const char* const kFontFiles[4] = {"bloody.fnt", "8x8b.fnt", "bloody2.fnt", "snumbers.fnt"};

// Whether a snap shows the text as the game draws it: every pixel the font would write at (x, y)
// (gradient style, or plain with gradient = false) has its colour through the palette of the
// picture file. x = kCentred centres the text, kRightAligned ends it at the right edge.
constexpr int kCentred = -1;
constexpr int kRightAligned = -2;
// Pixels under the 20 x 20 cursor squares at the columns given are not compared (the cursor covers
// the ends of long entries).
bool shows_text(const RgbImage& img, const std::string& game_dir, const char* palette_kvp, int slot,
                int x, int y, const std::string& text, int colour, bool gradient = true,
                int cursor_left = -100, int cursor_right = -100) {
    Font& font = fonts[slot];
    if (!decode_font(read_bytes(game_dir + "/fnts/" + kFontFiles[slot]), kFontFiles[slot], font))
        return false;
    if (x == kCentred) x = 160 - text_width(font, text.c_str()) / 2;
    if (x == kRightAligned) x = 320 - text_width(font, text.c_str());
    std::vector<uint8_t> a(kScreenBytes, 0x11), b(kScreenBytes, 0x22);
    uint8_t* saved = screen_buffer;
    for (std::vector<uint8_t>* buffer : {&a, &b}) {
        screen_buffer = buffer->data();
        if (gradient)
            draw_text_gradient(font, x, y, text.c_str(), colour);
        else
            draw_text(font, x, y, text.c_str(), 1);
    }
    screen_buffer = saved;
    std::vector<uint8_t> kvp = read_bytes(game_dir + "/kvps/" + palette_kvp);
    const uint8_t* pal = kvp.data() + kvp.size() - 768;
    int written = 0;
    for (int i = 0; i < kScreenBytes; i++) {
        if (a[i] != b[i]) continue;
        int px = i % kScreenWidth;
        if ((px >= cursor_left && px < cursor_left + 20) ||
            (px >= cursor_right && px < cursor_right + 20))
            continue;
        written++;
        const uint8_t* rgb = img.at(i % kScreenWidth, i / kScreenWidth);
        for (int c = 0; c < 3; c++)
            if (rgb[c] != (pal[a[i] * 3 + c] & 63) * 255 / 63) return false;
    }
    return written > 0;
}

// The value 0..limit that the snap shows at (x, y), or -1. Longer numbers are tried first, since
// the ink of "14" is part of the ink of "145".
int shown_number(const RgbImage& img, const std::string& game_dir, int x, int y, int colour,
                 int limit, const std::string& suffix = "") {
    for (int v = limit; v >= 0; v--)
        if (shows_text(img, game_dir, "ware.kvp", 1, x, y, std::to_string(v) + suffix, colour))
            return v;
    return -1;
}

}  // namespace

TEST_F(GameTest, MainMenuWrapsAndClicks) {
    GameOptions o = script_options();
    o.music_volume = 0;  // only the clicks are heard
    set_options(o);
    // Up from the first entry selects "exit to dos": Enter there ends the program.
    std::string script =
        std::string(kToMainMenu) +
        "snap menu.png\ntap arrow_up\nwait 50\nsnap up.png\ntap arrow_down\nwait 50\n"
        "tap arrow_up\nwait 50\ntap enter\nwait 300\nsnap never.png\n";
    RunResult r = run(script, {}, {{"QZ_AUDIO_OUT", dir + "/out.wav"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(snapped("never.png")) << "exit to dos ends the program";
    EXPECT_NE(r.out.find("Thanks for playing QZ"), std::string::npos);
    RgbImage menu = image("menu.png"), up = image("up.png");
    // The highlight (font slot 0) moved from the first entry to the last.
    EXPECT_TRUE(
        shows_text(menu, dir, "ware.kvp", 0, kCentred, 63, "start 1pl game", 0, false, 55, 245));
    EXPECT_TRUE(shows_text(menu, dir, "ware.kvp", 2, kCentred, 123, "exit to dos", 0, false));
    EXPECT_TRUE(shows_text(menu, dir, "ware.kvp", 1, kRightAligned, 190, "v1.1", 113));
    EXPECT_TRUE(
        shows_text(up, dir, "ware.kvp", 0, kCentred, 123, "exit to dos", 0, false, 55, 245));
    EXPECT_TRUE(shows_text(up, dir, "ware.kvp", 2, kCentred, 63, "start 1pl game", 0, false));
    EXPECT_EQ(count_sound_bursts(dir + "/out.wav", 1.0), 4) << "one click per key";

    // Down from the last entry selects the first: Enter starts a game (the episode list shows).
    run(std::string(kToMainMenu) +
        "tap arrow_up\nwait 30\ntap arrow_down\nwait 30\ntap enter\nwait 200\nsnap episodes.png\n");
    ASSERT_TRUE(snapped("episodes.png"));
    EXPECT_TRUE(shows_text(image("episodes.png"), dir, "ware.kvp", 0, kCentred, 20,
                           "select episode", 0, false));
}

TEST_F(GameTest, DefineKeysSaysWhenAKeyIsTakenAndBindsItAnyway) {
    // options, player options, define keys 1: walk forward on w (key set 2 walks with it), then
    // fire (row 4) on Space (the map key).
    const std::string to_define_keys =
        std::string(kToMainMenu) +
        "tap arrow_up\nwait 20\ntap arrow_up\nwait 20\ntap enter\nwait 200\ntap enter\nwait 200\n"
        "tap enter\nwait 200\n";
    RunResult r = run(to_define_keys +
                      "tap enter\nwait 30\ntap w\nwait 30\nsnap w.png\n"
                      "tap arrow_down\nwait 20\nsnap moved.png\n"
                      "tap arrow_down\nwait 20\ntap arrow_down\nwait 20\ntap arrow_down\nwait 20\n"
                      "tap enter\nwait 30\ntap space\nwait 30\nsnap space.png\n"
                      "tap esc\nwait 200\ntap esc\nwait 200\ntap esc\nwait 200\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(snapped("w.png") && snapped("moved.png") && snapped("space.png"));
    EXPECT_TRUE(shows_text(image("w.png"), dir, "ware.kvp", 1, kCentred, 174,
                           "w is also in key set 2", 144));
    // The line goes with the next key.
    EXPECT_FALSE(shows_text(image("moved.png"), dir, "ware.kvp", 1, kCentred, 174,
                            "w is also in key set 2", 144));
    EXPECT_TRUE(shows_text(image("space.png"), dir, "ware.kvp", 1, kCentred, 174,
                           "space is also the map key", 144));
    GameOptions got;
    std::vector<uint8_t> saved = read_bytes(dir + "/options.cfg");
    decode_options(saved.data(), saved.size(), &got);
    EXPECT_EQ(got.keys1.forward, 17);
    EXPECT_EQ(got.keys1.fire, 57);
}

TEST_F(GameTest, FirstPadWorksTheMenusAndItsControlsBindBesideTheKeys) {
    // The same way to define keys 1 as with the keyboard, on the pad: the d-pad for the arrows,
    // A for Enter. While a binding waits, the pad's B and left are themselves.
    RunResult r = run(std::string(kToMainMenu) + R"(
        tap pad_1_up
        wait 20
        tap pad_1_up
        wait 20
        tap pad_1_a
        wait 200
        tap pad_1_a
        wait 200
        tap pad_1_a
        wait 200
        tap pad_1_a
        wait 30
        tap pad_1_b
        wait 30
        tap pad_1_down
        wait 20
        tap pad_1_down
        wait 20
        tap pad_1_a
        wait 30
        tap "pad 2 ls up"
        wait 30
        snap pad_keys.png
        # walk backward: pad 1 x beside its key, then pad 1 x again takes it off
        tap pad_1_up
        wait 20
        tap pad_1_a
        wait 30
        tap "pad 1 x"
        wait 30
        tap pad_1_a
        wait 30
        tap "pad 1 x"
        wait 30
        snap unbound.png
        # back to player options, then define keys 2
        tap pad_1_b
        wait 200
        tap pad_1_down
        wait 20
        tap pad_1_a
        wait 200
        snap keys2.png
        tap pad_1_b
        wait 200
        tap pad_1_b
        wait 200
        tap pad_1_b
        wait 200
)");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(snapped("pad_keys.png") && snapped("keys2.png"));
    // Whom each set serves, under the title; each row with a pad control shows it below its key.
    const RgbImage keys = image("pad_keys.png");
    EXPECT_TRUE(
        shows_text(keys, dir, "ware.kvp", 1, kCentred, 41, "one player, and player 2 of two", 144));
    EXPECT_TRUE(shows_text(keys, dir, "ware.kvp", 1, 190, 49, "arrow up", 117));
    EXPECT_TRUE(shows_text(keys, dir, "ware.kvp", 1, 190, 57, "pad 1 b", 148));
    EXPECT_TRUE(shows_text(keys, dir, "ware.kvp", 2, 190, 65, "arrow down", 0, false));
    EXPECT_TRUE(shows_text(keys, dir, "ware.kvp", 1, 190, 79, "arrow left", 113));
    EXPECT_TRUE(shows_text(keys, dir, "ware.kvp", 1, 190, 87, "pad 2 ls up", 144));
    EXPECT_TRUE(
        shows_text(image("keys2.png"), dir, "ware.kvp", 1, kCentred, 41, "player 1 of two", 144));
    const RgbImage unbound = image("unbound.png");
    EXPECT_TRUE(shows_text(unbound, dir, "ware.kvp", 1, kCentred, 174, "pad 1 x unbound", 144));
    EXPECT_TRUE(shows_text(unbound, dir, "ware.kvp", 0, 190, 65, "arrow down", 0, false));
    // The pad controls are kept beside the keys, in qz-port.cfg: options.cfg keeps its bytes.
    EXPECT_EQ(read_bytes(dir + "/options.cfg"), encode_options(script_options()));
    const std::string port = read_text(dir + "/qz-port.cfg");
    EXPECT_NE(port.find("\npad_keys1=" + std::to_string(pad_key(1, kPadLeftStickUp)) + ",0," +
                        std::to_string(pad_key(0, kPadB)) + ",0,0,0,0\n"),
              std::string::npos)
        << port;
}

// A pad control qz-port.cfg binds beside a key walks as the key does: the view follows the player.
TEST_F(GameTest, APadControlBesideAKeyPlaysAsTheKeyDoes) {
    write_fixture_episode(1, 5, 1);
    const std::string port = "pad_keys1=0,0," + std::to_string(pad_key(0, kPadB)) + ",0,0,0,0\n";
    write_bytes(dir + "/qz-port.cfg", std::vector<uint8_t>(port.begin(), port.end()));
    const RunResult r = run(R"(
        wait 100
        snap still.png
        press "pad 1 b"
        wait 60
        snap walked.png
        quit
)",
                            {}, {{"QZ_TEST_LEVEL", "1p:levs\\test\\level1.lev"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(differing(image("still.png"), image("walked.png"), 0, 30, 320, 180), 500);
}

namespace {

// From the main menu through every options menu: player 1's name and "walk forward" of key set 1
// (w, and right Shift for "walk backward"), player 2's name, darkness and lights off, the music
// down, deathmatch moving fast without enemies on the second level of the next list.
const char* kChangeEveryOption = R"(
        # options, player options: name of player 1, then "walk forward" of key set 1 becomes "w"
        tap arrow_up
        wait 20
        tap arrow_up
        wait 20
        tap enter
        wait 200
        tap enter
        wait 200
        tap arrow_down
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap 14
        wait 5
        tap 14
        wait 5
        tap 14
        wait 5
        tap 14
        wait 5
        type zed
        wait 10
        tap enter
        wait 200
        snap player_options.png
        tap arrow_up
        wait 20
        tap arrow_up
        wait 20
        tap enter
        wait 200
        tap enter
        wait 30
        tap w
        wait 30
        tap arrow_down
        wait 20
        tap enter
        wait 30
        press left_shift
        wait 30
        tap right_shift
        wait 10
        release left_shift
        wait 30
        snap define_keys.png
        tap esc
        wait 200
        # player 2's name: eleven letters typed, nine kept
        tap arrow_down
        wait 20
        tap arrow_down
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap 14
        wait 5
        tap 14
        wait 5
        tap 14
        wait 5
        type abcdefghijk
        wait 10
        tap enter
        wait 200
        tap esc
        wait 200
        # game options: darkness off, lights off
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap enter
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 20
        snap game_options.png
        tap esc
        wait 200
        # sound options: music down twice, effect up (already full), then down once
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap arrow_left
        wait 20
        tap arrow_left
        wait 20
        tap arrow_down
        wait 20
        tap arrow_left
        wait 20
        snap sound_options.png
        tap esc
        wait 200
        # deathmatch options: fast moving, enemies off, the next list
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap enter
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 20
        # the level entry: the second level of that episode
        tap arrow_down
        wait 20
        tap enter
        wait 200
        snap levels.png
        tap arrow_down
        wait 20
        tap enter
        wait 200
        snap deathmatch_options.png
        tap esc
        wait 200
        tap esc
        wait 200
        snap back.png
)";

}  // namespace

TEST_F(GameTest, OptionsChangeAndSurviveARestart) {
    std::string script = std::string(kToMainMenu) + kChangeEveryOption;
    RunResult r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(snapped("back.png"));
    std::vector<uint8_t> saved = read_bytes(dir + "/options.cfg");
    ASSERT_EQ(saved.size(), 121u);
    GameOptions got;
    decode_options(saved.data(), saved.size(), &got);
    EXPECT_STREQ(got.name1, "zed");
    EXPECT_EQ(got.keys1.forward, 17);   // w
    EXPECT_EQ(got.keys1.backward, 54);  // right Shift; the left one cannot be bound
    EXPECT_STREQ(got.name2, "abcdefghi");
    EXPECT_EQ(got.keys1.fire, 29);
    EXPECT_EQ(got.darkness, 0);
    EXPECT_EQ(got.lights, 0);
    EXPECT_EQ(got.shadows, 1);
    EXPECT_EQ(got.music_volume, 53);
    EXPECT_EQ(got.effect_volume, 58);
    EXPECT_EQ(got.dm_moving, 3);
    EXPECT_EQ(got.dm_enemies, 0);
    EXPECT_EQ(got.dm_list, 1);
    // The first episode's levels as the catalogue lists them (by name), chosen in lower case.
    std::vector<std::string> episodes, levels;
    for (const auto& e : fs::directory_iterator(dir + "/levs"))
        if (e.is_directory()) episodes.push_back(e.path().filename().string());
    std::sort(episodes.begin(), episodes.end());
    ASSERT_FALSE(episodes.empty());
    for (const auto& e : fs::directory_iterator(dir + "/levs/" + episodes[0])) {
        std::string name = e.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".lev") levels.push_back(name);
    }
    std::sort(levels.begin(), levels.end());
    ASSERT_GE(levels.size(), 2u);
    std::string second = levels[1];
    for (char& c : second) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(got.dm_level), second);
    EXPECT_TRUE(shows_text(image("levels.png"), dir, "ware.kvp", 0, kCentred, 20,
                           "select level:", 0, false));

    // A second run reads it and, leaving the options menu with Esc, writes the same bytes.
    fs::remove(dir + "/back.png");
    RunResult again = run(std::string(kToMainMenu) +
                          R"(
        tap arrow_up
        wait 20
        tap arrow_up
        wait 20
        tap enter
        wait 200
        tap esc
        wait 200
        snap back.png
)");
    ASSERT_EQ(again.status, 0) << again.err;
    ASSERT_TRUE(snapped("back.png"));
    EXPECT_EQ(read_bytes(dir + "/options.cfg"), saved);
}

// Enter on a sub-menu's way back and Esc in the same step leave that one menu: the parent stays
// open, with its entry highlighted (had the options menu closed too, the main menu would show).
TEST_F(GameTest, EnterAndEscTogetherLeaveOneMenu) {
    const std::string to_options =
        std::string(kToMainMenu) +
        "tap arrow_up\nwait 20\ntap arrow_up\nwait 20\ntap enter\nwait 200\n";
    // Esc stays held through the closing and opening waves (a flag is cleared by the key's
    // release); x is pressed last so that it, not Esc, is the key the keyboard repeats.
    const std::string both =
        "press enter\npress esc\npress x\nwait 1\nrelease enter\nwait 150\nrelease esc\n"
        "release x\nwait 100\nsnap after.png\n";
    struct Case {
        const char* what;
        std::string script;
        int y;  // of the highlighted entry of the menu that stays
        const char* entry;
        int cursor_left, cursor_right;
    } cases[] = {
        {"previous menu of the sound options", to_options + R"(
        tap arrow_down
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap arrow_up
        wait 20
)" + both,
         93, "sound options", 50, 250},
        {"back to menu of define keys",
         to_options + "tap enter\nwait 200\ntap enter\nwait 200\ntap arrow_up\nwait 20\n" + both,
         63, "define keys 1", 65, 235},
    };
    for (const Case& c : cases) {
        fs::remove(dir + "/after.png");
        RunResult r = run(c.script);
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        ASSERT_TRUE(snapped("after.png")) << c.what;
        EXPECT_TRUE(shows_text(image("after.png"), dir, "ware.kvp", 0, kCentred, c.y, c.entry, 0,
                               false, c.cursor_left, c.cursor_right))
            << c.what;
    }
}

TEST_F(GameTest, QuittingOnTheFirstIntroductionReturnsToTheMenu) {
    write_fixture_episode(2, 5, 1);
    RunResult r = run(
        std::string(kToMainMenu) +
        "snap menu.png\ntap enter\nwait 200\ntap enter\nwait 300\n"
        "snap intro.png\ntap esc\nwait 50\nsnap confirm.png\ntap arrow_down\nwait 20\ntap enter\n"
        "wait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage menu = image("menu.png"), back = image("back.png");
    EXPECT_TRUE(shows_text(image("intro.png"), dir, "ware.kvp", 0, 16, 13, "level", 0, false));
    EXPECT_TRUE(shows_text(image("confirm.png"), dir, "ware.kvp", 0, kCentred, 68, "quit to menu",
                           0, false));
    EXPECT_TRUE(shows_text(image("confirm.png"), dir, "ware.kvp", 0, kCentred, 93,
                           "no: let's kill !", 0, false, 65, 235));
    // The menu again (apart from the cursor squares), no results page between.
    EXPECT_EQ(differing(menu, back, 80, 0, 240, 200), 0);
}

TEST_F(GameTest, DeathmatchRunsUntilTheQuitPromptAndF12Snaps) {
    write_arena(5, 2);
    GameOptions o = script_options();
    std::strcpy(o.dm_level, "arena.lev");
    set_options(o);
    RunResult r = run(std::string(kToMainMenu) +
                      R"(
        snap menu.png
        tap arrow_down
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 300
        snap dm.png
        press f12
        wait 4
        release f12
        wait 20
        press f12
        wait 4
        release f12
        wait 20
        press esc
        wait 4
        release esc
        wait 50
        snap prompt.png
        tap n
        wait 50
        snap still.png
        press esc
        wait 4
        release esc
        wait 20
        tap y
        wait 300
        snap back.png
)");
    ASSERT_EQ(r.status, 0) << r.err;
    // F12 twice: the first two free names.
    EXPECT_EQ(read_bytes(dir + "/screen0.sci").size(), 64778u);
    EXPECT_EQ(read_bytes(dir + "/screen1.sci").size(), 64778u);
    EXPECT_FALSE(fs::exists(dir + "/screen2.sci"));
    // 'n' keeps the match going; Esc and y end it and the menu is back, still on its entry.
    RgbImage prompt = image("prompt.png"), still = image("still.png");
    EXPECT_TRUE(
        shows_text(prompt, dir, "walls1.kvp", 1, 160 - 46, 96, "REALLY WANNA QUIT ? (y)", 1) ||
        differing(prompt, still, 0, 94, 320, 106) > 100);
    RgbImage back = image("back.png");
    const char* entries[5] = {"start 1pl game", "start 2pl game", "start deathmatch", "options",
                              "exit to dos"};
    for (int j = 0; j < 5; j++)
        EXPECT_EQ(shows_text(back, dir, "ware.kvp", 2, kCentred, 63 + 15 * j, entries[j], 0, false),
                  j != 2)
            << j;
}

TEST_F(GameTest, MissingLevelShowsItsMessageAndReturnsToTheMenu) {
    GameOptions o = script_options();
    std::strcpy(o.dm_level, "nothere.lev");
    set_options(o);
    RunResult r = run(std::string(kToMainMenu) +
                      "snap menu.png\ntap arrow_down\nwait 20\ntap arrow_down\nwait 20\ntap enter\n"
                      "wait 300\nsnap message.png\ntap space\nwait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(shows_text(image("message.png"), dir, "ware.kvp", 1, kCentred, 92,
                           "Level file missing ! ", 144));
    EXPECT_TRUE(shows_text(image("back.png"), dir, "ware.kvp", 2, kCentred, 63, "start 1pl game", 0,
                           false));
}

namespace {

// Walks down the corridor punching until the level's civilian is dead and the level is over; then
// the results page is up.
const char* kPunchThrough =
    R"(
        wait 100
        press arrow_up
        press left_ctrl
        wait 400
        release left_ctrl
        release arrow_up
        wait 1100
)";

// The two-level episode played through: its introductions, both levels, the results, the shop
// between them (one purchase) and the closing picture, snapped on the way.
std::string two_level_campaign() {
    return std::string(kToMainMenu) +
           R"(
        snap menu.png
        tap enter
        wait 200
        tap enter
        wait 200
        snap intro.png
        tap space
)" + kPunchThrough +
           R"(
        snap results.png
        tap space
        wait 200
        snap intro2.png
        tap space
        wait 200
        snap shop.png
        tap left_ctrl
        wait 20
        snap bought.png
        tap esc
        wait 20
        tap left_ctrl
)" + kPunchThrough +
           R"(
        snap results2.png
        tap space
        wait 100
        snap victory.png
        tap space
        wait 50
        snap still_victory.png
        tap esc
        wait 200
        snap back.png
)";
}

}  // namespace

TEST_F(GameTest, CampaignIntroLevelResultsShopNextLevelAndTheClosingPicture) {
    write_fixture_episode(2, 5, 1);
    std::string script = two_level_campaign();
    RunResult r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& g = dir;

    RgbImage intro = image("intro.png");
    EXPECT_TRUE(shows_text(intro, g, "ware.kvp", 0, 16, 13, "level", 0, false));
    EXPECT_TRUE(shows_text(intro, g, "ware.kvp", 0, 71, 13, "1", 0, false));
    EXPECT_TRUE(shows_text(intro, g, "ware.kvp", 1, 16, 111, "1 civilian", 144));
    EXPECT_TRUE(shows_text(intro, g, "ware.kvp", 1, 111, 173, "1:50", 144));

    RgbImage results = image("results.png");
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 0, kCentred, 13, "completed !", 0, false));
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 1, 16, 50, "Kills for ann", 144));
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 1, 16, 65, "1 civilian", 144));
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 1, 103, 65, "+50", 64));
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 1, 76, 130, "1", 144));
    int accuracy = shown_number(results, g, 76, 140, 144, 100, "%");
    EXPECT_GT(accuracy, 0);
    int elapsed = -1;
    for (int t = 0; t < 60 && elapsed < 0; t++)
        if (shows_text(results, g, "ware.kvp", 1, 151, 170, format_time(t), 113)) elapsed = t;
    ASSERT_GE(elapsed, 0) << "the clock stops at the kill";
    int bonus = time_bonus(100, elapsed);
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 1, 231, 170, std::to_string(bonus), 144));
    int cash = 900 + 50 + bonus;
    EXPECT_TRUE(shows_text(results, g, "ware.kvp", 1, 76, 150, std::to_string(cash), 144)) << cash;

    EXPECT_TRUE(shows_text(image("intro2.png"), g, "ware.kvp", 0, 71, 13, "2", 0, false));
    RgbImage shop = image("shop.png"), bought = image("bought.png");
    EXPECT_TRUE(shows_text(shop, g, "ware.kvp", 1, 15, 12, "ann", 144));
    EXPECT_TRUE(shows_text(shop, g, "ware.kvp", 1, 40, 20, std::to_string(cash), 144));
    EXPECT_TRUE(shows_text(shop, g, "ware.kvp", 1, 20, 50, "Pistola", 113));
    EXPECT_TRUE(shows_text(bought, g, "ware.kvp", 1, 40, 20, std::to_string(cash - 400), 144));

    RgbImage results2 = image("results2.png");
    EXPECT_TRUE(shows_text(results2, g, "ware.kvp", 0, kCentred, 13, "completed !", 0, false));
    EXPECT_TRUE(shows_text(results2, g, "ware.kvp", 1, 76, 130, "2", 144));
    int elapsed2 = -1;
    for (int t = 0; t < 60 && elapsed2 < 0; t++)
        if (shows_text(results2, g, "ware.kvp", 1, 151, 170, format_time(t), 113)) elapsed2 = t;
    ASSERT_GE(elapsed2, 0);
    int cash2 = cash - 400 + 50 + time_bonus(100, elapsed2);
    EXPECT_TRUE(shows_text(results2, g, "ware.kvp", 1, 76, 150, std::to_string(cash2), 144))
        << cash2;

    // Only Esc ends the closing picture; then the menu is back.
    RgbImage victory = image("victory.png");
    EXPECT_GT(differing(victory, results2, 0, 0, 320, 200), 20000);
    EXPECT_EQ(differing(victory, image("still_victory.png"), 0, 0, 320, 200), 0);
    EXPECT_EQ(differing(image("menu.png"), image("back.png"), 80, 0, 240, 200), 0);
}

// A recorded campaign replays with what its shop sold: each level starts with the players as the
// shop left them, and the replay ends on the recorded frames and state.
TEST_F(GameTest, ARecordedCampaignReplaysWithItsShopping) {
    write_fixture_episode(2, 5, 1);
    const std::string script = std::string(kToMainMenu) +
                               "tap enter\nwait 200\ntap enter\nwait 200\n" + "tap space\n" +
                               kPunchThrough +
                               "tap space\nwait 200\ntap space\nwait 200\ntap left_ctrl\nwait 20\n"
                               "tap esc\nwait 20\ntap left_ctrl\n" +
                               kPunchThrough + "tap space\nwait 100\ntap esc\nwait 200\n";
    const RunResult rec = run(script, {"--record", "campaign.qzr"});
    ASSERT_EQ(rec.status, 0) << rec.err;
    const size_t at = rec.out.find("record: levels 2, frames ");
    ASSERT_NE(at, std::string::npos) << rec.out;
    const std::string recorded = rec.out.substr(at + 8, rec.out.find('\n', at) - at - 8);
    const RunResult play = run_built_program("qz", {"--replay", "campaign.qzr"}, dir, {}, 120);
    ASSERT_EQ(play.status, 0) << play.out;
    EXPECT_NE(play.out.find("replay: " + recorded + "\n"), std::string::npos) << recorded << "\n"
                                                                              << play.out;
}

TEST_F(GameTest, PlumStartsRichAndTheShopOpensAtALaterStartLevel) {
    write_fixture_episode(2, 5, 1);
    GameOptions o = script_options();
    std::strcpy(o.name1, "plum");
    set_options(o);
    RunResult r = run(
        std::string(kToMainMenu) +
            "tap enter\nwait 200\ntap enter\nwait 200\ntap space\nwait 200\n"
            "snap shop.png\ntap esc\nwait 20\nsnap confirm.png\ntap space\nwait 20\nsnap stay.png\n"
            "tap esc\nwait 20\ntap left_ctrl\nwait 200\nsnap level.png\n",
        {"-L", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Esc asks; any key but fire keeps the shop open (the prompt goes); Esc and fire leave it.
    EXPECT_TRUE(shows_text(image("confirm.png"), dir, "ware.kvp", 0, 10, 115,
                           "press fire to confirm", 0, false));
    EXPECT_FALSE(shows_text(image("stay.png"), dir, "ware.kvp", 0, 10, 115, "press fire to confirm",
                            0, false));
    EXPECT_TRUE(
        shows_text(image("stay.png"), dir, "ware.kvp", 0, kCentred, 10, "the shop", 0, false));
    EXPECT_FALSE(
        shows_text(image("level.png"), dir, "ware.kvp", 0, kCentred, 10, "the shop", 0, false));
    RgbImage shop = image("shop.png");
    EXPECT_TRUE(shows_text(shop, dir, "ware.kvp", 1, 15, 12, "plum", 144));
    EXPECT_TRUE(shows_text(shop, dir, "ware.kvp", 1, 40, 20, "50000", 144));
}

TEST_F(GameTest, GameOverEndsAtTheResultsPage) {
    write_fixture_episode(2, 6, 1);  // a punisher below the player, who stands still
    RunResult r = run(std::string(kToMainMenu) +
                      "snap menu.png\ntap enter\nwait 200\ntap enter\nwait 200\n"
                      "tap space\nwait 3000\nsnap results.png\ntap esc\nwait 200\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage results = image("results.png");
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 0, kCentred, 13, "game over", 0, false));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 16, 50, "No kills for ann", 144));
    // 1.1 x 100 + 100 seconds: (110.000...0089 - 210) x 5 truncates to -499, not the clamp.
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 151, 170, "3:30", 113));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 231, 170, "-499", 144));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 76, 150, "401", 144));
    // Esc after a game over does not ask; the game ends and the menu is back.
    EXPECT_EQ(differing(image("menu.png"), image("back.png"), 80, 0, 240, 200), 0);
}

TEST_F(GameTest, TwoPlayerCampaignGoesOnWithTheSurvivor) {
    write_fixture_episode(2, 5, 1);
    write_two_player_level();
    // Player 2 (the arrow keys) punches through player 1 and then the civilian.
    std::string script = std::string(kToMainMenu) +
                         R"(
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap enter
        wait 200
        tap space
        wait 100
        press arrow_up
        press left_ctrl
        wait 1300
        release left_ctrl
        release arrow_up
        wait 1000
        snap results.png
        tap space
        wait 200
        tap space
        wait 200
        snap shop.png
        tap esc
        wait 20
        tap left_ctrl
        wait 200
        snap level2.png
)" + kPunchThrough + R"(
        snap results2.png
)";
    RunResult r = run(script);
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage results = image("results.png");
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 0, kCentred, 13, "completed !", 0, false));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 16, 50, "No kills for ann", 144));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 176, 50, "Kills for bob", 144));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 176, 65, "1 civilian", 144));
    int bob_cash = shown_number(results, dir, 236, 150, 144, 2000);
    ASSERT_GT(bob_cash, 900);

    // One visit: the survivor, in the first record, with his cash; then the level, no second shop.
    RgbImage shop = image("shop.png");
    EXPECT_TRUE(shows_text(shop, dir, "ware.kvp", 1, 15, 12, "bob", 144));
    EXPECT_TRUE(shows_text(shop, dir, "ware.kvp", 1, 40, 20, std::to_string(bob_cash), 144));
    EXPECT_FALSE(
        shows_text(image("level2.png"), dir, "ware.kvp", 0, kCentred, 10, "the shop", 0, false));

    RgbImage results2 = image("results2.png");
    EXPECT_TRUE(shows_text(results2, dir, "ware.kvp", 1, 16, 50, "Kills for bob", 144));
    EXPECT_TRUE(shows_text(results2, dir, "ware.kvp", 1, 76, 130, "2", 144));
    EXPECT_FALSE(shows_text(results2, dir, "ware.kvp", 1, 176, 50, "Kills for bob", 144));
    EXPECT_FALSE(shows_text(results2, dir, "ware.kvp", 1, 176, 50, "No kills for ann", 144));
}

TEST_F(GameTest, QuittingOnALaterIntroductionShowsTheResultsFirst) {
    write_fixture_episode(2, 5, 1);
    RunResult r =
        run(std::string(kToMainMenu) +
                "tap enter\nwait 200\ntap enter\nwait 200\n"
                "tap esc\nwait 50\ntap arrow_down\nwait 20\ntap enter\nwait 300\nsnap results.png\n"
                "tap space\nwait 300\nsnap back.png\n",
            {"-L", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage results = image("results.png");
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 16, 170, "Time limit:", 64));
    EXPECT_TRUE(shows_text(results, dir, "ware.kvp", 1, 16, 50, "No kills for ann", 144));
    EXPECT_TRUE(shows_text(image("back.png"), dir, "ware.kvp", 0, kCentred, 63, "start 1pl game", 0,
                           false, 55, 245));
}

TEST_F(GameTest, DamagedCampaignLevelShowsItsMessageAndReturnsToTheMenu) {
    write_fixture_episode(1, 5, 1);
    std::vector<uint8_t> bytes = read_bytes(dir + "/levs/test/level1.lev");
    bytes.resize(bytes.size() / 2);
    write_bytes(dir + "/levs/test/level1.lev", bytes);
    RunResult r = run(std::string(kToMainMenu) +
                      "tap enter\nwait 200\ntap enter\nwait 300\nsnap message.png\n"
                      "tap space\nwait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    RgbImage message = image("message.png");
    // The reason, wrapped to the panel, then the prompt on the line below it.
    bool prompt = false;
    for (int y = 104; y < 200 && !prompt; y += 6)
        prompt = shows_text(message, dir, "ware.kvp", 1, kCentred, y, "Press any key", 113);
    EXPECT_TRUE(prompt);
    EXPECT_FALSE(
        shows_text(message, dir, "ware.kvp", 1, kCentred, 92, "Level file missing ! ", 144));
    EXPECT_TRUE(shows_text(image("back.png"), dir, "ware.kvp", 0, kCentred, 63, "start 1pl game", 0,
                           false, 55, 245));
}

TEST_F(GameTest, EpisodeWithoutLevelsShowsAMessage) {
    fs::remove_all(dir + "/levs");
    fs::create_directories(dir + "/levs/empty");
    RunResult r = run(std::string(kToMainMenu) +
                      "tap enter\nwait 200\nsnap episodes.png\ntap enter\nwait 300\n"
                      "snap message.png\ntap space\nwait 300\nsnap back.png\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(shows_text(image("episodes.png"), dir, "ware.kvp", 1, 70, 175, "0 levels", 113));
    EXPECT_TRUE(shows_text(image("message.png"), dir, "ware.kvp", 1, kCentred, 92,
                           "This episode has no levels", 144));
    EXPECT_TRUE(shows_text(image("back.png"), dir, "ware.kvp", 0, kCentred, 63, "start 1pl game", 0,
                           false, 55, 245));
}

TEST_F(GameTest, F12SaysWhereTheShotWentForTwoSecondsAndChangesNothingElse) {
    write_fixture_episode(1, 5, 1);
    // The same run twice, walking; the second has a key that does nothing where the first has
    // F12. At 40 frames a second the notice is up 80 frames.
    const std::string script =
        "wait 40\ntap space\nwait 300\npress arrow_up\nwait 10\npress KEY\nwait 4\nrelease "
        "KEY\nwait 16\nsnap "
        "up.png\nwait 150\n"
        "snap still_up.png\nwait 60\nsnap gone.png\nquit\n";
    auto play = [&](const std::string& key, const std::string& tag) {
        std::string s = script;
        for (size_t at; (at = s.find("KEY")) != std::string::npos;) s.replace(at, 3, key);
        for (const char* name : {"up", "still_up", "gone"})
            s.replace(s.find(std::string(name) + ".png"), std::strlen(name), tag + name);
        const RunResult r = run(s, {}, {{"QZ_TEST_LEVEL", "1p:levs\\test\\level1.lev"}});
        EXPECT_EQ(r.status, 0) << r.err;
    };
    play("z", "plain_");
    play("f12", "shot_");
    ASSERT_TRUE(snapped("screen0.png"));
    for (const char* name : {"up.png", "still_up.png"}) {
        const RgbImage shot = image(std::string("shot_") + name);
        EXPECT_TRUE(shows_text(shot, dir, "walls1.kvp", 1, kCentred, 40, "screen0.png saved", 1))
            << name;
        // Drawing only: apart from the notice's rows the frames are the same.
        EXPECT_EQ(differing(shot, image(std::string("plain_") + name), 0, 0, 320, 40), 0) << name;
        EXPECT_EQ(differing(shot, image(std::string("plain_") + name), 0, 48, 320, 200), 0) << name;
    }
    EXPECT_EQ(differing(image("shot_gone.png"), image("plain_gone.png"), 0, 0, 320, 200), 0)
        << "the notice is gone after two seconds, and the play went on the same";

    // A second shot while the notice shows is of the play alone, and says its own name.
    const RunResult r = run(
        "wait 40\ntap space\nwait 300\npress arrow_up\nwait 10\npress f12\nwait 4\nrelease f12\n"
        "wait 50\npress f12\nwait 4\nrelease f12\nwait 20\nsnap second.png\nquit\n",
        {}, {{"QZ_TEST_LEVEL", "1p:levs\\test\\level1.lev"}});
    ASSERT_EQ(r.status, 0) << r.err;
    // screen1 is this run's first shot; screen2 was taken while "screen1.png saved" showed.
    EXPECT_FALSE(shows_text(image("screen2.png"), dir, "walls1.kvp", 1, kCentred, 40,
                            "screen1.png saved", 1));
    EXPECT_TRUE(shows_text(image("second.png"), dir, "walls1.kvp", 1, kCentred, 40,
                           "screen2.png saved", 1));
}

TEST_F(GameTest, ASoundDeviceThatWillNotOpenIsToldOnceAtTheMainMenu) {
    // The main menu, then options and back: the line goes with the first choice.
    const std::string script = std::string(kToMainMenu) +
                               "snap first.png\ntap arrow_up\nwait 20\ntap arrow_up\nwait 20\n"
                               "tap enter\nwait 200\ntap esc\nwait 300\nsnap again.png\nquit\n";
    const struct {
        const char* reason;
        const char* shown;  // on the screen, cut to its width
    } cases[] = {
        {"Audio target 'pulseaudio' not available",
         "no sound: Audio target 'pulseaudio' not available; run qz --setup"},
        {"ALSA: Couldn't open audio device: No such file or directory",
         "no sound: ALSA: Couldn't open audio device: No...; run qz --setup"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(script, {}, {{"QZ_AUDIO_REFUSED", c.reason}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, std::string("QZ: no sound: ") + c.reason + "; run qz --setup\n");
        EXPECT_NE(r.out.find("MIDAS initialized\nTimer synchronized\n"), std::string::npos);
        const RgbImage first = image("first.png"), again = image("again.png");
        EXPECT_TRUE(shows_text(first, dir, "ware.kvp", 1, kCentred, 172, c.shown, 144)) << c.shown;
        EXPECT_FALSE(shows_text(again, dir, "ware.kvp", 1, kCentred, 172, c.shown, 144));
        EXPECT_TRUE(shows_text(again, dir, "ware.kvp", 1, kRightAligned, 190, "v1.1", 113));
    }
    // A sound device that plays says nothing.
    const RunResult r = run(std::string(kToMainMenu) + "snap quiet.png\nquit\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(
        shows_text(image("quiet.png"), dir, "ware.kvp", 1, kCentred, 172, cases[0].shown, 144));
}
