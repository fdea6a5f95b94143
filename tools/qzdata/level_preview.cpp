/*
 * Draws a top-down colour map of a level and saves it as a PNG. write_level_previews walks the
 * level plans, reads back and decodes the level file on disk for each plan, has render paint it
 * into an RGB buffer and hands that buffer to write_rgb_png. The tile sheets and palette are built
 * once and shared by all the maps. Painting goes from the bottom up: tiles with their shadows,
 * then lamps, vents and the start marks, so later marks cover earlier ones. The first failure ends
 * the run, and maps already written stay on disk.
 */
#include "tools/qzdata/level_preview.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_episodes.h"
#include "tools/qzdata/palettes.h"

namespace {

// Sheet pixels per preview pixel, along one axis: a tile is 20 pixels wide, so 20 / 10 = 2.
constexpr int kScale = 20 / kPreviewPixelsPerBlock;

// The default initialisers run the generators, so constructing a Sheets draws all the art; build
// one and pass it by reference.
struct Sheets {
    Canvas floor = make_floor_sheet();
    Canvas walls = make_wall_sheet();
    Canvas shadows = make_shadow_sheet();
    PaletteBytes palette = make_game_palette();
};

// A view of the caller's pixel buffer, three bytes a pixel, row by row. It holds a reference, so
// the vector must outlive it and keep the size width * height * 3.
struct Image {
    int width, height;
    std::vector<uint8_t>& rgb;
    // Mixes a colour over the pixel: alpha 1 replaces it, 0 leaves it. Points off the map are
    // dropped, so callers can draw across the edges without clipping.
    void blend(int x, int y, int r, int g, int b, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(std::clamp(p[0] * (1 - alpha) + r * alpha, 0.0, 255.0));
        p[1] = static_cast<uint8_t>(std::clamp(p[1] * (1 - alpha) + g * alpha, 0.0, 255.0));
        p[2] = static_cast<uint8_t>(std::clamp(p[2] * (1 - alpha) + b * alpha, 0.0, 255.0));
    }
    // Brightens instead of covering, so the tile stays visible under a lamp and overlapping lamps
    // add up, stopping at 255.
    void add(int x, int y, double r, double g, double b) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        p[0] = static_cast<uint8_t>(std::min(255.0, p[0] + r));
        p[1] = static_cast<uint8_t>(std::min(255.0, p[1] + g));
        p[2] = static_cast<uint8_t>(std::min(255.0, p[2] + b));
    }
};

// The average colour of a 2 x 2 patch of a sheet tile, darkened by a shadow level 0..15.
void sample(const Sheets& s, const Canvas& sheet, int tile, int px, int py, int shade,
            uint8_t out[3]) {
    // Sheets hold 16 tiles a row: tile 37 is column 5, row 2, so its corner is at (100, 40). px
    // and py count preview pixels inside the tile.
    int ox = (tile % 16) * 20 + px * kScale, oy = (tile / 16) * 20 + py * kScale;
    int sum[3] = {0, 0, 0};
    for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx) {
            // Canvas pixels are palette indices, which can't be averaged themselves, so the sum is
            // taken over their colours.
            uint8_t v = sheet.get(ox + dx, oy + dy);
            for (int c = 0; c < 3; ++c) sum[c] += s.palette[v * 3 + c];
        }
    // Shade 0 keeps the full colour, 8 halves it and 15 leaves a sixteenth. Palette components run
    // to 63, so four full ones sum to 252, and 252 * 255 / 63 / 4 gives 255.
    double dark = 1.0 - shade / 16.0;
    for (int c = 0; c < 3; ++c)
        out[c] =
            static_cast<uint8_t>(std::min(255.0, sum[c] * 255.0 / 63.0 / (kScale * kScale) * dark));
}

// Draws a frame two pixels thick with a tinted square inside. The side is 28 / 2 = 14 pixels
// against 10 for a block, so the mark reaches 4 pixels into the blocks to the right and below.
void mark_start(Image& img, int bx, int by, int r, int g, int b) {
    // The figure covers 28 x 28 pixels from the block's corner.
    int x0 = bx * kPreviewPixelsPerBlock, y0 = by * kPreviewPixelsPerBlock, side = 28 / kScale;
    for (int i = 0; i < side; ++i)
        for (int t = 0; t < 2; ++t) {
            img.blend(x0 + i, y0 + t, r, g, b, 1);
            img.blend(x0 + i, y0 + side - 1 - t, r, g, b, 1);
            img.blend(x0 + t, y0 + i, r, g, b, 1);
            img.blend(x0 + side - 1 - t, y0 + i, r, g, b, 1);
        }
    // Starting at 4 leaves a ring two pixels wide between frame and square where the floor shows
    // through.
    for (int y = 4; y < side - 4; ++y)
        for (int x = 4; x < side - 4; ++x) img.blend(x0 + x, y0 + y, r, g, b, 0.6);
}

void render(const LevelFile& file, const Sheets& sheets, std::vector<uint8_t>* rgb, int* width,
            int* height) {
    // A preview size that doesn't divide 20 would make kScale round down, and the samples would no
    // longer cover the whole tile.
    static_assert(20 % kPreviewPixelsPerBlock == 0);
    int pb = kPreviewPixelsPerBlock;
    *width = file.width * pb;
    *height = file.height * pb;
    // Sized before Image takes its reference; the tile loop then overwrites the zeros everywhere.
    rgb->assign(static_cast<size_t>(*width) * *height * 3, 0);
    Image img{*width, *height, *rgb};
    for (int by = 0; by < file.height; ++by)
        for (int bx = 0; bx < file.width; ++bx) {
            const Block& b = file.blocks[static_cast<size_t>(by) * file.width + bx];
            const Canvas& sheet = b.type ? sheets.walls : sheets.floor;
            // Keeps sample within the first ten rows of the sheet, whatever number the level
            // holds.
            int tile = std::clamp(b.tile, 0, 159);
            for (int py = 0; py < pb; ++py)
                for (int px = 0; px < pb; ++px) {
                    int shade = 0;
                    if (b.shadow > 0) {
                        // Block shadows count from 1, with 0 for none: shadow 3 uses tile 2 of the
                        // shadow sheet, starting at x = 40. One shadow pixel stands for the whole
                        // 2 x 2 patch.
                        int st = std::clamp(b.shadow - 1, 0, 15);
                        shade = sheets.shadows.get(st * 20 + px * kScale, py * kScale);
                    }
                    uint8_t c[3];
                    sample(sheets, sheet, tile, px, py, shade, c);
                    uint8_t* p =
                        &(*rgb)[(static_cast<size_t>(by * pb + py) * *width + bx * pb + px) * 3];
                    p[0] = c[0];
                    p[1] = c[1];
                    p[2] = c[2];
                }
        }
    // Lamps: their light map's circle, brightest in the middle.
    for (const LevelLight& l : file.lights) {
        // The diameter on the game's scale is 15 + 5 * size: size 3 gives 30, so a radius of 15
        // there and 7.5 here.
        double radius = (15 + 5 * l.size) / 2.0 / kScale;
        int cx = l.x / kScale, cy = l.y / kScale;
        for (int y = static_cast<int>(cy - radius); y <= cy + radius; ++y)
            for (int x = static_cast<int>(cx - radius); x <= cx + radius; ++x) {
                double d = std::hypot(x - cx, y - cy) / radius;
                // d is 0 at the centre and 1 at the rim, so the glow fades evenly and the corners
                // of the square loop are skipped.
                if (d < 1) img.add(x, y, 120 * (1 - d), 100 * (1 - d), 50 * (1 - d));
            }
        img.blend(cx, cy, 255, 255, 160, 1);
    }
    // Vents: a white dot and a line the way the smoke drifts (0 = down the screen).
    for (const PuffEmitter& e : file.emitters) {
        int cx = e.x / kScale, cy = e.y / kScale;
        // Sine goes to x and cosine to y, so 90 degrees points right. The line is drawn before the
        // dot, which covers its near end.
        double a = e.angle * 3.14159265358979323846 / 180;
        for (int t = 0; t <= 12; ++t)
            img.blend(cx + static_cast<int>(t * std::sin(a)),
                      cy + static_cast<int>(t * std::cos(a)), 230, 230, 255, 0.8);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) img.blend(cx + dx, cy + dy, 255, 255, 255, 1);
    }
    mark_start(img, file.start_x[0], file.start_y[0], 255, 60, 40);
    mark_start(img, file.start_x[1], file.start_y[1], 60, 120, 255);
}

}  // namespace

bool write_rgb_png(const std::string& path, int width, int height,
                   const std::vector<uint8_t>& rgb) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "qzdata: cannot write %s\n", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in the calls below also
    // lands in this branch, which frees the structures and closes the file.
    // png_destroy_write_struct accepts null pointers, so it also serves when creation failed.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        std::fprintf(stderr, "qzdata: cannot encode %s\n", path.c_str());
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    return std::fclose(out) == 0;
}

bool write_level_previews(const std::string& dir) {
    std::error_code error;
    // With an error code the call doesn't throw; if the folder can't be made, opening the PNG
    // fails later and ends the run.
    std::filesystem::create_directories(dir + "/preview", error);
    const Sheets sheets;
    for (const EpisodePlan& episode : level_plans()) {
        std::string folder = episode.directory.empty() ? "" : episode.directory + "/";
        for (const LevelPlan& plan : episode.levels) {
            // The map of the file as written, not of the plan, so the preview shows what ships.
            std::string path = dir + "/levs/" + folder + plan.file;
            FILE* in = std::fopen(path.c_str(), "rb");
            if (!in) {
                std::fprintf(stderr, "qzdata: cannot read %s\n", path.c_str());
                return false;
            }
            std::vector<uint8_t> bytes;
            uint8_t chunk[65536];
            size_t got;
            while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
                bytes.insert(bytes.end(), chunk, chunk + got);
            std::fclose(in);
            LevelFile file;
            std::string reason;
            if (!decode_level(bytes.data(), bytes.size(), &file, &reason)) {
                std::fprintf(stderr, "qzdata: %s: %s\n", path.c_str(), reason.c_str());
                return false;
            }
            std::vector<uint8_t> rgb;
            int w, h;
            render(file, sheets, &rgb, &w, &h);
            // Cuts at the first dot, or keeps the whole name if there is none. A file x.lev in an
            // episode with an empty directory becomes level_dm_x.png.
            std::string stem = plan.file.substr(0, plan.file.find('.'));
            std::string name = "level_" +
                               (episode.directory.empty() ? std::string("dm") : episode.directory) +
                               "_" + stem + ".png";
            if (!write_rgb_png(dir + "/preview/" + name, w, h, rgb)) return false;
        }
    }
    return true;
}
