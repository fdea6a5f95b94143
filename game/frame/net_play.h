// A level played with the other machine of the network session: both players' inputs each frame,
// rollback when the other's inputs prove a guess wrong, the check that both worlds agree, the
// agreed quit, and what the link looks like on the status line.
#pragma once

#include <cstdint>
#include <string>

// How a network level ended.
struct NetLevelEnd {
    bool agreed = false;  // quit, completed or lost on both machines at the same frame
    std::string reason;   // otherwise: why the session is over, for the screen
    int32_t frames = 0;   // frames both simulated with confirmed inputs
    uint64_t hash = 0;    // the state after the last of them
};

// Plays the prepared level (as play_level does) until both machines agree it is over, or the
// session ends. Prints the session's line ("net: frames ...") when they agree.
NetLevelEnd play_net_level();
