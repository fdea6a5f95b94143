// The nine sample handles loaded at start-up, in their loading order.
#pragma once

#include <string>

#include "sound/kit/midas.h"

enum SoundEffect {
    kSoundPistol,
    kSoundRifle,
    kSoundExplo,
    kSoundDeath,
    kSoundKlik,
    kSoundHit,
    kSoundSinko,
    kSoundWoosh,
    kSoundFlame,
    kSoundEffectCount
};

extern MIDASsample sound_effects[kSoundEffectCount];

// Loads "wavs\pistol.wav" ... "wavs\flame.wav" without looping; a failed load keeps the kit's 0,
// and a file that is there but does not load is reported.
void load_sound_effects();
// One console line for a sound file that is there but does not load ("music\back.s3m: not a
// module"): the game plays on without it, as without a sound card, but the player knows why.
void report_damaged_sound(const std::string& kit_error);
