// Recorded games: what a game played here or in a session needs to be played again exactly
// (the simulation's version and tables, the game's setup, and for each level its file, how it
// started and every frame's inputs), its file format, and the recorder that writes one while a
// game is played.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/game_setup.h"
#include "game/world/player.h"
#include "game/world/player_input.h"

struct RecordedLevel {
    std::string path;  // the level file as the game loaded it ("levs\harbour\level2.lev")
    uint64_t level_hash = 0;
    int32_t two_players = 0, deathmatch = 0, player_count = 1;
    int32_t episode = 0, level_count = 0, level_index = 0;
    uint64_t random_state = 0;     // the generator just before the level was populated
    Player players[kPlayerCount];  // as the level start found them (what the shop left)
    std::vector<std::array<PlayerInput, kInputPlayers>> frames;
    bool quit = false;      // the level ended by a quit after its last frame
    uint64_t end_hash = 0;  // the state after the last frame
};

struct Recording {
    int32_t simulation_version = 0;
    uint64_t tables_hash = 0;
    GameSetup setup;
    std::vector<RecordedLevel> levels;
};

std::vector<uint8_t> encode_recording(const Recording& recording);
// False with a one-line reason (no file name) for anything that is not a whole recording.
bool decode_recording(const uint8_t* data, size_t size, Recording* into, std::string* error);
// Reads and decodes a file of this machine; false with a one-line reason.
bool read_recording(const std::string& file, Recording* into, std::string* error);

// The recorder. Once started, each level played adds to the recording, and the file is written
// whole at the end of every level, so it always holds the levels finished so far.
void start_recording(const std::string& file, const GameSetup& setup);
bool recording_active();
// Just before the level is populated: the level's file, the game state's mode, the generator and
// the players.
void record_level_start(const std::string& level_path);
// After each frame: the inputs it ran with.
void record_frame(const FrameInputs& inputs);
// The level is over (quit: the quit prompt was answered in its last frame; else it ended by
// itself, or the program stopped). Writes the file; false (and a line on the console saying why)
// when that failed.
bool record_level_end(bool quit);
// The end of the run: a level still open is closed where it stands, and the file written (with
// no level at all if none was played).
bool finish_recording();
// "record: levels L, frames F, state HASH", the state after the last frame recorded.
std::string recording_summary();
void stop_recording();
