// Small seeds cut from the generated game directory: the fuzz targets run many times faster on
// a 24 x 24 level, a 64 x 40 picture or a 5 x 6 font than on the full-sized files, and reach the
// same code. Usage: fuzz_make_seeds GAME_DIR SEEDS_DIR (SEEDS_DIR/level, /kvp, ... must exist).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/fonts.h"
#include "game/graphics/image/image.h"
#include "game/graphics/kvp.h"
#include "game/world/level.h"
#include "platform/dos_files.h"

namespace fs = std::filesystem;

namespace {

// Shrinks the levels, pictures and fonts of a game directory and encodes them again as fuzz seeds.
// main runs one pass per kind, and the passes are independent of each other. Each pass decodes a
// file, skips it when decoding fails, cuts or samples the result and writes it into the output
// directory it was given. Because the cut goes through the encoders, a seed is a whole file with
// its own smaller sizes, not a truncated copy.
constexpr int kWindow = 24;    // level blocks
constexpr int kPictureW = 64;  // picture pixels
constexpr int kPictureH = 40;

std::vector<uint8_t> read_whole(const fs::path& path) {
    std::vector<uint8_t> bytes;
    // The limit is 64 << 20 = 67108864 bytes. The result is not looked at here, so callers learn
    // of unusable bytes from the decoder.
    read_file_whole(path.string(), 64u << 20, &bytes);
    return bytes;
}

void write_whole(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // A failed write is only reported: the remaining seeds are still tried, and main still returns
    // 0.
    if (!write_file_whole(path.string(), bytes.data(), bytes.size()))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// The window of the level around player 1's start, with what lies in it.
LevelFile crop_level(const LevelFile& whole) {
    // Starting from a full copy carries over the fields not replaced below, such as the version
    // and the level info.
    LevelFile part = whole;
    const int w = std::min(kWindow, whole.width), h = std::min(kWindow, whole.height);
    // Centres the window on the start, then pushes it back inside the level. With width 100 and w
    // 24, a start at 5 gives -7, clamped to 0, and one at 95 gives 83, clamped to 76. A level
    // narrower than the window has w equal to its width, so left is 0.
    const int left = std::clamp(whole.start_x[0] - w / 2, 0, whole.width - w);
    const int top = std::clamp(whole.start_y[0] - h / 2, 0, whole.height - h);
    part.width = w;
    part.height = h;
    part.blocks.clear();
    // Blocks are stored row by row, so they must be appended in that order to match the new width.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            part.blocks.push_back(
                whole.blocks[static_cast<size_t>(top + j) * whole.width + left + i]);
    for (int s = 0; s < 2; ++s) {
        const bool inside = whole.start_x[s] >= left && whole.start_x[s] < left + w &&
                            whole.start_y[s] >= top && whole.start_y[s] < top + h;
        // A start outside the window would be off the cropped map, so that player gets player 1's
        // start instead. Subtracting left and top makes it relative to the window: column 50 with
        // left 38 becomes 12.
        part.start_x[s] = (inside ? whole.start_x[s] : whole.start_x[0]) - left;
        part.start_y[s] = (inside ? whole.start_y[s] : whole.start_y[0]) - top;
    }
    // Lights and emitters are placed in units of 20 to a block, while the window is in blocks.
    // With left 10 and w 24, x must lie from 200 to 679.
    auto in_window = [&](int x, int y) {
        return x >= 20 * left && x < 20 * (left + w) && y >= 20 * top && y < 20 * (top + h);
    };
    part.lights.clear();
    for (LevelLight l : whole.lights)
        if (in_window(l.x, l.y)) part.lights.push_back({l.x - 20 * left, l.y - 20 * top, l.size});
    part.emitters.clear();
    for (PuffEmitter e : whole.emitters)
        if (in_window(e.x, e.y))
            part.emitters.push_back({e.x - 20 * left, e.y - 20 * top, e.angle, e.speed});
    return part;
}

void level_seeds(const fs::path& game, const fs::path& out) {
    for (const auto& entry : fs::recursive_directory_iterator(game / "levs")) {
        if (!entry.is_regular_file()) continue;
        const std::vector<uint8_t> bytes = read_whole(entry.path());
        LevelFile whole;
        std::string error;
        if (!decode_level(bytes.data(), bytes.size(), &whole, &error)) continue;
        // The parent directory goes into the name because the output is flat:
        // levs/golden/level1.lev becomes golden-level1.lev and cannot overwrite a level1.lev from
        // another directory.
        const std::string name =
            entry.path().parent_path().filename().string() + "-" + entry.path().filename().string();
        write_whole(out / name, encode_level(crop_level(whole)));
    }
}

// The top-left corner of each picture, with its palette, as a KVP and (the first few) as RIX3.
void picture_seeds(const fs::path& game, const fs::path& kvp_out, const fs::path& image_kvp_out,
                   const fs::path& sci_out) {
    int sci_written = 0;
    for (const auto& entry : fs::directory_iterator(game / "kvps")) {
        const std::vector<uint8_t> bytes = read_whole(entry.path());
        Image picture;
        image_init(picture);
        if (decode_kvp(picture, bytes.data(), bytes.size(), "seed") == 0) {
            const int w = std::min(kPictureW, static_cast<int>(picture.width));
            const int h = std::min(kPictureH, static_cast<int>(picture.height));
            std::vector<uint8_t> pixels;
            // Source rows are picture.width apart, but only the first w pixels of each are taken,
            // leaving the rows packed as a w x h picture.
            for (int y = 0; y < h; ++y)
                pixels.insert(pixels.end(), picture.image + y * picture.width,
                              picture.image + y * picture.width + w);
            const std::string name = "small-" + entry.path().filename().string();
            const std::vector<uint8_t> coded = encode_kvp(w, h, pixels.data(), picture.palette);
            write_whole(kvp_out / name, coded);
            write_whole(image_kvp_out / name, coded);
            // Counts decoded pictures, so at most four are saved this way; which four depends on
            // the directory order, which the standard leaves open.
            if (sci_written++ < 4) {
                Image part;
                image_init(part);
                if (alloc(part, w, h, 8, 1) == 0) {
                    std::copy(pixels.begin(), pixels.end(), part.image);
                    // 768 bytes are 256 colours of three components.
                    std::copy(picture.palette, picture.palette + 768, part.palette);
                    save_sci(part, (sci_out / (entry.path().stem().string() + ".sci")).c_str());
                }
                image_deinit(part);
            }
        }
        // Also reached when decoding failed, so each image_init is paired with an image_deinit.
        image_deinit(picture);
    }
}

// Every font with its glyphs sampled down to at most 5 x 6.
void font_seeds(const fs::path& game, const fs::path& out) {
    for (const auto& entry : fs::directory_iterator(game / "fnts")) {
        Font font;
        if (!decode_font(read_whole(entry.path()), "seed", font)) continue;
        const int w = std::min(5, static_cast<int>(font.width)),
                  h = std::min(6, static_cast<int>(font.height));
        std::vector<uint8_t> glyphs;
        // Picks the nearest lower source pixel and never reads past the glyph, since x < w and y <
        // h. A width of 8 sampled to 5 takes columns 0, 1, 3, 4 and 6; a font already small enough
        // is copied unchanged.
        for (int g = 0; g < kFontGlyphCount; ++g)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    glyphs.push_back(
                        font.glyphs[(static_cast<size_t>(g) * font.height + y * font.height / h) *
                                        font.width +
                                    x * font.width / w]);
        write_whole(out / ("small-" + entry.path().filename().string()),
                    encode_font(w, h, glyphs.data()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds GAME_DIR SEEDS_DIR\n");
        return 2;
    }
    const fs::path game = argv[1], seeds = argv[2];
    level_seeds(game, seeds / "level");
    picture_seeds(game, seeds / "kvp", seeds / "image_kvp", seeds / "image_sci");
    font_seeds(game, seeds / "font");
    return 0;
}
