// The sounds of the world's events: one sample call with the effect volume of the options.
#pragma once

// effect: a SoundEffect (game/frame/sound_effects.h); panning -63..63.
void play_world_sound(int effect, unsigned rate, int panning);
// Panning toward world x: from player 1 in a one-player view, centre with a split screen.
int pan_toward(float x);
