/*
 * Reads pictures in four formats and bare 768-byte palettes into an Image record, writes two of
 * those formats and palettes back, and converts pixels between 8, 16 and 24 bits. Loading runs
 * from load_image through the Detect functions to a load function, which reads the whole file into
 * memory and passes it to the matching decoder. The four picture decoders check the data first and
 * then call alloc, which frees the old buffers, so a refused file leaves the record's picture in
 * place. Decoders and loaders return 0 for success, while the Detect functions and the conversions
 * return 1. A record must go through image_init before first use, because alloc and image_release
 * free whatever pointers it holds.
 */
#include "game/graphics/image/image.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/graphics/kvp.h"
#include "platform/platform.h"

// Switches the progress messages of trace on; refusals and failed allocations are reported
// whatever its value.
bool image_verbose = false;

namespace {

// 256 colours of three bytes, red first, in the 0..63 range that the 8-bit conversions multiply by
// 4.
constexpr long kPaletteSize = 768;
// No picture the library deals with comes near this; a larger file is not one.
constexpr long kMaxFileBytes = 64L * 1024 * 1024;
// alloc multiplies this by 3 for its byte limit, since a 24-bit pixel takes three bytes.
constexpr long kMaxPixels = 16L * 1024 * 1024;
constexpr const char* kTempFile = "KVGRAPH.TMP";

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// the arguments of each call against its format string.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
    if (!image_verbose) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// Returns the failure code itself, so a decoder can report and leave in one statement.
int refuse(const char* function, const char* name, const char* why) {
    std::fprintf(stderr, "%s(%s): %s\n", function, name, why);
    return 1;
}

// The whole file; false if it does not open or is too large to be a picture.
bool read_file(const char* name, std::vector<uint8_t>* data) {
    // The limit is inclusive of a picture's whole file, so kOk means that data holds every byte
    // and the decoders may judge truncation by its size.
    return dos_read_file(name, kMaxFileBytes, data) == FileRead::kOk;
}

// The first bytes of a file (fewer if it is shorter); false if it does not open.
bool read_head(const char* name, uint8_t* head, size_t want, size_t* got) {
    // The read is capped at want bytes, so a longer file gives a result other than kOk here; that
    // is expected, and kMissing alone counts as failure. The caller's head buffer needs room for
    // want bytes, and bytes past *got stay unset.
    std::vector<uint8_t> data;
    if (dos_read_file(name, want, &data) == FileRead::kMissing) return false;
    std::memcpy(head, data.data(), data.size());
    *got = data.size();
    return true;
}

// The most pixels run-length data of `bytes` bytes can describe when a pair of bytes repeats a
// value at most `longest_run` times: a header asking for more is not backed by its file.
size_t run_length_bound(size_t bytes, size_t longest_run) {
    // Each full pair counts as one longest run and an odd last byte as one literal pixel: 5 bytes
    // with runs of up to 63 give 2 * 63 + 1 = 127. The decoders test this before they allocate, so
    // a tiny file with a huge header costs no memory.
    return bytes / 2 * longest_run + bytes % 2;
}

// Low byte first. Neither this nor u32 checks bounds, so the caller must have tested the size
// beforehand.
unsigned u16(const uint8_t* data, size_t at) { return data[at] | data[at + 1] << 8; }

// The top byte is widened to unsigned before the shift, because shifting a value of 128 or more by
// 24 would run into the sign bit of int.
uint32_t u32(const uint8_t* data, size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
           static_cast<uint32_t>(data[at + 3]) << 24;
}

// The library's old assertion text; the caller decides what a failed allocation means.
int allocation_failed(const char* expression, int line) {
    // Flushing stdout first keeps earlier progress messages ahead of this one when both streams go
    // to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "Assertion failed: %s, file IMAGE.CPP, line %d\n", expression, line);
    return 1;
}

// Bytes for the whole picture, with 8, 16 and 24 bits giving 1, 2 and 3 bytes per pixel. Zero
// stands for a size that makes no sense, and alloc treats it as a failure.
size_t pixel_bytes(const Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.bits <= 0) return 0;
    return static_cast<size_t>(image.width) * static_cast<size_t>(image.height) *
           static_cast<size_t>(image.bits >> 3);
}

// Re-allocates at the new depth with the pixels that went out to the temporary file, keeping
// the palette. 1 on success; 0 (image unchanged) if the file cannot be written or read.
int replace_through_temp(Image& image, int bits, const std::vector<uint8_t>& pixels) {
    FILE* out = dos_fopen(kTempFile, "wb");
    if (!out) {
        std::fprintf(stderr, "convert: cannot write %s\n", kTempFile);
        return 0;
    }
    bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // can also report an error that only shows when buffered data is flushed.
    written = std::fclose(out) == 0 && written;
    std::vector<uint8_t> back;
    // The pixels are read back and their size compared before the record is touched, which is what
    // keeps the image unchanged on failure up to this point.
    if (!written || !read_file(kTempFile, &back) || back.size() != pixels.size()) {
        std::remove(dos_path(kTempFile).c_str());
        std::fprintf(stderr, "convert: cannot use %s\n", kTempFile);
        return 0;
    }
    // std::remove knows nothing of the platform layer's file names, so the name is translated with
    // dos_path first.
    std::remove(dos_path(kTempFile).c_str());
    std::vector<uint8_t> palette;
    // The palette has to be copied out now, because alloc frees the old one and hands back a
    // zeroed one.
    if (image.palette) palette.assign(image.palette, image.palette + kPaletteSize);
    if (alloc(image, image.width, image.height, bits, image.palette != nullptr) != 0) return 0;
    if (!palette.empty()) std::memcpy(image.palette, palette.data(), kPaletteSize);
    if (!back.empty()) std::memcpy(image.image, back.data(), back.size());
    return 1;
}

// Red takes the top 5 bits, green the middle 6 and blue the low 5, each losing its lowest bits.
// For example 255, 128, 64 becomes 31, 32, 8 and packs to 0xFC08.
uint16_t pack565(int red8, int green8, int blue8) {
    return static_cast<uint16_t>((red8 >> 3) << 11 | (green8 >> 2) << 5 | (blue8 >> 3));
}

}  // namespace

// ---- the record ----

void image_init(Image& image) {
    image.width = image.height = image.bits = 0;
    image.use_palette = 1;
    image.image = nullptr;
    image.palette = nullptr;
    trace("Image initialized\n");
}

// Frees the old buffers, then sets the record up for the new size; 0 on success, 1 on failure. The
// pixel memory is not cleared, so the caller must fill all of it.
int alloc(Image& image, int width, int height, int bits, int use_palette) {
    image_release(image);
    trace("alloc: Setting variables\n");
    image.width = width;
    image.height = height;
    image.bits = bits;
    image.use_palette = use_palette;
    // A zero in any of the three means no pixel buffer and is not an error, whereas a negative
    // value reaches pixel_bytes, comes back as 0 bytes and fails.
    if (width != 0 && height != 0 && bits != 0) {
        size_t bytes = pixel_bytes(image);
        trace("alloc: Allocating %zu bytes for the picture\n", bytes);
        if (bytes == 0 || bytes > kMaxPixels * 3 ||
            (image.image = static_cast<uint8_t*>(std::malloc(bytes))) == nullptr)
            return allocation_failed("(image=(char *)malloc(width*height*(bits>>3)))!=NULL",
                                     __LINE__);
    }
    if (use_palette) {
        trace("alloc: Allocating the palette\n");
        // Zeroed memory makes the palette black until a decoder fills it, which a PCX without a
        // stored palette relies on.
        if ((image.palette = static_cast<uint8_t*>(std::calloc(kPaletteSize, 1))) == nullptr) {
            image_release(image);
            return allocation_failed("(palette=(char *)malloc(768))!=NULL", __LINE__);
        }
    }
    return 0;
}

// Freeing a null pointer does nothing and both pointers are cleared afterwards, so a second
// release is harmless. The sizes and use_palette keep their values.
void image_release(Image& image) {
    std::free(image.image);
    std::free(image.palette);
    image.image = nullptr;
    image.palette = nullptr;
    trace("Image released\n");
}

void image_deinit(Image& image) {
    image_release(image);
    trace("Image deinitialized\n");
}

// ---- detection ----

int DetectSCI(const char* name) {
    uint8_t head[4];
    size_t got = 0;
    // The length is tested before the comparison, since a shorter file leaves part of head unset.
    return read_head(name, head, 4, &got) && got == 4 && std::memcmp(head, "RIX3", 4) == 0;
}

int DetectKVP(const char* name) {
    uint8_t head[6];
    size_t got = 0;
    return read_head(name, head, 6, &got) && got == 6 && std::memcmp(head, "KV pic", 6) == 0;
}

int DetectBMP(const char* name) {
    uint8_t head[2];
    size_t got = 0;
    return read_head(name, head, 2, &got) && got == 2 && head[0] == 'B' && head[1] == 'M';
}

int DetectPCX(const char* name) {
    // 66 bytes reach just far enough for the last test, which looks at byte 65.
    uint8_t head[66];
    size_t got = 0;
    if (!read_head(name, head, sizeof head, &got) || got < sizeof head) {
        trace("DetectPCX(%s) failed (1)\n", name);
        return 0;
    }
    struct Test {
        int at, value;
    };
    // Pairs of header offset and required value, the same five that decode_pcx checks again. The
    // trace gives the number of the failed pair, counted from 1.
    const Test tests[5] = {{0, 10}, {1, 5}, {3, 8}, {64, 0}, {65, 1}};
    for (int i = 0; i < 5; ++i)
        if (head[tests[i].at] != tests[i].value) {
            trace("DetectPCX(%s) failed (%d)\n", name, i + 1);
            return 0;
        }
    return 1;
}

int DetectPalette(const char* name) {
    std::vector<uint8_t> data;
    // Capping the read at 768 rules out longer files through the result, and the size test rules
    // out shorter ones. The contents are not looked at.
    return dos_read_file(name, kPaletteSize, &data) == FileRead::kOk && data.size() == kPaletteSize;
}

// ---- loaders ----

int decode_sci(Image& image, const uint8_t* data, size_t size, const char* name) {
    // Signature at 0, width at 4, height at 6, two fixed bytes at 8, the palette at 10 and the
    // pixels at 778. A 320 x 200 picture therefore needs 10 + 768 + 64000 = 64778 bytes, and extra
    // bytes at the end are ignored.
    if (size < 10 || std::memcmp(data, "RIX3", 4) != 0)
        return refuse("load_sci", name, "not a RIX3 picture");
    int width = static_cast<int>(u16(data, 4)), height = static_cast<int>(u16(data, 6));
    if (data[8] != 0xAF || data[9] != 0)
        return refuse("load_sci", name,
                      "only uncompressed pictures with a VGA palette are supported");
    size_t pixels = static_cast<size_t>(width) * height;
    if (width == 0 || height == 0 || size < 10 + kPaletteSize + pixels)
        return refuse("load_sci", name, "the file is shorter than its picture");
    trace("load_sci: width: %d height: %d\n", width, height);
    if (alloc(image, width, height, 8, image.use_palette) != 0) return 1;
    // The palette block is part of the file even when the caller wants none, so the pixel offset
    // below does not depend on use_palette.
    if (image.use_palette) std::memcpy(image.palette, &data[10], kPaletteSize);
    std::memcpy(image.image, &data[10 + kPaletteSize], pixels);
    return 0;
}

int decode_kvp(Image& image, const uint8_t* data, size_t size, const char* name) {
    if (size < 10 || std::memcmp(data, "KV pic", 6) != 0)
        return refuse("load_kvp", name, "not a KV pic");
    int width = static_cast<int>(u16(data, 6)), height = static_cast<int>(u16(data, 8));
    trace("load_kvp: width: %d height: %d\n", width, height);
    if (width == 0 || height == 0) return refuse("load_kvp", name, "the picture is empty");
    size_t count = static_cast<size_t>(width) * height;
    if (count > run_length_bound(size - 10, 63))
        return refuse("load_kvp", name, "the file ends inside the picture");
    // Decoding goes to a separate buffer, so data that breaks off halfway does not cost the record
    // its present picture.
    std::vector<uint8_t> pixels(count);
    size_t at = 10, pos = 0;
    while (pos < count) {
        if (at >= size) return refuse("load_kvp", name, "the file ends inside the picture");
        uint8_t code = data[at++];
        // Codes up to 192 are one pixel each; 193..255 repeat the next byte 1 to 63 times, so 197,
        // 7 gives five pixels of 7. A pixel value above 192 has to be stored as a run, such as
        // 193, 200.
        if (code <= 192) {
            pixels[pos++] = code;
            continue;
        }
        if (at >= size) return refuse("load_kvp", name, "the file ends inside the picture");
        uint8_t value = data[at++];
        // A run reaching past the last pixel is cut to what is left, which keeps memset inside the
        // buffer.
        size_t run = std::min<size_t>(code - 192u, count - pos);
        std::memset(&pixels[pos], value, run);
        pos += run;
    }
    // The palette starts right after the last run, and at is at most size here, so the subtraction
    // cannot wrap.
    if (image.use_palette && size - at < static_cast<size_t>(kPaletteSize))
        return refuse("load_kvp", name, "the palette is missing");
    if (alloc(image, width, height, 8, image.use_palette) != 0) return 1;
    std::memcpy(image.image, pixels.data(), count);
    if (image.use_palette) std::memcpy(image.palette, &data[at], kPaletteSize);
    return 0;
}

int decode_pcx(Image& image, const uint8_t* data, size_t size, const char* name) {
    if (size < 128 || data[0] != 10 || data[1] != 5 || data[3] != 8 || data[64] != 0 ||
        data[65] != 1)
        return refuse("load_pcx", name, "not an 8-bit PCX picture");
    int x_min = static_cast<int>(u16(data, 4)), y_min = static_cast<int>(u16(data, 6));
    int x_max = static_cast<int>(u16(data, 8)), y_max = static_cast<int>(u16(data, 10));
    // The header stores the corner coordinates inclusively: 0 to 319 is a width of 320.
    int width = x_max - x_min + 1, height = y_max - y_min + 1;
    // Lines are stored bytes-per-line long, which writers round up to an even count.
    size_t line = u16(data, 66);
    if (line == 0) line = static_cast<size_t>(width);
    if (width <= 0 || height <= 0 || line < static_cast<size_t>(width) ||
        static_cast<long>(line) * height > kMaxPixels)
        return refuse("load_pcx", name, "the picture's size is not valid");
    trace("load_pcx: width: %d height: %d\n", width, height);
    // Padding counts as decoded data, and the picture is unpacked as one stream, so a run may
    // cross from one line into the next.
    size_t count = line * static_cast<size_t>(height);
    if (count > run_length_bound(size - 128, 63))
        return refuse("load_pcx", name, "the file ends inside the picture");
    std::vector<uint8_t> decoded(count);
    size_t at = 128, pos = 0;
    while (pos < count) {
        if (at >= size) return refuse("load_pcx", name, "the file ends inside the picture");
        uint8_t code = data[at++];
        if (code > 192) {
            if (at >= size) return refuse("load_pcx", name, "the file ends inside the picture");
            uint8_t value = data[at++];
            size_t run = std::min<size_t>(code - 192u, count - pos);
            std::memset(&decoded[pos], value, run);
            pos += run;
        } else {
            decoded[pos++] = code;
        }
    }
    if (alloc(image, width, height, 8, image.use_palette) != 0) return 1;
    // Copies width bytes out of every line bytes, dropping the padding: a 321-wide picture stored
    // with 322 bytes per line loses one byte per row.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.image + static_cast<size_t>(y) * width, &decoded[y * line],
                    static_cast<size_t>(width));
    // The palette is the last 768 bytes, announced by a byte of 12 just before it. Its 0..255
    // components are divided by 4 to fit 0..63; without the marker the palette stays black.
    if (image.use_palette && size >= 128 + 769 && data[size - 769] == 12) {
        const uint8_t* source = &data[size - 768];
        for (int i = 0; i < kPaletteSize; ++i) image.palette[i] = source[i] / 4;
    }
    return 0;
}

namespace {

// 8-bit run-length data into rows as stored: (count, value) pairs, and escapes after a zero count.
bool decode_bmp_runs(const uint8_t* data, size_t size, size_t at, int width, int height,
                     size_t row_bytes, std::vector<uint8_t>& pixels) {
    // Pixels past the end of a row are dropped, so x never needs to go beyond the width.
    int x = 0, y = 0;
    // How many of count pixels still fit in the current row, and 0 once y has left the picture.
    auto room = [&](int count) { return y < height ? std::min(count, width - x) : 0; };
    for (;;) {
        if (at + 2 > size) return false;
        uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            const int n = room(count);
            if (n > 0)
                std::memset(&pixels[static_cast<size_t>(y) * row_bytes + x], value,
                            static_cast<size_t>(n));
            x = std::min(x + count, width);
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            // A skip: the next two bytes move the position right and onward by rows, and the
            // pixels passed over keep the 0 the buffer was filled with.
            if (at + 2 > size) return false;
            x = std::min(x + data[at], width);
            y += data[at + 1];
            at += 2;
        } else {
            // Here value is 3 or more and counts literal pixels, padded to an even length: 3
            // pixels take 4 bytes. A pad byte missing at the end of the data is caught by the
            // check at the top of the loop.
            if (at + value > size) return false;
            const int n = room(value);
            if (n > 0)
                std::memcpy(&pixels[static_cast<size_t>(y) * row_bytes + x], &data[at],
                            static_cast<size_t>(n));
            x = std::min(x + value, width);
            at += value + (value & 1);
        }
        // Once the last row is passed the picture is complete, so a missing end code is not an
        // error.
        if (y >= height) return true;
    }
}

}  // namespace

int decode_bmp(Image& image, const uint8_t* data, size_t size, const char* name) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return refuse("load_bmp", name, "not a BMP picture");
    uint32_t offset = u32(data, 10), info = u32(data, 14);
    // The sum is taken in 64 bits because a header length near the 32-bit limit would wrap and
    // pass the test.
    if (info < 40 || 14 + static_cast<uint64_t>(info) > size)
        return refuse("load_bmp", name, "unsupported BMP header");
    const int64_t stored_width = static_cast<int32_t>(u32(data, 18));
    const int64_t stored_height = static_cast<int32_t>(u32(data, 22));
    int bits = static_cast<int>(u16(data, 28));
    uint32_t compression = u32(data, 30), colours = u32(data, 46);
    if (bits != 8 && bits != 24) {
        std::fflush(stdout);
        std::printf("%dbit pictures not supported!\n", bits);
        std::fflush(stdout);
        return 1;
    }
    // A negative height means rows stored top-down; its size is taken in 64 bits, so INT_MIN is
    // just another picture too large.
    const bool top_down = stored_height < 0;
    const int64_t abs_height = top_down ? -stored_height : stored_height;
    if (stored_width <= 0 || abs_height <= 0 || stored_width * abs_height > kMaxPixels)
        return refuse("load_bmp", name, "the picture's size is not valid");
    const int width = static_cast<int>(stored_width), height = static_cast<int>(abs_height);
    if (!(compression == 0 || (compression == 1 && bits == 8)))
        return refuse("load_bmp", name, "unsupported compression");
    trace("load_bmp: width: %d height: %d bits: %d\n", width, height, bits);
    std::vector<uint8_t> palette(kPaletteSize, 0);
    if (bits == 8) {
        // A count of 0 stands for the full 256 entries, and larger counts are cut to what the
        // palette can hold.
        size_t entries = colours == 0 || colours > 256 ? 256 : colours;
        size_t at = 14 + info;
        if (at + entries * 4 > size) return refuse("load_bmp", name, "the palette is cut short");
        for (size_t i = 0; i < entries; ++i) {
            // File entries are four bytes in the order blue, green, red, unused, so the components
            // are swapped as they are scaled down to 0..63.
            palette[i * 3] = data[at + i * 4 + 2] / 4;
            palette[i * 3 + 1] = data[at + i * 4 + 1] / 4;
            palette[i * 3 + 2] = data[at + i * 4] / 4;
        }
    }
    size_t bytes_per_pixel = static_cast<size_t>(bits / 8);
    size_t row_bytes = static_cast<size_t>(width) * bytes_per_pixel;
    // Stored rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 30 bytes, and (240
    // + 31) / 32 * 4 gives 32.
    size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // A data offset beyond the file counts as no data, which avoids a wrapped subtraction and
    // makes the next check refuse the file.
    const size_t data_bytes = offset > size ? 0 : size - offset;
    // Run-length rows are bounded by runs of 255; skips and an early end describing more are
    // not taken on trust.
    if (compression == 0 ? data_bytes / stride < static_cast<size_t>(height)
                         : static_cast<size_t>(width) * height > run_length_bound(data_bytes, 255))
        return refuse("load_bmp", name, "the file ends inside the picture");
    std::vector<uint8_t> pixels(row_bytes * height, 0);  // rows as stored
    if (compression == 0) {
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[y * row_bytes], &data[offset + y * stride], row_bytes);
    } else if (!decode_bmp_runs(data, size, offset, width, height, row_bytes, pixels)) {
        return refuse("load_bmp", name, "the run-length data is cut short");
    }
    if (alloc(image, width, height, bits, image.use_palette) != 0) return 1;
    for (int y = 0; y < height; ++y) {
        // Rows normally come bottom-up, so in a 200-line picture row 0 is taken from stored row
        // 199. 24-bit pixels keep the file's blue, green, red order, which the conversions expect.
        int stored = top_down ? y : height - 1 - y;
        std::memcpy(image.image + static_cast<size_t>(y) * row_bytes, &pixels[stored * row_bytes],
                    row_bytes);
    }
    if (image.palette) std::memcpy(image.palette, palette.data(), kPaletteSize);
    return 0;
}

int decode_palette(Image& image, const uint8_t* data, size_t size, const char* name) {
    if (static_cast<long>(size) != kPaletteSize)
        return refuse("load_palette", name, "a palette file holds exactly 768 bytes");
    // Does not go through alloc, because that would free the picture; a palette file replaces the
    // colours and leaves the pixels alone.
    if (!image.palette &&
        (image.palette = static_cast<uint8_t*>(std::malloc(kPaletteSize))) == nullptr)
        return allocation_failed("(palette=(char *)malloc(768))!=NULL", __LINE__);
    image.use_palette = 1;
    std::memcpy(image.palette, data, kPaletteSize);
    return 0;
}

namespace {

// Shared body of the load functions; function serves only to name the loader in the message when
// the file cannot be read.
int load_with(int (*decode)(Image&, const uint8_t*, size_t, const char*), const char* function,
              Image& image, const char* name) {
    std::vector<uint8_t> data;
    if (!read_file(name, &data)) return refuse(function, name, "cannot read the file");
    return decode(image, data.data(), data.size(), name);
}

}  // namespace

int load_sci(Image& image, const char* name) {
    return load_with(decode_sci, "load_sci", image, name);
}
int load_kvp(Image& image, const char* name) {
    return load_with(decode_kvp, "load_kvp", image, name);
}
int load_pcx(Image& image, const char* name) {
    return load_with(decode_pcx, "load_pcx", image, name);
}
int load_bmp(Image& image, const char* name) {
    return load_with(decode_bmp, "load_bmp", image, name);
}
int load_palette(Image& image, const char* name) {
    return load_with(decode_palette, "load_palette", image, name);
}

// Returns 1 if the file does not open, -1 if no format matches, otherwise the loader's own result.
// DetectPalette goes last because it judges by size alone, and a 768-byte file with a picture
// signature belongs to that picture's loader.
int load_image(Image& image, const char* name) {
    FILE* file = dos_fopen(name, "rb");
    if (!file) return 1;
    std::fclose(file);
    int result = -1;
    if (DetectSCI(name))
        result = load_sci(image, name);
    else if (DetectKVP(name))
        result = load_kvp(image, name);
    else if (DetectBMP(name))
        result = load_bmp(image, name);
    else if (DetectPCX(name))
        result = load_pcx(image, name);
    else if (DetectPalette(name))
        result = load_palette(image, name);
    return result;
}

// ---- writers ----

std::vector<uint8_t> encode_sci(const Image& image) {
    if (image.bits != 8 || !image.image || image.width <= 0 || image.height <= 0) return {};
    size_t pixels = static_cast<size_t>(image.width) * image.height;
    std::vector<uint8_t> data(10 + kPaletteSize + pixels, 0);
    std::memcpy(data.data(), "RIX3", 4);
    data[4] = static_cast<uint8_t>(image.width);
    data[5] = static_cast<uint8_t>(image.width >> 8);
    data[6] = static_cast<uint8_t>(image.height);
    data[7] = static_cast<uint8_t>(image.height >> 8);
    data[8] = 0xAF;
    data[9] = 0;
    if (image.palette) std::memcpy(&data[10], image.palette, kPaletteSize);
    std::memcpy(&data[10 + kPaletteSize], image.image, pixels);
    return data;
}

int save_sci(const Image& image, const char* name) {
    const std::vector<uint8_t> data = encode_sci(image);
    if (data.empty()) return 1;
    trace("save_sci: %s\n", name);
    return dos_write_file(name, data.data(), data.size()) ? 0 : 1;
}

int save_kvp(const Image& image, const char* name) {
    // The size limit comes from the format, whose width and height fields are 16 bits each.
    if (image.bits != 8 || !image.image || image.width <= 0 || image.height <= 0 ||
        image.width > 65535 || image.height > 65535)
        return 1;
    uint8_t black[kPaletteSize] = {};
    std::vector<uint8_t> data =
        encode_kvp(image.width, image.height, image.image, image.palette ? image.palette : black);
    trace("save_kvp: %s\n", name);
    return dos_write_file(name, data.data(), data.size()) ? 0 : 1;
}

// Writes the components as they are held, 0..63 and without a header, which decode_palette takes
// back unchanged.
int save_palette(const Image& image, const char* name) {
    if (!image.palette) return 1;
    return dos_write_file(name, image.palette, kPaletteSize) ? 0 : 1;
}

// ---- depth conversions ----

int conv8to24(Image& image) {
    trace("conv8to24\n");
    size_t count = static_cast<size_t>(image.width) * image.height;
    uint8_t black[kPaletteSize] = {};
    const uint8_t* palette = image.palette ? image.palette : black;
    std::vector<uint8_t> out(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* rgb = palette + image.image[i] * 3;
        // Palette components times 4 span 0..252 and are written blue first, the order decode_bmp
        // produces.
        out[i * 3] = static_cast<uint8_t>(rgb[2] * 4);
        out[i * 3 + 1] = static_cast<uint8_t>(rgb[1] * 4);
        out[i * 3 + 2] = static_cast<uint8_t>(rgb[0] * 4);
    }
    return replace_through_temp(image, 24, out);
}

int conv8to16(Image& image) {
    trace("conv8to16\n");
    size_t count = static_cast<size_t>(image.width) * image.height;
    uint8_t black[kPaletteSize] = {};
    const uint8_t* palette = image.palette ? image.palette : black;
    std::vector<uint8_t> out(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* rgb = palette + image.image[i] * 3;
        // pack565 expects 8-bit components, hence the factor of 4: a palette colour of 63, 32, 16
        // becomes 252, 128, 64 and packs to 0xFC08. The result is stored low byte first.
        uint16_t packed = pack565(rgb[0] * 4, rgb[1] * 4, rgb[2] * 4);
        out[i * 2] = static_cast<uint8_t>(packed);
        out[i * 2 + 1] = static_cast<uint8_t>(packed >> 8);
    }
    return replace_through_temp(image, 16, out);
}

int conv24to16(Image& image) {
    trace("conv24to16\n");
    size_t count = static_cast<size_t>(image.width) * image.height;
    std::vector<uint8_t> out(count * 2);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* bgr = image.image + i * 3;
        // The pixel is held blue first, so the indices run backwards to give pack565 red, green,
        // blue.
        uint16_t packed = pack565(bgr[2], bgr[1], bgr[0]);
        out[i * 2] = static_cast<uint8_t>(packed);
        out[i * 2 + 1] = static_cast<uint8_t>(packed >> 8);
    }
    return replace_through_temp(image, 16, out);
}

int conv16to24(Image& image) {
    trace("conv16to24\n");
    size_t count = static_cast<size_t>(image.width) * image.height;
    std::vector<uint8_t> out(count * 3);
    for (size_t i = 0; i < count; ++i) {
        unsigned packed = image.image[i * 2] | image.image[i * 2 + 1] << 8;
        // Shifts each field back to the top of its byte with zeros below, so precision lost in
        // packing does not return: 0xFC08 gives blue 64, green 128 and red 248, not 255.
        out[i * 3] = static_cast<uint8_t>((packed & 0x1F) << 3);
        out[i * 3 + 1] = static_cast<uint8_t>(((packed >> 5) & 0x3F) << 2);
        out[i * 3 + 2] = static_cast<uint8_t>((packed >> 11) << 3);
    }
    return replace_through_temp(image, 24, out);
}

// Returns 1 on success, and also when the depth already matches, even with no picture loaded. A
// record without pixels or a pair of depths outside the four below prints the message and returns
// 0, leaving the image as it was.
int convert(Image& image, int target_bits) {
    if (image.bits == target_bits) return 1;
    if (image.image) {
        if (image.bits == 8 && target_bits == 24) return conv8to24(image);
        if (image.bits == 8 && target_bits == 16) return conv8to16(image);
        if (image.bits == 24 && target_bits == 16) return conv24to16(image);
        if (image.bits == 16 && target_bits == 24) return conv16to24(image);
    }
    std::fflush(stdout);
    std::printf("Your conversion isn't supported..   yet.\n");
    std::fflush(stdout);
    return 0;
}
