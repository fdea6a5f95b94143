// The frame clock: the sound kit's timer calls frame_tick() frame_rate times a second; the frame
// loop consumes the ticks.
#pragma once

// Ticks not yet consumed. Only frame_tick() increments it; the frame loop tests it and sets it to
// 0. The timer's ticks are delivered in the main thread's waits, so no other thread touches it.
extern int tick_count;

void frame_tick();
// Starts the frame clock at command_line.frame_rate, or again at a new rate: the sound kit's
// timer, else the platform's (without a frame clock no level could advance). True for the kit's.
bool start_frame_clock();
