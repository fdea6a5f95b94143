// A network session between two machines: the connection and its handshake, the inputs of the
// level in play with their rollback bookkeeping, the check that both simulate the same world, the
// reliable messages of the shared game, and what players are shown about the link.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "net/discovery.h"
#include "net/input_sync.h"
#include "net/link.h"
#include "net/protocol.h"

enum class NetRole { None, Host, Join };

// What this machine is, so that the other can tell whether both can play together.
struct NetIdentity {
    std::string version;
    uint64_t tables = 0;
    uint32_t frameRate = 40;
    std::string name;
};

struct NetStats {
    int64_t rollbacks = 0;
    int longestRollback = 0;
    int64_t resimulated = 0;  // frames run again
    int resyncs = 0;
};

enum class LinkQuality { Good, Fair, Poor };

class Session {
public:
    NetRole role() const { return role_; }
    bool active() const { return role_ != NetRole::None; }
    // The host is player 1 (index 0), the one who joined player 2.
    int local_player() const { return role_ == NetRole::Join ? 1 : 0; }

    bool host(uint16_t port, const NetIdentity& me, std::string* error);
    bool join(const std::string& address, uint16_t port, const NetIdentity& me, std::string* error);
    enum class Phase { Waiting, Ready, Failed };
    // Runs the handshake on; call from a waiting loop until Ready or Failed. Lines worth printing
    // (a refused player, why this one was refused) come back in `note`.
    Phase handshake(std::string* note);
    // The joiner plays at the host's frame rate (-F); known once the handshake is Ready.
    uint32_t host_frame_rate() const {
        return role_ == NetRole::Join ? host_frame_rate_ : me_.frameRate;
    }

    // Everything that arrived: inputs into sync, other messages into the queue; the link's end.
    void pump();
    // The next reliable message of the game (Start, Shop, Ready, State), in order.
    bool next_message(std::vector<uint8_t>* out);
    void send(const std::vector<uint8_t>& message);
    // The session is over: the other left, timed out or refused; why, for the screen.
    bool ended() const { return ended_; }
    const std::string& end_reason() const { return end_reason_; }
    // Leaves on purpose: the reason reaches the other before the connection closes.
    void leave(const std::string& reason);
    void close();

    // ---- a level in play ----
    InputSync sync;
    NetStats stats;
    void start_level();
    // This frame's state hash (the last call for a frame wins: a re-simulation replaces it).
    void record_hash(int32_t frame, uint64_t hash);
    bool hash_of(int32_t frame, uint64_t* hash) const;
    // Sends this machine's unacknowledged inputs and its last confirmed hash.
    void send_inputs();
    // Compares the other's last confirmed hash with this machine's, once the inputs that confirm
    // it have been simulated (after any rollback they caused).
    void check_hash();
    // The first confirmed frame whose hashes differ, or -1.
    int32_t desync_frame() const { return desync_frame_; }
    void clear_desync() { desync_frame_ = -1; }
    uint32_t epoch() const { return epoch_; }
    // A hash of the old epoch's frames says nothing of the repaired game.
    void next_epoch() {
        ++epoch_;
        pending_frame_ = -1;
    }
    void set_quitting(bool q) { quitting_ = q; }
    bool other_quitting() const { return other_quitting_; }
    // Seconds since anything came from the other machine.
    double silence_seconds() const;

    double rtt_ms() const { return link_.rtt_ms(); }
    // From the round trip and the losses: good under 80 ms and 2 %, fair under 160 ms and 6 %.
    LinkQuality quality() const;
    uint64_t bytes_sent() const { return link_.bytes_sent(); }
    uint64_t bytes_received() const { return link_.bytes_received(); }

private:
    void handle(const NetEvent& e);
    void on_inputs(const InputsMsg& m);
    void end(const std::string& reason);
    Phase host_handshake(const NetEvent& e, std::string* note);
    Phase join_handshake(const NetEvent& e, std::string* note);

    NetRole role_ = NetRole::None;
    NetIdentity me_;
    NetLink link_;
    DiscoveryAnswerer answerer_;
    bool welcomed_ = false;
    uint32_t host_frame_rate_ = 0;
    bool ended_ = false;
    std::string end_reason_;
    std::string bye_reason_;
    std::deque<std::vector<uint8_t>> messages_;
    int64_t last_heard_us_ = 0;

    static constexpr int kHashRing = 256;
    int32_t hash_frames_[kHashRing] = {};
    uint64_t hashes_[kHashRing] = {};
    int32_t desync_frame_ = -1;
    uint32_t epoch_ = 0;
    int32_t pending_frame_ = -1;  // the other's last confirmed hash, not yet compared
    uint64_t pending_hash_ = 0;
    int32_t compared_frame_ = -1;  // the last of the other's frames compared
    bool quitting_ = false;
    bool other_quitting_ = false;
};

// The session of this process (none unless --host or --join started one).
extern Session net_session;
