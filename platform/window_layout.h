// Where the 320x200 picture goes in a window, shown as 4:3 as on a monitor of its time.
#pragma once

#include "platform/port_settings.h"

struct PictureRect {
    int x, y, width, height;
    bool operator==(const PictureRect&) const = default;
};

// Integer: the largest whole multiple of 320x240 that fits, centred (a window smaller than
// 320x240 gets the aspect fit); aspect: the largest 4:3 rectangle, centred; stretch: the window.
PictureRect picture_rect(ScaleMode mode, int window_width, int window_height);
