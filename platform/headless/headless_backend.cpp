// The backend of tests and benchmarks: no window, no devices, a virtual clock that moves only
// when the game waits, so that every run with the same input is the same run.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/dos_files.h"
#include "platform/timer_schedule.h"
#include "platform/typematic.h"
#include "platform/wav_file_writer.h"

namespace {

// The drivers of the SDL build players run, so that a configuration made headless is valid there.
const std::vector<std::string> kDriverNames = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp"};

class HeadlessBackend : public Backend {
public:
    bool start(std::string*) override {
        const char* out = std::getenv("QZ_AUDIO_OUT");
        if (out && *out) audioOutPath_ = out;
        // A machine whose sound device will not open, for the tests of what the game says then.
        const char* refused = std::getenv("QZ_AUDIO_REFUSED");
        if (refused && *refused) audioRefused_ = refused;
        return true;
    }

    void stop() override {
        audio_close();
        if (!audioOutPath_.empty() && recordedFormat_.rate != 0) {
            std::vector<uint8_t> file = encode_wav_file(recordedFormat_, recorded_);
            if (!write_file_whole(audioOutPath_, file.data(), file.size()))
                std::fprintf(stderr, "QZ_AUDIO_OUT: cannot write %s\n", audioOutPath_.c_str());
            recordedFormat_ = {};
        }
    }

    int64_t now_us() override { return now_; }
    void pump() override {}

    int64_t next_due_us() override { return timer_schedule_next_us(timer_); }

    void wait_until(int64_t deadline_us, bool) override {
        if (deadline_us > now_ && deadline_us != kNever) now_ = deadline_us;
        render_audio();
        // Virtual time never oversleeps: every tick fires, however many fell due.
        timer_schedule_run(timer_, now_, kNever);
    }

    void present() override {}
    void set_mode(int) override {}
    TimeOfDay local_time() override { return {0, 0, 0, 0}; }

    bool timer_start(uint32_t rate_millihertz, TimerCallback callback) override {
        timer_schedule_start(timer_, now_, rate_millihertz, callback);
        return true;
    }

    void timer_stop() override { timer_schedule_stop(timer_); }

    std::vector<std::string> audio_driver_names() override { return kDriverNames; }

    bool audio_driver_works(const std::string& driver) override { return known_driver(driver); }

    std::vector<std::string> audio_device_names(const std::string&) override { return {}; }

    bool audio_open(const std::string& driver, const std::string& device, const AudioFormat& wanted,
                    AudioFormat* opened, AudioFill fill, void* user) override {
        if (!audioRefused_.empty()) return false;
        if (!driver.empty() && !known_driver(driver)) return false;
        if (!device.empty()) return false;  // only the default device exists here
        format_ = wanted;
        fill_ = fill;
        user_ = user;
        framesDone_ = now_ * format_.rate / 1000000;
        if (opened) *opened = format_;
        if (!audioOutPath_.empty() && recordedFormat_.rate == 0) recordedFormat_ = format_;
        return true;
    }

    std::string audio_error() const override { return audioRefused_; }

    void audio_close() override {
        if (!fill_) return;
        render_audio();
        fill_ = nullptr;
    }

    void audio_lock() override {}
    void audio_unlock() override {}
    void report_failure(const char*) override {}

private:
    static bool known_driver(const std::string& driver) {
        for (const std::string& name : kDriverNames)
            if (name == driver) return true;
        return false;
    }

    // Mixes the virtual time passed since the last call, into the record when one is kept.
    void render_audio() {
        if (!fill_ || audioOutPath_.empty()) return;
        int64_t target = now_ * format_.rate / 1000000;
        int block = format_.channels * format_.bits / 8;
        bool keep = recordedFormat_.rate == format_.rate && recordedFormat_.bits == format_.bits &&
                    recordedFormat_.channels == format_.channels;
        while (framesDone_ < target) {
            int frames = static_cast<int>(std::min<int64_t>(target - framesDone_, 4096));
            chunk_.assign(static_cast<size_t>(frames) * block, format_.bits == 8 ? 0x80 : 0);
            fill_(user_, chunk_.data(), frames * block);
            if (keep) recorded_.insert(recorded_.end(), chunk_.begin(), chunk_.end());
            framesDone_ += frames;
        }
    }

    int64_t now_ = 0;
    TimerSchedule timer_;
    std::string audioOutPath_;
    std::string audioRefused_;  // QZ_AUDIO_REFUSED: every audio_open fails with this reason
    AudioFormat format_{};
    AudioFormat recordedFormat_{};
    AudioFill fill_ = nullptr;
    void* user_ = nullptr;
    int64_t framesDone_ = 0;
    std::vector<uint8_t> chunk_;
    std::vector<uint8_t> recorded_;
};

}  // namespace

Backend* make_headless_backend() { return new HeadlessBackend(); }
