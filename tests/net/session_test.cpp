// The session's messages and handshake: every message read back, every cut-short message refused,
// and two sessions in one process on loopback agreeing or refusing to play.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "net/session.h"

namespace {

TEST(ProtocolTest, MessagesReadBackAndShortOnesAreRefused) {
    StartMsg start;
    start.deathmatch = 1;
    start.episodeName = "EP1";
    start.levelPath = "levs\\arena.lev";
    // Needs more than 32 bits, so a hash cut to half its width on the way would not compare equal.
    start.levelHash = 0x123456789abcdefull;
    start.seed = 4242;
    start.options = {1, 2, 3};
    InputsMsg inputs;
    inputs.packet = {30, 20, 10, {1, 2, 3, 0xffff}};
    inputs.epoch = 2;
    inputs.hashFrame = 19;
    inputs.hash = 77;
    // The encoded bytes are kept because they serve twice: for reading back here and for cutting
    // short below.
    const std::vector<uint8_t> bytes = encode(start);
    StartMsg back;
    ASSERT_TRUE(decode(bytes, &back));
    EXPECT_EQ(back.levelPath, start.levelPath);
    EXPECT_EQ(back.levelHash, start.levelHash);
    EXPECT_EQ(back.options, start.options);
    InputsMsg in_back;
    ASSERT_TRUE(decode(encode(inputs), &in_back));
    EXPECT_EQ(in_back.packet.inputs, inputs.packet.inputs);
    EXPECT_EQ(in_back.hashFrame, 19);
    // One message of each kind, each with some content, so that the cuts below also fall inside
    // strings and lists.
    const std::vector<std::vector<uint8_t>> all = {encode(HelloMsg{1, "1.1", 5, 40}),
                                                   bytes,
                                                   encode(inputs),
                                                   encode(StateMsg{1, 5, {9, 9}}),
                                                   encode(ShopMsg{1, 2, 1, 0}),
                                                   encode(ReadyMsg{3, 1}),
                                                   encode(ByeMsg{"bye"}),
                                                   encode(RefuseMsg{"no"})};
    for (const std::vector<uint8_t>& whole : all) {
        // Tries every proper prefix, from no bytes at all to one byte short of the whole. The full
        // length is left out, since that one must decode.
        for (size_t n = 0; n < whole.size(); ++n) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
            HelloMsg h;
            StartMsg s;
            InputsMsg i;
            StateMsg st;
            ShopMsg sh;
            ReadyMsg r;
            ByeMsg b;
            RefuseMsg rf;
            // Each prefix is offered to all eight decoders, not just its own, so a cut message may
            // not pass for another kind either.
            EXPECT_FALSE(decode(cut, &h) || decode(cut, &s) || decode(cut, &i) ||
                         decode(cut, &st) || decode(cut, &sh) || decode(cut, &r) ||
                         decode(cut, &b) || decode(cut, &rf))
                << "kind " << int(whole[0]) << " cut to " << n;
        }
    }
    StateMsg huge;
    std::vector<uint8_t> forged = {
        static_cast<uint8_t>(MsgKind::State), 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f};
    EXPECT_FALSE(decode(forged, &huge));
}

TEST(ProtocolTest, AddressesSplitIntoHostAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    };
    // Without a colon the default port applies, and an empty host is accepted. Brackets keep the
    // colons of an IPv6 address apart from the one before the port, and are stripped from the
    // host. Port 70000 must be refused rather than wrapped, as 16 bits would turn it into 4464.
    const Case cases[] = {{"192.168.1.5", true, "192.168.1.5", kDefaultPort},
                          {"example.org:27000", true, "example.org", 27000},
                          {":27001", true, "", 27001},
                          {"[::1]:27002", true, "::1", 27002},
                          {"host:0", false, "", 0},
                          {"host:70000", false, "", 0},
                          {"host:12x", false, "", 0}};
    for (const Case& c : cases) {
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(split_address(c.text, &host, &port), c.ok) << c.text;
        // The outputs are only compared after a success; what a refused address leaves in them is
        // not laid down here.
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.text;
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// A port of this test process's own, so that parallel runs do not meet.
uint16_t test_port(int k) { return static_cast<uint16_t>(20000 + (getpid() % 4000) * 8 + k); }

// Runs both handshakes until each has an answer (or five seconds pass).
void shake(Session& host, Session& joiner, Session::Phase* joined, std::string* host_note,
           std::string* join_note) {
    Session::Phase j = Session::Phase::Waiting;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Only the joiner's phase ends the loop. If time runs out it is still Waiting, which matches
    // neither Ready nor Failed, so the callers' checks fail instead of hanging.
    while (j == Session::Phase::Waiting && std::chrono::steady_clock::now() < end) {
        std::string note;
        // Both ends live in one thread, so they are stepped in turn; neither could finish if the
        // other were not called again.
        host.handshake(&note);
        // A later call may have nothing to say, so an empty note does not wipe out an earlier one.
        // What remains at the end is the last thing each side said.
        if (!note.empty()) *host_note = note;
        // The same string serves both sides; without clearing it, the host's words could be taken
        // for the joiner's.
        note.clear();
        j = joiner.handshake(&note);
        if (!note.empty()) *join_note = note;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    *joined = j;
}

// Another frame rate is no reason to refuse: the one who joins plays at the host's.
TEST(SessionTest, JoinsOnlyTheSameVersionAndTables) {
    struct Case {
        NetIdentity joiner;
        bool joins;
        const char* says;
    };
    const NetIdentity host_id{"1.1", 0xabc, 40, "host"};
    // Each case differs from the host's identity in at most one field besides the name, so a
    // refusal can be put down to that field.
    const Case cases[] = {
        {{"1.1", 0xabc, 40, "p"}, true, "joined the host"},
        {{"1.0", 0xabc, 40, "p"}, false, "the host runs version 1.1, you run 1.0"},
        {{"1.1", 0xabd, 40, "p"}, false, "the host's game tables differ"},
        {{"1.1", 0xabc, 60, "p"}, true, "joined the host"}};
    // Each case gets its own port, offsets 0 to 3, while the tests below use 4 and 6. test_port()
    // sets ports eight apart for neighbouring process ids, so an offset must stay below 8.
    int k = 0;
    for (const Case& c : cases) {
        Session host, joiner;
        std::string error;
        ASSERT_TRUE(host.host(test_port(k), host_id, &error)) << error;
        ASSERT_TRUE(joiner.join("127.0.0.1", test_port(k), c.joiner, &error)) << error;
        ++k;
        Session::Phase joined;
        std::string host_note, join_note;
        shake(host, joiner, &joined, &host_note, &join_note);
        EXPECT_EQ(joined, c.joins ? Session::Phase::Ready : Session::Phase::Failed);
        EXPECT_NE(join_note.find(c.says), std::string::npos) << join_note;
        if (c.joins) {
            // Holds for the joiner that asked for 60 as well: after joining, it reports the host's
            // 40.
            EXPECT_EQ(joiner.host_frame_rate(), 40u) << c.joiner.frameRate;
        } else {
            // A refusal has to be reported on both sides, not just to the one turned away.
            EXPECT_NE(host_note.find("refused"), std::string::npos) << host_note;
        }
    }
}

TEST(SessionTest, TheHostWaitsOnAfterARefusal) {
    Session host;
    std::string error;
    ASSERT_TRUE(host.host(test_port(4), {"1.1", 7, 40, "host"}, &error)) << error;
    // The host is opened once, before the loop, and serves both joiners in turn. The old version
    // comes first, so the second can only get in if the refusal left the host listening.
    for (const NetIdentity& me :
         {NetIdentity{"0.9", 7, 40, "old"}, NetIdentity{"1.1", 7, 40, "p"}}) {
        Session joiner;
        ASSERT_TRUE(joiner.join("127.0.0.1", test_port(4), me, &error)) << error;
        Session::Phase joined;
        std::string host_note, join_note;
        shake(host, joiner, &joined, &host_note, &join_note);
        EXPECT_EQ(joined, me.version == "1.1" ? Session::Phase::Ready : Session::Phase::Failed)
            << me.version << ": " << join_note;
    }
}

TEST(SessionTest, TheHostIsFoundOnThisMachine) {
    Session host;
    std::string error;
    ASSERT_TRUE(host.host(test_port(6), {"1.1", 1, 40, "plum"}, &error)) << error;
    // find_hosts() runs in this thread while the host has to keep answering, so the host is driven
    // from another one. A hundred rounds of 5 ms keep it going for at least half a second.
    std::thread answering([&] {
        for (int i = 0; i < 100; ++i) {
            host.handshake(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    setenv("QZ_NET_SEARCH", "127.0.0.1", 1);  // tests keep to loopback
    const std::vector<FoundHost> found = find_hosts(test_port(6), 400);
    unsetenv("QZ_NET_SEARCH");
    // Joined before the first ASSERT, which returns from the test when it fails: destroying a
    // thread that is still joinable would end the whole process.
    answering.join();
    // An ASSERT rather than an EXPECT, because the lines below read the first element.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].port, test_port(6));
    EXPECT_EQ(found[0].name, "plum");
    EXPECT_EQ(found[0].version, "1.1");
}

}  // namespace
