/*
 * Runs one script through the layer inside the test process and hands back the log. The script
 * travels by a temporary file and environment variables, so both must be set before platform_init.
 * The keyboard routine and the quit handler are plain functions, so they reach the run through one
 * shared pointer.
 */
#include "tests/platform/headless_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace {

struct QuitSignal {};

HeadlessRun* current_run = nullptr;

void log_byte(uint8_t byte) {
    // Microseconds are not offered by the layer; hundredths are enough for the timings tested.
    current_run->bytes.push_back({clock_hundredths() * 10000u, byte});
}

// Throwing unwinds out of the endless idle() loop to the catch in run_headless, so the process
// lives on for the next test.
void quit() { throw QuitSignal{}; }

}  // namespace

HeadlessRun run_headless(const std::string& script, const std::function<void()>& setup,
                         const std::vector<std::pair<std::string, std::string>>& env) {
    HeadlessRun run;
    current_run = &run;
    std::string dir = make_temp_dir("platform_script");
    std::string path = dir + "/input.txt";
    write_bytes(path, std::vector<uint8_t>(script.begin(), script.end()));
    setenv("QZ_PLATFORM", "headless", 1);
    setenv("QZ_SCRIPT", path.c_str(), 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    EXPECT_TRUE(platform_init());
    platform_set_quit_handler(quit);
    keyboard_set_routine(log_byte);
    try {
        if (setup) setup();
        for (int turns = 0; turns < 10000000; ++turns) idle();
        ADD_FAILURE() << "the script never ended";
    } catch (const QuitSignal&) {}
    run.endHundredths = clock_hundredths();
    platform_shutdown();
    keyboard_set_routine(nullptr);
    platform_set_quit_handler(nullptr);
    unsetenv("QZ_SCRIPT");
    for (const auto& [name, value] : env) unsetenv(name.c_str());
    current_run = nullptr;
    return run;
}
