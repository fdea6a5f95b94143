/*
 * Lets players find hosts on a local network with one small UDP question and answer, apart from
 * the game's own connection. The waiting host opens a DiscoveryAnswerer and must keep calling
 * answer(), since nothing here runs by itself. The searching side calls find_hosts, which blocks
 * for the given time, repeats the question to the addresses from question_targets and keeps what
 * read_answer accepts. Both sides derive the UDP port from the game port through discovery_port
 * and share the two marker words, so a change to either must reach both.
 */
#include "net/discovery.h"

#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "game/core/byte_stream.h"
#include "net/link.h"

namespace {

// The letters stand from the low byte up: 0x53 S, 0x51 Q, 0x5a Z, 0x3f question mark.
constexpr uint32_t kQuestion = 0x3f5a5153;  // "SQZ?"
constexpr uint32_t kAnswer = 0x215a5153;    // "SQZ!"

// Game port 26260 gives 26261. The top port steps down to 65534 instead, because 65535 + 1 would
// wrap to 0 in 16 bits.
uint16_t discovery_port(uint16_t game_port) {
    return static_cast<uint16_t>(game_port == 65535 ? 65534 : game_port + 1);
}

// ENet takes the host in network byte order and the port in the machine's own. The result of the
// send is ignored: a target that cannot be reached must not stop the others, and find_hosts asks
// again anyway.
void send_to(ENetSocket socket, uint32_t host, uint16_t port, const std::vector<uint8_t>& bytes) {
    ENetAddress to;
    to.host = host;
    to.port = port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(socket, &to, &buffer, 1);
}

// QZ_NET_SEARCH's addresses when it is set; else the broadcast address of every IPv4 interface
// that has one, and loopback for a host on this machine. In network byte order.
std::vector<uint32_t> question_targets() {
    const char* chosen = std::getenv("QZ_NET_SEARCH");
    if (chosen && *chosen) {
        std::vector<uint32_t> targets;
        std::string list = chosen;
        for (size_t at = 0; at <= list.size();) {
            size_t comma = list.find(',', at);
            if (comma == std::string::npos) comma = list.size();
            ENetAddress a;
            // This reads numeric addresses without a name lookup, so a host name in the list is
            // passed over.
            if (enet_address_set_host_ip(&a, list.substr(at, comma - at).c_str()) == 0)
                targets.push_back(a.host);
            at = comma + 1;
        }
        // No fallback to broadcast: if no entry could be read the list is empty, and find_hosts
        // waits out its time and finds nothing.
        return targets;
    }
    std::vector<uint32_t> targets = {htonl(INADDR_LOOPBACK), ENET_HOST_BROADCAST};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return targets;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may have no address at all, so the null tests come before the family is
        // read; the cast below holds for AF_INET alone.
        if (!i->ifa_broadaddr || !i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        const uint32_t b = reinterpret_cast<sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr;
        bool known = false;
        for (uint32_t t : targets) known = known || t == b;
        if (!known) targets.push_back(b);
    }
    freeifaddrs(list);
    return targets;
}

// The address comes from the datagram's sender, but the port from the message, because the
// sender's port is the discovery one. On false, out may be half filled.
bool read_answer(const uint8_t* data, size_t size, const ENetAddress& from, FoundHost* out) {
    ByteReader r(data, size);
    if (r.u32() != kAnswer) return false;
    out->port = static_cast<uint16_t>(r.u16());
    out->version = r.text();
    out->name = r.text();
    if (!r.ok || out->port == 0) return false;
    char ip[64];
    if (enet_address_get_host_ip(&from, ip, sizeof ip) != 0) return false;
    out->address = ip;
    return true;
}

}  // namespace

DiscoveryAnswerer::~DiscoveryAnswerer() { close(); }

bool DiscoveryAnswerer::open(uint16_t game_port, const std::string& version,
                             const std::string& name) {
    if (!net_library_start(nullptr)) return false;
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return false;
    // answer() relies on this: with nothing waiting, its receive returns at once instead of
    // holding up the caller.
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = discovery_port(game_port);
    if (enet_socket_bind(s, &address) != 0) {
        enet_socket_destroy(s);
        return false;
    }
    // The members are set after the bind has succeeded, so a failed open on a fresh object leaves
    // socket_ at -1 and answer() does nothing.
    socket_ = static_cast<intptr_t>(s);
    port_ = game_port;
    version_ = version;
    name_ = name;
    return true;
}

void DiscoveryAnswerer::answer() {
    if (socket_ < 0) return;
    const ENetSocket s = static_cast<ENetSocket>(socket_);
    // At most 16 datagrams a call, so a flood cannot keep the caller here; the rest stay in the
    // socket for the next call.
    for (int i = 0; i < 16; ++i) {
        uint8_t data[64];
        ENetBuffer buffer{data, sizeof data};
        ENetAddress from;
        if (enet_socket_receive(s, &from, &buffer, 1) <= 0) return;
        ByteReader r(data, sizeof data);
        if (r.u32() != kQuestion) continue;
        ByteWriter w;
        w.u32(kAnswer);
        w.u16(port_);
        w.text(version_);
        w.text(name_);
        // Back to the port the question came from: find_hosts binds no port of its own and takes
        // whichever the system gave it.
        send_to(s, from.host, from.port, w.bytes);
    }
}

void DiscoveryAnswerer::close() {
    if (socket_ < 0) return;
    enet_socket_destroy(static_cast<ENetSocket>(socket_));
    socket_ = -1;
}

std::vector<FoundHost> find_hosts(uint16_t game_port, int wait_ms) {
    std::vector<FoundHost> found;
    if (!net_library_start(nullptr)) return found;
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (s == ENET_SOCKET_NULL) return found;
    enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1);
    ByteWriter question;
    question.u32(kQuestion);
    const std::vector<uint32_t> targets = question_targets();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(wait_ms);
    auto next_question = start;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Asked again now and then: a question can be lost, or come before the host is up.
        if (now >= next_question) {
            for (uint32_t target : targets)
                send_to(s, target, discovery_port(game_port), question.bytes);
            next_question = now + std::chrono::milliseconds(250);
        }
        // Sleeps until the next question or the end, whichever is nearer. With wait_ms 600 the
        // questions go out at about 0, 250 and 500, and the last wait is 100.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(end, next_question) - now);
        // Must come before the wait: past the end, left can be negative and would turn into a huge
        // unsigned time-out.
        if (now >= end) break;
        enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(s, &wait, static_cast<enet_uint32>(left.count())) != 0) break;
        if (!(wait & ENET_SOCKET_WAIT_RECEIVE)) continue;
        uint8_t data[600];
        ENetBuffer buffer{data, sizeof data};
        ENetAddress from;
        const int got = enet_socket_receive(s, &from, &buffer, 1);
        FoundHost host;
        if (got <= 0 || !read_answer(data, static_cast<size_t>(got), from, &host)) continue;
        // One host answers each repeat of the question, and perhaps several targets. Address and
        // port together decide, so a machine answering from two addresses is listed twice.
        bool known = false;
        for (const FoundHost& h : found)
            known = known || (h.address == host.address && h.port == host.port);
        if (!known) found.push_back(host);
    }
    enet_socket_destroy(s);
    return found;
}
