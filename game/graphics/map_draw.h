// The level grid on screen: floor tiles, wall tiles with the split-screen divider, the walls' cast
// shadows and the darkness over floor a player cannot see. Each pass walks every view of the
// layout.
#pragma once

#include "game/graphics/draw.h"
#include "game/graphics/views.h"

void draw_floor_pass();
void draw_wall_pass();
void draw_wall_shadow_pass();
void draw_darkness_pass();

// True when this frame's darkness pass covers block (col, row) of the view with an opaque tile:
// whatever the passes before it draw there is never seen.
bool darkness_hides_block(const View& view, int col, int row);

// Block index of world pixel coordinate v, rounding down left of or above the map.
inline int block_of(int v) { return v >= 0 ? v / kTileSize : -((kTileSize - 1 - v) / kTileSize); }

// For the passes before the darkness pass: calls draw(part) for each part of `clip` (columns and
// rows of a block whose column 0, row 0 is at screen (x, y)) that lies on blocks of the view the
// darkness leaves visible, as runs of blocks along each block row. The parts cover all of those
// pixels and nothing else.
template <typename DrawPart>
void for_each_part_in_sight(const View& view, int x, int y, const ClipRect& clip, DrawPart draw) {
    // World pixel of the block's column 0 and row 0.
    const int wx = x - view.ox + view.camX;
    const int wy = y + view.camY;
    const int last_row = block_of(wy + clip.row1 - 1);
    const int last_col = block_of(wx + clip.col1 - 1);
    for (int row = block_of(wy + clip.row0); row <= last_row; ++row) {
        const int row0 = row * kTileSize - wy;
        const int row1 = row0 + kTileSize;
        int col = block_of(wx + clip.col0);
        while (col <= last_col) {
            if (darkness_hides_block(view, col, row)) {
                ++col;
                continue;
            }
            const int first = col;
            while (col <= last_col && !darkness_hides_block(view, col, row)) ++col;
            const int col0 = first * kTileSize - wx;
            const int col1 = col * kTileSize - wx;
            draw(ClipRect{col0 > clip.col0 ? col0 : clip.col0, col1 < clip.col1 ? col1 : clip.col1,
                          row0 > clip.row0 ? row0 : clip.row0,
                          row1 < clip.row1 ? row1 : clip.row1});
        }
    }
}
