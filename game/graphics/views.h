// The views of the current layout: one player on the whole screen, or two halves of 160 columns.
#pragma once

#include <cstdint>

struct View {
    int camX, camY;  // world pixel at the view's top-left corner
    int ox;          // screen x of the view's column 0 relative to world x - camX: 0 or 160
    int width;       // 320 or 160
    int viewport;
    int player;  // whose camera and visibility map
};

// A network session shows this machine's own player alone on the whole screen. The players'
// cameras follow the split layout the world keeps for two players, so this view has a camera of
// its own that only drawing moves.
struct ViewCamera {
    int player = -1;  // -1: the usual layout
    int32_t camX = 0, camY = 0;
};
extern ViewCamera view_camera;
// Moves the view camera after its player as a one-player camera would (a jump when it is far).
void follow_view_camera();

// Fills views[0..n) from the layout and the players' cameras and returns n (1 or 2).
int current_views(View views[2]);
// Two halves are drawn (two players on one screen).
bool split_screen();
// The player whose status the left (slot 0) or right (slot 1) half of the status line shows.
int status_player(int slot);

// The on-view test of the figure passes: trunc(x) strictly between camX - margin and camX + width,
// trunc(y) strictly between camY - margin and camY + 200.
inline bool on_view(const View& v, int x, int y, int margin) {
    return x > v.camX - margin && x < v.camX + v.width && y > v.camY - margin && y < v.camY + 200;
}
