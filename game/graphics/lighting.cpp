/*
 * Builds round brightness maps and uses them to brighten or recolour screen pixels through a light
 * table. The maps must be made before any stamping, since a map of size 0 is skipped. A stamp is
 * first placed and clipped, then its rows are rewritten in the screen buffer, either whole or in
 * the parts of a view that remain in sight. The level's lamps go through the second way with a
 * shared flicker offset.
 */
#include "game/graphics/lighting.h"

#include <cmath>

#include "game/core/assets.h"
#include "game/core/screen.h"
#include "game/graphics/draw.h"
#include "game/graphics/map_draw.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/views.h"
#include "game/world/level.h"
#include "game/world/world_frame.h"

LightMap light_maps[kLightMapCount];

void make_light_map(LightMap& dest, int size) {
    if (size < 1) size = 1;
    dest.size = size;
    dest.levels.assign(static_cast<size_t>(size) * size, 0);
    const int half = size / 2;
    // The level lost per pixel of distance. Side 15 has half 7 and a step of about 2.29, so
    // distance 3 gives 16 - 6.86, cut to 9. Side 1 has half 0, and the fixed step avoids dividing
    // by zero.
    const float step = half > 0 ? 16.0f / static_cast<float>(half) : 16.0f;
    for (int i = -half; i < size - half; ++i)
        for (int j = -half; j < size - half; ++j) {
            // The distance is cut to a whole number, so the light falls off in rings one pixel
            // wide.
            const int d = static_cast<int>(std::sqrt(static_cast<float>(i * i + j * j)));
            int light = static_cast<int>(16.0f - step * static_cast<float>(d));
            if (light < 0) light = 0;
            // The centre works out as 16, one above the highest level, and is brought down to 15.
            if (light > 15) light = 15;
            dest.levels[static_cast<size_t>(i + half) * size + (j + half)] =
                static_cast<uint8_t>(light);
        }
    dest.litStart.assign(size, 0);
    dest.litEnd.assign(size, 0);
    // An unlit row ends with first and last both equal to size, an empty span. Columns are kept in
    // bytes, which the sides 15 to 60 fit.
    for (int r = 0; r < size; ++r) {
        const uint8_t* row = dest.levels.data() + static_cast<size_t>(r) * size;
        int first = 0, last = size;
        while (first < size && row[first] == 0) ++first;
        while (last > first && row[last - 1] == 0) --last;
        dest.litStart[r] = static_cast<uint8_t>(first);
        dest.litEnd[r] = static_cast<uint8_t>(last);
    }
    dest.solidSpans = true;
    for (int r = 0; r < size; ++r)
        for (int i = dest.litStart[r]; i < dest.litEnd[r]; ++i)
            if (dest.levels[static_cast<size_t>(r) * size + i] == 0) dest.solidSpans = false;
}

void make_light_maps() {
    for (int k = 0; k < kLightMapCount; ++k) make_light_map(light_maps[k], light_map_side(k));
}

namespace {

// One light placed on the screen: its map, the square's top-left corner, the part of the square
// inside the viewport and, per map level, the column of the light table that level reads.
struct Stamp {
    const LightMap* map;
    int x, y;
    ClipRect clip;
    const uint8_t* levelColumn[16];
};

bool place_stamp(Stamp& stamp, const uint8_t* table, int cx, int cy, int k, int offset,
                 int viewport) {
    if (!table || k < 0 || k >= kLightMapCount) return false;
    const LightMap& map = light_maps[k];
    const int s = map.size;
    if (s == 0) return false;
    stamp.map = &map;
    stamp.x = cx - s / 2;
    stamp.y = cy - s / 2;
    stamp.clip = clip_block(stamp.x, stamp.y, s, s, viewport);
    if (clip_empty(stamp.clip)) return false;
    // Offset folded into the table: one look-up gives the column of the light table for a map
    // level.
    for (int m = 0; m < 16; ++m) {
        // The offset shifts the level before the limit is applied: level 10 with offset 4 reads
        // column 14, and level 14 with offset 4 stays at 15.
        int lit = m + offset;
        lit = lit < 0 ? 0 : (lit > 15 ? 15 : lit);
        stamp.levelColumn[m] = table + lit;
    }
    return true;
}

// Lights the square's columns [c.col0, c.col1) of rows [c.row0, c.row1).
void stamp_part(const Stamp& stamp, const ClipRect& c) {
    const LightMap& map = *stamp.map;
    const int s = map.size;
    // The map and the screen read into locals once: stores to the screen would reload them per row.
    const uint8_t* const* level_column = stamp.levelColumn;
    const uint8_t* lit_start = map.litStart.data();
    const uint8_t* lit_end = map.litEnd.data();
    const uint8_t* levels = map.levels.data();
    const bool solid = map.solidSpans;
    uint8_t* const screen = screen_buffer;
    for (int r = c.row0; r < c.row1; ++r) {
        // The clip and the row's lit span are intersected. If they do not meet, c1 is not above c0
        // and the loops below do nothing.
        const int c0 = c.col0 > lit_start[r] ? c.col0 : lit_start[r];
        const int c1 = c.col1 < lit_end[r] ? c.col1 : lit_end[r];
        const uint8_t* __restrict src = levels + r * s;
        uint8_t* __restrict dst = screen + (stamp.y + r) * kScreenWidth + stamp.x;
        if (solid) {
#pragma GCC unroll 8
            // The old pixel picks a row of 16 entries and the map level the column: pixel 5 at
            // column 14 reads entry 94. The highest entry reached is 255 * 16 + 15 = 4095, so a
            // table needs 4096 bytes.
            for (int i = c0; i < c1; ++i) dst[i] = level_column[src[i] & 15][dst[i] * 16];
            continue;
        }
        for (int i = c0; i < c1; ++i) {
            const uint8_t m = src[i];
            // Level 0 must be skipped here, because a positive offset would otherwise light pixels
            // the map leaves alone.
            if (m) dst[i] = level_column[m & 15][dst[i] * 16];
        }
    }
}

}  // namespace

void stamp_light(const uint8_t* table, int cx, int cy, int k, int offset, int viewport) {
    Stamp stamp;
    if (place_stamp(stamp, table, cx, cy, k, offset, viewport)) stamp_part(stamp, stamp.clip);
}

void stamp_light_in_view(const View& view, const uint8_t* table, int cx, int cy, int k,
                         int offset) {
    Stamp stamp;
    if (!place_stamp(stamp, table, cx, cy, k, offset, view.viewport)) return;
    // The stamp is placed once and shared by the parts, whose rows and columns are counted from
    // the square's corner, not the screen's.
    for_each_part_in_sight(view, stamp.x, stamp.y, stamp.clip,
                           [&stamp](const ClipRect& part) { stamp_part(stamp, part); });
}

void draw_level_lights() {
    // Worked out once, so the lamps flicker together. For sines from -1 to 1 the sum runs from
    // -0.5 to 4.5, which the cast cuts to 0 to 4, so the flicker does not dim a lamp.
    const int flicker = static_cast<int>(2.5f * sine_table[frame_phases.light_phase % 360] + 2.0f);
    View views[2];
    const int n = current_views(views);
    for (int l = 0; l < level.light_count && l < kMaxLevelLights; ++l) {
        const LevelLight& light = level.level_lights[l];
        for (int v = 0; v < n; ++v) {
            const View& view = views[v];
            const int lx = light.x - 30;
            const int ly = light.y - 30;
            // Tests a 60 pixel square, the side of the largest map, so smaller lights may pass and
            // are clipped later. With camX 100, a lamp at x 70 covers at most columns 40 to 99 and
            // is rejected.
            if (lx > view.camX - 60 && lx < view.camX + view.width && ly > view.camY - 60 &&
                ly < view.camY + 200)
                stamp_light_in_view(view, light_tables[0], light.x - view.camX + view.ox,
                                    light.y - view.camY, light.size, flicker);
        }
    }
}
