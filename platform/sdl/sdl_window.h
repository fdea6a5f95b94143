// The game's window through a run: opened as qz-port.cfg and the command-line switches say,
// followed through its events (its size, fullscreen, whether the player is in it), and its state
// written back to qz-port.cfg when it closes.
#pragma once

#include <SDL2/SDL.h>

#include "platform/port_settings.h"
#include "platform/window_layout.h"

// The icon in the game directory, made from the desktop icons by the build.
constexpr const char* kWindowIconFile = "qz-icon.png";

// The window's class (WM_CLASS on X11, the app id on Wayland) as the desktop entry names it; called
// before the video starts.
void set_window_class();

class SdlWindow {
public:
    // The window, resizable, titled "QZ", with the game's icon; nullptr if SDL cannot make one.
    SDL_Window* create();
    // Alt+Enter: fullscreen on the desktop's resolution, or back to the window.
    void toggle_fullscreen(SDL_Window* window);
    // Keeps the windowed size and tells the platform when the player leaves or comes back.
    void on_event(const SDL_WindowEvent& event);
    // The window is about to go: saves what changed, and the player is no longer away.
    void closing();
    PictureRect picture(int surface_width, int surface_height) const {
        return picture_rect(current_.scale, surface_width, surface_height);
    }

private:
    void load();
    void update_presence();

    bool loaded_ = false;
    PortSettings stored_;   // as qz-port.cfg holds them
    PortSettings current_;  // as the window is now
    bool focusLost_ = false;
    bool minimised_ = false;
};
