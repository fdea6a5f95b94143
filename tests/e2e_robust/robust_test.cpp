// The real program, headless, where it used to hang or lose what the player did: a key left held
// in a menu, the ways out of the options menu, saves that fail, writes killed half-way, and a long
// run of random keys on every screen.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/core/options.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* kToMainMenu = "wait 40\ntap space\nwait 200\n";
// From the main menu's first entry: up twice is "options".
const char* kToOptions = "tap arrow_up\nwait 20\ntap arrow_up\nwait 20\ntap enter\nwait 200\n";
// From the options menu's first entry.
const char* kToSoundOptions =
    "tap arrow_down\nwait 20\ntap arrow_down\nwait 20\ntap enter\nwait 200\n";
const char* kToGameOptions = "tap arrow_down\nwait 20\ntap enter\nwait 200\n";

class RobustTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_dir("robust");
        fs::copy(generated_game_dir(), dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void write_script(const std::string& script) {
        write_bytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    }
    RunResult run(const std::string& script, std::map<std::string, std::string> env = {},
                  int timeout = 60) {
        write_script(script);
        env["QZ_SCRIPT"] = dir + "/script.txt";
        return run_built_program("qz", {}, dir, env, timeout);
    }
    GameOptions saved_options() {
        std::vector<uint8_t> bytes = read_bytes(dir + "/options.cfg");
        GameOptions got;
        decode_options(bytes.data(), bytes.size(), &got);
        return got;
    }
    std::string dir;
};

// Enter on a volume line is left set (as designed: every wait ends at once while it is held). The
// menu must still see its release and go on.
TEST_F(RobustTest, EnterOnAVolumeLineDoesNotFreezeTheMenu) {
    RunResult r = run(std::string(kToMainMenu) + kToOptions + kToSoundOptions +
                          "tap enter\nwait 50\ntap arrow_left\nwait 20\nsnap volume.png\n"
                          "tap esc\nwait 200\ntap esc\nwait 200\nsnap main.png\n",
                      {}, 30);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir + "/main.png")) << "Esc left both menus";
    EXPECT_EQ(saved_options().music_volume, 58)
        << "the arrow after the Enter still acted, and was saved";
    EXPECT_EQ(r.err.find("spins"), std::string::npos) << r.err;
}

// Darkness switched off in the game options, then the program ends there by each way a desktop has.
TEST_F(RobustTest, OptionsChangedInTheMenuSurviveEveryWayOut) {
    const std::string change =
        std::string(kToMainMenu) + kToOptions + kToGameOptions + "tap enter\nwait 20\n";
    ASSERT_EQ(saved_options().darkness, 1);
    RunResult closed = run(change + "quit\n");  // the script's quit is the window's close button
    ASSERT_EQ(closed.status, 0) << closed.err;
    EXPECT_EQ(saved_options().darkness, 0) << "window closed";

    // SIGHUP: the terminal the game was started from closed.
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        fs::copy_file(generated_game_dir() + "/options.cfg", dir + "/options.cfg",
                      fs::copy_options::overwrite_existing);
        fs::remove(dir + "/ready.png");
        write_script(change + "snap ready.png\nwait 1000000\n");
        BackgroundProgram qz =
            start_built_program("qz", {}, dir, {{"QZ_SCRIPT", dir + "/script.txt"}}, true);
        ASSERT_TRUE(wait_for_file(dir + "/ready.png", 30));
        kill(qz.pid, number);
        int status = wait_for_program(qz, 10);
        if (status < 0) kill(qz.pid, SIGKILL), waitpid(qz.pid, nullptr, 0);
        EXPECT_EQ(status, 0) << strsignal(number) << ": " << read_text(qz.errPath);
        EXPECT_EQ(saved_options().darkness, 0) << strsignal(number);
        EXPECT_NE(read_text(qz.outPath).find("Thanks for playing QZ"), std::string::npos)
            << "an orderly end";
    }
}

// Temporary files of our own names whose writer has died go at start-up; nothing else does.
TEST_F(RobustTest, StaleTemporaryFilesOfOurOwnGoAtStartUp) {
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string gone = std::to_string(dead), alive = std::to_string(getpid());
    const std::vector<std::string> removed = {"options.cfg.tmp" + gone, "SOUND.CFG.tmp" + gone,
                                              "screen7.sci.tmp" + gone, "screen12.png.tmp" + gone,
                                              "qz-port.cfg.tmp" + gone};
    const std::vector<std::string> kept = {"options.cfg.tmp" + alive, "notes.txt.tmp" + gone,
                                           "options.cfg.tmpx" + gone, "screenx.sci.tmp" + gone,
                                           "options.cfg.bak",         "options.cfg.tmp"};
    for (const std::string& name : removed) write_bytes(dir + "/" + name, {1, 2, 3});
    for (const std::string& name : kept) write_bytes(dir + "/" + name, {1, 2, 3});
    RunResult r = run("wait 10\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string& name : removed) EXPECT_FALSE(fs::exists(dir + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir + "/" + name)) << name;
}

// A FIFO at a player's file: nothing waits for a writer that never comes. The options read as
// missing, SOUND.CFG as missing (its own message), and a screenshot takes the next number.
TEST_F(RobustTest, AFifoAtAPlayersFileHangsNothing) {
    const struct {
        const char* name;
        const char* level;  // a shot is taken in play
        int status;
        const char* shows;  // in stdout
    } cases[] = {
        {"options.cfg", "", 0, "Options loaded"},
        {"SOUND.CFG", "", 0, "Sound configuration not found ! Run SETUP.exe"},
        {"screen0.sci", "1p:levs/arena.lev", 0, "Options loaded"},
        {"screen0.png", "1p:levs/arena.lev", 0, "Options loaded"},
    };
    const std::vector<uint8_t> sound = read_bytes(dir + "/SOUND.CFG");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir + "/" + c.name);
        ASSERT_EQ(mkfifo((dir + "/" + c.name).c_str(), 0600), 0);
        RunResult r =
            run(std::string(kToMainMenu) + "press f12\nwait 4\nrelease f12\nwait 40\nquit\n",
                {{"QZ_TEST_LEVEL", c.level}}, 20);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
        if (*c.level) {
            EXPECT_EQ(fs::file_size(dir + "/screen1.sci"), 64778u);
            EXPECT_TRUE(fs::is_fifo(dir + "/" + std::string(c.name))) << "left as it was";
            fs::remove(dir + "/screen1.sci");
            fs::remove(dir + "/screen1.png");
            fs::remove(dir + "/screen0.sci");
            fs::remove(dir + "/screen0.png");
        }
        fs::remove(dir + "/" + c.name);
        if (std::string(c.name) == "SOUND.CFG") write_bytes(dir + "/SOUND.CFG", sound);
    }
}

// One game per game directory: a second start there says so and ends, and the first plays on.
TEST_F(RobustTest, ASecondGameInTheSameDirectorySaysSoAndEnds) {
    write_script(std::string(kToMainMenu) + "snap ready.png\nwait 1000000\n");
    BackgroundProgram first =
        start_built_program("qz", {}, dir, {{"QZ_SCRIPT", dir + "/script.txt"}}, true);
    const bool ready = wait_for_file(dir + "/ready.png", 30);
    if (!ready) kill(first.pid, SIGKILL), waitpid(first.pid, nullptr, 0);
    ASSERT_TRUE(ready);
    RunResult second = run("quit\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "QZ is already running in " + fs::canonical(dir).string() + "\n");
    EXPECT_EQ(second.out, "") << "nothing of the start-up";
    EXPECT_EQ(wait_for_program(first, 0.2), -1) << "the first one still runs";
    kill(first.pid, SIGTERM);
    EXPECT_EQ(wait_for_program(first, 10), 0);
    RunResult after = run("quit\n");
    EXPECT_EQ(after.status, 0) << after.err;
}

// Where no lock can be taken (here: a folder at the lock file's name), two games can still share a
// directory: every screenshot of both gets a number of its own.
TEST_F(RobustTest, TwoGamesInOneDirectoryKeepEveryScreenshot) {
    fs::create_directory(dir + "/.qz-lock");
    std::string script = kToMainMenu;
    for (int i = 0; i < 30; ++i) script += "press f12\nwait 4\nrelease f12\nwait 4\n";
    script += "quit\n";
    write_script(script);
    std::vector<BackgroundProgram> games;
    for (int i = 0; i < 2; ++i)
        games.push_back(start_built_program(
            "qz", {}, dir,
            {{"QZ_SCRIPT", dir + "/script.txt"}, {"QZ_TEST_LEVEL", "1p:levs/arena.lev"}}, true));
    for (const BackgroundProgram& game : games) {
        const int status = wait_for_program(game, 60);
        if (status < 0) kill(game.pid, SIGKILL), waitpid(game.pid, nullptr, 0);
        EXPECT_EQ(status, 0) << read_text(game.errPath);
    }
    int sci = 0, png = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("screen", 0) != 0) continue;
        const bool is_sci = entry.path().extension() == ".sci";
        sci += is_sci;
        png += entry.path().extension() == ".png";
        if (is_sci) {
            EXPECT_EQ(entry.file_size(), 64778u) << name;
        }
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    EXPECT_EQ(sci, 60);
    EXPECT_EQ(png, 60);
}

// Pixels that differ between two snaps in rows [y0, y1).
int differing_rows(const RgbImage& a, const RgbImage& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = 0; x < a.width; x++)
            if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) n++;
    return n;
}

// The game directory on a file system of its own that the test makes read-only or full (a user
// and mount namespace: no privileges needed, skipped where the kernel refuses them).
class FailingDiskTest : public RobustTest {
protected:
    void SetUp() override {
        RobustTest::SetUp();
        RunResult probe = run_program("unshare", {"-Urm", "true"}, "/", {}, 10);
        if (probe.status != 0) GTEST_SKIP() << "no user and mount namespaces here";
        fs::create_directories(dir + "/disk");
    }
    // Runs qz in dir/disk holding a copy of the game directory; "full" leaves no free block,
    // "read-only" remounts it so. Prints SAME when options.cfg is as it was at the end.
    RunResult run_on(const std::string& disk, const std::string& script,
                     std::map<std::string, std::string> env) {
        write_script(script);
        std::string prepare = disk == "read-only"
                                  ? "mount -o remount,ro disk"
                                  : "dd if=/dev/zero of=disk/filler bs=4096 2>/dev/null; true";
        std::string shell =
            "mount -t tmpfs -o size=16m tmpfs disk && cp -r $(ls -A | grep -v '^disk$') disk/ && " +
            prepare +
            " && cd disk && \"$0\"; status=$?; cmp -s options.cfg ../options.cfg && echo SAME; "
            "exit $status";
        env["QZ_SCRIPT"] = dir + "/script.txt";
        env["QZ_PLATFORM"] = "headless";
        return run_program("unshare",
                           {"-Urm", "sh", "-c", shell, std::string(QZ_BINARY_DIR) + "/qz"}, dir,
                           env, 60);
    }
};

TEST_F(FailingDiskTest, LeavingTheOptionsMenuSaysTheSaveFailedAndKeepsTheOldFile) {
    for (const char* disk : {"read-only", "full"}) {
        SCOPED_TRACE(disk);
        RunResult r =
            run_on(disk,
                   std::string(kToMainMenu) + kToOptions + kToGameOptions +
                       "tap enter\nwait 20\ntap esc\nwait 200\n" + "snap " + dir +
                       "/menu.png\ntap esc\nwait 30\nsnap " + dir + "/notice.png\nwait 400\nquit\n",
                   {});
        ASSERT_EQ(r.status, 0) << r.err;
        const char* reason =
            std::string(disk) == "full" ? "No space left on device" : "Read-only file system";
        EXPECT_NE(r.err.find(std::string("QZ: cannot save options.cfg: ") + reason),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.out.find("SAME"), std::string::npos) << "the old options.cfg stays";
        RgbImage menu, notice;
        ASSERT_TRUE(read_png(dir + "/menu.png", &menu));
        ASSERT_TRUE(read_png(dir + "/notice.png", &notice));
        EXPECT_GT(differing_rows(menu, notice, 168, 180), 100) << "the line under the menu";
        EXPECT_EQ(differing_rows(menu, notice, 150, 168), 0);
    }
}

TEST_F(FailingDiskTest, AScreenshotThatCannotBeWrittenSaysSo) {
    // The same seconds of play on a writable disk and on a read-only one: only the notice differs.
    const std::string script = std::string(kToMainMenu) +
                               "press f12\nwait 4\nrelease f12\nwait 40\nsnap " + dir +
                               "/play.png\nquit\n";
    std::map<std::string, std::string> env = {{"QZ_TEST_LEVEL", "1p:levs/arena.lev"}};
    RunResult good = run(std::string(script), env);
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(fs::exists(dir + "/screen0.sci"));
    EXPECT_TRUE(fs::exists(dir + "/screen0.png"));
    RgbImage plain;
    ASSERT_TRUE(read_png(dir + "/play.png", &plain));
    fs::remove(dir + "/screen0.sci");
    fs::remove(dir + "/screen0.png");

    RunResult r = run_on("read-only", script, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("QZ: cannot save screen0.sci: Read-only file system"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("QZ: cannot save screen0.png: Read-only file system"), std::string::npos)
        << r.err;
    RgbImage told;
    ASSERT_TRUE(read_png(dir + "/play.png", &told));
    EXPECT_GT(differing_rows(plain, told, 40, 48), 50) << "the line over the play";
    EXPECT_EQ(differing_rows(plain, told, 0, 40) + differing_rows(plain, told, 48, 200), 0);
}

// A script of random keys: taps for the menus, presses held across frames for play, waits from a
// hundredth to minutes. Every few virtual minutes a snap marks how far a run got.
std::string random_script(unsigned seed, int events, int mark_every) {
    static_assert(sizeof(unsigned) >= 4);
    std::mt19937 random(seed);
    const std::vector<std::string> keys = {
        "arrow_up", "arrow_down", "arrow_left", "arrow_right", "enter",      "enter",
        "esc",      "space",      "y",          "n",           "f",          "f12",
        "a",        "w",          "s",          "d",           "q",          "z",
        "7",        "backspace",  "left_ctrl",  "right_shift", "left_shift", "alt",
        "tab",      "delete",     "insert",     "page_down",   "end",        "keypad_5"};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string script = "wait 40\ntap space\n";
    for (int i = 0; i < events; ++i) {
        if (i % mark_every == 0) script += "snap mark" + std::to_string(i / mark_every) + ".png\n";
        const std::string& key = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))];
        if (pick(3) == 0)
            script += "press " + key + "\nwait " + std::to_string(1 + pick(120)) + "\nrelease " +
                      key + "\n";
        else
            script += "tap " + key + "\n";
        int wait = pick(40) == 0 ? 1000 + pick(20000) : 1 + pick(80);
        script += "wait " + std::to_string(wait) + "\n";
    }
    return script;
}

int virtual_hundredths(const std::string& script) {
    int total = 0;
    size_t at = 0;
    while ((at = script.find("wait ", at)) != std::string::npos)
        total += std::stoi(script.substr(at += 5));
    return total;
}

// Random keys on every screen the keys reach, for hours of game time over four seeds run side by
// side. Darkness, lights and shadows start off, which makes play frames cheap (the keys may turn
// them on). "exit to dos" ends a run early; the next run goes on from the mark after the last one
// that run reached.
class RandomKeysTest : public RobustTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RandomKeysTest, HoursOfRandomKeysEndCleanly) {
    const int events = 6000, mark_every = 200;
    std::string script = random_script(GetParam(), events, mark_every);
    ASSERT_GT(virtual_hundredths(script), 3 * 360000) << "hours of waits in the script";
    RecordProperty("script_virtual_hours", std::to_string(virtual_hundredths(script) / 360000.0));
    std::vector<uint8_t> bytes = read_bytes(dir + "/options.cfg");
    GameOptions o;
    decode_options(bytes.data(), bytes.size(), &o);
    o.darkness = o.lights = o.shadows = 0;
    write_bytes(dir + "/options.cfg", encode_options(o));
    int reached = 0, runs = 0;
    while (reached < events / mark_every && runs < 30) {
        std::string rest =
            script.substr(script.find("snap mark" + std::to_string(reached) + ".png\n"));
        RunResult r = run("wait 40\ntap space\n" + rest, {}, 120);
        ++runs;
        ASSERT_EQ(r.status, 0) << "run " << runs << " from mark " << reached << "\n" << r.err;
        ASSERT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        ASSERT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        ASSERT_EQ(r.err.find("spins"), std::string::npos) << r.err;
        int last = reached;
        while (fs::exists(dir + "/mark" + std::to_string(last + 1) + ".png")) ++last;
        for (int m = reached; m <= last; ++m)
            fs::remove(dir + "/mark" + std::to_string(m) + ".png");
        reached = last + 1;
    }
    EXPECT_GE(reached, events / mark_every) << "after " << runs << " runs";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomKeysTest, ::testing::Values(20240612u, 7u, 1999u, 314159u));

}  // namespace
