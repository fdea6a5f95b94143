// RIFF WAVE, PCM: the kit's reader (8/16-bit, mono/stereo) and the writer the data generator uses.
// Both live here so the two directions cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A decoded sample: frames interleaved (L, R for stereo), widened to signed 16-bit whatever the
// file stored (8-bit unsigned 0x80 = silence becomes 0).
struct WavSound {
    int rate = 0;
    int channels = 0;  // 1 or 2
    int bits = 0;      // as stored in the file: 8 or 16
    std::vector<int16_t> samples;

    size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
};

// Files larger than this are refused before they are read: no sample of a game is near it.
constexpr size_t kWavMaxFileBytes = 64u * 1024u * 1024u;

// Parses a WAVE file held in memory. Unknown chunks are skipped; every chunk size is checked
// against what is left of the file. On failure returns false and sets *error (if given) to a
// one-line reason, e.g. "data chunk runs past the end of the file".
bool parse_wav(const uint8_t* data, size_t size, WavSound* out, std::string* error);
// Reads a file by its DOS name ("wavs\pistol.wav"); the reason names the file.
bool read_wav_file(const std::string& dos_name, WavSound* out, std::string* error);

// The bytes of a PCM WAVE file: 44-byte header, then the frames. `samples` are signed 16-bit,
// interleaved; with bits = 8 they are rounded to unsigned 8-bit. An odd data size gets its pad
// byte. channels 1 or 2, bits 8 or 16.
std::vector<uint8_t> encode_wav(const int16_t* samples, size_t frames, int channels, int rate,
                                int bits);
// Already unsigned 8-bit data (0x80 = silence), mono or stereo, written as it stands.
std::vector<uint8_t> encode_wav_u8(const uint8_t* samples, size_t frames, int channels, int rate);
// Writes the file whole or not at all (dos_write_file: temporary file, then rename).
bool write_wav_file(const std::string& dos_name, const int16_t* samples, size_t frames,
                    int channels, int rate, int bits);
