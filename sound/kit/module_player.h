// Music modules (S3M and whatever else libopenmpt reads), rendered into the kit's float mix.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct LoadedModule;

struct ModuleDeleter {
    void operator()(LoadedModule* module) const;
};
using ModulePtr = std::unique_ptr<LoadedModule, ModuleDeleter>;

// nullptr with a one-line reason on failure (missing file, not a module, too large).
ModulePtr module_load_file(const std::string& dos_name, std::string* error);
ModulePtr module_load_memory(const void* data, size_t size, std::string* error);

constexpr size_t kModuleMaxFileBytes = 32u * 1024u * 1024u;

// Rewinds; loop = true repeats forever, else the song ends after one pass.
void module_start(LoadedModule& module, bool loop);
bool module_finished(const LoadedModule& module);
double module_duration_seconds(const LoadedModule& module);
int module_channel_count(const LoadedModule& module);

// Renders `frames` stereo frames at `rate` and adds them into `stereo` (L, R; full scale 1.0),
// the gain moving linearly from gain_from to gain_to across the block so a volume change does not
// click. Returns the frames rendered (fewer once a song that does not loop has ended).
size_t module_render_add(LoadedModule& module, int rate, float* stereo, size_t frames,
                         float gain_from, float gain_to);
