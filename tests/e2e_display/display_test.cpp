// The real program on the SDL backend under Xvfb: its display going away while it is told to end
// (a desktop log-out), and a start-up failure's message box that signals must end. Skipped where
// Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

int display_number(int attempt) { return 200 + (getpid() % 500) * 8 + attempt; }

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_xvfb()) GTEST_SKIP() << "Xvfb is not installed";
        dir = make_temp_dir("display");
        fs::copy(generated_game_dir(), dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    BackgroundProgram start_qz(const XServer& x, const std::string& script,
                               const std::string& level = "") {
        write_bytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        return start_built_program("qz", {}, dir,
                                   {{"DISPLAY", x.display()},
                                    {"WAYLAND_DISPLAY", ""},
                                    {"SDL_AUDIODRIVER", "dummy"},
                                    {"QZ_SCRIPT", script.empty() ? "" : dir + "/script.txt"},
                                    {"QZ_TEST_LEVEL", level}},
                                   false);
    }
    // Ends a program left running by a failed expectation.
    static void reap(const BackgroundProgram& qz) {
        kill(qz.pid, SIGKILL);
        waitpid(qz.pid, nullptr, 0);
    }
    std::string dir;
};

enum class Order { DisplayFirst, SignalFirst, Together, DisplayOnly };

// The X server killed and SIGTERM sent, in each order and several times: the program ends within
// a second each time, by its own orderly end rather than by its watchdog.
TEST_F(DisplayTest, TheDisplayGoingAwayDuringSigtermEndsTheGame) {
    const Order orders[] = {Order::Together,     Order::DisplayFirst, Order::SignalFirst,
                            Order::DisplayOnly,  Order::Together,     Order::Together,
                            Order::DisplayFirst, Order::SignalFirst};
    int attempt = 0;
    for (Order order : orders) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        XServer x(display_number(attempt++));
        ASSERT_TRUE(x.ready());
        fs::remove(dir + "/menu.png");
        BackgroundProgram qz =
            start_qz(x, "wait 40\ntap space\nwait 150\nsnap menu.png\nwait 100000\n");
        ASSERT_TRUE(wait_for_file(dir + "/menu.png", 20)) << read_text(qz.errPath);
        if (order == Order::SignalFirst) kill(qz.pid, SIGTERM);
        if (order == Order::SignalFirst) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        x.kill_now();
        if (order == Order::DisplayFirst)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (order != Order::SignalFirst && order != Order::DisplayOnly) kill(qz.pid, SIGTERM);
        int status = wait_for_program(qz, 3);
        if (status < 0) reap(qz);
        EXPECT_GE(status, 0) << "still running 3 s after the display went";
        EXPECT_EQ(status, 0) << read_text(qz.errPath);
        EXPECT_EQ(read_text(qz.errPath).find("did not end"), std::string::npos)
            << "the watchdog had to end it";
    }
}

// Without SOUND.CFG start-up fails; started with no terminal the message shows in a box. The box
// is not a trap: SIGTERM, SIGINT and SIGHUP end the program, and so does the box going away.
TEST_F(DisplayTest, TheStartupFailureBoxEndsOnSignalsAndWhenClosed) {
    fs::remove(dir + "/SOUND.CFG");
    const std::string line = "Sound configuration not found ! Run SETUP.exe";
    int attempt = 0;
    for (int how : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(how ? strsignal(how) : "box closed");
        XServer x(display_number(attempt++));
        ASSERT_TRUE(x.ready());
        BackgroundProgram qz = start_qz(x, "");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The box runs in a child process heading a process group of its own (other children may
        // come and go during start-up).
        int box = -1;
        while (box < 0 && std::chrono::steady_clock::now() < deadline) {
            std::istringstream children(read_text("/proc/" + std::to_string(qz.pid) + "/task/" +
                                                  std::to_string(qz.pid) + "/children"));
            for (int child; children >> child;)
                if (getpgid(child) == child) box = child;
            if (box < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GT(box, 0) << "no box came up: " << read_text(qz.errPath);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the box is on the screen
        EXPECT_EQ(wait_for_program(qz, 0), -1) << "the box waits for the player";
        if (how)
            kill(qz.pid, how);
        else
            kill(-box, SIGTERM);  // the box's processes end when it is closed
        int status = wait_for_program(qz, 3);
        if (status < 0) reap(qz);
        EXPECT_EQ(status, 0) << read_text(qz.errPath);
        EXPECT_NE(read_text(qz.outPath).find(line), std::string::npos) << "the console line";
        EXPECT_NE(read_text(qz.errPath).find(line), std::string::npos)
            << "and the same line on stderr";
    }
}

// A FIFO at qz-port.cfg does not hold the window up; the terminal the game was started from
// closing (SIGHUP) in the options menu ends it in order: the options and the window settings are
// saved, the latter as a file in the FIFO's place.
TEST_F(DisplayTest, TheTerminalClosingSavesTheOptionsAndTheWindowSettings) {
    XServer x(display_number(40));
    ASSERT_TRUE(x.ready());
    ASSERT_EQ(mkfifo((dir + "/qz-port.cfg").c_str(), 0600), 0);
    // Main menu, options, game options, darkness off.
    const std::string script =
        "wait 40\ntap space\nwait 200\ntap arrow_up\nwait 20\ntap arrow_up\nwait 20\n"
        "tap enter\nwait 200\ntap arrow_down\nwait 20\ntap enter\nwait 200\ntap enter\n"
        "wait 20\nsnap ready.png\nwait 100000\n";
    write_bytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    BackgroundProgram qz = start_built_program("qz", {"--scale=stretch"}, dir,
                                               {{"DISPLAY", x.display()},
                                                {"WAYLAND_DISPLAY", ""},
                                                {"SDL_AUDIODRIVER", "dummy"},
                                                {"QZ_SCRIPT", dir + "/script.txt"}},
                                               false);
    const bool ready = wait_for_file(dir + "/ready.png", 20);
    if (!ready) reap(qz);
    ASSERT_TRUE(ready) << read_text(qz.errPath);
    kill(qz.pid, SIGHUP);
    const int status = wait_for_program(qz, 5);
    if (status < 0) reap(qz);
    EXPECT_EQ(status, 0) << read_text(qz.errPath);
    EXPECT_NE(read_text(qz.errPath).find("qz-port.cfg is not a regular file"), std::string::npos)
        << read_text(qz.errPath);
    EXPECT_NE(read_text(qz.outPath).find("Thanks for playing QZ"), std::string::npos);
    const std::vector<uint8_t> options = read_bytes(dir + "/options.cfg");
    ASSERT_GE(options.size(), 80u);
    EXPECT_EQ(options[76], 0) << "darkness off, saved";
    ASSERT_TRUE(fs::is_regular_file(dir + "/qz-port.cfg"));
    EXPECT_NE(read_text(dir + "/qz-port.cfg").find("scale=stretch"), std::string::npos);
}

// The window shows exactly the game's picture, scaled as the window's layout says, whether SDL
// puts frames through shared memory or, on a server without it, through the socket. The title
// picture stands still for seconds; the two snaps around the capture show that it did.
TEST_F(DisplayTest, TheWindowShowsTheGamesPicture) {
    if (!have_command("import")) GTEST_SKIP() << "ImageMagick is not installed";
    const std::vector<std::string> servers[] = {{}, {"-extension", "MIT-SHM"}};
    int attempt = 20;
    for (const std::vector<std::string>& options : servers) {
        SCOPED_TRACE(options.empty() ? "shared memory" : "no shared memory");
        XServer server(display_number(attempt++), options);
        ASSERT_TRUE(server.ready());
        fs::remove(dir + "/before.png");
        fs::remove(dir + "/after.png");
        BackgroundProgram qz =
            start_qz(server, "wait 200\nsnap before.png\nwait 100\nsnap after.png\nwait 100000\n");
        const bool snapped = wait_for_file(dir + "/before.png", 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the frame goes out
        RunResult capture = run_program(
            "import", {"-display", server.display(), "-window", "root", dir + "/window.png"}, dir,
            {}, 20);
        const bool snappedAfter = wait_for_file(dir + "/after.png", 20);
        reap(qz);
        ASSERT_TRUE(snapped && snappedAfter) << read_text(qz.errPath);
        ASSERT_EQ(capture.status, 0) << capture.err;
        RgbImage before, after, screen;
        ASSERT_TRUE(read_png(dir + "/before.png", &before));
        ASSERT_TRUE(read_png(dir + "/after.png", &after));
        ASSERT_TRUE(read_png(dir + "/window.png", &screen));
        ASSERT_EQ(before.width, 320);
        ASSERT_EQ(before.height, 200);
        ASSERT_EQ(before.rgb, after.rgb) << "the picture did not stand still";
        // Twice 320x240 on this screen, centred by SDL; each game row covers 2.4 window rows.
        const int width = 640, height = 480;
        const int left = (screen.width - width) / 2, top = (screen.height - height) / 2;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                wrong += std::memcmp(screen.at(left + x, top + y),
                                     before.at(x * 320 / width, y * 200 / height), 3) != 0;
        EXPECT_EQ(wrong, 0) << "pixels of the window unlike the game's picture";
    }
}

// A level in the window: the frame clock, which the main thread's waits keep, runs it, and a key
// reaches its frames although play waits for the ticks alone (Space shows the map).
TEST_F(DisplayTest, ALevelRunsOnTheWindowsFrameClock) {
    XServer server(display_number(30));
    ASSERT_TRUE(server.ready());
    BackgroundProgram qz =
        start_qz(server,
                 "wait 700\nsnap standing.png\nwait 100\nsnap later.png\n"
                 "press space\nwait 10\nrelease space\nwait 50\nsnap map.png\nwait 100000\n",
                 "1p:levs\\harbour\\level1.lev");
    const bool snapped = wait_for_file(dir + "/map.png", 30);
    reap(qz);
    ASSERT_TRUE(snapped) << read_text(qz.errPath);
    RgbImage standing, later, map;
    ASSERT_TRUE(read_png(dir + "/standing.png", &standing));
    ASSERT_TRUE(read_png(dir + "/later.png", &later));
    ASSERT_TRUE(read_png(dir + "/map.png", &map));
    // Pixels that differ in the picture's columns x0.. and rows ..y1.
    auto changed = [](const RgbImage& a, const RgbImage& b, int x0, int y1) {
        int count = 0;
        for (int y = 0; y < y1; ++y)
            for (int x = x0; x < 320; ++x) count += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
        return count;
    };
    EXPECT_GT(changed(standing, later, 0, 200), 0) << "no frame ran: the level's clock stood still";
    // The map covers the top right corner: 1932 of its pixels change when this was written.
    EXPECT_GT(changed(later, map, 272, 48), 1000) << "the key did not reach the frames";
}

// Neither a terminal nor a display: one line on stderr, and the program ends.
TEST_F(DisplayTest, NeitherTerminalNorDisplayPrintsOneLine) {
    RunResult r = run_program(
        std::string(QZ_BINARY_DIR) + "/qz", {}, dir,
        {{"QZ_PLATFORM", "sdl"}, {"DISPLAY", ":1999"}, {"WAYLAND_DISPLAY", "/nonexistent"}}, 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

}  // namespace
