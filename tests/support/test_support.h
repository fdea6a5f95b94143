// Helpers shared by the test programs: temporary directories, a small game directory made from
// fixtures, running the real programs and reading back what they wrote.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A fresh empty directory under the system's temporary directory, removed when the test program
// ends without a failure (unless QZ_KEEP_TEST_DIRS is set). The one temporary-directory helper of
// the tests.
std::string make_temp_dir(const std::string& tag);

// A fresh temporary directory (make_temp_dir) made the current directory for the object's lifetime:
// for code under test that reads and writes relative names, as the game does.
class ScopedTempCwd {
public:
    explicit ScopedTempCwd(const std::string& tag);
    ~ScopedTempCwd();
    ScopedTempCwd(const ScopedTempCwd&) = delete;
    ScopedTempCwd& operator=(const ScopedTempCwd&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// Writes bytes to a file (parents created).
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> read_bytes(const std::string& path);

// A minimal but complete game directory: every picture at its exact size (the logo a known
// pattern: pixel (x, y) = (x + y) % 256 with a grey-ramp palette), four small fonts, identity
// colour tables, a US keys.tab, a SOUND.CFG for the no-sound device, and no levels.
void write_fixture_game_dir(const std::string& dir);
// The fixture logo's pixel at (x, y) and its palette entry as 8-bit RGB.
uint8_t fixture_logo_pixel(int x, int y);
void fixture_logo_rgb(uint8_t index, uint8_t rgb[3]);

// The program's exit status and what it printed.
struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};
// Runs a program of the build (QZ_BINARY_DIR/name) in dir with extra environment variables
// (QZ_PLATFORM=headless is always set), no standard input, up to timeout_seconds.
RunResult run_built_program(const std::string& name, const std::vector<std::string>& args,
                            const std::string& dir, const std::map<std::string, std::string>& env,
                            int timeout_seconds = 60);
// The same for any program (found on PATH when the name has no slash).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::string& dir, const std::map<std::string, std::string>& env,
                      int timeout_seconds = 60);

// A program started in the background, its output going to DIR/NAME.out and DIR/NAME.err, for
// tests that act on it while it runs (signals, the display going away).
struct BackgroundProgram {
    int pid = -1;
    std::string outPath;
    std::string errPath;
};
// Starts a program of the build in dir with the environment changes (a value of "" unsets the
// variable); QZ_PLATFORM=headless only when `headless`. Standard input is /dev/null.
BackgroundProgram start_built_program(const std::string& name, const std::vector<std::string>& args,
                                      const std::string& dir,
                                      const std::map<std::string, std::string>& env, bool headless);
// Waits up to `seconds` of wall time for the program to end: its status as RunResult has it, or
// -1 if it still runs (it is then left running).
int wait_for_program(const BackgroundProgram& program, double seconds);
// Waits up to `seconds` for a file to appear.
bool wait_for_file(const std::string& path, double seconds);
std::string read_text(const std::string& path);

// A PNG as 8-bit RGB rows (read with libpng).
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
bool read_png(const std::string& path, RgbImage* image);

// The generated game directory (qzdata, plus a SOUND.CFG that detects the device): a copy of the
// build's cache of its own for each test program, free to change.
std::string generated_game_dir();
// The build's cache itself, made once per build (build/test-game-cache): shared by every test
// process, so only read it.
std::string shared_generated_game_dir();
