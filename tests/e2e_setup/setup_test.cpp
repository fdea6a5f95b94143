// The real `setup` in a pseudo-terminal, driven key by key as a user would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kUp = "\x1bOA", kDown = "\x1bOB", kEnd = "\x1bOF", kEnter = "\r", kEsc = "\x1b";

struct SetupRun {
    std::string screen;  // everything the program wrote to the terminal
    int status = -1;     // exit status, -1 if it did not exit normally
};

// Reads what the program writes until it has been quiet for `quiet_ms` (it waits for a key then)
// or it ends. Returns false at end of output.
bool drain(int fd, std::string& out, int quiet_ms) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, quiet_ms);
        if (ready == 0) return true;
        if (ready < 0) return false;
        char buffer[4096];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) return false;
        out.append(buffer, static_cast<size_t>(got));
        if (std::chrono::steady_clock::now() > give_up) return true;
    }
}

// Starts setup in `dir` on an 80x25 terminal and types the keys. The terminal queues them in order,
// so only a lone Esc needs a pause: the program takes it as the Esc key once its escape delay has
// passed with nothing following.
SetupRun run_setup(const fs::path& dir, const std::vector<std::string>& keys) {
    SetupRun run;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int fd = -1;
    const pid_t pid = forkpty(&fd, nullptr, nullptr, &size);
    if (pid < 0) return run;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        setenv("TERM", "xterm", 1);
        setenv("QZ_PLATFORM", "headless", 1);
        unsetenv("QZ_SCRIPT");
        unsetenv("QZ_AUDIO_OUT");
        const std::string program = QZ_BINARY_DIR "/setup";
        execl(program.c_str(), "setup", static_cast<char*>(nullptr));
        _exit(121);
    }
    // Keys typed before the dialog sets the terminal up could be echoed or line-buffered.
    bool open = true;
    const auto started = std::chrono::steady_clock::now();
    while (open && run.screen.find("-- Accept") == std::string::npos &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(10))
        open = drain(fd, run.screen, 20);
    for (const std::string& key : keys) {
        if (!open) break;
        if (write(fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
        if (key == kEsc) {
            // Esc always closes something: wait for that redraw (or the end), so a busy machine
            // cannot run it together with the next key into one escape sequence.
            const size_t before = run.screen.size();
            const auto sent = std::chrono::steady_clock::now();
            while (open && run.screen.size() == before &&
                   std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
                open = drain(fd, run.screen, 20);
        }
        if (open) open = drain(fd, run.screen, key == kEsc ? 100 : 20);
    }
    while (open) open = drain(fd, run.screen, 2000);
    close(fd);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

std::vector<int32_t> config_fields(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() != 28) return {};
    std::vector<int32_t> fields;
    for (size_t i = 0; i < 28; i += 4)
        fields.push_back(static_cast<int32_t>(bytes[i] | (bytes[i + 1] << 8) |
                                              (bytes[i + 2] << 16) |
                                              (static_cast<uint32_t>(bytes[i + 3]) << 24)));
    return fields;
}

class Setup : public ::testing::Test {
protected:
    void SetUp() override { dir = make_temp_dir("setup"); }
    fs::path dir;
};

// The headless platform offers pulseaudio, alsa, sndio, pipewire and dsp, all working; the kit's
// list adds "No Sound" as the sixth device.
constexpr int32_t kNoSound = 5;

}  // namespace

TEST_F(Setup, AcceptAtOnceSavesTheDetectedDevice) {
    const SetupRun run = run_setup(dir, {kEnter});
    EXPECT_EQ(run.status, 0);
    for (const char* text :
         {"MIDAS Digital Audio System v1.1.0 configuration",
          "Use arrows to select, Enter to confirm or Esc to cancel", "Current Configuration",
          "Sound Card: PulseAudio", "Sound quality: Very high (largest CPU usage)",
          "Output mode: 16-bit stereo", "-- Accept", "Configuration saved !"})
        EXPECT_NE(run.screen.find(text), std::string::npos) << text;
    EXPECT_EQ(config_fields(dir / "SOUND.CFG"),
              (std::vector<int32_t>{0, -1, -1, -1, -1, 44100, 10}));
    // Nothing else is left in the directory (the temporary file was renamed into place).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(Setup, EveryDialogChangesItsField) {
    const SetupRun run = run_setup(dir, {kUp,   kUp,    kUp, kEnter,               // Sound Card
                                         kDown, kEnter,                            //   ALSA
                                         kDown, kEnter,                            // Sound quality
                                         kDown, kEnter,                            //   Custom
                                         kDown, kEnter,                            //     Other
                                         "3",   "0",    "0", "0",    "0", kEnter,  //       30000
                                         kUp,   kEnter,                            //     Normal
                                         kDown, kEnter,                            // Output mode
                                         kUp,   kUp,    kUp, kEnter,               //   8-bit mono
                                         kDown, kEnter});                          // -- Accept
    EXPECT_EQ(run.status, 0);
    for (const char* text :
         {"Select Sound Card", "No Sound", "Select Sound Quality", "Very low (smallest CPU usage)",
          "Medium", "Custom", "Select mixing rate", "27429Hz", "Other",
          "Enter Mixing Rate (in DECIMAL)", "Select Mixing Mode", "Normal (low quality, faster)",
          "Interpolating (high quality, slower)", "Select output mode", "8-bit stereo",
          "16-bit mono", "Sound Card: ALSA", "Output mode: 8-bit mono", "Configuration saved !"})
        EXPECT_NE(run.screen.find(text), std::string::npos) << text;
    EXPECT_EQ(config_fields(dir / "SOUND.CFG"),
              (std::vector<int32_t>{1, -1, -1, -1, -1, 30000, 5}));
}

TEST_F(Setup, QualityPresetsAndListedRates) {
    struct Case {
        std::vector<std::string> keys;
        int32_t rate;
    };
    const std::vector<Case> cases = {
        {{kUp, kUp, kEnter, kUp, kUp, kUp, kUp, kEnter, kDown, kDown, kEnter}, 22050},  // Very low
        {{kUp, kUp, kEnter, kUp, kUp, kUp, kEnter, kDown, kDown, kEnter}, 32000},       // Low
        {{kUp, kUp, kEnter, kUp, kEnter, kDown, kDown, kEnter}, 32000},                 // High
        // Custom, 11025Hz, Interpolating.
        {{kUp, kUp, kEnter, kDown, kEnter, kUp, kUp, kUp, kUp, kUp, kUp, kEnter, kEnter, kDown,
          kDown, kEnter},
         11025},
    };
    for (const Case& c : cases) {
        fs::remove(dir / "SOUND.CFG");
        const SetupRun run = run_setup(dir, c.keys);
        EXPECT_EQ(run.status, 0) << c.rate;
        const std::vector<int32_t> fields = config_fields(dir / "SOUND.CFG");
        ASSERT_EQ(fields.size(), 7u) << c.rate;
        EXPECT_EQ(fields[5], c.rate);
    }
}

TEST_F(Setup, EscInADialogKeepsThePreviousSettings) {
    const SetupRun run = run_setup(
        dir,
        {kUp,    kUp,    kUp,    kEnter, kDown,  kDown, kEsc,  // card: moved, then Esc
         kDown,  kEnter, kDown,  kEnter, kEsc,                 // quality: Custom, Esc at the rate
         kEnter, kDown,  kEnter, kDown,  kEnter, kEsc,  // quality: Custom, Other, Esc at the entry
         kEnter, kDown,  kEnter, kEnter, kEsc,          // quality: Custom, 44100Hz, Esc at the mode
         kDown,  kEnter, kUp,    kEsc,                  // output mode: moved, then Esc
         kDown,  kEnter});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(config_fields(dir / "SOUND.CFG"),
              (std::vector<int32_t>{0, -1, -1, -1, -1, 44100, 10}));
}

TEST_F(Setup, NoSoundHasNoOutputModeDialog) {
    const SetupRun run = run_setup(dir, {kUp, kUp, kUp, kEnter, kEnd, kEnter,  // No Sound
                                         kDown, kDown, kEnter,  // Output mode: nothing
                                         kDown, kEnter});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.screen.find("Select output mode"), std::string::npos);
    EXPECT_NE(run.screen.find("Sound Card: No Sound"), std::string::npos);
    EXPECT_EQ(config_fields(dir / "SOUND.CFG"),
              (std::vector<int32_t>{kNoSound, -1, -1, -1, -1, 44100, 10}));
}

TEST_F(Setup, CancelLeavesAnExistingFileUntouched) {
    const std::vector<uint8_t> old = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    {
        std::ofstream out(dir / "SOUND.CFG", std::ios::binary);
        out.write(reinterpret_cast<const char*>(old.data()),
                  static_cast<std::streamsize>(old.size()));
    }
    const auto stamp = fs::last_write_time(dir / "SOUND.CFG");
    for (const std::vector<std::string>& keys :
         {std::vector<std::string>{kEsc},
          std::vector<std::string>{kUp, kUp, kUp, kEnter, kDown, kEnter, kEsc}}) {
        const SetupRun run = run_setup(dir, keys);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.screen.find("Configuration saved !"), std::string::npos);
        std::ifstream in(dir / "SOUND.CFG", std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), old);
        EXPECT_EQ(fs::last_write_time(dir / "SOUND.CFG"), stamp);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
    }
}

TEST_F(Setup, TheGameStartsWithTheSavedFile) {
    write_fixture_game_dir(dir.string());
    fs::remove(dir / "SOUND.CFG");
    const RunResult before = run_built_program("qz", {}, dir.string(), {});
    EXPECT_NE(before.out.find("Sound configuration not found ! Run SETUP.exe \n"),
              std::string::npos);
    const SetupRun run = run_setup(dir, {kEnter});
    ASSERT_EQ(run.status, 0);
    write_bytes((dir / "quit.txt").string(), {'q', 'u', 'i', 't', '\n'});
    const RunResult game = run_built_program("qz", {}, dir.string(), {{"QZ_SCRIPT", "quit.txt"}});
    EXPECT_NE(game.out.find("Sound configuration loaded\nMIDAS initialized\nTimer synchronized\n"),
              std::string::npos)
        << game.out;
}
