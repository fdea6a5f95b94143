/*
 * Gives the picture generator its pixel writes, its repeatable randomness and its step from
 * brightness to palette index. Drawing goes through put(), which drops points outside the canvas,
 * so shapes may hang over an edge. art_hash() feeds art_random(), which feeds tiled_noise() and
 * then tiled_fbm(); none of them keeps state, so equal arguments give equal pictures.
 */
#include "tools/qzdata/art_canvas.h"

#include <algorithm>
#include <cmath>

void Canvas::paste(const Canvas& src, int x, int y, bool transparent) {
    for (int row = 0; row < src.height; ++row)
        for (int col = 0; col < src.width; ++col) {
            uint8_t v = src.pixels[static_cast<size_t>(row) * src.width + col];
            if (!transparent || v != 0) put(x + col, y + row, v);
        }
}

void Canvas::fill_rect(int x, int y, int w, int h, uint8_t v) {
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) put(col, row, v);
}

uint32_t art_hash(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    uint32_t h = 0x9E3779B9u ^ a;
    for (uint32_t v : {b, c, d}) {
        h ^= v + 0x7F4A7C15u + (h << 6) + (h >> 2);
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
    }
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

double art_random(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The top 24 bits over 2^24: the largest result is 16777215 / 16777216, still below 1.
    return (art_hash(a, b, c, d) >> 8) / 16777216.0;
}

double tiled_noise(uint32_t seed, double x, double y, double cell, double period) {
    int cells = std::max(1, static_cast<int>(std::lround(period / cell)));
    double fx = x / cell, fy = y / cell;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    double tx = fx - ix, ty = fy - iy;
    auto lattice = [&](int cx, int cy) {
        // The second remainder brings negative cells into range: with 4 cells, -1 gives -1 and
        // then 3, so the pattern joins up across zero.
        cx = ((cx % cells) + cells) % cells;
        cy = ((cy % cells) + cells) % cells;
        return art_random(seed, static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
    };
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    double sx = smooth(tx), sy = smooth(ty);
    double a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    double b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

double tiled_fbm(uint32_t seed, double x, double y, double cell, double period, int octaves) {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves && cell >= 1.0; ++o) {
        sum += tiled_noise(seed + 101 * o, x, y, cell, period) * weight;
        total += weight;
        weight *= 0.5;
        cell *= 0.5;
    }
    // Cell 4 with 5 octaves runs at cells 4, 2 and 1, so total is 1.75. If no octave runs, the
    // middle value stands in.
    return total > 0 ? sum / total : 0.5;
}

uint8_t ramp_colour(int first, int count, double brightness) {
    brightness = std::clamp(brightness, 0.0, 1.0);
    // Brightness 0.5 in a ramp of 16 gives 7.5, rounded to step 8. count must be at least 1.
    int step = static_cast<int>(std::lround((1.0 - brightness) * (count - 1)));
    return static_cast<uint8_t>(first + std::clamp(step, 0, count - 1));
}
