// What each player does in a frame: the seven actions of his key set as bits. The players'
// controls read these, never the keyboard; a local player's bits come from KeyState at the frame,
// anyone else's (the other machine, a recording) are set before it.
#pragma once

#include <cstdint>

#include "game/core/key_bindings.h"

using PlayerInput = uint8_t;

// One bit per action, in the order of KeyBindings' slots.
constexpr PlayerInput kInputTurnCcw = 1 << 0;
constexpr PlayerInput kInputTurnCw = 1 << 1;
constexpr PlayerInput kInputForward = 1 << 2;
constexpr PlayerInput kInputBackward = 1 << 3;
constexpr PlayerInput kInputFire = 1 << 4;
constexpr PlayerInput kInputChangeWeapon = 1 << 5;
constexpr PlayerInput kInputStrafe = 1 << 6;
constexpr PlayerInput kInputAll = 0x7f;

constexpr int kInputPlayers = 2;

struct FrameInputs {
    PlayerInput bits[kInputPlayers] = {};
    // True: the frame reads this player's bits from KeyState and his key set. False: the bits
    // stay as set.
    bool local[kInputPlayers] = {true, true};
};

extern FrameInputs frame_inputs;

// Both players local with no action: the program-start state (tests, a level played alone).
void reset_frame_inputs();
// The actions whose keys of `keys` are held now.
PlayerInput input_from_keys(const KeyBindings& keys);
// The actions of `keys` and of the pad controls bound beside them (`pads`): either one acts.
PlayerInput input_from_controls(const KeyBindings& keys, const KeyBindings& pads);
// For a player whose bits are set from elsewhere (false) or read at the frame (true).
void set_input_local(int player, bool local);
// The bits player `player` acts on in the next frame (and the frames after, until set again).
void set_player_input(int player, PlayerInput bits);
// The frame's sampling: every local player in play gets input_from_controls of his key set and
// pad controls, in index order. A weapon change is a press: once a living player's bits have it,
// its key and pad control are let go in KeyState, so a held one changes the weapon again only at
// the keyboard's repeat.
void read_local_inputs();
