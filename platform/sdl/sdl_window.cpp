#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/png_reader.h"

namespace {

// The largest whole multiple of 320x240 (at most 4) that leaves room on the desktop.
void default_window_size(int* width, int* height) {
    // Used when the desktop's bounds cannot be read: 960x720.
    int scale = 3;
    SDL_Rect usable;
    // Nine tenths of the usable area count, leaving a margin for the window's frame. With
    // 1920x1040 usable, 1728 / 320 gives 5 and 936 / 240 gives 3, so the scale is 3.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::clamp(std::min((usable.w * 9 / 10) / 320, (usable.h * 9 / 10) / 240), 1, 4);
    *width = 320 * scale;
    *height = 240 * scale;
}

bool is_fullscreen(SDL_Window* window) {
    // The desktop flag shares a bit with SDL's plain fullscreen flag, so the whole mask is
    // compared; a nonzero test would accept both modes.
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                         SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// The shipped icon, linked into the game directory; without it the window keeps the desktop's
// generic one.
void set_window_icon(SDL_Window* window) {
    RgbaPicture icon;
    if (!read_png_rgba(kWindowIconFile, &icon)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

void set_window_class() {
    // SDL reads these when the video starts; a class the player set himself stays.
    setenv("SDL_VIDEO_X11_WMCLASS", QZ_WINDOW_CLASS, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", QZ_WINDOW_CLASS, 0);
}

void SdlWindow::load() {
    // Loading again would throw away the size and mode gathered since the first load.
    if (loaded_) return;
    loaded_ = true;
    stored_ = load_port_settings(kPortSettingsFile);
    current_ = stored_;
    apply_port_switches(platform_arguments(), &current_);
}

SDL_Window* SdlWindow::create() {
    load();
    int width = current_.windowWidth, height = current_.windowHeight;
    if (width <= 0 || height <= 0) default_window_size(&width, &height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (current_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = SDL_CreateWindow("QZ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, flags);
    if (!window) return nullptr;
    SDL_SetWindowMinimumSize(window, kMinWindowWidth, kMinWindowHeight);
    set_window_icon(window);
    return window;
}

void SdlWindow::toggle_fullscreen(SDL_Window* window) {
    if (!window) return;
    // The window itself is asked, so the toggle is right even if the stored mode and the real one
    // differ.
    current_.fullscreen = !is_fullscreen(window);
    SDL_SetWindowFullscreen(window, current_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SdlWindow::on_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_RESIZED:
            // The size the player gave the window, not the screen's while it is fullscreen.
            if (!is_fullscreen(SDL_GetWindowFromID(event.windowID)) &&
                event.data1 >= kMinWindowWidth && event.data2 >= kMinWindowHeight) {
                current_.windowWidth = std::min(event.data1, kMaxWindowSide);
                current_.windowHeight = std::min(event.data2, kMaxWindowSide);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
        default: return;
    }
    update_presence();
}

void SdlWindow::closing() {
    focusLost_ = minimised_ = false;
    update_presence();
    if (!loaded_ || current_ == stored_) return;
    // The game may have saved its pad bindings into the file since: only the window's part is
    // the window's to write.
    PortSettings on_disk = load_port_settings(kPortSettingsFile);
    copy_window_settings(current_, &on_disk);
    if (save_port_settings(kPortSettingsFile, on_disk)) stored_ = current_;
}

void SdlWindow::update_presence() { platform_set_window_left(focusLost_ || minimised_); }
