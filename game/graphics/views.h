// The views of the current layout: one player on the whole screen, or two halves of 160 columns.
#pragma once

struct View {
    int camX, camY;  // world pixel at the view's top-left corner
    int ox;          // screen x of the view's column 0 relative to world x - camX: 0 or 160
    int width;       // 320 or 160
    int viewport;
    int player;  // whose camera and visibility map
};

// Fills views[0..n) from the layout and the players' cameras and returns n (1 or 2).
int current_views(View views[2]);

// The on-view test of the figure passes: trunc(x) strictly between camX - margin and camX + width,
// trunc(y) strictly between camY - margin and camY + 200.
inline bool on_view(const View& v, int x, int y, int margin) {
    return x > v.camX - margin && x < v.camX + v.width && y > v.camY - margin && y < v.camY + 200;
}
