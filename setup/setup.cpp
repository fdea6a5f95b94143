// The sound set-up program: the kit's configuration dialog, then SOUND.CFG in the current
// directory. Every failure ends it with nothing written; the exit status tells a script whether a
// configuration was saved.
#include <cstdio>

#include "platform/platform.h"
#include "sound/config/kit_config.h"
#include "sound/kit/kit_start.h"

int main() {
    // Text mode only: no display needed, so it runs on a console or over ssh too.
    platform_set_text_only(true);
    if (!platform_init()) return 1;
    if (!MIDASstartup()) platform_exit(1);
    if (!MIDASconfig()) platform_exit(1);
    video_bios_set_mode(3);
    if (!MIDASsaveConfig("SOUND.CFG")) platform_exit(1);
    std::printf("Configuration saved !\n");
    std::fflush(stdout);
    platform_exit(0);
}
