/*
 * Compiles a script's text into a list of timed input events. parse_script walks the lines with a
 * virtual clock, `now`, in microseconds: wait, tap and type move it forward, and each event is
 * stamped with its value, so the list comes out in time order without sorting. Events with equal
 * times rely on their order in the list. load_script reads a file and passes its text on. Parsing
 * stops at the first error, and the script then still holds the events made before it, so its
 * contents count only after a true result.
 */
#include "platform/script.h"

#include "platform/platform.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_files.h"

namespace {

// A script plays at most 1000 virtual days, so that no sum of waits can overflow the clock.
constexpr int64_t kMaxScriptUs = 1000LL * 24 * 3600 * 1000000;
// Far beyond any hand-written or generated script.
constexpr size_t kMaxScriptBytes = 16u * 1024u * 1024u;

// Blank text brings `first` up to `last`, which gives an empty string. The casts matter because
// isspace is undefined for a negative char.
std::string trim(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// A quoted argument loses its quotes; `type` keeps everything else as written.
std::string unquote(const std::string& text) {
    // The length test keeps a lone quote as it is, so that `type "` types a quote; without it the
    // text would become empty. Only one outer pair is removed.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// "pad 1 a", "pad_2_ls_up": the slot and the control.
bool pad_of_name(const std::string& name, int* pad, int* control) {
    std::string spaced = name;
    for (char& c : spaced)
        c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "pad 1 a" is the shortest name that fits: "pad " takes places 0 to 3, the digit is at 4, a
    // space at 5 and the control starts at 6. The length is tested first so that those places
    // exist.
    if (spaced.size() < 7 || spaced.compare(0, 4, "pad ") != 0 || spaced[5] != ' ') return false;
    int number = spaced[4] - '0';
    if (number < 1 || number > kPadSlots) return false;
    *control = pad_control_from_name(spaced.substr(6));
    *pad = number - 1;
    // Both outputs may have been written even when this is false; they mean something only after
    // true.
    return *control >= 0;
}

// The line without its comment and the spaces round it; a '#' inside quotes belongs to the text
// (`type "#1"`).
std::string without_comment(std::string line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // A double quote that is never closed keeps the rest of the line as text, any later '#'
        // included.
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) {
            line.resize(i);
            break;
        }
    }
    return trim(line);
}

// The key presses that type `typed`, from `now` on (which moves past them); "" or why not.
std::string add_typing(const std::string& typed, int line_number, int64_t& now, Script* script) {
    // Left Shift's make code in set 1.
    const PcKey shift = 0x2A;
    for (char c : typed) {
        PcKey key;
        bool shifted;
        if (!pc_key_for_char(c, &key, &shifted)) return std::string("no key types '") + c + "'";
        // Shift goes down before its key and comes up after it, both at the key's own times, so
        // the order of the pushes matters. For "A" typed at hundredth 5, Shift and the key go down
        // at 5, the key and Shift come up at 6, and the next character starts at 7.
        if (shifted) script->events.push_back({now, ScriptOp::Press, shift, "", line_number});
        script->events.push_back({now, ScriptOp::Press, key, "", line_number});
        now += kHundredthUs;
        script->events.push_back({now, ScriptOp::Release, key, "", line_number});
        if (shifted) script->events.push_back({now, ScriptOp::Release, shift, "", line_number});
        // A gap, so that a key polled between ticks is seen up and down for every letter.
        now += kHundredthUs;
    }
    return "";
}

}  // namespace

bool parse_script(const std::string& text, const std::string& source_name, Script* script,
                  std::string* error) {
    // A Script used before starts afresh, with playback back at the first event.
    script->events.clear();
    script->next = 0;
    int64_t now = 0;
    int line_number = 0;
    // Filled by pad_of_name inside the branch condition below and read in that branch.
    int pad = 0, control = 0;
    size_t at = 0;
    // Captures by reference, so the message carries the line reached at the time of the call. It
    // returns false so that a caller can report and leave in one statement.
    auto fail = [&](const std::string& what) {
        *error = source_name + " line " + std::to_string(line_number) + ": " + what;
        return false;
    };
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        ++line_number;
        line = without_comment(line);
        if (line.empty()) continue;
        size_t space = line.find_first_of(" \t");
        std::string command = line.substr(0, space);
        std::string argument = space == std::string::npos ? "" : trim(line.substr(space));
        // Only the command loses its case; the argument keeps it for `type` and for file names.
        for (char& c : command) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

        if (command == "wait") {
            char* stop = nullptr;
            errno = 0;
            long n = std::strtol(argument.c_str(), &stop, 10);
            // strtol takes an empty argument as 0 and clamps a number that is too big, setting
            // ERANGE, so both need a test of their own besides the one for trailing characters.
            if (argument.empty() || *stop != '\0' || n < 0 || errno == ERANGE)
                return fail("wait needs a number of hundredths, not '" + argument + "'");
            // Dividing the time that is left, instead of multiplying n, keeps a huge n from
            // overflowing before it is refused.
            if (n > (kMaxScriptUs - now) / kHundredthUs)
                return fail("the script runs longer than 1000 days");
            now += n * kHundredthUs;
        } else if ((command == "press" || command == "release" || command == "tap") &&
                   pad_of_name(unquote(argument), &pad, &control)) {
            if (command != "release")
                script->events.push_back(
                    {now, ScriptOp::PadPress, 0, "", line_number, pad, control});
            // The clock stays at the release, so a second tap straight after this one presses at
            // the very time the first lets go; a wait between them makes a gap.
            if (command == "tap") now += kHundredthUs;
            if (command != "press")
                script->events.push_back(
                    {now, ScriptOp::PadRelease, 0, "", line_number, pad, control});
        } else if (command == "unplug") {
            char* stop = nullptr;
            long n = std::strtol(argument.c_str(), &stop, 10);
            // No errno test is needed here: a number clamped by strtol is outside the range
            // anyway. Scripts count pads from 1, events from 0.
            if (argument.empty() || *stop != '\0' || n < 1 || n > kPadSlots)
                return fail("unplug needs a pad number 1.." + std::to_string(kPadSlots));
            script->events.push_back(
                {now, ScriptOp::Unplug, 0, "", line_number, static_cast<int>(n - 1), 0});
        } else if (command == "press" || command == "release" || command == "tap") {
            // Reached only when the argument is no valid pad control, so a pad name with a bad
            // slot or control is looked up here as a key name.
            PcKey key = pc_key_from_name(unquote(argument));
            if (key == 0) return fail("unknown key '" + argument + "'");
            if (command != "release")
                script->events.push_back({now, ScriptOp::Press, key, "", line_number});
            if (command == "tap") now += kHundredthUs;
            if (command != "press")
                script->events.push_back({now, ScriptOp::Release, key, "", line_number});
        } else if (command == "type") {
            // add_typing moves `now` itself, two hundredths for each character.
            const std::string why = add_typing(unquote(argument), line_number, now, script);
            if (!why.empty()) return fail(why);
        } else if (command == "snap") {
            // The argument is the whole rest of the line, so a file name may hold spaces even
            // without quotes.
            std::string file = unquote(argument);
            if (file.empty()) return fail("snap needs a file name");
            script->events.push_back({now, ScriptOp::Snap, 0, file, line_number});
        } else if (command == "quit" || command == "leave" || command == "back") {
            if (!argument.empty()) return fail(command + " takes no argument");
            ScriptOp op = command == "quit"    ? ScriptOp::Quit
                          : command == "leave" ? ScriptOp::Leave
                                               : ScriptOp::Back;
            // Parsing goes on after a quit, so a mistake in a later line still fails the script.
            script->events.push_back({now, op, 0, "", line_number});
        } else {
            return fail("unknown command '" + command + "'");
        }
    }
    // Stamped with the final clock, so a wait on the last line still counts before the end. An
    // empty script consists of this event alone.
    script->events.push_back({now, ScriptOp::End, 0, "", line_number});
    return true;
}

bool load_script(const std::string& path, Script* script, std::string* error) {
    std::vector<uint8_t> bytes;
    const FileRead read = read_file_whole(path, kMaxScriptBytes, &bytes);
    if (read != FileRead::kOk) {
        *error = read == FileRead::kMissing
                     ? "cannot open the script " + path
                     : "the script " + path + " is larger than any script can be";
        return false;
    }
    // The path serves as the source name, so errors read "PATH line N: ...".
    return parse_script(std::string(bytes.begin(), bytes.end()), path, script, error);
}
