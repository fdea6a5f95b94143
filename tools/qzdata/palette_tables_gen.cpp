#include "tools/qzdata/palette_tables_gen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/qzdata/generators.h"

const double kLightColours[kLightTableCount][3] = {
    {63, 55, 38},  // warm white: lamps, muzzle flashes, crates, sparks, grenades
    {63, 36, 8},   // orange fireball
    {63, 12, 4},   // red fireball
    {63, 48, 14},  // yellow-orange flame
};

namespace {

// Results avoid the uniform ramp, whose colours stand for each player's own, and colour 0, which a
// sprite could not hold (223 is black too).
bool usable_result(int index) { return index != 0 && !(index >= 80 && index <= 95); }

int nearest_usable(const PaletteBytes& p, double r, double g, double b) {
    int best = 1;
    double best_distance = 1e30;
    for (int i = 0; i < 256; ++i) {
        if (!usable_result(i)) continue;
        double dr = p[i * 3] - r, dg = p[i * 3 + 1] - g, db = p[i * 3 + 2] - b;
        double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

double luminance(double r, double g, double b) { return 0.3 * r + 0.59 * g + 0.11 * b; }

}  // namespace

Lit lit_colour(double r, double g, double b, int table, int level) {
    // The low levels at a light's rim change a colour not at all or only slightly (the light maps
    // fall off in a straight line and flicker by adding up to 4 levels): brightness grows steeply
    // with the level, the tint sooner, so a lamp is a warm pool that fades out, not a grey disc.
    double t = std::max(0.0, (level - 3) / 12.0);
    double s = std::pow(t, 2.0), warmth = std::pow(t, 0.8);
    const double* light = kLightColours[table];
    double lr = light[0] / 63, lg = light[1] / 63, lb = light[2] / 63;
    double light_y = luminance(lr, lg, lb);
    double y = luminance(r, g, b);
    // A mid-dark floor lifted by well over half of its distance to white at the centre, less for
    // colours already bright (no washing out to white), and enough on black floor to show.
    double target = y + s * 0.66 * (63 - y) * (0.55 + 0.45 * y / 63);
    // The colour takes on the light's hue: lamps warm, fire orange and yellow, never grey. Greys
    // and blue-greys take it fully; a coloured floor keeps most of its own hue, only warmer.
    double top = std::max({r, g, b}), saturation = top > 0 ? (top - std::min({r, g, b})) / top : 0;
    double tint = (table == 0 ? 0.8 : 0.9) * warmth * (1 - 0.6 * saturation);
    double cr = r * (1 - tint) + lr * (y / light_y) * tint;
    double cg = g * (1 - tint) + lg * (y / light_y) * tint;
    double cb = b * (1 - tint) + lb * (y / light_y) * tint;
    double cy = luminance(cr, cg, cb);
    if (cy < 0.5) {
        cr = lr, cg = lg, cb = lb, cy = light_y;
    }
    double k = target / cy;
    return {std::min(63.0, cr * k), std::min(63.0, cg * k), std::min(63.0, cb * k)};
}

void compute_palette_tables(const PaletteBytes& p, PaletteTables& out) {
    for (int f = 0; f < 256; ++f)
        for (int b = f; b < 256; ++b) {
            uint8_t c = static_cast<uint8_t>(nearest_usable(p, (p[f * 3] + p[b * 3]) * 0.5,
                                                            (p[f * 3 + 1] + p[b * 3 + 1]) * 0.5,
                                                            (p[f * 3 + 2] + p[b * 3 + 2]) * 0.5));
            out.blend[f * 256 + b] = c;
            out.blend[b * 256 + f] = c;
        }
    for (int b = 0; b < 256; ++b) {
        double r = p[b * 3], g = p[b * 3 + 1], bl = p[b * 3 + 2];
        for (int l = 0; l < 16; ++l) {
            int index = b * 16 + l;
            if (l == 0) {
                out.shade[index] = static_cast<uint8_t>(b);
                for (auto& table : out.light) table[index] = static_cast<uint8_t>(b);
                continue;
            }
            double keep = 1.0 - l / 16.0;
            out.shade[index] =
                static_cast<uint8_t>(nearest_usable(p, r * keep, g * keep, bl * keep));
            for (int t = 0; t < kLightTableCount; ++t) {
                Lit c = lit_colour(r, g, bl, t, l);
                int lit = nearest_usable(p, c.r, c.g, c.b);
                // Light never darkens: a near-white too bright to take the tint stays as it is.
                out.light[t][index] = static_cast<uint8_t>(
                    palette_brightness(p, lit) + 0.5 < palette_brightness(p, b) ? b : lit);
            }
        }
    }
}

bool generate_palette_tables(const std::string& dir) {
    auto tables = std::make_unique<PaletteTables>();
    compute_palette_tables(make_game_palette(), *tables);
    std::string name = dir + "/palette.tab";
    if (!write_palette_tables(name.c_str(), tables->blend, tables->shade, tables->light)) {
        std::fprintf(stderr, "qzdata: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}
