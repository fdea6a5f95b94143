// Scripted input (QZ_SCRIPT): one command a line, '#' starts a comment.
//   wait N | press KEY | release KEY | tap KEY | type TEXT | snap FILE.png | leave | back |
//   unplug N | quit
// (`leave` and `back`: the player leaves the window and comes back to it. KEY may be a pad's
// control, "pad N CONTROL" as in "pad 1 a", "pad_2_ls_up"; `unplug N` pulls pad N out.)
// The commands become a timed list of events; the end of the script is an event of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scan_codes.h"

enum class ScriptOp { Press, Release, Snap, PadPress, PadRelease, Unplug, Leave, Back, Quit, End };

struct ScriptEvent {
    int64_t timeUs;  // from the start of the run
    ScriptOp op;
    PcKey key;         // Press, Release
    std::string file;  // Snap
    int line;          // where it was written (1-based)
    int pad = 0;       // PadPress, PadRelease, Unplug: the slot
    int control = 0;   // PadPress, PadRelease
};

struct Script {
    std::vector<ScriptEvent> events;
    size_t next = 0;  // first event not yet played
};

// False with a one-line message ("NAME line N: ...") on the first error.
bool parse_script(const std::string& text, const std::string& source_name, Script* script,
                  std::string* error);
bool load_script(const std::string& path, Script* script, std::string* error);
