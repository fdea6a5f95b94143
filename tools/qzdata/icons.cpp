/*
 * Cuts the red letters out of the title picture, lays them on a rounded slate plate and writes the
 * result as PNG icons. make_master draws this once at 128 × 128 and icon_image derives each size
 * from it, by averaging or by doubling. Colours stay premultiplied by alpha from the cutting to
 * the scaling, so blending and averaging need no special case for transparent pixels.
 * unpremultiplied divides alpha out again just before encoding, because PNG stores straight alpha.
 */
#include "tools/qzdata/icons.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/qzdata/art_menu.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_files.h"
#include "tools/qzdata/palettes.h"

namespace {

// Every icon is resampled from one master of this size; 256 is the master doubled, pixel for pixel.
constexpr int kMaster = 128;
// The title's letters stand above the menu panel, which the main menu darkens from row 53 down.
constexpr int kTitleRows = 53;

// Premultiplied RGBA in 0..1.
struct Pixel {
    // All zeros means fully transparent, so a new Image starts out empty and code that skips a
    // pixel leaves it clear.
    double r = 0, g = 0, b = 0, a = 0;
};

// Rows lie one after another from the top. at() does no range check, so callers keep x and y
// inside the image.
struct Image {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Pixel& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Pixel& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// With exclusive ends the width is simply x1 - x0, and a box is empty when x1 <= x0.
struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
};

// The palette holds three bytes per colour on a scale of 0 to 63, hence the division by 63. Alpha
// is 1, so the premultiplied and the plain colour are the same here.
Pixel title_colour(const Canvas& title, const PaletteBytes& palette, int x, int y) {
    const uint8_t v = title.get(x, y);
    return {palette[3 * v] / 63.0, palette[3 * v + 1] / 63.0, palette[3 * v + 2] / 63.0, 1.0};
}

// Red must be bright and more than twice both green and blue. Palette entry 40, 10, 10 gives 0.63,
// 0.16, 0.16 and passes; 40, 25, 10 fails on green, and a red of 28 or less is too dark.
bool is_letter(const Pixel& p) { return p.r > 0.45 && p.r > 2 * p.g && p.r > 2 * p.b; }

// The red letters above the panel; the whole strip if the title has none.
Box letter_box(const Canvas& title, const PaletteBytes& palette) {
    // Starts inside out, with the minimum at the far corner and the maximum at 0, so the first
    // letter pixel sets all four sides.
    Box box{title.width, kTitleRows, 0, 0};
    for (int y = 0; y < kTitleRows; ++y)
        for (int x = 0; x < title.width; ++x)
            if (is_letter(title_colour(title, palette, x, y))) {
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                       std::max(box.y1, y + 1)};
            }
    // Without a letter pixel x1 is still 0, which is how the empty case shows.
    if (box.x1 <= box.x0) return {0, 0, title.width, kTitleRows};
    // One pixel more all round takes in the dark outline.
    return {std::max(box.x0 - 1, 0), std::max(box.y0 - 1, 0), std::min(box.x1 + 1, title.width),
            std::min(box.y1 + 1, kTitleRows)};
}

// The letters with their outline, everything else transparent.
Image cut_letters(const Canvas& title, const PaletteBytes& palette, const Box& box) {
    // Pixel positions in the cut image are relative to the box corner, hence the subtraction of x0
    // and y0 below.
    Image letters(box.x1 - box.x0, box.y1 - box.y0);
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            // A pixel is kept if it or one of its eight neighbours is red, which brings the
            // outline along with the letters. Rows from kTitleRows down do not count as
            // neighbours, so red in the menu panel cannot pull in pixels.
            bool near_letter = false;
            for (int dy = -1; dy <= 1 && !near_letter; ++dy)
                for (int dx = -1; dx <= 1 && !near_letter; ++dx)
                    near_letter = y + dy < kTitleRows &&
                                  is_letter(title_colour(title, palette, x + dx, y + dy));
            if (near_letter)
                letters.at(x - box.x0, y - box.y0) = title_colour(title, palette, x, y);
        }
    return letters;
}

// Area-weighted resampling: each target pixel averages the source area it covers.
Image resample(const Image& source, int width, int height) {
    // From 128 to 48 pixels each target pixel spans 2.67 source pixels: target column 1 covers
    // 2.67 to 5.33 and takes columns 2 to 5 with weights 0.33, 1, 1 and 0.33. Averaging
    // premultiplied values keeps the colour of transparent pixels from bleeding into the edges.
    Image target(width, height);
    const double sx = static_cast<double>(source.width) / width,
                 sy = static_cast<double>(source.height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Pixel sum;
            double total = 0;
            const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            for (int v = static_cast<int>(y0);
                 v < std::min(static_cast<int>(std::ceil(y1)), source.height); ++v)
                for (int u = static_cast<int>(x0);
                     u < std::min(static_cast<int>(std::ceil(x1)), source.width); ++u) {
                    // The overlap in x times the overlap in y, so a source pixel cut by the border
                    // counts by the part inside.
                    const double w =
                        (std::min(x1, u + 1.0) - std::max(x0, static_cast<double>(u))) *
                        (std::min(y1, v + 1.0) - std::max(y0, static_cast<double>(v)));
                    if (w <= 0) continue;
                    const Pixel& p = source.at(u, v);
                    sum.r += w * p.r;
                    sum.g += w * p.g;
                    sum.b += w * p.b;
                    sum.a += w * p.a;
                    total += w;
                }
            // Dividing by the weight actually summed keeps the brightness right even where the
            // area is clipped at the image border.
            if (total > 0)
                target.at(x, y) = {sum.r / total, sum.g / total, sum.b / total, sum.a / total};
        }
    return target;
}

// How much of the pixel (x, y) the rounded plate covers, from 4 × 4 samples.
double plate_coverage(int x, int y) {
    // The plate runs from 5 to 123. A sample is clamped into the inner square 27 to 101 and counts
    // if it lies within 22 of the clamped point, which gives straight sides and round corners.
    // Pixel (64, 5) is fully inside, while pixel (5, 5) is some 30 from its corner centre and
    // stays empty.
    constexpr double kInset = 5, kRadius = 22;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
            const double cx = std::clamp(px, kInset + kRadius, kMaster - kInset - kRadius);
            const double cy = std::clamp(py, kInset + kRadius, kMaster - kInset - kRadius);
            inside += std::hypot(px - cx, py - cy) <= kRadius ? 1 : 0;
        }
    return inside / 16.0;
}

// Over: the letters on the plate.
void draw_over(Image& target, const Image& layer, int left, int top) {
    // There is no clipping: the layer has to fit into the target at this offset, which make_master
    // ensures by shrinking the letters first.
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x) {
            const Pixel& p = layer.at(x, y);
            Pixel& q = target.at(left + x, top + y);
            // Both colours are premultiplied, so the layer is added as it is and just the target
            // is weakened by 1 - alpha.
            q = {p.r + q.r * (1 - p.a), p.g + q.g * (1 - p.a), p.b + q.b * (1 - p.a),
                 p.a + q.a * (1 - p.a)};
        }
}

Image make_master() {
    const Canvas title = make_title();
    const PaletteBytes palette = make_menu_palette();
    Image letters = cut_letters(title, palette, letter_box(title, palette));
    // Leaves 12 pixels free on each side. The letters are at most kTitleRows high, so it is their
    // width that can exceed this; a width of 208 gives scale 0.5. Smaller letters are not
    // enlarged.
    constexpr int kRoom = kMaster - 24;
    if (letters.width > kRoom || letters.height > kRoom) {
        const double scale = std::min(static_cast<double>(kRoom) / letters.width,
                                      static_cast<double>(kRoom) / letters.height);
        letters = resample(letters, std::max(1, static_cast<int>(letters.width * scale)),
                           std::max(1, static_cast<int>(letters.height * scale)));
    }
    Image master(kMaster, kMaster);
    for (int y = 0; y < kMaster; ++y)
        for (int x = 0; x < kMaster; ++x) {
            // Slate, lighter at the top, as the title's background; a lighter rim shows the plate's
            // edge on a dark desktop.
            const double a = plate_coverage(x, y);
            // Below 1 wherever the plate, shifted by two pixels either way along the diagonal, no
            // longer covers the pixel fully. On the left side that is columns 5 and 6, which get
            // the lighter rim.
            const double inner = plate_coverage(x - 2, y - 2) * plate_coverage(x + 2, y + 2);
            const double shade = 0.30 - 0.16 * y / kMaster;
            const double lift = inner < 1 ? 0.12 : 0;
            // Multiplying by the coverage premultiplies the colour and softens the plate's edge.
            master.at(x, y) = {a * (shade * 0.75 + lift), a * (shade * 0.85 + lift),
                               a * (shade + lift), a};
        }
    draw_over(master, letters, (kMaster - letters.width) / 2, (kMaster - letters.height) / 2);
    return master;
}

// Sizes 128 and 256 are copied with scale 1 and 2; the smaller ones are no multiple of 128 and are
// averaged down.
Image icon_image(const Image& master, int size) {
    if (size % kMaster != 0) return resample(master, size, size);
    // Whole multiples keep the pixels crisp.
    const int scale = size / kMaster;
    Image big(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) big.at(x, y) = master.at(x / scale, y / scale);
    return big;
}

uint8_t to_byte(double v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Expects size × size × 4 bytes, packed without gaps: the row stride of 0 tells libpng so.
bool write_png_rgba(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    // With a null buffer libpng just reports the space needed; the second call does the encoding
    // and sets bytes to the length used, to which the vector is then cut.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr))
        return false;
    std::vector<uint8_t> encoded(bytes);
    if (!png_image_write_to_memory(&image, encoded.data(), &bytes, 0, rgba.data(), 0, nullptr))
        return false;
    encoded.resize(bytes);
    return write_data_file(path, encoded);
}

// A half-covered pixel with red 0.1 and alpha 0.5 becomes red 51 and alpha 128. Where alpha is 0
// the divisor is 1, which avoids dividing by zero.
std::vector<uint8_t> unpremultiplied(const Image& icon) {
    std::vector<uint8_t> rgba(icon.pixels.size() * 4);
    for (size_t i = 0; i < icon.pixels.size(); ++i) {
        const Pixel& p = icon.pixels[i];
        const double a = p.a > 0 ? p.a : 1;
        rgba[4 * i] = to_byte(p.r / a);
        rgba[4 * i + 1] = to_byte(p.g / a);
        rgba[4 * i + 2] = to_byte(p.b / a);
        rgba[4 * i + 3] = to_byte(p.a);
    }
    return rgba;
}

}  // namespace

std::vector<uint8_t> make_icon_rgba(int size) {
    return unpremultiplied(icon_image(make_master(), size));
}

// Draws the master once for all sizes. The first failure ends the run, and icons written before it
// stay on disk.
bool generate_icons(const std::string& icon_dir) {
    const Image master = make_master();
    for (int size : kIconSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string path = icon_dir + "/hicolor/" + name + "/apps/qz.png";
        if (!write_png_rgba(path, size, unpremultiplied(icon_image(master, size)))) {
            std::fprintf(stderr, "qzdata: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}
