// The port's own settings (not the game's options.cfg): how the picture is scaled, whether the
// window fills the screen, its size, and the pad controls bound beside the keyboard keys, kept in
// qz-port.cfg in the game directory as lines of key=value. Command-line switches override the
// window's for the run; the window's end state is saved, the pads' when the options are left.
#pragma once

#include <string>
#include <vector>

enum class ScaleMode {
    Integer,  // the largest whole multiple of 320x240 that fits, crisp, with black borders
    Aspect,   // as large as the window allows at 4:3
    Stretch,  // the whole window, whatever its shape
};

// A key set's second binding: seven key codes in the options file's slot order, each 0 (none) or
// a pad control's code (128..255).
constexpr int kPadBindingSlots = 7;
constexpr int kFirstPadCode = 128;
constexpr int kLastPadCode = 255;

struct PortSettings {
    ScaleMode scale = ScaleMode::Integer;
    bool fullscreen = false;
    int windowWidth = 0;  // 0: chosen from the size of the desktop
    int windowHeight = 0;
    int padKeys[2][kPadBindingSlots] = {};  // beside key set 1 and key set 2
    bool operator==(const PortSettings&) const = default;
};

constexpr const char* kPortSettingsFile = "qz-port.cfg";
// Window sizes outside this range are refused.
constexpr int kMinWindowWidth = 320;
constexpr int kMinWindowHeight = 240;
constexpr int kMaxWindowSide = 16384;

// False with a one-line reason ("line 3: ...") when the text is not a settings file.
bool parse_port_settings(const std::string& text, PortSettings* settings, std::string* error);
std::string format_port_settings(const PortSettings& settings);

// The settings in the file: the defaults when it does not exist; also the defaults, with one
// line on stderr, when it is damaged.
PortSettings load_port_settings(const std::string& path);
// Written whole; false with one line on stderr when it cannot be written.
bool save_port_settings(const std::string& path, const PortSettings& settings);
// The window's own fields of `from` (scale, full screen, size) into `into`; the rest stays.
void copy_window_settings(const PortSettings& from, PortSettings* into);

// --fullscreen, --window and --scale=integer|aspect|stretch, in order (the last one wins); other
// arguments are not the window's and are left alone. A --scale of another kind is reported on
// stderr and ignored.
void apply_port_switches(const std::vector<std::string>& arguments, PortSettings* settings);
