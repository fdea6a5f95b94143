/*
 * Turns the options record into a fixed byte layout and back, and moves those bytes to and from
 * the disk. The encoder and the decoder name the same fields in the same order, and nothing in the
 * file marks where one field ends, so a field added or moved in one must be added or moved in the
 * other.
 */
#include "game/core/options.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

GameOptions options;

void reset_options() { options = GameOptions{}; }

namespace {

// Low byte first on every host: 300 goes out as 2C 01 00 00, and -1 as four FF bytes.
void put_i32(std::vector<uint8_t>& out, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_keys(std::vector<uint8_t>& out, const KeyBindings& keys) {
    // Seven codes of four bytes, 28 for each player; FieldReader::keys lists its slots in this
    // same order.
    const int32_t codes[7] = {keys.turn_ccw, keys.turn_cw,       keys.forward, keys.backward,
                              keys.fire,     keys.change_weapon, keys.strafe};
    for (int32_t code : codes) put_i32(out, code);
}

// Copies file bytes over a field's bytes, stopping at the end of the file.
struct FieldReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    void bytes(void* dest, size_t n) {
        // pos may already lie past the end, and size - pos would then wrap round to a huge number.
        size_t avail = pos < size ? size - pos : 0;
        size_t take = n < avail ? n : avail;
        if (take > 0) std::memcpy(dest, data + pos, take);
        // Moves on by the full width even after a short copy, so every field after the cut finds
        // nothing and keeps its value.
        pos += n;
    }
    // Little-endian on every host: a cut field keeps the untouched high bytes of the old value.
    void i32(int32_t* value) {
        uint8_t raw[4];
        uint32_t old = static_cast<uint32_t>(*value);
        // The old value is laid out in file order first: an old 63 with only the byte 0A left in
        // the file becomes 10.
        for (int i = 0; i < 4; i++) raw[i] = static_cast<uint8_t>(old >> (8 * i));
        bytes(raw, 4);
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= static_cast<uint32_t>(raw[i]) << (8 * i);
        *value = static_cast<int32_t>(v);
    }
    void keys(KeyBindings* k) {
        int32_t* slots[7] = {&k->turn_ccw, &k->turn_cw,       &k->forward, &k->backward,
                             &k->fire,     &k->change_weapon, &k->strafe};
        for (int32_t* slot : slots) i32(slot);
    }
};

}  // namespace

std::vector<uint8_t> encode_options(const GameOptions& from) {
    std::vector<uint8_t> out;
    // 56 bytes of keys, 20 of names, 24 for six numbers, 13 for the level name and 8 for two
    // numbers make 121.
    out.reserve(kOptionsFileBytes);
    put_keys(out, from.keys1);
    put_keys(out, from.keys2);
    out.insert(out.end(), from.name1, from.name1 + kNameBytes);
    out.insert(out.end(), from.name2, from.name2 + kNameBytes);
    put_i32(out, from.darkness);
    put_i32(out, from.lights);
    put_i32(out, from.shadows);
    put_i32(out, from.music_volume);
    put_i32(out, from.effect_volume);
    put_i32(out, from.dm_enemies);
    out.insert(out.end(), from.dm_level, from.dm_level + kDmLevelBytes);
    put_i32(out, from.dm_list);
    put_i32(out, from.dm_moving);
    return out;
}

void decode_options(const uint8_t* data, size_t size, GameOptions* into) {
    FieldReader r{data, size};
    r.keys(&into->keys1);
    r.keys(&into->keys2);
    r.bytes(into->name1, kNameBytes);
    r.bytes(into->name2, kNameBytes);
    r.i32(&into->darkness);
    r.i32(&into->lights);
    r.i32(&into->shadows);
    r.i32(&into->music_volume);
    r.i32(&into->effect_volume);
    r.i32(&into->dm_enemies);
    r.bytes(into->dm_level, kDmLevelBytes);
    r.i32(&into->dm_list);
    r.i32(&into->dm_moving);
    // The texts are used as C strings: a file without terminators must not run past them.
    into->name1[kNameBytes - 1] = 0;
    into->name2[kNameBytes - 1] = 0;
    into->dm_level[kDmLevelBytes - 1] = 0;
}

void load_options() {
    // A longer file is read as far as the record goes.
    std::vector<uint8_t> raw;
    if (dos_read_file("options.cfg", kOptionsFileBytes, &raw) == FileRead::kMissing) return;
    decode_options(raw.data(), raw.size(), &options);
}

bool save_options() {
    std::vector<uint8_t> bytes = encode_options(options);
    return dos_write_file("options.cfg", bytes.data(), bytes.size());
}
