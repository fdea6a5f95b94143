/*
 * Turns SDL game-controller events into the platform's pad calls, keyed by a small slot number
 * instead of SDL's instance id. handle() dispatches: an arrival goes to add(), which opens the pad
 * in the first free slot, and later button and axis events find that slot again through slot_of().
 * The arrays pads_ and ids_ run in parallel, and an id counts only while its pad pointer is set.
 * Nothing opens before start() has succeeded.
 */
#include "platform/sdl/sdl_gamepads.h"

#include "platform/backend.h"

// SDL's button and axis orders are the platform's: the controls are SDL's buttons, then the
// stick directions; the axes are PadAxis in order.
static_assert(static_cast<int>(SDL_CONTROLLER_BUTTON_A) == static_cast<int>(kPadA) &&
              static_cast<int>(SDL_CONTROLLER_BUTTON_DPAD_LEFT) == static_cast<int>(kPadLeft) &&
              static_cast<int>(SDL_CONTROLLER_BUTTON_TOUCHPAD) == static_cast<int>(kPadTouchpad));
static_assert(SDL_CONTROLLER_AXIS_LEFTY == static_cast<int>(PadAxis::LeftY) &&
              SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(PadAxis::RightTrigger));

void SdlGamepads::start() {
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // The pads already plugged in arrive as "added" events, like those plugged in later.
}

void SdlGamepads::stop() {
    if (!started_) return;
    // Pads are closed while the subsystem is still up, and through remove() so that the platform
    // also hears that each one has gone.
    for (int slot = 0; slot < kPadSlots; ++slot)
        if (pads_[slot]) remove(ids_[slot]);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

void SdlGamepads::update() {
    if (started_) SDL_GameControllerUpdate();
}

bool SdlGamepads::any_open() const {
    for (SDL_GameController* pad : pads_)
        if (pad) return true;
    return false;
}

bool SdlGamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        // SDL gives a device index in the added event but an instance id in the removed one, hence
        // the different parameters of add() and remove().
        case SDL_CONTROLLERDEVICEADDED: add(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: remove(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            platform_pad_control(slot_of(event.cbutton.which), event.cbutton.button,
                                 event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            platform_pad_axis(slot_of(event.caxis.which), static_cast<PadAxis>(event.caxis.axis),
                              event.caxis.value);
            return true;
        default: return false;
    }
}

void SdlGamepads::add(int device_index) {
    if (!started_) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // A second added event for an open pad would otherwise take another slot.
    if (slot_of(id) >= 0) return;  // already open
    for (int slot = 0; slot < kPadSlots; ++slot) {
        if (pads_[slot]) continue;
        pads_[slot] = SDL_GameControllerOpen(device_index);
        // The id is stored only after a successful open; on failure the slot stays free for a
        // later pad. With no free slot the loop ends and the pad is ignored.
        if (pads_[slot]) ids_[slot] = id;
        return;
    }
}

void SdlGamepads::remove(SDL_JoystickID id) {
    int slot = slot_of(id);
    if (slot < 0) return;
    platform_pad_removed(slot);
    SDL_GameControllerClose(pads_[slot]);
    pads_[slot] = nullptr;
    ids_[slot] = -1;
}

int SdlGamepads::slot_of(SDL_JoystickID id) const {
    for (int slot = 0; slot < kPadSlots; ++slot)
        if (pads_[slot] && ids_[slot] == id) return slot;
    return -1;
}
