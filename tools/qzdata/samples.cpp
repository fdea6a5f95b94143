#include "tools/qzdata/samples.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sound/kit/wav.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/synth.h"

using namespace synth;

namespace {

// Levels by role, as loudness (the loudest 50 ms): the blasts and the shotgun on top, the shots a
// step under them, the death cry well under the blast it often comes with, pick-ups and clicks
// quiet but clear. No effect peaks above -1 dBFS, which leaves room for the kit's resampler.
constexpr double kEffectPeak = 0.89;
constexpr double kTopLevel = -5.0;      // explosions, shotgun
constexpr double kShotLevel = -10.0;    // pistol, Uzi, auto rifle
constexpr double kLaunchLevel = -9.5;   // grenade launchers
constexpr double kDeathLevel = -10.0;   // 5 dB under the explosion
constexpr double kBurnLevel = -11.5;    // flame thrower, burning to death
constexpr double kImpactLevel = -12.0;  // punches, kicked body parts
constexpr double kClickLevel = -15.0;   // menu clicks, pick-ups

// Noise smoothed to a slowly wandering value in about -1..1 (jitter, flicker).
struct Wander {
    Noise noise;
    OnePole smooth;
    double coeff = 0.0;
};

Wander make_wander(uint32_t seed, double speed_hz, double rate) {
    Wander w;
    w.noise = make_noise(seed);
    w.coeff = one_pole_coeff(speed_hz, rate);
    return w;
}

double wander(Wander& w) {
    // The one-pole loses level at low speeds; the factor brings it back to about unit range.
    return lowpass(w.smooth, noise_white(w.noise), w.coeff) * 3.0;
}

// Finishing shared by all effects: no DC, a few-sample onset, a clean tail, the level of its role.
Buffer finish(Buffer b, double rate, double tail_seconds, double level) {
    fade_in(b, 4);
    fade_out(b, static_cast<size_t>(tail_seconds * rate));
    remove_dc(b, rate);
    normalize_loudness(b, rate, level, kEffectPeak);
    return b;
}

// Pistol, Uzi and auto rifle: a bright, dry crack that is over in a fifth of a second.
Buffer make_pistol(double rate) {
    Buffer b = make_buffer(0.22, rate);
    Noise n = make_noise(101);
    Svf crack_f, snap_f, room_f;
    Osc snap;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        const double crack = svf(crack_f, w, 2400.0, 0.7, rate).high * env_exp(t, 0.003);
        // The report: a mid-band bark with a short falling ring in it.
        const double bark =
            svf(snap_f, w, 1500.0 - 500.0 * smoothstep(0.0, 0.03, t), 1.4, rate).band *
            env_attack_decay(t, 0.0004, 0.014);
        const double ring =
            osc_sine(snap, 700.0 + 500.0 * env_exp(t, 0.01), rate) * env_exp(t, 0.012);
        const double room =
            svf(room_f, w, 1800.0, 1.0, rate).band * env_attack_decay(t, 0.006, 0.035);
        b[i] = 2.0 * crack + 1.6 * bark + 0.45 * ring + 0.35 * room;
    }
    soft_clip(b, 1.8);
    return finish(std::move(b), rate, 0.06, kShotLevel);
}

// Shotgun and auto shotgun: a low boom with a wide blast of air and a rolling tail.
Buffer make_rifle(double rate) {
    Buffer b = make_buffer(0.6, rate);
    Noise n = make_noise(202);
    Svf crack_f, blast_f, tail_f;
    Osc boom;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        const double crack = svf(crack_f, w, 1400.0, 0.7, rate).high * env_exp(t, 0.004);
        // The blast of air: wide at first, closing down to a roar.
        const double cutoff = 300.0 + 2600.0 * env_exp(t, 0.05);
        const double blast =
            svf(blast_f, w, cutoff, 0.9, rate).low * env_attack_decay(t, 0.001, 0.08);
        const double tail = svf(tail_f, w, 380.0, 1.1, rate).low * env_attack_decay(t, 0.015, 0.16);
        // The boom sits where small speakers still carry it, falling from about 170 to 60 Hz.
        const double f = 60.0 + 110.0 * env_exp(t, 0.05);
        const double low = osc_sine(boom, f, rate) * env_attack_decay(t, 0.002, 0.12);
        b[i] = 0.6 * crack + 2.0 * blast + 1.1 * tail + 1.3 * low;
    }
    soft_clip(b, 2.2);
    return finish(std::move(b), rate, 0.18, kTopLevel);
}

Buffer make_explosion(double rate) {
    Buffer b = make_buffer(1.6, rate);
    Noise n = make_noise(303);
    Noise pops = make_noise(304);
    Svf main_f, crack_f, rumble_f, pop_f;
    OnePole brown;
    const double brown_c = one_pole_coeff(900.0, rate);
    Osc sub;
    double pop = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        const double dark = lowpass(brown, w, brown_c) * 2.5;
        const double crack = svf(crack_f, w, 4500.0, 0.7, rate).low * env_exp(t, 0.012);
        const double cutoff = 140.0 + 2600.0 * env_exp(t, 0.22);
        const double body =
            svf(main_f, 0.6 * w + dark, cutoff, 1.1, rate).low * env_attack_decay(t, 0.004, 0.42);
        const double rumble =
            svf(rumble_f, dark, 160.0, 1.4, rate).low * env_attack_decay(t, 0.03, 0.7);
        const double f = 32.0 + 55.0 * env_exp(t, 0.12);
        const double low = osc_sine(sub, f, rate) * env_attack_decay(t, 0.003, 0.3);
        // Debris: sparse crackles that thin out as the blast dies.
        if (noise_unit(pops) < 0.004 * env_exp(t, 0.35)) pop = noise_white(pops) > 0 ? 1.0 : -1.0;
        pop *= 0.93;
        const double debris = svf(pop_f, pop, 2200.0, 2.0, rate).band * env_exp(t, 0.5);
        b[i] = 0.9 * crack + 1.6 * body + 1.2 * rumble + 1.1 * low + 0.6 * debris;
    }
    soft_clip(b, 2.2);
    return finish(std::move(b), rate, 0.35, kTopLevel);
}

// The cry's pitch: a yell that catches at once, then sinks as the breath gives out.
double cry_pitch(double t) {
    if (t < 0.04) return 360.0 + 100.0 * (t / 0.04);
    return 170.0 + 290.0 * env_exp(t - 0.04, 0.15);
}

// A vocal tract in series, moving from an open "aah" toward "uh" as the cry dies.
struct Tract {
    Resonator f[4];
    double shape(double x, double t, double rate) {
        const double m = smoothstep(0.06, 0.34, t);
        x = resonate(f[0], x, 860.0 - 220.0 * m, 110.0, rate);
        x = resonate(f[1], x, 1320.0 - 280.0 * m, 130.0, rate);
        x = resonate(f[2], x, 2650.0 - 200.0 * m, 190.0, rate);
        return resonate(f[3], x, 3500.0, 260.0, rate);
    }
};

// A short cry: a buzzing voice through a moving vocal tract, breath through the same throat, a
// rough break at the end and the exhale after it. It comes with nearly every kill, so it says
// its piece and gets out of the way.
Buffer make_death(double rate) {
    Buffer b = make_buffer(0.42, rate);
    Noise breath = make_noise(404);
    Wander jitter = make_wander(405, 30.0, rate);
    Wander shimmer = make_wander(406, 40.0, rate);
    Osc voice, half;
    Tract tract;
    Svf hiss_f;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f0 = cry_pitch(t) * (1.0 + 0.035 * wander(jitter));
        const double phase = voice.phase;
        const double buzz = osc_saw(voice, f0, rate);
        // The voice breaks as it dies: every other cycle weaker, a rough low undertone.
        const double fry =
            smoothstep(0.22, 0.32, t) * (osc_square(half, 0.5 * f0, rate) > 0 ? 0.5 : 0.0);
        const double voiced = smoothstep(0.0, 0.012, t) * (t < 0.2 ? 1.0 : env_exp(t - 0.2, 0.06));
        const double amp = voiced * (1.0 + 0.12 * wander(shimmer)) * (1.0 - fry);
        // Breath rides on the open part of each cycle, and grows as the voice gives way.
        const double air = svf(hiss_f, noise_white(breath), 1800.0, 0.6, rate).band;
        const double gate = phase < 0.6 ? 1.0 : 0.45;
        const double breathiness = 1.1 + 1.0 * smoothstep(0.15, 0.35, t);
        const double exhale = smoothstep(0.0, 0.02, t) * env_exp(std::max(0.0, t - 0.22), 0.09);
        b[i] = tract.shape(amp * buzz + breathiness * exhale * gate * air, t, rate);
    }
    soft_clip(b, 1.3);
    return finish(std::move(b), rate, 0.08, kDeathLevel);
}

// The menu click: a short wooden tick whose ring dies away well before the sample ends.
Buffer make_click(double rate) {
    Buffer b = make_buffer(0.08, rate);
    Noise n = make_noise(505);
    Svf tick_f;
    Osc ring, ring2;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tick =
            svf(tick_f, noise_white(n), 3500.0, 1.5, rate).band * env_exp(t, 0.0015);
        const double tone = osc_sine(ring, 1850.0, rate) * env_exp(t, 0.009) +
                            0.35 * osc_sine(ring2, 3700.0, rate) * env_exp(t, 0.004);
        b[i] = 1.2 * tick + tone;
    }
    return finish(std::move(b), rate, 0.03, kClickLevel);
}

Buffer make_hit(double rate) {
    Buffer b = make_buffer(0.24, rate);
    Noise n = make_noise(606);
    Svf slap_f, thwack_f;
    Osc thud;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        const double slap = svf(slap_f, w, 1600.0, 0.8, rate).low * env_exp(t, 0.012);
        const double thwack =
            svf(thwack_f, w, 360.0, 2.0, rate).band * env_attack_decay(t, 0.001, 0.035);
        const double f = 52.0 + 80.0 * env_exp(t, 0.03);
        const double low = osc_sine(thud, f, rate) * env_attack_decay(t, 0.002, 0.06);
        b[i] = 0.8 * slap + 1.4 * thwack + 1.2 * low;
    }
    soft_clip(b, 1.5);
    return finish(std::move(b), rate, 0.06, kImpactLevel);
}

Buffer make_launcher(double rate) {
    Buffer b = make_buffer(0.42, rate);
    Noise n = make_noise(707);
    Svf pop_f, hiss_f, clank_f;
    Osc tube, clank;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        const double pop = svf(pop_f, w, 1100.0, 1.2, rate).band * env_exp(t, 0.006);
        const double f = 115.0 + 230.0 * env_exp(t, 0.04);
        const double thunk = osc_sine(tube, f, rate) * env_attack_decay(t, 0.002, 0.085);
        const double hiss =
            svf(hiss_f, w, 3200.0, 0.8, rate).high * env_attack_decay(t, 0.01, 0.09);
        // The breech: a short metallic ring.
        const double metal =
            svf(clank_f, osc_square(clank, 1420.0, rate, 0.3), 2900.0, 6.0, rate).band *
            env_exp(t, 0.02);
        b[i] = 1.0 * pop + 1.3 * thunk + 0.35 * hiss + 0.25 * metal;
    }
    soft_clip(b, 1.4);
    return finish(std::move(b), rate, 0.12, kLaunchLevel);
}

Buffer make_woosh(double rate) {
    Buffer b = make_buffer(0.9, rate);
    Noise n = make_noise(808);
    Noise pops = make_noise(809);
    Wander flicker = make_wander(810, 12.0, rate);
    Svf sweep_f, roar_f, pop_f;
    double pop = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        // Flames catching: the band sweeps up fast, then sinks as the fire burns down.
        const double rise = smoothstep(0.0, 0.16, t);
        const double cutoff = 350.0 + 2300.0 * rise * env_exp(std::max(0.0, t - 0.16), 0.35);
        const double sweep = svf(sweep_f, w, cutoff, 1.3, rate).band;
        const double roar = svf(roar_f, w, 260.0, 0.8, rate).low;
        if (noise_unit(pops) < 0.006 * rise) pop = noise_white(pops);
        pop *= 0.85;
        const double crackle = svf(pop_f, pop, 3000.0, 1.5, rate).band;
        const double amp = smoothstep(0.0, 0.035, t) * (t < 0.2 ? 1.0 : env_exp(t - 0.2, 0.24));
        b[i] = amp * ((1.4 * sweep + 1.2 * roar) * (1.0 + 0.25 * wander(flicker)) + 0.5 * crackle);
    }
    return finish(std::move(b), rate, 0.2, kBurnLevel);
}

Buffer make_flame(double rate) {
    Buffer b = make_buffer(0.5, rate);
    Noise n = make_noise(909);
    Noise pops = make_noise(910);
    Wander flicker = make_wander(911, 18.0, rate);
    Svf roar_f, hiss_f, pop_f;
    double pop = 0.0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double w = noise_white(n);
        const double fl = wander(flicker);
        const double roar = svf(roar_f, w, 520.0 + 150.0 * fl, 0.9, rate).low;
        const double hiss = svf(hiss_f, w, 1900.0, 1.0, rate).band;
        if (noise_unit(pops) < 0.01) pop = noise_white(pops);
        pop *= 0.8;
        const double crackle = svf(pop_f, pop, 2600.0, 1.5, rate).band;
        // Retriggered every quarter second while the trigger is held: the body lasts past the next
        // trigger, so a held flame roars on instead of pulsing.
        const double amp = smoothstep(0.0, 0.02, t) * (t < 0.22 ? 1.0 : env_exp(t - 0.22, 0.09));
        b[i] = amp * (1.5 * roar * (1.0 + 0.3 * fl) + 0.45 * hiss + 0.5 * crackle);
    }
    return finish(std::move(b), rate, 0.1, kBurnLevel);
}

}  // namespace

std::vector<int16_t> make_sample(size_t index) {
    if (index >= kSampleDesigns.size()) return {};
    const double rate = kSampleDesigns[index].rate;
    Buffer b;
    switch (index) {
        case 0: b = make_pistol(rate); break;
        case 1: b = make_rifle(rate); break;
        case 2: b = make_explosion(rate); break;
        case 3: b = make_death(rate); break;
        case 4: b = make_click(rate); break;
        case 5: b = make_hit(rate); break;
        case 6: b = make_launcher(rate); break;
        case 7: b = make_woosh(rate); break;
        default: b = make_flame(rate); break;
    }
    return to_pcm16(b);
}

bool generate_samples(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir) / "wavs", error);
    if (error) {
        std::fprintf(stderr, "qzdata: cannot create %s/wavs: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    for (size_t i = 0; i < kSampleDesigns.size(); ++i) {
        const std::vector<int16_t> pcm = make_sample(i);
        const std::string path = dir + "/wavs/" + kSampleDesigns[i].file;
        if (!write_wav_file(path, pcm.data(), pcm.size(), 1, kSampleDesigns[i].rate, 16)) {
            std::fprintf(stderr, "qzdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
