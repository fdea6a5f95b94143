// Gamepads through SDL's game-controller interface: pads plugged in at any time take a slot,
// their buttons and axes become the platform's pad controls, a pad pulled out lets go of them.
#pragma once

#include <SDL2/SDL.h>

#include "platform/platform.h"

class SdlGamepads {
public:
    // Without the game-controller subsystem there are simply no pads.
    void start();
    void stop();
    // Reads the pads now: between the window's event pumps they would wait.
    void update();
    bool any_open() const;
    // Whether the pads are looked for at all (not in a text-only program).
    bool started() const { return started_; }
    // True when the event was a pad's (and has been handled).
    bool handle(const SDL_Event& event);

private:
    void add(int device_index);
    void remove(SDL_JoystickID id);
    int slot_of(SDL_JoystickID id) const;

    bool started_ = false;
    SDL_GameController* pads_[kPadSlots] = {};
    SDL_JoystickID ids_[kPadSlots] = {-1, -1, -1, -1};
};
