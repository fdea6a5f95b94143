/*
 * Checks how gamepad input turns into presses and releases of numbered controls. run_with_pads
 * clears the shared log, installs log_pad once the layer is up and plays a script, and the tests
 * then compare the log with an exact list. Input comes either from script commands or from direct
 * calls to platform_pad_axis.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "tests/platform/headless_fixture.h"

namespace {

using PadChange = std::tuple<int, int, bool>;  // slot, control, down
std::vector<PadChange> changes;

void log_pad(int slot, int control, bool down) { changes.emplace_back(slot, control, down); }

HeadlessRun run_with_pads(const std::string& script, const std::function<void()>& during = {}) {
    changes.clear();
    return run_headless(script, [during] {
        pad_set_routine(log_pad);
        if (during) during();
    });
}

TEST(Pads, StickDirectionsPastTheDeadZoneWithoutChatter) {
    run_with_pads("", [] {
        // The first value, 4000, stays inside the dead zone and logs nothing. Between 7000 and
        // 5000 the held direction lets go, below the point where it would be pressed.
        const int moves[] = {4000, 9000, 7000, 5000, -9000, 0, 20000, 0};
        for (int value : moves) platform_pad_axis(1, PadAxis::LeftX, value);
        platform_pad_axis(0, PadAxis::LeftY, -32768);        // up is negative
        platform_pad_axis(0, PadAxis::RightTrigger, 12000);  // not far enough
        platform_pad_axis(0, PadAxis::RightTrigger, 30000);
        // The left stick and the trigger are still held, so the routine is removed before the end
        // of the run can add their releases to the log.
        pad_set_routine(nullptr);
    });
    const std::vector<PadChange> expected = {
        {1, kPadLeftStickRight, true},   // 9000 is past the dead zone; 7000 keeps it held
        {1, kPadLeftStickRight, false},  // 5000 lets go
        {1, kPadLeftStickLeft, true},   {1, kPadLeftStickLeft, false},
        {1, kPadLeftStickRight, true},  {1, kPadLeftStickRight, false},
        {0, kPadLeftStickUp, true},     {0, kPadRightTrigger, true},
    };
    EXPECT_EQ(changes, expected);
}

TEST(Pads, PullingOutOrLeavingTheWindowLetsGoOfEverything) {
    run_with_pads(
        "press pad_1_a\npress \"pad 2 right\"\nwait 10\nunplug 2\nwait 10\nleave\nwait 5\nback\n"
        "tap pad_1_x\n");
    pad_set_routine(nullptr);
    // Scripts number the pads from 1, the routine gets slots from 0. Unplugging pad 2 releases
    // only its own control; pad 1 keeps its button until the window is left.
    const std::vector<PadChange> expected = {
        {0, kPadA, true},  {1, kPadRight, true}, {1, kPadRight, false},  // unplugged
        {0, kPadA, false},                                               // left the window
        {0, kPadX, true},  {0, kPadX, false},
    };
    EXPECT_EQ(changes, expected);
}

TEST(Pads, ControlNamesRoundTrip) {
    for (int control = 0; control < kPadControls; ++control)
        EXPECT_EQ(pad_control_from_name(pad_control_name(control)), control) << control;
    EXPECT_STREQ(pad_control_name(kPadLeft), "left");
    // One past the last control gives an empty string, not a null pointer.
    EXPECT_STREQ(pad_control_name(kPadControls), "");
    EXPECT_EQ(pad_control_from_name("north"), -1);
}

}  // namespace
