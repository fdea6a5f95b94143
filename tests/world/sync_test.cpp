// The simulation under rollback: every frame is first run with a guess at the second player's
// input, then the last eight frames are rolled back and run again with the real inputs, as a
// network session does when the other machine's inputs arrive late. The state hash after every
// frame must equal that of a straight run, on a real co-op level and a real deathmatch arena.
#include <array>
#include <cmath>

#include "game/world/sim_state.h"
#include "game/world/world_frame.h"
#include "tests/world/world_fixture.h"

namespace {

constexpr int kRollback = 8;

// A player's hands: toward the nearest enemy (in deathmatch the other player), firing when he
// faces it, with spells of other keys held now and then, as a player fumbles.
struct Hands {
    uint32_t state;
    PlayerInput held = 0;
    int fumble = 0;
    float last_x = 0, last_y = 0;
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    static int direction(float dx, float dy) {
        const int a = static_cast<int>(std::atan2(dx, dy) * 180 / M_PI);
        return a < 0 ? a + 360 : a;
    }
    PlayerInput aim(const Player& p, const Player& rival, bool deathmatch) {
        float best = 1e9f, tx = 0, ty = 0;
        if (deathmatch && player_alive(rival)) {
            best = std::hypot(rival.x - p.x, rival.y - p.y);
            tx = rival.x, ty = rival.y;
        }
        for (int n = 0; !deathmatch && n < enemy_count; ++n) {
            const Enemy& e = enemies[n];
            const float d = std::hypot(e.x - p.x, e.y - p.y);
            if (!e.dead && d < best) best = d, tx = e.x, ty = e.y;
        }
        if (best == 1e9f) return kInputForward;
        int off = (direction(tx - p.x, ty - p.y) - p.dirAngle + 720) % 360;
        if (off >= 180) off -= 360;
        PlayerInput in = 0;
        if (off > 6) in |= kInputTurnCcw;
        if (off < -6) in |= kInputTurnCw;
        if (best > 60) in |= kInputForward;
        if (best < 200 && std::abs(off) < 20) in |= kInputFire;
        return in;
    }
    PlayerInput step(const Player& p, const Player& rival, bool deathmatch) {
        const bool stuck = p.x == last_x && p.y == last_y;
        last_x = p.x, last_y = p.y;
        if (fumble <= 0 && (stuck || next() % 30 == 0)) {
            fumble = 5 + static_cast<int>(next() % 20);
            held = static_cast<PlayerInput>(next() & (kInputAll & ~kInputChangeWeapon));
        }
        PlayerInput in = fumble-- > 0 ? held : aim(p, rival, deathmatch);
        if (next() % 50 == 0) in |= kInputChangeWeapon;
        return in;
    }
};

class SyncTest : public WorldTest {
protected:
    // The level as a game starts it, both players armed so that every kind of shot flies.
    void start(const std::string& file, bool deathmatch) {
        ASSERT_TRUE(load_level(file.c_str())) << last_level_error();
        game_state.two_players = 1;
        game_state.deathmatch = deathmatch;
        game_state.player_count = 2;
        options.darkness = 1;
        reset_players_for_game();
        allocate_visibility_maps();
        reset_players_for_level();
        populate_level(true, deathmatch ? level.deathmatch_items : level.campaign_items);
        for (Player& p : players) {
            for (int32_t& owned : p.hasWeapon) owned = 1;
            for (int32_t& rounds : p.ammo) rounds = 5000;
            p.baseEnergy = 1500;
            p.energy = 1500;
        }
        start_frame_phases();
        level_clock_counts_frames = true;
        set_input_local(0, false);
        set_input_local(1, false);
        save_sim_state(start_);
    }

    void run_with(int f, PlayerInput second) {
        set_player_input(0, inputs_[f][0]);
        set_player_input(1, second);
        simulate_frame();
    }

    // The straight run: each frame's inputs from the hands (when there are none yet), the hash
    // after each frame and the sounds it played.
    void run_straight(int frames) {
        restore_sim_state(start_);
        forget_played_frames();
        kit_log_clear();
        hashes_.clear();
        Hands first{12345}, second{987654};
        const bool make = inputs_.empty();
        for (int f = 0; f < frames; ++f) {
            if (make)
                inputs_.push_back({first.step(players[0], players[1], game_state.deathmatch),
                                   second.step(players[1], players[0], game_state.deathmatch)});
            run_with(f, inputs_[f][1]);
            hashes_.push_back(world_state_hash());
        }
        sounds_ = kit_sample_log().size();
    }

    // Each frame guessed (the second player's input repeated from the last one known, or the
    // real one), then the last frames rolled back and run again with the real inputs. Returns
    // the first frame whose hash differs from the straight run's, or -1.
    int run_rolled_back(bool guess_right) {
        restore_sim_state(start_);
        forget_played_frames();
        kit_log_clear();
        std::vector<SimState> saved(inputs_.size());
        for (int f = 0; f < static_cast<int>(inputs_.size()); ++f) {
            save_sim_state(saved[f]);
            const int from = f >= kRollback - 1 ? f - (kRollback - 1) : 0;
            run_with(f, guess_right ? inputs_[f][1] : inputs_[from > 0 ? from - 1 : 0][1]);
            restore_sim_state(saved[from]);
            for (int g = from; g <= f; ++g) {
                save_sim_state(saved[g]);
                run_with(g, inputs_[g][1]);
                if (world_state_hash() != hashes_[g]) return g;
            }
        }
        return -1;
    }

    SimState start_;
    std::vector<std::array<PlayerInput, 2>> inputs_;
    std::vector<uint64_t> hashes_;
    size_t sounds_ = 0;
};

TEST_F(SyncTest, RollbackBeforeEveryFrameChangesNothing) {
    const std::string levs = shared_generated_game_dir() + "/levs/";
    struct Case {
        const char* level;
        bool deathmatch;
        int frames;
    } cases[] = {{"harbour/level3.lev", false, 3000}, {"depot.lev", true, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        start(levs + c.level, c.deathmatch);
        inputs_.clear();
        run_straight(c.frames);
        // The inputs must make the game happen: shots fired and hitting, something killed.
        const int shots = players[0].shotsFired + players[1].shotsFired;
        EXPECT_GT(shots, 100);
        EXPECT_GT(players[0].shotsHit + players[1].shotsHit, 10);
        // Something dies: an enemy, or in deathmatch a player (a frag, or one's own blast).
        EXPECT_TRUE(game_state.kill_count > 0 || players[0].frags != 0 || players[1].frags != 0)
            << game_state.kill_count;
        EXPECT_GT(sounds_, 100u);
        const uint64_t end = hashes_.back();
        // Two straight runs agree, and frames differ from each other.
        run_straight(c.frames);
        EXPECT_EQ(hashes_.back(), end);
        EXPECT_NE(hashes_[c.frames / 2], end);

        EXPECT_EQ(run_rolled_back(false), -1);
        EXPECT_EQ(world_state_hash(), end);
        // Frames run again with the same inputs play no sound twice.
        EXPECT_EQ(run_rolled_back(true), -1);
        EXPECT_EQ(kit_sample_log().size(), sounds_);
    }
}

TEST_F(SyncTest, StateBytesRoundTripAndRestoreKeepsWhatIsLocal) {
    start(shared_generated_game_dir() + "/levs/arena.lev", true);
    run_straight(400);
    SimState now;
    save_sim_state(now);
    const uint64_t hash = sim_state_hash(now);
    const std::vector<uint8_t> bytes = encode_sim_state(now);
    SimState back;
    std::string error;
    ASSERT_TRUE(decode_sim_state(bytes.data(), bytes.size(), &back, &error)) << error;
    EXPECT_EQ(sim_state_hash(back), hash);
    EXPECT_EQ(encode_sim_state(back), bytes);
    // Wrong length, and a bullet owned by a third player, are refused with a reason.
    EXPECT_FALSE(decode_sim_state(bytes.data(), bytes.size() - 1, &back, &error));
    EXPECT_NE(error.find("bytes"), std::string::npos);
    SimState odd = now;
    odd.bullets[0].owner = &players[1] + 1;
    const std::vector<uint8_t> odd_bytes = encode_sim_state(odd);
    EXPECT_FALSE(decode_sim_state(odd_bytes.data(), odd_bytes.size(), &back, &error));
    EXPECT_NE(error.find("player"), std::string::npos);

    // Each field counts: one float bit, one frame phase, the generator.
    SimState changed = now;
    changed.players[1].y = std::nextafter(changed.players[1].y, 1e9f);
    EXPECT_NE(sim_state_hash(changed), hash);
    changed = now;
    changed.phases.level_frame += 1;
    EXPECT_NE(sim_state_hash(changed), hash);
    changed = now;
    changed.random_state += 1;
    EXPECT_NE(sim_state_hash(changed), hash);
    // The key sets, the fade-in and the quit are each machine's own: not hashed, not restored.
    changed = now;
    changed.players[0].keys.fire = 77;
    changed.game.fade_in_pending = 1;
    changed.game.game_ended = 1;
    EXPECT_EQ(sim_state_hash(changed), hash);
    players[0].keys.fire = 11;
    game_state.game_ended = 0;
    restore_sim_state(changed);
    EXPECT_EQ(players[0].keys.fire, 11);
    EXPECT_EQ(game_state.game_ended, 0);
    EXPECT_EQ(world_state_hash(), hash);
}

TEST_F(SyncTest, TheLevelClockCountsFramesWhenAsked) {
    start(shared_generated_game_dir() + "/levs/harbour/level1.lev", false);
    for (int f = 0; f < 3 * 40 + 1; ++f) simulate_frame();
    EXPECT_EQ(game_state.elapsed_seconds, 3);  // the head-up of frame 120 saw 120 frames done
    game_state.mission_complete_frames = 1;
    for (int f = 0; f < 80; ++f) simulate_frame();
    EXPECT_EQ(game_state.elapsed_seconds, 3);
}

}  // namespace

namespace {

// Muted frames play nothing and count as played: running them again unmuted stays silent, and the
// first frame past them plays again.
TEST_F(SyncTest, MutedFramesStaySilentWhenRunAgain) {
    start(shared_generated_game_dir() + "/levs/arena.lev", true);
    run_straight(300);
    const size_t loud = kit_sample_log().size();
    ASSERT_GT(loud, 5u);
    restore_sim_state(start_);
    forget_played_frames();
    kit_log_clear();
    set_world_sounds_muted(true);
    for (int f = 0; f < 300; ++f) run_with(f, inputs_[f][1]);
    set_world_sounds_muted(false);
    EXPECT_EQ(kit_sample_log().size(), 0u);
    restore_sim_state(start_);
    for (int f = 0; f < 300; ++f) run_with(f, inputs_[f][1]);
    EXPECT_EQ(kit_sample_log().size(), 0u);
    // The frames after are new: a held trigger sounds again.
    for (int f = 0; f < 60; ++f) {
        set_player_input(0, kInputFire);
        set_player_input(1, kInputFire);
        simulate_frame();
    }
    EXPECT_GT(kit_sample_log().size(), 0u);
}

}  // namespace
