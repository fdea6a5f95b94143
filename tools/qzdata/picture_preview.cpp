#include "tools/qzdata/picture_preview.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/graphics/font.h"
#include "game/graphics/kvp.h"
#include "tools/qzdata/art_pictures.h"
#include "tools/qzdata/generators.h"

bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* pixels,
                       const uint8_t* palette, int scale) {
    int w = width * scale, h = height * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = pixels[static_cast<size_t>(y / scale) * width + x / scale];
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(palette[v * 3 + c] * 255 / 63);
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

namespace {

int preview_scale(int width, int height) {
    int scale = (100 + std::min(width, height) - 1) / std::min(width, height);
    return std::clamp(scale, 1, std::max(1, 1280 / std::max(width, height)));
}

// The darkness levels of shadows.kvp seen over a light grey floor.
std::vector<uint8_t> shadow_view(const std::vector<uint8_t>& levels, uint8_t* palette) {
    for (int i = 0; i < 16; ++i) {
        uint8_t g = static_cast<uint8_t>(50 - 50 * i / 16);
        palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = g;
    }
    std::vector<uint8_t> out(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) out[i] = std::min<uint8_t>(levels[i], 15);
    return out;
}

bool preview_font(const std::string& dir, const char* file, const PaletteBytes& palette) {
    std::string name = dir + "/fnts/" + file + ".fnt";
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> bytes;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    Font font;
    if (!decode_font(bytes, name.c_str(), font)) return false;
    // 16 × 16 glyphs on a mid-grey ground, one pixel apart; outline value 1 shows as black.
    int cw = font.width + 1, ch = font.height + 1, w = 16 * cw + 1, h = 16 * ch + 1;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0);
    PaletteBytes p = palette;
    int ground = 40, outline = 0;
    for (int k = 0; k < 256; ++k)
        for (int r = 0; r < font.height; ++r)
            for (int col = 0; col < font.width; ++col) {
                uint8_t v = font.glyphs[static_cast<size_t>(k) * font.width * font.height + r * font.width + col];
                int x = 1 + (k % 16) * cw + col, y = 1 + (k / 16) * ch + r;
                pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(v == 0 ? ground : v == 1 ? outline : v);
            }
    return write_indexed_png(dir + "/preview/font_" + file + ".png", w, h, pixels.data(), p.data(), 3);
}

}  // namespace

bool write_picture_previews(const std::string& dir) {
    int count;
    const PictureInfo* pictures = picture_list(&count);
    for (int i = 0; i < count; ++i) {
        const PictureInfo& info = pictures[i];
        std::string name = dir + "/kvps/" + info.file;
        std::vector<uint8_t> pixels(static_cast<size_t>(info.width) * info.height);
        uint8_t palette[768];
        load_kvp_pixels(name.c_str(), pixels.data(), static_cast<long>(pixels.size()));
        read_kvp_palette(name.c_str(), palette);
        if (info.look == PictureLook::kShadowLevels) pixels = shadow_view(pixels, palette);
        if (std::strcmp(info.file, "rambo2.kvp") == 0) {
            // The sheet as each player sees it in play: the uniform colours 80..95 in his own ramp.
            for (int base : {48, 144}) {
                std::vector<uint8_t> own = pixels;
                for (uint8_t& v : own)
                    if (v >= 80 && v <= 95) v = static_cast<uint8_t>(base + v - 80);
                std::string png = dir + "/preview/rambo2_player" + (base == 48 ? "1" : "2") + ".png";
                if (!write_indexed_png(png, info.width, info.height, own.data(), palette, 1)) return false;
            }
        }
        std::string png = dir + "/preview/" + std::string(info.file, std::strlen(info.file) - 4) + ".png";
        if (!write_indexed_png(png, info.width, info.height, pixels.data(), palette,
                               preview_scale(info.width, info.height))) {
            std::fprintf(stderr, "qzdata: cannot write %s\n", png.c_str());
            return false;
        }
    }
    PaletteBytes menu = make_menu_palette(), game = make_game_palette();
    for (const char* f : {"bloody", "bloody2"}) preview_font(dir, f, menu);
    for (const char* f : {"8x8b", "snumbers"}) preview_font(dir, f, game);
    return true;
}
