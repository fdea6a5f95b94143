// The port's own window settings (not the game's options.cfg): how the picture is scaled, whether
// the window fills the screen, and its size, kept in qz-port.cfg in the game directory as lines of
// key=value. Command-line switches override them for the run; the window's end state is saved.
#pragma once

#include <string>
#include <vector>

enum class ScaleMode {
    Integer,  // the largest whole multiple of 320x240 that fits, crisp, with black borders
    Aspect,   // as large as the window allows at 4:3
    Stretch,  // the whole window, whatever its shape
};

struct PortSettings {
    ScaleMode scale = ScaleMode::Integer;
    bool fullscreen = false;
    int windowWidth = 0;  // 0: chosen from the size of the desktop
    int windowHeight = 0;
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

// --fullscreen, --window and --scale=integer|aspect|stretch, in order (the last one wins); other
// arguments are not the window's and are left alone. A --scale of another kind is reported on
// stderr and ignored.
void apply_port_switches(const std::vector<std::string>& arguments, PortSettings* settings);
