// The sound kit's start and its configuration: all the set-up program needs of the kit, so it
// links without the playback (sound/kit/midas.h, which builds on this). Every call returns non-zero
// (TRUE) on success.
#pragma once

#include <string>

struct SoundConfig;

// Kit defaults: no device chosen yet (detect), 44100 Hz, 16-bit stereo. Where the playback is
// linked in, it starts afresh too (a device in use is closed, samples and modules forgotten).
int MIDASstartup();
// The 28-byte configuration file (device, card type, port, IRQ, DMA, mixing rate, output mode).
// 0 if it is missing or shorter than 28 bytes.
int MIDASloadConfig(const char* file_name);
int MIDASsaveConfig(const char* file_name);

// The configuration MIDASinit will use (MIDASstartup's defaults, MIDASloadConfig, MIDASconfig).
SoundConfig& midas_config();
// After MIDASstartup and before MIDASclose.
bool midas_started();
// Why the last call that failed did ("wavs\pistol.wav: no data chunk"); empty if none did.
const char* midas_last_error();

// ---- for the playback ---------------------------------------------------------------------

// Records why a call failed; returns 0, what the failing call returns.
int midas_fail(std::string message);
// MIDASclose: not started again until the next MIDASstartup.
void midas_mark_closed();
// The playback registers its reset, which MIDASstartup runs first, when it is linked in.
using MidasReset = void (*)();
void midas_on_startup(MidasReset reset);
