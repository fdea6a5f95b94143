// The effect channels: samples played at any rate (resampled to the mixing rate with linear
// interpolation), volume 0..63, panning -64..64, automatic channels chosen by priority and age;
// the master stage where music and effects meet with headroom under a smooth limiter; and the
// conversion of the float mix into the output format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kMixerMaxChannels = 32;

// A loaded sample, mono, signed 16-bit.
struct MixerSample {
    std::vector<int16_t> data;
    bool loop = false;
};

struct EffectChannel {
    const MixerSample* sample = nullptr;  // nullptr: free
    int priority = 0;
    uint64_t started = 0;   // play order, to find the oldest
    uint64_t position = 0;  // in sample frames, 32.32 fixed point
    uint64_t step = 0;      // rate / mixing rate, 32.32
    float leftGain = 0;
    float rightGain = 0;
};

// Gain staging of the master stage. Either bus alone at full volume stays well inside full scale;
// the sum of the song and four loud effects does not, and that is the limiter's work.
constexpr float kMusicBusGain = 0.708f;   // -3 dB
constexpr float kEffectBusGain = 0.708f;  // -3 dB
constexpr float kMixCeiling = 0.891f;     // -1 dBFS: the mix never goes above it

// A look-ahead peak limiter. The mix is delayed by `lookahead` frames; the gain each frame needs
// (ceiling / peak of the frame) is held as a minimum for `hold` frames, released exponentially,
// and ramped in over the look-ahead, so the gain is already down when the loud frame comes out and
// no waveform is ever flattened. Below the ceiling the gain is exactly 1.
struct LimiterMinimum {
    uint64_t frame = 0;
    float gain = 1.0f;
};
struct Limiter {
    int lookahead = 0;
    int hold = 0;
    float release = 0.0f;  // share of the way back up to the held gain, per frame
    float envelope = 1.0f;
    double rampSum = 0.0;  // sum of the last lookahead + 1 envelope values
    uint64_t frame = 0;
    size_t ring = 0;                      // write index into delayed (frames) and ramp
    std::vector<float> delayed;           // (lookahead + 1) stereo frames
    std::vector<float> ramp;              // lookahead + 1 envelope values
    std::vector<LimiterMinimum> minimum;  // rising gains of the hold window, a ring of hold + 1
    size_t minimumFirst = 0;
    size_t minimumCount = 0;
};

void limiter_reset(Limiter& limiter, int rate);
// Limits `frames` stereo frames in place (they come out `lookahead` frames late).
void limiter_run(Limiter& limiter, float* stereo, size_t frames);

struct Mixer {
    int rate = 44100;
    int openChannels = 0;  // channels 0 .. openChannels-1 exist
    int autoChannels = 0;  // the last autoChannels of them are the automatic ones
    uint64_t playCount = 0;
    EffectChannel channels[kMixerMaxChannels];
    Limiter limiter;
};

void mixer_reset(Mixer& mixer, int rate);
bool mixer_open_channels(Mixer& mixer, int channels);
bool mixer_alloc_auto_channels(Mixer& mixer, int channels);

// Gains of a volume 0..63 (64 = full) and a panning -64 (left) .. 64 (right): the side away from
// the pan fades, the near side stays at the volume.
void mixer_gains(unsigned volume, int panning, float* left, float* right);

// channel = kMidasAutoChannel (0xFFFF) picks a free automatic channel, else replaces the one of
// lowest priority (the oldest of them) if that priority is not above the new one. Returns the
// channel used, or -1 if the sample was not started.
int mixer_play(Mixer& mixer, const MixerSample* sample, unsigned channel, int priority,
               unsigned rate, unsigned volume, int panning);
void mixer_stop_channel(Mixer& mixer, int channel);
// Stops every channel playing the sample (before it is freed).
void mixer_forget_sample(Mixer& mixer, const MixerSample* sample);
int mixer_active_channels(const Mixer& mixer);

// Adds the effect channels into `stereo` (frames x L, R; full scale = 1.0) at `bus_gain` and
// advances them.
void mixer_add_channels(Mixer& mixer, float* stereo, size_t frames, float bus_gain);
// The master stage of one block: `stereo` holds the block's music on entry; it is brought to the
// music bus gain, the effect channels are added at the effect bus gain, and the limiter runs.
void mixer_add(Mixer& mixer, float* stereo, size_t frames);

// Converts the float mix (frames x L, R) to the output: 8-bit unsigned or 16-bit signed native,
// 1 or 2 channels (mono = the mean of the two sides). Values beyond full scale (which the limiter
// never lets through) are clamped, never wrapped.
void mix_to_output(const float* stereo, size_t frames, int channels, int bits, uint8_t* out);
