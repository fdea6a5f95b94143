// The small drawing operations outside the world: the in-play energy bars, hurt flash and level
// map, and the menus' darkened panels, frames, shop icons and animated cursor.
#pragma once

constexpr int kCursorFrames = 24;
constexpr int kMapWallColour = 16;
constexpr int kMapEnemyColour = 3;
constexpr int kMapDeadEnemyColour = 9;

// Darkens x1 <= x < x2, y1 <= y < y2 of the picture_buffer by amount and brightens its one-pixel
// border by 1, limited to 0..63.
void darken_panel(int x1, int y1, int x2, int y2, int amount);
// One-pixel outline with both corners inclusive, in the ScreenBuffer.
void draw_frame_rect(int x1, int y1, int x2, int y2, int colour);
// Icon (row, column) of the ware sheet; its transparent pixels show the picture_buffer.
void draw_shop_icon(int x, int y, int row, int column);
// Redraws cursor frame 0..23 over the picture_buffer at (x, y) and shows that square at once.
void animate_cursor_icon(int x, int y, int frame);
void draw_energy_bars();
void draw_hurt_flash();
void draw_level_map();
