/*
 * Renders PNG previews of the finished art, so it can be looked at without starting the game. The
 * pictures and fonts are read back from the kvps and fnts folders under the given directory, so
 * those must be written first; the results go to its preview folder, which is not created here.
 * Each picture, font sheet and the composed scene ends as palette indices plus a 6-bit palette,
 * and one PNG writer scales and expands them. The scene takes its colours from the game palette
 * and computes its shade, light and blend tables from it in memory.
 */
#include "tools/qzdata/picture_preview.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "game/graphics/kvp.h"
#include "game/graphics/text.h"
#include "tools/qzdata/art_pictures.h"
#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/palette_tables_gen.h"

// Enlarges by whole-pixel repetition, so `scale` must be at least 1 and `palette` must cover every
// index in `pixels`. True only when libpng reports the file as written.
bool write_indexed_png(const std::string& path, int width, int height, const uint8_t* pixels,
                       const uint8_t* palette, int scale) {
    int w = width * scale, h = height * scale;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division maps each block of scale × scale output pixels to one source pixel:
            // at scale 3, output columns 6, 7 and 8 all read source column 2.
            uint8_t v = pixels[static_cast<size_t>(y / scale) * width + x / scale];
            // Stretches 6-bit components to 8 bits: 63 becomes 255, 32 becomes 129. A component
            // above 63 would wrap round in the byte.
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] =
                    static_cast<uint8_t>(palette[v * 3 + c] * 255 / 63);
        }
    png_image image;
    // libpng's simplified API needs the struct cleared and the version set before the call. The
    // zero row stride passed below means tightly packed rows, and an RGB image needs no colour
    // map.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

namespace {

// Rounds up so that the shorter side reaches 100 pixels, then caps the scale so the longer side
// stays within 1280. A 320 × 20 strip asks for 5 and gets 4. A picture longer than 1280 still gets
// 1, and neither side may be zero.
int preview_scale(int width, int height) {
    int scale = (100 + std::min(width, height) - 1) / std::min(width, height);
    return std::clamp(scale, 1, std::max(1, 1280 / std::max(width, height)));
}

// The darkness levels of shadows.kvp seen over a light grey floor.
std::vector<uint8_t> shadow_view(const std::vector<uint8_t>& levels, uint8_t* palette) {
    // Overwrites the first 16 entries of the caller's palette, from 50 at level 0 down to 4 at
    // level 15. Levels are capped at 15 below so that no pixel points past these greys.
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
                uint8_t v = font.glyphs[static_cast<size_t>(k) * font.width * font.height +
                                        r * font.width + col];
                // Character 65 lands in column 1, row 4; with 8 × 8 glyphs its top left corner is
                // at (10, 37).
                int x = 1 + (k % 16) * cw + col, y = 1 + (k / 16) * ch + r;
                pixels[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(v == 0   ? ground
                                                                              : v == 1 ? outline
                                                                                       : v);
            }
    return write_indexed_png(dir + "/preview/font_" + file + ".png", w, h, pixels.data(), p.data(),
                             3);
}

// One character per 20-pixel cell, 16 × 10 cells filling the 320 × 200 screen: '#' is wall, '.'
// metal tread, ',' grass and a space concrete.
constexpr const char* kSceneMap[10] = {"################", "#......#,,,,,,,#", "#......#,,,,,,,#",
                                       "#.......,,,,,,,#", "#......#,,,,,,,#", "####.###,,,,,,,#",
                                       "#        ,,,,,,#", "#        #######", "#              #",
                                       "################"};

// `w` is also the row stride the scene's blits use for the sheet, so it has to be the sheet's real
// width. The buffer starts out as zeros, which the sprite modes treat as transparent.
std::vector<uint8_t> load_sheet(const std::string& dir, const char* file, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    std::string name = dir + "/kvps/" + file;
    load_kvp_pixels(name.c_str(), pixels.data(), static_cast<long>(pixels.size()));
    return pixels;
}

// The scene preview's picture, drawn in the game's ways of putting pixels down.
struct SceneCanvas {
    std::vector<uint8_t> screen;
    const PaletteTables* tables;

    // mode 0: an opaque tile; 1: a sprite; 2: shadow levels; 3: translucent; 48 and up: a
    // player's sprite with its colour ramp starting there.
    void blit(const std::vector<uint8_t>& src, int stride, int sx, int sy, int w, int h, int x,
              int y, int mode) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                int px = x + i, py = y + j;
                // Only the destination is clipped; the source rectangle must lie inside the sheet.
                if (px < 0 || py < 0 || px >= 320 || py >= 200) continue;
                uint8_t v = src[static_cast<size_t>(sy + j) * stride + sx + i];
                uint8_t& d = screen[py * 320 + px];
                // Mode 0 copies index 0 too, while every other mode leaves the screen alone there.
                if (mode == 0 || (v && mode == 1))
                    d = v;
                else if (v && mode == 2)
                    d = tables->shade[d * 16 + v];
                else if (v && mode == 3)
                    d = tables->blend[v * 256 + d];
                else if (v && mode >= 48)
                    d = (v >= 80 && v <= 95) ? static_cast<uint8_t>(mode + v - 80) : v;
            }
    }

    // A lamp at (cx, cy): level 15 in the middle, falling off to 0 at 25 pixels.
    void light_lamp(int cx, int cy) {
        for (int y = -25; y < 25; ++y)
            for (int x = -25; x < 25; ++x) {
                // The distance is cut to whole pixels before the fall-off: the centre gives 16,
                // clamped to 15, distance 10 gives 9, and distance 24 already gives 0. The corners
                // of the square go negative and clamp to 0.
                int level = std::clamp(
                    static_cast<int>(16 - 16.0 / 25 * static_cast<int>(std::sqrt(x * x + y * y))),
                    0, 15);
                int px = cx + x, py = cy + y;
                if (level > 0 && px >= 0 && py >= 0 && px < 320 && py < 200)
                    screen[py * 320 + px] = tables->light[0][screen[py * 320 + px] * 16 + level];
            }
    }
};

// A made-up corner of a level drawn from the sheets and tables the way play draws them, so the art
// can be judged together: floors, walls with their rims and cast shadows, figures with their soft
// shadows, crates, effects, a lamp.
bool write_scene_preview(const std::string& dir) {
    namespace ft = floor_tiles;
    namespace wt = wall_tiles;
    std::vector<uint8_t> floor = load_sheet(dir, "floor1.kvp", 320, 200),
                         walls = load_sheet(dir, "walls1.kvp", 320, 200),
                         shadows = load_sheet(dir, "shadows.kvp", 320, 20),
                         player = load_sheet(dir, "rambo2.kvp", 928, 667),
                         crates = load_sheet(dir, "crates.kvp", 320, 14),
                         effects = load_sheet(dir, "effects.kvp", 320, 82),
                         parts = load_sheet(dir, "bodyp.kvp", 320, 20);
    std::vector<std::vector<uint8_t>> enemies;
    for (int t = 0; t < 7; ++t)
        enemies.push_back(
            load_sheet(dir, ("enemy" + std::to_string(t) + ".kvp").c_str(), 928, 232));
    auto tables = std::make_unique<PaletteTables>();
    PaletteBytes palette = make_game_palette();
    compute_palette_tables(palette, *tables);

    // Cells outside the map count as wall, so neighbours can be asked for at the border without
    // reading past the array, and the outer walls get no open edge towards the outside.
    auto wall = [&](int c, int r) {
        return c < 0 || r < 0 || c >= 16 || r >= 10 || kSceneMap[r][c] == '#';
    };
    SceneCanvas canvas{std::vector<uint8_t>(64000, 0), tables.get()};
    auto blit = [&canvas](const std::vector<uint8_t>& src, int stride, int sx, int sy, int w, int h,
                          int x, int y,
                          int mode) { canvas.blit(src, stride, sx, sy, w, h, x, y, mode); };
    // Painting order matters from here on, since each blit works on what is already on the screen:
    // floor with wall shadows, marks, crates and parts, figures, walls, effects, and the lamp
    // last.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 16; ++c) {
            if (wall(c, r)) continue;
            char k = kSceneMap[r][c];
            FloorStyle style = k == '.' ? ft::kMetalTread : k == ',' ? ft::kGrass : ft::kConcrete;
            int tile = style.first + static_cast<int>(art_hash(c, r) % style.count);
            // Sheets hold 16 tiles of 20 pixels per row, so tile 37 is read from (100, 40).
            blit(floor, 320, (tile % 16) * 20, (tile / 16) * 20, 20, 20, c * 20, r * 20, 0);
            // Only the west, north and north-west neighbours are asked, so walls cast their
            // shadows right and down. A negative result means the cell gets none.
            int shadow =
                shadow_tiles::for_neighbours(wall(c - 1, r), wall(c, r - 1), wall(c - 1, r - 1));
            if (shadow >= 0) blit(shadows, 320, shadow * 20, 0, 20, 20, c * 20, r * 20, 2);
        }
    blit(effects, 320, 261, 1, 6, 6, 60, 70, 3);
    blit(effects, 320, 268, 1, 6, 6, 66, 74, 3);
    blit(crates, 320, 0, 0, 14, 14, 100, 30, 1);
    blit(crates, 320, 14, 0, 14, 14, 180, 40, 1);
    blit(crates, 320, 28, 0, 14, 14, 280, 165, 1);
    blit(parts, 320, 0, 0, 20, 20, 210, 118, 1);
    blit(parts, 320, 2 * 21, 0, 20, 20, 228, 110, 1);
    // Figures: (sheet, column, row, x, y); sheet -1 = player 1, -2 = player 2.
    const int figures[][5] = {{-1, 8, 4, 40, 40},   {-2, 20, 6, 150, 126}, {0, 24, 1, 95, 62},
                              {1, 16, 3, 60, 122},  {2, 4, 0, 190, 60},    {3, 28, 2, 240, 30},
                              {4, 12, 1, 250, 80},  {5, 0, 3, 180, 90},    {6, 22, 3, 100, 150},
                              {-1, 3, 10, 230, 158}};
    for (const auto& f : figures) {
        int x = f[3], y = f[4];
        // Figures from row 10 are drawn without the soft shadow. The others get theirs just before
        // the figure, so it darkens the ground and earlier figures but not its owner.
        if (f[2] != 10) blit(shadows, 320, 3 * 20, 0, 20, 20, x - 1, y + 7, 2);
        const std::vector<uint8_t>& sheet = f[0] < 0 ? player : enemies[f[0]];
        int mode = f[0] == -1 ? 48 : f[0] == -2 ? 144 : 1;
        // Frames are 28 pixels square on a 29-pixel grid with a one-pixel margin: column 8, row 4
        // starts at (233, 117).
        blit(sheet, 928, f[1] * 29 + 1, f[2] * 29 + 1, 28, 28, x, y, mode);
    }
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 16; ++c) {
            if (!wall(c, r)) continue;
            // One bit for each side that faces floor selects the wall tile. The cell at column 7,
            // row 4 is open to the north, east and west but not to the south, where the wall goes
            // on.
            int open =
                (!wall(c, r - 1) ? wt::kOpenNorth : 0) | (!wall(c + 1, r) ? wt::kOpenEast : 0) |
                (!wall(c, r + 1) ? wt::kOpenSouth : 0) | (!wall(c - 1, r) ? wt::kOpenWest : 0);
            int tile = wt::tile(r < 5 ? wt::kBrick : wt::kConcrete, open);
            blit(walls, 320, (tile % 16) * 20, (tile / 16) * 20, 20, 20, c * 20, r * 20, 0);
        }
    blit(effects, 320, 1 + 2 * 26, 14, 25, 25, 120, 95, 1);
    blit(effects, 320, 1 + 3 * 21, 40, 20, 20, 128, 80, 3);
    blit(effects, 320, 105, 1, 12, 12, 70, 48, 1);
    blit(effects, 320, 209 + 13, 1, 12, 12, 75, 30, 3);
    // Comes last because the light table recolours finished pixels; anything drawn later inside
    // the circle would look unlit.
    canvas.light_lamp(100, 100);
    return write_indexed_png(dir + "/preview/scene.png", 320, 200, canvas.screen.data(),
                             palette.data(), 3);
}

}  // namespace

// Stops with false at the first picture or scene that cannot be written, leaving the earlier PNGs
// in place. The font previews do not affect the result.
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
        // Shadow sheets hold darkness levels instead of colours, so both the pixels and the
        // palette just read are replaced before writing.
        if (info.look == PictureLook::kShadowLevels) pixels = shadow_view(pixels, palette);
        // These two recoloured copies are extra; the sheet with its unchanged uniform ramp is
        // still written below.
        if (std::strcmp(info.file, "rambo2.kvp") == 0) {
            // The sheet as each player sees it in play: the uniform colours 80..95 in his own ramp.
            for (int base : {48, 144}) {
                std::vector<uint8_t> own = pixels;
                for (uint8_t& v : own)
                    if (v >= 80 && v <= 95) v = static_cast<uint8_t>(base + v - 80);
                std::string png =
                    dir + "/preview/rambo2_player" + (base == 48 ? "1" : "2") + ".png";
                if (!write_indexed_png(png, info.width, info.height, own.data(), palette, 1))
                    return false;
            }
        }
        // Drops the last four characters, so "crates.kvp" becomes "crates.png"; each listed name
        // must end in a three-letter extension.
        std::string png =
            dir + "/preview/" + std::string(info.file, std::strlen(info.file) - 4) + ".png";
        if (!write_indexed_png(png, info.width, info.height, pixels.data(), palette,
                               preview_scale(info.width, info.height))) {
            std::fprintf(stderr, "qzdata: cannot write %s\n", png.c_str());
            return false;
        }
    }
    PaletteBytes menu = make_menu_palette(), game = make_game_palette();
    for (const char* f : {"bloody", "bloody2"}) preview_font(dir, f, menu);
    for (const char* f : {"8x8b", "snumbers"}) preview_font(dir, f, game);
    if (!write_scene_preview(dir)) {
        std::fprintf(stderr, "qzdata: cannot write %s/preview/scene.png\n", dir.c_str());
        return false;
    }
    return true;
}
