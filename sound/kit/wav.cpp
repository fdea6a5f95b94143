/*
 * Converts between WAVE file images and interleaved signed 16-bit samples. The parser first walks
 * the chunks and checks each size, then converts the samples once both the format and the data are
 * known. The two encoders share one header builder and append the frames and the pad byte
 * themselves. The file functions wrap the parser and the 16-bit encoder around the DOS file calls.
 */
#include "sound/kit/wav.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The result is always false, so a check can report and leave in one statement.
bool fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

std::vector<uint8_t> wav_header(size_t data_bytes, int channels, int rate, int bits) {
    std::vector<uint8_t> out;
    // The pad byte counts in the RIFF size but not in the data chunk's size: 5 data bytes give a
    // RIFF size of 42 and a data size of 5.
    const size_t padded = data_bytes + (data_bytes & 1);
    // Room for the whole file, so the encoders can append their frames without another allocation.
    out.reserve(44 + padded);
    const uint16_t block_align = static_cast<uint16_t>(channels * (bits / 8));
    put_tag(out, "RIFF");
    // 36 is 4 bytes for "WAVE", 24 for the fmt chunk with its header, and 8 for the data chunk's
    // header.
    put_u32(out, static_cast<uint32_t>(36 + padded));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);
    put_u16(out, static_cast<uint16_t>(channels));
    put_u32(out, static_cast<uint32_t>(rate));
    // Bytes per second: 44100 Hz in 16-bit stereo has a block of 4 bytes and gives 176400.
    put_u32(out, static_cast<uint32_t>(rate) * block_align);
    put_u16(out, block_align);
    put_u16(out, static_cast<uint16_t>(bits));
    put_tag(out, "data");
    put_u32(out, static_cast<uint32_t>(data_bytes));
    return out;
}

}  // namespace

bool parse_wav(const uint8_t* data, size_t size, WavSound* out, std::string* error) {
    if (size > kWavMaxFileBytes) return fail(error, "file too large for a sample");
    if (size < 12) return fail(error, "file too short for a WAVE header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF WAVE file");
    const uint32_t riff_size = read_u32(data + 4);
    if (riff_size < 4) return fail(error, "RIFF size too small");
    // The subtraction cannot wrap, because size is at least 12 here.
    if (riff_size > size - 8) return fail(error, "RIFF size runs past the end of the file");
    // Bytes after the end that the RIFF size gives are ignored.
    const size_t end = 8 + static_cast<size_t>(riff_size);

    bool have_fmt = false;
    int channels = 0, rate = 0, bits = 0, block_align = 0;
    const uint8_t* pcm = nullptr;
    size_t pcm_bytes = 0;

    size_t pos = 12;
    while (pos < end) {
        if (end - pos < 8) return fail(error, "truncated chunk header");
        const uint8_t* chunk = data + pos;
        const uint32_t chunk_size = read_u32(chunk + 4);
        const size_t body = pos + 8;
        // Comparing with the remaining room, instead of adding the size to the position, avoids an
        // overflow from a huge chunk size.
        if (chunk_size > end - body) {
            return fail(error, std::memcmp(chunk, "data", 4) == 0
                                   ? "data chunk runs past the end of the file"
                                   : "chunk runs past the end of the file");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (have_fmt) return fail(error, "more than one fmt chunk");
            if (chunk_size < 16) return fail(error, "fmt chunk too short");
            const uint8_t* f = data + body;
            const uint16_t tag = read_u16(f);
            channels = read_u16(f + 2);
            const uint32_t r = read_u32(f + 4);
            block_align = read_u16(f + 12);
            bits = read_u16(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names its real format in the first two bytes of a GUID.
            const bool extensible_pcm = tag == 0xFFFE && chunk_size >= 40 && read_u16(f + 24) == 1;
            if (tag != 1 && !extensible_pcm)
                return fail(error, "not PCM (compressed WAVE formats are not supported)");
            if (channels != 1 && channels != 2) return fail(error, "only mono or stereo supported");
            if (bits != 8 && bits != 16)
                return fail(error, "only 8-bit or 16-bit samples supported");
            // The upper bound also makes the conversion to int lossless.
            if (r == 0 || r > 384000) return fail(error, "sample rate out of range");
            rate = static_cast<int>(r);
            // Besides catching inconsistent headers, this guarantees a nonzero divisor for the
            // frame count below: 16-bit stereo must say 4, 8-bit mono 1.
            if (block_align != channels * bits / 8)
                return fail(error, "block align does not match the format");
            have_fmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only the position and size are noted, so a data chunk may come before the fmt chunk.
            if (pcm) return fail(error, "more than one data chunk");
            pcm = data + body;
            pcm_bytes = chunk_size;
        }
        // Chunks are word-aligned; a final pad byte missing at the very end is tolerated.
        const size_t next = body + chunk_size + (chunk_size & 1);
        // Stopping at `end` keeps `end - pos` from wrapping when the pad byte is absent.
        pos = next > end ? end : next;
    }
    if (!have_fmt) return fail(error, "no fmt chunk");
    if (!pcm) return fail(error, "no data chunk");

    WavSound sound;
    sound.rate = rate;
    sound.channels = channels;
    sound.bits = bits;
    // An incomplete last frame is dropped: 7 bytes with a block of 4 make one frame.
    const size_t frames = pcm_bytes / static_cast<size_t>(block_align);
    const size_t count = frames * static_cast<size_t>(channels);
    sound.samples.resize(count);
    if (bits == 8) {
        // Moves the unsigned midpoint to zero and scales up: 0 becomes -32768, 128 becomes 0 and
        // 255 becomes 32512.
        for (size_t i = 0; i < count; ++i)
            sound.samples[i] = static_cast<int16_t>((static_cast<int>(pcm[i]) - 128) * 256);
    } else {
        for (size_t i = 0; i < count; ++i)
            sound.samples[i] = static_cast<int16_t>(read_u16(pcm + 2 * i));
    }
    *out = std::move(sound);
    return true;
}

bool read_wav_file(const std::string& dos_name, WavSound* out, std::string* error) {
    std::vector<uint8_t> bytes;
    const FileRead read = dos_read_file(dos_name, kWavMaxFileBytes, &bytes);
    std::string reason;
    bool ok = false;
    if (read == FileRead::kMissing)
        reason = "cannot open";
    else if (read == FileRead::kTooLarge)
        reason = "file too large for a sample";
    else
        ok = parse_wav(bytes.data(), bytes.size(), out, &reason);
    // The parser's reason is collected separately so the file name can be put in front. On success
    // *error is not touched.
    if (!ok && error) *error = dos_name + ": " + reason;
    return ok;
}

std::vector<uint8_t> encode_wav(const int16_t* samples, size_t frames, int channels, int rate,
                                int bits) {
    const size_t count = frames * static_cast<size_t>(channels);
    const size_t data_bytes = count * static_cast<size_t>(bits / 8);
    std::vector<uint8_t> out = wav_header(data_bytes, channels, rate, bits);
    for (size_t i = 0; i < count; ++i) {
        if (bits == 8) {
            // Rounds to the nearest step, which can overshoot at the top: 32767 / 256 rounds to
            // 128, giving 256, so the next line limits it to 255. -32768 gives exactly 0.
            const long v = std::lround(samples[i] / 256.0) + 128;
            out.push_back(static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v));
        } else {
            put_u16(out, static_cast<uint16_t>(samples[i]));
        }
    }
    if (data_bytes & 1) out.push_back(0);
    return out;
}

std::vector<uint8_t> encode_wav_u8(const uint8_t* samples, size_t frames, int channels, int rate) {
    const size_t count = frames * static_cast<size_t>(channels);
    std::vector<uint8_t> out = wav_header(count, channels, rate, 8);
    out.insert(out.end(), samples, samples + count);
    // One byte per sample here, so the sample count is also the data size that decides on padding.
    if (count & 1) out.push_back(0);
    return out;
}

bool write_wav_file(const std::string& dos_name, const int16_t* samples, size_t frames,
                    int channels, int rate, int bits) {
    const std::vector<uint8_t> bytes = encode_wav(samples, frames, channels, rate, bits);
    return dos_write_file(dos_name, bytes.data(), bytes.size());
}
