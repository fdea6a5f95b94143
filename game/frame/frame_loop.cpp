#include "game/frame/frame_loop.h"

FrameLoopState frame_loop;

void reset_frame_loop() { frame_loop = FrameLoopState{}; }
