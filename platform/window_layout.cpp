/*
 * Works out the picture's rectangle from the scale mode and the window size. Both sizes are first
 * raised to at least 1, so an empty or minimised window still gives a rectangle of at least one
 * pixel.
 */
#include "platform/window_layout.h"

#include <algorithm>

namespace {

PictureRect centred(int width, int height, int window_width, int window_height) {
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

PictureRect aspect_fit(int window_width, int window_height) {
    int width, height;
    // Multiplied across instead of divided, so no fraction is lost: 1920x1080 gives 5760 >= 4320,
    // so the height decides and the width is 1440.
    if (window_width * 3 >= window_height * 4) {
        height = window_height;
        width = window_height * 4 / 3;
    } else {
        width = window_width;
        height = window_width * 3 / 4;
    }
    return centred(std::max(1, width), std::max(1, height), window_width, window_height);
}

}  // namespace

PictureRect picture_rect(ScaleMode mode, int window_width, int window_height) {
    window_width = std::max(1, window_width);
    window_height = std::max(1, window_height);
    switch (mode) {
        case ScaleMode::Stretch: return {0, 0, window_width, window_height};
        case ScaleMode::Aspect: return aspect_fit(window_width, window_height);
        case ScaleMode::Integer: break;
    }
    // The tighter direction decides: 1920x1080 gives min(6, 4) = 4, a 1280x960 picture at 320, 60.
    int scale = std::min(window_width / 320, window_height / 240);
    if (scale < 1) return aspect_fit(window_width, window_height);
    return centred(320 * scale, 240 * scale, window_width, window_height);
}
