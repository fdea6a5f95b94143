/*
 * Wraps one ENet host and the one peer that counts as the other player. listen or connect creates
 * the host, and after that poll must be called steadily: it drives ENet's sending, resending and
 * time-outs as well as returning events. A link counts as connected once poll has seen the connect
 * event, and until then send drops what it is given. Further players who knock are held in
 * refused_ until turn_away_others answers them. Peers belong to the ENet host, so their pointers
 * are cleared whenever the host or the connection goes.
 */
#include "net/link.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>

namespace {

// One for each NetChannel value, which is used directly as ENet's channel number; a new value
// there needs a higher count here.
constexpr int kChannels = 2;
// The other side is lost after this long without an answer: a killed game, a pulled cable.
constexpr enet_uint32 kTimeoutMinimumMs = 2000;
constexpr enet_uint32 kTimeoutMaximumMs = 4000;

bool library_started = false;
// Before the host answers, a while longer: it may still be starting.
constexpr enet_uint32 kConnectTimeoutMs = 8000;

// The 0 keeps ENet's own default for the retry limit; just the two times are changed.
void set_timeouts(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
}

}  // namespace

// The flag is set after success alone, so a failed start can be tried again. Clean-up is
// registered once and runs at process exit, not when a link closes.
bool net_library_start(std::string* error) {
    if (library_started) return true;
    if (enet_initialize() != 0) {
        if (error) *error = "cannot start the network library";
        return false;
    }
    std::atexit(enet_deinitialize);
    library_started = true;
    return true;
}

// With "[::1]:5000" the bracket closes at 4, the port text starts at 6 and the host is "::1".
// Without brackets exactly one colon marks a port, so a bare "::1" is taken whole as the host. An
// empty port, as in "name:", means kDefaultPort. The host is written before the port is checked,
// so it may have changed even when this returns false.
bool split_address(const std::string& text, std::string* host, uint16_t* port) {
    std::string name = text;
    std::string port_text;
    if (!name.empty() && name[0] == '[') {
        const size_t close = name.find(']');
        if (close == std::string::npos) return false;
        if (close + 1 < name.size()) {
            if (name[close + 1] != ':') return false;
            port_text = name.substr(close + 2);
        }
        name = name.substr(1, close - 1);
    } else if (std::count(name.begin(), name.end(), ':') == 1) {
        const size_t colon = name.find(':');
        port_text = name.substr(colon + 1);
        name = name.substr(0, colon);
    }
    *host = name;
    if (port_text.empty()) {
        *port = kDefaultPort;
        return true;
    }
    char* end = nullptr;
    const long value = std::strtol(port_text.c_str(), &end, 10);
    // Text after the digits, as in "80x", stops strtol early and is refused; a number too long for
    // a long is clamped by strtol and fails the range test.
    if (*end != 0 || value < 1 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

NetLink::~NetLink() { close(); }

bool NetLink::listen(uint16_t port, std::string* error) {
    if (!net_library_start(error)) return false;
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    // Room for one more, so that a second player can be told the game is full.
    host_ = enet_host_create(&address, 2, kChannels, 0, 0);
    if (!host_) {
        if (error) *error = "cannot use UDP port " + std::to_string(port) + " (is it in use?)";
        return false;
    }
    return true;
}

bool NetLink::connect(const std::string& host, uint16_t port, std::string* error) {
    if (!net_library_start(error)) return false;
    ENetAddress address;
    // Resolves names too, so this call can block on a DNS lookup.
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        if (error) *error = "cannot find the address " + host;
        return false;
    }
    address.port = port;
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host_) {
        if (error) *error = "cannot open a UDP socket";
        return false;
    }
    // Returns before the other side has answered. peer_ is set but connected_ stays false until
    // poll sees the connect event.
    peer_ = enet_host_connect(host_, &address, kChannels, 0);
    if (!peer_) {
        if (error) *error = "cannot start a connection";
        return false;
    }
    enet_peer_timeout(peer_, 0, kConnectTimeoutMs, kConnectTimeoutMs);
    return true;
}

// None does not prove that the queue is empty: a refused player's connect, or a message from one,
// is used up here and also comes out as None.
NetEvent NetLink::poll(int timeout_ms) {
    NetEvent out;
    if (!host_) return out;
    ENetEvent e;
    if (enet_host_service(host_, &e, static_cast<enet_uint32>(timeout_ms)) <= 0) return out;
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // When joining, peer_ is already the peer now reported and passes; when hosting, it is
            // null until the first player arrives.
            if (peer_ && e.peer != peer_) {
                refused_.push_back(e.peer);
                return out;
            }
            peer_ = e.peer;
            // Replaces the longer time-out that connect set for the wait before the first answer.
            set_timeouts(peer_);
            connected_ = true;
            out.kind = NetEvent::Connected;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (e.peer == peer_) {
                out.kind = NetEvent::Message;
                out.channel = static_cast<NetChannel>(e.channelID);
                out.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
            }
            // A received packet is ours to free, also when it came from a refused player and its
            // data was not copied.
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (e.peer == peer_) {
                peer_ = nullptr;
                connected_ = false;
                out.kind = NetEvent::Lost;
            }
            // ENet may reuse the peer's slot, so a refused player who leaves before being answered
            // must not stay in the list.
            std::erase(refused_, e.peer);
            break;
        default: break;
    }
    return out;
}

// Inputs may be lost or overtake each other; InputSync copes by repeating whatever has not been
// acknowledged. ENet owns the packet once it is queued, so it is destroyed here only if queueing
// failed.
void NetLink::send(NetChannel channel, const std::vector<uint8_t>& bytes) {
    if (!connected()) return;
    const enet_uint32 flags =
        channel == NetChannel::Control ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), packet) != 0)
        enet_packet_destroy(packet);
}

void NetLink::flush() {
    if (host_) enet_host_flush(host_);
}

void NetLink::turn_away_others(const std::vector<uint8_t>& refusal) {
    for (ENetPeer* other : refused_) {
        ENetPacket* packet =
            enet_packet_create(refusal.data(), refusal.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(other, 0, packet) != 0) enet_packet_destroy(packet);
        // The later form lets the queued refusal go out before the disconnect. Both need further
        // polls to get through.
        enet_peer_disconnect_later(other, 0);
    }
    refused_.clear();
}

void NetLink::disconnect(bool wait) {
    if (!host_ || !peer_) return;
    enet_peer_disconnect_later(peer_, 0);
    if (!wait) {
        // It goes on its own; whoever comes next is not kept waiting meanwhile.
        peer_ = nullptr;
        connected_ = false;
        return;
    }
    // A short while for the goodbye to go out and be acknowledged; then the peer is dropped.
    ENetEvent e;
    // At most 20 rounds of up to 10 ms, about 200 ms in all; an event ends its round early.
    // Messages that still arrive are freed unread.
    for (int i = 0; i < 20 && enet_host_service(host_, &e, 10) >= 0; ++i) {
        if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        if (e.type == ENET_EVENT_TYPE_DISCONNECT && e.peer == peer_) break;
    }
    // Frees the slot without telling the other side, for the case that no acknowledgement came.
    enet_peer_reset(peer_);
    peer_ = nullptr;
    connected_ = false;
}

// Destroying the host does not tell the other side; call disconnect first if it should hear at
// once. The object can then listen or connect again.
void NetLink::close() {
    if (!host_) return;
    enet_host_flush(host_);
    enet_host_destroy(host_);
    host_ = nullptr;
    peer_ = nullptr;
    connected_ = false;
    refused_.clear();
}

double NetLink::rtt_ms() const { return peer_ ? static_cast<double>(peer_->roundTripTime) : 0; }

// ENet counts loss in parts of 65536, so 655 comes out as about 0.01.
double NetLink::packet_loss() const {
    return peer_ ? static_cast<double>(peer_->packetLoss) /
                       static_cast<double>(ENET_PEER_PACKET_LOSS_SCALE)
                 : 0;
}

std::string NetLink::peer_address() const {
    if (!peer_) return "";
    char name[64];
    if (enet_address_get_host_ip(&peer_->address, name, sizeof name) != 0) return "";
    return std::string(name) + ":" + std::to_string(peer_->address.port);
}

// Totals for the whole ENet host, refused players included; they read 0 once the link is closed.
uint64_t NetLink::bytes_sent() const { return host_ ? host_->totalSentData : 0; }
uint64_t NetLink::bytes_received() const { return host_ ? host_->totalReceivedData : 0; }
