// The frame clock: the sound kit's timer calls frame_tick() frame_rate times a second; the frame
// loop consumes the ticks.
#pragma once

// Ticks not yet consumed. Only frame_tick() increments it; the frame loop tests it and sets it to
// 0. The timer's ticks are delivered in the main thread's waits, so no other thread touches it.
extern int tick_count;

void frame_tick();
