// A UDP relay between a game that joins and the host it joins, making the link as bad as asked:
// each packet is delayed (a base and a jitter, so packets overtake each other), some are held back
// longer still (reordered), some are dropped. Seeded, so a run can be told again.
//
//   qz_udp_relay --listen PORT --to HOST:PORT [--delay MS] [--jitter MS] [--drop PERCENT]
//                [--reorder PERCENT] [--seed N] [--stats FILE]
//
// The first address that sends to PORT is the joiner; everything from the host goes back to it.
// On SIGTERM or SIGINT the relay writes what it carried to --stats (or standard error) and ends.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The handler does no more than set this flag, since little else is allowed inside a signal
// handler; the loop in run() sees it and ends normally, so the statistics still get written.
volatile sig_atomic_t stop_requested = 0;
void on_signal(int) { stop_requested = 1; }

// The delays are in milliseconds, while drop and reorder are held as fractions: "--drop 5" is
// stored as 0.05, to be compared with a random number from 0 to 1.
struct Settings {
    int listen_port = 0;
    sockaddr_in to{};
    double delay_ms = 0, jitter_ms = 0, drop = 0, reorder = 0;
    unsigned seed = 1;
    std::string stats_path;
};

// Counts are taken on arrival, so packets and bytes include what was then dropped or was still
// queued at the end.
struct Direction {
    long packets = 0, dropped = 0, reordered = 0;
    long long bytes = 0;
};

struct Pending {
    bool toHost;
    std::vector<uint8_t> data;
};

// The steady clock keeps due times valid when the system's time of day is changed.
int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Splits at the last colon and takes the first address found. Asking for AF_INET alone is what
// makes the copy into a sockaddr_in fit.
bool resolve(const std::string& text, sockaddr_in* out) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.substr(0, colon).c_str(), text.substr(colon + 1).c_str(), &hints,
                    &found) != 0)
        return false;
    std::memcpy(out, found->ai_addr, sizeof *out);
    freeaddrinfo(found);
    return true;
}

bool read_settings(int argc, char** argv, Settings* s) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--listen")
            s->listen_port = std::atoi(value);
        else if (key == "--to") {
            if (!resolve(value, &s->to)) return false;
        } else if (key == "--delay")
            s->delay_ms = std::atof(value);
        else if (key == "--jitter")
            s->jitter_ms = std::atof(value);
        else if (key == "--drop")
            s->drop = std::atof(value) / 100;
        else if (key == "--reorder")
            s->reorder = std::atof(value) / 100;
        else if (key == "--seed")
            s->seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
        else if (key == "--stats")
            s->stats_path = value;
        else
            return false;
    }
    // A zero port in the address means --to was never given, as resolve() is what fills it in.
    return s->listen_port > 0 && s->to.sin_port != 0;
}

// Bound to loopback, so only programs on this machine reach it; port 0 lets the system pick a free
// one.
int udp_socket(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    return fd;
}

void write_stats(const Settings& s, const Direction& up, const Direction& down, double seconds) {
    FILE* f = s.stats_path.empty() ? stderr : std::fopen(s.stats_path.c_str(), "w");
    if (!f) return;
    std::fprintf(f,
                 "seconds %.3f\n"
                 "to_host packets %ld bytes %lld dropped %ld reordered %ld\n"
                 "to_joiner packets %ld bytes %lld dropped %ld reordered %ld\n",
                 seconds, up.packets, up.bytes, up.dropped, up.reordered, down.packets, down.bytes,
                 down.dropped, down.reordered);
    if (f != stderr) std::fclose(f);
}

// Two sockets keep the directions apart: the joiner talks to front_, and the host sees back_ as
// its peer. take() decides a packet's fate on arrival and queues it under its due time; deliver()
// sends what has come due. One thread does it all, so the queue needs no lock.
class Relay {
public:
    explicit Relay(const Settings& s) : s_(s), random_(s.seed) {}

    bool open() {
        front_ = udp_socket(s_.listen_port);
        back_ = udp_socket(0);
        return front_ >= 0 && back_ >= 0;
    }

    void run() {
        const int64_t started = now_us();
        while (!stop_requested) {
            pollfd fds[2] = {{front_, POLLIN, 0}, {back_, POLLIN, 0}};
            int wait_ms = 50;
            // Sleep no longer than until the earliest packet is due. The division rounds down:
            // with 2700 us left poll waits 2 ms, and the last part of a millisecond is spent in
            // rounds with a zero timeout. A time already past gives 0, as a negative timeout would
            // block for good.
            if (!due_.empty())
                wait_ms =
                    static_cast<int>(std::max<int64_t>(0, (due_.begin()->first - now_us()) / 1000));
            if (poll(fds, 2, wait_ms) > 0) {
                if (fds[0].revents & POLLIN) take(front_, true);
                if (fds[1].revents & POLLIN) take(back_, false);
            }
            // Runs after a timeout or an interrupted poll too, since packets come due without any
            // new arrival.
            deliver();
        }
        write_stats(s_, up_, down_, static_cast<double>(now_us() - started) / 1e6);
    }

private:
    void take(int fd, bool from_joiner) {
        uint8_t data[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            recvfrom(fd, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) return;
        if (from_joiner) {
            // Replies go to whoever sent to the front socket last, so this address follows a
            // joiner that changes its port.
            joiner_ = from;
            have_joiner_ = true;
        }
        Direction& d = from_joiner ? up_ : down_;
        d.packets++;
        d.bytes += n;
        std::uniform_real_distribution<double> unit(0, 1);
        // A dropped packet uses one random number and a surviving one three. The seed fixes this
        // sequence, but which packet meets which number depends on the order of arrival over both
        // directions.
        if (unit(random_) < s_.drop) {
            d.dropped++;
            return;
        }
        double delay = s_.delay_ms + s_.jitter_ms * unit(random_);
        if (unit(random_) < s_.reorder) {
            d.reordered++;
            // With delay 50 and jitter 10, ordinary packets take 50 to 60 ms and a held one 80 to
            // 90, so one that arrives less than 20 ms after it still leaves first.
            delay += 20 + s_.jitter_ms;  // lands behind the packets sent after it
        }
        const int64_t at = now_us() + static_cast<int64_t>(delay * 1000);
        due_.emplace(at, Pending{from_joiner, std::vector<uint8_t>(data, data + n)});
    }

    void deliver() {
        const int64_t now = now_us();
        // The map is sorted by due time, so the loop can stop at the first packet still in the
        // future. Equal times keep their order of arrival.
        while (!due_.empty() && due_.begin()->first <= now) {
            const Pending& p = due_.begin()->second;
            if (p.toHost)
                sendto(back_, p.data.data(), p.data.size(), 0,
                       reinterpret_cast<const sockaddr*>(&s_.to), sizeof s_.to);
            else if (have_joiner_)
                sendto(front_, p.data.data(), p.data.size(), 0,
                       reinterpret_cast<const sockaddr*>(&joiner_), sizeof joiner_);
            // The reference p points into this entry, so it may go only after the send.
            due_.erase(due_.begin());
        }
    }

    Settings s_;
    std::mt19937 random_;
    int front_ = -1, back_ = -1;
    sockaddr_in joiner_{};
    bool have_joiner_ = false;
    // Keyed by due time in microseconds on the now_us() clock; a multimap, because two packets may
    // share a time.
    std::multimap<int64_t, Pending> due_;
    Direction up_, down_;
};

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!read_settings(argc, argv, &s)) {
        std::fprintf(stderr,
                     "usage: qz_udp_relay --listen PORT --to HOST:PORT [--delay MS] [--jitter MS] "
                     "[--drop PERCENT] [--reorder PERCENT] [--seed N] [--stats FILE]\n");
        return 2;
    }
    // Set before the sockets open, so that an early signal still leads to a run that ends at once
    // and writes its statistics.
    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    Relay relay(s);
    if (!relay.open()) {
        std::fprintf(stderr, "qz_udp_relay: cannot open UDP port %d on loopback\n", s.listen_port);
        return 1;
    }
    relay.run();
    return 0;
}
