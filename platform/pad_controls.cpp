// The names of the pads' controls, and what a stick's or trigger's position means as controls.
#include <iterator>
#include <string>

#include "platform/backend.h"

namespace {

// Short enough for the define-keys screen's column ("pad 1 rs right").
constexpr const char* kControlNames[kPadControls] = {
    "a",        "b",        "x",        "y",        "back",     "guide", "start",   "ls click",
    "rs click", "lb",       "rb",       "up",       "down",     "left",  "right",   "misc",
    "paddle 1", "paddle 2", "paddle 3", "paddle 4", "touchpad", "ls up", "ls down", "ls left",
    "ls right", "rs up",    "rs down",  "rs left",  "rs right", "lt",    "rt",
};

}  // namespace

const char* pad_control_name(int control) {
    return control >= 0 && control < kPadControls ? kControlNames[control] : "";
}

int pad_control_from_name(const std::string& name) {
    for (int control = 0; control < kPadControls; ++control)
        if (name == kControlNames[control]) return control;
    return -1;
}

namespace {

// A stick direction is held past a quarter of the way and let go under a sixth, so that a
// thumb resting near the edge of the dead zone does not chatter.
constexpr int kStickPress = 8192;
constexpr int kStickRelease = 5461;
constexpr int kTriggerPress = 16384;
constexpr int kTriggerRelease = 8192;

struct AxisControls {
    int negative, positive;  // -1: none
    bool trigger;
};

constexpr AxisControls kAxes[] = {
    {kPadLeftStickLeft, kPadLeftStickRight, false},
    {kPadLeftStickUp, kPadLeftStickDown, false},  // down is positive
    {kPadRightStickLeft, kPadRightStickRight, false},
    {kPadRightStickUp, kPadRightStickDown, false},
    {-1, kPadLeftTrigger, true},
    {-1, kPadRightTrigger, true},
};

struct PadState {
    PadRoutine routine = nullptr;
    bool held[kPadSlots][kPadControls] = {};
};

PadState pads;

void set_direction(int slot, int control, int amount, bool trigger) {
    if (control < 0) return;
    bool held = pads.held[slot][control];
    int threshold =
        trigger ? (held ? kTriggerRelease : kTriggerPress) : (held ? kStickRelease : kStickPress);
    platform_pad_control(slot, control, amount >= threshold);
}

}  // namespace

PadRoutine pad_set_routine(PadRoutine routine) {
    PadRoutine previous = pads.routine;
    pads.routine = routine;
    return previous;
}

void platform_pad_control(int slot, int control, bool down) {
    if (slot < 0 || slot >= kPadSlots || control < 0 || control >= kPadControls) return;
    if (pads.held[slot][control] == down) return;
    pads.held[slot][control] = down;
    if (pads.routine) pads.routine(slot, control, down);
}

void platform_pad_axis(int slot, PadAxis axis, int value) {
    int index = static_cast<int>(axis);
    if (slot < 0 || slot >= kPadSlots || index < 0 || index >= static_cast<int>(std::size(kAxes)))
        return;
    const AxisControls& controls = kAxes[index];
    set_direction(slot, controls.negative, -value, controls.trigger);
    set_direction(slot, controls.positive, value, controls.trigger);
}

void platform_pad_removed(int slot) {
    if (slot < 0 || slot >= kPadSlots) return;
    for (int control = 0; control < kPadControls; ++control)
        platform_pad_control(slot, control, false);
}

void forget_pad_controls() {
    for (auto& slot : pads.held)
        for (bool& held : slot) held = false;
}
