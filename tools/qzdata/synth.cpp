/*
 * Generates and filters sound one sample at a time in doubles, then finishes whole buffers and
 * converts them to 16-bit PCM. Oscillators, filters and noise keep their state in small structs
 * owned by the caller, so each voice or filter stage needs its own and must be called once per
 * sample, in order. Buffer functions work in place and tolerate empty input. Gain steps measure
 * the buffer as it stands, so anything that alters the level belongs before them.
 */
#include "tools/qzdata/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Correction around a discontinuity of a naive waveform (t = phase, dt = phase step).
double poly_blep(double t, double dt) {
    // The result runs from -1 just after the jump to 0 one step later, and from 0 up to +1 just
    // before it. A saw at phase 0 thus gives -1 - (-1) = 0, the middle of its jump.
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

void advance(Osc& osc, double dt) {
    osc.phase += dt;
    // Taking off the floor, not 1, also wraps steps longer than a cycle and negative frequencies.
    osc.phase -= std::floor(osc.phase);
}

}  // namespace

Noise make_noise(uint32_t seed) {
    Noise n;
    // Xorshift never leaves state zero, so a zero seed would give endless zeros.
    n.state = seed ? seed : 0x9E3779B9u;
    // A few rounds so that nearby seeds give unrelated streams.
    for (int i = 0; i < 8; ++i) noise_bits(n);
    return n;
}

uint32_t noise_bits(Noise& noise) {
    uint32_t x = noise.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise.state = x;
    return x;
}

// Keeps the top 24 bits; the largest result is 16777215/16777216, so 1.0 is never reached.
double noise_unit(Noise& noise) { return static_cast<double>(noise_bits(noise) >> 8) / 16777216.0; }

double noise_white(Noise& noise) { return noise_unit(noise) * 2.0 - 1.0; }

double osc_sine(Osc& osc, double freq, double rate) {
    const double v = std::sin(kTwoPi * osc.phase);
    advance(osc, freq / rate);
    return v;
}

double osc_saw(Osc& osc, double freq, double rate) {
    const double dt = freq / rate;
    double v = 2.0 * osc.phase - 1.0;
    v -= poly_blep(osc.phase, dt);
    advance(osc, dt);
    return v;
}

double osc_square(Osc& osc, double freq, double rate, double duty) {
    const double dt = freq / rate;
    double v = osc.phase < duty ? 1.0 : -1.0;
    v += poly_blep(osc.phase, dt);
    // Phase measured from the falling edge: with duty 0.25, phase 0.25 maps to 1.0 and wraps to 0.
    // That edge drops, so its correction is subtracted.
    double shifted = osc.phase + (1.0 - duty);
    shifted -= std::floor(shifted);
    v -= poly_blep(shifted, dt);
    advance(osc, dt);
    return v;
}

double osc_triangle(Osc& osc, double freq, double rate) {
    const double p = osc.phase;
    const double v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    advance(osc, freq / rate);
    return v;
}

double one_pole_coeff(double cutoff, double rate) {
    const double c = 1.0 - std::exp(-kTwoPi * cutoff / rate);
    return std::clamp(c, 0.0, 1.0);
}

double lowpass(OnePole& f, double x, double coeff) {
    f.z += coeff * (x - f.z);
    return f.z;
}

// This advances the same state as lowpass, so calling both on one OnePole for a sample would
// filter twice.
double highpass(OnePole& f, double x, double coeff) { return x - lowpass(f, x, coeff); }

double resonate(Resonator& r, double x, double freq, double bandwidth, double rate) {
    const double c = -std::exp(-kTwoPi * bandwidth / rate);
    const double b = 2.0 * std::exp(-kPi * bandwidth / rate) * std::cos(kTwoPi * freq / rate);
    // The input factor 1 - b - c makes a constant input settle at its own value.
    const double y = (1.0 - b - c) * x + b * r.y1 + c * r.y2;
    r.y2 = r.y1;
    r.y1 = y;
    return y;
}

SvfOut svf(Svf& f, double x, double cutoff, double q, double rate) {
    // The tangent below grows without bound at half the rate, so the cutoff stops just short of
    // it.
    cutoff = std::clamp(cutoff, 1.0, rate * 0.49);
    const double g = std::tan(kPi * cutoff / rate);
    const double k = 1.0 / std::max(q, 0.05);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - f.ic2;
    const double v1 = a1 * f.ic1 + a2 * v3;
    const double v2 = f.ic2 + a2 * f.ic1 + a3 * v3;
    // Both outputs must be computed from the old state before either integrator is updated.
    f.ic1 = 2.0 * v1 - f.ic1;
    f.ic2 = 2.0 * v2 - f.ic2;
    SvfOut out;
    out.low = v2;
    out.band = v1;
    out.high = x - k * v1 - v2;
    return out;
}

double env_exp(double t, double tau) {
    if (t < 0.0) return 0.0;
    return std::exp(-t / tau);
}

double env_attack_decay(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    // With a zero attack this branch is never taken, so there is no division by zero.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

double smoothstep(double edge0, double edge1, double x) {
    // The edges must differ; edge0 above edge1 gives a falling curve.
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

Buffer make_buffer(double seconds, double rate) {
    return Buffer(static_cast<size_t>(std::lround(seconds * rate)), 0.0);
}

double buffer_peak(const Buffer& b) {
    double p = 0.0;
    for (double v : b) p = std::max(p, std::fabs(v));
    return p;
}

double buffer_mean(const Buffer& b) {
    if (b.empty()) return 0.0;
    double s = 0.0;
    for (double v : b) s += v;
    return s / static_cast<double>(b.size());
}

void fade_in(Buffer& b, size_t frames) {
    frames = std::min(frames, b.size());
    for (size_t i = 0; i < frames; ++i)
        b[i] *= static_cast<double>(i) / static_cast<double>(frames);
}

void fade_out(Buffer& b, size_t frames) {
    frames = std::min(frames, b.size());
    const size_t start = b.size() - frames;
    for (size_t i = 0; i < frames; ++i) {
        // Counting from i + 1 brings the last frame to exactly zero gain: four frames get about
        // 0.85, 0.5, 0.15 and 0.
        const double x = static_cast<double>(i + 1) / static_cast<double>(frames);
        const double g = 0.5 * (1.0 + std::cos(kPi * x));
        b[start + i] *= g;
    }
}

void remove_dc(Buffer& b, double rate, double cutoff) {
    if (b.empty()) return;
    OnePole f;
    const double c = one_pole_coeff(cutoff, rate);
    for (double& v : b) v = highpass(f, v, c);
    // The blocker leaves a slow residue; take it out under a window that is zero at both ends.
    const double n = static_cast<double>(b.size());
    double wsum = 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(i) + 0.5) / n);
        wsum += w;
        sum += b[i];
    }
    if (wsum <= 0.0) return;
    // Subtracting k * w over the buffer removes k * wsum = sum in total, leaving a zero mean. The
    // second loop must therefore use the same window.
    const double k = sum / wsum;
    for (size_t i = 0; i < b.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * (static_cast<double>(i) + 0.5) / n);
        b[i] -= k * w;
    }
}

void normalize(Buffer& b, double peak) {
    const double p = buffer_peak(b);
    if (p <= 0.0) return;
    const double g = peak / p;
    for (double& v : b) v *= g;
}

double buffer_loudness_db(const Buffer& b, double rate) {
    const size_t window = std::min(b.size(), static_cast<size_t>(0.05 * rate));
    if (window == 0) return -200.0;
    double power = 0.0;
    for (size_t i = 0; i < window; ++i) power += b[i] * b[i];
    double loudest = power;
    for (size_t i = window; i < b.size(); ++i) {
        // Slides the window by adding the new square and dropping the oldest, so the cost does not
        // depend on window length.
        power += b[i] * b[i] - b[i - window] * b[i - window];
        loudest = std::max(loudest, power);
    }
    // The floor of 1e-20 keeps silence out of the logarithm and equals the -200 dB returned for an
    // empty window.
    return 10.0 * std::log10(std::max(loudest / static_cast<double>(window), 1e-20));
}

void normalize_loudness(Buffer& b, double rate, double loudness_db, double peak) {
    const double p = buffer_peak(b);
    if (p <= 0.0) return;
    // Going from -20 to -14 dB asks for a gain of about 2, but a peak of 0.6 under a limit of 0.9
    // allows only 1.5, which wins.
    const double g =
        std::min(std::pow(10.0, (loudness_db - buffer_loudness_db(b, rate)) / 20.0), peak / p);
    for (double& v : b) v *= g;
}

void soft_clip(Buffer& b, double drive) {
    if (drive <= 0.0) return;
    // Small values pass almost unchanged, while output stays within 1/drive: a drive of 2 limits
    // it to 0.5.
    for (double& v : b) v = std::tanh(v * drive) / drive;
}

std::vector<int16_t> to_pcm16(const Buffer& b) {
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        // The range is symmetric, so -32768 is never produced.
        const double v = std::clamp(std::round(b[i] * 32767.0), -32767.0, 32767.0);
        out[i] = static_cast<int16_t>(v);
    }
    return out;
}

}  // namespace synth
