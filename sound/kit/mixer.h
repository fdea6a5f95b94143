// The effect channels: samples played at any rate (resampled to the mixing rate with linear
// interpolation), volume 0..63, panning -64..64, automatic channels chosen by priority and age;
// and the final stage that turns the float mix into the output format without clipping.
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
    uint64_t started = 0;  // play order, to find the oldest
    uint64_t position = 0; // in sample frames, 32.32 fixed point
    uint64_t step = 0;     // rate / mixing rate, 32.32
    float leftGain = 0;
    float rightGain = 0;
};

struct Mixer {
    int rate = 44100;
    int openChannels = 0;  // channels 0 .. openChannels-1 exist
    int autoChannels = 0;  // the last autoChannels of them are the automatic ones
    uint64_t playCount = 0;
    EffectChannel channels[kMixerMaxChannels];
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

// Adds the effect channels into `stereo` (frames x L, R; full scale = 1.0) and advances them.
void mixer_add(Mixer& mixer, float* stereo, size_t frames);

// Full scale = 1.0 in, always strictly inside it out: unity below 0.8, a smooth knee above.
float soft_limit(float x);
// Converts the float mix (frames x L, R) to the output: 8-bit unsigned or 16-bit signed native,
// 1 or 2 channels (mono = the mean of the two sides).
void mix_to_output(const float* stereo, size_t frames, int channels, int bits, uint8_t* out);
