/*
 * Runs one two-player session over a single link, from the handshake through the levels to the
 * goodbye. host or join sets the role, then handshake polls the link itself until both sides
 * agree; from then on pump does the polling, giving inputs to sync and queueing other game
 * messages for next_message. In a level, record_hash stores state hashes by frame, send_inputs
 * carries the newest confirmed one across, and check_hash compares the one on_inputs kept from the
 * other side. start_level must come first, as it clears what these share.
 */
#include "net/session.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>

Session net_session;

namespace {

// The steady clock does not jump when the system time is changed, so the difference of two
// readings is real elapsed time.
int64_t now_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Why the joiner cannot play with this host, in the joiner's words; "" when he can.
std::string mismatch(const HelloMsg& host, const HelloMsg& joiner) {
    // The checks run in order and only the first difference is reported. Frame rates are not
    // compared, because the joiner takes over the host's.
    if (joiner.protocol != host.protocol)
        return "the host speaks network protocol " + std::to_string(host.protocol) + ", you " +
               std::to_string(joiner.protocol);
    if (joiner.version != host.version)
        return "the host runs version " + host.version + ", you run " + joiner.version;
    if (joiner.tables != host.tables)
        return "the host's game tables differ from yours (host " + hex(host.tables) + ", you " +
               hex(joiner.tables) + ")";
    return "";
}

HelloMsg hello_of(const NetIdentity& me) {
    HelloMsg h;
    h.version = me.version;
    h.tables = me.tables;
    h.frameRate = me.frameRate;
    return h;
}

}  // namespace

bool Session::host(uint16_t port, const NetIdentity& me, std::string* error) {
    // Nothing is set until the link listens, so a failed call leaves the role as it was.
    if (!link_.listen(port, error)) return false;
    role_ = NetRole::Host;
    me_ = me;
    answerer_.open(port, me.version, me.name);
    return true;
}

bool Session::join(const std::string& address, uint16_t port, const NetIdentity& me,
                   std::string* error) {
    if (!link_.connect(address, port, error)) return false;
    role_ = NetRole::Join;
    me_ = me;
    return true;
}

Session::Phase Session::host_handshake(const NetEvent& e, std::string* note) {
    if (e.kind != NetEvent::Message) return Phase::Waiting;
    HelloMsg theirs;
    if (!decode(e.data, &theirs)) return Phase::Waiting;
    const HelloMsg mine = hello_of(me_);
    const std::string why = mismatch(mine, theirs);
    // A refusal keeps the host Waiting rather than Failed, so that another player can still join.
    if (!why.empty()) {
        if (note) *note = "net: refused the player from " + link_.peer_address() + ": " + why;
        link_.send(NetChannel::Control, encode(RefuseMsg{why}));
        link_.disconnect(false);
        return Phase::Waiting;
    }
    std::vector<uint8_t> welcome = encode(mine);
    welcome[0] = static_cast<uint8_t>(MsgKind::Welcome);
    link_.send(NetChannel::Control, welcome);
    link_.flush();
    // The place is taken, so discovery requests are no longer answered.
    answerer_.close();
    if (note) *note = "net: a player joined from " + link_.peer_address();
    return Phase::Ready;
}

Session::Phase Session::join_handshake(const NetEvent& e, std::string* note) {
    if (e.kind == NetEvent::Connected) {
        link_.send(NetChannel::Control, encode(hello_of(me_)));
        link_.flush();
        return Phase::Waiting;
    }
    if (e.kind == NetEvent::Lost) {
        if (note) *note = "net: no answer from the host";
        return Phase::Failed;
    }
    if (e.kind != NetEvent::Message) return Phase::Waiting;
    RefuseMsg refuse;
    if (decode(e.data, &refuse)) {
        if (note) *note = "net: the host refused: " + refuse.reason;
        return Phase::Failed;
    }
    if (message_kind(e.data) == MsgKind::Welcome) {
        // The welcome is the host's hello under another kind: its frame rate is the game's.
        std::vector<uint8_t> hello = e.data;
        // decode accepts a message only under its own kind, so the kind byte is turned back into
        // Hello before reading.
        hello[0] = static_cast<uint8_t>(MsgKind::Hello);
        HelloMsg host;
        if (!decode(hello, &host)) return Phase::Waiting;
        // -F takes 30..500; a rate outside it is no game this one can keep time for.
        if (host.frameRate < 30 || host.frameRate > 500) {
            if (note)
                *note = "net: the host plays at " + std::to_string(host.frameRate) +
                        " frames a second, outside 30..500";
            return Phase::Failed;
        }
        host_frame_rate_ = host.frameRate;
        if (note) *note = "net: joined the host at " + link_.peer_address();
        return Phase::Ready;
    }
    return Phase::Waiting;
}

Session::Phase Session::handshake(std::string* note) {
    if (welcomed_) return Phase::Ready;
    if (role_ == NetRole::Host) answerer_.answer();
    for (;;) {
        NetEvent e = link_.poll(0);
        if (e.kind == NetEvent::None) return Phase::Waiting;
        const Phase p = role_ == NetRole::Host ? host_handshake(e, note) : join_handshake(e, note);
        if (p == Phase::Failed) {
            end(note ? *note : "");
            return p;
        }
        if (p == Phase::Ready) {
            welcomed_ = true;
            last_heard_us_ = now_us();
            return p;
        }
        // Returning here lets the caller print the line before a later event overwrites it. A note
        // still filled from an earlier call also stops the loop, after one event.
        if (note && !note->empty()) return Phase::Waiting;
    }
}

void Session::end(const std::string& reason) {
    // The first reason stays: when the link drops after a Bye, the Lost event does not replace
    // what the other player said.
    if (ended_) return;
    ended_ = true;
    end_reason_ = reason;
}

void Session::handle(const NetEvent& e) {
    if (e.kind == NetEvent::Lost) {
        end(bye_reason_.empty() ? "The connection to the other player was lost" : bye_reason_);
        return;
    }
    if (e.kind != NetEvent::Message) return;
    // Set before decoding, so a message that turns out malformed still counts as a sign of life.
    last_heard_us_ = now_us();
    switch (message_kind(e.data)) {
        case MsgKind::Inputs: {
            InputsMsg m;
            if (decode(e.data, &m)) on_inputs(m);
            break;
        }
        case MsgKind::Bye: {
            ByeMsg m;
            if (decode(e.data, &m)) bye_reason_ = m.reason;
            end(bye_reason_);
            break;
        }
        // A handshake message arriving late is dropped, so it never reaches the readers of
        // next_message.
        case MsgKind::Hello:
        case MsgKind::Welcome: break;
        // Queued still encoded and unchecked; the caller of next_message has to decode it.
        default: messages_.push_back(e.data);
    }
}

void Session::pump() {
    // The handshake reads its own events until it is done.
    if (!active() || !welcomed_) return;
    link_.turn_away_others(encode(RefuseMsg{"the host is playing with someone else"}));
    for (;;) {
        NetEvent e = link_.poll(0);
        if (e.kind == NetEvent::None) break;
        handle(e);
    }
}

bool Session::next_message(std::vector<uint8_t>* out) {
    if (messages_.empty()) return false;
    *out = std::move(messages_.front());
    messages_.pop_front();
    return true;
}

void Session::send(const std::vector<uint8_t>& message) {
    link_.send(NetChannel::Control, message);
    link_.flush();
}

void Session::leave(const std::string& reason) {
    if (!active()) return;
    if (link_.connected()) {
        link_.send(NetChannel::Control, encode(ByeMsg{reason}));
        link_.flush();
        link_.disconnect();
    }
    end(reason);
}

void Session::close() {
    link_.close();
    answerer_.close();
    // With no role active() is false, so pump and leave do nothing from here on.
    role_ = NetRole::None;
}

void Session::start_level() {
    sync.reset();
    stats = NetStats{};
    // Zero would pass for a recorded frame 0, while -1 matches nothing because hash_of refuses
    // negative frames.
    for (int32_t& f : hash_frames_) f = -1;
    desync_frame_ = -1;
    pending_frame_ = -1;
    compared_frame_ = -1;
    epoch_ = 0;
    quitting_ = false;
    other_quitting_ = false;
    // The time spent between levels must not count as silence in the new one.
    last_heard_us_ = now_us();
}

void Session::record_hash(int32_t frame, uint64_t hash) {
    // The ring holds the last 256 frames, each slot tagged with its frame: frame 300 goes to slot
    // 44 and replaces frame 44, after which hash_of(44) returns false.
    hash_frames_[frame % kHashRing] = frame;
    hashes_[frame % kHashRing] = hash;
}

bool Session::hash_of(int32_t frame, uint64_t* hash) const {
    if (frame < 0 || hash_frames_[frame % kHashRing] != frame) return false;
    *hash = hashes_[frame % kHashRing];
    return true;
}

void Session::send_inputs() {
    InputsMsg m;
    m.packet = sync.outgoing();
    m.epoch = epoch_;
    // confirmed() is one past the last confirmed frame. With none confirmed this gives -1, hash_of
    // fails and hashFrame keeps its default of -1.
    const int32_t last = sync.confirmed() - 1;
    if (hash_of(last, &m.hash)) m.hashFrame = last;
    m.quitting = quitting_ ? 1 : 0;
    link_.send(NetChannel::Inputs, encode(m));
    link_.flush();
}

void Session::on_inputs(const InputsMsg& m) {
    // A packet that sync rejects is ignored whole, its quit flag and hash included.
    if (!sync.receive(m.packet)) return;
    if (m.quitting) other_quitting_ = true;
    // The oldest hash not yet compared is kept until this machine has confirmed its frame too: a
    // newer one would always lie ahead of our confirmed frames when the other runs ahead of us.
    if (m.epoch == epoch_ && pending_frame_ < 0 && m.hashFrame > compared_frame_) {
        pending_frame_ = m.hashFrame;
        pending_hash_ = m.hash;
    }
}

void Session::check_hash() {
    // This machine's hash for a frame it has not confirmed may still change through a rollback, so
    // the comparison waits.
    if (pending_frame_ < 0 || pending_frame_ >= sync.confirmed()) return;
    uint64_t mine = 0;
    // If the frame has already left the ring there is nothing to compare, yet it is marked as
    // compared below so that the next hash can be taken. An earlier desync frame is kept until
    // clear_desync.
    if (hash_of(pending_frame_, &mine) && mine != pending_hash_ && desync_frame_ < 0)
        desync_frame_ = pending_frame_;
    compared_frame_ = pending_frame_;
    pending_frame_ = -1;
}

double Session::silence_seconds() const {
    return static_cast<double>(now_us() - last_heard_us_) / 1e6;
}

LinkQuality Session::quality() const {
    const double rtt = rtt_ms();
    const double loss = link_.packet_loss();
    // Both limits must hold for a grade: 50 ms with 3 % loss is only Fair, and 200 ms is Poor even
    // without loss.
    if (rtt < 80 && loss < 0.02) return LinkQuality::Good;
    if (rtt < 160 && loss < 0.06) return LinkQuality::Fair;
    return LinkQuality::Poor;
}
