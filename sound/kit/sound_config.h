// "SOUND.CFG": seven signed 32-bit little-endian integers, no header. `setup` writes it; the game
// reads it at start-up (as "sound.cfg").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kSoundConfigBytes = 28;

// The kit's mixing rate when nothing else is configured.
constexpr int32_t kDefaultMixingRate = 44100;

// Output mode bits; 0 lets the device choose.
constexpr int kOutputMono = 1;
constexpr int kOutputStereo = 2;
constexpr int kOutput8Bit = 4;
constexpr int kOutput16Bit = 8;

struct SoundConfig {
    int32_t device = -1;    // index into the kit's device list; -1 = detect at start
    int32_t cardType = -1;  // 1-based output device of the driver; -1 = its default
    int32_t port = -1;      // no meaning on this platform, kept as read
    int32_t irq = -1;
    int32_t dma = -1;
    int32_t mixingRate = kDefaultMixingRate;
    int32_t outputMode = 0;
};

void encode_sound_config(const SoundConfig& config, uint8_t bytes[kSoundConfigBytes]);
SoundConfig decode_sound_config(const uint8_t bytes[kSoundConfigBytes]);

// False if the file is missing or shorter than 28 bytes; bytes beyond the 28th are ignored.
bool read_sound_config(const std::string& dos_name, SoundConfig* out);
// The same on a file image in memory.
bool parse_sound_config(const uint8_t* data, size_t size, SoundConfig* out);
// Whole or not at all: temporary file, then rename.
bool write_sound_config(const std::string& dos_name, const SoundConfig& config);
