/*
 * Turns held keys into one byte of action bits per player, kept in frame_inputs until overwritten.
 * A player marked local is sampled from his keys and pad controls by read_local_inputs; the
 * other's byte stays as set_player_input last stored it.
 */
#include "game/world/player_input.h"

#include "game/input/keyboard.h"
#include "game/world/player.h"

FrameInputs frame_inputs;

void reset_frame_inputs() { frame_inputs = FrameInputs{}; }

PlayerInput input_from_keys(const KeyBindings& k) {
    // The order must match the kInput constants, since entry n sets bit n: forward is entry 2 and
    // gives 1 << 2 = 4.
    const int32_t codes[7] = {k.turn_ccw, k.turn_cw,       k.forward, k.backward,
                              k.fire,     k.change_weapon, k.strafe};
    PlayerInput bits = 0;
    for (int slot = 0; slot < 7; ++slot)
        if (key_held(codes[slot])) bits |= static_cast<PlayerInput>(1 << slot);
    return bits;
}

PlayerInput input_from_controls(const KeyBindings& keys, const KeyBindings& pads) {
    return static_cast<PlayerInput>(input_from_keys(keys) | input_from_keys(pads));
}

void set_input_local(int player, bool local) {
    if (player >= 0 && player < kInputPlayers) frame_inputs.local[player] = local;
}

void set_player_input(int player, PlayerInput bits) {
    // Bit 7 stands for no action, so the mask drops it: 0xff is stored as 0x7f.
    if (player >= 0 && player < kInputPlayers)
        frame_inputs.bits[player] = static_cast<PlayerInput>(bits & kInputAll);
}

void read_local_inputs() {
    for (int i = 0; i < players_in_play() && i < kInputPlayers; ++i) {
        if (!frame_inputs.local[i]) continue;
        const Player& p = players[i];
        frame_inputs.bits[i] = input_from_controls(p.keys, p.padKeys);
        // Only a living player's controls act on it: a dead one's press waits for him.
        if ((frame_inputs.bits[i] & kInputChangeWeapon) && p.deadCount == 0)
            for (int32_t code : {p.keys.change_weapon, p.padKeys.change_weapon})
                if (code > 0 && code < kKeyStateSize) KeyState[code] = 0;
    }
}
