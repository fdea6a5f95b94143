// The clipped drawing primitives every in-game pass is built from: transparent and blended sprite
// blits, shadow tiles and opaque tiles, each clipped to a viewport of the ScreenBuffer.
#pragma once

#include <cstdint>

#include "game/core/screen_geometry.h"

// Viewports: 0 the whole screen, 1 the left half (columns 0..159), 2 the right half (161..319).
// Column 160 belongs to none: in the split screen it is the black divider.
constexpr int kViewWhole = 0;
constexpr int kViewLeft = 1;
constexpr int kViewRight = 2;

constexpr int kTileSize = 20;
constexpr int kSheetStride = 320;  // floor, wall, shadow, effect, body-part and crate sheets
constexpr int kShadowBlob = 3;     // the soft round shadow under figures

// The part of a w x h block at (x, y) that lies inside the viewport: block columns [col0, col1)
// and rows [row0, row1). Empty when col0 >= col1 or row0 >= row1.
struct ClipRect {
    int col0, col1, row0, row1;
};
inline ClipRect clip_block(int x, int y, int w, int h, int viewport) {
    ClipRect c;
    c.col0 = x < 0 ? -x : 0;
    if (c.col0 > w) c.col0 = w;
    c.col1 = x > kScreenWidth - w ? kScreenWidth - x : w;
    if (c.col1 < 0) c.col1 = 0;
    c.row0 = y < 0 ? -y : 0;
    if (c.row0 > h) c.row0 = h;
    c.row1 = y > kScreenHeight - h ? kScreenHeight - y : h;
    if (c.row1 < 0) c.row1 = 0;
    if (viewport == kViewLeft && x > kHalfScreenWidth - w) {
        c.col1 = kHalfScreenWidth - x;
        if (c.col1 < 0) c.col1 = 0;
    } else if (viewport == kViewRight && x <= kHalfScreenWidth) {
        c.col0 = kHalfScreenWidth + 1 - x;  // the divider column is neither half's
        if (c.col0 > w) c.col0 = w;
    }
    return c;
}
inline bool clip_empty(const ClipRect& c) { return c.col0 >= c.col1 || c.row0 >= c.row1; }

// Non-zero pixels of the w x h block at source + offset (rows `stride` apart), top-left at (x, y).
void draw_sprite(int x, int y, int w, int h, const uint8_t* source, int stride, int offset,
                 int viewport);
// Each non-zero sprite pixel f over screen pixel b becomes blend_table[f * 256 + b].
void draw_sprite_blended(int x, int y, int w, int h, const uint8_t* source, int stride, int offset,
                         int viewport);
// A player figure: pixels 80..95 become colour_base + (v - 80), the player's own ramp.
void draw_sprite_recoloured(int x, int y, int w, int h, const uint8_t* source, int stride,
                            int offset, int viewport, int colour_base);
// Shadow tile n of shadows_sheet: each non-zero level v darkens b to shade_table[b * 16 + v].
// level_zero_kept: the caller found shade_keeps_level_zero(), so level 0 need not be tested for.
void draw_shadow_tile(int x, int y, int shadow, int viewport, bool level_zero_kept = false);
// The same for the tile's part c only (a part of the tile's clip_block).
void draw_shadow_tile_part(int x, int y, int shadow, const ClipRect& c, bool level_zero_kept);
// True when level 0 of shade_table turns every colour into itself.
bool shade_keeps_level_zero();
// Opaque 20 x 20 tile n of the floor sheet (sheet 0) or the wall sheet (sheet 1).
void draw_tile(int x, int y, int sheet, int tile, int viewport);
// The same tile from dark_floor.
void draw_dark_tile(int x, int y, int tile, int viewport);
// True when draw_dark_tile paints every pixel of the tile (the sheet is loaded and holds it).
bool dark_tile_drawn(int tile);
// Source offset of tile n in a 320-wide sheet of 20 x 20 tiles.
constexpr int kTilesPerSheetRow = kSheetStride / kTileSize;
inline int tile_offset(int tile) {
    return (tile % kTilesPerSheetRow) * kTileSize +
           (tile / kTilesPerSheetRow) * kTileSize * kSheetStride;
}
