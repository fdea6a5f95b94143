// The kit's device list: the audio drivers this build can use, in a stable order, then "No Sound".
// A device's models are the driver's output devices; the configuration's card type picks one
// (1-based; -1 = the driver's default device). Port, IRQ and DMA have no meaning here.
#pragma once

#include <string>
#include <vector>

struct SoundDevice {
    std::string name;     // shown in the configuration, at most 46 characters
    std::string driver;   // the platform's audio driver; empty for "No Sound"
    bool silent = false;  // the "No Sound" device: nothing is opened or mixed
};

// Built on first use from audio_driver_names() (the platform must be started); sound_devices_reset
// forgets it so a test can start again.
const std::vector<SoundDevice>& sound_devices();
void sound_devices_reset();
int sound_device_count();
// The index of "No Sound" (always the last).
int no_sound_device();
// The device's models (output devices), empty for "No Sound" or a driver that names none.
std::vector<std::string> sound_device_models(int device);
// Output mode bits (sound/sound_config.h) the device can play, in the dialog's order:
// 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo.
std::vector<int> sound_device_output_modes(int device);
// The first device of the list that works; "No Sound" always does.
int detect_sound_device();
// What the configuration shows for a device and card type ("PulseAudio", "ALSA: USB Audio").
std::string sound_card_label(int device, int card_type);
