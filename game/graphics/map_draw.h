// The level grid on screen: floor tiles, wall tiles with the split-screen divider, the walls' cast
// shadows and the darkness over floor a player cannot see. Each pass walks every view of the
// layout.
#pragma once

struct View;

void draw_floor_pass();
void draw_wall_pass();
void draw_wall_shadow_pass();
void draw_darkness_pass();

// True when this frame's darkness pass covers block (col, row) of the view with an opaque tile:
// whatever the passes before it draw there is never seen.
bool darkness_hides_block(const View& view, int col, int row);
