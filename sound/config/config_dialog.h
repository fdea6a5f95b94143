// The kit's interactive sound configuration on the terminal (ncurses): the current configuration
// with its sound card, quality and output mode dialogs.
#pragma once

#include <string>
#include <vector>

#include "sound/kit/sound_config.h"

// Runs the dialog on the terminal starting from *config (its device already detected) and
// returns true with *config updated when the user accepts; false on Esc at the main menu (or
// without a terminal), *config untouched.
bool config_dialog_run(SoundConfig* config);

// The quality presets in the dialog's order; the last entry, "Custom", has rate 0.
struct QualityPreset {
    const char* name;
    int rate;
    bool interpolating;
};
const std::vector<QualityPreset>& quality_presets();
// Preset index for a mixing rate (interpolating presets win where two share a rate); the index of
// "Custom" when none matches.
int quality_for_rate(int rate, bool interpolating);
// "8-bit mono" .. "16-bit stereo" for the output mode bits, "Device default" for 0.
std::string output_mode_name(int mode);
