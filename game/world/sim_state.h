// The whole simulation as one value: saved and restored within a level (a rollback, a benchmark's
// scene), hashed field by field (every machine computes the same hash for the same state), and
// written as bytes for another machine. Outside it, and the same for the whole level: the level
// map (level_hash), the tables (simulation_tables_hash), the options of the game (GameSetup).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/byte_stream.h"
#include "game/core/game_state.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/player.h"
#include "game/world/world_frame.h"

// Raised whenever a change makes the simulation compute something else from the same inputs:
// machines, and recordings, of another simulation version do not play together.
constexpr int kSimulationVersion = 1;

struct SimState {
    Player players[kPlayerCount];
    Enemy enemies[kMaxEnemies];
    int32_t enemy_count = 0;
    Bullet bullets[kMaxBullets];
    Effect effects[kMaxEffects];
    int32_t effect_replace_index = 0;
    BodyPart body_parts[kMaxBodyParts];
    Item items[kMaxItems];
    GameState game;
    FramePhases phases;
    uint64_t random_state = 0;
};

// Everything a frame reads or writes, from the live records into `into`.
void save_sim_state(SimState& into);
// Back to `from`. What each machine keeps for itself stays: the players' key sets, pad controls
// and visibility maps, and the game state's fade-in, wall-clock start, quit and game-ended fields.
void restore_sim_state(const SimState& from);
// Puts a saved player record in play, keeping what belongs to this machine and not to the game:
// the visibility map's buffer and the key bindings.
void restore_player(int index, const Player& from);

// FNV-1a over every field (floats by their bits, a player pointer as its index).
uint64_t sim_state_hash(const SimState& state);
// The hash of the live state: save_sim_state, then sim_state_hash.
uint64_t world_state_hash();

// The state's fields, little-endian, in the order of state_fields.h.
std::vector<uint8_t> encode_sim_state(const SimState& state);
// False with a one-line reason for bytes of another length or a player pointer that is none.
bool decode_sim_state(const uint8_t* data, size_t size, SimState* into, std::string* error);

// One player's fields of the state, for a recording's level start: into `out`, and back from
// `in` (false when the bytes run out or name a player that is not there; *p is then unchanged).
void encode_player(ByteWriter& out, const Player& p);
bool decode_player(ByteReader& in, Player* p);

// The tables every frame reads: sine and cosine, weapons, projectiles, enemies, effects, crates,
// ammunition packs, the shield row. Two machines play together only with the same.
uint64_t simulation_tables_hash();
// The level in play: grid, starts, lights, emitters, information and crate counts.
uint64_t level_hash();
