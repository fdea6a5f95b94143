// ScreamTracker 3 module writer: header, order list, parapointers, optional pan table, sample
// headers, packed patterns and sample data, laid out as ST3 itself writes them. Used by the music
// generator and by tests that need a small module of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kS3mRows = 64;
constexpr int kS3mMaxChannels = 32;
constexpr uint8_t kS3mNoNote = 255;
constexpr uint8_t kS3mNoteCut = 254;
constexpr uint8_t kS3mOrderSkip = 254;  // marker in the order list, skipped by players
constexpr uint8_t kS3mOrderEnd = 255;

// Note byte for octave 0..7 and semitone 0 (C) .. 11 (B): C-4 = 0x40, middle C.
constexpr uint8_t s3m_note(int octave, int semitone) {
    return static_cast<uint8_t>((octave << 4) | semitone);
}
// Note byte from a MIDI-style key number (60 = C-4).
uint8_t s3m_note_from_key(int key);
// Command letter as its byte: 'A' = 1 ... 'Z' = 26.
constexpr uint8_t s3m_command(char letter) { return static_cast<uint8_t>(letter - 'A' + 1); }

struct S3mCell {
    uint8_t note = kS3mNoNote;  // or kS3mNoteCut
    uint8_t instrument = 0;     // 1-based, 0 = none
    int volume = -1;            // 0..64, -1 = none
    uint8_t command = 0;        // 0 = none
    uint8_t info = 0;

    bool empty() const {
        return note == kS3mNoNote && instrument == 0 && volume < 0 && command == 0;
    }
};

struct S3mPattern {
    int channels = 0;
    std::vector<S3mCell> cells;  // kS3mRows x channels, row-major

    S3mCell& at(int row, int channel) {
        return cells[static_cast<size_t>(row) * channels + channel];
    }
    const S3mCell& at(int row, int channel) const {
        return cells[static_cast<size_t>(row) * channels + channel];
    }
};
S3mPattern make_s3m_pattern(int channels);

struct S3mSample {
    std::string name;          // up to 27 characters
    std::string file_name;     // DOS 8.3 name, shown by trackers only
    std::vector<int16_t> pcm;  // mono frames
    bool sixteen_bit = true;   // false: stored as 8-bit, the high byte of each frame
    bool loop = false;
    uint32_t loop_begin = 0;
    uint32_t loop_end = 0;  // exclusive
    uint8_t volume = 64;    // default volume 0..64
    uint32_t c2spd = 8363;  // rate in Hz at which C-4 plays the sample as stored
};

struct S3mModule {
    std::string title;  // up to 27 characters
    uint8_t initial_speed = 6;
    uint8_t initial_tempo = 125;
    uint8_t global_volume = 64;
    uint8_t master_volume = 0x30;  // pre-amp 16..127
    bool stereo = true;
    int channels = 4;  // 1..32, left/right settings alternate L1 R1 L2 R2 ...
    // Per channel 0 (hard left) .. 15 (hard right); empty = the channel settings' defaults.
    std::vector<uint8_t> panning;
    std::vector<uint8_t> orders;  // pattern numbers, kS3mOrderSkip or kS3mOrderEnd
    std::vector<S3mSample> samples;
    std::vector<S3mPattern> patterns;
};

// The bytes of the file. Returns an empty vector (and sets *error) when the module does not fit the
// format: more than 99 samples or 100 patterns, a pattern of the wrong size, headers past 1 MiB,
// a loop outside its sample, values out of range.
std::vector<uint8_t> encode_s3m(const S3mModule& module, std::string* error);
// Writes the file whole or not at all.
bool write_s3m_file(const std::string& path, const S3mModule& module, std::string* error);
