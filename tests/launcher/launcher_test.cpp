// The launcher's pieces on their own: which files are the player's, what of the command line is
// the launcher's, and the refresh of a game directory from a small shipped one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/game_directory.h"
#include "launcher/launcher.h"
#include "platform/player_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Builds an argv from the words, program name first. They are taken by value and walked by
// reference because argv holds pointers into these very strings, which must be writable and stay
// alive until the call returns. No null pointer closes the array, so the count alone marks its
// end.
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
                 {"screen0.kvp", false}, {"options.cfg.tmp", false},  {"screenx.sci", false},
                 {"screen.png", false},  {"qz-port.cfg.tmp7", false}};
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
        // A recording's file is named from where the command was given, not the game directory.
        {{"qz", "--record", "games/a.qzr", "--replay", "/tmp/b.qzr"},
         false,
         false,
         false,
         false,
         {"--record", (fs::current_path() / "games/a.qzr").string(), "--replay", "/tmp/b.qzr"}},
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
    // The game directory is a name below a fresh directory and doesn't exist yet, so the first
    // refresh has to create it.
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
    // The links are keys.tab and the two levels. options.cfg belongs to the player and is seeded
    // instead, and the hidden file counts as neither.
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
    // is_symlink looks at the link itself. exists follows it, so a dangling link left behind would
    // pass for a removed one.
    EXPECT_FALSE(fs::is_symlink(game + "/levs/ep/level2.lev"));
    EXPECT_TRUE(fs::is_symlink(game + "/levs/ep/level1.lev"));
    // The shipped options.cfg changed: the player's stays.
    write_bytes(shipped + "/options.cfg", {9});
    refresh_game_directory(shipped, game);
    // Still 2 although the shipped file now holds 9, which shows that seeding made a copy and that
    // a later refresh doesn't overwrite it.
    EXPECT_EQ(read_bytes(game + "/options.cfg"), std::vector<uint8_t>{2});
}

TEST(Refresh, SaysWhatIsMissing) {
    const std::string game = make_temp_dir("player") + "/qz";
    // Failures come back as text in the report. This message is compared in full; the one further
    // down is only searched for its start and path, so that its ending can vary.
    EXPECT_EQ(refresh_game_directory("/nonexistent/qz-data", game).error,
              "the game's data is missing: /nonexistent/qz-data");
    // An ordinary file as the parent makes creating the directory fail, even for a user whom
    // permissions wouldn't stop.
    const std::string file = make_temp_dir("blocked") + "/file";
    write_bytes(file, {1});
    const std::string shipped = make_temp_dir("shipped");
    const RefreshReport blocked = refresh_game_directory(shipped, file + "/qz");
    EXPECT_NE(blocked.error.find("cannot make the game directory " + file + "/qz"),
              std::string::npos)
        << blocked.error;
}

namespace {

std::string target_of(const std::string& link) {
    std::error_code error;
    return fs::read_symlink(link, error).string();
}

// A small shipped data directory.
std::string make_shipped(const std::string& tag) {
    const std::string shipped = make_temp_dir(tag);
    write_bytes(shipped + "/keys.tab", {1});
    write_bytes(shipped + "/options.cfg", {2});
    for (int i = 1; i <= 20; ++i)
        write_bytes(shipped + "/levs/ep/level" + std::to_string(i) + ".lev", {3});
    write_bytes(shipped + "/levs/arena.lev", {4});
    write_bytes(shipped + "/kvps/floor1.kvp", {5});
    return shipped;
}

// `count` refreshes started together in processes of their own: how many had a warning or error.
int refresh_together(const std::string& shipped, const std::string& game, int count) {
    int go[2];
    if (pipe(go) != 0) return count;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            char byte;
            close(go[1]);
            [[maybe_unused]] ssize_t got = ::read(go[0], &byte, 1);  // all start at once
            const RefreshReport report = refresh_game_directory(shipped, game);
            for (const std::string& warning : report.warnings)
                std::fprintf(stderr, "%s\n", warning.c_str());
            if (!report.error.empty()) std::fprintf(stderr, "%s\n", report.error.c_str());
            _exit(report.error.empty() && report.warnings.empty() ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    return failed;
}

void expect_complete(const std::string& shipped, const std::string& game) {
    for (int i = 1; i <= 20; ++i) {
        const std::string level = "/levs/ep/level" + std::to_string(i) + ".lev";
        EXPECT_EQ(target_of(game + level), shipped + level) << level;
    }
    EXPECT_EQ(target_of(game + "/keys.tab"), shipped + "/keys.tab");
    EXPECT_EQ(read_bytes(game + "/options.cfg"), std::vector<uint8_t>{2});
    for (const auto& entry : fs::recursive_directory_iterator(game))
        EXPECT_EQ(entry.path().string().find(".qz-new"), std::string::npos) << entry.path();
}

}  // namespace

// Eight launchers at once (a double click, twice): on a fresh directory, then on one whose links
// lead into data that has moved. One refreshes at a time; none sees another's half-made links.
TEST(Refresh, EightAtOnceLeaveACompleteDirectory) {
    const std::string old_data = make_shipped("old-data");
    const std::string shipped = fs::canonical(make_shipped("shipped")).string();
    const std::string game = make_temp_dir("player") + "/qz";
    EXPECT_EQ(refresh_together(shipped, game, 8), 0);
    expect_complete(shipped, game);

    const std::string stale = make_temp_dir("player") + "/qz";
    ASSERT_EQ(refresh_game_directory(old_data, stale).error, "");
    fs::remove_all(old_data);
    EXPECT_EQ(refresh_together(shipped, stale, 8), 0);
    expect_complete(shipped, stale);
}

// The player's own links stay, dangling or not, at his names and at shipped ones; the launcher's
// follow the data when it moves, and go when their file is no longer shipped.
TEST(Refresh, TouchesOnlyTheLaunchersOwnLinks) {
    const std::string first = fs::canonical(make_shipped("first")).string();
    const std::string game = make_temp_dir("player") + "/qz";
    ASSERT_EQ(refresh_game_directory(first, game).error, "");
    const std::string mine = make_temp_dir("mine");
    write_bytes(mine + "/arena.lev", {9});
    fs::remove(game + "/levs/arena.lev");
    fs::create_symlink(mine + "/arena.lev", game + "/levs/arena.lev");
    fs::create_symlink("/media/usb/qz/levs/usb.lev", game + "/levs/usb.lev");
    fs::create_symlink("/media/usb/qz/levs/ep/level21.lev", game + "/levs/ep/level21.lev");

    // The data moves (a new build tree), one level fewer.
    const std::string second = fs::canonical(make_shipped("second")).string();
    fs::remove(second + "/levs/ep/level20.lev");
    fs::remove_all(first);
    const RefreshReport report = refresh_game_directory(second, game);
    EXPECT_EQ(report.error, "");
    EXPECT_TRUE(report.warnings.empty());
    EXPECT_EQ(target_of(game + "/levs/ep/level1.lev"), second + "/levs/ep/level1.lev");
    EXPECT_EQ(target_of(game + "/kvps/floor1.kvp"), second + "/kvps/floor1.kvp");
    EXPECT_FALSE(fs::is_symlink(game + "/levs/ep/level20.lev"));
    EXPECT_EQ(target_of(game + "/levs/arena.lev"), mine + "/arena.lev");
    EXPECT_EQ(target_of(game + "/levs/usb.lev"), "/media/usb/qz/levs/usb.lev");
    EXPECT_EQ(target_of(game + "/levs/ep/level21.lev"), "/media/usb/qz/levs/ep/level21.lev");
}

// levs a link to a folder of the player's elsewhere: nothing is made in it, and one line says why.
TEST(Refresh, NeverEntersAFolderThatIsALink) {
    const std::string shipped = make_shipped("shipped");
    const std::string game = make_temp_dir("player") + "/qz";
    const std::string outside = make_temp_dir("outside");
    fs::create_directories(game);
    fs::create_symlink(outside, game + "/levs");
    const RefreshReport report = refresh_game_directory(shipped, game);
    EXPECT_EQ(report.error, "");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 0);
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find(game + "/levs is not a folder of the game directory"),
              std::string::npos)
        << report.warnings[0];
    EXPECT_TRUE(fs::is_symlink(game + "/keys.tab"));
}
