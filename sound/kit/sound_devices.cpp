/*
 * Builds the list of sound devices once, keeps it in device_list, and answers the other queries by
 * index into it. Model names are fetched from a driver at the first request for that device and
 * cached beside the list. The silent device closes the list, so detection and the "No Sound" index
 * can rely on it being there.
 */
#include "sound/kit/sound_devices.h"

#include <optional>

#include "platform/platform.h"
#include "sound/kit/sound_config.h"

namespace {

struct DeviceListState {
    // An unset value means not built yet. `models` runs parallel to this list, one slot for each
    // device.
    std::optional<std::vector<SoundDevice>> devices;
    // Asking a driver for its devices starts it: once per device is enough.
    std::vector<std::optional<std::vector<std::string>>> models;
};
DeviceListState device_list;

struct DriverTitle {
    const char* driver;
    const char* title;
};
constexpr DriverTitle kDriverTitles[] = {
    {"pipewire", "PipeWire"},
    {"pulseaudio", "PulseAudio"},
    {"alsa", "ALSA"},
    {"jack", "JACK Audio Connection Kit"},
    {"sndio", "sndio"},
    {"dsp", "Open Sound System (/dev/dsp)"},
    {"netbsd", "NetBSD audio"},
    {"nas", "Network Audio System"},
    {"esd", "Enlightened Sound Daemon"},
    {"arts", "aRts sound server"},
    {"fusionsound", "FusionSound"},
    {"qsa", "QNX Sound Architecture"},
    {"coreaudio", "Core Audio"},
    {"wasapi", "Windows Audio Session API"},
    {"directsound", "DirectSound"},
    {"winmm", "Windows Multimedia"},
};

// A driver without an entry in the table is shown under its own name.
std::string driver_title(const std::string& driver) {
    for (const DriverTitle& t : kDriverTitles)
        if (driver == t.driver) return t.title;
    return driver;
}

// Cuts by bytes, not by displayed characters.
std::string clip(std::string s, size_t width) {
    if (s.size() > width) s.resize(width);
    return s;
}

}  // namespace

const std::vector<SoundDevice>& sound_devices() {
    if (!device_list.devices) {
        std::vector<SoundDevice> list;
        for (const std::string& driver : audio_driver_names()) {
            // "dummy" is what "No Sound" already is; "disk" writes a file nobody asked for.
            if (driver == "dummy" || driver == "disk" || driver.empty()) continue;
            list.push_back({clip(driver_title(driver), 46), driver, false});
        }
        list.push_back({"No Sound", "", true});
        // The slots must match the list in number, since sound_device_models indexes both with the
        // same value.
        device_list.models.assign(list.size(), std::nullopt);
        device_list.devices = std::move(list);
    }
    return *device_list.devices;
}

// References obtained earlier from sound_devices() are invalid after this.
void sound_devices_reset() { device_list = DeviceListState{}; }

int sound_device_count() { return static_cast<int>(sound_devices().size()); }

int no_sound_device() { return sound_device_count() - 1; }

std::vector<std::string> sound_device_models(int device) {
    if (device < 0 || device >= sound_device_count()) return {};
    const SoundDevice& d = sound_devices()[static_cast<size_t>(device)];
    if (d.silent) return {};
    std::optional<std::vector<std::string>>& models =
        device_list.models[static_cast<size_t>(device)];
    // An unset slot differs from an empty list: a driver that named no devices is not asked again.
    if (!models) models = audio_device_names(d.driver);
    return *models;
}

std::vector<int> sound_device_output_modes(int device) {
    if (device < 0 || device >= sound_device_count()) return {};
    if (sound_devices()[static_cast<size_t>(device)].silent) return {kOutput16Bit | kOutputStereo};
    return {kOutput8Bit | kOutputMono, kOutput8Bit | kOutputStereo, kOutput16Bit | kOutputMono,
            kOutput16Bit | kOutputStereo};
}

int detect_sound_device() {
    const std::vector<SoundDevice>& list = sound_devices();
    for (size_t i = 0; i < list.size(); ++i) {
        // The silent test comes first, so the empty driver name is not probed. It also makes the
        // loop stop at the last entry at the latest.
        if (list[i].silent || audio_driver_works(list[i].driver)) return static_cast<int>(i);
    }
    return no_sound_device();
}

std::string sound_card_label(int device, int card_type) {
    if (device < 0 || device >= sound_device_count()) return "Autodetect";
    std::string label = sound_devices()[static_cast<size_t>(device)].name;
    // Card types count from 1, so 2 selects models[1]. With -1, 0 or a number past the end the
    // label stays the bare device name.
    if (card_type >= 1) {
        const std::vector<std::string> models = sound_device_models(device);
        if (static_cast<size_t>(card_type) <= models.size())
            label += ": " + models[static_cast<size_t>(card_type) - 1];
    }
    return clip(label, 46);
}
