// The golden replay: one scripted campaign run of the real game on a game directory of the test's
// own, whose snaps and recorded mix must stay the same, pixel for pixel and sample for sample,
// through every refactoring. tests/golden/expected.txt holds their hashes; when a change of what
// the game shows or plays is meant, refresh it with
//     QZ_GOLDEN_UPDATE=1 ctest --test-dir build -R Golden
// and look at the snaps (QZ_KEEP_TEST_DIRS=1 keeps them) before committing the new hashes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/golden/golden_game_dir.h"
#include "tests/support/test_support.h"

namespace {

const std::string kExpectedFile = std::string(QZ_SOURCE_DIR) + "/tests/golden/expected.txt";

// Menus, a two-player campaign level in the dark with lights and shadows (split screen), fighting,
// the map, the quit prompt, the results page, back in the main menu.
const char* kScript =
    R"(
    wait 40
    tap space
    wait 200
    snap 01_main_menu.png
    tap arrow_down
    wait 20
    tap enter
    wait 200
    snap 02_episodes.png
    tap enter
    wait 200
    snap 03_introduction.png
    tap space
    wait 150
    snap 04_level_start.png
    press space
    wait 5
    release space
    wait 10
    snap 05_map.png
    press space
    wait 5
    release space
    # Player 1 (w, q fires) walks down and punches; player 2 (arrows, left ctrl) turns and walks.
    press w
    press q
    press arrow_left
    wait 30
    release arrow_left
    press arrow_up
    press left_ctrl
    wait 200
    snap 06_fight.png
    release w
    press d
    wait 40
    release d
    press w
    wait 200
    snap 07_fight.png
    release arrow_up
    press arrow_right
    wait 25
    release arrow_right
    press arrow_up
    wait 200
    snap 08_fight.png
    release w
    release q
    release arrow_up
    release left_ctrl
    tap esc
    wait 60
    snap 09_quit_prompt.png
    tap y
    wait 300
    snap 10_results.png
    tap space
    wait 300
    snap 11_main_menu.png
)";

const char* kSnaps[] = {"01_main_menu.png",   "02_episodes.png", "03_introduction.png",
                        "04_level_start.png", "05_map.png",      "06_fight.png",
                        "07_fight.png",       "08_fight.png",    "09_quit_prompt.png",
                        "10_results.png",     "11_main_menu.png"};

// FNV-1a, 64 bits: enough to tell any change apart, and small enough to write here.
struct Fnv {
    uint64_t hash = 14695981039346656037ull;
    void add(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return text;
    }
};

// A snap's hash is taken over its decoded pixels, so that a different PNG encoder does not count.
std::string snap_hash(const std::string& path) {
    RgbImage image;
    if (!read_png(path, &image)) return "missing";
    Fnv fnv;
    const int32_t size[2] = {image.width, image.height};
    fnv.add(reinterpret_cast<const uint8_t*>(size), sizeof size);
    fnv.add(image.rgb.data(), image.rgb.size());
    return fnv.hex();
}

std::string file_hash(const std::string& path) {
    const std::vector<uint8_t> bytes = read_bytes(path);
    if (bytes.empty()) return "missing";
    Fnv fnv;
    fnv.add(bytes.data(), bytes.size());
    return fnv.hex();
}

using Hashes = std::map<std::string, std::string>;

// Runs the game once in a fresh directory; the hashes of every snap and of the mix.
Hashes golden_run(const std::string& tag) {
    const std::string dir = make_temp_dir(tag);
    write_golden_game_dir(dir);
    write_bytes(dir + "/script.txt", std::vector<uint8_t>(kScript, kScript + std::strlen(kScript)));
    const RunResult r = run_built_program("qz", {}, dir,
                                          {{"QZ_SCRIPT", dir + "/script.txt"},
                                           {"QZ_TIME_OF_DAY", "12:34:56.78"},
                                           {"QZ_AUDIO_OUT", dir + "/mix.wav"}},
                                          120);
    EXPECT_EQ(r.status, 0) << r.err;
    Hashes hashes;
    for (const char* snap : kSnaps) hashes[snap] = snap_hash(dir + "/" + snap);
    hashes["mix.wav"] = file_hash(dir + "/mix.wav");
    return hashes;
}

Hashes read_expected() {
    Hashes hashes;
    std::ifstream in(kExpectedFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, hash;
        if (fields >> name >> hash) hashes[name] = hash;
    }
    return hashes;
}

void write_expected(const Hashes& hashes) {
    std::ofstream out(kExpectedFile);
    out << "# FNV-1a 64 of each snap's decoded pixels and of the recorded mix of the golden run.\n"
           "# Refresh when a change is meant: QZ_GOLDEN_UPDATE=1 ctest --test-dir build -R "
           "Golden\n";
    for (const auto& [name, hash] : hashes) out << name << " " << hash << "\n";
}

TEST(Golden, ScriptedCampaignRunLooksAndSoundsAsBefore) {
    const Hashes first = golden_run("golden");
    for (const auto& [name, hash] : first) EXPECT_NE(hash, "missing") << name;
    // The same run again: anything that differs is not determined by the script and the clock.
    EXPECT_EQ(golden_run("golden_again"), first) << "the run is not repeatable";
    if (const char* update = std::getenv("QZ_GOLDEN_UPDATE"); update && *update) {
        write_expected(first);
        return;
    }
    const Hashes expected = read_expected();
    ASSERT_FALSE(expected.empty()) << kExpectedFile << " is missing: run with QZ_GOLDEN_UPDATE=1";
    for (const auto& [name, hash] : first)
        EXPECT_EQ(hash, expected.count(name) ? expected.at(name) : "absent")
            << name
            << " changed; if that is meant: QZ_GOLDEN_UPDATE=1 ctest --test-dir build -R Golden";
}

}  // namespace
