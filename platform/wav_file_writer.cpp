/*
 * Builds a whole WAV file in memory: a 44-byte header, then the samples cut down to whole frames.
 * Small helpers append little-endian numbers and four-letter tags strictly in file order, so every
 * size has to be known before the first byte is written.
 */
#include "platform/wav_file_writer.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> encode_wav_file(const AudioFormat& format,
                                     const std::vector<uint8_t>& samples) {
    uint32_t block = static_cast<uint32_t>(format.channels * format.bits / 8);
    // The format must give at least one byte per frame, since the size is taken modulo it; 10
    // bytes of 16-bit stereo keep 8.
    uint32_t data_bytes = static_cast<uint32_t>(samples.size() - samples.size() % block);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes + 1);
    put_tag(out, "RIFF");
    // Counts all that follows this field, the pad byte included: 5 data bytes give 36 + 5 + 1 =
    // 42.
    put32(out, 36 + data_bytes + (data_bytes & 1));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<uint32_t>(format.channels));
    put32(out, static_cast<uint32_t>(format.rate));
    put32(out, static_cast<uint32_t>(format.rate) * block);
    put16(out, block);
    put16(out, static_cast<uint32_t>(format.bits));
    put_tag(out, "data");
    put32(out, data_bytes);
    out.insert(out.end(), samples.begin(), samples.begin() + data_bytes);
    // Chunks have an even length; the pad byte is not part of the data size written above.
    if (data_bytes & 1) out.push_back(0);
    return out;
}
