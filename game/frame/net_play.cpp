#include "game/frame/net_play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/level_clock.h"
#include "game/core/screen.h"
#include "game/frame/frame_clock.h"
#include "game/frame/frame_loop.h"
#include "game/graphics/draw.h"
#include "game/graphics/text.h"
#include "game/graphics/views.h"
#include "game/input/keyboard.h"
#include "game/world/player.h"
#include "game/world/player_input.h"
#include "game/world/recording.h"
#include "game/world/sim_state.h"
#include "game/world/world_frame.h"
#include "game/world/world_sound.h"
#include "net/session.h"
#include "platform/platform.h"

namespace {

constexpr int kMissionEndFrame = 300;
// The saved states reach back past the prediction window and the time a hash takes to come back.
constexpr int kStateRing = 128;
// A bit beside the seven actions: the player has confirmed quitting (it stays set from then on).
constexpr FrameInput kInputQuit = 1 << 8;
constexpr double kSilenceLimitSeconds = 3.0;
constexpr int kMaxResyncs = 2;
constexpr const char* kQuitPrompt = "REALLY WANNA QUIT ? (y)";
// The Ready step that says "my level is over at its confirmed frame": before it, neither machine
// leaves the level, so neither takes the other's last inputs away with it.
constexpr uint32_t kLevelOverStep = 0xffffffffu;

struct NetLevel {
    std::vector<SimState> ring;  // ring[f % kStateRing]: the state before frame f
    int32_t over_at = -1;        // the first frame after which the level is over
    bool prompt_open = false;
    bool quit_confirmed = false;
    int stalled_ticks = 0;
    bool told_over = false;   // this machine has told the other that its level is over
    bool heard_over = false;  // and the other has told this one
    uint64_t sent_at_start = 0, received_at_start = 0;
    int32_t recorded = 0;  // frames handed to the recorder (--record): confirmed ones only
    bool clock_counted_frames = false;  // the level clock's way before this level
    int32_t upset_at = -1;              // QZ_NET_TEST_UPSET: the frame after which to differ
    std::string end_reason;
};
NetLevel net_level;
// The test upset happens in one level of the process only: the one the repair mends.
bool upset_spent = false;

SimState& state_before(int32_t f) { return net_level.ring[static_cast<size_t>(f % kStateRing)]; }

void set_frame_inputs(int32_t f) {
    const int me = net_session.local_player();
    const FrameInput mine = net_session.sync.local_input(f);
    const FrameInput theirs = net_session.sync.remote_input(f);
    set_player_input(me, static_cast<PlayerInput>(mine & kInputAll));
    set_player_input(1 - me, static_cast<PlayerInput>(theirs & kInputAll));
}

bool quit_in(int32_t f) {
    return ((net_session.sync.local_input(f) | net_session.sync.remote_input(f)) & kInputQuit) != 0;
}

// After frame f ran: its state kept, hashed, and whether the level is over there.
void after_frame(int32_t f) {
    net_session.sync.ran(f);
    // Until the host's repair arrives, every run of the frame differs (a rollback runs it again).
    if (f == net_level.upset_at && net_session.epoch() == 0) players[1].cash += 1;
    SimState& next = state_before(f + 1);
    save_sim_state(next);
    net_session.record_hash(f, sim_state_hash(next));
    const GameState& g = game_state;
    const bool over = quit_in(f) || g.outcome == LevelOutcome::AllOut ||
                      g.mission_complete_frames >= kMissionEndFrame;
    if (over && net_level.over_at < 0) net_level.over_at = f;
}

// Runs frames from..frame()-1 again, silently, from the state before `from`.
void resimulate(int32_t from) {
    const int32_t to = net_session.sync.frame();
    restore_sim_state(state_before(from));
    if (net_level.over_at >= from) net_level.over_at = -1;
    set_world_sounds_muted(true);
    for (int32_t f = from; f < to; ++f) {
        set_frame_inputs(f);
        simulate_frame();
        after_frame(f);
    }
    set_world_sounds_muted(false);
    NetStats& s = net_session.stats;
    s.rollbacks += 1;
    s.resimulated += to - from;
    s.longestRollback = std::max(s.longestRollback, static_cast<int>(to - from));
}

void roll_back_if_needed() {
    const int32_t from = net_session.sync.rollback_from();
    if (from < 0) return;
    net_session.sync.take_rollback();
    resimulate(from);
}

// The host answers a difference with its own state after the frame; the other takes it.
void send_repair(int32_t frame) {
    StateMsg m;
    net_session.next_epoch();
    m.epoch = net_session.epoch();
    m.frame = frame;
    m.state = encode_sim_state(state_before(frame + 1));
    net_session.send(encode(m));
    net_session.stats.resyncs += 1;
    std::printf("net: the games differed at frame %d: sent this machine's state\n", frame);
    std::fflush(stdout);
}

void take_repair(const StateMsg& m) {
    SimState s;
    std::string error;
    if (m.frame + 1 > net_session.sync.frame() ||
        m.frame + kStateRing / 2 < net_session.sync.frame() ||
        !decode_sim_state(m.state.data(), m.state.size(), &s, &error)) {
        net_level.end_reason = "The other machine's repair did not fit: the game cannot go on";
        return;
    }
    net_session.next_epoch();
    state_before(m.frame + 1) = s;
    net_session.record_hash(m.frame, sim_state_hash(s));
    resimulate(m.frame + 1);
    net_session.stats.resyncs += 1;
    upset_spent = true;
    std::printf("net: the games differed: took the host's state after frame %d\n", m.frame);
    std::fflush(stdout);
}

void handle_desync() {
    const int32_t frame = net_session.desync_frame();
    if (frame < 0) return;
    net_session.clear_desync();
    if (net_session.stats.resyncs >= kMaxResyncs) {
        net_level.end_reason = "The two games went out of step and could not be repaired";
        return;
    }
    if (net_session.role() == NetRole::Host) send_repair(frame);
}

void handle_messages() {
    std::vector<uint8_t> bytes;
    // What follows the other's end of the level (a page's step) is for the game flow after it.
    while (!net_level.heard_over && net_session.next_message(&bytes)) {
        StateMsg m;
        ReadyMsg r;
        if (message_kind(bytes) == MsgKind::State && decode(bytes, &m) &&
            net_session.role() == NetRole::Join)
            take_repair(m);
        if (decode(bytes, &r) && r.step == kLevelOverStep) net_level.heard_over = true;
    }
}

FrameInput sample_local_input() {
    Player& me = players[net_session.local_player()];
    FrameInput input = input_from_controls(me.keys, me.padKeys);
    // A weapon change is a press: the key (or pad control) is let go once a frame has it.
    if (input & kInputChangeWeapon)
        for (int32_t code : {me.keys.change_weapon, me.padKeys.change_weapon})
            if (code > 0 && code < kKeyStateSize) KeyState[code] = 0;
    if (net_level.prompt_open) input = 0;
    if (net_level.quit_confirmed) input |= kInputQuit;
    return input;
}

// Esc opens the prompt over the play, which goes on; y confirms, any other key closes it.
void answer_prompt() {
    if (KeyState[kKeyEsc] && !net_level.quit_confirmed) net_level.prompt_open = true;
    if (!net_level.prompt_open) return;
    if (KeyState[kKeyEsc]) {
        flush();
        return;
    }
    if (!char_waiting()) return;
    if (read_char() == 'y') {
        net_level.quit_confirmed = true;
        net_session.set_quitting(true);
    }
    net_level.prompt_open = false;
}

void draw_link_mark() {
    char text[32];
    std::snprintf(text, sizeof text, "ping %d",
                  static_cast<int>(std::lround(net_session.rtt_ms())));
    const int bars = 3 - static_cast<int>(net_session.quality());
    const int x = 317 - 12 - text_width(fonts[kFontSmall], text);
    draw_text_gradient(fonts[kFontSmall], x, 185, text, 113);
    for (int b = 0; b < 3; ++b)
        for (int y = 192 - 2 * b; y <= 192; ++y)
            for (int dx = 0; dx < 2; ++dx) {
                const int px = 309 + 3 * b + dx;
                screen_buffer[y * kScreenWidth + px] = static_cast<uint8_t>(b < bars ? 144 : 8);
            }
}

void draw_net_overlay() {
    draw_link_mark();
    if (net_level.stalled_ticks > 40) {
        const char* text = "waiting for the other player";
        draw_text_gradient(fonts[kFontSmall], 160 - text_width(fonts[kFontSmall], text) / 2, 60,
                           text, 48);
    }
    if (net_level.quit_confirmed && net_level.over_at < 0) {
        draw_prompt_strip("quitting...");
    } else if (net_level.prompt_open) {
        draw_prompt_strip(kQuitPrompt);
    }
}

void begin_net_level() {
    net_level = NetLevel{};
    net_level.ring.resize(kStateRing);
    net_session.start_level();
    const int me = net_session.local_player();
    set_input_local(0, false);
    set_input_local(1, false);
    view_camera = ViewCamera{me, players[me].camX, players[me].camY};
    net_level.clock_counted_frames = level_clock_counts_frames;
    level_clock_counts_frames = true;
    frame_loop.quit_prompt_in_frame = false;
    frame_loop.draw_overlay = draw_net_overlay;
    save_sim_state(state_before(0));
    // QZ_NET_TEST_UPSET=FRAME: the joiner's state made to differ there, for the repair's test.
    const char* upset = std::getenv("QZ_NET_TEST_UPSET");
    if (upset && *upset && !upset_spent && net_session.role() == NetRole::Join)
        net_level.upset_at = std::atoi(upset);
    net_level.sent_at_start = net_session.bytes_sent();
    net_level.received_at_start = net_session.bytes_received();
}

void end_net_level() {
    view_camera = ViewCamera{};
    frame_loop.quit_prompt_in_frame = true;
    frame_loop.draw_overlay = nullptr;
    set_input_local(0, true);
    set_input_local(1, true);
    level_clock_counts_frames = net_level.clock_counted_frames;  // a recording counts them on
    net_level.ring.clear();
    net_level.ring.shrink_to_fit();
}

// --record: every frame as both machines confirmed it, in order, up to the level's last.
void record_confirmed_frames() {
    if (!recording_active()) return;
    int32_t end = net_session.sync.confirmed();
    if (net_level.over_at >= 0 && end > net_level.over_at + 1) end = net_level.over_at + 1;
    const int me = net_session.local_player();
    for (int32_t& f = net_level.recorded; f < end; ++f) {
        FrameInputs inputs;
        inputs.bits[me] = static_cast<PlayerInput>(net_session.sync.local_input(f) & kInputAll);
        inputs.bits[1 - me] =
            static_cast<PlayerInput>(net_session.sync.remote_input(f) & kInputAll);
        record_frame(inputs);
    }
}

// One tick of the clock: what arrived, repairs, then the next frame if it may run.
void net_tick() {
    InputSync& sync = net_session.sync;
    net_session.pump();
    handle_messages();
    roll_back_if_needed();
    net_session.check_hash();
    handle_desync();
    answer_prompt();
    sync.adapt_delay(net_session.rtt_ms() * command_line.frame_rate / 1000.0);
    sync.add_local(sample_local_input());
    const bool hold = net_level.over_at >= 0;
    if (!hold && sync.can_advance() &&
        !sync.should_wait_tick(net_session.rtt_ms() * command_line.frame_rate / 1000.0)) {
        const int32_t f = sync.frame();
        set_frame_inputs(f);
        run_frame();
        sync.advanced();
        after_frame(f);
        net_level.stalled_ticks = 0;
    } else if (!hold && !sync.can_advance()) {
        ++net_level.stalled_ticks;
    }
    net_session.send_inputs();
    record_confirmed_frames();
}

// QZ_NET_STATS=FILE: the level's counters for a benchmark, written when both agree it is over.
void write_stats_file(const NetLevelEnd& end, double seconds) {
    const char* path = std::getenv("QZ_NET_STATS");
    if (!path || !*path) return;
    FILE* f = std::fopen(path, "w");
    if (!f) return;
    const NetStats& s = net_session.stats;
    std::fprintf(
        f,
        "frames %d\nseconds %.3f\nrollbacks %lld\nresimulated %lld\nlongest %d\n"
        "resyncs %d\nbytes_sent %llu\nbytes_received %llu\n",
        end.frames, seconds, static_cast<long long>(s.rollbacks),
        static_cast<long long>(s.resimulated), s.longestRollback, s.resyncs,
        static_cast<unsigned long long>(net_session.bytes_sent() - net_level.sent_at_start),
        static_cast<unsigned long long>(net_session.bytes_received() -
                                        net_level.received_at_start));
    std::fclose(f);
}

std::string hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace

NetLevelEnd play_net_level() {
    GameState& g = game_state;
    g.level_start_ticks = get_ticks();
    g.fade_in_pending = true;
    start_frame_phases();
    g.outcome = LevelOutcome::Playing;
    g.mission_complete_frames = 0;
    begin_net_level();
    set_pad_menu_keys(false);
    NetLevelEnd end;
    for (;;) {
        if (net_session.ended() || net_session.silence_seconds() > kSilenceLimitSeconds) {
            end.reason = net_session.ended() ? net_session.end_reason()
                                             : "The other player stopped answering";
            break;
        }
        if (!net_level.end_reason.empty()) {
            end.reason = net_level.end_reason;
            break;
        }
        if (net_level.over_at >= 0 && net_session.sync.confirmed() > net_level.over_at &&
            !net_level.told_over) {
            net_session.send(encode(ReadyMsg{kLevelOverStep, 0}));
            net_level.told_over = true;
        }
        if (net_level.told_over && net_level.heard_over) {
            end.agreed = true;
            break;
        }
        if (tick_count != 0) {
            tick_count = 0;
            net_tick();
        } else {
            net_session.pump();
        }
        idle_for_timer();
    }
    set_pad_menu_keys(true);
    if (end.agreed) {
        end.frames = net_level.over_at + 1;
        net_session.hash_of(net_level.over_at, &end.hash);
        const NetStats& s = net_session.stats;
        std::printf(
            "net: frames %d, rollbacks %lld, longest rollback %d frames, resyncs %d, state %s\n",
            end.frames, static_cast<long long>(s.rollbacks), s.longestRollback, s.resyncs,
            hex(end.hash).c_str());
        std::fflush(stdout);
        write_stats_file(end, static_cast<double>(get_ticks() - g.level_start_ticks) / 100.0);
        // Asked for by either player: the level and the game end, as the quit prompt ends them.
        if (quit_in(net_level.over_at)) quit_level();
        record_confirmed_frames();
        if (recording_active()) record_level_end(quit_in(net_level.over_at));
    } else {
        g.game_ended = true;
    }
    end_net_level();
    return end;
}
