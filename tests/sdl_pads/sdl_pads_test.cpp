// The SDL backend's pads, driven through SDL's virtual joystick: no display and no device needed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "platform/platform.h"

namespace {

using PadChange = std::tuple<int, int, bool>;  // slot, control, down
// Filled by log_pad while idle() runs. The test empties it before a new stage, so a comparison
// sees that stage's changes alone.
std::vector<PadChange> changes;

void log_pad(int slot, int control, bool down) { changes.emplace_back(slot, control, down); }

// A few turns of the layer: the events SDL queued reach the routine.
void turns() {
    for (int i = 0; i < 5; ++i) idle();
}

// Returns SDL's device index, or a negative number on failure. The index can shift when another
// device goes away, so the test opens the joystick at once and keeps the handle.
int attach_pad() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    return SDL_JoystickAttachVirtualEx(&desc);
}

TEST(SdlPads, PadsPluggedInWhileRunningWorkAtOnceAndLetGoWhenPulledOut) {
    // These have to be set before platform_init: the dummy driver needs no display, and a leftover
    // QZ_PLATFORM could select the headless platform.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    unsetenv("QZ_PLATFORM");
    unsetenv("QZ_SCRIPT");
    ASSERT_TRUE(platform_init());
    ASSERT_FALSE(platform_is_headless());
    pad_set_routine(log_pad);
    changes.clear();

    int first = attach_pad();
    ASSERT_GE(first, 0) << SDL_GetError();
    turns();
    SDL_Joystick* one = SDL_JoystickOpen(first);
    ASSERT_NE(one, nullptr);
    int second = attach_pad();
    ASSERT_GE(second, 0) << SDL_GetError();
    turns();
    SDL_Joystick* two = SDL_JoystickOpen(second);
    ASSERT_NE(two, nullptr);
    // The instance ID stays with the device while indexes move, so it is what finds this pad again
    // for detaching.
    SDL_JoystickID two_id = SDL_JoystickInstanceID(two);

    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(two, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    // Up is negative on this axis, and -30000 is near its end at -32768, so the stick has to count
    // as a pressed control.
    SDL_JoystickSetVirtualAxis(two, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    turns();
    std::vector<PadChange> pressed = changes;
    std::sort(pressed.begin(), pressed.end());  // SDL's order within a turn is its own
    ASSERT_EQ(pressed, (std::vector<PadChange>{
                           {0, kPadA, true}, {1, kPadLeft, true}, {1, kPadLeftStickUp, true}}));
    changes.clear();
    SDL_JoystickSetVirtualButton(one, SDL_CONTROLLER_BUTTON_A, 0);
    turns();
    ASSERT_EQ(changes, (std::vector<PadChange>{{0, kPadA, false}}));

    // Pad 2 pulled out: what it held goes up.
    changes.clear();
    SDL_JoystickClose(two);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == two_id) SDL_JoystickDetachVirtual(i);
    turns();
    // The test never let go of these controls, so the two releases must come from the layer
    // itself.
    std::vector<PadChange> released = changes;
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released,
              (std::vector<PadChange>{{1, kPadLeft, false}, {1, kPadLeftStickUp, false}}));

    SDL_JoystickClose(one);
    pad_set_routine(nullptr);
    platform_shutdown();
}

}  // namespace
