// The nine sample handles loaded at start-up, in their loading order.
#pragma once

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

// Loads "wavs\pistol.wav" ... "wavs\flame.wav" without looping; a failed load keeps the kit's 0.
void load_sound_effects();
