// What reached the sound kit, for tests and inspection: every MIDASplaySample call and every
// change of the music. Bounded: when full, the older half is dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sound/kit/midas.h"

struct SamplePlayRecord {
    MIDASsample sample;
    unsigned channel;
    int priority;
    unsigned rate;
    unsigned volume;
    int panning;
};

// kLoadFailed: MIDASloadModule was asked for the file and returned 0.
enum class ModuleEvent { kLoad, kPlay, kVolume, kStop, kFree, kLoadFailed };

struct ModuleRecord {
    ModuleEvent event;
    std::string
        fileName;     // as the game named it ("music\menu.s3m"); empty if the handle was unknown
    unsigned volume;  // the music volume after the event
};

constexpr size_t kKitLogCapacity = 4096;

const std::vector<SamplePlayRecord>& kit_sample_log();
const std::vector<ModuleRecord>& kit_module_log();
void kit_log_clear();

void kit_log_sample(const SamplePlayRecord& record);
void kit_log_module(ModuleEvent event, const std::string& file_name, unsigned volume);

// The file a loaded sample came from ("wavs\klik.wav"), empty for an unknown handle.
std::string kit_sample_file(MIDASsample sample);
// The file of the module playing now, empty when none plays; its volume 0..63.
std::string kit_playing_module_file();
unsigned kit_music_volume();
