/*
 * Synthesises the instruments in memory as 16-bit samples, along two paths. Pitched tones, apart
 * from the bell, describe a ToneShape, a spectrum and an envelope, and additive sums them into a
 * buffer, either looped or one-shot. Drums and the bell pass one_shot a function that runs
 * oscillators, noise and filters one frame at a time. Both paths end in to_sample, which levels
 * the buffer and fills in the playback rate, name and loop points. Noise comes from the caller's
 * seed, and no state outlives a call.
 */
#include "tools/qzdata/music_instruments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tools/qzdata/synth.h"

using namespace synth;

namespace instruments {

namespace {

constexpr double kMiddleC = 261.6255653;
constexpr double kSamplePeak = 0.95;

// Detuned copies of a tone: `detune` whole cycles more or fewer per loop than the centre voice,
// so every voice still closes exactly at the loop end.
struct Voice {
    // Must stay above -table_cycles. At zero cycles the partial loop in additive would never reach
    // its limit.
    int detune;
    double gain;
};

// Amplitude of partial h (frequency `freq` Hz when played at C-4) at time t.
using Spectrum = std::function<double(double freq, int h, double t)>;
using Envelope = std::function<double(double t)>;

struct ToneShape {
    int cycle = 64;        // frames per cycle of the centre voice
    // The loop lasts cycle * table_cycles frames. More cycles allow a finer detune: one extra
    // cycle in 100 is 1 % sharp, one in 200 is 0.5 %.
    int table_cycles = 1;  // cycles of the centre voice per loop
    std::vector<Voice> voices = {{0, 1.0}};
    size_t frames = 0;  // one-shot length (ignored when looped)
    bool looped = true;
    double freeze = 0.3;  // looped: the timbre stops changing here and the loop begins
    bool random_phase = false;
    // additive draws from this only when random_phase is set; otherwise all partials start at
    // phase zero.
    uint32_t seed = 1;
};

// The rate at which a cycle of this many frames sounds as middle C: 64 frames give 16744 Hz, 48
// give 12558 and 32 give 8372. A shorter cycle saves space but leaves room for fewer partials.
uint32_t c2spd_for_cycle(int cycle) { return static_cast<uint32_t>(std::lround(kMiddleC * cycle)); }

// Sum of sines from one exact table, so every partial is periodic in the loop length to the bit.
Buffer additive(const ToneShape& shape, const Spectrum& spectrum, const Envelope& env,
                size_t* loop_begin) {
    const double c2spd = c2spd_for_cycle(shape.cycle);
    const uint64_t period =
        static_cast<uint64_t>(shape.cycle) * static_cast<uint64_t>(shape.table_cycles);
    std::vector<double> table(period);
    for (uint64_t i = 0; i < period; ++i)
        table[i] = std::sin(kTwoPi * static_cast<double>(i) / static_cast<double>(period));

    // A looped tone is the changing onset up to this frame plus exactly one period. From here on
    // spectrum and envelope are both constant, so the frame after the last equals the one at
    // loop_begin and the jump back is seamless.
    const size_t freeze_frame = static_cast<size_t>(shape.freeze * c2spd);
    const size_t frames = shape.looped ? freeze_frame + period : shape.frames;
    if (loop_begin) *loop_begin = freeze_frame;
    Buffer out(frames, 0.0);
    Noise phases = make_noise(shape.seed);

    for (const Voice& v : shape.voices) {
        const int cycles = shape.table_cycles + v.detune;
        const auto c = static_cast<uint64_t>(cycles);
        // Partials stop at 0.45 of the sample rate, short of the half where they would alias. With
        // a period of 6400 and 100 cycles the limit is 2880, so h runs to 28.
        for (uint64_t h = 1; static_cast<double>(h * c) < 0.45 * static_cast<double>(period); ++h) {
            const double freq = static_cast<double>(h * c) / static_cast<double>(period) * c2spd;
            const uint64_t step = h * c;
            const uint64_t phase0 = shape.random_phase ? (noise_bits(phases) % period) : 0;
            // The level used for the whole loop, computed once because it no longer depends on
            // time.
            const double frozen = spectrum(freq, static_cast<int>(h), shape.freeze) * v.gain;
            for (size_t n = 0; n < frames; ++n) {
                const bool held = shape.looped && n >= freeze_frame;
                const double a =
                    held ? frozen : spectrum(freq, static_cast<int>(h), n / c2spd) * v.gain;
                if (a == 0.0) continue;
                // The phase is a whole-number index taken modulo the period, so no rounding error
                // builds up and each partial returns to its starting point after one period.
                out[n] += a * table[(phase0 + step * n) % period];
            }
        }
    }
    for (size_t n = 0; n < frames; ++n) {
        // The envelope must freeze together with the spectrum; if it kept moving, the loop end
        // would differ in level from the loop start and click on every pass.
        const double t = (shape.looped && n >= freeze_frame) ? shape.freeze : n / c2spd;
        out[n] *= env(t);
    }
    return out;
}

// Gain of a Butterworth low-pass of the given order. At the cutoff it is 0.707 whatever the order;
// an octave above, order 1 gives 0.45 and order 2 gives 0.24.
double lowpass_response(double freq, double cutoff, int order) {
    return 1.0 / std::sqrt(1.0 + std::pow(freq / cutoff, 2.0 * order));
}

// Keeps the first eight letters and digits in upper case, so "Soft Lead 2" becomes SOFTLEAD.SMP.
// Names that agree in those eight characters get the same file name.
std::string dos_name(const char* name) {
    std::string s;
    for (const char* p = name; *p && s.size() < 8; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            s += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return s + ".SMP";
}

S3mSample to_sample(const char* name, Buffer b, uint32_t c2spd, bool looped, size_t loop_begin) {
    // Looped buffers skip both steps: a fade would silence the loop end, and DC removal could
    // leave its two ends unequal. The fade takes 20 ms, or a quarter of the sample if that is
    // shorter.
    if (!looped) {
        fade_out(b, std::min<size_t>(b.size() / 4, static_cast<size_t>(0.02 * c2spd)));
        remove_dc(b, c2spd, 10.0);
    }
    // Comes after every other change to the buffer, so the gains used by the instruments matter
    // only relative to each other. The exception is gain inside a tanh, which also sets the amount
    // of distortion.
    normalize(b, kSamplePeak);
    S3mSample s;
    s.name = name;
    s.file_name = dos_name(name);
    s.pcm = to_pcm16(b);
    s.c2spd = c2spd;
    s.loop = looped;
    if (looped) {
        s.loop_begin = static_cast<uint32_t>(loop_begin);
        s.loop_end = static_cast<uint32_t>(b.size());
    }
    return s;
}

// A one-shot rendered sample by sample at `rate`; `fn(t)` gives the value at t seconds.
template <typename Fn>
S3mSample one_shot(const char* name, double seconds, double rate, Fn fn) {
    Buffer b = make_buffer(seconds, rate);
    // fn is called exactly once per frame and in order. The instruments rely on this, since their
    // oscillators, filters and noise advance on every call.
    for (size_t i = 0; i < b.size(); ++i) b[i] = fn(static_cast<double>(i) / rate);
    fade_in(b, 3);
    return to_sample(name, std::move(b), static_cast<uint32_t>(rate), false, 0);
}

constexpr double kMetalHz[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
constexpr double kSoftLeadLevels[6] = {1.0, 0.22, 0.12, 0.05, 0.03, 0.015};
// Mostly not whole multiples of the fundamental, so the bell cannot come from the periodic table
// in additive and uses free-running oscillators instead.
constexpr double kBellRatios[6] = {1.0, 2.0, 2.76, 4.07, 5.4, 8.93};
constexpr double kBellLevels[6] = {1.0, 0.35, 0.5, 0.22, 0.18, 0.08};
constexpr double kBellDecays[6] = {2.2, 1.1, 0.9, 0.55, 0.35, 0.18};

// Six detuned square waves: the metal of cymbals and hats.
struct Metal {
    Osc osc[6];
    // Advances all six oscillators by one frame, so call it once per frame. scale shifts the whole
    // cluster without changing its ratios.
    double next(double rate, double scale) {
        double s = 0.0;
        for (int i = 0; i < 6; ++i) s += osc_square(osc[i], kMetalHz[i] * scale, rate);
        return s / 6.0;
    }
};

}  // namespace

S3mSample make_kick(const char* name, double punch_hz, double low_hz, double decay, uint32_t seed) {
    const double rate = 22050.0;
    Osc body;
    Noise n = make_noise(seed);
    Svf click_f;
    return one_shot(name, decay * 5.0 + 0.05, rate, [&](double t) {
        // The pitch drops from punch_hz towards low_hz within the first few hundredths of a
        // second. The oscillator carries its phase from call to call, so the sweep stays free of
        // jumps.
        const double f = low_hz + (punch_hz - low_hz) * env_exp(t, 0.028);
        const double tone = osc_sine(body, f, rate) * env_attack_decay(t, 0.001, decay);
        const double click =
            svf(click_f, noise_white(n), 3500.0, 0.7, rate).low * env_exp(t, 0.003);
        return std::tanh(1.6 * (tone + 0.35 * click));
    });
}

S3mSample make_snare(const char* name, double tone_hz, double decay, double brightness,
                     uint32_t seed) {
    const double rate = 22050.0;
    Osc a, b;
    Noise n = make_noise(seed);
    Svf hp, bp;
    return one_shot(name, decay * 5.0 + 0.05, rate, [&](double t) {
        const double tone = (osc_sine(a, tone_hz * (1.0 + 0.4 * env_exp(t, 0.01)), rate) +
                             0.5 * osc_sine(b, tone_hz * 1.62, rate)) *
                            env_attack_decay(t, 0.001, 0.045);
        // One noise value feeds both filters, so rattle and body are two bands of the same noise
        // and the generator advances once per frame.
        const double w = noise_white(n);
        const double rattle = svf(hp, w, 1200.0 + 2500.0 * brightness, 0.7, rate).high;
        const double body = svf(bp, w, 2200.0, 1.0, rate).band;
        const double noise = (rattle + 0.6 * body) * env_attack_decay(t, 0.0008, decay);
        return std::tanh(1.3 * (0.7 * tone + noise));
    });
}

S3mSample make_clap(const char* name, uint32_t seed) {
    const double rate = 22050.0;
    Noise n = make_noise(seed);
    Svf bp;
    return one_shot(name, 0.45, rate, [&](double t) {
        double e = 0.0;
        // Three short bursts start at 0, 11 and 22 ms, and a longer tail follows at 33 ms. Taking
        // the maximum instead of the sum keeps overlapping bursts from piling up. Before its start
        // each burst is asked for a negative time, where the envelope must not rise above zero.
        for (int k = 0; k < 3; ++k) e = std::max(e, env_attack_decay(t - 0.011 * k, 0.0005, 0.006));
        e = std::max(e, 0.7 * env_attack_decay(t - 0.033, 0.001, 0.09));
        return svf(bp, noise_white(n), 1300.0, 1.4, rate).band * e * 2.0;
    });
}

S3mSample make_hat(const char* name, double decay, uint32_t seed) {
    // Higher than the 22050 Hz of the other drums, because the band at 9000 Hz needs headroom
    // below half the rate.
    const double rate = 32000.0;
    Noise n = make_noise(seed);
    Metal metal;
    Svf hp, bp;
    return one_shot(name, decay * 5.0 + 0.02, rate, [&](double t) {
        const double m = metal.next(rate, 1.7);
        const double s = 0.6 * svf(bp, m, 9000.0, 1.2, rate).band + 0.7 * noise_white(n);
        return svf(hp, s, 7000.0, 0.7, rate).high * env_attack_decay(t, 0.0005, decay);
    });
}

S3mSample make_crash(const char* name, uint32_t seed) {
    const double rate = 32000.0;
    Noise n = make_noise(seed);
    Metal metal;
    Svf hp, bp;
    return one_shot(name, 2.0, rate, [&](double t) {
        const double m = metal.next(rate, 1.3);
        const double s = 0.5 * svf(bp, m, 6000.0, 0.9, rate).band + 0.8 * noise_white(n);
        // The high-pass cutoff sinks from about 6000 Hz towards 3500 Hz, so the crash gets fuller
        // as it dies away.
        const double cut = 3500.0 + 2500.0 * env_exp(t, 0.3);
        return svf(hp, s, cut, 0.7, rate).high * env_attack_decay(t, 0.002, 0.55);
    });
}

S3mSample make_tom(const char* name, uint32_t seed) {
    const double rate = 22050.0;
    Osc body;
    Noise n = make_noise(seed);
    Svf lp;
    // Written as C-4 = the tom's own tuning, about 130 Hz.
    return one_shot(name, 0.7, rate, [&](double t) {
        const double f = 130.0 * (1.0 + 0.5 * env_exp(t, 0.04));
        const double tone = osc_sine(body, f, rate) * env_attack_decay(t, 0.001, 0.2);
        const double skin = svf(lp, noise_white(n), 2500.0, 0.8, rate).low * env_exp(t, 0.02);
        return std::tanh(1.4 * (tone + 0.3 * skin));
    });
}

S3mSample make_rim(const char* name, uint32_t seed) {
    const double rate = 22050.0;
    Osc a, b;
    Noise n = make_noise(seed);
    Svf bp;
    return one_shot(name, 0.12, rate, [&](double t) {
        const double tone =
            (osc_sine(a, 1750.0, rate) + 0.6 * osc_sine(b, 520.0, rate)) * env_exp(t, 0.012);
        const double tick = svf(bp, noise_white(n), 4000.0, 1.5, rate).band * env_exp(t, 0.004);
        return 0.7 * tone + tick;
    });
}

S3mSample make_shaker(const char* name, uint32_t seed) {
    const double rate = 22050.0;
    Noise n = make_noise(seed);
    Svf hp;
    return one_shot(name, 0.16, rate, [&](double t) {
        // The decay clock starts only when the 12 ms rise is over; the clamp keeps the decay from
        // seeing negative times, where an exponential would exceed its starting level.
        const double e = smoothstep(0.0, 0.012, t) * env_exp(std::max(0.0, t - 0.012), 0.035);
        return svf(hp, noise_white(n), 6000.0, 0.8, rate).high * e;
    });
}

S3mSample make_bass(const char* name, double brightness, double pluck, double square_mix,
                    uint32_t seed) {
    ToneShape shape;
    shape.cycle = 64;
    // 6400 frames per loop, about 0.38 s at C-4. The second voice makes 101 cycles against 100, so
    // the two beat once per loop, about 2.6 times a second.
    shape.table_cycles = 100;
    shape.voices = {{0, 1.0}, {1, 0.35}};
    shape.freeze = 0.4;
    shape.seed = seed;
    const double base = 180.0 + 900.0 * brightness;
    const Spectrum spectrum = [=](double f, int h, double t) {
        const double saw = 1.0 / h;
        const double square = (h % 2 == 1) ? 1.0 / h : 0.0;
        const double fc = base * (1.0 + pluck * env_exp(t, 0.08));
        // Odd partials keep 1/h at any mix, while even ones shrink with square_mix: at 0.5 the
        // second falls from 0.5 to 0.25. The factor 0.25 judges each partial two octaves below
        // C-4, so fc is the cutoff heard when the bass plays there.
        return ((1.0 - square_mix) * saw + square_mix * square) * lowpass_response(f * 0.25, fc, 2);
    };
    const Envelope env = [](double t) {
        return smoothstep(0.0, 0.004, t) * (0.75 + 0.25 * env_exp(t, 0.12));
    };
    size_t loop_begin = 0;
    Buffer b = additive(shape, spectrum, env, &loop_begin);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), true, loop_begin);
}

S3mSample make_pad(const char* name, double brightness, double attack, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 48;
    shape.table_cycles = 120;
    shape.voices = {{-1, 0.8}, {0, 1.0}, {1, 0.8}};
    // The swell must be complete before the loop begins, or the pad would be held below full
    // level; the extra 0.05 s ensures this.
    shape.freeze = attack + 0.05;
    // Random starting phases keep the partials from all lining up into one sharp peak, which
    // normalising would pay for with a quieter pad.
    shape.random_phase = true;
    shape.seed = seed;
    const double fc = 500.0 + 1800.0 * brightness;
    const Spectrum spectrum = [=](double f, int h, double) {
        return (1.0 / h) * lowpass_response(f, fc, 1);
    };
    const Envelope env = [=](double t) { return smoothstep(0.0, attack, t); };
    size_t loop_begin = 0;
    Buffer b = additive(shape, spectrum, env, &loop_begin);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), true, loop_begin);
}

S3mSample make_dark_pad(const char* name, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 48;
    shape.table_cycles = 160;
    // The sub-octave voice closes 80 cycles per loop: still whole cycles.
    shape.voices = {{-1, 0.8}, {0, 1.0}, {2, 0.6}, {-80, 0.5}};
    shape.freeze = 0.55;
    shape.random_phase = true;
    shape.seed = seed;
    const Spectrum spectrum = [](double f, int h, double) {
        // h counts from each voice's own fundamental, so the sub-octave voice has its own odd and
        // even partials, starting near 131 Hz.
        const double odd = (h % 2 == 1) ? 1.0 : 0.45;
        return odd / h * lowpass_response(f, 650.0, 2);
    };
    const Envelope env = [](double t) { return smoothstep(0.0, 0.5, t); };
    size_t loop_begin = 0;
    Buffer b = additive(shape, spectrum, env, &loop_begin);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), true, loop_begin);
}

S3mSample make_lead(const char* name, double brightness, double pulse_mix, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 32;
    shape.table_cycles = 200;
    shape.voices = {{0, 1.0}, {1, 0.6}};
    shape.freeze = 0.3;
    shape.random_phase = false;
    shape.seed = seed;
    const double fc = 1200.0 + 2600.0 * brightness;
    const Spectrum spectrum = [=](double f, int h, double t) {
        const double saw = 1.0 / h;
        const double square = (h % 2 == 1) ? 1.0 / h : 0.0;
        const double cutoff = fc * (1.0 + 0.8 * env_exp(t, 0.06));
        // Doubling f judges the filter an octave above C-4, where fc is the cutoff as heard. In
        // the sample itself the cutoff is half that: brightness 0.5 gives 2500 Hz, so 1250 Hz at
        // C-4 once the opening sweep has settled.
        return ((1.0 - pulse_mix) * saw + pulse_mix * square) *
               lowpass_response(f * 2.0, cutoff, 2);
    };
    const Envelope env = [](double t) {
        return smoothstep(0.0, 0.006, t) * (0.85 + 0.15 * env_exp(t, 0.1));
    };
    size_t loop_begin = 0;
    Buffer b = additive(shape, spectrum, env, &loop_begin);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), true, loop_begin);
}

S3mSample make_soft_lead(const char* name, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 32;
    shape.table_cycles = 200;
    shape.voices = {{0, 1.0}, {1, 0.3}};
    shape.freeze = 0.3;
    shape.seed = seed;
    const Spectrum spectrum = [](double, int h, double) {
        // The bound protects the six-entry table, since additive asks for up to 14 partials here.
        return h <= 6 ? kSoftLeadLevels[h - 1] : 0.0;
    };
    const Envelope env = [](double t) { return smoothstep(0.0, 0.05, t); };
    size_t loop_begin = 0;
    Buffer b = additive(shape, spectrum, env, &loop_begin);
    // A breathy onset that is gone before the loop starts.
    const double c2spd = c2spd_for_cycle(shape.cycle);
    Noise n = make_noise(seed + 7);
    Svf bp;
    // Noise does not repeat with the loop, so it is added only before loop_begin. Its envelope
    // reaches zero at 0.28 s, 20 ms ahead of the loop, so it leaves no step there.
    for (size_t i = 0; i < loop_begin; ++i) {
        const double t = i / c2spd;
        const double e =
            smoothstep(0.0, 0.01, t) * (1.0 - smoothstep(0.03, shape.freeze - 0.02, t));
        b[i] += 0.25 * svf(bp, noise_white(n), 2200.0, 1.2, c2spd).band * e;
    }
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), true, loop_begin);
}

S3mSample make_stab(const char* name, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 48;
    shape.table_cycles = 120;
    shape.voices = {{-1, 0.9}, {0, 1.0}, {1, 0.9}};
    shape.freeze = 0.45;
    shape.random_phase = true;
    shape.seed = seed;
    const Spectrum spectrum = [](double f, int h, double t) {
        // The filter closes quickly from about 3900 Hz towards 700 Hz, giving a bright attack.
        // What is left of the sweep at 0.45 s is held for as long as the note loops.
        const double fc = 700.0 + 3200.0 * env_exp(t, 0.1);
        return (1.0 / h) * lowpass_response(f, fc, 2);
    };
    const Envelope env = [](double t) {
        return smoothstep(0.0, 0.003, t) * (0.55 + 0.45 * env_exp(t, 0.15));
    };
    size_t loop_begin = 0;
    Buffer b = additive(shape, spectrum, env, &loop_begin);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), true, loop_begin);
}

S3mSample make_epiano(const char* name, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 48;
    shape.table_cycles = 1;
    shape.looped = false;
    // The 3 s here must match the end of the envelope's fade below, or the note would be cut off
    // or trail into silence.
    shape.frames = static_cast<size_t>(3.0 * c2spd_for_cycle(48));
    shape.seed = seed;
    const Spectrum spectrum = [](double, int h, double t) {
        switch (h) {
            case 1: return 1.0 * env_exp(t, 1.6);
            case 2: return 0.45 * env_exp(t, 0.7);
            case 3: return 0.16 * env_exp(t, 0.4);
            case 4: return 0.09 * env_exp(t, 0.3);
            case 7: return 0.04 * env_exp(t, 0.12);
            // Gives the onset its short ring near 3660 Hz. It exists only while 14 is below 0.45 *
            // cycle, which is 21.6 here; a cycle of 31 frames or fewer would silently drop it.
            case 14: return 0.09 * env_exp(t, 0.04);
            default: return 0.0;
        }
    };
    const Envelope env = [](double t) {
        return smoothstep(0.0, 0.002, t) * (1.0 - smoothstep(2.5, 3.0, t));
    };
    Buffer b = additive(shape, spectrum, env, nullptr);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), false, 0);
}

S3mSample make_bell(const char* name, uint32_t seed) {
    const double rate = 16000.0;
    Osc osc[6];
    Noise n = make_noise(seed);
    Svf bp;
    return one_shot(name, 3.6, rate, [&](double t) {
        double s = 0.0;
        for (int i = 0; i < 6; ++i)
            s += kBellLevels[i] * env_exp(t, kBellDecays[i]) *
                 osc_sine(osc[i], kMiddleC * kBellRatios[i], rate);
        s += 0.15 * svf(bp, noise_white(n), 3000.0, 2.0, rate).band * env_exp(t, 0.004);
        // The lowest partials still ring after 3 s, so they are faded out by 3.6 s, the length of
        // the sample.
        return s * (1.0 - smoothstep(3.0, 3.6, t));
    });
}

S3mSample make_pluck(const char* name, double brightness, double decay, uint32_t seed) {
    ToneShape shape;
    shape.cycle = 32;
    shape.table_cycles = 1;
    shape.looped = false;
    shape.frames = static_cast<size_t>((decay * 4.0 + 0.1) * c2spd_for_cycle(32));
    shape.seed = seed;
    const Spectrum spectrum = [=](double, int h, double t) {
        const double level = (h % 2 == 1 ? 1.0 : 0.5) / h;
        // Higher partials die sooner, and less so as brightness rises. With decay 0.4 and
        // brightness 0.7, partial 5 gets 0.4 / 3, about 0.13. Keep brightness at or below 1.2,
        // where all partials decay alike; beyond it the upper ones outlast the fundamental and the
        // divisor can reach zero.
        return level * env_exp(t, decay / (1.0 + (h - 1) * (1.2 - brightness)));
    };
    // Same length as shape.frames in seconds, so the last 0.1 s fades to zero just as the sample
    // ends. Change both together.
    const double end = decay * 4.0 + 0.1;
    const Envelope env = [=](double t) {
        return smoothstep(0.0, 0.002, t) * (1.0 - smoothstep(end - 0.1, end, t));
    };
    Buffer b = additive(shape, spectrum, env, nullptr);
    return to_sample(name, std::move(b), c2spd_for_cycle(shape.cycle), false, 0);
}

}  // namespace instruments
