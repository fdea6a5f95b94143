// Whole-degree trigonometry from the start-up tables.
#pragma once

#include "game/core/assets.h"

// Any int angle into 0..359.
inline int wrap_angle(int a) {
    a %= 360;
    return a < 0 ? a + 360 : a;
}
// The spawn rule of the lists: one correction by 360 each way; anything further off wraps fully.
inline int fold_angle(int a) {
    if (a < 0) a += 360;
    if (a >= 360) a -= 360;
    return wrap_angle(a);
}
inline float sin_deg(int a) { return sine_table[wrap_angle(a)]; }
inline float cos_deg(int a) { return cosine_table[wrap_angle(a)]; }
// trunc toward zero of a float, saturated so that a wild value cannot overflow an int.
inline int trunc_int(double v) {
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}
