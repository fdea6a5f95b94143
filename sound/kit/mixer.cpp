#include "sound/kit/mixer.h"

#include <cmath>
#include <cstring>

#include "sound/kit/midas.h"

namespace {

constexpr float kLimitKnee = 0.8f;

bool channel_busy(const EffectChannel& c) { return c.sample != nullptr; }

}  // namespace

void mixer_reset(Mixer& mixer, int rate) {
    mixer = Mixer{};
    mixer.rate = rate > 0 ? rate : 44100;
}

bool mixer_open_channels(Mixer& mixer, int channels) {
    if (channels < 1 || channels > kMixerMaxChannels) return false;
    for (int i = channels; i < kMixerMaxChannels; ++i) mixer.channels[i] = EffectChannel{};
    mixer.openChannels = channels;
    if (mixer.autoChannels > channels) mixer.autoChannels = channels;
    return true;
}

bool mixer_alloc_auto_channels(Mixer& mixer, int channels) {
    if (channels < 1 || channels > mixer.openChannels) return false;
    mixer.autoChannels = channels;
    return true;
}

void mixer_gains(unsigned volume, int panning, float* left, float* right) {
    const float v = static_cast<float>(volume > 64 ? 64 : volume) / 64.0f;
    const int pan = panning < -64 ? -64 : panning > 64 ? 64 : panning;
    *left = v * (pan <= 0 ? 1.0f : static_cast<float>(64 - pan) / 64.0f);
    *right = v * (pan >= 0 ? 1.0f : static_cast<float>(64 + pan) / 64.0f);
}

int mixer_play(Mixer& mixer, const MixerSample* sample, unsigned channel, int priority,
               unsigned rate, unsigned volume, int panning) {
    if (!sample || sample->data.empty() || rate == 0) return -1;
    int chosen = -1;
    if (channel == kMidasAutoChannel) {
        const int first = mixer.openChannels - mixer.autoChannels;
        for (int i = first; i < mixer.openChannels && chosen < 0; ++i)
            if (!channel_busy(mixer.channels[i])) chosen = i;
        if (chosen < 0) {
            for (int i = first; i < mixer.openChannels; ++i) {
                const EffectChannel& c = mixer.channels[i];
                if (chosen < 0 || c.priority < mixer.channels[chosen].priority ||
                    (c.priority == mixer.channels[chosen].priority &&
                     c.started < mixer.channels[chosen].started))
                    chosen = i;
            }
            if (chosen >= 0 && mixer.channels[chosen].priority > priority) chosen = -1;
        }
    } else if (channel < static_cast<unsigned>(mixer.openChannels)) {
        chosen = static_cast<int>(channel);
    }
    if (chosen < 0) return -1;
    EffectChannel& c = mixer.channels[chosen];
    c.sample = sample;
    c.priority = priority;
    c.started = ++mixer.playCount;
    c.position = 0;
    c.step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(mixer.rate);
    if (c.step == 0) c.step = 1;
    mixer_gains(volume, panning, &c.leftGain, &c.rightGain);
    return chosen;
}

void mixer_stop_channel(Mixer& mixer, int channel) {
    if (channel >= 0 && channel < kMixerMaxChannels) mixer.channels[channel] = EffectChannel{};
}

void mixer_forget_sample(Mixer& mixer, const MixerSample* sample) {
    for (EffectChannel& c : mixer.channels)
        if (c.sample == sample) c = EffectChannel{};
}

int mixer_active_channels(const Mixer& mixer) {
    int n = 0;
    for (const EffectChannel& c : mixer.channels) n += channel_busy(c) ? 1 : 0;
    return n;
}

void mixer_add(Mixer& mixer, float* stereo, size_t frames) {
    constexpr float kScale = 1.0f / 32768.0f;
    for (EffectChannel& c : mixer.channels) {
        if (!channel_busy(c)) continue;
        const int16_t* data = c.sample->data.data();
        const uint64_t length = c.sample->data.size();
        const uint64_t end = length << 32;
        float* out = stereo;
        for (size_t i = 0; i < frames; ++i) {
            if (c.position >= end) {
                if (!c.sample->loop) {
                    c = EffectChannel{};
                    break;
                }
                c.position %= end;
            }
            const uint64_t index = c.position >> 32;
            const float frac = static_cast<float>(c.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            const float a = data[index];
            const float b = index + 1 < length ? data[index + 1] : (c.sample->loop ? data[0] : 0.0f);
            const float s = (a + (b - a) * frac) * kScale;
            out[0] += s * c.leftGain;
            out[1] += s * c.rightGain;
            out += 2;
            c.position += c.step;
        }
    }
}

float soft_limit(float x) {
    const float m = std::fabs(x);
    if (m <= kLimitKnee) return x;
    const float y = kLimitKnee + (1.0f - kLimitKnee) * std::tanh((m - kLimitKnee) / (1.0f - kLimitKnee));
    // tanh rounds to 1.0 in float for large inputs; stay a hair inside full scale.
    const float limited = y < 0.99995f ? y : 0.99995f;
    return x < 0 ? -limited : limited;
}

void mix_to_output(const float* stereo, size_t frames, int channels, int bits, uint8_t* out) {
    for (size_t i = 0; i < frames; ++i) {
        float v[2];
        if (channels == 1) {
            v[0] = soft_limit(0.5f * (stereo[2 * i] + stereo[2 * i + 1]));
        } else {
            v[0] = soft_limit(stereo[2 * i]);
            v[1] = soft_limit(stereo[2 * i + 1]);
        }
        for (int k = 0; k < channels; ++k) {
            if (bits == 8) {
                *out++ = static_cast<uint8_t>(128 + std::lround(v[k] * 127.0f));
            } else {
                const int16_t s = static_cast<int16_t>(std::lround(v[k] * 32767.0f));
                std::memcpy(out, &s, sizeof s);
                out += sizeof s;
            }
        }
    }
}
