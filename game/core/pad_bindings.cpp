/*
 * Keeps the pad controls in memory and in the port's settings file, which also holds other
 * settings. Loading copies the file's codes into pad_bindings and remembers them in on_disk;
 * saving compares the two and writes only when they differ. The table of member pointers ties each
 * slot number in the file to a field of KeyBindings, so its order must not change.
 */
#include "game/core/pad_bindings.h"

#include <cerrno>

#include "game/core/options.h"
#include "platform/dos_files.h"
#include "platform/port_settings.h"

PadBindings pad_bindings;

namespace {

// As last read from or written to the file: saving when nothing changed would write the file for
// every visit to the options.
PadBindings on_disk;

// The options file's slot order.
constexpr int32_t KeyBindings::*kSlots[kPadBindingSlots] = {
    &KeyBindings::turn_ccw, &KeyBindings::turn_cw, &KeyBindings::forward,
    &KeyBindings::backward, &KeyBindings::fire,    &KeyBindings::change_weapon,
    &KeyBindings::strafe};

void from_codes(const int* codes, KeyBindings* into) {
    for (int slot = 0; slot < kPadBindingSlots; ++slot) into->*kSlots[slot] = codes[slot];
}

void to_codes(const KeyBindings& from, int* codes) {
    for (int slot = 0; slot < kPadBindingSlots; ++slot) {
        const int32_t code = from.*kSlots[slot];
        // A code outside the pad range is stored as 0, the unbound value.
        codes[slot] = code >= kFirstPadCode && code <= kLastPadCode ? code : 0;
    }
}

bool same(const KeyBindings& a, const KeyBindings& b) {
    for (int slot = 0; slot < kPadBindingSlots; ++slot)
        if (a.*kSlots[slot] != b.*kSlots[slot]) return false;
    return true;
}

}  // namespace

void reset_pad_bindings() { pad_bindings = on_disk = PadBindings(); }

void load_pad_bindings() {
    const PortSettings settings = load_port_settings(std::string(kPortSettingsFile));
    from_codes(settings.padKeys[0], &pad_bindings.keys1);
    from_codes(settings.padKeys[1], &pad_bindings.keys2);
    on_disk = pad_bindings;
}

bool save_pad_bindings() {
    if (same(pad_bindings.keys1, on_disk.keys1) && same(pad_bindings.keys2, on_disk.keys2))
        return true;
    const std::string path = std::string(kPortSettingsFile);
    // Read afresh just before writing, so the other settings go back as the file now has them, not
    // as they were at start-up.
    PortSettings settings = load_port_settings(path);
    to_codes(pad_bindings.keys1, settings.padKeys[0]);
    to_codes(pad_bindings.keys2, settings.padKeys[1]);
    const std::string text = format_port_settings(settings);
    errno = 0;
    if (!write_file_whole(path, text.data(), text.size())) return false;
    // Updated only after a successful write; after a failure the sets still differ and the next
    // save tries again.
    on_disk = pad_bindings;
    return true;
}

KeyBindings* pad_bindings_beside(const KeyBindings* keys) {
    // Compares addresses, not contents: a pointer to a copy of keys2 would get the first player's
    // pad set.
    return keys == &options.keys2 ? &pad_bindings.keys2 : &pad_bindings.keys1;
}
