// The launcher's pieces on their own: which files are the player's, what of the command line is
// the launcher's, and the refresh of a game directory from a small shipped one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/game_directory.h"
#include "launcher/launcher.h"
#include "launcher/player_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

LauncherRequest read(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    return read_launcher_arguments(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(PlayerFiles, AreTheGamesOwnWritesInAnyCase) {
    const struct {
        const char* name;
        bool players;
    } cases[] = {{"options.cfg", true},  {"OPTIONS.CFG", true},       {"SOUND.CFG", true},
                 {"sound.cfg", true},    {"screen0.sci", true},       {"SCREEN98.SCI", true},
                 {"screen12.png", true}, {"qz-port.cfg", true},       {"keys.tab", false},
                 {"palette.tab", false}, {"levs/options.cfg", false}, {"kvps/screen0.sci", false},
                 {"screen0.kvp", false}, {"options.cfg.tmp", false}};
    for (const auto& c : cases) EXPECT_EQ(is_player_file(c.name), c.players) << c.name;
}

TEST(LauncherArguments, TakeTheirOwnAndPassTheRestOnAsTheGameReadsThem) {
    const struct {
        std::vector<std::string> words;
        bool help, version, setup, setup_only;
        std::vector<std::string> game;
        std::string unknown = "";  // the long option the launcher refuses
    } cases[] = {
        {{"qz"}, false, false, false, false, {}},
        {{"qz", "--help"}, true, false, false, false, {}},
        {{"qz", "-h", "-M"}, true, false, false, false, {"-M"}},
        {{"qz", "--version", "-F", "60"}, false, true, false, false, {"-F", "60"}},
        {{"qz", "--setup", "-p", "/L", "3"}, false, false, true, false, {"-p", "/L", "3"}},
        // -F and -L take the next word whatever it is, as the game does.
        {{"qz", "-f", "--help", "-L", "--setup"},
         false,
         false,
         false,
         false,
         {"-f", "--help", "-L", "--setup"}},
        {{"qz", "-F"}, false, false, false, false, {"-F"}},
        {{"qz", "--bogus", "word", "--versoin"},
         false,
         false,
         false,
         false,
         {"--bogus", "word", "--versoin"},
         "--bogus"},
        // The window's long options go to the game; the game's own DOS-style ones are never
        // refused, known or not.
        {{"qz", "--fullscreen", "--scale=aspect", "--window", "-X", "/Y"},
         false,
         false,
         false,
         false,
         {"--fullscreen", "--scale=aspect", "--window", "-X", "/Y"}},
        {{"qz", "-F", "--versoin"}, false, false, false, false, {"-F", "--versoin"}},
        {{"/usr/bin/qz-setup"}, false, false, false, true, {}},
    };
    for (const auto& c : cases) {
        const LauncherRequest got = read(c.words);
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(got.help, c.help);
        EXPECT_EQ(got.version, c.version);
        EXPECT_EQ(got.setup, c.setup);
        EXPECT_EQ(got.setup_only, c.setup_only);
        EXPECT_EQ(got.game_arguments, c.game);
        EXPECT_EQ(got.unknown, c.unknown);
    }
}

TEST(Refresh, LinksTheShippedFilesAndFollowsTheirChanges) {
    const std::string shipped = make_temp_dir("shipped"), game = make_temp_dir("player") + "/qz";
    write_bytes(shipped + "/keys.tab", {1});
    write_bytes(shipped + "/options.cfg", {2});
    write_bytes(shipped + "/levs/ep/level1.lev", {3});
    write_bytes(shipped + "/levs/ep/level2.lev", {4});
    write_bytes(shipped + "/.hidden", {5});

    RefreshReport first = refresh_game_directory(shipped, game);
    EXPECT_EQ(first.error, "");
    EXPECT_TRUE(first.warnings.empty());
    EXPECT_TRUE(first.made);
    EXPECT_EQ(first.linked, 3);
    EXPECT_EQ(first.seeded, 1);
    EXPECT_EQ(fs::read_symlink(game + "/levs/ep/level1.lev"),
              fs::path(shipped) / "levs/ep/level1.lev");
    EXPECT_FALSE(fs::exists(game + "/.hidden"));

    // Nothing changed: nothing to do. A level removed from the data: its link goes too.
    RefreshReport again = refresh_game_directory(shipped, game);
    EXPECT_FALSE(again.made);
    EXPECT_EQ(again.linked + again.seeded, 0);
    fs::remove(shipped + "/levs/ep/level2.lev");
    refresh_game_directory(shipped, game);
    EXPECT_FALSE(fs::is_symlink(game + "/levs/ep/level2.lev"));
    EXPECT_TRUE(fs::is_symlink(game + "/levs/ep/level1.lev"));
    // The shipped options.cfg changed: the player's stays.
    write_bytes(shipped + "/options.cfg", {9});
    refresh_game_directory(shipped, game);
    EXPECT_EQ(read_bytes(game + "/options.cfg"), std::vector<uint8_t>{2});
}

TEST(Refresh, SaysWhatIsMissing) {
    const std::string game = make_temp_dir("player") + "/qz";
    EXPECT_EQ(refresh_game_directory("/nonexistent/qz-data", game).error,
              "the game's data is missing: /nonexistent/qz-data");
    const std::string file = make_temp_dir("blocked") + "/file";
    write_bytes(file, {1});
    const std::string shipped = make_temp_dir("shipped");
    const RefreshReport blocked = refresh_game_directory(shipped, file + "/qz");
    EXPECT_NE(blocked.error.find("cannot make the game directory " + file + "/qz"),
              std::string::npos)
        << blocked.error;
}
