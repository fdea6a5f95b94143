// A music module through the kit's loader, then a few hundred frames played.
#include <cstdint>
#include <string>
#include <vector>

#include "sound/kit/module_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    ModulePtr module = module_load_memory(data, size, &error);
    if (!module) return 0;
    module_start(*module, false);
    std::vector<float> stereo(2 * 256);
    module_render_add(*module, 22050, stereo.data(), 256, 1.0f, 1.0f);
    return 0;
}
