// Two real games, headless, on loopback: a host and a player who joins it, through a relay that
// delays, drops and reorders their packets. Each prints its "net:" line when a level ends; equal
// lines mean both simulated the same frames into the same state.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "game/core/options.h"
#include "game/world/level.h"
#include "net/session.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Player 1 of each machine on the arrows, left ctrl fires, alt changes weapon.
GameOptions script_options(const char* name) {
    GameOptions o;
    o.keys1 = {96, 97, 94, 99, 29, 56, 54};
    o.keys2 = {30, 32, 17, 31, 16, 18, 15};
    std::strcpy(o.name1, name);
    std::strcpy(o.name2, "guest");
    return o;
}

// Ports of this test process's own, so that parallel test programs never meet.
uint16_t port(int k) { return static_cast<uint16_t>(20000 + (getpid() % 4000) * 8 + k); }

// The logo skipped: the session opens right after it.
const char* kPastLogo = "wait 40\ntap space\n";

std::string net_line(const std::string& out);

struct Machine {
    std::string dir;
    BackgroundProgram program;
    std::string out() const { return read_text(program.outPath); }
};

class NetTest : public ::testing::Test {
protected:
    Machine make(const std::string& tag, const char* name) {
        Machine m;
        m.dir = make_temp_dir(tag);
        fs::copy(shared_generated_game_dir(), m.dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        write_bytes(m.dir + "/options.cfg", encode_options(script_options(name)));
        return m;
    }
    void start(Machine& m, const std::string& script, const std::vector<std::string>& args,
               std::map<std::string, std::string> env = {}) {
        write_bytes(m.dir + "/script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        env["QZ_SCRIPT"] = m.dir + "/script.txt";
        m.program = start_built_program("qz", args, m.dir, env, true);
    }
    // The relay from port(1) to the host on port(0): a base delay, as much jitter again, losses and
    // packets held back.
    void start_relay(int delay_ms, int jitter_ms, int drop_percent, int reorder_percent) {
        relay_dir = make_temp_dir("relay");
        relay = start_built_program(
            "qz_udp_relay",
            {"--listen", std::to_string(port(1)), "--to", "127.0.0.1:" + std::to_string(port(0)),
             "--delay", std::to_string(delay_ms), "--jitter", std::to_string(jitter_ms), "--drop",
             std::to_string(drop_percent), "--reorder", std::to_string(reorder_percent), "--seed",
             "25", "--stats", relay_dir + "/stats.txt"},
            relay_dir, {}, false);
    }
    // What the relay carried (it writes it as it ends).
    std::string stop_relay() {
        if (relay.pid <= 0) return "";
        kill(relay.pid, SIGTERM);
        wait_for_program(relay, 5);
        relay.pid = -1;
        return read_text(relay_dir + "/stats.txt");
    }
    void TearDown() override { stop_relay(); }
    static void finish(const Machine& m, double seconds) {
        EXPECT_EQ(wait_for_program(m.program, seconds), 0)
            << m.out() << read_text(m.program.errPath);
    }
    // Both programs ended well, each with its "net: frames ..." line, put in *host_line and
    // *guest_line.
    static bool finish_both(const Machine& host, const Machine& guest, std::string* host_line,
                            std::string* guest_line) {
        finish(host, 40);
        finish(guest, 40);
        *host_line = net_line(host.out());
        *guest_line = net_line(guest.out());
        EXPECT_FALSE(host_line->empty()) << host.out();
        EXPECT_FALSE(guest_line->empty()) << guest.out();
        return !host_line->empty() && !guest_line->empty();
    }
    std::string relay_dir;
    BackgroundProgram relay;
};

// Waits up to `seconds` for the program to print `text`.
bool wait_for_output(const Machine& m, const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m.out().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The "net: frames ..." line, checked for its form; "" when there is none.
std::string net_line(const std::string& out) {
    const size_t at = out.find("net: frames ");
    if (at == std::string::npos) return "";
    const std::string line = out.substr(at, out.find('\n', at) - at);
    int frames, rollbacks, longest, resyncs;
    char hash[17] = {};
    const int read = std::sscanf(line.c_str(),
                                 "net: frames %d, rollbacks %d, longest rollback %d frames, "
                                 "resyncs %d, state %16[0-9a-f]",
                                 &frames, &rollbacks, &longest, &resyncs, hash);
    return read == 5 && std::strlen(hash) == 16 ? line : "";
}

// Packets the relay dropped on the way to the host and on the way back.
void relay_drops(const std::string& stats, long* to_host, long* to_joiner) {
    long packets, bytes, reordered;
    const size_t up = stats.find("to_host"), down = stats.find("to_joiner");
    *to_host = *to_joiner = -1;
    if (up == std::string::npos || down == std::string::npos) return;
    std::sscanf(stats.c_str() + up, "to_host packets %ld bytes %ld dropped %ld reordered %ld",
                &packets, &bytes, to_host, &reordered);
    std::sscanf(stats.c_str() + down, "to_joiner packets %ld bytes %ld dropped %ld reordered %ld",
                &packets, &bytes, to_joiner, &reordered);
}
// The frames and the state, which both machines must agree on (rollbacks are each one's own).
std::string agreed_part(const std::string& line) {
    const size_t frames_end = line.find(',');
    const size_t state = line.find("state ");
    if (frames_end == std::string::npos || state == std::string::npos) return "";
    return line.substr(0, frames_end) + " " + line.substr(state);
}
// The frames of a "net: frames F, ..." line.
int frames_of(const std::string& line) {
    return std::atoi(line.c_str() + std::strlen("net: frames "));
}
int rollbacks(const std::string& line) {
    // "net: frames F, rollbacks R": R is each machine's own
    const size_t at = line.find("rollbacks ");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 10);
}

TEST_F(NetTest, DeathmatchThroughABadLinkEndsInTheSameState) {
    Machine host = make("dmhost", "ann");
    Machine guest = make("dmguest", "bob");
    start_relay(30, 60, 10, 5);
    // Both walk and shoot; then the host asks to quit, and both end the level at the same frame.
    start(host,
          std::string(kPastLogo) +
              "wait 150\npress arrow_down\npress left_ctrl\nwait 120\nrelease left_ctrl\n"
              "press arrow_left\nwait 60\nrelease arrow_left\nwait 90\nrelease arrow_down\n"
              "press left_alt\nwait 5\nrelease left_alt\nwait 60\npress esc\nwait 5\nrelease "
              "esc\nwait 30\ntap y\nwait 300\n",
          {"--host", std::to_string(port(0)), "--record", "game.qzr"},
          {{"QZ_TEST_LEVEL", "dm:levs\\arena.lev"}});
    start(guest,
          std::string(kPastLogo) +
              "wait 180\npress arrow_right\npress left_ctrl\nwait 80\nrelease arrow_right\n"
              "press arrow_down\nwait 100\nrelease left_ctrl\nwait 60\nrelease arrow_down\n"
              "wait 500\n",
          {"--join", "127.0.0.1:" + std::to_string(port(1))});
    std::string a, b;
    ASSERT_TRUE(finish_both(host, guest, &a, &b));
    EXPECT_EQ(agreed_part(a), agreed_part(b));
    EXPECT_NE(a.find("resyncs 0"), std::string::npos) << a;
    EXPECT_NE(b.find("resyncs 0"), std::string::npos) << b;
    // Inputs that changed while the other's were on their way cost at least one rollback.
    EXPECT_GT(rollbacks(a) + rollbacks(b), 0) << a << "\n" << b;
    // The host's recording of the confirmed frames plays back to the same end.
    const RunResult replayed = run_built_program("qz", {"--replay", "game.qzr"}, host.dir, {});
    const std::string recorded = host.out();
    const size_t r = recorded.find("record: "), p = replayed.out.find("replay: ");
    ASSERT_NE(r, std::string::npos) << recorded;
    ASSERT_NE(p, std::string::npos) << replayed.out << replayed.err;
    EXPECT_EQ(recorded.substr(r + 8, recorded.find('\n', r) - r - 8),
              replayed.out.substr(p + 8, replayed.out.find('\n', p) - p - 8));
    // The relay did lose packets both ways.
    const std::string carried = stop_relay();
    long to_host, to_joiner;
    relay_drops(carried, &to_host, &to_joiner);
    EXPECT_GT(to_host, 0) << carried;
    EXPECT_GT(to_joiner, 0) << carried;
}

// A corridor for two: the host's player below the other's, a civilian further down.
LevelFile corridor_for_two() {
    LevelFile f;
    f.version = 2;
    f.width = 3;
    f.height = 7;
    for (int r = 0; r < f.height; r++)
        for (int c = 0; c < f.width; c++) {
            const bool wall = r == 0 || c == 0 || r == f.height - 1 || c == f.width - 1;
            f.blocks.push_back({wall ? 1 : 0, wall ? 16 : 0, 0});
        }
    f.start_x[0] = 1, f.start_y[0] = 3, f.start_x[1] = 1, f.start_y[1] = 1;
    std::snprintf(f.info.title, sizeof f.info.title, "pair");
    f.info.time_limit = 100;
    f.info.enemies[5] = 1;
    return f;
}

// The host walks down the corridor and punches the civilian; the level then completes on both
// machines.
TEST_F(NetTest, CoopLevelPlayedToItsEndThroughABadLink) {
    Machine host = make("coophost", "ann");
    Machine guest = make("coopguest", "bob");
    const LevelFile f = corridor_for_two();
    for (const Machine* m : {&host, &guest})
        write_bytes(m->dir + "/levs/pair.lev", encode_level(f));
    start_relay(20, 40, 5, 5);
    // -F 100: the 300 frames of the mission's end take three seconds.
    start(host,
          std::string(kPastLogo) +
              "wait 100\npress arrow_up\npress left_ctrl\nwait 500\n"
              "release left_ctrl\nrelease arrow_up\nwait 600\n",
          {"--host", std::to_string(port(0)), "-F", "100"},
          {{"QZ_TEST_LEVEL", "2p:levs\\pair.lev"}});
    start(guest,
          std::string(kPastLogo) +
              "wait 100\npress arrow_left\nwait 30\nrelease arrow_left\n"
              "wait 1200\n",
          {"--join", "127.0.0.1:" + std::to_string(port(1)), "-F", "100"});
    std::string a, b;
    ASSERT_TRUE(finish_both(host, guest, &a, &b));
    EXPECT_EQ(agreed_part(a), agreed_part(b));
    EXPECT_NE(a.find("resyncs 0"), std::string::npos) << a;
    // Nobody quit: the level ran past the 300 frames after its last enemy fell.
    EXPECT_GT(frames_of(a), 300) << a;
}

// The host's -F is the session's: the one who joins with his own default plays at the host's
// rate, so the level clock, the mission's end and the time bonus come out the same on both.
TEST_F(NetTest, TheJoinerPlaysAtTheHostsFrameRate) {
    Machine host = make("ratehost", "ann");
    Machine guest = make("rateguest", "bob");
    for (const Machine* m : {&host, &guest})
        write_bytes(m->dir + "/levs/pair.lev", encode_level(corridor_for_two()));
    // At 60 frames a second the 300 frames of the mission's end take five seconds.
    start(host,
          std::string(kPastLogo) +
              "wait 100\npress arrow_up\npress left_ctrl\nwait 500\n"
              "release left_ctrl\nrelease arrow_up\nwait 900\n",
          {"--host", std::to_string(port(6)), "-F", "60"},
          {{"QZ_TEST_LEVEL", "2p:levs\\pair.lev"}});
    start(guest, std::string(kPastLogo) + "wait 1600\n",
          {"--join", "127.0.0.1:" + std::to_string(port(6))});
    std::string a, b;
    ASSERT_TRUE(finish_both(host, guest, &a, &b));
    EXPECT_NE(guest.out().find("net: playing at the host's 60 frames a second"), std::string::npos)
        << guest.out();
    EXPECT_EQ(host.out().find("net: playing at"), std::string::npos) << host.out();
    EXPECT_EQ(agreed_part(a), agreed_part(b));
    EXPECT_NE(a.find("resyncs 0"), std::string::npos) << a;
    EXPECT_GT(frames_of(a), 300) << a;
}

}  // namespace

namespace {

// The joiner's world made to differ once: the host finds it from the hashes, sends its state, the
// joiner takes it, and the level goes on to the same end on both machines.
TEST_F(NetTest, ADesyncIsRepairedWithTheHostsState) {
    Machine host = make("upsethost", "ann");
    Machine guest = make("upsetguest", "bob");
    start(host,
          std::string(kPastLogo) +
              "wait 100\npress arrow_down\npress left_ctrl\nwait 600\nrelease left_ctrl\n"
              "release arrow_down\npress esc\nwait 5\nrelease esc\nwait 30\ntap y\nwait 300\n",
          {"--host", std::to_string(port(7))}, {{"QZ_TEST_LEVEL", "dm:levs\\arena.lev"}});
    start(guest, std::string(kPastLogo) + "wait 150\npress arrow_right\nwait 100\nwait 1000\n",
          {"--join", "127.0.0.1:" + std::to_string(port(7))}, {{"QZ_NET_TEST_UPSET", "80"}});
    std::string a, b;
    ASSERT_TRUE(finish_both(host, guest, &a, &b));
    EXPECT_NE(host.out().find("sent this machine's state"), std::string::npos) << host.out();
    EXPECT_NE(guest.out().find("took the host's state"), std::string::npos) << guest.out();
    EXPECT_NE(a.find("resyncs 1,"), std::string::npos) << a;
    EXPECT_NE(b.find("resyncs 1,"), std::string::npos) << b;
    EXPECT_EQ(agreed_part(a), agreed_part(b));
    // The level went on well past the difference, to the host's quit.
    EXPECT_GT(frames_of(a), 200) << a;
}

// A player whose program differs is told how, and the host says whom it turned away.
TEST_F(NetTest, JoinRefusedForAnotherVersionOrOtherTables) {
    Machine host = make("refusehost", "ann");
    start(host, std::string(kPastLogo) + "wait 500\n", {"--host", std::to_string(port(2))});
    ASSERT_TRUE(wait_for_output(host, "net: waiting for a player", 10)) << host.out();
    struct Case {
        NetIdentity me;
        const char* told;
    };
    // The host's tables are its own; any other value is another build's.
    const Case cases[] = {{{"0.9", 0, 40, "old"}, "the host runs version 1.1, you run 0.9"},
                          {{"1.1", 0x1234, 40, "odd"}, "the host's game tables differ from yours"}};
    for (const Case& c : cases) {
        Session joiner;
        std::string error;
        ASSERT_TRUE(joiner.join("127.0.0.1", port(2), c.me, &error)) << error;
        std::string note;
        Session::Phase phase = Session::Phase::Waiting;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (phase == Session::Phase::Waiting && std::chrono::steady_clock::now() < end) {
            std::string said;
            phase = joiner.handshake(&said);
            if (!said.empty()) note = said;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(phase, Session::Phase::Failed);
        EXPECT_NE(note.find(c.told), std::string::npos) << c.told << ": " << note;
    }
    finish(host, 20);
    const std::string out = host.out();
    EXPECT_NE(out.find("refused the player from 127.0.0.1"), std::string::npos) << out;
    EXPECT_NE(out.find("you run 0.9"), std::string::npos) << out;
}

// The other machine killed in the middle of a level: the host says so within seconds and ends
// the session in order.
TEST_F(NetTest, TheOtherKilledInTheMiddleEndsTheSession) {
    Machine host = make("killhost", "ann");
    Machine guest = make("killguest", "bob");
    start(host, std::string(kPastLogo) + "wait 100\npress arrow_down\nwait 1000\n",
          {"--host", std::to_string(port(3))}, {{"QZ_TEST_LEVEL", "dm:levs\\arena.lev"}});
    start(guest, std::string(kPastLogo) + "wait 2000\n",
          {"--join", "127.0.0.1:" + std::to_string(port(3))});
    ASSERT_TRUE(wait_for_output(host, "a player joined", 10)) << host.out();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    kill(guest.program.pid, SIGKILL);
    wait_for_program(guest.program, 5);
    const auto killed = std::chrono::steady_clock::now();
    wait_for_output(host, "net: The", 8);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    const std::string out = host.out();
    EXPECT_TRUE(out.find("net: The connection to the other player was lost") != std::string::npos ||
                out.find("net: The other player stopped answering") != std::string::npos)
        << out;
    EXPECT_LT(seconds, 6.0);
    EXPECT_TRUE(net_line(out).empty()) << "no agreed end without the other";
    finish(host, 20);
}

// --join without an address finds the host on this machine and plays with it; the one who
// joined leaves his window for longer than the link's time-out, and the game goes on, since the
// other machine's time does.
TEST_F(NetTest, JoinWithoutAnAddressFindsTheHost) {
    Machine host = make("findhost", "ann");
    Machine guest = make("findguest", "bob");
    start(host,
          std::string(kPastLogo) +
              "wait 800\npress esc\nwait 5\nrelease esc\nwait 20\ntap y\nwait 100\n",
          {"--host", std::to_string(port(4))}, {{"QZ_TEST_LEVEL", "dm:levs\\arena.lev"}});
    // Only this machine is asked: tests keep to loopback.
    start(guest, std::string(kPastLogo) + "wait 300\nleave\nwait 380\nback\nwait 300\n",
          {"--join", ":" + std::to_string(port(4))}, {{"QZ_NET_SEARCH", "127.0.0.1"}});
    finish(host, 30);
    finish(guest, 30);
    const std::string out = guest.out();
    EXPECT_NE(out.find("net: found 127.0.0.1:" + std::to_string(port(4)) + " (ann, version 1.1)"),
              std::string::npos)
        << out;
    EXPECT_EQ(agreed_part(net_line(host.out())), agreed_part(net_line(out)));
    EXPECT_FALSE(net_line(out).empty()) << out;
}

}  // namespace

namespace {

// The host's menus drive both games: a campaign from its second level, so the shop comes first.
// Each player buys on his own machine; the other replays it, or the worlds would part at once.
TEST_F(NetTest, CampaignFromTheHostsMenuWithBothShopping) {
    Machine host = make("menuhost", "ann");
    Machine guest = make("menuguest", "bob");
    for (const Machine* m : {&host, &guest}) {
        fs::remove_all(m->dir + "/levs");
        for (int n = 1; n <= 2; ++n)
            write_bytes(m->dir + "/levs/test/level" + std::to_string(n) + ".lev",
                        encode_level(corridor_for_two()));
    }
    // Menu: start 2pl game, the one episode; the introduction; the shop: the host buys the
    // pistol, the guest a pack of 9mm bullets; Esc and fire leave it; the host quits the level.
    // The pages get their key twice, with room to spare: a slower start (a sanitizer build, a
    // busy machine) must not make a key arrive before its page.
    start(host,
          std::string(kPastLogo) +
              "wait 300\ntap arrow_down\nwait 20\ntap enter\nwait 150\ntap enter\nwait 330\n"
              "tap space\nwait 50\ntap space\nwait 200\npress left_ctrl\nwait 5\n"
              "release left_ctrl\nwait 20\ntap esc\nwait 20\ntap left_ctrl\nwait 300\n"
              "snap level.png\npress esc\nwait 5\nrelease esc\nwait 30\ntap y\nwait 200\n"
              "tap space\nwait 50\ntap space\nwait 200\n",
          {"--host", std::to_string(port(5)), "-L", "2"});
    start(guest,
          std::string(kPastLogo) +
              "wait 800\ntap space\nwait 50\ntap space\nwait 200\npress arrow_down\nwait 5\n"
              "release arrow_down\nwait 20\npress left_ctrl\nwait 5\nrelease left_ctrl\n"
              "wait 20\ntap esc\nwait 20\ntap left_ctrl\nwait 300\nsnap level.png\nwait 230\n"
              "tap space\nwait 50\ntap space\nwait 250\n",
          {"--join", "127.0.0.1:" + std::to_string(port(5))});
    std::string a, b;
    ASSERT_TRUE(finish_both(host, guest, &a, &b));
    EXPECT_EQ(agreed_part(a), agreed_part(b));
    EXPECT_NE(a.find("resyncs 0"), std::string::npos) << a;
    EXPECT_NE(b.find("resyncs 0"), std::string::npos) << b;
}

}  // namespace
