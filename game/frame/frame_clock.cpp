#include "game/frame/frame_clock.h"

int tick_count = 0;

void frame_tick() { ++tick_count; }
