// The menu pictures (ware.kvp's icons and cursor, the title, the menu, sound-menu and shop
// backgrounds) in the menu palette, and the logo and closing picture with their own palettes.
#pragma once

#include "tools/qzdata/art_canvas.h"

Canvas make_ware_sheet();  // 320 × 200
Canvas make_title();       // qz.kvp
Canvas make_menu_background();
Canvas make_sound_background();
Canvas make_shop_background();
Canvas make_logo();    // kvlogo.kvp, logo palette
Canvas make_sunset();  // sunset.kvp, sunset palette
