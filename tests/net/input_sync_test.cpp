// Two InputSync bookkeepers driving a toy world through a lossy, late, reordering link in one
// process: whatever the link does, both must end with the same world and the same inputs.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "net/input_sync.h"

namespace {

// A world whose state is a hash of every input it ran: any wrong guess left unrepaired shows.
struct ToyWorld {
    uint64_t state = 1469598103934665603ull;
    void step(FrameInput a, FrameInput b) {
        // Each input is folded in by xor and then a multiply that wraps modulo 2^64, so the result
        // depends on the order of the inputs as well as their values.
        state = (state ^ a) * 1099511628211ull;
        state = (state ^ (b + 7u)) * 1099511628211ull;
    }
};

struct Machine {
    InputSync sync;
    ToyWorld world;
    std::map<int32_t, ToyWorld> saved;  // world before each frame
    int index = 0;                      // 0 host, 1 joiner
    int rollbacks = 0, longest = 0;

    // step() treats its two arguments differently, so both machines must pass the host's input
    // first. The host passes its own and then the remote one, the joiner the reverse; without the
    // branch the worlds would part even with equal inputs.
    void run_frame(int32_t f) {
        const FrameInput mine = sync.local_input(f), theirs = sync.remote_input(f);
        if (index == 0)
            world.step(mine, theirs);
        else
            world.step(theirs, mine);
        sync.ran(f);
    }
    // Goes back to the world saved before the first wrongly guessed frame and runs every frame
    // since then again. Each saved world on the way is overwritten too, because it was built on
    // the wrong guess and a later rollback may start from it. A negative frame means there is
    // nothing to repair.
    void roll_back() {
        const int32_t from = sync.rollback_from();
        if (from < 0) return;
        sync.take_rollback();
        ++rollbacks;
        // Counts the frames to be run again: at frame 12, a rollback from frame 9 replays 9, 10
        // and 11, which is 3.
        longest = std::max(longest, sync.frame() - from);
        world = saved.at(from);
        for (int32_t f = from; f < sync.frame(); ++f) {
            saved[f] = world;
            run_frame(f);
        }
    }
    // The repair comes first, so that the new frame starts from a corrected world. The world is
    // saved before the frame runs, which makes saved[f] the state after frames 0 to f-1.
    void tick(FrameInput pressed) {
        roll_back();
        sync.add_local(pressed);
        if (!sync.can_advance()) return;
        saved[sync.frame()] = world;
        run_frame(sync.frame());
        sync.advanced();
    }
};

struct Link {
    std::mt19937 random;
    double drop;
    int min_delay, max_delay;  // in ticks
    // Keyed by arrival tick, so packets with different delays can overtake each other: one sent at
    // tick 10 with delay 6 arrives after one sent at tick 11 with delay 4.
    std::multimap<int, std::pair<int, InputPacket>> in_flight;
    void send(int tick, int to, const InputPacket& p) {
        std::uniform_real_distribution<double> unit(0, 1);
        if (unit(random) < drop) return;
        std::uniform_int_distribution<int> delay(min_delay, max_delay);
        in_flight.emplace(tick + delay(random), std::make_pair(to, p));
    }
    void deliver(int tick, Machine* m) {
        while (!in_flight.empty() && in_flight.begin()->first <= tick) {
            // These are references into the map's node, so the erase has to wait until receive()
            // is done with the packet.
            auto& [to, packet] = in_flight.begin()->second;
            EXPECT_TRUE(m[to].sync.receive(packet));
            in_flight.erase(in_flight.begin());
        }
    }
};

// Button presses that change every few frames, differently on each machine.
FrameInput pressed(int who, int tick) {
    // The host's value changes every 5 ticks and the joiner's every 8. At tick 10 the host gives 2
    // * 37 = 74 and the joiner 1 * 37 + 1 = 38.
    return static_cast<FrameInput>(((tick / (5 + 3 * who)) * 37 + who) & 0x7f);
}

struct Outcome {
    bool same;
    int rollbacks;
    int longest;
};

Outcome play(unsigned seed, double drop, int min_delay, int max_delay, int frames) {
    Machine m[2];
    m[1].index = 1;
    Link link{std::mt19937(seed), drop, min_delay, max_delay, {}};
    int tick = 0;
    // The tick limit ends a run in which the machines have stalled; the check after the loop then
    // reports it.
    while (std::min(m[0].sync.confirmed(), m[1].sync.confirmed()) < frames && tick < 20 * frames) {
        // Delivery comes before both machines send, so even a packet with delay 0 is only received
        // on the next tick.
        link.deliver(tick, m);
        for (int w = 0; w < 2; ++w) {
            m[w].tick(pressed(w, tick));
            link.send(tick, 1 - w, m[w].sync.outgoing());
        }
        ++tick;
    }
    // Both worlds compared at the same confirmed frame: the one before it in the saved states.
    const int32_t f = std::min(m[0].sync.confirmed(), m[1].sync.confirmed());
    EXPECT_GE(f, frames) << "the machines stopped advancing";
    m[0].roll_back();
    m[1].roll_back();
    // A machine that has not yet run frame f has no saved world for it; its current world is then
    // the state before f.
    const uint64_t a = f < m[0].sync.frame() ? m[0].saved.at(f).state : m[0].world.state;
    const uint64_t b = f < m[1].sync.frame() ? m[1].saved.at(f).state : m[1].world.state;
    return {a == b, m[0].rollbacks + m[1].rollbacks, std::max(m[0].longest, m[1].longest)};
}

TEST(InputSyncTest, BadLinksEndInTheSameWorld) {
    struct Case {
        double drop;
        int min_delay, max_delay;
    };
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0.02, 1, 3}, {0.10, 0, 6}, {0.10, 4, 6}};
    for (const Case& c : cases)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const Outcome o = play(seed, c.drop, c.min_delay, c.max_delay, 600);
            EXPECT_TRUE(o.same) << "drop " << c.drop << " delay " << c.min_delay << ".."
                                << c.max_delay << " seed " << seed;
            EXPECT_LE(o.longest, kPredictionWindow);
            if (c.max_delay > 3) {
                EXPECT_GT(o.rollbacks, 0) << "a late link must cost rollbacks";
            }
        }
}

TEST(InputSyncTest, ForgedPacketsAreRefused) {
    InputSync s;
    s.add_local(1);
    InputPacket ack_ahead;
    ack_ahead.ack = 50;  // acknowledges inputs never sent
    EXPECT_FALSE(s.receive(ack_ahead));
    InputPacket far_future;
    far_future.first = 100000;
    far_future.inputs = {1, 2};
    EXPECT_FALSE(s.receive(far_future));
    InputPacket fine;
    // Two inputs bring remote_end() to 2, one past the last frame received.
    fine.inputs = {3, 4};
    EXPECT_TRUE(s.receive(fine));
    EXPECT_EQ(s.remote_end(), 2);
    EXPECT_TRUE(s.receive(fine));  // a repeat changes nothing
    EXPECT_EQ(s.remote_end(), 2);
}

TEST(InputSyncTest, StopsAtTheWindowWithoutTheOthersInputs) {
    InputSync s;
    // Nothing is ever received here, so every frame runs on a guess. The loop is left at the first
    // refusal, and 100 is only a bound in case none comes.
    for (int i = 0; i < 100; ++i) {
        s.add_local(0);
        if (!s.can_advance()) break;
        s.ran(s.frame());
        s.advanced();
    }
    EXPECT_EQ(s.frame(), kPredictionWindow);
}

}  // namespace
