/*
 * Turns each message of the network game into bytes and back. A message is its kind byte followed
 * by its fields in a fixed order with no names or tags, so each encode and its decode must change
 * together. The receiver looks at message_kind to choose a type, then calls the matching decode,
 * which checks the kind again. Read errors gather in the reader's ok flag and are tested once at
 * the end. A decode may therefore have written part of its result when it returns false, and that
 * result must not be used.
 */
#include "net/protocol.h"

#include "game/core/byte_stream.h"

namespace {

// The largest state the host may send: far above the world's size, far below what could hurt.
constexpr uint32_t kMaxStateBytes = 4u << 20;

// The kind goes first because message_kind and open both look for it at byte 0.
ByteWriter start(MsgKind kind) {
    ByteWriter w;
    w.u8(static_cast<uint8_t>(kind));
    return w;
}

// A reader past the kind byte; one that has already failed when the kind is another.
ByteReader open(const std::vector<uint8_t>& bytes, MsgKind kind) {
    ByteReader r(bytes.data(), bytes.size());
    // Asking for one byte more than the whole message holds cannot succeed, so the reader is
    // marked as failed and the decoder's final test of ok refuses the message.
    if (r.u8() != static_cast<uint8_t>(kind)) r.raw(nullptr, bytes.size() + 1);
    return r;
}

// A 32-bit length, then that many bytes. The length is tested against the limit and against what
// is left before any memory is taken, so a message of a few bytes claiming 4 GB costs nothing. A
// bad length fails the reader and yields an empty vector; a length of 0 is valid and yields the
// same vector with ok untouched.
std::vector<uint8_t> blob(ByteReader& r, uint32_t limit) {
    const uint32_t n = r.u32();
    std::vector<uint8_t> out;
    if (n > limit || n > r.left()) {
        r.raw(nullptr, r.left() + 1);
        return out;
    }
    out.resize(n);
    if (n > 0) r.raw(out.data(), n);
    return out;
}

void put_blob(ByteWriter& w, const std::vector<uint8_t>& bytes) {
    w.u32(static_cast<uint32_t>(bytes.size()));
    w.raw(bytes.data(), bytes.size());
}

}  // namespace

// The byte is not checked against the known kinds, so a switch on the result needs a default. An
// empty message gives the zero value.
MsgKind message_kind(const std::vector<uint8_t>& bytes) {
    return bytes.empty() ? MsgKind{} : static_cast<MsgKind>(bytes[0]);
}

std::vector<uint8_t> encode(const HelloMsg& m) {
    ByteWriter w = start(MsgKind::Hello);
    w.u32(m.protocol);
    w.text(m.version);
    w.u64(m.tables);
    w.u32(m.frameRate);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, HelloMsg* m) {
    ByteReader r = open(bytes, MsgKind::Hello);
    m->protocol = r.u32();
    m->version = r.text();
    m->tables = r.u64();
    m->frameRate = r.u32();
    return r.ok;
}

std::vector<uint8_t> encode(const RefuseMsg& m) {
    ByteWriter w = start(MsgKind::Refuse);
    w.text(m.reason);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, RefuseMsg* m) {
    ByteReader r = open(bytes, MsgKind::Refuse);
    m->reason = r.text();
    return r.ok;
}

std::vector<uint8_t> encode(const StartMsg& m) {
    ByteWriter w = start(MsgKind::Start);
    w.u8(m.deathmatch);
    // The signed numbers travel as their 32-bit patterns: episode -1 goes out as 0xffffffff and
    // the cast in decode makes it -1 again.
    w.u32(static_cast<uint32_t>(m.episode));
    w.text(m.episodeName);
    w.u32(static_cast<uint32_t>(m.levelIndex));
    w.text(m.levelPath);
    w.u64(m.levelHash);
    w.u32(m.seed);
    put_blob(w, m.options);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, StartMsg* m) {
    ByteReader r = open(bytes, MsgKind::Start);
    m->deathmatch = static_cast<uint8_t>(r.u8());
    m->episode = static_cast<int32_t>(r.u32());
    m->episodeName = r.text();
    m->levelIndex = static_cast<int32_t>(r.u32());
    m->levelPath = r.text();
    m->levelHash = r.u64();
    m->seed = r.u32();
    m->options = blob(r, 4096);
    // -1 is a permitted episode, but a level index must not be negative. There is no upper bound
    // here, as the number of levels is not known at this point.
    return r.ok && m->levelIndex >= 0 && m->episode >= -1;
}

std::vector<uint8_t> encode(const InputsMsg& m) {
    ByteWriter w = start(MsgKind::Inputs);
    w.u32(static_cast<uint32_t>(m.packet.senderFrame));
    w.u32(static_cast<uint32_t>(m.packet.ack));
    w.u32(static_cast<uint32_t>(m.packet.first));
    // The count has one byte, which is enough because InputSync::outgoing stops at
    // kMaxInputsPerPacket, 128. A raised limit above 255 would need a wider field on both sides.
    // With n inputs the message takes 31 + 2n bytes, so 287 at most.
    w.u8(static_cast<uint32_t>(m.packet.inputs.size()));
    for (FrameInput in : m.packet.inputs) w.u16(in);
    w.u32(m.epoch);
    w.u32(static_cast<uint32_t>(m.hashFrame));
    w.u64(m.hash);
    w.u8(m.quitting);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, InputsMsg* m) {
    ByteReader r = open(bytes, MsgKind::Inputs);
    m->packet.senderFrame = static_cast<int32_t>(r.u32());
    m->packet.ack = static_cast<int32_t>(r.u32());
    m->packet.first = static_cast<int32_t>(r.u32());
    const uint32_t n = r.u8();
    // Refused before the vector is resized; a count byte can say up to 255.
    if (n > kMaxInputsPerPacket) return false;
    m->packet.inputs.resize(n);
    for (FrameInput& in : m->packet.inputs) in = static_cast<FrameInput>(r.u16());
    m->epoch = r.u32();
    m->hashFrame = static_cast<int32_t>(r.u32());
    m->hash = r.u64();
    m->quitting = static_cast<uint8_t>(r.u8());
    // A frame number above the signed range arrives as a negative one and is refused. Whether the
    // frames fit the ring is for InputSync::receive to judge. hashFrame may be negative and still
    // pass.
    return r.ok && m->packet.senderFrame >= 0 && m->packet.ack >= 0 && m->packet.first >= 0;
}

std::vector<uint8_t> encode(const StateMsg& m) {
    ByteWriter w = start(MsgKind::State);
    w.u32(m.epoch);
    w.u32(static_cast<uint32_t>(m.frame));
    put_blob(w, m.state);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, StateMsg* m) {
    ByteReader r = open(bytes, MsgKind::State);
    m->epoch = r.u32();
    m->frame = static_cast<int32_t>(r.u32());
    // Unlike the 4096 bytes allowed for the start options, a state may take up to 4 MiB, that is
    // 4194304 bytes; one byte more fails the whole message.
    m->state = blob(r, kMaxStateBytes);
    return r.ok && m->frame >= 0;
}

std::vector<uint8_t> encode(const ShopMsg& m) {
    ByteWriter w = start(MsgKind::Shop);
    w.u8(m.row);
    w.u8(m.column);
    w.u8(m.buy);
    w.u8(m.sell);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, ShopMsg* m) {
    ByteReader r = open(bytes, MsgKind::Shop);
    m->row = static_cast<uint8_t>(r.u8());
    m->column = static_cast<uint8_t>(r.u8());
    m->buy = static_cast<uint8_t>(r.u8());
    m->sell = static_cast<uint8_t>(r.u8());
    // Rows 0..2 and columns 0..9 pass, so a receiver can index a 3 by 10 table with them. buy and
    // sell are passed on as they came.
    return r.ok && m->row < 3 && m->column < 10;
}

std::vector<uint8_t> encode(const ReadyMsg& m) {
    ByteWriter w = start(MsgKind::Ready);
    w.u32(m.step);
    w.u8(m.outcome);
    w.u64(m.check);
    return w.bytes;
}

// Any outcome byte is accepted here; its meaning is left to the caller.
bool decode(const std::vector<uint8_t>& bytes, ReadyMsg* m) {
    ByteReader r = open(bytes, MsgKind::Ready);
    m->step = r.u32();
    m->outcome = static_cast<uint8_t>(r.u8());
    m->check = r.u64();
    return r.ok;
}

std::vector<uint8_t> encode(const ByeMsg& m) {
    ByteWriter w = start(MsgKind::Bye);
    w.text(m.reason);
    return w.bytes;
}

bool decode(const std::vector<uint8_t>& bytes, ByeMsg* m) {
    ByteReader r = open(bytes, MsgKind::Bye);
    m->reason = r.text();
    return r.ok;
}
