// Effects strips, crates and the small projectile and aiming pictures, in the game palette.
#pragma once

#include "tools/qzdata/art_canvas.h"

Canvas make_effects_sheet();  // 320 × 82
Canvas make_crates_sheet();   // 320 × 14
Canvas make_target();         // 7 × 7
Canvas make_bomb();           // 7 × 7
Canvas make_c4();             // 8 × 8
