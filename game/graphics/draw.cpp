#include "game/graphics/draw.h"

#include <bit>
#include <cstring>

#include "game/core/assets.h"
#include "game/core/screen.h"
#include "game/graphics/palette_tables.h"

namespace {

// Sixteen (or eight) pixels at a time: where the source is not 0 it replaces the screen. Blending
// a chunk twice gives the same pixels, so a row's tail is one more chunk that overlaps the last.
typedef uint8_t Pixels16 __attribute__((vector_size(16)));
typedef uint8_t Pixels8 __attribute__((vector_size(8)));

// A player figure's pixels 80..95 moved along to the player's own ramp: `shift` is the ramp's
// first colour - 80, added modulo 256.
template <typename Pixels>
inline Pixels recoloured(Pixels s, uint8_t shift) {
    const Pixels in_ramp = (Pixels)((Pixels)(s - 80) < 16);
    return s + (in_ramp & shift);
}

template <typename Pixels, bool kRecolour>
inline Pixels blended_chunk(const uint8_t* dst, const uint8_t* src, uint8_t shift) {
    Pixels s, d;
    std::memcpy(&s, src, sizeof s);
    std::memcpy(&d, dst, sizeof d);
    const Pixels keep = s == 0;
    if (kRecolour) s = recoloured(s, shift);  // 0 lies outside the ramp and stays 0
    return (d & keep) | s;
}

template <typename Pixels, bool kRecolour>
inline void blit_chunks(uint8_t* __restrict dst, const uint8_t* __restrict src, int n,
                        uint8_t shift) {
    constexpr int kWidth = sizeof(Pixels);
    // The tail read before the chunk it overlaps is stored: a read across a fresh partial store
    // cannot be forwarded and stalls the row.
    const Pixels tail = blended_chunk<Pixels, kRecolour>(dst + n - kWidth, src + n - kWidth, shift);
    for (int i = 0; i + kWidth <= n; i += kWidth) {
        const Pixels chunk = blended_chunk<Pixels, kRecolour>(dst + i, src + i, shift);
        std::memcpy(dst + i, &chunk, sizeof chunk);
    }
    std::memcpy(dst + n - kWidth, &tail, sizeof tail);
}

template <bool kRecolour>
inline void blit_row(uint8_t* __restrict dst, const uint8_t* __restrict src, int n, uint8_t shift) {
    if (n >= 16) {
        blit_chunks<Pixels16, kRecolour>(dst, src, n, shift);
    } else if (n >= 8) {
        blit_chunks<Pixels8, kRecolour>(dst, src, n, shift);
    } else {
        for (int i = 0; i < n; ++i) {
            const uint8_t v = src[i];
            if (v) dst[i] = kRecolour && v - 80u < 16u ? static_cast<uint8_t>(v + shift) : v;
        }
    }
}

template <bool kRecolour>
void blit_block(int x, int y, int w, int h, const uint8_t* source, int stride, int offset,
                int viewport, uint8_t shift) {
    const ClipRect c = clip_block(x, y, w, h, viewport);
    if (clip_empty(c) || !source) return;
    const int n = c.col1 - c.col0;
    for (int r = c.row0; r < c.row1; ++r)
        blit_row<kRecolour>(screen_buffer + (y + r) * kScreenWidth + x + c.col0,
                            source + offset + r * stride + c.col0, n, shift);
}

}  // namespace

void draw_sprite(int x, int y, int w, int h, const uint8_t* source, int stride, int offset,
                 int viewport) {
    blit_block<false>(x, y, w, h, source, stride, offset, viewport, 0);
}

namespace {

// The clipped block walk shared by the look-up primitives: every non-zero source pixel v turns the
// screen pixel into pixel(v, screen pixel).
template <typename PixelOp>
void map_block(int x, int y, int w, int h, const uint8_t* source, int stride, int offset,
               int viewport, PixelOp pixel) {
    const ClipRect c = clip_block(x, y, w, h, viewport);
    if (clip_empty(c) || !source) return;
    const int n = c.col1 - c.col0;
    for (int r = c.row0; r < c.row1; ++r) {
        const uint8_t* __restrict src = source + offset + r * stride + c.col0;
        uint8_t* __restrict dst = screen_buffer + (y + r) * kScreenWidth + x + c.col0;
        for (int i = 0; i < n; ++i) {
            const uint8_t v = src[i];
            if (v) dst[i] = pixel(v, dst[i]);
        }
    }
}

}  // namespace

void draw_sprite_blended(int x, int y, int w, int h, const uint8_t* source, int stride, int offset,
                         int viewport) {
    map_block(x, y, w, h, source, stride, offset, viewport,
              [](uint8_t f, uint8_t b) { return blend_table[f * 256 + b]; });
}

void draw_sprite_recoloured(int x, int y, int w, int h, const uint8_t* source, int stride,
                            int offset, int viewport, int colour_base) {
    blit_block<true>(x, y, w, h, source, stride, offset, viewport,
                     static_cast<uint8_t>(colour_base - 80));
}

namespace {

static_assert(std::endian::native == std::endian::little, "byte order of the span search");
static_assert(kTileSize == 20, "the span search reads a tile row as 8 + 8 + 4 bytes");

// Columns [first, last) of a tile row outside of which every pixel is 0 (first == last: none),
// found a word at a time: a shadow covers half its tile or less.
void nonzero_span(const uint8_t* row, int* first, int* last) {
    uint64_t words[3];
    std::memcpy(&words[0], row, 8);
    std::memcpy(&words[1], row + 8, 8);
    // The tail read as 4 bytes and widened: an 8-byte read of a 4-byte store would stall.
    uint32_t tail;
    std::memcpy(&tail, row + 16, 4);
    words[2] = tail;
    *first = *last = 0;
    for (int w = 0; w < 3; ++w)
        if (words[w] != 0) {
            *first = 8 * w + __builtin_ctzll(words[w]) / 8;
            break;
        }
    for (int w = 2; w >= 0; --w)
        if (words[w] != 0) {
            *last = 8 * w + (63 - __builtin_clzll(words[w])) / 8 + 1;
            break;
        }
}

}  // namespace

bool shade_keeps_level_zero() {
    // Without an early exit the loop has no branch per colour: it runs every frame.
    unsigned differences = 0;
#pragma GCC unroll 8
    for (int b = 0; b < 256; ++b) differences |= shade_table[b * 16] ^ static_cast<unsigned>(b);
    return differences == 0;
}

void draw_shadow_tile(int x, int y, int shadow, int viewport, bool level_zero_kept) {
    draw_shadow_tile_part(x, y, shadow, clip_block(x, y, kTileSize, kTileSize, viewport),
                          level_zero_kept);
}

void draw_shadow_tile_part(int x, int y, int shadow, const ClipRect& c, bool level_zero_kept) {
    if (!shadows_sheet || shadow < 0 || shadow >= 16 || clip_empty(c)) return;
    for (int r = c.row0; r < c.row1; ++r) {
        const uint8_t* src = shadows_sheet + shadow * kTileSize + r * kSheetStride;
        int first, last;
        nonzero_span(src, &first, &last);
        if (first < c.col0) first = c.col0;
        if (last > c.col1) last = c.col1;
        // Local pointers: stores through the screen would otherwise reload both every pixel.
        uint8_t* __restrict dst = screen_buffer + (y + r) * kScreenWidth + x;
        const uint8_t* __restrict shade = shade_table;
        if (level_zero_kept) {
#pragma GCC unroll 8
            for (int i = first; i < last; ++i) dst[i] = shade[dst[i] * 16 + (src[i] & 15)];
            continue;
        }
        for (int i = first; i < last; ++i) {
            const uint8_t v = src[i];
            if (v) dst[i] = shade[dst[i] * 16 + (v & 15)];
        }
    }
}

namespace {

constexpr int kTilesPerSheet = 160;

bool tile_in_sheet(const uint8_t* sheet, int tile) {
    return sheet && tile >= 0 && tile < kTilesPerSheet;
}

// Up to a tile row's 20 bytes as two fixed-size moves that may overlap: a memcpy of a variable
// few bytes becomes a byte loop or a call, and a view's edge clips a quarter of its tiles.
inline void copy_short(uint8_t* __restrict dst, const uint8_t* __restrict src, int n) {
    if (n >= 16) {
        std::memcpy(dst, src, 16);
        std::memcpy(dst + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + n - 4, src + n - 4, 4);
    } else {
        for (int i = 0; i < n; ++i) dst[i] = src[i];
    }
}

void copy_tile(int x, int y, const uint8_t* sheet, int tile, int viewport) {
    const ClipRect c = clip_block(x, y, kTileSize, kTileSize, viewport);
    if (clip_empty(c) || !tile_in_sheet(sheet, tile)) return;
    const uint8_t* src = sheet + tile_offset(tile) + c.col0;
    uint8_t* dst = screen_buffer + x + c.col0;
    const int n = c.col1 - c.col0;
    if (n == kTileSize && c.row0 == 0 && c.row1 == kTileSize) {
        // The common, unclipped case: fixed-size copies the compiler inlines, with no loop left.
        uint8_t* top = dst + y * kScreenWidth;
#pragma GCC unroll 20
        for (int r = 0; r < kTileSize; ++r)
            std::memcpy(top + r * kScreenWidth, src + r * kSheetStride, kTileSize);
        return;
    }
    if (n == kTileSize) {
        for (int r = c.row0; r < c.row1; ++r)
            std::memcpy(dst + (y + r) * kScreenWidth, src + r * kSheetStride, kTileSize);
        return;
    }
    for (int r = c.row0; r < c.row1; ++r)
        copy_short(dst + (y + r) * kScreenWidth, src + r * kSheetStride, n);
}

}  // namespace

void draw_tile(int x, int y, int sheet, int tile, int viewport) {
    copy_tile(x, y, sheet == 0 ? floor_sheet : wall_sheet, tile, viewport);
}

void draw_dark_tile(int x, int y, int tile, int viewport) {
    copy_tile(x, y, dark_floor, tile, viewport);
}

bool dark_tile_drawn(int tile) { return tile_in_sheet(dark_floor, tile); }
