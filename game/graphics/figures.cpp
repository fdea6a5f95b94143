/*
 * Draws the moving things of the world into the screen buffer, one pass per kind: players,
 * enemies, shadows, effects, bullets, body parts, crates and aim lines. A pass asks current_views
 * for the one or two views, walks its world array, skips entries that are not to be shown and
 * draws the rest once per view. World positions become screen positions by subtracting the view's
 * camera and adding ox, its left edge; the primitives then clip to the viewport. The passes leave
 * the world's state unchanged, so what covers what depends on the order in which they are called.
 */
#include "game/graphics/figures.h"

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/screen.h"
#include "game/graphics/draw.h"
#include "game/graphics/lighting.h"
#include "game/graphics/map_draw.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/views.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"

namespace {

// How one effect type is pictured: a strip of equal frames in effects_sheet, and the size of the
// light it casts.
struct EffectLook {
    int w, h;
    // The frames start one pixel right of and below this origin; draw_effects_pass adds that
    // border.
    int bx, by;  // strip origin in effects_sheet
    int strip;   // frames the strip holds
    bool blended;
    int lightSize;  // -1: casts no light
};

// Indexed by the effect's type number, so the rows must keep the order of the types. Smoke and
// puff share one strip.
constexpr EffectLook kEffectLooks[kEffectTypeCount] = {
    {12, 12, 0, 0, 4, false, -1},   // blood drop
    {12, 12, 52, 0, 4, false, 1},   // impact puff
    {25, 25, 0, 13, 9, false, 7},   // fire
    {12, 12, 104, 0, 8, false, 0},  // spark
    {20, 20, 0, 39, 12, true, -1},  // smoke
    {6, 6, 260, 0, 8, true, -1},    // blood stain
    {12, 12, 208, 0, 4, true, -1},  // casing
    {20, 20, 0, 39, 12, true, -1},  // puff
    {20, 20, 0, 60, 7, false, 4},   // flash
};

// Impact and spark fade with age, fire by 0.8 per frame from 5, the flash stays.
int effect_light_offset(int type, int age) {
    // The cast cuts towards zero, so fire lingers at 0: age 0 gives 5, age 3 gives 2 (from 2.6),
    // ages 6 and 7 both give 0 (from 0.2 and -0.6), and age 8 gives -1.
    switch (type) {
        case kEffectFire: return static_cast<int>(5.0f - 0.8f * static_cast<float>(age));
        case kEffectFlash: return 0;
        default: return -age;
    }
}

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The type of the block under a world point. Blocks are 20 pixels wide, so px = 47 falls in column
// 2. Everything outside the map counts as type 1, which stops an aim line there.
int block_type_at(float px, float py) {
    const int col = static_cast<int>(px * 0.05f);
    const int row = static_cast<int>(py * 0.05f);
    // The sign is tested on the coordinates themselves: the cast turns -5 * 0.05 into column 0,
    // which would pass for a real block.
    if (px < 0 || py < 0 || col >= level.map_width || row >= level.map_height) return 1;
    return level.blocks[static_cast<size_t>(row) * level.map_width + col].type;
}

bool shows_aim_line(int weapon) { return weapon_types[weapon].isGun != 0; }

}  // namespace

// Column is the facing direction and row the animation frame. Both are clamped, so a value out of
// range shows an edge picture instead of reading outside the sheet.
void draw_player_sprite(int x, int y, int column, int row, int viewport, int colour_base) {
    column = clampi(column, 0, kFacingDirections - 1);
    row = clampi(row, 0, kPlayerSheetRows - 1);
    draw_sprite_recoloured(x, y, kFigureSize, kFigureSize, player_sheet, kFigureSheetStride,
                           figure_offset(column, row), viewport, colour_base);
}

void draw_players_pass(int which) {
    View views[2];
    const int n = current_views(views);
    for (int i = 0; i < game_state.player_count && i < kPlayerCount; ++i) {
        const Player& p = players[i];
        // With `which` 0 only the dead pass this test, with any other value only the living. Two
        // calls let the caller draw other things between corpses and standing players.
        if ((p.deadCount != 0) != (which == 0)) continue;
        const int px = static_cast<int>(p.x);
        const int py = static_cast<int>(p.y);
        for (int v = 0; v < n; ++v)
            if (on_view(views[v], px, py, kFigureSize))
                draw_player_sprite(static_cast<int>(p.x - views[v].camX) + views[v].ox,
                                   static_cast<int>(p.y - views[v].camY), p.dirIndex, p.frame,
                                   views[v].viewport, p.colour);
    }
}

void draw_enemies_pass() {
    View views[2];
    const int n = current_views(views);
    for (int i = 0; i < enemy_count && i < kMaxEnemies; ++i) {
        const Enemy& e = enemies[i];
        if (e.dead) continue;
        const int type = clampi(e.type, 0, kEnemyTypeCount - 1);
        // The same picture serves all views, so its offset is worked out once per enemy.
        const int offset = figure_offset(clampi(e.dirIndex, 0, kFacingDirections - 1),
                                         clampi(e.frame, 0, kEnemySheetRows - 1));
        const int ex = static_cast<int>(e.x);
        const int ey = static_cast<int>(e.y);
        for (int v = 0; v < n; ++v)
            if (on_view(views[v], ex, ey, kFigureSize))
                draw_sprite(static_cast<int>(e.x - views[v].camX) + views[v].ox,
                            static_cast<int>(e.y - views[v].camY), kFigureSize, kFigureSize,
                            enemy_sheets[type], kFigureSheetStride, offset, views[v].viewport);
    }
}

namespace {

// The blob under a figure at world (x, y), left off the blocks the darkness will cover.
void draw_figure_shadow(const View& view, float x, float y, bool level_zero_kept) {
    if (!on_view(view, static_cast<int>(x), static_cast<int>(y), kFigureSize)) return;
    // The 20 x 20 blob starts one pixel left of the figure's corner and seven below it, so it lies
    // under figure columns -1 to 18 and rows 7 to 26.
    const int sx = static_cast<int>(x - view.camX) + view.ox - 1;
    const int sy = static_cast<int>(y - view.camY) + 7;
    const ClipRect clip = clip_block(sx, sy, kTileSize, kTileSize, view.viewport);
    if (clip_empty(clip)) return;
    // The parts handed back must stay inside clip, because draw_shadow_tile_part does no clipping
    // to the viewport itself. A pixel in two parts would be darkened twice.
    for_each_part_in_sight(view, sx, sy, clip, [&](const ClipRect& part) {
        draw_shadow_tile_part(sx, sy, kShadowBlob, part, level_zero_kept);
    });
}

}  // namespace

void draw_figure_shadows_pass() {
    View views[2];
    const int n = current_views(views);
    // Asked once for the whole pass, since the answer takes a walk over 256 colours. When true,
    // the shadow loops can drop their test for level 0.
    const bool level_zero_kept = shade_keeps_level_zero();
    for (int i = 0; i < enemy_count && i < kMaxEnemies; ++i) {
        const Enemy& e = enemies[i];
        if (e.dead) continue;
        for (int v = 0; v < n; ++v) draw_figure_shadow(views[v], e.x, e.y, level_zero_kept);
    }
    for (int i = 0; i < game_state.player_count && i < kPlayerCount; ++i) {
        const Player& p = players[i];
        // A dead player lies flat and gets no blob, as with dead enemies above.
        if (p.deadCount != 0) continue;
        for (int v = 0; v < n; ++v) draw_figure_shadow(views[v], p.x, p.y, level_zero_kept);
    }
}

void draw_effects_pass(int layer) {
    View views[2];
    const int n = current_views(views);
    const bool lights = options.lights != 0;
    for (int i = 0; i < kMaxEffects; ++i) {
        const Effect& e = effects[i];
        // The range test comes first because the type indexes both effect_types and kEffectLooks
        // below.
        if (!e.active || e.type < 0 || e.type >= kEffectTypeCount) continue;
        const EffectType& type = effect_types[e.type];
        if (type.layer != layer) continue;
        const EffectLook& look = kEffectLooks[e.type];
        // This corner serves only the on_view test for the light. That test uses a size of 25 for
        // all types, the largest in kEffectLooks.
        const int left = static_cast<int>(e.x - static_cast<float>(look.w / 2));
        const int top = static_cast<int>(e.y - static_cast<float>(look.h / 2));
        // A type with no frame time counts as 1 tick per frame, which avoids a division by zero.
        const int ticks = type.ticksPerFrame > 0 ? type.ticksPerFrame : 1;
        // An effect that outlives its strip holds the last frame: with 3 ticks per frame, age 10
        // shows frame 3, and in a strip of 4 it stays there.
        const int frame = clampi(e.age / ticks, 0, look.strip - 1);
        // Frames lie one pixel apart, and 321 skips one row and one column of border. Frame 2 of
        // the impact puff: 52 + 2 * 13 + 321 = 399, which is row 1, column 79.
        const int offset = look.by * kSheetStride + look.bx + frame * (look.w + 1) + 321;
        // With lights on, fire is shown by its light alone.
        const bool draw_picture = !(e.type == kEffectFire && lights);
        for (int v = 0; v < n; ++v) {
            const View& view = views[v];
            // The effect's position is its centre: the light is stamped right here, while the
            // picture is moved back by half its size.
            const int sx = static_cast<int>(e.x - view.camX) + view.ox;
            const int sy = static_cast<int>(e.y - view.camY);
            // Only the light asks whether the effect is on view; the frame is drawn and clipped, so
            // one that just leaves the view still shows its last column or row.
            if (lights && on_view(view, left, top, 25) && look.lightSize >= 0 &&
                e.lightTable >= 0 && e.lightTable < kLightTableCount)
                stamp_light_in_view(view, light_tables[e.lightTable], sx, sy, look.lightSize,
                                    effect_light_offset(e.type, e.age));
            // Has to stay below the light, or fire would show nothing at all with lights on.
            if (!draw_picture) continue;
            if (look.blended)
                draw_sprite_blended(sx - look.w / 2, sy - look.h / 2, look.w, look.h, effects_sheet,
                                    kSheetStride, offset, view.viewport);
            else
                draw_sprite(sx - look.w / 2, sy - look.h / 2, look.w, look.h, effects_sheet,
                            kSheetStride, offset, view.viewport);
        }
    }
}

void draw_projectiles_pass() {
    View views[2];
    const int n = current_views(views);
    for (int i = 0; i < kMaxBullets; ++i) {
        const Bullet& b = bullets[i];
        if (!b.active || b.type < 0 || b.type >= kBulletTypeCount) continue;
        const BulletType& t = bullet_types[b.type];
        for (int v = 0; v < n; ++v) {
            const View& view = views[v];
            // Unlike an effect, a bullet off the view loses its light and its picture together.
            if (!on_view(view, static_cast<int>(b.x), static_cast<int>(b.y), 20)) continue;
            // The light's last argument changes with age: growth 0.5, base 2 and age 3 give 3.5,
            // cut to 3. A table number out of range means no light.
            if (t.lightTable >= 0 && t.lightTable < kLightTableCount)
                stamp_light_in_view(view, light_tables[t.lightTable],
                                    static_cast<int>(b.x - view.camX) + view.ox,
                                    static_cast<int>(b.y - view.camY), t.lightSize,
                                    static_cast<int>(static_cast<float>(b.age) * t.lightGrowth +
                                                     static_cast<float>(t.lightBase)));
            // A bullet type may have no picture and show only its light. Otherwise half the size
            // is taken off, so the position is the picture's centre.
            if (t.sprite)
                draw_sprite(
                    static_cast<int>(b.x - static_cast<float>(t.spriteWidth / 2) - view.camX) +
                        view.ox,
                    static_cast<int>(b.y - static_cast<float>(t.spriteHeight / 2) - view.camY),
                    t.spriteWidth, t.spriteHeight, t.sprite, t.spriteStride, t.spriteOffset,
                    view.viewport);
        }
    }
}

void draw_body_parts_pass() {
    View views[2];
    const int n = current_views(views);
    for (int i = 0; i < kMaxBodyParts; ++i) {
        const BodyPart& b = body_parts[i];
        if (!b.active) continue;
        // The 15 kinds stand in one row, 21 pixels apart. Kind 14 starts at column 294 and ends at
        // 313, still inside the 320-wide sheet, so a higher number must not get through.
        const int kind = clampi(b.kind, 0, 14);
        for (int v = 0; v < n; ++v) {
            const View& view = views[v];
            if (!on_view(view, static_cast<int>(b.x), static_cast<int>(b.y), 20)) continue;
            draw_sprite(static_cast<int>(b.x - view.camX) + view.ox,
                        static_cast<int>(b.y - view.camY), 20, 20, bodyparts_sheet, kSheetStride,
                        kind * 21, view.viewport);
        }
    }
}

void draw_items_pass() {
    View views[2];
    const int n = current_views(views);
    const bool lights = options.lights != 0;
    for (int i = 0; i < kMaxItems; ++i) {
        const Item& it = items[i];
        // A crate with flight distance left is not drawn by this pass.
        if (!it.active || it.flyDistance != 0) continue;
        // Three pictures stand side by side with no gap, so the kind times the item size is the
        // source column.
        const int kind = clampi(it.kind, 0, 2);
        for (int v = 0; v < n; ++v) {
            const View& view = views[v];
            if (!on_view(view, it.x, it.y, kItemSize)) continue;
            const int sx = it.x - view.camX + view.ox;
            const int sy = it.y - view.camY;
            if (lights) stamp_light_in_view(view, light_tables[0], sx + 7, sy + 7, 4, 2);
            draw_sprite(sx, sy, kItemSize, kItemSize, crates_sheet, kSheetStride, kind * kItemSize,
                        view.viewport);
        }
    }
}

void draw_aim_lines_pass() {
    const int k = frame_phases.aim_counter;
    View views[2];
    const int n = current_views(views);
    for (int v = 0; v < n; ++v) {
        const View& view = views[v];
        // Each view shows the line of its own player only, so in a split screen neither half
        // reveals the other's aim.
        const Player& p = players[view.player];
        if (p.deadCount != 0 || !p.hasTargetSystem) continue;
        // The range is tested before shows_aim_line, which uses the weapon number as an index.
        if (p.weapon < 0 || p.weapon >= kWeaponCount || !shows_aim_line(p.weapon)) continue;
        const BulletType& t = weapon_bullet(p.weapon);
        // Speed times range is how far the bullet can travel, and the loop below takes that many
        // steps of one pixel: speed 10 and range 30 give 300.
        const int length = t.speed * t.range;
        // The remainder of a negative number is negative in C++, so 360 is added and the remainder
        // taken again: -90 becomes 270 and 400 becomes 40, both valid table indexes.
        const int a = ((p.dirAngle % 360) + 360) % 360;
        const float sx = sine_table[a];
        const float sy = cosine_table[a];
        // The line starts 10 pixels out from the point 14 pixels inside the figure's corner, along
        // the direction of aim.
        float px = p.x + 14.0f + 10.0f * sx;
        float py = p.y + 14.0f + 10.0f * sy;
        // Every second count moves the dots one pixel outwards: at k = 5 they sit at steps 2, 8
        // and 14, at k = 6 at steps 3, 9 and 15.
        const int phase = k / 2;
        int i = 0;
        for (; i < length; ++i) {
            // Dots are written straight into the screen buffer with no clipping primitive in
            // between, so the view's bounds must be tested before the write.
            const float dx = px - static_cast<float>(view.camX);
            const float dy = py - static_cast<float>(view.camY);
            if (dx < 0 || dx >= static_cast<float>(view.width) || (view.ox != 0 && dx == 0) ||
                dy < 0 || dy >= 200)
                break;
            if (block_type_at(px, py) != 0) break;
            // Comparing with 0 works for negative differences too: step 2 with phase 8 gives -6,
            // still a multiple of 6.
            if ((i - phase) % 6 == 0)
                screen_buffer[static_cast<int>(dy) * kScreenWidth + static_cast<int>(dx) +
                              view.ox] = kAimDotColour;
            px += sx;
            py += sy;
        }
        // The mark appears where the bullet's reach ends or where a type 1 block stands, the map's
        // outside included. Other block types stop the line without a mark. The 3 pixels taken off
        // shift the picture up and left so that it surrounds the end point.
        if (i == length || block_type_at(px, py) == 1)
            draw_sprite(static_cast<int>(px - 3.0f - static_cast<float>(view.camX)) + view.ox,
                        static_cast<int>(py - 3.0f - static_cast<float>(view.camY)),
                        kTargetMarkSize, kTargetMarkSize, target_sheet, kTargetMarkSize, 0,
                        view.viewport);
    }
}
