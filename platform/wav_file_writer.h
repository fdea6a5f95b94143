// The headless backend's record of everything mixed (QZ_AUDIO_OUT): a PCM WAV file.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

// A RIFF/WAVE file of the samples as they were mixed (8-bit unsigned or 16-bit little-endian).
std::vector<uint8_t> encode_wav_file(const AudioFormat& format,
                                     const std::vector<uint8_t>& samples);
