/*
 * Turns the seven settings into a 28-byte image and back, and carries that image to and from a DOS
 * file. Reading runs from the file through the length check to the decoder, writing from the
 * encoder straight to the file. The values themselves are not range-checked here.
 */
#include "sound/kit/sound_config.h"

#include <cstdio>

#include "platform/platform.h"

namespace {

// The value goes through unsigned so that shifting a negative number is well defined: -1 becomes
// FF FF FF FF, 44100 becomes 44 AC 00 00.
void put_i32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t get_i32(const uint8_t* p) {
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(u);
}

}  // namespace

void encode_sound_config(const SoundConfig& c, uint8_t bytes[kSoundConfigBytes]) {
    // This order is the file layout and must match the offsets in decode_sound_config.
    const int32_t fields[7] = {c.device, c.cardType,   c.port,      c.irq,
                               c.dma,    c.mixingRate, c.outputMode};
    for (int i = 0; i < 7; ++i) put_i32(bytes + 4 * i, fields[i]);
}

SoundConfig decode_sound_config(const uint8_t bytes[kSoundConfigBytes]) {
    SoundConfig c;
    c.device = get_i32(bytes);
    c.cardType = get_i32(bytes + 4);
    c.port = get_i32(bytes + 8);
    c.irq = get_i32(bytes + 12);
    c.dma = get_i32(bytes + 16);
    c.mixingRate = get_i32(bytes + 20);
    c.outputMode = get_i32(bytes + 24);
    return c;
}

bool read_sound_config(const std::string& dos_name, SoundConfig* out) {
    std::vector<uint8_t> bytes;
    if (dos_read_file(dos_name, kSoundConfigBytes, &bytes) == FileRead::kMissing) return false;
    return parse_sound_config(bytes.data(), bytes.size(), out);
}

bool parse_sound_config(const uint8_t* data, size_t size, SoundConfig* out) {
    // On a short image *out is left untouched, so a caller's defaults survive.
    if (size < kSoundConfigBytes) return false;
    *out = decode_sound_config(data);
    return true;
}

bool write_sound_config(const std::string& dos_name, const SoundConfig& config) {
    uint8_t bytes[kSoundConfigBytes];
    encode_sound_config(config, bytes);
    return dos_write_file(dos_name, bytes, sizeof bytes);
}
