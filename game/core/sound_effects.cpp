#include "game/core/sound_effects.h"

MIDASsample sound_effects[kSoundEffectCount];

namespace {

constexpr const char* kSampleFiles[kSoundEffectCount] = {
    "wavs\\pistol.wav", "wavs\\rifle.wav", "wavs\\explo.wav", "wavs\\death.wav", "wavs\\klik.wav",
    "wavs\\hit.wav",    "wavs\\sinko.wav", "wavs\\woosh.wav", "wavs\\flame.wav",
};

}  // namespace

void load_sound_effects() {
    for (int i = 0; i < kSoundEffectCount; ++i) sound_effects[i] = MIDASloadWaveSample(kSampleFiles[i], 0);
}
