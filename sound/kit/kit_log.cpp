/*
 * Keeps the latest sample and module events in two lists, oldest first. Readers get references to
 * the live lists, so a later record can move or drop what they point at, and nothing here locks.
 */
#include "sound/kit/kit_log.h"

namespace {

struct KitLog {
    std::vector<SamplePlayRecord> samples;
    std::vector<ModuleRecord> modules;
};
KitLog kit_log;

template <typename T>
void push_bounded(std::vector<T>& log, T record) {
    // At 4096 records the oldest 2048 go at once, so the rest are shifted once in 2048 calls
    // rather than at each one.
    if (log.size() >= kKitLogCapacity) log.erase(log.begin(), log.begin() + kKitLogCapacity / 2);
    log.push_back(std::move(record));
}

}  // namespace

const std::vector<SamplePlayRecord>& kit_sample_log() { return kit_log.samples; }
const std::vector<ModuleRecord>& kit_module_log() { return kit_log.modules; }

void kit_log_clear() {
    kit_log.samples.clear();
    kit_log.modules.clear();
}

void kit_log_sample(const SamplePlayRecord& record) {
    // Takes all the room at the first sample, so later ones never make the list grow.
    if (kit_log.samples.capacity() == 0) kit_log.samples.reserve(kKitLogCapacity);
    push_bounded(kit_log.samples, record);
}

void kit_log_module(ModuleEvent event, const std::string& file_name, unsigned volume) {
    push_bounded(kit_log.modules, ModuleRecord{event, file_name, volume});
}
