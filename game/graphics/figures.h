// Everything that moves, drawn over the floor: players and enemies (28 x 28 figures in 32 facing
// directions), effects with their lights, projectiles, body parts, crates and the aiming lines.
#pragma once

constexpr int kFigureSize = 28;
constexpr int kFigureCell = 29;
constexpr int kFigureSheetStride = 928;
constexpr int kPlayerSheetRows = 23;
constexpr int kEnemySheetRows = 8;
constexpr int kFacingDirections = 32;
constexpr int kTargetMarkSize = 7;
constexpr int kAimDotColour = 144;

// Source offset of the figure for direction column k and animation row r in a figure sheet: cells
// of kFigureCell pixels, each figure one pixel in from its cell's top-left corner.
constexpr int figure_offset(int column, int row) {
    return row * kFigureCell * kFigureSheetStride + column * kFigureCell + kFigureSheetStride + 1;
}
static_assert(figure_offset(1, 1) == 26912 + 29 + 929);

void draw_player_sprite(int x, int y, int column, int row, int viewport, int colour_base);
// which 0: bodies of dead players; 1: living players.
void draw_players_pass(int which);
// Living enemies, in the directions the frame set before this pass.
void draw_enemies_pass();
void draw_figure_shadows_pass();
void draw_effects_pass(int layer);
void draw_projectiles_pass();
void draw_body_parts_pass();
void draw_items_pass();
void draw_aim_lines_pass();
