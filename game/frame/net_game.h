// The whole game shared by two machines: opening the session the command line asks for, the host's
// choice of game reaching the other machine, the steps both pass together (the level pages, the
// shop, the level's start), the shop's purchases replayed, and the orderly end of a session.
#pragma once

#include <cstdint>
#include <string>

// --host or --join: waits for a player, or finds and joins a host. False when no session came of
// it (the reason printed and shown; the game then goes on alone).
bool open_net_session();
bool in_net_session();

// The host, as a game starts: its kind and level and the options that change the game go to the
// other machine and become this one's too. `level_path` is for a single level ("" in a campaign).
// False when the session ended meanwhile.
bool announce_game(const std::string& level_path);

// Waits until the other machine has passed the step too. `outcome` is this machine's (1: the
// player quit to the menu; both quit when either did), `check` what both must have alike (the
// level's hash; 0 for nothing). False when the session ended or the checks differ.
bool meet_other(uint8_t* outcome, uint64_t check = 0);

// In the shop: this machine's player shops, the other's purchases arrive and are replayed.
void begin_shared_shop();
void end_shared_shop();
int local_player_index();

// The prepared level, played on both machines from the same frame: a session that ends in it
// (the other left, the link broke, the worlds parted) ends the game as a quit would.
void play_shared_level();

// The joiner between games: waits for the host's choice and plays it, until the session ends.
void follow_host();

// The session is over: its reason on the screen, the connection closed, back to playing alone.
void end_net_session(const std::string& reason);
// This player leaves: the other is told, the connection closes (nothing to show here).
void leave_net_session();
// The joiner's role in the session.
bool joined_net_session();
