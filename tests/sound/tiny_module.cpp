/*
 * Builds an S3M file by writing fields into a zeroed buffer: header, order list, sample header,
 * packed pattern, then sample data. The header stores positions in units of 16 bytes, so the block
 * offsets must be multiples of 16, and each block must end before the next begins.
 */
#include "tests/sound/tiny_module.h"

#include <cstring>

namespace {

void put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> tiny_s3m() {
    constexpr size_t kSampleHeader = 0x70;
    constexpr size_t kPattern = 0xC0;
    constexpr size_t kSampleData = 0x110;
    constexpr uint32_t kSampleFrames = 256;
    std::vector<uint8_t> f(kSampleData + kSampleFrames, 0);
    std::memcpy(f.data(), "tiny", 4);
    f[0x1C] = 0x1A;
    f[0x1D] = 16;
    put16(f, 0x20, 2);  // orders
    put16(f, 0x22, 1);  // instruments
    put16(f, 0x24, 1);  // patterns
    put16(f, 0x28, 0x1320);
    put16(f, 0x2A, 2);  // unsigned samples
    std::memcpy(f.data() + 0x2C, "SCRM", 4);
    f[0x30] = 64;
    f[0x31] = 1;     // speed
    f[0x32] = 255;   // tempo
    f[0x33] = 0xB0;  // stereo, pre-amp 0x30
    f[0x34] = 16;
    // 0xFF marks a channel as unused; only the first of the 32 is then switched on.
    std::memset(f.data() + 0x40, 0xFF, 32);
    f[0x40] = 0;  // L1
    f[0x60] = 0;  // order 0 = pattern 0
    // 255 ends the order list and is counted in the two orders above.
    f[0x61] = 255;
    put16(f, 0x62, kSampleHeader / 16);
    put16(f, 0x64, kPattern / 16);

    uint8_t* s = f.data() + kSampleHeader;
    s[0] = 1;
    std::memcpy(s + 1, "SQUARE.SMP", 10);
    s[0x0D] = 0;
    // The position is stored divided by 16: 0x110 becomes 0x11 here and 0 in the next byte.
    s[0x0E] = static_cast<uint8_t>((kSampleData >> 4) & 0xFF);
    s[0x0F] = static_cast<uint8_t>((kSampleData >> 12) & 0xFF);
    put32(f, kSampleHeader + 0x10, kSampleFrames);
    put32(f, kSampleHeader + 0x14, 0);
    put32(f, kSampleHeader + 0x18, kSampleFrames);
    s[0x1C] = 64;
    s[0x1F] = 1;  // looped
    put32(f, kSampleHeader + 0x20, 8363);
    std::memcpy(s + 0x4C, "SCRS", 4);

    // Row 0: channel 0, note C-5, instrument 1, volume 48; rows 1..63 empty.
    std::vector<uint8_t> pattern = {0, 0, 0x20 | 0x40, 0x50, 1, 48, 0};
    // A zero byte ends a row, so an empty row is that byte alone.
    for (int row = 1; row < 64; ++row) pattern.push_back(0);
    // The length counts its own two bytes: 7 + 63 = 70, which ends at 0x106, before the samples at
    // 0x110.
    put16(pattern, 0, static_cast<uint16_t>(pattern.size()));
    std::memcpy(f.data() + kPattern, pattern.data(), pattern.size());
    // Sixteen frames low, sixteen high: eight whole cycles in 256 frames, so the loop point is an
    // ordinary edge of the wave.
    for (uint32_t i = 0; i < kSampleFrames; ++i)
        f[kSampleData + i] = (i / 16) % 2 ? 128 + 80 : 128 - 80;
    return f;
}
