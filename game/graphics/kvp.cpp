/*
 * Reads and writes the run-length coded picture format and the palette at its end. The loaders
 * fetch the whole file and end the program on bad input, while the decoding step works on bytes in
 * memory and hands its message back. The encoder produces the codes that the decoder expects, so
 * the two must change together.
 */
#include "game/graphics/kvp.h"

#include <cstdio>
#include <cstring>

#include "game/core/fatal.h"
#include "platform/platform.h"

namespace {

constexpr char kMagic[6] = {'K', 'V', ' ', 'p', 'i', 'c'};
constexpr long kHeaderBytes = 10;
constexpr long kPaletteBytes = 768;
// Larger than any picture the game has; a bigger file is not one of ours.
constexpr long kMaxFileBytes = 16L * 1024 * 1024;

[[noreturn]] void missing_file(const char* name) {
    char message[512];
    std::snprintf(message, sizeof message, "\n Tiedosto %s puuttuu!", name);
    fatal_error(message, 1, stderr);
}

[[noreturn]] void refuse(const char* message) { fatal_error(message, 1); }

// The whole file, or a stop with the missing-file message.
std::vector<uint8_t> read_file(const char* name) {
    std::vector<uint8_t> data;
    const FileRead read = dos_read_file(name, kMaxFileBytes, &data);
    if (read == FileRead::kMissing) missing_file(name);
    if (read == FileRead::kTooLarge) {
        char message[512];
        std::snprintf(message, sizeof message, "File %s is too large for a picture !\n", name);
        refuse(message);
    }
    return data;
}

}  // namespace

bool decode_kvp_pixels(const uint8_t* file, size_t file_size, long offset, uint8_t* dest,
                       long dest_bytes, const char* name, std::string* message) {
    const long size = static_cast<long>(file_size);
    // The size is signed, so for a file shorter than the header the difference goes negative and
    // the offset test fails before memcmp touches any byte.
    if (offset < 0 || offset > size - kHeaderBytes || std::memcmp(&file[offset], kMagic, 6) != 0) {
        *message = "File is not an KV pic !\n";
        return false;
    }
    // Sizes are stored low byte first: bytes 64 and 1 give 64 + 256 = 320.
    long width = file[offset + 6] | (file[offset + 7] << 8);
    long height = file[offset + 8] | (file[offset + 9] << 8);
    if (width * height != dest_bytes) {
        char text[512];
        std::snprintf(text, sizeof text, "Picture %s is %ldx%ld, not the %ld pixels expected !\n",
                      name, width, height, dest_bytes);
        *message = text;
        return false;
    }
    // Past the end of a short file every byte reads as the end-of-file value -1: a literal code
    // that stores 255, as the game's decoder always did.
    long at = offset + kHeaderBytes;
    auto next_byte = [&]() -> int { return at < size ? file[at++] : -1; };
    long pos = 0;
    while (pos < dest_bytes) {
        int code = next_byte();
        // Codes up to 192 are a pixel value themselves. A higher code is a run of code - 192
        // pixels of the byte after it, so 197 followed by 7 stores five pixels of 7.
        if (code <= 192) {
            dest[pos++] = static_cast<uint8_t>(code);
        } else {
            uint8_t value = static_cast<uint8_t>(next_byte());
            long run = code - 192;
            // A run reaching past the picture is cut at the end of dest, which keeps memset inside
            // the buffer.
            if (run > dest_bytes - pos) run = dest_bytes - pos;
            std::memset(dest + pos, value, static_cast<size_t>(run));
            pos += run;
        }
    }
    return true;
}

void load_kvp_pixels(const char* name, uint8_t* dest, long dest_bytes, long offset) {
    const std::vector<uint8_t> file = read_file(name);
    std::string message;
    if (!decode_kvp_pixels(file.data(), file.size(), offset, dest, dest_bytes, name, &message))
        refuse(message.c_str());
}

void read_kvp_palette(const char* name, uint8_t* dest) {
    std::vector<uint8_t> file = read_file(name);
    if (static_cast<long>(file.size()) < kPaletteBytes) {
        char message[512];
        std::snprintf(message, sizeof message, "File %s is too short to hold a palette !\n", name);
        refuse(message);
    }
    // Counted back from the end of the file, so the palette is found without decoding the pixels.
    std::memcpy(dest, file.data() + file.size() - kPaletteBytes, kPaletteBytes);
}

std::vector<uint8_t> encode_kvp(int width, int height, const uint8_t* pixels,
                                const uint8_t* palette) {
    std::vector<uint8_t> out(kMagic, kMagic + 6);
    out.push_back(static_cast<uint8_t>(width & 0xFF));
    out.push_back(static_cast<uint8_t>(width >> 8));
    out.push_back(static_cast<uint8_t>(height & 0xFF));
    out.push_back(static_cast<uint8_t>(height >> 8));
    long count = static_cast<long>(width) * height;
    // The pixels are treated as one long row, so a run may cross from one picture row into the
    // next. A run stops at 63 because 192 + 63 = 255 is the largest code a byte holds: 100 equal
    // pixels become 255, v, 229, v.
    for (long pos = 0; pos < count;) {
        uint8_t value = pixels[pos];
        long run = 1;
        while (run < 63 && pos + run < count && pixels[pos + run] == value) ++run;
        // A lone value above 192 would be read back as a run code, so it is written as a run of
        // one: 200 becomes 193, 200. Lower lone values take a single byte.
        if (run == 1 && value <= 192) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<uint8_t>(192 + run));
            out.push_back(value);
        }
        pos += run;
    }
    out.insert(out.end(), palette, palette + kPaletteBytes);
    return out;
}

bool write_kvp(const char* name, int width, int height, const uint8_t* pixels,
               const uint8_t* palette) {
    std::vector<uint8_t> data = encode_kvp(width, height, pixels, palette);
    return dos_write_file(name, data.data(), data.size());
}
