#include "game/graphics/map_draw.h"

#include <cstring>

#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/screen.h"
#include "game/graphics/draw.h"
#include "game/graphics/views.h"
#include "game/world/level.h"
#include "game/world/player.h"

namespace {

enum class Pass { Floor, Wall, WallShadow, Darkness };

// Floor that no ray of the view's player reached this frame.
bool unseen_floor(const Block& b, const uint8_t* seen_map, int index) {
    // Without a visibility map the floor counts as unseen.
    return b.type == 0 && !(seen_map && seen_map[index]);
}

// The pass is a template argument so that each pass's walk is compiled without the others' tests.
template <Pass pass>
void walk_view(const View& view, bool level_zero_kept) {
    const int w = level.map_width;
    const int h = level.map_height;
    // Later indexing trusts width times height, so a level whose block list is shorter than that
    // is not drawn.
    if (w <= 0 || h <= 0 || static_cast<long>(level.blocks.size()) < static_cast<long>(w) * h)
        return;
    // One column more than fits, since a camera between tiles shows part of a block at both edges:
    // 320 / 20 + 1 = 17. The 11 rows follow from 200 / 20 + 1.
    const int columns = view.width == 320 ? 17 : 9;
    // Cameras never go negative in play; floor division keeps the grid right if one ever did.
    const int cam_col = view.camX >= 0 ? view.camX / 20 : -((19 - view.camX) / 20);
    const int cam_row = view.camY >= 0 ? view.camY / 20 : -((19 - view.camY) / 20);
    // The first column starts left of the view by the camera's remainder: camera 45 gives column 2
    // and a shift of 5 pixels.
    const int sx0 = view.ox - (view.camX - cam_col * 20);
    const int sy0 = -(view.camY - cam_row * 20);
    const bool dark = options.darkness != 0;
    const uint8_t* seen_map = players[view.player].visibility;
    const Block* blocks = level.blocks.data();
    for (int r = 0; r < 11; ++r) {
        const int row = cam_row + r;
        if (row < 0 || row >= h) continue;
        const int y = sy0 + 20 * r;
        for (int k = 0; k < columns; ++k) {
            const int col = cam_col + k;
            if (col < 0 || col >= w) continue;
            const int index = row * w + col;
            const Block& b = blocks[index];
            const int x = sx0 + 20 * k;
            switch (pass) {  // resolved when compiled
                case Pass::Floor:
                    if (b.type == 0 && (!dark || (seen_map && seen_map[index])))
                        draw_tile(x, y, 0, b.tile, view.viewport);
                    break;
                case Pass::Wall:
                    if (b.type == 1) draw_tile(x, y, 1, b.tile, view.viewport);
                    break;
                case Pass::WallShadow:
                    // Shadow numbers start at 1, with 0 meaning none, hence the - 1 for the tile.
                    // Blocks other than floor keep their shadow even when unseen.
                    if (b.shadow > 0 && (b.type != 0 || !dark || (seen_map && seen_map[index])))
                        draw_shadow_tile(x, y, b.shadow - 1, view.viewport, level_zero_kept);
                    break;
                case Pass::Darkness:
                    if (unseen_floor(b, seen_map, index))
                        draw_dark_tile(x, y, b.tile, view.viewport);
                    break;
            }
        }
    }
}

template <Pass pass>
void walk_views() {
    View views[2];
    const int n = current_views(views);
    // Asked once per pass, not per tile, and not at all for the other passes.
    const bool level_zero_kept = pass == Pass::WallShadow && shade_keeps_level_zero();
    for (int v = 0; v < n; ++v) walk_view<pass>(views[v], level_zero_kept);
}

}  // namespace

void draw_floor_pass() {
    // A level smaller than the view leaves part of it uncovered: black there, not the last screen.
    const int view_w = split_screen() ? kHalfScreenWidth : kScreenWidth;
    if (level.map_width * kTileSize < view_w || level.map_height * kTileSize < kScreenHeight)
        std::memset(screen_buffer, 0, kScreenBytes);
    walk_views<Pass::Floor>();
}

void draw_wall_pass() {
    walk_views<Pass::Wall>();
    if (split_screen())
        for (int y = 0; y < kScreenHeight; ++y)
            screen_buffer[y * kScreenWidth + kHalfScreenWidth] = 0;
}

void draw_wall_shadow_pass() { walk_views<Pass::WallShadow>(); }

void draw_darkness_pass() { walk_views<Pass::Darkness>(); }

bool darkness_hides_block(const View& view, int col, int row) {
    // The frame runs the darkness pass only with the option on.
    if (!options.darkness) return false;
    const int w = level.map_width;
    const int h = level.map_height;
    // Blocks outside the map are not visited by the darkness pass, so nothing hides them.
    if (col < 0 || row < 0 || col >= w || row >= h ||
        static_cast<long>(level.blocks.size()) < static_cast<long>(w) * h)
        return false;
    const int index = row * w + col;
    const Block& b = level.blocks[index];
    return unseen_floor(b, players[view.player].visibility, index) && dark_tile_drawn(b.tile);
}
