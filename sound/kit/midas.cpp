/*
 * Plays the game's modules and wave samples through one output stream and runs its timer
 * callbacks. Game calls change a shared kit state; the audio callback pulls from it, summing the
 * playing modules block by block, passing the sum to the mixer for the effects, and converting the
 * result to the device's format. Audio lock calls keep the two sides apart while a stream is open.
 * MIDASstartup comes first, then samples and modules may load; channels and sample playback also
 * need MIDASinit. If no device opens, MIDASinit still succeeds and the calls keep answering, with
 * nothing rendered.
 */
#include "sound/kit/midas.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sound/kit/kit_log.h"
#include "sound/kit/mixer.h"
#include "sound/kit/module_player.h"
#include "sound/kit/sound_config.h"
#include "sound/kit/sound_devices.h"
#include "sound/kit/wav.h"

namespace {

constexpr int kMaxSamples = 256;
constexpr int kMaxModules = 8;
// The callback renders at most this many frames at a time, so mixBuffer, at two floats a frame,
// never has to grow while audio runs.
constexpr size_t kMixBlockFrames = 1024;
// Volume 64 is gain 1.0. The game's own range ends at 63, so a module that was just started plays
// slightly louder than one set to 63.
constexpr unsigned kFullVolume = 64;

struct KitSample {
    // Held by pointer so that its address stays the same when the samples vector grows; mixer
    // channels keep plain pointers to it.
    std::unique_ptr<MixerSample> sample;
    std::string fileName;
};

struct KitModule {
    ModulePtr module;
    std::string fileName;
    bool playing = false;  // audio side reads it under the lock
    unsigned volume = kFullVolume;
    float gain = 1.0f;        // where the audio side's ramp stands
    float targetGain = 1.0f;  // where the game wants it
    bool fresh = false;       // nothing rendered since it started: a volume applies without a ramp
};

// NOLINTNEXTLINE(bugprone-reserved-identifier): the name is in the assignment the compiler writes
struct KitState {
    bool initialized = false;
    // Stays false after a successful MIDASinit when the kit runs silent. The lock helpers and
    // MIDASplaySample depend on it, so it may not change between a lock and its unlock.
    bool audioOpen = false;
    int deviceInUse = -1;
    std::string noSound;  // why the configured device did not open
    AudioFormat format{kDefaultMixingRate, 2, 16};
    Mixer mixer;
    std::vector<KitSample> samples;
    KitModule modules[kMaxModules];
    std::vector<float> mixBuffer = std::vector<float>(2 * kMixBlockFrames);
};
// The audio callback uses format, modules, mixer and mixBuffer. While a stream is open, the game
// side changes modules and mixer only under the audio lock.
KitState kit;

// The timer's ticks read these; the game sets them while the timer may run.
struct TimerCallbacks {
    std::atomic<MIDAStimerCallback> preVr{nullptr};
    std::atomic<MIDAStimerCallback> immVr{nullptr};
    std::atomic<MIDAStimerCallback> inVr{nullptr};
};
TimerCallbacks timer_callbacks;

// Each tick calls all three callbacks in this order. Each pointer is loaded once into a local, so
// the value tested is the value called even if the game swaps it in between.
void kit_timer_tick() {
    if (MIDAStimerCallback f = timer_callbacks.preVr.load()) f();
    if (MIDAStimerCallback f = timer_callbacks.immVr.load()) f();
    if (MIDAStimerCallback f = timer_callbacks.inVr.load()) f();
}

// Fills the stream in blocks. With 16-bit stereo a frame is 4 bytes, so a request for 10000 bytes
// is 2500 frames, rendered as blocks of 1024, 1024 and 452.
void kit_fill(void*, uint8_t* stream, int bytes) {
    const int frame_bytes = kit.format.channels * (kit.format.bits / 8);
    size_t frames = bytes > 0 && frame_bytes > 0 ? static_cast<size_t>(bytes / frame_bytes) : 0;
    uint8_t* out = stream;
    while (frames > 0) {
        const size_t n = frames < kMixBlockFrames ? frames : kMixBlockFrames;
        float* mix = kit.mixBuffer.data();
        // Modules add into the buffer, so the previous block has to be cleared first.
        std::fill(mix, mix + 2 * n, 0.0f);
        for (KitModule& m : kit.modules) {
            if (!m.playing || !m.module) continue;
            module_render_add(*m.module, kit.format.rate, mix, n, m.gain, m.targetGain);
            // The ramp is complete after one block, so the next starts from the target. From here
            // on the module is no longer fresh, and a volume change will ramp.
            m.gain = m.targetGain;
            m.fresh = false;
            // A module that ends by itself only stops counting as playing; it stays loaded and its
            // handle can be played again.
            if (module_finished(*m.module)) m.playing = false;
        }
        // Comes after all modules, because the mixer takes what is in the buffer as the music
        // before it adds effects. It runs without music too, so effects keep advancing.
        mixer_add(kit.mixer, mix, n);
        mix_to_output(mix, n, kit.format.channels, kit.format.bits, out);
        out += n * static_cast<size_t>(frame_bytes);
        frames -= n;
    }
    // A partial frame at the end (never asked for in practice) stays silent.
    const uint8_t silence = kit.format.bits == 8 ? 0x80 : 0;
    std::fill(out, stream + bytes, silence);
}

// Does nothing while no stream is open, since no callback competes for the state then.
void lock_audio() {
    if (kit.audioOpen) audio_lock();
}
void unlock_audio() {
    if (kit.audioOpen) audio_unlock();
}

// Handles are slot numbers plus one, 1 to 8, which leaves 0 for failure. An empty slot gives
// nullptr, but a freed slot's number is handed out again by a later load, so an old handle may
// then name a different module.
KitModule* module_slot(uint32_t handle) {
    if (handle < 1 || handle > static_cast<uint32_t>(kMaxModules)) return nullptr;
    KitModule& m = kit.modules[handle - 1];
    return m.module ? &m : nullptr;
}

// Brings a configuration into a usable range: a rate of 0 or 200000 becomes the default, and 2000
// is raised to 4000.
AudioFormat wanted_format(const SoundConfig& c) {
    AudioFormat f;
    f.rate = c.mixingRate;
    if (f.rate <= 0 || f.rate > 192000) f.rate = kDefaultMixingRate;
    if (f.rate < 4000) f.rate = 4000;
    // Mono needs its bit set and the stereo bit clear; with both or neither the result is stereo.
    // The next line treats 8-bit and 16-bit the same way, in favour of 16.
    f.channels = (c.outputMode & kOutputMono) && !(c.outputMode & kOutputStereo) ? 1 : 2;
    f.bits = (c.outputMode & kOutput8Bit) && !(c.outputMode & kOutput16Bit) ? 8 : 16;
    return f;
}

// The order matters: the timer and the stream stop before the modules and samples they may reach
// are destroyed. Sample and module handles given out earlier are invalid afterwards.
void release_everything() {
    timer_stop();
    timer_callbacks.preVr = nullptr;
    timer_callbacks.immVr = nullptr;
    timer_callbacks.inVr = nullptr;
    if (kit.audioOpen) audio_close();
    kit.audioOpen = false;
    for (KitModule& m : kit.modules) m = KitModule{};
    kit.samples.clear();
    mixer_reset(kit.mixer, kit.format.rate);
    kit.initialized = false;
    kit.deviceInUse = -1;
}

// MIDASstartup's part in the playback: whatever an earlier start left is closed and forgotten.
void reset_playback() {
    if (kit.initialized) release_everything();
    kit = KitState{};
    mixer_reset(kit.mixer, kDefaultMixingRate);
}

// Registered while the program starts, so MIDASstartup resets the playback in every program it is
// linked into, whatever the kit was asked for before MIDASinit (samples and modules load earlier).
struct PlaybackRegistration {
    PlaybackRegistration() { midas_on_startup(reset_playback); }
};
const PlaybackRegistration playback_registration;

}  // namespace

int midas_device_in_use() { return kit.deviceInUse; }

bool midas_output_format(AudioFormat* format) {
    if (!kit.audioOpen) return false;
    *format = kit.format;
    return true;
}

namespace {

// Opens the device's output stream for the mixer; without one, says why in kit.noSound.
void open_output(int device, const SoundDevice& d, const SoundConfig& config,
                 const AudioFormat& wanted) {
    std::string model;
    const std::vector<std::string> models = sound_device_models(device);
    // cardType counts from 1, so 2 picks models[1]; 0 or a number past the list names no model.
    if (config.cardType >= 1 && static_cast<size_t>(config.cardType) <= models.size())
        model = models[static_cast<size_t>(config.cardType) - 1];
    AudioFormat opened{};
    bool ok = audio_open(d.driver, model, wanted, &opened, kit_fill, nullptr);
    // A driver that refuses the chosen model gets a second try without one before the device is
    // given up.
    if (!ok && !model.empty()) ok = audio_open(d.driver, "", wanted, &opened, kit_fill, nullptr);
    if (!ok) {
        const std::string error = audio_open_error();
        kit.noSound = error.empty() ? d.name + " did not open" : error;
        return;
    }
    if (opened.rate > 0 && (opened.channels == 1 || opened.channels == 2) &&
        (opened.bits == 8 || opened.bits == 16)) {
        // The callback may already run: the format it reads is set under the lock.
        audio_lock();
        // The lock is taken directly because lock_audio would skip it: audioOpen is still false
        // until the lines below. The mixer is reset to the rate the device really opened with,
        // which may differ from the wanted one.
        kit.format = opened;
        mixer_reset(kit.mixer, opened.rate);
        kit.audioOpen = true;
        audio_unlock();
    } else {
        // audioOpen was never set, so release_everything would not close this stream later; it has
        // to be closed here.
        audio_close();
        kit.noSound = d.name + " plays no format the mixer makes";
    }
}

}  // namespace

// A second call returns 1 without reading the configuration again; a changed one takes effect only
// after MIDASclose or MIDASstartup.
int MIDASinit() {
    if (!midas_started()) return midas_fail("kit not started");
    if (kit.initialized) return 1;
    const SoundConfig& config = midas_config();
    int device = config.device;
    // A device index this build does not have (a file from another build): detect instead.
    if (device < 0 || device >= sound_device_count()) device = detect_sound_device();
    const SoundDevice& d = sound_devices()[static_cast<size_t>(device)];
    AudioFormat wanted = wanted_format(config);
    kit.format = wanted;
    kit.audioOpen = false;
    kit.noSound.clear();
    if (!d.silent) open_output(device, d, config, wanted);
    if (!kit.audioOpen) {
        // No device after all: the game runs on, silent, with its frame clock.
        mixer_reset(kit.mixer, wanted.rate);
        // The device reported as in use becomes the silent one, while noSound keeps the reason the
        // configured one failed.
        device = no_sound_device();
    }
    kit.deviceInUse = device;
    kit.initialized = true;
    return 1;
}

const std::string& midas_no_sound_reason() { return kit.noSound; }

int MIDASsetTimerCallbacks(uint32_t rate_millihertz, int, MIDAStimerCallback pre_vr,
                           MIDAStimerCallback imm_vr, MIDAStimerCallback in_vr) {
    if (!midas_started()) return midas_fail("kit not started");
    if (rate_millihertz == 0) return midas_fail("timer rate 0");
    // Stored before the timer starts, so the first tick already finds them.
    timer_callbacks.preVr = pre_vr;
    timer_callbacks.immVr = imm_vr;
    timer_callbacks.inVr = in_vr;
    if (!timer_start(rate_millihertz, kit_timer_tick)) return midas_fail("timer did not start");
    return 1;
}

int MIDASopenChannels(int channels) {
    if (!kit.initialized) return midas_fail("kit not initialised");
    lock_audio();
    const bool ok = mixer_open_channels(kit.mixer, channels);
    unlock_audio();
    return ok ? 1 : midas_fail("channel count out of range");
}

int MIDASallocAutoEffectChannels(int channels) {
    if (!kit.initialized) return midas_fail("kit not initialised");
    lock_audio();
    const bool ok = mixer_alloc_auto_channels(kit.mixer, channels);
    unlock_audio();
    return ok ? 1 : midas_fail("more effect channels than open channels");
}

MIDASsample MIDASloadWaveSample(const char* file_name, int loop_sample) {
    if (!midas_started() || !file_name) return midas_fail("kit not started");
    if (kit.samples.size() >= static_cast<size_t>(kMaxSamples))
        return midas_fail("too many samples");
    WavSound wav;
    std::string error;
    if (!read_wav_file(file_name, &wav, &error)) return midas_fail(error);
    auto sample = std::make_unique<MixerSample>();
    const size_t frames = wav.frames();
    sample->data.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        // Stereo is folded to mono by averaging each pair: 1000 and 500 give 750.
        sample->data[i] =
            wav.channels == 2
                ? static_cast<int16_t>((wav.samples[2 * i] + wav.samples[2 * i + 1]) / 2)
                : wav.samples[i];
    }
    sample->loop = loop_sample != 0;
    if (sample->data.empty()) return midas_fail(std::string(file_name) + ": no sample frames");
    // No lock is needed: the callback reaches samples through the mixer's pointers, never through
    // this vector. The handle is the new size, that is index plus one.
    kit.samples.push_back({std::move(sample), file_name});
    return static_cast<MIDASsample>(kit.samples.size());
}

MIDASmodule MIDASloadModule(const char* file_name) {
    if (!midas_started() || !file_name) return midas_fail("kit not started");
    int slot = -1;
    for (int i = 0; i < kMaxModules && slot < 0; ++i)
        if (!kit.modules[i].module) slot = i;
    if (slot < 0) return midas_fail("too many modules");
    std::string error;
    // The file is read before the lock is taken, so a slow load does not hold up the audio
    // callback.
    ModulePtr module = module_load_file(file_name, &error);
    if (!module) {
        kit_log_module(ModuleEvent::kLoadFailed, file_name, 0);
        return midas_fail(error);
    }
    KitModule& m = kit.modules[slot];
    lock_audio();
    m.module = std::move(module);
    m.fileName = file_name;
    m.playing = false;
    unlock_audio();
    kit_log_module(ModuleEvent::kLoad, m.fileName, m.volume);
    return static_cast<MIDASmodule>(slot + 1);
}

// The play handle is the module handle itself. Other modules are left playing, and a restart
// returns the volume to full.
MIDASmodulePlayHandle MIDASplayModule(MIDASmodule module, int loop) {
    KitModule* m = module_slot(module);
    if (!m) return midas_fail("no such module");
    lock_audio();
    module_start(*m->module, loop != 0);
    m->volume = kFullVolume;
    m->gain = m->targetGain = 1.0f;
    m->fresh = true;
    // A silent kit never renders: the module only counts as playing.
    m->playing = true;
    unlock_audio();
    kit_log_module(ModuleEvent::kPlay, m->fileName, m->volume);
    return module;
}

int MIDASsetMusicVolume(MIDASmodulePlayHandle handle, unsigned volume) {
    KitModule* m = module_slot(handle);
    if (!m) return midas_fail("no such module");
    const unsigned v = volume > kFullVolume ? kFullVolume : volume;
    lock_audio();
    m->volume = v;
    // Volume 32 gives gain 0.5; anything above 64 was cut to 64, gain 1.0.
    m->targetGain = static_cast<float>(v) / static_cast<float>(kFullVolume);
    // Before the first block there is no sound to ramp from, so a volume set right after
    // MIDASplayModule applies from the first frame.
    if (m->fresh) m->gain = m->targetGain;
    unlock_audio();
    kit_log_module(ModuleEvent::kVolume, m->fileName, v);
    return 1;
}

int MIDASstopModule(MIDASmodulePlayHandle handle) {
    KitModule* m = module_slot(handle);
    if (!m) return midas_fail("no such module");
    lock_audio();
    m->playing = false;
    unlock_audio();
    kit_log_module(ModuleEvent::kStop, m->fileName, m->volume);
    return 1;
}

int MIDASfreeModule(MIDASmodule module) {
    KitModule* m = module_slot(module);
    if (!m) return midas_fail("no such module");
    // Takes the module out of the slot under the lock and destroys it when the function returns,
    // after the unlock, so the callback does not wait for the freeing.
    ModulePtr released;
    const std::string name = m->fileName;
    const unsigned volume = m->volume;
    lock_audio();
    released = std::move(m->module);
    *m = KitModule{};
    unlock_audio();
    kit_log_module(ModuleEvent::kFree, name, volume);
    return 1;
}

MIDASsamplePlayHandle MIDASplaySample(MIDASsample sample, unsigned channel, int priority,
                                      unsigned rate, unsigned volume, int panning) {
    // Logged before the checks, so refused calls appear in the log too.
    kit_log_sample(SamplePlayRecord{sample, channel, priority, rate, volume, panning});
    if (!kit.initialized) return midas_fail("kit not initialised");
    if (sample < 1 || sample > kit.samples.size()) return midas_fail("no such sample");
    const MixerSample* s = kit.samples[sample - 1].sample.get();
    int used = -1;
    if (kit.audioOpen) {
        audio_lock();
        used = mixer_play(kit.mixer, s, channel, priority, rate, volume, panning);
        audio_unlock();
    } else {
        // Nothing is mixed, but the channel choice still answers as it would.
        used = mixer_play(kit.mixer, s, channel, priority, rate, volume, panning);
        // With nothing rendered, a started sample would never reach its end and would hold its
        // channel, so it is stopped at once.
        mixer_stop_channel(kit.mixer, used);
    }
    if (used < 0) return midas_fail("no channel free for the sample");
    // Channel 0 becomes handle 1, because 0 means not playing.
    return static_cast<MIDASsamplePlayHandle>(used + 1);
}

int MIDASclose() {
    release_everything();
    midas_mark_closed();
    return 1;
}

std::string kit_sample_file(MIDASsample sample) {
    if (sample < 1 || sample > kit.samples.size()) return {};
    return kit.samples[sample - 1].fileName;
}

// With several modules playing, the lowest slot answers, here and in kit_music_volume.
std::string kit_playing_module_file() {
    for (const KitModule& m : kit.modules)
        if (m.module && m.playing) return m.fileName;
    return {};
}

unsigned kit_music_volume() {
    for (const KitModule& m : kit.modules)
        if (m.module && m.playing) return m.volume;
    return 0;
}
