/*
 * Checks the low-level drawing pixel by pixel: sprites, shadow tiles, player figures and lights. A
 * drawing test writes the sheet pixels or table entries it needs into the shared globals, fills
 * the screen where the background matters, draws, and reads pixels back with px, so the tables
 * must be set before the draw. The sweep over positions and viewports compares the whole screen
 * with reference_block instead of single pixels. The light map and enemy facing tests look at
 * prepared data and draw nothing.
 */
#include "game/graphics/draw.h"
#include "game/graphics/figures.h"

#include <algorithm>
#include <vector>
#include "tests/graphics/graphics_fixture.h"

namespace {

// A 7-wide, 1-high sprite whose column c has value 10 + c.
const uint8_t kStrip[7] = {10, 11, 12, 13, 14, 15, 16};

// One placement of the 7-pixel strip. With x 158 in the right view, column 3 lands on screen
// column 161, the first of that half, so columns 3 to 6 are expected.
struct ClipCase {
    int x, viewport;
    int first_col, last_col;  // sprite columns expected on screen; first > last: none
};

class Primitives : public GraphicsTest {};

TEST_F(Primitives, SpritesClipToTheirViewportAndNeverTouchTheDivider) {
    // The left half ends at column 159 and the right one starts at 161. Column 160 belongs to
    // neither, so a strip at 154 in the right view (154 to 160) and one at 160 in the left view
    // both show nothing.
    const ClipCase cases[] = {
        {-5, kViewWhole, 5, 6},  {318, kViewWhole, 0, 1}, {155, kViewLeft, 0, 4},
        {158, kViewRight, 3, 6}, {154, kViewRight, 7, 6}, {160, kViewLeft, 7, 6},
        {100, kViewRight, 7, 6}, {200, kViewLeft, 7, 6},  {320, kViewWhole, 7, 6},
    };
    for (const ClipCase& c : cases) {
        fill_screen(0);
        draw_sprite(c.x, 50, 7, 1, kStrip, 7, 0, c.viewport);
        for (int col = 0; col < 7; ++col) {
            const int sx = c.x + col;
            // Columns beyond the 320-pixel row have no pixel of their own to read back.
            if (sx < 0 || sx >= 320) continue;
            const bool drawn = col >= c.first_col && col <= c.last_col;
            EXPECT_EQ(px(sx, 50), drawn ? kStrip[col] : 0)
                << "x " << c.x << " viewport " << c.viewport << " col " << col;
        }
        // The strip loop sees column 160 only when the strip covers it; this looks at the divider
        // for each half-view case.
        if (c.viewport != kViewWhole) {
            EXPECT_EQ(px(160, 50), 0) << "x " << c.x;
        }
    }
}

TEST_F(Primitives, RecolouredSpritesMoveOnlyTheRampAtEveryWidth) {
    // Widths that take each path of a row (bytes, 8-pixel and 16-pixel chunks with their tails);
    // a ramp base near 255 wraps around.
    const int widths[] = {5, 12, 28};
    // With base 250 the ramp wraps: 80 becomes 250, 87 becomes 257 - 256 = 1 and 95 becomes 9.
    const int bases[] = {48, 144, 250};
    uint8_t sprite[28];
    for (int i = 0; i < 28; ++i) {
        // 79 and 96 lie just outside the ramp 80..95 and must stay as they are; 0 is transparent.
        // Seven values repeating against chunks of 8 and 16 put different ones at the chunk
        // borders.
        const uint8_t values[] = {0, 79, 80, 87, 95, 96, 255};
        sprite[i] = values[i % 7];
    }
    for (const int w : widths)
        for (const int base : bases) {
            fill_screen(7);
            draw_sprite_recoloured(100, 30, w, 1, sprite, 28, 0, kViewWhole, base);
            for (int i = 0; i < w; ++i) {
                const int v = sprite[i];
                const int expected = v == 0 ? 7 : (v >= 80 && v <= 95 ? (base + v - 80) % 256 : v);
                EXPECT_EQ(px(100 + i, 30), expected)
                    << "width " << w << " base " << base << " i " << i;
            }
            // The neighbours keep the background. For widths 5 and 12 the sprite's row goes on
            // with 96 just past the width, so a chunk written too far would show here.
            EXPECT_EQ(px(100 + w, 30), 7);
            EXPECT_EQ(px(99, 30), 7);
        }
}

TEST_F(Primitives, RowsClipAtTopAndBottom) {
    uint8_t tall[5] = {1, 2, 3, 4, 5};
    // Rows 0 and 1 fall above the screen, so screen row 0 shows the third value, 3.
    draw_sprite(10, -2, 1, 5, tall, 1, 0, kViewWhole);
    EXPECT_EQ(px(10, 0), 3);
    EXPECT_EQ(px(10, 2), 5);
    // Only rows 0 to 2 fit on 197..199; the values 4 and 5 are cut off.
    draw_sprite(20, 197, 1, 5, tall, 1, 0, kViewWhole);
    EXPECT_EQ(px(20, 197), 1);
    EXPECT_EQ(px(20, 199), 3);
}

TEST_F(Primitives, ZeroIsTransparentAndBlendingUsesTheTable) {
    const uint8_t sprite[3] = {0, 7, 9};
    fill_screen(40);
    // The blend table is indexed by sprite colour * 256 + the screen colour below it, here 7 over
    // 40.
    blend_table[7 * 256 + 40] = 99;
    blend_table[9 * 256 + 40] = 98;
    draw_sprite_blended(0, 0, 3, 1, sprite, 3, 0, kViewWhole);
    EXPECT_EQ(px(0, 0), 40);
    EXPECT_EQ(px(1, 0), 99);
    EXPECT_EQ(px(2, 0), 98);
    draw_sprite(0, 1, 3, 1, sprite, 3, 0, kViewWhole);
    EXPECT_EQ(px(0, 1), 40);
    EXPECT_EQ(px(1, 1), 7);
}

TEST_F(Primitives, ShadowTilesShadeThroughTheTable) {
    shadows_sheet[2 * 20 + 3 * 320 + 4] = 5;  // tile 2, row 3, column 4
    fill_screen(30);
    // The shade table puts the screen colour first: colour * 16 + shadow level, so 30 under level
    // 5 is entry 485.
    shade_table[30 * 16 + 5] = 77;
    draw_shadow_tile(100, 50, 2, kViewWhole);
    EXPECT_EQ(px(104, 53), 77);
    EXPECT_EQ(px(105, 53), 30);
}

// The pixel-by-pixel rule, for comparison with the primitives' faster walks: every non-zero
// source pixel of the clipped block goes through `pixel`.
template <typename Pixel>
void reference_block(std::vector<uint8_t>& screen, int x, int y, int w, int h,
                     const uint8_t* source, int stride, int viewport, Pixel pixel) {
    // The bounds come from the game's own clip_block, so the comparison is about the walk over the
    // pixels; the limits themselves are pinned by the written-out columns of the first test. Rows
    // and columns are relative to the block, with row1 and col1 exclusive.
    const ClipRect c = clip_block(x, y, w, h, viewport);
    for (int r = c.row0; r < c.row1; ++r)
        for (int col = c.col0; col < c.col1; ++col) {
            const uint8_t v = source[r * stride + col];
            uint8_t& b = screen[(y + r) * 320 + x + col];
            if (v) b = pixel(v, b);
        }
}

// Shadow tiles with ragged rows, holes and empty rows, and sprites of every width up to 40,
// clipped at each screen edge and by both halves: the same pixels as the rule.
TEST_F(Primitives, ShadowsAndSpritesMatchThePixelRuleWhereverClipped) {
    std::vector<uint8_t> sheet(40 * 40);
    uint32_t seed = 12345;
    // A fixed seed makes each run draw the same sheets. The 32-bit product wraps, and the shift
    // drops the low bits, which vary least in such a generator.
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 320; ++c)
            shadows_sheet[r * 320 + c] = next() % 3 == 0 ? 0 : static_cast<uint8_t>(next());
    for (int c = 0; c < 320; ++c) shadows_sheet[5 * 320 + c] = 0;  // an empty row in every tile
    for (uint8_t& v : sheet) v = next() % 4 == 0 ? 0 : static_cast<uint8_t>(next());
    for (int i = 0; i < 256 * 16; ++i) shade_table[i] = static_cast<uint8_t>(next());
    // For a 20-pixel tile, -25 and 320 are wholly off the screen, -19 and 319 leave one column,
    // 141 ends on the divider and 300 ends exactly at column 319.
    const int xs[] = {-25, -19, -7,  0,   3,   141, 150, 155, 159,
                      160, 161, 165, 290, 300, 305, 319, 320};
    const int ys[] = {-19, -3, 0, 90, 185, 199};
    const int viewports[] = {kViewWhole, kViewLeft, kViewRight};
    std::vector<uint8_t> expected(kScreenBytes);
    for (int viewport : viewports)
        for (int x : xs)
            for (int y : ys) {
                // Neighbouring pixels differ, and so do neighbouring rows (320 * 7 leaves 192
                // modulo 256), so shading the wrong pixel gives a visible difference.
                for (int i = 0; i < kScreenBytes; ++i)
                    screen_buffer[i] = static_cast<uint8_t>(i * 7);
                // The copy is taken before anything is drawn; then both screens get the tile first
                // and the sprite over it, in the same order.
                expected.assign(screen_buffer, screen_buffer + kScreenBytes);
                // The mask keeps the tile in 0..15 even for a negative sum: x -25, y -19 gives -4
                // & 15 = 12.
                const int tile = (x + y + 40) & 15;
                draw_shadow_tile(x, y, tile, viewport);
                // The sheet holds arbitrary bytes and only the low four bits are the level. A
                // value of 16 is therefore not transparent: it shades with level 0.
                reference_block(
                    expected, x, y, 20, 20, shadows_sheet + tile * 20, 320, viewport,
                    [](uint8_t v, uint8_t b) { return shade_table[b * 16 + (v & 15)]; });
                // The sum before the modulo is at least 37 (x -25, y -19), so it is never negative
                // and the width stays in 1..40, the sheet's stride.
                const int w = 1 + (x + 2 * y + 100) % 40;
                draw_sprite(x, y, w, 20, sheet.data(), 40, 0, viewport);
                reference_block(expected, x, y, w, 20, sheet.data(), 40, viewport,
                                [](uint8_t v, uint8_t) { return v; });
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(), screen_buffer))
                    << "x " << x << " y " << y << " viewport " << viewport << " width " << w;
            }
}

TEST_F(Primitives, LightMapLevels) {
    // The level falls with the truncated distance from the centre: 16 - 16 / 7 * d, truncated and
    // limited to 15. Distance 0 gives 16, limited to 15; distance 1 gives 13.7, so 13; distance 7
    // gives 0.
    const LightMap& m = light_maps[0];
    ASSERT_EQ(m.size, 15);
    auto at = [&](int di, int dj) { return m.levels[(7 + di) * 15 + 7 + dj]; };
    EXPECT_EQ(at(0, 0), 15);
    EXPECT_EQ(at(0, 1), 13);
    EXPECT_EQ(at(1, 1), 13);  // trunc(sqrt 2) = 1
    EXPECT_EQ(at(0, 7), 0);
    EXPECT_EQ(at(-7, 0), 0);
    EXPECT_EQ(at(3, 4), static_cast<int>(16.0f - 16.0f / 7.0f * 5.0f));
    for (int k = 0; k < kLightMapCount; ++k) EXPECT_EQ(light_maps[k].size, 15 + 5 * k);
}

TEST_F(Primitives, StampLightRaisesLevelsAndLeavesUnlitPixels) {
    uint8_t table[4096];
    // The table ignores the screen colour, so a lit pixel reads as 100 + its level and cannot be
    // mistaken for the background 5.
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l) table[b * 16 + l] = static_cast<uint8_t>(100 + l);
    fill_screen(5);
    stamp_light(table, 50, 50, 0, 0, kViewWhole);
    EXPECT_EQ(px(50, 50), 115);
    EXPECT_EQ(px(51, 50), 113);
    EXPECT_EQ(px(57, 50), 5);  // distance 7: map level 0, untouched
    fill_screen(5);
    // The offset pushes the levels below 0 and they stop at 0: the centre's 15 - 20 and the 2 at
    // distance 6 both give 100. Pixels whose map level is 0 are still skipped, whatever the
    // offset.
    stamp_light(table, 50, 50, 0, -20, kViewWhole);
    EXPECT_EQ(px(50, 50), 100);
    EXPECT_EQ(px(56, 50), 100);
    EXPECT_EQ(px(57, 50), 5);
    fill_screen(5);
    stamp_light(table, 50, 50, 0, 4, kViewWhole);
    EXPECT_EQ(px(50, 50), 115);  // limited to 15
    // A light whose centre lies 25 pixels left of the screen (size 60) still lights column 0.
    fill_screen(5);
    // Column 0 is 25 pixels from the centre, within the half size of 30; column 10 is 35 away and
    // stays dark.
    stamp_light(table, -25, 100, 9, 0, kViewWhole);
    EXPECT_NE(px(0, 100), 5);
    EXPECT_EQ(px(10, 100), 5);
}

TEST_F(Primitives, LevelLightsFlickerAndShowOnlyNearTheView) {
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l)
            light_tables[0][b * 16 + l] = static_cast<uint8_t>(l ? 100 + l : b);
    make_level(40, 30);
    options.darkness = 0;  // with it, the unseen floor would be covered and left unlit
    level.light_count = 1;
    level.level_lights[0] =
        LevelLight{200, 100, 0};  // size 15: centre level 15, distance 1 level 13
    players[0].camX = 100;
    players[0].camY = 0;
    // Flicker L = trunc(2.5 sin(phase) + 2): phase 90 gives 4, phase 270 gives trunc(-0.5) = 0.
    const std::pair<int, int> phases[] = {{0, 2}, {90, 4}, {270, 0}};
    // The flicker is added to the map level before the limit. At distance 1 that is 13 + 2 = 15,
    // 13 + 4 limited to 15, and 13 + 0 = 13.
    for (const auto& [phase, flicker] : phases) {
        frame_phases.light_phase = phase;
        fill_screen(5);
        draw_level_lights();
        EXPECT_EQ(px(100, 100), 115) << phase;
        EXPECT_EQ(px(101, 100), 100 + std::min(15, 13 + flicker)) << phase;
    }
    // Split screen: each view stamps the light with its own camera, the right one 160 further on.
    game_state.two_players = true;
    game_state.player_count = 2;
    players[0].camX = 100;
    players[1].camX = 0;
    players[1].camY = 0;
    frame_phases.light_phase = 270;
    fill_screen(5);
    draw_level_lights();
    EXPECT_EQ(px(100, 100), 115);  // left view: 200 - 100
    // Right view: x - 30 = 170 is not below camX + 160, so no stamp, though its square reaches 359.
    EXPECT_EQ(px(200 - 0 + 160 - 1, 100), 5);
    // Now the light lies 80 pixels into the right view, at screen column 240, and is stamped
    // there; its square ends well short of the divider.
    players[1].camX = 120;
    fill_screen(5);
    draw_level_lights();
    EXPECT_EQ(px(200 - 120 + 160, 100), 115);
    EXPECT_EQ(px(160, 100), 5);
}

TEST_F(Primitives, PlayerColoursMapToTheOwnRamp) {
    // Both ends of the ramp and the first value past it: with base 144, 95 becomes 159, 80 becomes
    // 144 and 96 is copied unchanged.
    player_sheet[figure_offset(3, 2)] = 95;
    player_sheet[figure_offset(3, 2) + 1] = 96;
    player_sheet[figure_offset(3, 2) + 2] = 80;
    draw_player_sprite(10, 10, 3, 2, kViewWhole, 144);
    EXPECT_EQ(px(10, 10), 159);
    EXPECT_EQ(px(11, 10), 96);
    EXPECT_EQ(px(12, 10), 144);
    draw_player_sprite(10, 40, 3, 2, kViewWhole, 48);
    EXPECT_EQ(px(10, 40), 63);
}

TEST_F(Primitives, EnemyFacingColumns) {
    make_level(30, 30);
    enemy_count = 3;
    // The columns fit steps of 11.25 degrees, truncated: 359 gives 31, 11 still gives 0 and 12
    // gives 1. The enemies are dead, and their column must be set all the same.
    const int angles[3] = {359, 11, 12};
    const int columns[3] = {31, 0, 1};
    for (int i = 0; i < 3; ++i) {
        enemies[i].angle = angles[i];
        enemies[i].dead = 1;
    }
    run_frame_stage(FrameStage::BeforeEnemies);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(enemies[i].dirIndex, columns[i]) << angles[i];
}

}  // namespace
