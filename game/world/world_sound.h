// The sounds of the world's events: one sample call with the effect volume of the options.
#pragma once

// effect: a SoundEffect (game/core/sound_effects.h); panning -63..63. Only from the simulation's
// steps: a frame number plays its sounds once, so a frame simulated again after a rollback stays
// silent, and nothing plays while the sounds are muted.
void play_world_sound(int effect, unsigned rate, int panning);
// Muted: frames run without a sound (a re-simulation, a catch-up), and count as played.
void set_world_sounds_muted(bool muted);
bool world_sounds_muted();
// The end of frame `frame` of the level: its sounds are played.
void mark_frame_sounds_played(int frame);
// No frame of the level has played its sounds (the level start).
void forget_played_frames();
// Panning toward world x: from player 1 in a one-player view, centre with a split screen.
int pan_toward(float x);
