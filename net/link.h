// The connection to the other machine over ENet: one host waiting for one player, or one player
// joining a host. Reliable messages (the handshake, the game's start, purchases, the end) and the
// unreliable stream of inputs go on channels of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

constexpr uint16_t kDefaultPort = 26260;

enum class NetChannel : uint8_t { Control = 0, Inputs = 1 };

struct NetEvent {
    enum Kind { None, Connected, Message, Lost } kind = None;
    NetChannel channel = NetChannel::Control;
    std::vector<uint8_t> data;
};

// "HOST", "HOST:PORT", "[V6]:PORT" or ":PORT" into its parts; false when the port is not 1..65535.
bool split_address(const std::string& text, std::string* host, uint16_t* port);

class NetLink {
public:
    NetLink() = default;
    ~NetLink();
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;

    // Waits for players on the UDP port (all addresses).
    bool listen(uint16_t port, std::string* error);
    // Starts to connect; the Connected event says when it has.
    bool connect(const std::string& host, uint16_t port, std::string* error);
    // The next event, waiting up to timeout_ms for one (0: only what has arrived).
    NetEvent poll(int timeout_ms);
    void send(NetChannel channel, const std::vector<uint8_t>& bytes);
    // Sends what is queued now rather than at the next poll.
    void flush();
    // A second player knocking while one is here: told why and let go.
    void turn_away_others(const std::vector<uint8_t>& refusal);
    // Goes away politely: the other hears Lost at once rather than after the time-out. `wait`: a
    // moment for the goodbye to go out (the program is about to end).
    void disconnect(bool wait = true);
    void close();

    bool connected() const { return peer_ != nullptr && connected_; }
    double rtt_ms() const;
    // The share of packets lost lately, 0..1, as ENet measures it.
    double packet_loss() const;
    std::string peer_address() const;
    uint64_t bytes_sent() const;
    uint64_t bytes_received() const;

private:
    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    std::vector<_ENetPeer*> refused_;
};

// Starts ENet once for the process (false with a reason when it cannot).
bool net_library_start(std::string* error);
