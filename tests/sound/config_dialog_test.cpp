/*
 * Checks how the sound configuration names quality presets and output modes, and that its dialog
 * refuses to run without a terminal.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "sound/config/config_dialog.h"

TEST(ConfigDialog, QualityOfARateAndModeNames) {
    struct Case {
        int rate;
        bool interpolating;
        const char* quality;
    };
    // A preset has to match in both rate and interpolation: 22050 is the lowest preset without
    // interpolation but Custom with it, and 30000 belongs to no preset.
    const Case cases[] = {
        {22050, false, "Very low (smallest CPU usage)"},
        {32000, false, "Low"},
        {44100, false, "Medium"},
        {32000, true, "High"},
        {44100, true, "Very high (largest CPU usage)"},
        {22050, true, "Custom"},
        {30000, false, "Custom"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(
            quality_presets()[static_cast<size_t>(quality_for_rate(c.rate, c.interpolating))].name,
            c.quality)
            << c.rate;
    EXPECT_EQ(output_mode_name(kOutput8Bit | kOutputMono), "8-bit mono");
    EXPECT_EQ(output_mode_name(kOutput8Bit | kOutputStereo), "8-bit stereo");
    EXPECT_EQ(output_mode_name(kOutput16Bit | kOutputMono), "16-bit mono");
    EXPECT_EQ(output_mode_name(kOutput16Bit | kOutputStereo), "16-bit stereo");
}

TEST(ConfigDialog, RefusesToRunWithoutATerminal) {
    // Test runners give no terminal; the configuration must say so and leave the record alone.
    if (isatty(0) && isatty(1)) GTEST_SKIP() << "running on a terminal";
    SoundConfig c;
    // No preset above uses this rate, so if the dialog replaced it with a preset's rate before
    // refusing, the last check would show it.
    c.mixingRate = 12345;
    EXPECT_FALSE(config_dialog_run(&c));
    EXPECT_EQ(c.mixingRate, 12345);
}
