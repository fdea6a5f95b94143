/*
 * Turns a block of music and the playing samples into limited output. mixer_play binds a sample to
 * a channel with its step and gains; mixer_add scales the music in place, adds the busy channels
 * and runs the limiter over the sum, and mix_to_output packs the result. Channel positions and
 * limiter history live in the Mixer and carry over between blocks, so blocks must come in playing
 * order, whatever their size. mixer_reset comes first, then mixer_open_channels, since no sample
 * starts while no channel is open. Nothing here takes a lock, so threads sharing a Mixer need the
 * caller's.
 */
#include "sound/kit/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/kit/midas.h"

namespace {

// The gain ramps down over the look-ahead (short enough not to blur the attack of a shot), holds
// for about a cycle of the lowest boom so the waveform of a blast is not bent within the cycle,
// then recovers over a fraction of a second.
constexpr double kLookaheadSeconds = 0.003;
constexpr double kHoldSeconds = 0.03;
constexpr double kReleaseSeconds = 0.15;

bool channel_busy(const EffectChannel& c) { return c.sample != nullptr; }

// The gain the frame needs to stay under the ceiling.
float needed_gain(float left, float right) {
    // One gain from the louder side serves both, so limiting does not shift the stereo image. A
    // peak of 1.782 needs 0.891 / 1.782 = 0.5; silence takes the 1.0 branch and never divides by
    // zero.
    const float peak = std::max(std::fabs(left), std::fabs(right));
    return peak > kMixCeiling ? kMixCeiling / peak : 1.0f;
}

// The smallest needed gain of the last hold + 1 frames: a ring of rising gains, the oldest (and
// smallest) first.
float hold_minimum(Limiter& l, float gain) {
    const size_t size = l.minimum.size();
    // One frame leaves the window per frame; then the new gain replaces every larger one.
    if (l.minimumCount > 0 &&
        l.minimum[l.minimumFirst].frame + static_cast<uint64_t>(l.hold) < l.frame) {
        l.minimumFirst = (l.minimumFirst + 1) % size;
        --l.minimumCount;
    }
    // An older gain that is not smaller can never be the minimum again, because the new one
    // outlives it. Equal gains go too, which keeps the later frame number.
    while (l.minimumCount > 0 &&
           l.minimum[(l.minimumFirst + l.minimumCount - 1) % size].gain >= gain)
        --l.minimumCount;
    l.minimum[(l.minimumFirst + l.minimumCount) % size] = {l.frame, gain};
    ++l.minimumCount;
    return l.minimum[l.minimumFirst].gain;
}

}  // namespace

void limiter_reset(Limiter& limiter, int rate) {
    limiter = Limiter{};
    limiter.lookahead = std::max(1, static_cast<int>(kLookaheadSeconds * rate));
    // Must not be shorter than the look-ahead: a loud frame's gain has to be still in the window
    // when that frame leaves the delay. At 44100 Hz the look-ahead is 132 frames and the hold
    // 1323.
    limiter.hold = std::max(limiter.lookahead, static_cast<int>(kHoldSeconds * rate));
    limiter.release = static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)));
    const size_t span = static_cast<size_t>(limiter.lookahead) + 1;
    // The delay starts silent and the ramp at unity, so the first look-ahead frames come out as
    // zeros and rampSum matches the ramp's contents.
    limiter.delayed.assign(2 * span, 0.0f);
    limiter.ramp.assign(span, 1.0f);
    limiter.rampSum = static_cast<double>(span);
    limiter.minimum.assign(static_cast<size_t>(limiter.hold) + 1, LimiterMinimum{});
}

// Why the output never passes the ceiling: the gain applied to a frame is the mean of the
// envelope over the look-ahead that follows it, and every one of those envelope values is at most
// the minimum over a hold window that contains the frame.
void limiter_run(Limiter& l, float* stereo, size_t frames) {
    const size_t span = l.ramp.size();
    for (size_t i = 0; i < frames; ++i) {
        float* frame = stereo + 2 * i;
        const float held = hold_minimum(l, needed_gain(frame[0], frame[1]));
        // Drops at once but rises by a share of the gap, so the envelope never exceeds the held
        // gain. The mean below turns the drop into a slope: from 1 to 0.5 with 133 ramp values,
        // the gain reaches 0.5 on the 133rd frame, just as the loud one comes out.
        l.envelope = held < l.envelope ? held : l.envelope + (held - l.envelope) * l.release;
        // Back at unity for good once within a hair of it, so a quiet mix passes untouched.
        if (held == 1.0f && l.envelope > 0.99999f) l.envelope = 1.0f;
        // The slot still holds the value leaving the window, so it must be subtracted before it is
        // overwritten.
        l.rampSum += static_cast<double>(l.envelope) - l.ramp[l.ring];
        l.ramp[l.ring] = l.envelope;
        // The running sum gathers rounding error; the small tolerance still lets it count as exact
        // unity.
        const float gain = l.rampSum >= static_cast<double>(span) - 1e-9
                               ? 1.0f
                               : static_cast<float>(l.rampSum / static_cast<double>(span));
        l.delayed[2 * l.ring] = frame[0];
        l.delayed[2 * l.ring + 1] = frame[1];
        // The slot after the one just written is the oldest, look-ahead frames back, and is the
        // next to be overwritten.
        const size_t oldest = (l.ring + 1) % span;
        frame[0] = l.delayed[2 * oldest] * gain;
        frame[1] = l.delayed[2 * oldest + 1] * gain;
        l.ring = oldest;
        ++l.frame;
    }
}

void mixer_reset(Mixer& mixer, int rate) {
    mixer = Mixer{};
    mixer.rate = rate > 0 ? rate : 44100;
    limiter_reset(mixer.limiter, mixer.rate);
}

bool mixer_open_channels(Mixer& mixer, int channels) {
    if (channels < 1 || channels > kMixerMaxChannels) return false;
    // Channels past the new count are silenced, since mixing walks the whole array and not just
    // the open part. Lower ones play on.
    for (int i = channels; i < kMixerMaxChannels; ++i) mixer.channels[i] = EffectChannel{};
    mixer.openChannels = channels;
    // Keeps autoChannels within openChannels, so the first automatic index in mixer_play cannot go
    // negative.
    if (mixer.autoChannels > channels) mixer.autoChannels = channels;
    return true;
}

bool mixer_alloc_auto_channels(Mixer& mixer, int channels) {
    if (channels < 1 || channels > mixer.openChannels) return false;
    mixer.autoChannels = channels;
    return true;
}

// Volume 32 with panning 32 gives 0.5 on the right and 0.5 * 32 / 64 = 0.25 on the left.
// Out-of-range values are clamped.
void mixer_gains(unsigned volume, int panning, float* left, float* right) {
    const float v = static_cast<float>(volume > 64 ? 64 : volume) / 64.0f;
    const int pan = panning < -64 ? -64 : panning > 64 ? 64 : panning;
    *left = v * (pan <= 0 ? 1.0f : static_cast<float>(64 - pan) / 64.0f);
    *right = v * (pan >= 0 ? 1.0f : static_cast<float>(64 + pan) / 64.0f);
}

int mixer_play(Mixer& mixer, const MixerSample* sample, unsigned channel, int priority,
               unsigned rate, unsigned volume, int panning) {
    // Empty data must be refused here: the loop wrap in mixer_add_channels takes a remainder by
    // the sample's length.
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
            // Equal priority still replaces, so a new sound wins over the oldest of its own rank.
            if (chosen >= 0 && mixer.channels[chosen].priority > priority) chosen = -1;
        }
    } else if (channel < static_cast<unsigned>(mixer.openChannels)) {
        // A channel named outright is taken over whatever its priority.
        chosen = static_cast<int>(channel);
    }
    if (chosen < 0) return -1;
    EffectChannel& c = mixer.channels[chosen];
    // Only the pointer is kept, so the sample must stay alive and unchanged until the channel ends
    // or mixer_forget_sample is called.
    c.sample = sample;
    c.priority = priority;
    c.started = ++mixer.playCount;
    c.position = 0;
    // Widened before the shift, which would not fit 32 bits. A 22050 Hz sample in a 44100 Hz mix
    // steps by 0.5, stored as 2^31.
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

void mixer_add_channels(Mixer& mixer, float* stereo, size_t frames, float bus_gain) {
    constexpr float kScale = 1.0f / 32768.0f;
    for (EffectChannel& c : mixer.channels) {
        if (!channel_busy(c)) continue;
        const float left = c.leftGain * bus_gain;
        const float right = c.rightGain * bus_gain;
        const int16_t* data = c.sample->data.data();
        const uint64_t length = c.sample->data.size();
        const uint64_t end = length << 32;
        float* out = stereo;
        for (size_t i = 0; i < frames; ++i) {
            // Tested before reading, so a channel that runs out on a block's last frame stays busy
            // until the next block.
            if (c.position >= end) {
                if (!c.sample->loop) {
                    c = EffectChannel{};
                    break;
                }
                // The remainder keeps the fraction, so a loop holds its pitch, and it copes with a
                // step longer than the sample.
                c.position %= end;
            }
            const uint64_t index = c.position >> 32;
            const float frac =
                static_cast<float>(c.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
            const float a = data[index];
            // The last point blends towards the first one in a loop and towards silence otherwise.
            // At position 2.25 between 1000 and 2000 the result is 1250.
            const float b =
                index + 1 < length ? data[index + 1] : (c.sample->loop ? data[0] : 0.0f);
            const float s = (a + (b - a) * frac) * kScale;
            out[0] += s * left;
            out[1] += s * right;
            out += 2;
            c.position += c.step;
        }
    }
}

void mixer_add(Mixer& mixer, float* stereo, size_t frames) {
    // Scaled before the effects are added, or they would get the music's gain as well.
    for (size_t i = 0; i < 2 * frames; ++i) stereo[i] *= kMusicBusGain;
    mixer_add_channels(mixer, stereo, frames, kEffectBusGain);
    limiter_run(mixer.limiter, stereo, frames);
}

void mix_to_output(const float* stereo, size_t frames, int channels, int bits, uint8_t* out) {
    for (size_t i = 0; i < frames; ++i) {
        float v[2];
        if (channels == 1) {
            v[0] = std::clamp(0.5f * (stereo[2 * i] + stereo[2 * i + 1]), -1.0f, 1.0f);
        } else {
            v[0] = std::clamp(stereo[2 * i], -1.0f, 1.0f);
            v[1] = std::clamp(stereo[2 * i + 1], -1.0f, 1.0f);
        }
        // Silence is 128 in 8 bits, with a range of 1 to 255; 16 bits span -32767 to 32767. The
        // int16_t goes through memcpy because out is a byte pointer that may not be aligned for
        // it.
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
