// Every picture of kvps/, by file name, with its size and the palette it is stored with.
#pragma once

#include <string>

#include "tools/qzdata/art_canvas.h"
#include "tools/qzdata/palettes.h"

enum class PictureLook { kGame, kMenu, kLogo, kSunset, kShadowLevels };

struct PictureInfo {
    const char* file;  // under kvps/
    int width;
    int height;
    PictureLook look;
};

const PictureInfo* picture_list(int* count);
PaletteBytes palette_for(PictureLook look);
// The picture's pixels, drawn afresh.
Canvas draw_picture(const std::string& file);
