// `cmake --install` into a temporary DESTDIR, then the installed launcher run headless as a player
// would start it: a fresh game directory, settings changed in the menus, the data moved away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/core/options.h"
#include "launcher/game_directory.h"
#include "sound/kit/sound_config.h"
#include "tests/support/test_support.h"
#include "tests/support/x_server.h"

namespace fs = std::filesystem;

namespace {

// Installs the build once for the whole suite, then checks the result from outside: files and
// links on disk, what validators print, and the launcher's exit status, output and written files.
// The shared tree stays under the static prefix, while each test object gets a new home, so a test
// starts with no game directory. Most runs go through play(), which stores a script in that home
// and points the launcher at it. The terminal test uses play_on_terminal() instead and must write
// the script itself first. Tests must leave prefix unchanged; the one that deletes an installation
// makes a second one for that.
constexpr char kAppId[] = "net.qz_game.qz";
// Waits are in hundredths of a second, so this takes about 2.4 s, less than the logo lasts when
// left alone.
const char* kToMainMenu = "wait 40\ntap space\nwait 200\n";

// One installation into DESTDIR; every test of this program shares it.
std::string install_into(const std::string& destdir) {
    // CMake puts DESTDIR in front of the prefix, so the files land in destdir/usr and the system's
    // own /usr stays untouched.
    const RunResult r =
        run_program(QZ_CMAKE_COMMAND, {"--install", QZ_BINARY_DIR, "--prefix", "/usr"}, "/",
                    {{"DESTDIR", destdir}}, 300);
    // ASSERT_EQ needs a function returning void, so a failed installation is recorded here and the
    // path is still returned.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return destdir + "/usr";
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prefix = install_into(make_temp_dir("install")); }

    // The installed launcher in a home of its own, headless, with a script.
    RunResult play(const std::string& script, const std::vector<std::string>& args = {},
                   const std::string& at = prefix) {
        // A second play() in the same test overwrites this script but keeps the home, which is how
        // a test follows one player over several runs.
        const std::string script_path = home + "/script.txt";
        write_bytes(script_path, std::vector<uint8_t>(script.begin(), script.end()));
        return run_program(
            at + "/bin/qz", args, home,
            {{"XDG_DATA_HOME", home + "/data"}, {"HOME", home}, {"QZ_SCRIPT", script_path}});
    }
    std::string game_dir() const { return home + "/data/qz"; }
    // Links are compared with this path, DESTDIR included, so the launcher has to find its data in
    // the tree it was started from and not in a fixed /usr/share.
    std::string shipped() const { return prefix + "/share/qz"; }

    static std::string prefix;
    std::string home = make_temp_dir("home");
};

std::string Install::prefix;

std::string link_target(const std::string& path) {
    // The error_code overload does not throw: a missing or regular file gives an empty string, and
    // the caller's comparison fails with a readable message.
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

// The installed launcher on an 80x25 terminal: once the set-up shows its first screen, `key` is
// typed, or the launcher gets signal `signal_number`.
RunResult play_on_terminal(const std::string& program, const std::string& home,
                           const std::string& key, int signal_number = 0) {
    RunResult run;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm", 1);
        setenv("QZ_PLATFORM", "headless", 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("QZ_SCRIPT", (home + "/script.txt").c_str(), 1);
        execl(program.c_str(), "qz", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool typed = false;
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            run.out.append(buffer, static_cast<size_t>(got));
        }
        if (!typed && run.out.find("-- Accept") != std::string::npos) {
            // A lone Esc counts once the terminal's escape delay has passed.
            usleep(200000);
            if (signal_number != 0)
                typed = kill(pid, signal_number) == 0;
            else
                typed = write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
        }
    }
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The value of `key` in the group `[group]` of a desktop entry ("" when it has none).
std::string desktop_value(const std::string& entry, const std::string& group,
                          const std::string& key) {
    size_t at = entry.find("[" + group + "]\n");
    if (at == std::string::npos) return "";
    const size_t end = entry.find("\n[", at);
    at = entry.find("\n" + key + "=", at);
    if (at == std::string::npos || at > end) return "";
    at += key.size() + 2;
    return entry.substr(at, entry.find('\n', at) - at);
}

// The text between <tag> and </tag>, the first of them ("" when there is none).
std::string element(const std::string& xml, const std::string& tag) {
    const size_t open = xml.find("<" + tag);
    if (open == std::string::npos) return "";
    const size_t start = xml.find('>', open) + 1;
    return xml.substr(start, xml.find("</" + tag + ">", start) - start);
}

// The installed launcher started in the background with the test's home and script.
BackgroundProgram start_program_in(const std::string& program, const std::string& home, int n) {
    BackgroundProgram started;
    started.outPath = home + "/launcher" + std::to_string(n) + ".out";
    started.errPath = home + "/launcher" + std::to_string(n) + ".err";
    started.pid = fork();
    if (started.pid == 0) {
        const int out = open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        setenv("QZ_PLATFORM", "headless", 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("QZ_SCRIPT", (home + "/script.txt").c_str(), 1);
        execl(program.c_str(), "qz", static_cast<char*>(nullptr));
        _exit(127);
    }
    return started;
}

// Goes through the game's own decoder, so a test can compare one setting instead of bytes at an
// offset.
GameOptions options_in(const std::string& path) {
    const std::vector<uint8_t> bytes = read_bytes(path);
    GameOptions options;
    decode_options(bytes.data(), bytes.size(), &options);
    return options;
}

}  // namespace

TEST_F(Install, PutsEveryPieceInItsPlace) {
    for (const char* file : {"bin/qz", "libexec/qz/qz-game", "libexec/qz/setup",
                             "share/qz/keys.tab", "share/qz/options.cfg", "share/qz/kvps/qz.kvp",
                             "share/man/man6/qz.6", "share/man/man6/qz-setup.6"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
    EXPECT_EQ(link_target(prefix + "/bin/qz-setup"), "qz");
    // The licence and the release notes, as the source has them.
    for (const char* doc : {"LICENSE", "NEWS.md"})
        EXPECT_EQ(read_bytes(prefix + "/share/doc/qz/" + doc),
                  read_bytes(std::string(QZ_SOURCE_DIR) + "/" + doc))
            << doc;
    EXPECT_EQ(read_text(prefix + "/share/doc/qz/LICENSE").rfind("MIT License\n", 0), 0u);
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/applications/" + kAppId + ".desktop"));
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/metainfo/" + kAppId + ".metainfo.xml"));
    // The icons, read back by ImageMagick: square, of their folder's size, with transparent
    // corners.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string icon = prefix + "/share/icons/hicolor/" + name + "/apps/qz.png";
        const RunResult r = run_program(
            "/usr/bin/identify", {"-format", "%wx%h %[opaque] %[pixel:p{0,0}]", icon}, "/", {});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find(' ')), name);
        EXPECT_NE(r.out.find(" false "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("srgba(0,0,0,0)"), std::string::npos) << r.out;
    }
}

TEST_F(Install, DesktopFilesAndManualPagesValidate) {
    const RunResult appstream =
        run_program("/usr/bin/appstreamcli",
                    {"validate", "--no-net", "--pedantic",
                     prefix + "/share/metainfo/" + kAppId + ".metainfo.xml"},
                    "/", {});
    EXPECT_EQ(appstream.status, 0) << appstream.out << appstream.err;
    EXPECT_NE(appstream.out.find("Validation was successful"), std::string::npos) << appstream.out;
    EXPECT_EQ(appstream.out.find("pedantic"), std::string::npos) << appstream.out;

    const RunResult desktop =
        run_program("/usr/bin/desktop-file-validate",
                    {prefix + "/share/applications/" + kAppId + ".desktop"}, "/", {});
    EXPECT_EQ(desktop.status, 0);
    EXPECT_EQ(desktop.out + desktop.err, "");

    const RunResult help = play("quit\n", {"--help"});
    for (const char* page : {"qz.6", "qz-setup.6"}) {
        const std::string path = prefix + "/share/man/man6/" + page;
        const RunResult groff = run_program("/usr/bin/groff", {"-man", "-ww", "-z", path}, "/", {});
        EXPECT_EQ(groff.status, 0);
        EXPECT_EQ(groff.err, "") << page;
    }
    // Every option --help names is in the manual page too.
    const std::vector<uint8_t> page_bytes = read_bytes(prefix + "/share/man/man6/qz.6");
    const std::string page(page_bytes.begin(), page_bytes.end());
    for (const char* option : {"-F", "-L", "-M", "-P", "--host", "--join", "--record", "--replay",
                               "--setup", "--help", "--version", "--fullscreen", "--window"}) {
        EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
        std::string escaped;
        for (const char* c = option; *c; ++c) escaped += *c == '-' ? "\\-" : std::string(1, *c);
        EXPECT_NE(page.find(escaped), std::string::npos) << option;
    }
}

TEST_F(Install, HelpShowsTheKeysAndVersionTheVersion) {
    const RunResult help = play("quit\n", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: qz [OPTION]..."), std::string::npos) << help.out;
    for (const char* line : {"  walk forward   arrow up           w\n",
                             "  fire           right ctrl         left ctrl\n",
                             "  strafe         alt gr             q\n", "Game directory: "})
        EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
    EXPECT_NE(help.out.find(game_dir()), std::string::npos);
    EXPECT_EQ(help.out.find("beside key set"), std::string::npos) << "no pad control is bound";
    EXPECT_FALSE(fs::exists(game_dir())) << "--help makes nothing";

    // The pad controls bound beside the keys are named after them.
    const std::string port = "pad_keys2=0,0,128,0,158,0,0\n";
    write_bytes(game_dir() + "/qz-port.cfg", std::vector<uint8_t>(port.begin(), port.end()));
    const RunResult pads = play("quit\n", {"--help"});
    EXPECT_NE(pads.out.find("\n  beside key set 2 (qz-port.cfg): walk forward pad 1 a, fire pad 1 "
                            "rt\n"),
              std::string::npos)
        << pads.out;
    EXPECT_EQ(pads.out.find("beside key set 1"), std::string::npos);

    const RunResult version = play("quit\n", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "qz 1.1\n");
}

TEST_F(Install, AFirstRunMakesTheGameDirectoryAndReachesTheMenu) {
    const RunResult r = play(std::string(kToMainMenu) + "snap " + home + "/menu.png\nquit\n",
                             {"-F", "--help", "-X"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("Made your game directory " + game_dir() + "\n"), 0u) << r.out;
    EXPECT_NE(r.out.find("No terminal for the sound set-up: wrote a SOUND.CFG"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Run `qz --setup` in a terminal"), std::string::npos);
    EXPECT_NE(r.out.find("================== Starting QZ ================="), std::string::npos)
        << "-F took --help as its value, so the game started";

    // The game shows the main menu: the title picture, not a black screen.
    RgbImage menu;
    ASSERT_TRUE(read_png(home + "/menu.png", &menu));
    int lit = 0;
    for (size_t i = 0; i < menu.rgb.size(); i += 3)
        lit += menu.rgb[i] + menu.rgb[i + 1] + menu.rgb[i + 2] > 60;
    EXPECT_GT(lit, 30000);

    uint8_t detecting[kSoundConfigBytes];
    encode_sound_config(SoundConfig{}, detecting);
    EXPECT_EQ(read_bytes(game_dir() + "/SOUND.CFG"),
              std::vector<uint8_t>(detecting, detecting + kSoundConfigBytes));
    EXPECT_FALSE(fs::is_symlink(game_dir() + "/options.cfg"));
    EXPECT_EQ(read_bytes(game_dir() + "/options.cfg"), read_bytes(shipped() + "/options.cfg"));
    EXPECT_EQ(link_target(game_dir() + "/keys.tab"), shipped() + "/keys.tab");
    EXPECT_EQ(link_target(game_dir() + "/levs/arena.lev"), shipped() + "/levs/arena.lev");
    EXPECT_TRUE(fs::is_directory(game_dir() + "/levs") && !fs::is_symlink(game_dir() + "/levs"));
}

TEST_F(Install, SettingsSurviveAnotherRunTheGeneratorAndTheDataMovingAway) {
    // Options, sound options: music volume down twice (63 to 53); leaving the options saves them.
    const std::string change_volume = std::string(kToMainMenu) +
                                      R"(
        tap arrow_up
        wait 20
        tap arrow_up
        wait 20
        tap enter
        wait 200
        tap arrow_down
        wait 20
        tap arrow_down
        wait 20
        tap enter
        wait 200
        tap arrow_left
        wait 20
        tap arrow_left
        wait 20
        tap esc
        wait 200
        tap esc
        wait 200
        quit
)";
    // A second installation, whose data stands in for a rebuilt build tree.
    const std::string second = install_into(make_temp_dir("install2"));
    RunResult r = play(change_volume, {}, second);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(options_in(game_dir() + "/options.cfg").music_volume, 53);
    const std::vector<uint8_t> settings = read_bytes(game_dir() + "/options.cfg");

    r = play("quit\n", {}, second);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Your game directory " + game_dir() + "\n"), 0u) << r.out;
    EXPECT_EQ(r.out.find("SOUND.CFG"), std::string::npos) << "the sound set-up is not asked again";
    EXPECT_EQ(read_bytes(game_dir() + "/options.cfg"), settings);

    // The generator run over a directory holding a player's options.cfg (as build/game held one)
    // leaves it alone, in whatever case it is written.
    const std::string old_game = home + "/old-game";
    write_bytes(old_game + "/OPTIONS.CFG", settings);
    ASSERT_EQ(run_built_program("qzdata", {old_game}, "/", {}, 300).status, 0);
    EXPECT_EQ(read_bytes(old_game + "/OPTIONS.CFG"), settings);
    EXPECT_FALSE(fs::exists(old_game + "/options.cfg"));
    EXPECT_TRUE(fs::exists(old_game + "/keys.tab"));

    // The data the links lead to goes (rm -rf build); the first installation takes over.
    fs::remove_all(second);
    r = play("quit\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_bytes(game_dir() + "/options.cfg"), settings);
    EXPECT_EQ(link_target(game_dir() + "/kvps/qz.kvp"), shipped() + "/kvps/qz.kvp");
}

TEST_F(Install, TheRefreshTouchesOnlyItsOwnLinks) {
    fs::create_directories(game_dir() + "/levs");
    const std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
    // The player's files: his settings, screenshots, a level of his own, and one where a shipped
    // level would go.
    const char* player_files[] = {"OPTIONS.CFG", "SOUND.CFG",     "screen0.sci",   "screen7.png",
                                  "qz-port.cfg", "levs/mine.lev", "levs/arena.lev"};
    for (const char* file : player_files) write_bytes(game_dir() + "/" + file, mine);
    uint8_t config[kSoundConfigBytes];
    encode_sound_config(SoundConfig{}, config);
    write_bytes(game_dir() + "/SOUND.CFG",
                std::vector<uint8_t>(config, config + kSoundConfigBytes));
    // A link the launcher made whose shipped file is gone, and the player's own links: a level on
    // a drive not mounted now, and keys.tab pointed at a copy of his own.
    fs::create_symlink(shipped() + "/levs/gone.lev", game_dir() + "/levs/gone.lev");
    fs::create_symlink("/nonexistent/usb/levs/usb.lev", game_dir() + "/levs/usb.lev");
    fs::copy_file(shipped() + "/keys.tab", home + "/my-keys.tab");
    fs::create_symlink(home + "/my-keys.tab", game_dir() + "/keys.tab");

    const RunResult r = play("quit\n");
    // The game reads the player's unreadable options.cfg as it reads any short file.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* file : player_files) {
        if (std::string(file) == "SOUND.CFG") continue;
        EXPECT_EQ(read_bytes(game_dir() + "/" + file), mine) << file;
        EXPECT_FALSE(fs::is_symlink(game_dir() + "/" + file)) << file;
    }
    EXPECT_FALSE(fs::exists(game_dir() + "/options.cfg"))
        << "no second options.cfg beside the player's";
    EXPECT_FALSE(fs::is_symlink(game_dir() + "/levs/gone.lev"));
    EXPECT_EQ(link_target(game_dir() + "/levs/usb.lev"), "/nonexistent/usb/levs/usb.lev");
    EXPECT_EQ(link_target(game_dir() + "/keys.tab"), home + "/my-keys.tab");
    EXPECT_EQ(link_target(game_dir() + "/levs/depot.lev"), shipped() + "/levs/depot.lev");
}

TEST_F(Install, OnATerminalTheSoundSetUpRunsOnceAndACancelSaysHowToRunItAgain) {
    write_bytes(home + "/script.txt", {'q', 'u', 'i', 't', '\n'});
    const RunResult cancelled = play_on_terminal(prefix + "/bin/qz", home, "\x1b");
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_NE(
        cancelled.out.find(
            "Sound set-up cancelled: no SOUND.CFG was saved, and the game needs one to start."),
        std::string::npos)
        << cancelled.out;
    EXPECT_NE(cancelled.out.find("Run `qz --setup` to set up the sound again."), std::string::npos);
    EXPECT_EQ(cancelled.out.find("Starting QZ"), std::string::npos);
    EXPECT_FALSE(fs::exists(game_dir() + "/SOUND.CFG"));

    // Same home as the cancelled run: since that left no SOUND.CFG, the set-up must appear again.
    // "\r" is what a terminal sends for Enter.
    const RunResult accepted = play_on_terminal(prefix + "/bin/qz", home, "\r");
    EXPECT_EQ(accepted.status, 0) << accepted.out;
    EXPECT_NE(accepted.out.find("Configuration saved !"), std::string::npos);
    EXPECT_NE(accepted.out.find("Starting QZ"), std::string::npos);
    EXPECT_EQ(read_bytes(game_dir() + "/SOUND.CFG").size(), kSoundConfigBytes);
}

TEST_F(Install, TheMetainfoNamesTheLicenceControlsReleaseAndAShippedScreenshot) {
    const std::string xml = read_text(prefix + "/share/metainfo/" + kAppId + ".metainfo.xml");
    EXPECT_EQ(element(xml, "project_license"), "MIT");
    EXPECT_EQ(element(element(xml, "recommends"), "control"), "keyboard");
    EXPECT_EQ(element(element(xml, "supports"), "control"), "gamepad");
    EXPECT_NE(xml.find("<release version=\"1.1\" date=\""), std::string::npos);
    EXPECT_NE(element(element(xml, "release"), "description").find("<p>"), std::string::npos);
    EXPECT_NE(xml.find("<content_rating type=\"oars-1.1\">"), std::string::npos);
    EXPECT_EQ(element(xml, "url").rfind("https://", 0), 0u);

    // The screenshot the metainfo names is the one installed with the data: a frame of real
    // play, two views side by side, enlarged four times.
    const std::string url = element(element(xml, "screenshot"), "image");
    ASSERT_EQ(url.rfind("https://", 0), 0u) << url;
    const std::string shot = prefix + "/share/qz/appstream/" + url.substr(url.rfind('/') + 1);
    RgbImage image;
    ASSERT_TRUE(read_png(shot, &image)) << shot;
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 800);
    EXPECT_NE(xml.find("width=\"1280\" height=\"800\""), std::string::npos);
    int lit = 0;
    for (size_t i = 0; i < image.rgb.size(); i += 3)
        lit += image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] > 60;
    EXPECT_GT(lit, static_cast<int>(image.rgb.size() / 3 / 2)) << "mostly black: no play shown";
    // Each game pixel is a 4x4 square.
    for (int y = 0; y < image.height; y += 97)
        for (int x = 0; x < image.width; x += 89)
            EXPECT_EQ(std::memcmp(image.at(x, y), image.at(x / 4 * 4, y / 4 * 4), 3), 0);
}

TEST_F(Install, TheWindowHasTheClassAndIconItsDesktopEntryNames) {
    if (!have_xvfb() || !have_command("xprop")) GTEST_SKIP() << "Xvfb or xprop is not installed";
    const std::string entry = read_text(prefix + "/share/applications/" + kAppId + ".desktop");
    const std::string wm_class = desktop_value(entry, "Desktop Entry", "StartupWMClass");
    ASSERT_FALSE(wm_class.empty()) << entry;
    XServer x(4200 + getpid() % 2000);
    ASSERT_TRUE(x.ready());
    // The installed launcher and game in a real window; the main menu stays up for 4 s.
    const std::string script = std::string(kToMainMenu) + "snap " + home + "/menu.png\nwait 400\n";
    write_bytes(home + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    RunResult game;
    std::thread running([&] {
        game = run_program(prefix + "/bin/qz", {}, home,
                           {{"XDG_DATA_HOME", home + "/data"},
                            {"HOME", home},
                            {"QZ_SCRIPT", home + "/script.txt"},
                            {"QZ_PLATFORM", ""},
                            {"DISPLAY", x.display()},
                            {"WAYLAND_DISPLAY", ""},
                            {"SDL_AUDIODRIVER", "dummy"}},
                           60);
    });
    const bool shown = wait_for_file(home + "/menu.png", 30);
    const RunResult props = run_program(
        "xprop", {"-display", x.display(), "-name", "QZ", "WM_CLASS", "_NET_WM_ICON"}, "/", {});
    running.join();
    ASSERT_TRUE(shown) << game.out << game.err;
    EXPECT_EQ(game.status, 0) << game.err;
    EXPECT_NE(props.out.find("WM_CLASS(STRING) = \"" + wm_class + "\", \"" + wm_class + "\""),
              std::string::npos)
        << props.out << props.err;
    // The 64x64 icon of the desktop icons, not SDL's default.
    EXPECT_NE(props.out.find("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):"), std::string::npos)
        << props.out.substr(0, 200);
}

TEST_F(Install, TheSoundSetUpActionOpensATerminalForTheSetUp) {
    const std::string entry = read_text(prefix + "/share/applications/" + kAppId + ".desktop");
    EXPECT_EQ(desktop_value(entry, "Desktop Entry", "Actions"), "sound-setup;");
    EXPECT_EQ(desktop_value(entry, "Desktop Action sound-setup", "Name"), "Sound set-up");
    const std::string exec = desktop_value(entry, "Desktop Action sound-setup", "Exec");
    ASSERT_EQ(exec, "qz-setup");
    // A desktop starts the action with no terminal; the stand-in terminal emulator records what
    // it was asked to run.
    const std::string stubs = home + "/stubs";
    const std::string asked = home + "/asked.txt";
    const std::string stub = "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + asked + "\n";
    write_bytes(stubs + "/x-terminal-emulator", std::vector<uint8_t>(stub.begin(), stub.end()));
    fs::permissions(stubs + "/x-terminal-emulator", fs::perms::owner_all);
    const RunResult r = run_program("/bin/sh", {"-c", "exec " + exec}, home,
                                    {{"XDG_DATA_HOME", home + "/data"},
                                     {"HOME", home},
                                     {"PATH", stubs + ":" + prefix + "/bin"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_text(asked), "-e\n" + prefix + "/bin/qz-setup\n");
    EXPECT_FALSE(fs::exists(game_dir() + "/SOUND.CFG")) << "the set-up is the terminal's to run";
}

TEST_F(Install, AnUnknownLongOptionIsRefusedAndTheGameNotStarted) {
    const RunResult r = play("quit\n", {"-M", "--versoin"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "unknown option --versoin; see qz --help\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(game_dir()));
    // The game's own options stay as they were: an unknown one is ignored and the game starts.
    const RunResult dos = play("quit\n", {"-X", "/Q"});
    EXPECT_EQ(dos.status, 0) << dos.err;
    EXPECT_NE(dos.out.find("Starting QZ"), std::string::npos);
}

// What a distribution's package build does: no tests (and no GoogleTest to find), the data under
// share/games; the installed launcher finds it there.
TEST(PackageBuild, BuildsAndInstallsTheGameWithoutTests) {
    const std::string build = make_temp_dir("package-build");
    RunResult r = run_program(QZ_CMAKE_COMMAND,
                              {"-S", QZ_SOURCE_DIR, "-B", build, "-DBUILD_TESTING=OFF",
                               "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                               "-DQZ_DATADIR=share/games/qz", "-DCMAKE_INSTALL_PREFIX=/usr"},
                              "/", {}, 300);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run_program(QZ_CMAKE_COMMAND, {"--build", build, "-j4"}, "/", {}, 900);
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(build + "/qz"));
    EXPECT_FALSE(fs::exists(build + "/tests")) << "no test was configured";
    const std::string destdir = make_temp_dir("package-root");
    r = run_program(QZ_CMAKE_COMMAND, {"--install", build}, "/", {{"DESTDIR", destdir}}, 300);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(fs::is_regular_file(destdir + "/usr/share/games/qz/keys.tab"));
    EXPECT_FALSE(fs::exists(destdir + "/usr/share/qz"));
    EXPECT_NE(read_text(destdir + "/usr/share/man/man6/qz.6").find("/usr/share/games/qz"),
              std::string::npos);

    const std::string home = make_temp_dir("package-home");
    write_bytes(home + "/script.txt", {'q', 'u', 'i', 't', '\n'});
    r = run_program(destdir + "/usr/bin/qz", {}, home,
                    {{"XDG_DATA_HOME", home + "/data"}, {"QZ_SCRIPT", home + "/script.txt"}});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Starting QZ"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(link_target(home + "/data/qz/keys.tab"), destdir + "/usr/share/games/qz/keys.tab");
}

// Signalled while the set-up's screen is open, the launcher passes the signal on: the set-up ends
// (the terminal closes at once, nobody holds it), and the game does not start.
TEST_F(Install, ASignalToTheLauncherEndsTheSetUpToo) {
    write_bytes(home + "/script.txt", {'q', 'u', 'i', 't', '\n'});
    for (int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = play_on_terminal(prefix + "/bin/qz", home, "", number);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 128 + number);
        EXPECT_LT(seconds, 10) << "the set-up stayed on the terminal";
        EXPECT_EQ(r.out.find("Starting QZ"), std::string::npos);
        EXPECT_FALSE(fs::exists(game_dir() + "/SOUND.CFG"));
    }
}

// Eight launchers started at once, on a fresh game directory and on one whose links lead into
// data that has gone: every one starts the game or says that one already runs, no link is
// missed, and the next start reaches the menu.
TEST_F(Install, EightLaunchersAtOnceLeaveAGameThatStarts) {
    const std::string old_data = make_temp_dir("old-data");
    fs::copy(shipped(), old_data, fs::copy_options::recursive);
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "stale" : "fresh");
        fs::remove_all(home + "/data");
        if (stale) {
            ASSERT_EQ(refresh_game_directory(old_data, game_dir()).error, "");
            fs::remove_all(old_data);
        }
        write_bytes(home + "/script.txt", {'q', 'u', 'i', 't', '\n'});
        std::vector<BackgroundProgram> launchers;
        for (int i = 0; i < 8; ++i)
            launchers.push_back(start_program_in(prefix + "/bin/qz", home, i));
        for (const BackgroundProgram& launcher : launchers) {
            const int status = wait_for_program(launcher, 60);
            const std::string err = read_text(launcher.errPath);
            EXPECT_TRUE(status == 0 ||
                        (status == 1 && err == "QZ is already running in " + game_dir() + "\n"))
                << status << ": " << err;
            EXPECT_EQ(err.find("cannot"), std::string::npos) << err;
        }
        const RunResult r = play(std::string(kToMainMenu) + "snap " + home + "/menu.png\nquit\n");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(fs::exists(home + "/menu.png"));
        EXPECT_EQ(link_target(game_dir() + "/kvps/enemy1.kvp"), shipped() + "/kvps/enemy1.kvp");
        fs::remove(home + "/menu.png");
    }
}

// A game directory that cannot be made: one line with the path and the reason, status 1.
TEST_F(Install, AGameDirectoryThatCannotBeMadeIsOneLine) {
    const std::string loop = home + "/loop";
    fs::create_symlink(loop, loop);
    const struct {
        std::string data_home;
        const char* reason;
    } cases[] = {{home + "/" + std::string(5000, 'x'), "File name too long"},
                 {loop, "Too many levels of symbolic links"}};
    for (const auto& c : cases) {
        const RunResult r = run_program(prefix + "/bin/qz", {}, home,
                                        {{"XDG_DATA_HOME", c.data_home}, {"HOME", home}});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err,
                  "qz: cannot make the game directory " + c.data_home + "/qz: " + c.reason + "\n");
    }
}
