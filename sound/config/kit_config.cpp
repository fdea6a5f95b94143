/*
 * Runs the dialog on a copy of the kit's configuration, so a cancel leaves the original as it was,
 * even when a device was detected for the copy.
 */
#include "sound/config/kit_config.h"

#include "sound/config/config_dialog.h"
#include "sound/kit/kit_start.h"
#include "sound/kit/sound_config.h"
#include "sound/kit/sound_devices.h"

int MIDASconfig() {
    if (!midas_started()) return 0;
    SoundConfig c = midas_config();
    if (c.device < 0 || c.device >= sound_device_count()) {
        c.device = detect_sound_device();
        c.cardType = -1;
    }
    if (!config_dialog_run(&c)) return 0;
    midas_config() = c;
    return 1;
}
