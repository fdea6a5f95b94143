#include "tools/qzdata/art_menu.h"

Canvas make_ware_sheet() { return Canvas(320, 200); }
Canvas make_title() { return Canvas(320, 200); }
Canvas make_menu_background() { return Canvas(320, 200); }
Canvas make_sound_background() { return Canvas(320, 200); }
Canvas make_shop_background() { return Canvas(320, 200); }
Canvas make_logo() { return Canvas(320, 200); }
Canvas make_sunset() { return Canvas(320, 200); }
