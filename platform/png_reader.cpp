/*
 * Decodes PNG files to RGBA through libpng's simplified API, and enlarges such pictures by whole
 * factors.
 */
#include "platform/png_reader.h"

#include <png.h>

#include <cstring>

bool read_png_rgba(const std::string& path, RgbaPicture* picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Checked before the buffer is sized, so a header can claim at most 4096 x 4096 x 4 bytes, 64
    // MiB.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide ||
        image.height > kMaxPngSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // Filled only once decoding has succeeded, so a failure leaves the caller's picture unchanged.
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgba = std::move(rgba);
    return true;
}

RgbaPicture enlarge_picture(const RgbaPicture& picture, int factor) {
    RgbaPicture big;
    big.width = picture.width * factor;
    big.height = picture.height * factor;
    big.rgba.resize(static_cast<size_t>(big.width) * big.height * 4);
    // Integer division picks the source pixel: at factor 3, columns 3 to 5 all copy source column
    // 1.
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            std::memcpy(
                &big.rgba[(static_cast<size_t>(y) * big.width + x) * 4],
                &picture.rgba[(static_cast<size_t>(y / factor) * picture.width + x / factor) * 4],
                4);
    return big;
}
