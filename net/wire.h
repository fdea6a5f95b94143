// The byte layout of the session's messages: little-endian integers and short strings, read with
// a bounds check on every field so that a short or forged packet only ever reads as "bad".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteWriter {
public:
    void u8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v) {
        u16(v);
        u16(v >> 16);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void text(const std::string& s);  // a length byte, at most 255 bytes
    void raw(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t u8();
    uint32_t u16();
    uint32_t u32();
    uint64_t u64();
    std::string text();
    // Copies `size` bytes, or marks the reader bad when fewer remain.
    bool raw(uint8_t* into, size_t size);
    size_t left() const { return bad_ ? 0 : size_ - at_; }
    // A field ran past the end: every later read gives 0 and the message is to be dropped.
    bool bad() const { return bad_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool bad_ = false;
};
