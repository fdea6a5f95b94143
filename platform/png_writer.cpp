/*
 * Turns 8-bit pixel rows into PNG bytes held in memory, using libpng. Both public encoders hand
 * their rows to encode_png with a row length and a colour type, and libpng passes its output back
 * through append_bytes into the returned vector. A snap first expands the display to RGB with
 * display_rgb, then encodes it and writes the file. An empty vector is the sign that encoding
 * failed.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <cstring>

#include "platform/dos_files.h"
#include "platform/platform.h"

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back on its
// own, which would treat the vector as a FILE pointer.
void no_flush(png_structp) {}

// One encoder for both colour types: rows of `row_bytes`, with a palette when one is given.
std::vector<uint8_t> encode_png(int width, int height, const uint8_t* rows, size_t row_bytes,
                                int colour_type, const uint8_t* palette6) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, so a failure in the calls below ends
    // here: its structures are freed and the partial output is dropped.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    if (palette6) {
        for (int i = 0; i < 256; ++i) {
            // The mask keeps the low six bits and the integer division rounds down: 63 gives 255,
            // 32 gives 129.
            colours[i].red = static_cast<png_byte>((palette6[i * 3] & 63) * 255 / 63);
            colours[i].green = static_cast<png_byte>((palette6[i * 3 + 1] & 63) * 255 / 63);
            colours[i].blue = static_cast<png_byte>((palette6[i * 3 + 2] & 63) * 255 / 63);
        }
        // The palette must be set before png_write_info, which writes it out ahead of the pixel
        // rows.
        png_set_PLTE(png, info, colours, 256);
    }
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows + static_cast<size_t>(y) * row_bytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<uint8_t> encode_png_rgb(int width, int height, const uint8_t* rgb) {
    return encode_png(width, height, rgb, static_cast<size_t>(width) * 3, PNG_COLOR_TYPE_RGB,
                      nullptr);
}

std::vector<uint8_t> encode_png_indexed(int width, int height, const uint8_t* pixels,
                                        const uint8_t* palette6) {
    return encode_png(width, height, pixels, static_cast<size_t>(width), PNG_COLOR_TYPE_PALETTE,
                      palette6);
}

void display_rgb(const uint8_t* video, const uint8_t* dac, bool graphics, uint8_t* rgb) {
    if (!graphics) {
        std::memset(rgb, 0, kScreenBytes * 3);
        return;
    }
    uint8_t scaled[768];
    for (int i = 0; i < 768; ++i) scaled[i] = static_cast<uint8_t>((dac[i] & 63) * 255 / 63);
    // Scaling the 256 colours once leaves one three-byte copy a pixel: value 5 copies scaled[15]
    // to scaled[17].
    for (int i = 0; i < kScreenBytes; ++i) std::memcpy(rgb + i * 3, scaled + video[i] * 3, 3);
}

bool write_snap_png(const std::string& path, const uint8_t* video, const uint8_t* dac,
                    bool graphics) {
    std::vector<uint8_t> rgb(kScreenBytes * 3);
    display_rgb(video, dac, graphics, rgb.data());
    std::vector<uint8_t> png = encode_png_rgb(kScreenWidth, kScreenHeight, rgb.data());
    // When encoding fails, the file is not touched.
    return !png.empty() && write_file_whole(path, png.data(), png.size());
}
