// The sound kit: module and sample playback and the frame timer, as the game calls them, on top of
// the kit's start and configuration (sound/kit/kit_start.h). Mixing is ours, in portable code; the
// platform's audio stream plays the result. Every call returns non-zero (TRUE) on success unless
// stated.
#pragma once

#include <string>

#include <cstdint>

#include "sound/kit/kit_start.h"

using MIDASsample = uint32_t;            // 0 = no sample
using MIDASmodule = uint32_t;            // 0 = no module
using MIDASmodulePlayHandle = uint32_t;  // 0 = not playing
using MIDASsamplePlayHandle = uint32_t;  // 0 = not playing

constexpr unsigned kMidasAutoChannel = 0xFFFF;  // MIDASplaySample: a free automatic effect channel

// Starts the configured device (device -1: the first working one of the kit's list).
int MIDASinit();
// rate in millihertz; the callbacks run in the timer's context. pre_vr is called at the rate.
using MIDAStimerCallback = void (*)();
int MIDASsetTimerCallbacks(uint32_t rate_millihertz, int display_sync, MIDAStimerCallback pre_vr,
                           MIDAStimerCallback imm_vr, MIDAStimerCallback in_vr);
int MIDASopenChannels(int channels);
int MIDASallocAutoEffectChannels(int channels);
MIDASsample MIDASloadWaveSample(const char* file_name, int loop_sample);
MIDASmodule MIDASloadModule(const char* file_name);
MIDASmodulePlayHandle MIDASplayModule(MIDASmodule module, int loop);
int MIDASsetMusicVolume(MIDASmodulePlayHandle handle, unsigned volume);  // 0..63
int MIDASstopModule(MIDASmodulePlayHandle handle);
int MIDASfreeModule(MIDASmodule module);
// channel kMidasAutoChannel, priority, rate in Hz, volume 0..63, panning -64 (left) .. 0 (centre)
// .. 64 (right).
MIDASsamplePlayHandle MIDASplaySample(MIDASsample sample, unsigned channel, int priority,
                                      unsigned rate, unsigned volume, int panning);
int MIDASclose();

// ---- beyond the game's calls: the playback's own state, for tests -----------------------------

struct AudioFormat;

// After MIDASinit: the device in use (index into the kit's list; "No Sound" when nothing could be
// opened) and the output format; false when nothing is being mixed.
int midas_device_in_use();
bool midas_output_format(AudioFormat* format);
// After MIDASinit: why the configured sound device could not be opened, so the game is silent
// ("" when it plays, or when "No Sound" was chosen).
const std::string& midas_no_sound_reason();
