// The texts of --help and --version.
#pragma once

#include <string>

struct HelpContext {
    std::string command;      // what the player types: "qz" or "./play"
    std::string game_dir;     // the player's game directory
    std::string shipped_dir;  // the shipped data, for the keys when the player has no options.cfg
};

// Options of the game and of the launcher, the keys of both key sets as options.cfg sets them
// now, the fixed keys of play, the shop and the menus, and where the player's files are.
std::string help_text(const HelpContext& context);
std::string version_text();
