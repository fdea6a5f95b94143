/*
 * Opens, runs and closes a two-machine session around the ordinary game flow. open_net_session
 * connects as host or joiner; then the host sends each game's setup through announce_game, while
 * follow_host on the joiner waits for it and runs the same flow. Both sides line up at numbered
 * steps in meet_other, which reads incoming messages through take_messages. The flow record keeps
 * what must outlast one wait: the step count, messages that came early, and the joiner's own
 * settings. Endings after a connection go through end_net_session or leave_net_session, which
 * close the link and put those settings back.
 */
#include "game/frame/net_game.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/game_setup.h"
#include "game/core/game_state.h"
#include "game/core/level_clock.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/screen.h"
#include "game/frame/frame_clock.h"
#include "game/frame/game_flow.h"
#include "game/frame/net_play.h"
#include "game/frame/test_entry.h"
#include "game/graphics/kvp.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/input/keyboard.h"
#include "game/screens/shop.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/recording.h"
#include "game/world/sim_state.h"
#include "net/discovery.h"
#include "net/session.h"
#include "platform/platform.h"

namespace {

// Long enough for a host across the internet to answer, short enough to tell a typo soon.
constexpr double kJoinSeconds = 10.0;
constexpr int kSearchMs = 1500;

struct NetFlow {
    // Raised before use, so the first meeting is step 1. Both machines must call meet_other in the
    // same order, or their numbers no longer pair up.
    uint32_t step = 0;                   // steps met so far
    // A faster machine may report step 5 while this one is still before it; the entry waits here
    // until meet_other gets to 5.
    std::map<uint32_t, ReadyMsg> heard;  // the other's steps not yet met here
    std::optional<StartMsg> start;       // the host's next game, on the joiner
    std::optional<GameSetup> own_setup;  // the joiner's own options, back after the game
    // 0 means the rates were equal and there is nothing to put back.
    int own_frame_rate = 0;              // the joiner's own -F, back after the session
    bool shopping = false;
};
NetFlow flow;

// Flushed per line so that the text appears at once even when the output goes to a pipe or file.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// A page of centred lines over the menu picture, shown at once (the waits redraw it as they go).
void show_page(const std::vector<std::string>& lines) {
    load_kvp_pixels("kvps\\cool.kvp", picture_buffer, kPictureBufferBytes);
    read_kvp_palette("kvps\\ware.kvp", palette);
    // Three lines give a height of 12 * 3 + 16 = 52 and a top of 100 - 26 = 74, so the panel spans
    // 74 to 126 and the text starts at 84, 96 and 108.
    const int height = 12 * static_cast<int>(lines.size()) + 16;
    const int top = 100 - height / 2;
    darken_panel(10, top, 310, top + height, 10);
    std::memcpy(screen_buffer, picture_buffer, kScreenBytes);
    int y = top + 10;
    for (const std::string& line : lines) {
        draw_text_gradient(fonts[kFontSmall], 160 - text_width(fonts[kFontSmall], line.c_str()) / 2,
                           y, line.c_str(), 144);
        y += 12;
    }
    set_palette(palette, 256);
    present_screen();
}

// Why no session came of it, on the console and on a page that waits for a key.
void tell_failure(const std::vector<std::string>& lines) {
    std::string line = "net:";
    for (const std::string& l : lines) line += " " + l;
    say(line);
    // The key hint goes into a copy for the page only; the console line above is already printed
    // without it.
    std::vector<std::string> page = lines;
    page.insert(page.end(), {"", "Press any key"});
    show_page(page);
    // Drops keys typed earlier, which would otherwise close the page before it is read.
    flush();
    read_char();
}

// Set as the platform's idle hook by open_net_session, so the link is served while menus and pages
// wait.
void keep_link_alive() { net_session.pump(); }

// The shift by 56 puts the low eight bits of the simulation version in the top byte of the table
// hash: version 2 flips 0x02 there, so equal tables with versions 2 and 3 still give different
// values.
NetIdentity identity() {
    NetIdentity me;
    me.version = QZ_VERSION;
    // A simulation that computes differently plays apart as surely as other tables.
    me.tables = simulation_tables_hash() ^ (static_cast<uint64_t>(kSimulationVersion) << 56);
    me.frameRate = static_cast<uint32_t>(command_line.frame_rate);
    me.name = options.name1;
    return me;
}

// The added colon turns "7000" into ":7000", an address with an empty host, so split_address does
// the parsing and the host part is dropped.
bool parse_port(const std::string& text, uint16_t* port) {
    std::string host;
    return split_address(":" + text, &host, port);
}

// Runs the handshake until it is done, printing what it says; Esc gives up.
bool shake_hands(double limit_seconds) {
    // Ticks are hundredths of a second: a limit of 10.0 allows 1000 of them. A limit of 0 waits
    // without end, as the host does.
    const uint32_t start = get_ticks();
    flush();
    for (;;) {
        idle();
        std::string note;
        const Session::Phase p = net_session.handshake(&note);
        if (!note.empty()) say(note);
        if (p == Session::Phase::Ready) return true;
        if (p == Session::Phase::Failed) {
            // Relies on a failure note of the form "net: reason". The colon is at 3, so the cut
            // starts at 5 and leaves "reason"; end_net_session puts its own "net: " in front.
            end_net_session(note.substr(note.find(':') + 2));
            return false;
        }
        const bool cancelled = KeyState[kKeyEsc] != 0;
        if (cancelled || (limit_seconds > 0 && get_ticks() - start > limit_seconds * 100)) {
            // The press is used up here, so the screen that follows does not react to the same
            // Esc.
            KeyState[kKeyEsc] = 0;
            end_net_session(cancelled ? "Cancelled" : "No answer from the host");
            return false;
        }
    }
}

// An empty address keeps the default port; otherwise the whole text must be a port number.
bool open_host() {
    uint16_t port = kDefaultPort;
    if (!command_line.net_address.empty() && !parse_port(command_line.net_address, &port)) {
        tell_failure({command_line.net_address + " is no UDP port (1..65535)"});
        return false;
    }
    std::string error;
    if (!net_session.host(port, identity(), &error)) {
        tell_failure({"Cannot host a game:", error});
        return false;
    }
    say("net: waiting for a player on UDP port " + std::to_string(port));
    show_page(
        {"Waiting for a player", "on UDP port " + std::to_string(port), "", "Esc: play alone"});
    return shake_hands(0);
}

// Takes the first host found; the others are only listed on the console. On false the caller's
// host string is left as it was.
bool choose_host(std::string* host, uint16_t port) {
    say("net: looking for hosts on the local network (UDP port " + std::to_string(port) + ")");
    show_page({"Looking for a game on the local network..."});
    const std::vector<FoundHost> found = find_hosts(port, kSearchMs);
    for (const FoundHost& h : found)
        say("net: found " + h.address + ":" + std::to_string(h.port) + " (" + h.name +
            ", version " + h.version + ")");
    if (found.empty()) {
        tell_failure({"No game found on the local network.", "Host one with --host,",
                      "or join with --join ADDRESS"});
        return false;
    }
    *host = found[0].address;
    return true;
}

bool open_join() {
    std::string host;
    uint16_t port = kDefaultPort;
    if (!split_address(command_line.net_address, &host, &port)) {
        tell_failure({command_line.net_address + " is no ADDRESS[:PORT]"});
        return false;
    }
    // Without a host name the local network is searched, on the port given or the default one.
    if (host.empty() && !choose_host(&host, port)) return false;
    std::string error;
    if (!net_session.join(host, port, identity(), &error)) {
        tell_failure({"Cannot join:", error});
        return false;
    }
    say("net: joining " + host + ":" + std::to_string(port));
    show_page({"Joining " + host + ":" + std::to_string(port) + "...", "", "Esc: give up"});
    if (!shake_hands(kJoinSeconds)) return false;
    // The host keeps the game's time; this machine plays at its rate for the session.
    const int rate = static_cast<int>(net_session.host_frame_rate());
    // The host's rate is read only after the handshake has succeeded. The own rate is saved before
    // it is overwritten, and the frame clock is restarted to run at the new one.
    if (rate != command_line.frame_rate) {
        flow.own_frame_rate = command_line.frame_rate;
        command_line.frame_rate = rate;
        start_frame_clock();
        say("net: playing at the host's " + std::to_string(rate) + " frames a second");
    }
    return true;
}

// The joiner's own options and frame rate, as they were before the session.
void restore_own_setup() {
    // Both saved values must be used before the last line wipes the record. That wipe also clears
    // the step count and early messages, so the next session starts again from step 1. On the host
    // nothing was saved, and only the wipe has an effect.
    if (flow.own_setup) apply_game_setup(*flow.own_setup);
    if (flow.own_frame_rate != 0 && flow.own_frame_rate != command_line.frame_rate) {
        command_line.frame_rate = flow.own_frame_rate;
        start_frame_clock();
    }
    flow = NetFlow{};
}

}  // namespace

bool in_net_session() { return net_session.active(); }

int local_player_index() { return net_session.local_player(); }

bool joined_net_session() { return net_session.role() == NetRole::Join; }

bool open_net_session() {
    if (command_line.net == NetRequest::None) return false;
    // Set before either side opens, since both wait in shake_hands.
    platform_set_idle_hook(keep_link_alive);
    const bool ok = command_line.net == NetRequest::Host ? open_host() : open_join();
    if (!ok && net_session.active()) net_session.close();
    return ok;
}

void end_net_session(const std::string& reason) {
    // Makes a second call harmless: once the session is closed, neither the page nor the restore
    // happens again.
    if (!net_session.active()) return;
    // Read before leave and close, which change the session. It matters only for "Cancelled",
    // which gets no page if the session had already ended.
    const bool was_playing = !net_session.ended();
    net_session.leave(reason);
    net_session.close();
    say("net: " + reason);
    restore_own_setup();
    if (!was_playing && reason == "Cancelled") return;
    show_page({reason, "", "Press any key"});
    flush();
    read_char();
}

void leave_net_session() {
    if (!net_session.active()) return;
    // This text is meant for the other machine, hence "the other player"; the console here gets
    // its own line.
    net_session.leave("The other player has left the game");
    net_session.close();
    say("net: left the session");
    restore_own_setup();
}

namespace {

// Takes what arrived outside a level: the other's steps, purchases and the host's next game.
void take_messages() {
    std::vector<uint8_t> bytes;
    // Each message is tried as one kind after another, and one that fits none is dropped. A host
    // ignores a StartMsg. On the joiner it is stored, as it may arrive before follow_host is
    // waiting for it.
    while (net_session.next_message(&bytes)) {
        ReadyMsg ready;
        ShopMsg buy;
        StartMsg start;
        if (decode(bytes, &ready)) {
            flow.heard[ready.step] = ready;
        } else if (decode(bytes, &buy)) {
            // The other player's step in his shop, replayed on his record here.
            ShopKeys keys = {false, false, false, false, buy.buy != 0, buy.sell != 0};
            // Copies, because shop_step takes pointers to the cursor; the local player's own
            // cursor stays untouched. With local player 0 the record changed is players[1].
            int row = buy.row, column = buy.column;
            shop_step(players[1 - net_session.local_player()], keys, &row, &column);
        } else if (decode(bytes, &start) && net_session.role() == NetRole::Join) {
            flow.start = start;
        }
    }
}

// Row and column travel as one byte each, so they must lie in 0..255.
void send_purchase(int row, int column, const ShopKeys& keys) {
    net_session.send(
        encode(ShopMsg{static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                       static_cast<uint8_t>(keys.buy), static_cast<uint8_t>(keys.sell)}));
}

uint32_t new_seed() {
    // The time of day in hundredths: 01:02:03.04 gives 4 + 300 + 12000 + 360000 = 372304. The low
    // 16 bits of the tick count are then mixed into the upper half.
    const TimeOfDay now = time_of_day();
    return static_cast<uint32_t>(now.hundredths + 100 * now.seconds + 6000 * now.minutes +
                                 360000 * now.hours) ^
           (get_ticks() << 16);
}

}  // namespace

bool announce_game(const std::string& level_path) {
    // The other may have left while this player was in the menus.
    if (net_session.ended()) {
        end_net_session(net_session.end_reason());
        return false;
    }
    const GameState& g = game_state;
    const GameSetup setup = current_game_setup(new_seed());
    StartMsg m;
    m.deathmatch = static_cast<uint8_t>(g.deathmatch);
    // -1 marks a single level or a deathmatch. For a campaign the name goes along too, because the
    // joiner finds the episode by name and its own index may differ.
    m.episode = level_path.empty() && !g.deathmatch ? g.episode : -1;
    if (m.episode >= 0) m.episodeName = catalogue.episode_names[m.episode];
    m.levelIndex = command_line.start_level;
    m.levelPath = level_path;
    m.seed = setup.seed;
    m.options = encode_game_setup(setup);
    net_session.send(encode(m));
    // The host applies the very setup it has sent, seed included, so both machines start from the
    // same values.
    apply_game_setup(setup);
    // A recording holds the game as both machines play it: with the host's setup and seed.
    if (recording_active()) start_recording(command_line.record_file, setup);
    return !net_session.ended();
}

bool meet_other(uint8_t* outcome, uint64_t check) {
    const uint32_t step = ++flow.step;
    // Sent before waiting; if each side waited to hear first, neither would go on.
    net_session.send(encode(ReadyMsg{step, *outcome, check}));
    bool shown = false;
    // The wait page below appears after more than 30 ticks, about 0.3 seconds.
    const uint32_t since = get_ticks();
    for (;;) {
        // Messages are taken before the check for an ended session, so a step the other reported
        // just before leaving still counts.
        take_messages();
        auto it = flow.heard.find(step);
        if (it != flow.heard.end()) {
            const ReadyMsg theirs = it->second;
            flow.heard.erase(it);
            *outcome |= theirs.outcome;
            if (theirs.check == check) return true;
            end_net_session("The other machine's level file differs from this one's");
            return false;
        }
        if (net_session.ended()) {
            end_net_session(net_session.end_reason());
            return false;
        }
        // Only a wait long enough to notice gets a page of its own.
        if (!shown && get_ticks() - since > 30) {
            show_page({"Waiting for the other player..."});
            shown = true;
        }
        idle();
    }
}

// The level hash is the check, so the level starts only if both machines hold the same one. A
// failed meeting has already closed the session; the two flags then take the game flow back to the
// menu.
void play_shared_level() {
    GameState& g = game_state;
    uint8_t outcome = 0;
    if (!meet_other(&outcome, level_hash())) {
        g.game_ended = true;
        g.quit_to_menu = true;
        return;
    }
    const NetLevelEnd end = play_net_level();
    if (!end.agreed) {
        end_net_session(end.reason);
        g.game_ended = true;
        g.quit_to_menu = true;
    }
}

void begin_shared_shop() { shop_observer = send_purchase; }

// Must follow begin_shared_shop, or later purchases would still be passed to send_purchase.
void end_shared_shop() { shop_observer = nullptr; }

namespace {

// The host's game, here: its options and seed, then the same flow as on the host.
bool play_host_game(const StartMsg& m) {
    GameSetup setup;
    std::string error;
    // Decoded before anything changes, so an unreadable setup leaves this machine's options alone.
    if (!decode_game_setup(m.options.data(), m.options.size(), &setup, &error)) {
        end_net_session("The host's game cannot be read: " + error);
        return false;
    }
    // The host's episode 2 may be number 0 here: the matching name decides. It stays -1 when the
    // host sent no episode, which the check below tells apart from a name not found.
    int episode = -1;
    for (int k = 0; k < catalogue.episode_count && m.episode >= 0; ++k)
        if (m.episodeName == catalogue.episode_names[k]) episode = k;
    if (m.episode >= 0 && episode < 0) {
        end_net_session("The host plays the episode " + m.episodeName + ", which this game lacks");
        return false;
    }
    // Must come before apply_game_setup, or the host's options would be saved as the joiner's own.
    flow.own_setup = current_game_setup(0);
    apply_game_setup(setup);
    if (recording_active()) start_recording(command_line.record_file, setup);
    GameState& g = game_state;
    g.two_players = true;
    g.deathmatch = m.deathmatch != 0;
    if (!m.levelPath.empty()) {
        TestLevelRequest request{true, m.deathmatch != 0, m.levelPath};
        // Tried first so that a missing level ends the session with its reason instead of starting
        // play.
        if (!load_level(request.path.c_str())) {
            end_net_session("The host's level " + m.levelPath +
                            " is not here: " + last_level_error());
            return false;
        }
        play_test_level(request);
    } else {
        g.episode = episode;
        assign_keys();
        run_game();
    }
    // Empty if the session ended during the game, since restore_own_setup has then already put the
    // options back. The host's frame rate stays until the session ends.
    if (flow.own_setup) apply_game_setup(*flow.own_setup);
    flow.own_setup.reset();
    return net_session.active() && !net_session.ended();
}

}  // namespace

void follow_host() {
    while (net_session.active()) {
        show_page({"Waiting for the host to choose a game", "", "Esc: leave"});
        flush();
        // An Esc still held from the last game would otherwise leave the session at once.
        KeyState[kKeyEsc] = 0;
        while (!flow.start) {
            idle();
            take_messages();
            if (net_session.ended()) {
                end_net_session(net_session.end_reason());
                return;
            }
            if (KeyState[kKeyEsc]) {
                leave_net_session();
                return;
            }
        }
        // Copied and cleared before play: ending the session wipes flow while the message is still
        // in use, and a StartMsg arriving during this game is kept for the next round.
        const StartMsg m = *flow.start;
        flow.start.reset();
        if (!play_host_game(m)) return;
    }
}
