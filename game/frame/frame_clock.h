// The frame clock: the sound kit's timer calls frame_tick() frame_rate times a second; the frame
// loop consumes the ticks.
#pragma once

#include <atomic>

// Ticks not yet consumed. Only frame_tick() increments it; the frame loop tests it and stores 0.
extern std::atomic<int> tick_count;

void frame_tick();
