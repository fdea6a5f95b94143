// Little-endian records in bytes, for what the game sends or stores outside its own data files:
// a writer that appends and a reader that never reads past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ByteWriter {
    std::vector<uint8_t> bytes;

    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void u64(uint64_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    void raw(const void* data, size_t size);
    // A u16 length, then the bytes (at most 65535 of them).
    void text(const std::string& s);
};

// Reads in order; a read past the end gives 0 (or "") and clears ok, so a caller checks once.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool ok = true;

    ByteReader(const uint8_t* d, size_t n) : data(d), size(n) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32();
    // False (and ok cleared, *dest untouched) when fewer than `size` bytes remain.
    bool raw(void* dest, size_t n);
    std::string text();
    size_t left() const { return pos < size ? size - pos : 0; }
};
