/*
 * Writes short strings and reads fields back in order; the first read past the end marks the
 * reader bad, and later reads then fail too.
 */
#include "net/wire.h"

#include <cstring>

void ByteWriter::text(const std::string& s) {
    // The length must fit one byte, so a longer string is cut to 255 bytes.
    const size_t n = s.size() < 255 ? s.size() : 255;
    u8(static_cast<uint32_t>(n));
    raw(reinterpret_cast<const uint8_t*>(s.data()), n);
}

uint32_t ByteReader::u8() {
    if (bad_ || at_ >= size_) {
        bad_ = true;
        return 0;
    }
    return data_[at_++];
}

uint32_t ByteReader::u16() {
    // Read in its own statement because C++ leaves the operand order of | open; bytes 34 12 give
    // 0x1234.
    const uint32_t lo = u8();
    return lo | (u8() << 8);
}

uint32_t ByteReader::u32() {
    const uint32_t lo = u16();
    return lo | (u16() << 16);
}

uint64_t ByteReader::u64() {
    const uint64_t lo = u32();
    return lo | (static_cast<uint64_t>(u32()) << 32);
}

std::string ByteReader::text() {
    const size_t n = u8();
    if (bad_ || size_ - at_ < n) {
        bad_ = true;
        return "";
    }
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
}

bool ByteReader::raw(uint8_t* into, size_t size) {
    if (bad_ || size_ - at_ < size) {
        bad_ = true;
        return false;
    }
    std::memcpy(into, data_ + at_, size);
    at_ += size;
    return true;
}
