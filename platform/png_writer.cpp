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

void no_flush(png_structp) {}

}  // namespace

std::vector<uint8_t> encode_png_rgb(int width, int height, const uint8_t* rgb) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + static_cast<size_t>(y) * width * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void display_rgb(const uint8_t* video, const uint8_t* dac, bool graphics, uint8_t* rgb) {
    if (!graphics) {
        std::memset(rgb, 0, kScreenBytes * 3);
        return;
    }
    uint8_t scaled[768];
    for (int i = 0; i < 768; ++i) scaled[i] = static_cast<uint8_t>((dac[i] & 63) * 255 / 63);
    for (int i = 0; i < kScreenBytes; ++i) std::memcpy(rgb + i * 3, scaled + video[i] * 3, 3);
}

bool write_snap_png(const std::string& path, const uint8_t* video, const uint8_t* dac, bool graphics) {
    std::vector<uint8_t> rgb(kScreenBytes * 3);
    display_rgb(video, dac, graphics, rgb.data());
    std::vector<uint8_t> png = encode_png_rgb(kScreenWidth, kScreenHeight, rgb.data());
    return !png.empty() && write_file_whole(path, png.data(), png.size());
}
