// Finding a host on the local network: a host answers a broadcast question on the UDP port after
// its game port, and a player asking without an address collects the answers for a moment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FoundHost {
    std::string address;  // dotted IPv4
    uint16_t port = 0;    // the game's port there
    std::string version;
    std::string name;  // the host's player name
};

// The host's side: answers questions on port + 1 while it waits. Not copyable; closes itself.
class DiscoveryAnswerer {
public:
    DiscoveryAnswerer() = default;
    ~DiscoveryAnswerer();
    DiscoveryAnswerer(const DiscoveryAnswerer&) = delete;
    DiscoveryAnswerer& operator=(const DiscoveryAnswerer&) = delete;
    // False when the port is taken: the host still plays, only the search will not find it.
    bool open(uint16_t game_port, const std::string& version, const std::string& name);
    // Answers whatever questions have arrived; never waits.
    void answer();
    void close();

private:
    intptr_t socket_ = -1;
    uint16_t port_ = 0;
    std::string version_, name_;
};

// Asks every local network (each interface's broadcast address, and this machine itself), or the
// addresses of QZ_NET_SEARCH (dotted IPv4, comma-separated) when set, for hosts on the game port
// and collects the answers for `wait_ms`, in the order they came.
std::vector<FoundHost> find_hosts(uint16_t game_port, int wait_ms);
