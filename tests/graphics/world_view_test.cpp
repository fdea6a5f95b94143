#include "game/graphics/draw.h"
#include "game/graphics/figures.h"
#include "game/graphics/map_draw.h"
#include "game/graphics/status.h"
#include "game/graphics/views.h"

#include <algorithm>

#include "tests/graphics/graphics_fixture.h"

namespace {

// Floor tiles carry their tile number + 1 in every pixel, wall tiles 100 + n, dark floor 208 + n.
void paint_sheets() {
    for (int n = 0; n < 160; ++n)
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 20; ++c) {
                const int at = tile_offset(n) + r * 320 + c;
                floor_sheet[at] = static_cast<uint8_t>(n + 1);
                wall_sheet[at] = static_cast<uint8_t>(100 + n);
                dark_floor[at] = static_cast<uint8_t>(208 + n % 16);
            }
}

class WorldView : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        paint_sheets();
        make_level(40, 30);
        // Number the floor tiles so a cell's pixel tells which block it is: tile = column % 50.
        for (int r = 1; r < 29; ++r)
            for (int c = 1; c < 39; ++c) block(c, r).tile = c;
        vis.assign(40 * 30, 0);
        vis2.assign(40 * 30, 0);
        players[0].visibility = vis.data();
        players[1].visibility = vis2.data();
    }
    std::vector<uint8_t> vis, vis2;
};

TEST_F(WorldView, FloorGridAtAnOddCamera) {
    options.darkness = 0;
    players[0].camX = 25;
    players[0].camY = 47;
    draw_floor_pass();
    // Camera (25, 47): first block (1, 2) drawn at (-5, -7); block (2, 2) starts at x = 15.
    EXPECT_EQ(px(0, 0), 2);  // tile 1 of block (1, 2)
    EXPECT_EQ(px(14, 12), 2);
    EXPECT_EQ(px(15, 0), 3);   // block (2, 2)
    EXPECT_EQ(px(15, 13), 3);  // next row: block (2, 3) also tile 2
    EXPECT_EQ(px(319, 199), 17 + 1);
    // Camera (0, 0): the border wall is not floor, so the floor pass leaves block (0, 0) alone.
    fill_screen(0);
    players[0].camX = 0;
    players[0].camY = 0;
    draw_floor_pass();
    draw_wall_pass();
    EXPECT_EQ(px(0, 0), 102);
    EXPECT_EQ(px(20, 20), 2);
}

TEST_F(WorldView, SplitScreenKeepsEachViewInItsHalf) {
    options.darkness = 0;
    game_state.two_players = true;
    game_state.player_count = 2;
    players[0].camX = 13;
    players[1].camX = 200;
    fill_screen(255);
    draw_floor_pass();
    draw_wall_pass();
    for (int y = 0; y < 200; ++y) EXPECT_EQ(px(160, y), 0);
    // Left view: world x 13 + 159 = 172 is block 8; right view column 161 is world 201, block 10.
    EXPECT_EQ(px(159, 30), 8 + 1);
    EXPECT_EQ(px(161, 30), 10 + 1);
    EXPECT_EQ(px(319, 30), 17 + 1);  // world 359
}

TEST_F(WorldView, DarknessCoversUnseenFloorButNeverWalls) {
    options.darkness = 1;
    players[0].camX = 0;
    players[0].camY = 0;
    vis[1 * 40 + 1] = 1;  // only block (1, 1) is seen
    fill_screen(255);
    draw_floor_pass();
    EXPECT_EQ(px(25, 25), 2);    // seen floor drawn
    EXPECT_EQ(px(45, 25), 255);  // unseen floor skipped by the floor pass
    draw_wall_pass();
    draw_darkness_pass();
    EXPECT_EQ(px(25, 25), 2);
    EXPECT_EQ(px(45, 25), 208 + 2);  // dark copy of block (2, 1)'s tile
    EXPECT_EQ(px(5, 5), 102);        // wall stays
    EXPECT_EQ(px(5, 45), 102);
}

TEST_F(WorldView, WallShadowsOnlyWhereSeen) {
    options.darkness = 1;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            shadows_sheet[r * 320 + c] = 4;  // shadow tile 0: level 4 all over
    for (int b = 0; b < 256; ++b) shade_table[b * 16 + 4] = static_cast<uint8_t>(b ^ 0x80);
    block(1, 1).shadow = 1;
    block(2, 1).shadow = 1;
    block(0, 1).shadow = 1;  // a wall with a shadow number
    vis[1 * 40 + 1] = 1;
    players[0].camX = 0;
    players[0].camY = 0;
    fill_screen(0);
    draw_floor_pass();
    draw_wall_pass();
    draw_wall_shadow_pass();
    EXPECT_EQ(px(25, 25), 2 ^ 0x80);   // seen floor: shadowed
    EXPECT_EQ(px(45, 25), 0);          // unseen floor: no shadow
    EXPECT_EQ(px(5, 25), 102 ^ 0x80);  // a wall's shadow shows regardless
    options.darkness = 0;
    fill_screen(0);
    draw_wall_shadow_pass();
    EXPECT_EQ(px(45, 25), 0x80);  // without darkness every shadow shows
}

TEST_F(WorldView, LightsOnBlocksTheDarknessCoversLeaveTheFramesPixelsAsTheyWere) {
    // A screen lit everywhere and then darkened must equal one lit only where the darkness leaves
    // the blocks visible: odd cameras, both layouts, lights straddling block edges and the map's
    // own edge (world coordinates below 0).
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l) light_tables[1][b * 16 + l] = static_cast<uint8_t>(b + l);
    options.darkness = 1;
    for (int i = 0; i < 40 * 30; ++i) {
        vis[i] = (i * 7) % 3 == 0;
        vis2[i] = (i * 5) % 4 == 0;
    }
    struct Light {
        int wx, wy, k, offset;
    };
    const Light lights[] = {{50, 50, 9, 0},  {-5, 30, 9, 3},  {101, 119, 4, -2},
                            {250, 10, 7, 1}, {170, 90, 0, 0}, {399, 299, 9, 2}};
    std::vector<uint8_t> expected(kScreenBytes);
    for (int two = 0; two < 2; ++two) {
        game_state.two_players = two;
        game_state.player_count = two + 1;
        players[0].camX = 7;
        players[0].camY = 13;
        players[1].camX = 141;
        players[1].camY = 3;
        View views[2];
        const int n = current_views(views);
        for (int lit_in_view = 0; lit_in_view < 2; ++lit_in_view) {
            for (int i = 0; i < kScreenBytes; ++i) screen_buffer[i] = static_cast<uint8_t>(i % 61);
            for (const Light& light : lights)
                for (int v = 0; v < n; ++v) {
                    const int sx = light.wx - views[v].camX + views[v].ox;
                    const int sy = light.wy - views[v].camY;
                    if (lit_in_view)
                        stamp_light_in_view(views[v], light_tables[1], sx, sy, light.k,
                                            light.offset);
                    else
                        stamp_light(light_tables[1], sx, sy, light.k, light.offset,
                                    views[v].viewport);
                }
            draw_darkness_pass();
            if (!lit_in_view) {
                std::memcpy(expected.data(), screen_buffer, kScreenBytes);
                continue;
            }
            EXPECT_EQ(0, std::memcmp(expected.data(), screen_buffer, kScreenBytes))
                << "two players " << two;
        }
    }
    // Blocks the darkness covers are left unlit; seen ones are lit.
    game_state.two_players = false;
    players[0].camX = 0;
    players[0].camY = 0;
    std::fill(vis.begin(), vis.end(), 0);
    vis[2 * 40 + 2] = 1;
    fill_screen(50);
    View view;
    current_views(&view);
    stamp_light_in_view(view, light_tables[1], 40, 50, 9, 0);
    EXPECT_EQ(px(40, 50), 50 + 15);  // block (2, 2): seen
    EXPECT_EQ(px(39, 50), 50);       // block (1, 2): covered later
    EXPECT_EQ(px(40, 39), 50);       // block (2, 1)
    options.darkness = 0;
    stamp_light_in_view(view, light_tables[1], 40, 50, 9, 0);
    EXPECT_EQ(px(39, 50), 50 + 15);  // no darkness pass: lit like any light
}

TEST_F(WorldView, FigureShadowsOnBlocksTheDarknessCoversLeaveTheFramesPixelsAsTheyWere) {
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            shadows_sheet[r * 320 + kShadowBlob * 20 + c] = 1 + (r + c) % 9;
    for (int b = 0; b < 256; ++b)
        for (int l = 1; l < 16; ++l) shade_table[b * 16 + l] = static_cast<uint8_t>(b / 2 + l);
    options.darkness = 1;
    players[0].camX = 9;
    players[0].camY = 4;
    for (int i = 0; i < 40 * 30; ++i) vis[i] = (i * 7) % 3 == 0;
    // Blobs straddling block corners, one half off the screen's left edge.
    const float spots[][2] = {{40, 40}, {52.5f, 61}, {0, 100}, {130, 5}, {301, 170}};
    enemy_count = 0;
    for (const auto& spot : spots) {
        Enemy& e = enemies[enemy_count++];
        e = Enemy{};
        e.x = spot[0];
        e.y = spot[1];
    }
    players[0].deadCount = 1;  // only the enemies cast shadows
    // The pixels the shadows change before the darkness pass: fewer when the covered blocks are
    // left alone, the same picture after it.
    auto changed = [] {
        int n = 0;
        for (int i = 0; i < kScreenBytes; ++i) n += screen_buffer[i] != i % 83;
        return n;
    };
    for (int i = 0; i < kScreenBytes; ++i) screen_buffer[i] = static_cast<uint8_t>(i % 83);
    for (const auto& spot : spots)
        draw_shadow_tile(static_cast<int>(spot[0] - 9) - 1, static_cast<int>(spot[1] - 4) + 7,
                         kShadowBlob, kViewWhole);
    const int shaded_everywhere = changed();
    draw_darkness_pass();
    const std::vector<uint8_t> expected(screen_buffer, screen_buffer + kScreenBytes);
    for (int i = 0; i < kScreenBytes; ++i) screen_buffer[i] = static_cast<uint8_t>(i % 83);
    draw_figure_shadows_pass();
    const int shaded_in_sight = changed();
    draw_darkness_pass();
    EXPECT_EQ(0, std::memcmp(expected.data(), screen_buffer, kScreenBytes));
    EXPECT_GT(shaded_in_sight, 0);
    EXPECT_LT(shaded_in_sight, shaded_everywhere);
}

TEST_F(WorldView, AimLineEndsAtTheWallWithItsMark) {
    players[0].hasTargetSystem = 1;
    players[0].weapon = kWeaponPistol;
    players[0].dirAngle = 90;  // facing right
    players[0].x = 100;
    players[0].y = 100;
    block(8, 5).type = 1;  // wall from world x 160
    target_sheet[3 * 7 + 3] = 77;
    players[0].camX = 0;
    players[0].camY = 0;
    fill_screen(1);
    run_frame_stage(FrameStage::BeforeAimLines);
    draw_aim_lines_pass();  // counter 1: phase 0, dots at i = 0, 6, 12 ...
    const int y = 114;
    EXPECT_EQ(px(124, y), kAimDotColour);  // p starts at 100 + 14 + 10
    EXPECT_EQ(px(125, y), 1);
    EXPECT_EQ(px(130, y), kAimDotColour);
    EXPECT_EQ(px(166, y), 1);  // no dots beyond the wall
    // The walk stops at x = 160 on the wall; the mark's centre pixel sits there.
    EXPECT_EQ(px(160, y), 77);

    // Open floor beyond the view: the line runs to the edge and no mark is drawn.
    block(8, 5).type = 0;
    fill_screen(1);
    players[0].x = 250;
    run_frame_stage(FrameStage::BeforeAimLines);
    run_frame_stage(FrameStage::BeforeAimLines);
    draw_aim_lines_pass();  // counter 3: phase 1, dots at i = 1, 7, ...
    bool mark = false;
    for (int i = 0; i < kScreenBytes; ++i) mark |= screen_buffer[i] == 77;
    EXPECT_FALSE(mark);
    EXPECT_EQ(px(275, y), kAimDotColour);
    EXPECT_EQ(px(317, y), kAimDotColour);  // 274 + 43: the last dot inside the view
}

TEST_F(WorldView, EnergyBarsHurtFlashAndMap) {
    players[0].energy = 7;
    players[0].baseEnergy = 100;
    draw_energy_bars();
    EXPECT_EQ(px(3, 195), 239);
    EXPECT_EQ(px(4, 196), static_cast<int>(239.0f - 1.0f / (100 * 0.2f / 15)));
    EXPECT_EQ(px(5, 195), 0);
    fill_screen(0);
    players[0].energy = 100;
    draw_energy_bars();
    EXPECT_EQ(px(22, 195), 224);  // the far end of the ramp
    EXPECT_EQ(px(23, 195), 0);
    fill_screen(0);
    players[0].energy = 0;
    draw_energy_bars();
    EXPECT_EQ(px(3, 195), 0);

    players[0].hurtFlash = 1;
    draw_hurt_flash();
    EXPECT_EQ(px(0, 0), 62);
    EXPECT_EQ(px(319, 100), 62);
    EXPECT_EQ(px(100, 199), 62);
    fill_screen(0);
    game_state.two_players = true;
    game_state.player_count = 2;
    players[0].hurtFlash = 0;
    players[1].hurtFlash = 3;
    draw_hurt_flash();
    EXPECT_EQ(px(161, 50), 60);
    EXPECT_EQ(px(159, 50), 0);

    // Map: 64 x 40 in the one-player layout occupies columns 256..319, rows 0..39.
    game_state.two_players = false;
    game_state.player_count = 1;
    make_level(64, 40);
    for (int b = 0; b < 256; ++b) shade_table[b * 16 + 15] = 200;
    fill_screen(5);
    players[0].x = 100 - 15;
    players[0].y = 60 - 15;
    players[0].colour = 48;
    enemy_count = 2;
    enemies[0].x = 185;
    enemies[0].y = 185;
    enemies[1].x = 385;
    enemies[1].y = 385;
    enemies[1].dead = 1;
    draw_level_map();
    EXPECT_EQ(px(256, 0), kMapWallColour);
    EXPECT_EQ(px(319, 39), kMapWallColour);
    EXPECT_EQ(px(255, 0), 5);
    EXPECT_EQ(px(256, 40), 5);
    EXPECT_EQ(px(257, 1), 200);
    EXPECT_EQ(px(256 + 5, 3), 48);
    EXPECT_EQ(px(256 + 10, 10), 200);  // living enemy hidden without -M
    EXPECT_EQ(px(256 + 20, 20), kMapDeadEnemyColour);
    command_line.map_shows_enemies = 1;
    draw_level_map();
    EXPECT_EQ(px(256 + 10, 10), kMapEnemyColour);
    // Two players: centred.
    game_state.two_players = true;
    fill_screen(5);
    draw_level_map();
    EXPECT_EQ(px(128, 80), kMapWallColour);
    EXPECT_EQ(px(127, 80), 5);
}

TEST_F(WorldView, DarkenPanelAndFrames) {
    std::memset(picture_buffer, 3, kScreenBytes);
    picture_buffer[10 * 320 + 10] = 63;
    darken_panel(10, 10, 20, 20, 5);
    EXPECT_EQ(picture_buffer[10 * 320 + 10], 63);  // border, limited
    EXPECT_EQ(picture_buffer[19 * 320 + 15], 4);
    EXPECT_EQ(picture_buffer[15 * 320 + 15], 0);
    EXPECT_EQ(picture_buffer[20 * 320 + 15], 3);
    draw_frame_rect(30, 30, 30, 40, 9);
    EXPECT_EQ(px(30, 30), 9);
    EXPECT_EQ(px(30, 35), 9);
    EXPECT_EQ(px(30, 40), 9);
    EXPECT_EQ(px(31, 35), 0);
}

TEST_F(WorldView, EachKindHasItsOnViewMarginAndSheetCell) {
    // Each sheet's picture is a solid block of a value that names it.
    for (int i = 0; i < kCratesSheetBytes; ++i) crates_sheet[i] = (i % 320) / 14 == 1 ? 31 : 0;
    for (int i = 0; i < kBodypartsSheetBytes; ++i)
        bodyparts_sheet[i] = (i % 320) / 21 == 13 && (i % 320) % 21 < 20 ? 32 : 0;
    for (int i = 0; i < kEnemySheetBytes; ++i) enemy_sheets[4][i] = 33;
    options.lights = 0;
    options.darkness = 0;
    players[0].camX = 100;
    players[0].camY = 50;
    struct Case {
        int left;  // trunc(x) - camX
        bool drawn;
    };
    // Items use 14, body parts 20, figures 28: at -margin the object is skipped, one pixel in it
    // shows.
    const int margins[3] = {14, 20, 28};
    for (int kind = 0; kind < 3; ++kind) {
        const int m = margins[kind];
        const Case cases[] = {{-m, false}, {-m + 1, true}, {319, true}, {320, false}};
        for (const Case& c : cases) {
            fill_screen(0);
            clear_items();
            clear_body_parts();
            enemy_count = 0;
            const int wx = 100 + c.left;
            if (kind == 0) {
                items[0].active = 1;
                items[0].kind = 1;
                items[0].x = wx;
                items[0].y = 60;
                draw_items_pass();
            } else if (kind == 1) {
                body_parts[0].active = 1;
                body_parts[0].kind = 13;
                body_parts[0].x = static_cast<float>(wx);
                body_parts[0].y = 60;
                draw_body_parts_pass();
            } else {
                enemy_count = 1;
                enemies[0] = Enemy{};
                enemies[0].type = 4;
                enemies[0].x = static_cast<float>(wx);
                enemies[0].y = 60;
                draw_enemies_pass();
            }
            int lit = 0;
            for (int i = 0; i < kScreenBytes; ++i) lit += screen_buffer[i] != 0;
            const int size = kind == 0 ? 14 : (kind == 1 ? 20 : 28);
            const int visible = c.left < 0 ? size + c.left : (c.left < 320 ? 320 - c.left : 0);
            const int expected_cols = visible < size ? visible : size;
            EXPECT_EQ(lit, c.drawn ? expected_cols * size : 0)
                << "kind " << kind << " left " << c.left;
            if (c.drawn && c.left >= 0) {
                EXPECT_EQ(px(c.left, 10), 31 + kind);
            }
        }
    }
}

// An effect is on view by truncate(x - w / 2), but drawn at truncate(x - camX) - w / 2: a fire
// half a pixel further out than the margin is off view and still shows its last column (or row).
TEST_F(WorldView, AnEffectJustOffViewStillShowsItsEdge) {
    // Frame 0 of fire, 25 x 25 at (1, 14): its last column and its bottom row marked.
    effects_sheet[(14 + 12) * 320 + 1 + 24] = 66;
    effects_sheet[(14 + 24) * 320 + 1 + 12] = 67;
    options.lights = 0;
    players[0].camX = 100;
    players[0].camY = 50;
    struct Case {
        float x, y;
        int screen_x, screen_y;  // where the marked pixel lands
        uint8_t colour;
    } cases[] = {
        {100 - 12.5f, 150, 0, 100, 66},  // left of the view: truncate(75.5) = camX - 25
        {200, 50 - 12.5f, 100, 0, 67},   // above it: truncate(25.5) = camY - 25
    };
    for (const Case& c : cases) {
        fill_screen(2);
        clear_effects();
        effects[0] = Effect{};
        effects[0].active = 1;
        effects[0].type = kEffectFire;
        effects[0].x = c.x;
        effects[0].y = c.y;
        effects[0].lightTable = 3;
        draw_effects_pass(1);
        EXPECT_EQ(px(c.screen_x, c.screen_y), c.colour) << c.x << ", " << c.y;
    }
}

TEST_F(WorldView, EffectsAndProjectilesWithLights) {
    // Fire with lights on shows only its light; with lights off its picture. The floor is seen:
    // on unseen floor the darkness pass would cover the light.
    std::fill(vis.begin(), vis.end(), 1);
    for (int b = 0; b < 256; ++b)
        for (int l = 0; l < 16; ++l)
            light_tables[3][b * 16 + l] = static_cast<uint8_t>(l == 0 ? b : 120 + l);
    // Frame 0 of fire: its centre pixel (12, 12) in the strip at (1, 14).
    effects_sheet[(14 + 12) * 320 + 1 + 12] = 66;
    effects[0] = Effect{};
    effects[0].active = 1;
    effects[0].type = kEffectFire;
    effects[0].x = 100;
    effects[0].y = 100;
    effects[0].lightTable = 3;
    options.lights = 1;
    fill_screen(2);
    draw_effects_pass(1);
    EXPECT_EQ(px(100, 100), 120 + 15);  // level 15 + offset 5, limited
    options.lights = 0;
    fill_screen(2);
    draw_effects_pass(1);
    EXPECT_EQ(px(100, 100), 66);
    EXPECT_EQ(px(101, 100), 2);
    draw_effects_pass(0);  // fire is not of the lower layer
    EXPECT_EQ(px(100, 100), 66);

    // A bullet type without a sprite but with a light still lights its surroundings.
    clear_effects();
    bullet_types[kBullet9mm].sprite = nullptr;
    bullet_types[kBullet9mm].lightTable = 3;
    bullet_types[kBullet9mm].lightSize = 0;
    bullet_types[kBullet9mm].lightBase = 0;
    bullet_types[kBullet9mm].lightGrowth = 0;
    bullets[0] = Bullet{};
    bullets[0].active = 1;
    bullets[0].type = kBullet9mm;
    bullets[0].x = 60.7f;
    bullets[0].y = 40.2f;
    fill_screen(2);
    draw_projectiles_pass();
    EXPECT_EQ(px(60, 40), 120 + 15);
    EXPECT_EQ(px(70, 40), 2);
}

}  // namespace
