/*
 * Fills a shared table of sample handles from a fixed list of files and prints a line for a file
 * that exists but gave no handle.
 */
#include "game/core/sound_effects.h"

#include <cstdio>

#include "platform/platform.h"

MIDASsample sound_effects[kSoundEffectCount];

namespace {

// Indexed by SoundEffect, so the order must follow the enum.
constexpr const char* kSampleFiles[kSoundEffectCount] = {
    "wavs\\pistol.wav", "wavs\\rifle.wav", "wavs\\explo.wav", "wavs\\death.wav", "wavs\\klik.wav",
    "wavs\\hit.wav",    "wavs\\sinko.wav", "wavs\\woosh.wav", "wavs\\flame.wav",
};

}  // namespace

void load_sound_effects() {
    for (int i = 0; i < kSoundEffectCount; ++i) {
        sound_effects[i] = MIDASloadWaveSample(kSampleFiles[i], 0);
        // A missing file is the game directory's choice; a damaged one is news.
        if (sound_effects[i] == 0 && dos_file_exists(kSampleFiles[i]))
            report_damaged_sound(midas_last_error());
    }
}

void report_damaged_sound(const std::string& kit_error) {
    // Without a line break find gives npos, and substr then takes the whole text.
    const std::string first_line = kit_error.substr(0, kit_error.find('\n'));
    std::printf("Damaged sound file, not played: %s\n", first_line.c_str());
    std::fflush(stdout);
}
