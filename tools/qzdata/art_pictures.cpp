/*
 * Holds the table of picture files and writes them all to the kvps directory. generate_pictures
 * walks the table, has draw_picture choose the drawing function by file name and palette_for the
 * palette by look, and stops at the first failure. The table, the branches in draw_picture and the
 * sizes of the drawn canvases have to agree.
 */
#include "tools/qzdata/art_pictures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "game/graphics/kvp.h"
#include "tools/qzdata/art_effects.h"
#include "tools/qzdata/art_figures.h"
#include "tools/qzdata/art_menu.h"
#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/generators.h"

namespace {

// The sizes are checked against the drawn canvas before writing, so a changed sheet layout needs
// its row changed too. A new file also needs a branch in draw_picture.
constexpr PictureInfo kPictures[] = {
    {"floor1.kvp", 320, 200, PictureLook::kGame},
    {"walls1.kvp", 320, 200, PictureLook::kGame},
    {"shadows.kvp", 320, 20, PictureLook::kShadowLevels},
    {"rambo2.kvp", 928, 667, PictureLook::kGame},
    {"enemy0.kvp", 928, 232, PictureLook::kGame},
    {"enemy1.kvp", 928, 232, PictureLook::kGame},
    {"enemy2.kvp", 928, 232, PictureLook::kGame},
    {"enemy3.kvp", 928, 232, PictureLook::kGame},
    {"enemy4.kvp", 928, 232, PictureLook::kGame},
    {"enemy5.kvp", 928, 232, PictureLook::kGame},
    {"enemy6.kvp", 928, 232, PictureLook::kGame},
    {"bodyp.kvp", 320, 20, PictureLook::kGame},
    {"effects.kvp", 320, 82, PictureLook::kGame},
    {"crates.kvp", 320, 14, PictureLook::kGame},
    {"target.kvp", 7, 7, PictureLook::kGame},
    {"bomb.kvp", 7, 7, PictureLook::kGame},
    {"c4.kvp", 8, 8, PictureLook::kGame},
    {"ware.kvp", 320, 200, PictureLook::kMenu},
    {"qz.kvp", 320, 200, PictureLook::kMenu},
    {"cool.kvp", 320, 200, PictureLook::kMenu},
    {"subbari.kvp", 320, 200, PictureLook::kMenu},
    {"shop.kvp", 320, 200, PictureLook::kMenu},
    {"kvlogo.kvp", 320, 200, PictureLook::kLogo},
    {"sunset.kvp", 320, 200, PictureLook::kSunset},
};

}  // namespace

// The caller gets a pointer to the static table itself, valid for the whole run; count must point
// to an int, as it is written without a check.
const PictureInfo* picture_list(int* count) {
    *count = static_cast<int>(std::size(kPictures));
    return kPictures;
}

PaletteBytes palette_for(PictureLook look) {
    switch (look) {
        case PictureLook::kMenu: return make_menu_palette();
        case PictureLook::kLogo: return make_logo_palette();
        case PictureLook::kSunset: return make_sunset_palette();
        // The game palette also serves the shadow sheet, whose pixels are darkness levels and not
        // colours.
        default: return make_game_palette();
    }
}

Canvas draw_picture(const std::string& file) {
    if (file == "floor1.kvp") return make_floor_sheet();
    if (file == "walls1.kvp") return make_wall_sheet();
    if (file == "shadows.kvp") return make_shadow_sheet();
    if (file == "rambo2.kvp") return make_player_sheet();
    // A prefix test; the character after it is the sheet's number, so \"enemy3.kvp\" gives 3. Any
    // name that starts this way needs a digit there.
    if (file.rfind("enemy", 0) == 0) return make_enemy_sheet(file[5] - '0');
    if (file == "bodyp.kvp") return make_body_parts_sheet();
    if (file == "effects.kvp") return make_effects_sheet();
    if (file == "crates.kvp") return make_crates_sheet();
    if (file == "target.kvp") return make_target();
    if (file == "bomb.kvp") return make_bomb();
    if (file == "c4.kvp") return make_c4();
    if (file == "ware.kvp") return make_ware_sheet();
    if (file == "qz.kvp") return make_title();
    if (file == "cool.kvp") return make_menu_background();
    if (file == "subbari.kvp") return make_sound_background();
    if (file == "shop.kvp") return make_shop_background();
    if (file == "kvlogo.kvp") return make_logo();
    // Reached by sunset.kvp and by every name the tests above do not know, so a misspelt name
    // yields this picture and no error.
    return make_sunset();
}

bool generate_pictures(const std::string& dir) {
    std::error_code error;
    // With an error code the call reports failure without throwing, and a directory that already
    // exists is no error.
    std::filesystem::create_directories(dir + "/kvps", error);
    if (error) {
        std::fprintf(stderr, "qzdata: cannot create %s/kvps: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    for (const PictureInfo& info : kPictures) {
        Canvas picture = draw_picture(info.file);
        PaletteBytes palette = palette_for(info.look);
        std::string name = dir + "/kvps/" + info.file;
        // The size test comes first, so a canvas that does not match the table is never written.
        // Both cases give the same message, and files written earlier in the loop stay on disk.
        if (picture.width != info.width || picture.height != info.height ||
            !write_kvp(name.c_str(), picture.width, picture.height, picture.pixels.data(),
                       palette.data())) {
            std::fprintf(stderr, "qzdata: cannot write %s\n", name.c_str());
            return false;
        }
    }
    return true;
}
