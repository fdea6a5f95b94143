#include "tools/qzdata/palette_tables_gen.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/qzdata/generators.h"

const double kLightColours[kLightTableCount][3] = {
    {63, 58, 44},  // warm white: lamps, muzzle flashes, crates, sparks, grenades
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

}  // namespace

void compute_palette_tables(const PaletteBytes& p, PaletteTables& out) {
    for (int f = 0; f < 256; ++f)
        for (int b = f; b < 256; ++b) {
            uint8_t c = static_cast<uint8_t>(nearest_usable(
                p, (p[f * 3] + p[b * 3]) * 0.5, (p[f * 3 + 1] + p[b * 3 + 1]) * 0.5, (p[f * 3 + 2] + p[b * 3 + 2]) * 0.5));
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
            out.shade[index] = static_cast<uint8_t>(nearest_usable(p, r * keep, g * keep, bl * keep));
            for (int t = 0; t < kLightTableCount; ++t) {
                // Light moves each component part of the way up toward the light's own (never down) and
                // brightens it a little: it shows on black floor, and the floor's texture stays readable under it.
                double s = l / 15.0;
                const double* c = kLightColours[t];
                double lr = std::min(63.0, std::max(r, r + s * 0.5 * (c[0] - r)) + s * 0.15 * r);
                double lg = std::min(63.0, std::max(g, g + s * 0.5 * (c[1] - g)) + s * 0.15 * g);
                double lb = std::min(63.0, std::max(bl, bl + s * 0.5 * (c[2] - bl)) + s * 0.15 * bl);
                out.light[t][index] = static_cast<uint8_t>(nearest_usable(p, lr, lg, lb));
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
