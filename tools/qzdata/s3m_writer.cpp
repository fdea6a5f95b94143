/*
 * Turns an S3mModule into the bytes of an S3M file, and on request writes them to disk. The module
 * is checked in full before any byte is laid out, so the packing code relies on valid indexes and
 * ranges and does no checks of its own. The output is one growing byte vector: header, order list
 * and zeroed pointer tables come first, then sample headers, patterns and sample data. Pointers
 * and sizes are patched in by offset once the position of their target is known. Failure shows as
 * an empty vector or false, with a reason stored if the caller gave a string.
 */
#include "tools/qzdata/s3m_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr size_t kHeaderBytes = 0x60;
constexpr size_t kSampleHeaderBytes = 80;
// The last offset a 16-bit parapointer can name: 0xFFFF0 >> 4 = 0xFFFF.
constexpr size_t kParapointerLimit = 0xFFFF0;  // parapointer * 16 must fit in 16 bits

void put_u8(std::vector<uint8_t>& out, size_t at, uint8_t v) { out[at] = v; }

// Low byte first, over bytes that must already exist; the put_ helpers never grow the vector.
void put_u16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Longer text is cut and no terminator is written. Shorter fields end in zeros because the target
// area was zero-filled beforehand.
void put_text(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t max_chars) {
    const size_t n = std::min(text.size(), max_chars);
    std::memcpy(out.data() + at, text.data(), n);
}

// Parapointers drop the low four bits of an offset, so whatever they point at must start on a
// 16-byte boundary.
void pad16(std::vector<uint8_t>& out) {
    while (out.size() % 16 != 0) out.push_back(0);
}

// Always returns false, so a check can report and leave in one statement; a null error is allowed.
bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

bool check_module(const S3mModule& m, std::string* error) {
    if (m.channels < 1 || m.channels > 16) return fail(error, "channel count must be 1..16");
    if (m.samples.size() > 99) return fail(error, "more than 99 samples");
    if (m.patterns.empty() || m.patterns.size() > 100)
        return fail(error, "pattern count must be 1..100");
    if (m.orders.empty() || m.orders.size() > 254) return fail(error, "order count must be 1..254");
    if (!m.panning.empty() && m.panning.size() != static_cast<size_t>(m.channels))
        return fail(error, "panning must give one value per channel");
    for (uint8_t p : m.panning)
        if (p > 15) return fail(error, "panning values are 0..15");
    if (m.initial_tempo < 33) return fail(error, "initial tempo must be 33..255");
    if (m.global_volume > 64) return fail(error, "global volume must be 0..64");
    if (m.master_volume < 16 || m.master_volume > 127)
        return fail(error, "master volume must be 16..127");
    // The two markers, 254 and 255, cannot collide with a pattern number, since at most 100
    // patterns are accepted.
    for (uint8_t o : m.orders)
        if (o != kS3mOrderSkip && o != kS3mOrderEnd && o >= m.patterns.size())
            return fail(error, "order names a missing pattern");
    for (const S3mSample& s : m.samples) {
        if (s.pcm.empty()) return fail(error, "sample " + s.name + " is empty");
        if (s.volume > 64) return fail(error, "sample volume must be 0..64");
        if (s.c2spd == 0 || s.c2spd > 65535) return fail(error, "C2SPD must be 1..65535");
        // The loop end is exclusive, so it may equal the frame count: 100 frames allow a loop of 0
        // to 100.
        if (s.loop && (s.loop_begin >= s.loop_end || s.loop_end > s.pcm.size()))
            return fail(error, "loop of sample " + s.name + " lies outside it");
    }
    for (const S3mPattern& p : m.patterns) {
        if (p.channels != m.channels ||
            p.cells.size() != static_cast<size_t>(kS3mRows) * p.channels)
            return fail(error, "pattern size does not match the channel count");
        for (const S3mCell& c : p.cells) {
            // The low nibble is the semitone and the high nibble the octave, so 0x4B passes and
            // 0x4C fails.
            if (c.note != kS3mNoNote && c.note != kS3mNoteCut &&
                ((c.note & 15) > 11 || (c.note >> 4) > 9))
                return fail(error, "note out of range");
            if (c.instrument > m.samples.size()) return fail(error, "cell names a missing sample");
            // Negative volumes pass, because they mean that the cell has none.
            if (c.volume > 64) return fail(error, "volume must be 0..64");
            if (c.command > 26) return fail(error, "command must be A..Z");
        }
    }
    return true;
}

void pack_pattern(const S3mPattern& p, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    // Room for the length word, which is filled in once the packed size is known.
    out.push_back(0);
    out.push_back(0);
    for (int row = 0; row < kS3mRows; ++row) {
        for (int ch = 0; ch < p.channels; ++ch) {
            const S3mCell& c = p.at(row, ch);
            if (c.empty()) continue;
            // The low bits hold the channel and the top three tell which fields follow. A cell
            // that isn't empty sets at least one of them, so this byte is never 0, the mark that
            // ends a row. Note 0x40 with instrument 1 on channel 2 packs as 0x22 0x40 0x01.
            uint8_t what = static_cast<uint8_t>(ch);
            // Note and instrument travel as a pair; an instrument alone is stored with note 255.
            const bool has_note = c.note != kS3mNoNote || c.instrument != 0;
            if (has_note) what |= 0x20;
            if (c.volume >= 0) what |= 0x40;
            if (c.command != 0) what |= 0x80;
            out.push_back(what);
            if (has_note) {
                out.push_back(c.note);
                out.push_back(c.instrument);
            }
            if (c.volume >= 0) out.push_back(static_cast<uint8_t>(c.volume));
            if (c.command != 0) {
                out.push_back(c.command);
                out.push_back(c.info);
            }
        }
        out.push_back(0);
    }
    // The length counts its own two bytes but not the padding: a pattern without notes gives 2 +
    // 64 = 66, then is padded to 80.
    put_u16(out, start, static_cast<uint16_t>(out.size() - start));
    pad16(out);
}

// The fixed header: song settings and the channel settings (left and right by turns).
std::vector<uint8_t> encode_header(const S3mModule& m, size_t orders, bool pan_table) {
    const size_t ins = m.samples.size();
    const size_t pats = m.patterns.size();
    std::vector<uint8_t> out(kHeaderBytes, 0);
    put_text(out, 0x00, m.title, 27);
    put_u8(out, 0x1C, 0x1A);
    put_u8(out, 0x1D, 16);
    put_u16(out, 0x20, static_cast<uint16_t>(orders));
    put_u16(out, 0x22, static_cast<uint16_t>(ins));
    put_u16(out, 0x24, static_cast<uint16_t>(pats));
    put_u16(out, 0x28, 0x1320);
    put_u16(out, 0x2A, 2);  // unsigned sample data, as ST3 writes it
    std::memcpy(out.data() + 0x2C, "SCRM", 4);
    put_u8(out, 0x30, m.global_volume);
    put_u8(out, 0x31, m.initial_speed);
    put_u8(out, 0x32, m.initial_tempo);
    // Master volume is at most 127, which leaves the top bit free for stereo: 0x30 becomes 0xB0.
    put_u8(out, 0x33, static_cast<uint8_t>(m.master_volume | (m.stereo ? 0x80 : 0)));
    put_u8(out, 0x34, 16);
    put_u8(out, 0x35, pan_table ? 0xFC : 0);
    for (int ch = 0; ch < 32; ++ch) {
        uint8_t setting = 0xFF;
        // Even channels get 0..7 and odd ones 8..15, so channels 0, 1, 2, 3 become 0, 8, 1, 9.
        // Entries past the channel count keep 0xFF.
        if (ch < m.channels) setting = static_cast<uint8_t>((ch % 2 == 0) ? ch / 2 : 8 + ch / 2);
        put_u8(out, 0x40 + static_cast<size_t>(ch), setting);
    }
    return out;
}

// The header at `h` and the data of one sample, appended at the end of `out`.
void put_sample(std::vector<uint8_t>& out, const S3mSample& s, size_t h) {
    // The data starts at the current end, which must already be 16-byte aligned; the padding after
    // each pattern and sample sees to that.
    const size_t data = out.size();
    put_u8(out, h + 0x00, 1);
    put_text(out, h + 0x01, s.file_name, 12);
    // The data pointer has 24 bits, high byte first and then the low word: offset 0x123450 is
    // stored as 0x01 and 0x2345.
    put_u8(out, h + 0x0D, static_cast<uint8_t>(data >> 20));
    put_u16(out, h + 0x0E, static_cast<uint16_t>(data >> 4));
    // Length and loop points count frames, not bytes, at either sample width.
    put_u32(out, h + 0x10, static_cast<uint32_t>(s.pcm.size()));
    put_u32(out, h + 0x14, s.loop ? s.loop_begin : 0);
    put_u32(out, h + 0x18, s.loop ? s.loop_end : 0);
    put_u8(out, h + 0x1C, s.volume);
    put_u8(out, h + 0x1F, static_cast<uint8_t>((s.loop ? 1 : 0) | (s.sixteen_bit ? 4 : 0)));
    put_u32(out, h + 0x20, s.c2spd);
    put_text(out, h + 0x30, s.name, 27);
    std::memcpy(out.data() + h + 0x4C, "SCRS", 4);
    for (int16_t v : s.pcm) {
        // Flipping the top bit turns signed into unsigned: -32768 becomes 0 and 0 becomes 0x8000.
        // The 8-bit form keeps just the high byte.
        const uint16_t u = static_cast<uint16_t>(static_cast<uint16_t>(v) ^ 0x8000u);
        if (s.sixteen_bit) out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    pad16(out);
}

}  // namespace

uint8_t s3m_note_from_key(int key) {
    // Keeps the octave within 0..7; key 60 gives 60 / 12 - 1 = 4, semitone 0, so 0x40.
    key = std::clamp(key, 12, 12 * 8 + 11);  // C-0 .. B-7
    return s3m_note(key / 12 - 1, key % 12);
}

S3mPattern make_s3m_pattern(int channels) {
    S3mPattern p;
    p.channels = channels;
    p.cells.assign(static_cast<size_t>(kS3mRows) * channels, S3mCell{});
    return p;
}

std::vector<uint8_t> encode_s3m(const S3mModule& m, std::string* error) {
    if (!check_module(m, error)) return {};
    std::vector<uint8_t> orders = m.orders;
    // The stored list has an even length; three orders become four, the last an end marker.
    if (orders.size() % 2 != 0) orders.push_back(kS3mOrderEnd);
    const size_t ins = m.samples.size();
    const size_t pats = m.patterns.size();
    const bool pan_table = !m.panning.empty();

    std::vector<uint8_t> out = encode_header(m, orders.size(), pan_table);
    out.insert(out.end(), orders.begin(), orders.end());
    const size_t ins_pointers = out.size();
    out.resize(out.size() + 2 * ins, 0);
    const size_t pat_pointers = out.size();
    out.resize(out.size() + 2 * pats, 0);
    if (pan_table) {
        // The table has 32 entries whatever the channel count; a used channel with pan 7 is stored
        // as 0x27.
        for (int ch = 0; ch < 32; ++ch)
            out.push_back(ch < m.channels
                              ? static_cast<uint8_t>(0x20 | m.panning[static_cast<size_t>(ch)])
                              : 0);
    }
    pad16(out);

    // Offsets rather than pointers, since the vector may reallocate as it grows.
    std::vector<size_t> sample_headers(ins);
    for (size_t i = 0; i < ins; ++i) {
        sample_headers[i] = out.size();
        put_u16(out, ins_pointers + 2 * i, static_cast<uint16_t>(out.size() >> 4));
        // 80 is a multiple of 16, so the next header stays aligned without padding.
        out.resize(out.size() + kSampleHeaderBytes, 0);
    }
    for (size_t i = 0; i < pats; ++i) {
        if (out.size() > kParapointerLimit) {
            fail(error, "patterns reach past 1 MiB");
            return {};
        }
        put_u16(out, pat_pointers + 2 * i, static_cast<uint16_t>(out.size() >> 4));
        pack_pattern(m.patterns[i], out);
    }

    for (size_t i = 0; i < ins; ++i) put_sample(out, m.samples[i], sample_headers[i]);
    return out;
}

bool write_s3m_file(const std::string& path, const S3mModule& module, std::string* error) {
    const std::vector<uint8_t> bytes = encode_s3m(module, error);
    // A valid module yields at least its header, so empty bytes can only mean failure, and the
    // reason is already set.
    if (bytes.empty()) return false;
    if (!dos_write_file(path, bytes.data(), bytes.size()))
        return fail(error, "cannot write " + path);
    return true;
}
