/*
 * Converts the port settings between key=value text and a PortSettings value, and moves that text
 * to and from disk. On loading, the whole file is read, checked to be text and handed to
 * parse_port_settings, which sends each key to parse_setting and fills a private copy; one refused
 * line rejects the whole text. Saving goes the other way through format_port_settings, which
 * writes only lines that the parser accepts. The scale names sit in one table that the file and
 * the --scale switch share.
 */
#include "platform/port_settings.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_files.h"

namespace {

// Far more than any settings file: a bigger one is not ours.
constexpr size_t kMaxFileBytes = 4096;

struct ScaleName {
    ScaleMode mode;
    const char* name;
};
// A mode without a row here would be written as "integer" and could not be named in the file or on
// the command line.
constexpr ScaleName kScaleNames[] = {{ScaleMode::Integer, "integer"},
                                     {ScaleMode::Aspect, "aspect"},
                                     {ScaleMode::Stretch, "stretch"}};

// The match is exact, case included. On a miss *mode keeps its value, so a refused --scale leaves
// the earlier scale standing.
bool scale_from_name(const std::string& name, ScaleMode* mode) {
    for (const ScaleName& entry : kScaleNames)
        if (name == entry.name) {
            *mode = entry.mode;
            return true;
        }
    return false;
}

const char* scale_name(ScaleMode mode) {
    for (const ScaleName& entry : kScaleNames)
        if (entry.mode == mode) return entry.name;
    return "integer";
}

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    // For blank text both searches give npos, and substr would throw on it. The '\r' in the set
    // lets lines that end in CR LF be read like the others.
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool parse_size(const std::string& text, int* width, int* height) {
    int w, h;
    char tail;
    // The trailing %c catches leftovers: "640x480" converts two items, "640x480p" three and "640"
    // one, and only two is accepted.
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2) return false;
    // Both numbers are checked before either is stored, so a refused size never leaves half of
    // itself behind.
    if (w < kMinWindowWidth || h < kMinWindowHeight || w > kMaxWindowSide || h > kMaxWindowSide)
        return false;
    *width = w;
    *height = h;
    return true;
}

// "c,c,c,c,c,c,c": seven codes, each 0 or a pad control's.
bool parse_pad_keys(const std::string& text, int* codes) {
    size_t at = 0;
    for (int slot = 0; slot < kPadBindingSlots; ++slot) {
        // The last slot takes all the text that is left, so an eighth code ends up in its word
        // ("7,8"), where strtol stops at the comma and the list is refused. With fewer than seven
        // codes find gives npos.
        const size_t end = slot + 1 < kPadBindingSlots ? text.find(',', at) : text.size();
        if (end == std::string::npos) return false;
        const std::string word = trim(text.substr(at, end - at));
        char* stop = nullptr;
        const long code = std::strtol(word.c_str(), &stop, 10);
        // strtol reads an empty word as 0 and stops at its terminator, so "1,,3" would pass for a
        // 0 without the test for empty.
        if (word.empty() || *stop != '\0') return false;
        // Compared as a long, before the cast: a number too big for strtol comes back as the
        // largest long and is refused here too.
        if (code != 0 && (code < kFirstPadCode || code > kLastPadCode)) return false;
        // Codes are stored as they are read, so a list refused at slot 3 has already changed slots
        // 0 to 2. The private copy in parse_port_settings absorbs that.
        codes[slot] = static_cast<int>(code);
        at = end + 1;
    }
    return true;
}

std::string format_pad_keys(const int* codes) {
    std::string text;
    for (int slot = 0; slot < kPadBindingSlots; ++slot)
        text += (slot ? "," : "") + std::to_string(codes[slot]);
    return text;
}

// An unknown key and a bad value give the same false. A key that appears twice is no error: the
// later line overwrites the earlier.
bool parse_setting(const std::string& key, const std::string& value, PortSettings* settings) {
    if (key == "pad_keys1") return parse_pad_keys(value, settings->padKeys[0]);
    if (key == "pad_keys2") return parse_pad_keys(value, settings->padKeys[1]);
    if (key == "scale") return scale_from_name(value, &settings->scale);
    if (key == "fullscreen") {
        if (value != "on" && value != "off") return false;
        settings->fullscreen = value == "on";
        return true;
    }
    if (key == "window") return parse_size(value, &settings->windowWidth, &settings->windowHeight);
    return false;
}

}  // namespace

bool parse_port_settings(const std::string& text, PortSettings* settings, std::string* error) {
    // Starts from the defaults, not from *settings: a key the text leaves out gets its default,
    // and after an error *settings is as it was.
    PortSettings parsed;
    int line_number = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a newline runs to the end of the text; `at` then lands one past the
        // size, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(at, end - at));
        at = end + 1;
        ++line_number;
        // '#' starts a comment only at the head of a line. Further on it belongs to the value, so
        // "scale=aspect # wide" is refused.
        if (line.empty() || line[0] == '#') continue;
        size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? line : trim(line.substr(0, equals));
        std::string value = equals == std::string::npos ? "" : trim(line.substr(equals + 1));
        if (equals == std::string::npos || !parse_setting(key, value, &parsed)) {
            *error = "line " + std::to_string(line_number) + ": \"" + line.substr(0, 40) +
                     "\" is not a setting";
            return false;
        }
    }
    *settings = parsed;
    return true;
}

std::string format_port_settings(const PortSettings& settings) {
    std::string text =
        "# QZ window settings: scale=integer|aspect|stretch, fullscreen=on|off, "
        "window=WIDTHxHEIGHT\n"
        "# pad_keys1, pad_keys2: the pad controls beside key sets 1 and 2 (turn c.clockw., "
        "turn clockw., walk forward, walk backward, fire, change weapon, strafe; 0 = none)\n";
    text += std::string("scale=") + scale_name(settings.scale) + "\n";
    text += std::string("fullscreen=") + (settings.fullscreen ? "on" : "off") + "\n";
    // A size of 0 is left out because parse_size would refuse "0x0", and that one line would
    // reject the whole file at the next load.
    if (settings.windowWidth > 0 && settings.windowHeight > 0)
        text += "window=" + std::to_string(settings.windowWidth) + "x" +
                std::to_string(settings.windowHeight) + "\n";
    for (int set = 0; set < 2; ++set) {
        const int* codes = settings.padKeys[set];
        bool any = false;
        for (int slot = 0; slot < kPadBindingSlots; ++slot) any = any || codes[slot] != 0;
        // A set with no pad control gets no line; the zeros of a fresh PortSettings restore it on
        // loading.
        if (any) text += "pad_keys" + std::to_string(set + 1) + "=" + format_pad_keys(codes) + "\n";
    }
    return text;
}

PortSettings load_port_settings(const std::string& path) {
    PortSettings settings;
    std::vector<uint8_t> bytes;
    // The tests of errno below must not see a value left by an earlier call.
    errno = 0;
    const FileRead read = read_file_whole(path, kMaxFileBytes, &bytes);
    if (read == FileRead::kMissing && errno == ENOENT) return settings;
    const std::string text(bytes.begin(), bytes.end());
    std::string error;
    if (read == FileRead::kMissing)
        error = errno == EINVAL ? "is not a regular file" : "cannot be read";
    else if (read == FileRead::kTooLarge)
        error = "is too large";
    else if (text.find('\0') != std::string::npos)
        error = "is not a text file";
    if (error.empty() && parse_port_settings(text, &settings, &error)) return settings;
    std::fprintf(stderr, "%s %s; using the default window settings\n", path.c_str(), error.c_str());
    return PortSettings();
}

bool save_port_settings(const std::string& path, const PortSettings& settings) {
    std::string text = format_port_settings(settings);
    if (write_file_whole(path, text.data(), text.size())) return true;
    std::fprintf(stderr, "cannot write %s: the window settings are not saved\n", path.c_str());
    return false;
}

// Fields are copied by name, so a new window field in PortSettings is carried over only once it is
// listed here.
void copy_window_settings(const PortSettings& from, PortSettings* into) {
    into->scale = from.scale;
    into->fullscreen = from.fullscreen;
    into->windowWidth = from.windowWidth;
    into->windowHeight = from.windowHeight;
}

void apply_port_switches(const std::vector<std::string>& arguments, PortSettings* settings) {
    const std::string scale_switch = "--scale=";
    for (const std::string& argument : arguments) {
        if (argument == "--fullscreen") {
            settings->fullscreen = true;
        } else if (argument == "--window") {
            // Only leaves full screen; the window's size stays as the settings have it.
            settings->fullscreen = false;
        } else if (argument.compare(0, scale_switch.size(), scale_switch) == 0) {
            // A bare "--scale=" gives an empty name, which no row of the table matches, so it is
            // reported like any unknown scale.
            if (!scale_from_name(argument.substr(scale_switch.size()), &settings->scale))
                std::fprintf(stderr, "%s: the scale is integer, aspect or stretch\n",
                             argument.c_str());
        }
    }
}
