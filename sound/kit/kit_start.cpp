/*
 * Holds the kit's one start state: the started flag, the configuration and the last error.
 * MIDASstartup runs the playback's hook, if one is registered, and then resets all three, so a
 * configuration loaded before it is lost.
 */
#include "sound/kit/kit_start.h"

#include "sound/kit/sound_config.h"
#include "sound/kit/sound_devices.h"

namespace {

struct KitStart {
    bool started = false;
    SoundConfig config;
    // A later success does not clear it; only a new start does.
    std::string lastError;
};
KitStart start;

// Zero before any constructor runs, so the playback may register from its own static start-up.
constinit MidasReset playback_reset = nullptr;

}  // namespace

int MIDASstartup() {
    if (playback_reset) playback_reset();
    start = KitStart{};
    sound_devices_reset();
    // Set after the reset above, which would otherwise wipe these defaults.
    start.config.mixingRate = kDefaultMixingRate;
    start.config.outputMode = kOutput16Bit | kOutputStereo;
    start.started = true;
    return 1;
}

SoundConfig& midas_config() { return start.config; }

bool midas_started() { return start.started; }

const char* midas_last_error() { return start.lastError.c_str(); }

// Returning 0 lets a caller record the reason and fail in one statement.
int midas_fail(std::string message) {
    start.lastError = std::move(message);
    return 0;
}

void midas_mark_closed() { start.started = false; }

void midas_on_startup(MidasReset reset) { playback_reset = reset; }

int MIDASloadConfig(const char* file_name) {
    // Read into a local, so a failed load leaves the present configuration alone.
    SoundConfig c;
    if (!file_name || !read_sound_config(file_name, &c))
        return midas_fail(std::string(file_name ? file_name : "") +
                          ": missing or shorter than 28 bytes");
    start.config = c;
    return 1;
}

int MIDASsaveConfig(const char* file_name) {
    if (!file_name || !write_sound_config(file_name, start.config))
        return midas_fail(std::string(file_name ? file_name : "") + ": cannot write");
    return 1;
}
