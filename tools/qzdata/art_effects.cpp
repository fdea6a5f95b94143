#include "tools/qzdata/art_effects.h"

Canvas make_effects_sheet() { return Canvas(320, 82); }
Canvas make_crates_sheet() { return Canvas(320, 14); }
Canvas make_target() { return Canvas(7, 7); }
Canvas make_bomb() { return Canvas(7, 7); }
Canvas make_c4() { return Canvas(8, 8); }
