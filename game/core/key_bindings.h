// A player's key set: what the options file stores and the player's controls read.
#pragma once

#include <cstdint>

// One player's seven controls, in slot order.
struct KeyBindings {
    int32_t turn_ccw;
    int32_t turn_cw;
    int32_t forward;
    int32_t backward;
    int32_t fire;
    int32_t change_weapon;
    int32_t strafe;
};
