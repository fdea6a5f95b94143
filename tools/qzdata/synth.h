// A small synthesis kit for the generator's sound effects and instruments. Everything is plain
// double arithmetic and a noise generator of our own, so the same bytes come out on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Buffer = std::vector<double>;

// xorshift32: tiny, fast and identical everywhere.
struct Noise {
    uint32_t state = 0x9E3779B9u;
};
Noise make_noise(uint32_t seed);
uint32_t noise_bits(Noise& noise);
double noise_white(Noise& noise);  // uniform in [-1, 1)
double noise_unit(Noise& noise);   // uniform in [0, 1)

// Phase accumulator (phase in cycles, 0..1). The band-limited saw and square use polyBLEP so the
// effects do not alias at the low rates the game plays them.
struct Osc {
    double phase = 0.0;
};
double osc_sine(Osc& osc, double freq, double rate);
double osc_saw(Osc& osc, double freq, double rate);
double osc_square(Osc& osc, double freq, double rate, double duty = 0.5);
double osc_triangle(Osc& osc, double freq, double rate);

// One-pole smoother/low-pass; `coeff` from one_pole_coeff.
struct OnePole {
    double z = 0.0;
};
double one_pole_coeff(double cutoff, double rate);
double lowpass(OnePole& f, double x, double coeff);
double highpass(OnePole& f, double x, double coeff);

// Trapezoidal state-variable filter: stays stable while the cutoff sweeps every sample.
struct Svf {
    double ic1 = 0.0;
    double ic2 = 0.0;
};
struct SvfOut {
    double low = 0.0;
    double band = 0.0;
    double high = 0.0;
};
// q: resonance as quality factor (0.5 = soft, 5 = ringing).
SvfOut svf(Svf& f, double x, double cutoff, double q, double rate);

// Two-pole resonator of unit gain at 0 Hz. Several in series shape a buzz as a vocal tract does:
// each adds a formant peak and the chain keeps the natural slope between them.
struct Resonator {
    double y1 = 0.0;
    double y2 = 0.0;
};
double resonate(Resonator& r, double x, double freq, double bandwidth, double rate);

// Envelopes over time t in seconds.
double env_exp(double t, double tau);                          // e^(-t/tau)
double env_attack_decay(double t, double attack, double tau);  // linear rise, exponential fall
double smoothstep(double edge0, double edge1, double x);

// Buffer utilities. Effects end with fade_out and go through remove_dc before normalising.
Buffer make_buffer(double seconds, double rate);
double buffer_peak(const Buffer& b);
double buffer_mean(const Buffer& b);
void fade_in(Buffer& b, size_t frames);
void fade_out(Buffer& b, size_t frames);
// DC blocker (high-pass near `cutoff` Hz), then whatever mean is left spread under a raised-cosine
// window so the ends stay at zero.
void remove_dc(Buffer& b, double rate, double cutoff = 20.0);
void normalize(Buffer& b, double peak);
// Loudness as the ear takes a short effect: the RMS of its loudest 50 ms (or of the whole buffer
// if shorter), in dBFS.
double buffer_loudness_db(const Buffer& b, double rate);
// Scales to `loudness_db`, or less if the peak would go above `peak`.
void normalize_loudness(Buffer& b, double rate, double loudness_db, double peak);
void soft_clip(Buffer& b, double drive);  // tanh saturation, normalised to keep small signals
// Rounded to signed 16-bit; values are clamped, though callers normalise below full scale first.
std::vector<int16_t> to_pcm16(const Buffer& b);

}  // namespace synth
