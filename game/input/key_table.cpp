/*
 * Converts keyboard translation tables to and from a file image: a 12-byte header holding five
 * 16-bit offsets, low byte first, then the data block they count from. Decoding checks every
 * offset before it changes the table, then copies the block and points the five parts into that
 * copy. Loading and decoding return 0 for success and 1 for a refusal.
 */
#include "game/input/key_table.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

constexpr long kHeaderBytes = 12;
constexpr long kTableBytes = kKeyTableEntries * 2;
constexpr long kMaxFileBytes = 65536;

// Signed, so an offset of 0x8000 or more comes out negative and fails the range checks.
int16_t read_s16(const uint8_t* at) { return static_cast<int16_t>(at[0] | (at[1] << 8)); }

void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

int load_key_table(KeyTable& table, const char* name) {
    // A table already loaded is kept and counts as success; the file is not opened.
    if (table.loaded) return 0;
    std::vector<uint8_t> whole;
    if (dos_read_file(name, kMaxFileBytes, &whole) != FileRead::kOk) return 1;
    return decode_key_table(table, whole.data(), whole.size());
}

int decode_key_table(KeyTable& table, const uint8_t* whole, size_t bytes) {
    long size = static_cast<long>(bytes);
    if (size > kMaxFileBytes) return 1;
    if (size < kHeaderBytes) return 1;

    long data_bytes = size - kHeaderBytes;
    long offsets[5];
    for (int i = 0; i < 5; ++i) offsets[i] = read_s16(&whole[2 + 2 * i]);
    // The extended list has no stored length: it runs up to the start of the plain table, so the
    // plain offset may not come before it.
    long extended_count = offsets[1] - offsets[0];
    // Extended keys take the codes 87 + position, which must stay below 128.
    if (offsets[0] < 0 || extended_count < 0 || extended_count > 128 - 87 ||
        offsets[0] + extended_count > data_bytes)
        return 1;
    // Each table must fit whole behind its offset, since key_table_entry does no checking of its
    // own.
    for (int i = 1; i < 5; ++i)
        if (offsets[i] < 0 || offsets[i] + kTableBytes > data_bytes) return 1;

    // The copy comes before base is taken because assign may move the storage. The pointers below
    // stay valid only while table.data is not resized.
    table.data.assign(whole + kHeaderBytes, whole + bytes);
    const uint8_t* base = table.data.data();
    table.extended = base + offsets[0];
    table.extended_count = static_cast<int>(extended_count);
    table.plain = base + offsets[1];
    table.alt = base + offsets[2];
    table.ctrl = base + offsets[3];
    table.shift = base + offsets[4];
    table.loaded = true;
    return 0;
}

// The code must lie in 0..kKeyTableEntries - 1. Code 3 is read from bytes 6 and 7, low byte first.
uint16_t key_table_entry(const uint8_t* table, int code) {
    return static_cast<uint16_t>(table[2 * code] | (table[2 * code + 1] << 8));
}

std::vector<uint8_t> encode_key_table(const KeyTableContents& contents) {
    size_t extended = contents.extended.size();
    std::vector<uint8_t> out(kHeaderBytes + extended + 4 * kTableBytes, 0);
    // Data-block offsets: extended list, plain, Alt, Ctrl, Shift (the file's order of pointers).
    uint16_t plain = static_cast<uint16_t>(extended);
    uint16_t alt = static_cast<uint16_t>(plain + kTableBytes);
    uint16_t ctrl = static_cast<uint16_t>(alt + kTableBytes);
    uint16_t shift = static_cast<uint16_t>(ctrl + kTableBytes);
    put_u16(out, 2, 0);
    // This offset equals the length of the extended list, which is how the decoder finds that
    // length again.
    put_u16(out, 4, plain);
    put_u16(out, 6, alt);
    put_u16(out, 8, ctrl);
    put_u16(out, 10, shift);
    for (size_t i = 0; i < extended; ++i) out[kHeaderBytes + i] = contents.extended[i];
    for (int code = 0; code < kKeyTableEntries; ++code) {
        put_u16(out, kHeaderBytes + plain + 2 * code, contents.plain[code]);
        put_u16(out, kHeaderBytes + alt + 2 * code, contents.alt[code]);
        put_u16(out, kHeaderBytes + ctrl + 2 * code, contents.ctrl[code]);
        put_u16(out, kHeaderBytes + shift + 2 * code, contents.shift[code]);
    }
    return out;
}
