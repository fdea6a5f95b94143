/*
 * Checks the port's own settings from file to screen: writing and reading qz-port.cfg, overriding
 * settings by command-line switches, and placing the picture in the window for each scale mode.
 * Parsing is strict and names the line at fault, while loading a file that does not parse falls
 * back to the defaults. Standard error is captured in several tests because the number of lines
 * printed is part of what is promised: none for a missing file, one for a damaged file or a failed
 * save.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/port_settings.h"
#include "platform/window_layout.h"
#include "tests/support/test_support.h"

namespace {

TEST(PortSettings, WrittenFileReadsBackTheSame) {
    PortSettings settings;
    settings.scale = ScaleMode::Aspect;
    settings.fullscreen = true;
    settings.windowWidth = 1000;
    settings.windowHeight = 700;
    // Sets count from 0 in the array and from 1 in the file, so padKeys[1] is written as
    // pad_keys2. Set 0 stays unbound, and its line must be absent.
    settings.padKeys[1][2] = 128;
    settings.padKeys[1][6] = 255;
    std::string dir = make_temp_dir("port_settings");
    ASSERT_TRUE(save_port_settings(dir + "/qz-port.cfg", settings));
    // Only a set with a pad control bound has its line.
    const std::string text = read_text(dir + "/qz-port.cfg");
    // The newlines at both ends make this match a whole line, with unbound controls written as 0.
    EXPECT_NE(text.find("\npad_keys2=0,0,128,0,0,0,255\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("pad_keys1="), std::string::npos) << text;
    EXPECT_EQ(load_port_settings(dir + "/qz-port.cfg"), settings);
    // A missing file is no fault: the defaults, silently.
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_port_settings(dir + "/none.cfg"), PortSettings());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(PortSettings, LinesThatAreNoSettingAreRefused) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Blanks around names and values, a carriage return, comments and a missing last newline are
    // all accepted. A window may be 320x240 but not 319 wide. A pad line needs exactly seven
    // numbers, each 0 or from 128 to 255: 127 and 256 fail, as do lines with six or eight values.
    const Case cases[] = {
        {"scale=stretch\nfullscreen=off\n", true},
        {"# comment\n\n  scale = aspect  \r\nwindow=320x240", true},
        {"", true},
        {"scale=huge\n", false},
        {"fullscreen=1\n", false},
        {"window=319x240\n", false},
        {"window=800x600x2\n", false},
        {"window=99999x600\n", false},
        {"volume=11\n", false},
        {"scale\n", false},
        {"pad_keys1=0,0,128,0,0,0,0\npad_keys2= 255 ,0,0,0,0,0,130\n", true},
        {"pad_keys1=0,0,127,0,0,0,0\n", false},  // a keyboard key is options.cfg's
        {"pad_keys1=0,0,256,0,0,0,0\n", false},
        {"pad_keys1=0,0,0,0,0,0\n", false},
        {"pad_keys1=0,0,0,0,0,0,0,0\n", false},
        {"pad_keys2=0,,0,0,0,0,0\n", false},
        {"pad_keys2=0,x,0,0,0,0,0\n", false},
    };
    for (const Case& c : cases) {
        PortSettings settings;
        std::string error;
        EXPECT_EQ(parse_port_settings(c.text, &settings, &error), c.valid) << c.text;
        if (!c.valid) {
            EXPECT_NE(error.find("line "), std::string::npos) << error;
        }
    }
}

TEST(PortSettings, DamagedFileGivesTheDefaultsWithOneLine) {
    std::string dir = make_temp_dir("port_settings");
    // A bad value, a zero byte inside a value, and a file of 100000 bytes. The last would be a
    // mere comment by its content, so it is its length that gets it refused.
    const std::vector<std::vector<uint8_t>> damaged = {
        {'s', 'c', 'a', 'l', 'e', '=', 'x', '\n'},
        {'s', 'c', 'a', 'l', 'e', '=', 0, 'a', '\n'},
        std::vector<uint8_t>(100000, '#'),
    };
    for (const std::vector<uint8_t>& bytes : damaged) {
        write_bytes(dir + "/qz-port.cfg", bytes);
        // Captured anew for each file, so that the count below is of one load's output.
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_port_settings(dir + "/qz-port.cfg"), PortSettings());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("qz-port.cfg"), std::string::npos);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST(PortSettings, FailedSaveSaysSoAndLeavesNoTrace) {
    std::string dir = make_temp_dir("port_settings");
    // A directory where the file should be: no rename can replace it, not even root's.
    ASSERT_EQ(mkdir((dir + "/qz-port.cfg").c_str(), 0700), 0);
    PortSettings changed;
    changed.fullscreen = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(save_port_settings(dir + "/qz-port.cfg", changed));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot write"), std::string::npos);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        entries += !entry.path().empty();
    // The one entry is the directory that blocks the save, so it too must still be there.
    EXPECT_EQ(entries, 1u);  // no temporary file left beside it
}

TEST(PortSettings, SwitchesOverrideAndLeaveTheGameItsOwn) {
    PortSettings settings;
    // The game's own switches stand before, between and after the port's, and must neither stop
    // the parsing nor be taken for settings.
    apply_port_switches({"-F", "60", "--fullscreen", "--scale=stretch", "-M"}, &settings);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(settings.scale, ScaleMode::Stretch);
    // Applied on top of the first call's result: --window turns full screen off again.
    apply_port_switches({"--window", "--scale=aspect"}, &settings);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.scale, ScaleMode::Aspect);
    testing::internal::CaptureStderr();
    apply_port_switches({"--scale=blurry"}, &settings);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("integer, aspect or stretch"),
              std::string::npos);
    // A refused value leaves the setting as it was, not at its default.
    EXPECT_EQ(settings.scale, ScaleMode::Aspect);
}

TEST(WindowLayout, PictureInTheWindowForEachMode) {
    struct Case {
        ScaleMode mode;
        int w, h;
        PictureRect expected;
    };
    // Rectangles are left, top, width, height. Integer takes the largest whole multiple of 640x480
    // and centres it: in 1000x700 that is one, with margins (1000 - 640) / 2 = 180 and (700 - 480)
    // / 2 = 110. Aspect keeps 4:3 and fills the tighter side: 700 * 4 / 3 gives 933, and (1000 -
    // 933) / 2 gives 33. In 800x1000 the width is the limit, so the height is 600 with 200 above.
    const Case cases[] = {
        {ScaleMode::Integer, 1000, 700, {180, 110, 640, 480}},
        {ScaleMode::Aspect, 1000, 700, {33, 0, 933, 700}},
        {ScaleMode::Stretch, 1000, 700, {0, 0, 1000, 700}},
        {ScaleMode::Integer, 1920, 1080, {320, 60, 1280, 960}},
        {ScaleMode::Aspect, 1920, 1080, {240, 0, 1440, 1080}},
        {ScaleMode::Aspect, 800, 1000, {0, 200, 800, 600}},
        {ScaleMode::Integer, 300, 200, {17, 0, 266, 200}},  // smaller than one multiple: fitted
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture_rect(c.mode, c.w, c.h), c.expected)
            << c.w << "x" << c.h << " mode " << int(c.mode);
}

}  // namespace
