/*
 * Loads a music module through libopenmpt and adds its sound to the caller's float mix. Both
 * loaders end in module_load_memory, which returns an owning pointer or a reason; module_start
 * then sets looping and rewinds, and module_render_add is called block after block. The finished
 * flag links them: rendering sets it when the song yields too few frames, and only module_start
 * clears it.
 */
#include "sound/kit/module_player.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

#include "platform/platform.h"

// scratch is sized once at load for one chunk of stereo frames, so rendering does not resize it.
struct LoadedModule {
    std::unique_ptr<openmpt::module> module;
    std::vector<float> scratch;
    bool finished = false;
};

namespace {

constexpr size_t kRenderChunk = 1024;

}  // namespace

// Defined here because delete needs the complete type, which the header only declares.
void ModuleDeleter::operator()(LoadedModule* module) const { delete module; }

ModulePtr module_load_memory(const void* data, size_t size, std::string* error) {
    if (size > kModuleMaxFileBytes) {
        if (error) *error = "file too large for a module";
        return nullptr;
    }
    try {
        // libopenmpt's warnings about a file's oddities are no concern of the player.
        std::ostringstream quiet;
        // Owned before parsing starts, so an exception from libopenmpt frees the half-built
        // object.
        ModulePtr loaded(new LoadedModule);
        loaded->module = std::make_unique<openmpt::module>(data, size, quiet);
        loaded->scratch.resize(2 * kRenderChunk);
        return loaded;
    } catch (const std::exception& e) {
        if (error) *error = std::string("not a module: ") + e.what();
    } catch (...) {
        if (error) *error = "not a module";
    }
    return nullptr;
}

ModulePtr module_load_file(const std::string& dos_name, std::string* error) {
    std::vector<uint8_t> bytes;
    const FileRead read = dos_read_file(dos_name, kModuleMaxFileBytes, &bytes);
    std::string reason;
    ModulePtr module;
    if (read == FileRead::kMissing)
        reason = "cannot open";
    else if (read == FileRead::kTooLarge)
        reason = "file too large for a module";
    else
        module = module_load_memory(bytes.data(), bytes.size(), &reason);
    if (!module && error) *error = dos_name + ": " + reason;
    return module;
}

void module_start(LoadedModule& m, bool loop) {
    try {
        m.module->set_repeat_count(loop ? -1 : 0);
        // With "stop", reads past the end return no frames, which is how module_render_add notices
        // the end.
        m.module->ctl_set_text("play.at_end", "stop");
        m.module->set_position_seconds(0.0);
    } catch (...) {}
    m.finished = false;
}

bool module_finished(const LoadedModule& m) { return m.finished; }

double module_duration_seconds(const LoadedModule& m) { return m.module->get_duration_seconds(); }

int module_channel_count(const LoadedModule& m) { return m.module->get_num_channels(); }

size_t module_render_add(LoadedModule& m, int rate, float* stereo, size_t frames, float gain_from,
                         float gain_to) {
    if (m.finished) return 0;
    size_t done = 0;
    // The slope divides by the full count, so gain_to is reached one frame after the block, where
    // the next one starts. From 0 to 1 over 4 frames gives 0, 0.25, 0.5, 0.75.
    const float slope = frames > 0 ? (gain_to - gain_from) / static_cast<float>(frames) : 0.0f;
    while (done < frames) {
        // A block of 2500 frames is read as 1024, 1024 and 452; done + i keeps the gain ramp
        // continuous across them.
        const size_t want = frames - done < kRenderChunk ? frames - done : kRenderChunk;
        size_t got = 0;
        try {
            got = m.module->read_interleaved_stereo(rate, want, m.scratch.data());
        } catch (...) {
            got = 0;
        }
        for (size_t i = 0; i < got; ++i) {
            const float g = gain_from + slope * static_cast<float>(done + i);
            stereo[2 * (done + i)] += m.scratch[2 * i] * g;
            stereo[2 * (done + i) + 1] += m.scratch[2 * i + 1] * g;
        }
        done += got;
        // A failed read counts as zero frames and so ends the song too, even a looping one. The
        // rest of the block keeps what it already held.
        if (got < want) {
            m.finished = true;
            break;
        }
    }
    return done;
}
