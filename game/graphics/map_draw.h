// The level grid on screen: floor tiles, wall tiles with the split-screen divider, the walls' cast
// shadows and the darkness over floor a player cannot see. Each pass walks every view of the
// layout.
#pragma once

void draw_floor_pass();
void draw_wall_pass();
void draw_wall_shadow_pass();
void draw_darkness_pass();
