/*
 * Turns numbers and strings into a run of bytes, low byte first, and back again. Both sides build
 * the wider types from the narrower ones, so u32 fixes the layout of f32 as well. A reader must
 * ask for fields in the order they were written, since the bytes carry no types or names. Once a
 * read falls short, later reads fail too, even ones that would fit.
 */
#include "game/core/byte_stream.h"

#include <cstring>

void ByteWriter::u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void ByteWriter::raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

void ByteWriter::text(const std::string& s) {
    // A longer string is cut, not refused: 70000 bytes go out as length 65535 and the first 65535
    // bytes.
    const size_t n = s.size() < 65535 ? s.size() : 65535;
    u16(static_cast<uint16_t>(n));
    raw(s.data(), n);
}

bool ByteReader::raw(void* dest, size_t n) {
    if (!ok || left() < n) {
        ok = false;
        return false;
    }
    if (n > 0) std::memcpy(dest, data + pos, n);
    pos += n;
    return true;
}

uint8_t ByteReader::u8() {
    uint8_t v = 0;
    raw(&v, 1);
    return v;
}

uint16_t ByteReader::u16() {
    uint8_t b[2] = {};
    if (!raw(b, 2)) return 0;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ByteReader::u32() {
    uint8_t b[4] = {};
    if (!raw(b, 4)) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[i];
    return v;
}

uint64_t ByteReader::u64() {
    const uint64_t lo = u32();
    const uint64_t hi = u32();
    // Without the check, a record ending after the low half would give that half as the value.
    return ok ? lo | (hi << 32) : 0;
}

float ByteReader::f32() {
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string ByteReader::text() {
    const uint16_t n = u16();
    std::string s(n, '\0');
    if (!raw(s.data(), n)) return "";
    return s;
}
