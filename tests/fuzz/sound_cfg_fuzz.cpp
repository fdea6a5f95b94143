// SOUND.CFG as the kit takes it: parsed, then the kit brought up with it on the headless platform.
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"
#include "sound/kit/midas.h"
#include "sound/kit/sound_config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("QZ_PLATFORM", "headless", 1);
    platform_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SoundConfig config;
    if (!parse_sound_config(data, size, &config)) return 0;
    if (!MIDASstartup()) return 0;
    midas_config() = config;
    MIDASinit();
    MIDASclose();
    return 0;
}
