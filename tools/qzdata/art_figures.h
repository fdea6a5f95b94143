// Figures drawn as small 3-D models seen from above: the player sheet, the seven enemy sheets and
// the body parts. Each facing direction is the model turned and rendered again.
#pragma once

#include "tools/qzdata/art_canvas.h"

Canvas make_player_sheet();         // 928 × 667
Canvas make_enemy_sheet(int type);  // 928 × 232, type 0..6
Canvas make_body_parts_sheet();     // 320 × 20
