// The sound of a whole scripted run, recorded headless through QZ_AUDIO_OUT: the menu music, the
// menu's click, enemies' shots and a grenade's explosion must all be in the mix.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/options.h"
#include "game/world/level.h"
#include "sound/kit/wav.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A walled room with the player in the middle, two pistol boys and a grenadier.
std::vector<uint8_t> shooting_room() {
    LevelFile file;
    file.width = file.height = 12;
    file.blocks.assign(144, Block{0, 0, 0});
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 12; ++column)
            if (row == 0 || column == 0 || row == 11 || column == 11)
                file.blocks[row * 12 + column] = Block{1, 0, 0};
    file.start_x[0] = file.start_x[1] = 6;
    file.start_y[0] = file.start_y[1] = 6;
    std::snprintf(file.info.title, sizeof file.info.title, "crossfire");
    file.info.time_limit = 300;
    file.info.enemies[0] = 2;
    file.info.enemies[4] = 1;
    return encode_level(file);
}

struct Window {
    double rms;
    double peak;
};

// RMS and peak of 50-ms windows of the recorded mix (both channels).
std::vector<Window> windows_of(const WavSound& wav) {
    std::vector<Window> out;
    size_t step = static_cast<size_t>(wav.rate / 20);
    for (size_t start = 0; start + step <= wav.frames(); start += step) {
        double sum = 0, peak = 0;
        for (size_t f = start; f < start + step; ++f)
            for (int c = 0; c < wav.channels; ++c) {
                double v = wav.samples[f * wav.channels + c];
                sum += v * v;
                peak = std::max(peak, std::abs(v));
            }
        out.push_back({std::sqrt(sum / (step * wav.channels)), peak});
    }
    return out;
}

TEST(Mix, MenuMusicClickShotsAndExplosion) {
    std::string dir = generated_game_dir();
    write_bytes(dir + "/levs/aaa/level1.lev", shooting_room());
    // Quiet music, so that every effect stands out of it.
    std::vector<uint8_t> stored = read_bytes(dir + "/options.cfg");
    GameOptions settings;
    decode_options(stored.data(), stored.size(), &settings);
    settings.music_volume = 8;
    write_bytes(dir + "/options.cfg", encode_options(settings));

    // Logo, main menu (music, 3 s alone), Enter clicks; the episode list, Enter; the introduction,
    // Space; then ten seconds in the room under fire.
    const std::string script =
        R"(
        wait 40
        tap space
        wait 500
        tap enter
        wait 200
        tap enter
        wait 200
        tap space
        wait 1000
        quit
)";
    write_bytes(dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
    RunResult run = run_built_program("qz", {}, dir,
                                      {{"QZ_SCRIPT", dir + "/script.txt"},
                                       {"QZ_AUDIO_OUT", dir + "/mix.wav"},
                                       {"QZ_TIME_OF_DAY", "12:00:00.00"}});
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<uint8_t> bytes = read_bytes(dir + "/mix.wav");
    WavSound wav;
    std::string error;
    ASSERT_TRUE(parse_wav(bytes.data(), bytes.size(), &wav, &error)) << error;
    std::vector<Window> w = windows_of(wav);
    ASSERT_GT(w.size(), 20u * 19);

    // The menu music plays alone between 3.0 and 5.0 s: present, never silent, quiet.
    double music_rms = 0;
    for (int i = 60; i < 100; ++i) {
        EXPECT_GT(w[i].rms, 20.0) << "music at window " << i;
        music_rms = std::max(music_rms, w[i].rms);
    }
    EXPECT_LT(music_rms, 3000.0);

    // The click of the first Enter, at 5.4 s: a burst well above the music.
    double click_peak = 0;
    for (int i = 108; i < 112; ++i) click_peak = std::max(click_peak, w[i].peak);
    EXPECT_GT(click_peak, 4 * music_rms) << "the menu click";

    // Under fire (from 10 s on): separate bursts (shots) and at least one long loud stretch of a
    // second or more (an explosion's rumble).
    int bursts = 0, longest_loud = 0, loud_run = 0;
    bool in_burst = false;
    for (size_t i = 200; i < w.size(); ++i) {
        bool loud = w[i].rms > 4 * music_rms;
        if (loud && !in_burst) ++bursts;
        in_burst = loud;
        loud_run = loud ? loud_run + 1 : 0;
        longest_loud = std::max(longest_loud, loud_run);
    }
    EXPECT_GE(bursts, 3) << "shots";
    EXPECT_GE(longest_loud, 20) << "an explosion lasts a second or more";
    // The whole mix never reaches full scale.
    for (const Window& window : w) ASSERT_LT(window.peak, 32767.0);
}

}  // namespace
