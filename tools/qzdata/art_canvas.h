// The drawing surface of the picture generator and the small deterministic noise it paints with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Canvas() = default;
    Canvas(int w, int h, uint8_t fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t get(int x, int y) const {
        return inside(x, y) ? pixels[static_cast<size_t>(y) * width + x] : 0;
    }
    void put(int x, int y, uint8_t v) {
        if (inside(x, y)) pixels[static_cast<size_t>(y) * width + x] = v;
    }
    // Copies src with its top-left at (x, y); transparent skips source pixels of value 0.
    void paste(const Canvas& src, int x, int y, bool transparent = false);
    void fill_rect(int x, int y, int w, int h, uint8_t v);
};

uint32_t art_hash(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
// Uniform in [0, 1).
double art_random(uint32_t a, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
// Smooth value noise in [0, 1) that repeats every `period` units in x and y (cells of size `cell`,
// period a multiple of cell), so textures built from it tile.
double tiled_noise(uint32_t seed, double x, double y, double cell, double period);
// Sum of octaves of tiled_noise, halving the cell each octave, normalised to [0, 1).
double tiled_fbm(uint32_t seed, double x, double y, double cell, double period, int octaves);

// Index into a ramp that runs bright to dark: brightness 1 gives `first`, 0 gives first + count
// - 1.
uint8_t ramp_colour(int first, int count, double brightness);
