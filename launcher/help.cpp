/*
 * Builds the --help and --version texts as strings and leaves the printing to the caller. The help
 * is fixed text with one part worked out from files: the key bindings of options.cfg, followed by
 * the gamepad bindings of the port settings. options.cfg and keys.tab are looked for in the game
 * directory first and then in the shipped data, so the keys can be shown before the game directory
 * exists. Loading keys.tab also changes the shared keyboard object.
 */
#include "launcher/help.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/core/options.h"
#include "game/input/key_table.h"
#include "game/input/keyboard.h"
#include "platform/dos_files.h"
#include "platform/platform.h"
#include "platform/port_settings.h"

namespace {

// A file of the game directory, else the shipped one ("" when neither exists).
std::string first_existing(const HelpContext& context, const std::string& name) {
    // The order decides: the player's own copy wins over the shipped one. An empty directory is
    // skipped, since "/" + name alone would look in the root of the file system.
    for (const std::string& dir : {context.game_dir, context.shipped_dir}) {
        if (dir.empty()) continue;
        std::string path = dos_path(dir + "/" + name);
        if (dos_file_exists(path)) return path;
    }
    return "";
}

bool read_current_options(const HelpContext& context, GameOptions* into) {
    const std::string path = first_existing(context, "options.cfg");
    std::vector<uint8_t> bytes;
    // The file can vanish between the search and the read, hence the second test for a missing
    // one. Other outcomes go on to decode_options with the bytes in the buffer. On false, the
    // caller's options are left untouched.
    if (path.empty() || read_file_whole(path, kOptionsFileBytes, &bytes) == FileRead::kMissing)
        return false;
    decode_options(bytes.data(), bytes.size(), into);
    return true;
}

std::string padded(const std::string& text, size_t width) {
    // A text that fills its column still gets one space, so two columns never run together: at
    // width 15 "fire" gets 11 spaces, a text of 20 letters gets one.
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

std::string key_text(int32_t code) {
    const std::string name = key_name(code);
    return name.empty() ? "(none)" : name;
}

std::string keys_table(const GameOptions& options) {
    struct Row {
        const char* action;
        // A pointer to member, so that one row reads the same binding from keys1 and from keys2.
        int32_t KeyBindings::*slot;
    };
    const Row rows[] = {{"walk forward", &KeyBindings::forward},
                        {"walk backward", &KeyBindings::backward},
                        {"turn left", &KeyBindings::turn_ccw},
                        {"turn right", &KeyBindings::turn_cw},
                        {"fire", &KeyBindings::fire},
                        {"change weapon", &KeyBindings::change_weapon},
                        {"strafe", &KeyBindings::strafe}};
    // The headings start at columns 17 and 36, counted from 0: the indent of 2 plus the width 15
    // used below, then 19 more. Widths and headings have to change together.
    std::string text =
        "                 key set 1          key set 2\n"
        "                 one player, and    player 1\n"
        "                 player 2 of two    of two\n";
    for (const Row& row : rows)
        text += "  " + padded(row.action, 15) + padded(key_text(options.keys1.*row.slot), 19) +
                key_text(options.keys2.*row.slot) + "\n";
    return text;
}

// The pad controls bound beside the keys, for each set that has any, in lines of 78 columns.
std::string pad_lines(const HelpContext& context) {
    if (context.game_dir.empty()) return "";
    const PortSettings port = load_port_settings(context.game_dir + "/" + kPortSettingsFile);
    // Indexed by the slot number of padKeys, so the order is that of the slots and differs from
    // the rows of keys_table.
    const char* actions[kPadBindingSlots] = {"turn left",     "turn right", "walk forward",
                                             "walk backward", "fire",       "change weapon",
                                             "strafe"};
    std::string text;
    for (int set = 0; set < 2; ++set) {
        std::string line = "  beside key set " + std::to_string(set + 1) + " (qz-port.cfg):";
        // The length of the heading alone. A longer line already holds an item, which decides on
        // the comma, on the wrap and on whether the set is printed at all.
        const size_t bare = line.size();
        for (int slot = 0; slot < kPadBindingSlots; ++slot) {
            const int code = port.padKeys[set][slot];
            if (code == 0) continue;
            const std::string item = std::string(actions[slot]) + " " + key_name(code);
            if (line.size() > bare) line += ",";
            // With no newline yet, rfind gives npos and the unsigned subtraction wraps round to
            // size + 1, the same count as for a later line. An item may thus end at column 77,
            // which leaves the 78th for a comma. The first item stays beside the heading, however
            // long it is.
            if (line.size() - line.rfind('\n') + item.size() + 1 > 78 && line.size() > bare)
                line += "\n   ";
            line += " " + item;
        }
        if (line.size() > bare) text += line + "\n";
    }
    return text;
}

}  // namespace

std::string help_text(const HelpContext& context) {
    std::string text =
        "Usage: " + context.command +
        " [OPTION]...\n"
        "QZ, a top-down action game for one or two players on one keyboard.\n"
        "\n"
        "Options of the game:\n"
        "  -F n         frames per second, 30..500 (default 40). The game counts its\n"
        "               time in frames, so this sets its speed: -F 60 plays it one and\n"
        "               a half times as fast, -F 30 slower\n"
        "  -L n         every campaign starts at level n\n"
        "  -M           the map also shows the enemies\n"
        "  -P           wait for a key after the start-up messages\n"
        "  --host [PORT]\n"
        "               host a network game: wait for a player on UDP PORT (26260)\n"
        "  --join [ADDRESS[:PORT]]\n"
        "               join a network game; without an address, the first one found\n"
        "               on the local network\n"
        "  --record FILE\n"
        "               record the game played into FILE, written at every level's end\n"
        "  --replay FILE\n"
        "               play a recorded game back, in place of the menus\n"
        "Options of " +
        context.command +
        ":\n"
        "  --setup      choose the sound device again before playing\n"
        "  --help       show this help\n"
        "  --version    show the version\n"
        "Options of the window (kept in qz-port.cfg for the next start):\n"
        "  --fullscreen start in full screen\n"
        "  --window     start in a window\n"
        "  --scale=MODE integer (crisp whole multiples), aspect (as large as the window\n"
        "               allows at 4:3) or stretch (the whole window)\n"
        "Other options of the game's kind (-X, /X) are ignored; an unknown --option\n"
        "is refused.\n"
        "\n";
    GameOptions current;
    const std::string key_file = first_existing(context, "keys.tab");
    // Done before keys_table and pad_lines, which ask key_name for the names of the bound codes.
    if (!key_file.empty()) load_key_table(keyboard.table, key_file.c_str());
    // Without an options.cfg in either place the whole section is left out, the pad lines
    // included.
    if (read_current_options(context, &current))
        text += "Keys, as options.cfg sets them (change them under options > player options):\n" +
                keys_table(current) + pad_lines(context);
    text +=
        "Turning is tank-style: the turn keys turn the soldier on the spot and walking\n"
        "follows where he faces. Hold strafe with a turn key to step sideways instead.\n"
        "\n"
        "In a level: Space shows the map, F the frame counter, F12 saves a screenshot\n"
        "(screen0.png and screen0.sci, ColoRIX, ... in the game directory), Pause\n"
        "pauses; leaving the window also stops the game's time until you come back.\n"
        "Esc asks \"REALLY WANNA QUIT ? (y)\": any other key plays on; y ends the game\n"
        "(a campaign shows its results page, GAME OVER, first) and goes back to the main\n"
        "menu. Esc with both Shift keys held ends the program at once (exit status 1).\n"
        "In the shop: forward, backward and the turn keys move the highlight, fire buys,\n"
        "change weapon sells; Esc, then fire, leaves.\n"
        "Menus: arrow keys, Enter, Esc. Alt+Enter switches to full screen and back.\n"
        "Gamepads: bind their buttons, d-pad and sticks under define keys, beside the keys;\n"
        "in the menus the first pad's d-pad, A and B are the arrows, Enter and Esc.\n"
        "\n"
        "Game directory: " +
        (context.game_dir.empty() ? "none (neither HOME nor XDG_DATA_HOME is set)"
                                  : context.game_dir) +
        "\n"
        "  (options.cfg, SOUND.CFG, qz-port.cfg and the screenshots are yours and are\n"
        "  kept there)\n";
    return text;
}

std::string version_text() { return std::string("qz ") + QZ_VERSION + "\n"; }
