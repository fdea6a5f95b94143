#include "tools/qzdata/options_gen.h"

#include <cstring>
#include <string>

#include "game/input/keyboard.h"
#include "platform/platform.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_files.h"

namespace {

constexpr int kKeyQ = 16, kKeyW = 17, kKeyA = 30, kKeyS = 31, kKeyD = 32;

}  // namespace

GameOptions default_options() {
    GameOptions o;
    // Set 1 plays a lone player and player 2 of two: the right-hand block.
    o.keys1 = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown, kKeyRightCtrl, kKeyRightShift, kKeyAltGr};
    // Set 2 is player 1 of two, on the left hand. Q sits by A and W; left Shift would be a key the
    // key-definition screen cannot give back once changed.
    o.keys2 = {kKeyA, kKeyD, kKeyW, kKeyS, kKeyLeftCtrl, kKeyTab, kKeyQ};
    std::strcpy(o.name1, "player1");
    std::strcpy(o.name2, "player2");
    std::strcpy(o.dm_level, kDefaultDeathmatchLevel);
    o.dm_list = 0;
    return o;
}

bool generate_options(const std::string& dir) {
    // The game saves the player's settings over this file: a run over a game directory that has
    // one (in any case, as the game finds it) leaves it alone.
    if (dos_file_exists(dir + "/options.cfg")) return true;
    return write_data_file(dir + "/options.cfg", encode_options(default_options()));
}
