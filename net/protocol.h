// The messages two machines exchange, and their bytes. The first byte of every message names its
// kind; decode functions return false for anything short, oversized or of another kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/input_sync.h"

// Bumped whenever a message changes, so that two builds that cannot talk say so.
constexpr uint32_t kProtocolVersion = 1;

enum class MsgKind : uint8_t {
    Hello = 1,  // joiner -> host: who I am
    Welcome,    // host -> joiner: you are in
    Refuse,     // either way: why not, then the connection ends
    Start,      // host -> joiner: the game to play
    Inputs,     // both ways, unreliable: inputs, time and the last confirmed hash
    State,      // host -> joiner: the host's state, repairing a desync
    Shop,       // a purchase or sale, replayed on the other machine
    Ready,      // a page or the shop is done on this machine
    Bye,        // leaving on purpose, with the reason shown to the other player
};

MsgKind message_kind(const std::vector<uint8_t>& bytes);

struct HelloMsg {
    uint32_t protocol = kProtocolVersion;
    std::string version;      // the program's version, as --version shows it
    uint64_t tables = 0;      // hash of the simulation's tables
    uint32_t frameRate = 40;  // frames a second (-F); the host's is the session's
};
std::vector<uint8_t> encode(const HelloMsg& m);
bool decode(const std::vector<uint8_t>& bytes, HelloMsg* m);

struct RefuseMsg {
    std::string reason;  // phrased for the one who reads it
};
std::vector<uint8_t> encode(const RefuseMsg& m);
bool decode(const std::vector<uint8_t>& bytes, RefuseMsg* m);

// What both machines need to play the same game: its kind, where, the seed and the host's options.
struct StartMsg {
    uint8_t deathmatch = 0;
    int32_t episode = -1;     // campaign: index in the catalogue; -1 for a single level
    std::string episodeName;  // the joiner checks it finds the same episode
    int32_t levelIndex = 0;   // campaign: the first level's index
    std::string levelPath;    // a single level (deathmatch, the test entry)
    uint64_t levelHash = 0;   // of the first level's file, so the joiner knows his is the same
    uint32_t seed = 0;
    std::vector<uint8_t> options;  // the options that change the game, as the world reads them
};
std::vector<uint8_t> encode(const StartMsg& m);
bool decode(const std::vector<uint8_t>& bytes, StartMsg* m);

// The inputs packet: InputSync's part, the resync epoch and the sender's last confirmed hash.
struct InputsMsg {
    InputPacket packet;
    uint32_t epoch = 0;      // resyncs the sender has made or taken
    int32_t hashFrame = -1;  // -1: no frame confirmed yet
    uint64_t hash = 0;
    uint8_t quitting = 0;  // the sender's player asked to quit; the frame is in his inputs
};
std::vector<uint8_t> encode(const InputsMsg& m);
bool decode(const std::vector<uint8_t>& bytes, InputsMsg* m);

struct StateMsg {
    uint32_t epoch = 0;
    int32_t frame = 0;  // the state after this frame
    std::vector<uint8_t> state;
};
std::vector<uint8_t> encode(const StateMsg& m);
bool decode(const std::vector<uint8_t>& bytes, StateMsg* m);

struct ShopMsg {
    uint8_t row = 0, column = 0;
    uint8_t buy = 0, sell = 0;
};
std::vector<uint8_t> encode(const ShopMsg& m);
bool decode(const std::vector<uint8_t>& bytes, ShopMsg* m);

// A step of the game both must pass together (a page read, the shop left), and how it ended.
struct ReadyMsg {
    uint32_t step = 0;    // counts the steps of the session, so an old Ready is never mistaken
    uint8_t outcome = 0;  // what the page asked, e.g. that the player quit to the menu
    uint64_t check = 0;   // what both must have alike at this step (the level's hash), or 0
};
std::vector<uint8_t> encode(const ReadyMsg& m);
bool decode(const std::vector<uint8_t>& bytes, ReadyMsg* m);

struct ByeMsg {
    std::string reason;
};
std::vector<uint8_t> encode(const ByeMsg& m);
bool decode(const std::vector<uint8_t>& bytes, ByeMsg* m);
