/*
 * Gives tests throwaway directories, file helpers, child programs with captured output and time
 * limits, and game directories to run against. Game data is either a set of small synthetic files
 * built in process, or the output of the real generator, which is run under a lock, kept in the
 * build tree and copied once for a test process that wants its own. Temporary directories are
 * recorded in a gtest environment that clears them at the end. The working directory and the
 * cached paths belong to the whole process, so tests in one process share them.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "game/graphics/kvp.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/text.h"
#include "game/input/key_table.h"
#include "sound/kit/sound_config.h"

namespace fs = std::filesystem;

namespace {

// Temporary directories go when the test program ends without a failure (QZ_KEEP_TEST_DIRS keeps
// them for a look at the snaps); a failed run keeps its files for the one who reads the failure.
struct TemporaryDirectories : ::testing::Environment {
    std::vector<std::string> made;
    void TearDown() override {
        if (::testing::UnitTest::GetInstance()->Failed() || std::getenv("QZ_KEEP_TEST_DIRS"))
            return;
        // With an error code remove_all does not throw, so a directory that cannot be removed does
        // not stop the others from going.
        std::error_code ignored;
        for (const std::string& dir : made) fs::remove_all(dir, ignored);
    }
};
// Registered during static initialisation, ahead of the test run, and owned by gtest from then on.
// make_temp_dir uses this pointer, so it must not be called from another file's static
// initialisers.
TemporaryDirectories* const temporary_directories = static_cast<TemporaryDirectories*>(
    ::testing::AddGlobalTestEnvironment(new TemporaryDirectories));

}  // namespace

std::string make_temp_dir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("qz-" + tag + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
    temporary_directories->made.push_back(buffer.data());
    return buffer.data();
}

// The old working directory is noted before the body changes it. The change affects the whole
// process, so relative paths elsewhere in the test move with it.
ScopedTempCwd::ScopedTempCwd(const std::string& tag)
    : path_(make_temp_dir(tag)), previous_(fs::current_path().string()) {
    fs::current_path(path_);
}

ScopedTempCwd::~ScopedTempCwd() { fs::current_path(previous_); }

// Replaces an existing file and makes missing parent directories. Empty bytes still create the
// file, which the generator's stamp relies on.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::path target(path);
    // A bare file name has no parent, and there is then no directory to create.
    if (target.has_parent_path()) fs::create_directories(target.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, the same as a file of no bytes.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

namespace {

// A picture of one colour index throughout, stored under kvps/ with the palette given.
void write_picture(const std::string& dir, const char* name, int width, int height, uint8_t fill,
                   const std::vector<uint8_t>& palette) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, fill);
    write_bytes(dir + "/kvps/" + name, encode_kvp(width, height, pixels.data(), palette.data()));
}

std::vector<uint8_t> grey_palette() {
    // Three components for each of 256 colours, in the six-bit range 0 to 63: index 20 becomes 5,
    // index 255 becomes 63.
    std::vector<uint8_t> colours(768);
    for (int i = 0; i < 256; ++i)
        colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = static_cast<uint8_t>(i / 4);
    return colours;
}

// A font whose glyph for every printable character is a filled box with an outline.
std::vector<uint8_t> box_font(int width, int height) {
    std::vector<uint8_t> glyphs(static_cast<size_t>(256) * width * height, 0);
    for (int c = 33; c < 127; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width - 1; ++x) {
                // The last column stays blank to keep neighbouring glyphs apart: at width 8 the
                // box covers columns 0 to 6, with its outline at 0 and 6. The outline is value 1,
                // the inside 2.
                bool edge = x == 0 || y == 0 || x == width - 2 || y == height - 1;
                glyphs[(static_cast<size_t>(c) * height + y) * width + x] = edge ? 1 : 2;
            }
    return encode_font(width, height, glyphs.data());
}

// Builds the four tables of a US layout by scan code. Order matters: codes are filled with
// defaults first, then overwritten by characters, and only then are shift, ctrl and alt derived
// from the plain table.
std::vector<uint8_t> us_key_table() {
    KeyTableContents keys{};
    keys.extended = {0x1C, 0x35, 0x37, 0x1D, 0x5B, 0x38, 0x47, 0x48, 0x49,
                     0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x5C, 0x5D};
    const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    const int starts[] = {2, 16, 30, 43};
    // A key without a character keeps its scan code in the high byte and 0 in the low one, so it
    // cannot be mistaken for a letter below.
    for (int code = 0; code < kKeyTableEntries; ++code)
        keys.plain[code] = static_cast<uint16_t>(code << 8);
    // Each row runs on from its starting code: q is 16, w is 17, and ] ends the second row at 27.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            keys.plain[starts[r] + i] = static_cast<uint8_t>(rows[r][i]);
    keys.plain[1] = 27;
    keys.plain[28] = 13;
    keys.plain[57] = ' ';
    keys.plain[14] = 8;
    for (int code = 0; code < kKeyTableEntries; ++code) {
        uint16_t plain = keys.plain[code];
        bool letter = plain >= 'a' && plain <= 'z';
        // For a (97, code 30) shift gives 65, ctrl gives 1 and alt gives 0x1E00. Other keys keep
        // their plain value under all three, so shift with 1 still yields 1.
        keys.shift[code] = letter ? static_cast<uint16_t>(plain - 32) : plain;
        keys.ctrl[code] = letter ? static_cast<uint16_t>(plain - 96) : plain;
        keys.alt[code] = letter ? static_cast<uint16_t>(code << 8) : plain;
    }
    return encode_key_table(keys);
}

// A SOUND.CFG that lets the kit detect the device, as a fresh set-up would.
void write_detecting_sound_config(const std::string& dir) {
    SoundConfig sound;
    uint8_t config[kSoundConfigBytes];
    encode_sound_config(sound, config);
    write_bytes(dir + "/SOUND.CFG", std::vector<uint8_t>(config, config + kSoundConfigBytes));
}

}  // namespace

// Diagonal stripes that wrap at 256, so neighbouring pixels differ and a shifted picture shows:
// (319, 199) gives 518 % 256 = 6.
uint8_t fixture_logo_pixel(int x, int y) { return static_cast<uint8_t>((x + y) % 256); }

// Repeats grey_palette's division by 4 and then widens six bits to eight: index 128 becomes 32,
// then 32 * 255 / 63 = 129. Change both together.
void fixture_logo_rgb(uint8_t index, uint8_t rgb[3]) {
    int six_bit = index / 4;
    rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(six_bit * 255 / 63);
}

// Writes pictures, fonts, tables and a sound configuration without running the generator. Flat
// fills and neutral tables keep the colours on screen predictable.
void write_fixture_game_dir(const std::string& dir) {
    std::vector<uint8_t> colours = grey_palette();
    write_picture(dir, "floor1.kvp", 320, 200, 20, colours);
    write_picture(dir, "walls1.kvp", 320, 200, 40, colours);
    for (int k = 0; k < 7; ++k)
        write_picture(dir, ("enemy" + std::to_string(k) + ".kvp").c_str(), 928, 232, 0, colours);
    write_picture(dir, "rambo2.kvp", 928, 667, 0, colours);
    write_picture(dir, "bodyp.kvp", 320, 20, 0, colours);
    write_picture(dir, "effects.kvp", 320, 82, 0, colours);
    write_picture(dir, "ware.kvp", 320, 200, 0, colours);
    write_picture(dir, "target.kvp", 7, 7, 5, colours);
    write_picture(dir, "c4.kvp", 8, 8, 5, colours);
    write_picture(dir, "bomb.kvp", 7, 7, 5, colours);
    write_picture(dir, "shadows.kvp", 320, 20, 0, colours);
    write_picture(dir, "crates.kvp", 320, 14, 0, colours);
    for (const char* name : {"qz.kvp", "cool.kvp", "subbari.kvp", "shop.kvp", "sunset.kvp"})
        write_picture(dir, name, 320, 200, 30, colours);
    std::vector<uint8_t> logo(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) logo[y * 320 + x] = fixture_logo_pixel(x, y);
    write_bytes(dir + "/kvps/kvlogo.kvp", encode_kvp(320, 200, logo.data(), colours.data()));

    write_bytes(dir + "/fnts/bloody.fnt", box_font(16, 14));
    write_bytes(dir + "/fnts/8x8b.fnt", box_font(8, 8));
    write_bytes(dir + "/fnts/bloody2.fnt", box_font(16, 14));
    write_bytes(dir + "/fnts/snumbers.fnt", box_font(6, 7));

    std::vector<uint8_t> blend(kBlendTableBytes), shade(kShadeTableBytes);
    uint8_t light[kLightTableCount][kLightTableBytes];
    // Blending returns the first index whatever the second is, so entry 5 * 256 + 9 holds 5.
    for (int f = 0; f < 256; ++f)
        for (int b = 0; b < 256; ++b) blend[f * 256 + b] = static_cast<uint8_t>(f);
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l) {
            // Shade and light leave a colour as it is at all 16 levels.
            shade[b * 16 + l] = static_cast<uint8_t>(b);
            for (auto& table : light) table[b * 16 + l] = static_cast<uint8_t>(b);
        }
    write_bytes(dir + "/palette.tab", encode_palette_tables(blend.data(), shade.data(), light));
    write_bytes(dir + "/keys.tab", us_key_table());

    write_detecting_sound_config(dir);
}

namespace {

// Makes a single read of at most 4096 bytes. End of file and errors both add nothing, and
// run_program takes the unchanged length as the end of that pipe.
void drain(int fd, std::string& into) {
    char buffer[4096];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) into.append(buffer, static_cast<size_t>(got));
}

}  // namespace

RunResult run_built_program(const std::string& name, const std::vector<std::string>& args,
                            const std::string& dir, const std::map<std::string, std::string>& env,
                            int timeout_seconds) {
    return run_program(std::string(QZ_BINARY_DIR) + "/" + name, args, dir, env, timeout_seconds);
}

// Runs a program to its end and collects both outputs through pipes. They are read together, since
// a child that fills one pipe would block while the parent waited on the other.
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir, const std::map<std::string, std::string>& env,
                      int timeout_seconds) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        close(out_pipe[0]);
        close(err_pipe[0]);
        // 126 reports a failed change of directory and 127 a failed exec. _exit skips the exit
        // handlers and stream buffers copied from the test process.
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("QZ_PLATFORM", "headless", 1);
        // Applied after the headless default, so the caller's map can override it. Being set in
        // the child, it leaves the test's own environment alone.
        for (const auto& [key, value] : env) setenv(key.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held the write ends open, the reads would never see the end of the output.
    close(out_pipe[1]);
    close(err_pipe[1]);
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        // Waking at least every 200 ms lets the deadline be checked even when the child prints
        // nothing.
        int ready = poll(fds, 2, 200);
        if (ready > 0) {
            for (int i = 0; i < 2; ++i) {
                // A closed pipe may report only POLLHUP. It is still read, so output left in it is
                // collected before the end is noticed.
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                std::string& into = i == 0 ? result.out : result.err;
                size_t before = into.size();
                drain(fds[i].fd, into);
                if (into.size() == before) (i == 0 ? out_open : err_open) = false;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Follows the shell's convention: a child killed at the deadline by SIGKILL (9) gives 128 + 9
    // = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Starts a program and returns at once. Its output goes to files, so it cannot block on a full
// pipe and the test can read it meanwhile. The caller collects the exit status with
// wait_for_program.
BackgroundProgram start_built_program(const std::string& name, const std::vector<std::string>& args,
                                      const std::string& dir,
                                      const std::map<std::string, std::string>& env,
                                      bool headless) {
    BackgroundProgram started;
    started.outPath = dir + "/" + name + ".out";
    started.errPath = dir + "/" + name + ".err";
    std::string program = std::string(QZ_BINARY_DIR) + "/" + name;
    pid_t pid = fork();
    if (pid == 0) {
        // Opened before chdir, so a relative dir means the same place here as in the paths handed
        // back to the caller.
        int out = open(started.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(started.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null_in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || null_in < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        dup2(null_in, 0);
        if (headless)
            setenv("QZ_PLATFORM", "headless", 1);
        else
            unsetenv("QZ_PLATFORM");
        for (const auto& [key, value] : env) {
            // An empty value removes the variable here, whereas run_program would set it to an
            // empty string.
            if (value.empty())
                unsetenv(key.c_str());
            else
                setenv(key.c_str(), value.c_str(), 1);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    started.pid = pid;
    return started;
}

// Checks every 10 ms without blocking. A result of -1 means time ran out: the program is left
// running and can be waited for again. A status can be collected only once.
int wait_for_program(const BackgroundProgram& program, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(program.pid, &status, WNOHANG) == program.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() > deadline) return -1;
        usleep(10000);
    }
}

// Tells that the file exists, not that its writer has finished. The path is checked before the
// clock, so a file already there succeeds even with 0 seconds.
bool wait_for_file(const std::string& path, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(10000);
    }
    return true;
}

// A missing file gives an empty string.
std::string read_text(const std::string& path) {
    std::vector<uint8_t> bytes = fs::exists(path) ? read_bytes(path) : std::vector<uint8_t>();
    return std::string(bytes.begin(), bytes.end());
}

bool read_png(const std::string& path, RgbImage* image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Asks libpng to convert whatever the file holds to 8-bit RGB. It must be set before
    // PNG_IMAGE_SIZE, which works out the buffer size from it.
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    // A stride of 0 means rows packed without gaps. On failure here the size fields are already
    // filled in, so only the return value tells whether the pixels are usable.
    bool ok = png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

namespace {

std::string generated_dir_cache;

// The generator runs once per build for all test processes: the first one makes the directory
// under the build tree (others wait on the lock).
std::string make_shared_generated_dir() {
    std::string shared = std::string(QZ_BINARY_DIR) + "/test-game-cache";
    std::string stamp = shared + ".stamp";
    std::string lock_path = shared + ".lock";
    int lock = open(lock_path.c_str(), O_CREAT | O_RDWR, 0644);
    // The freshness check happens under this lock, so a process that waited finds the stamp of the
    // one before it and skips the generator.
    if (lock < 0 || flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + lock_path);
    auto generator_time = fs::last_write_time(std::string(QZ_BINARY_DIR) + "/qzdata");
    // The stamp must be at least as new as the generator, so rebuilding qzdata causes the data to
    // be made again.
    bool fresh = fs::exists(stamp) && fs::last_write_time(stamp) >= generator_time;
    if (!fresh) {
        fs::remove_all(shared);
        fs::create_directories(shared);
        // The child works in the root directory, so the path passed to it must be absolute.
        RunResult made = run_built_program("qzdata", {shared}, "/", {}, 300);
        if (made.status != 0) {
            close(lock);
            throw std::runtime_error("qzdata failed: " + made.err);
        }
        write_detecting_sound_config(shared);
        // Written last: a run that fails or is interrupted leaves no new stamp, and the next
        // process starts over. It lies beside the directory, so it is not copied with the game
        // data.
        write_bytes(stamp, {});
    }
    close(lock);
    return shared;
}

std::string shared_dir_cache;

}  // namespace

// Other test processes use this same directory, so tests must only read it; generated_game_dir
// gives a copy to change. If making it throws, the cache stays empty and the next call tries
// again.
std::string shared_generated_game_dir() {
    if (shared_dir_cache.empty()) shared_dir_cache = make_shared_generated_dir();
    return shared_dir_cache;
}

// Copies the data once per process and returns that copy from then on, so a file changed by one
// test stays changed for later ones in the process.
std::string generated_game_dir() {
    if (!generated_dir_cache.empty()) return generated_dir_cache;
    std::string dir = make_temp_dir("game");
    fs::copy(shared_generated_game_dir(), dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Stored only after the copy has succeeded, so a partial directory is never handed out.
    generated_dir_cache = dir;
    return dir;
}
