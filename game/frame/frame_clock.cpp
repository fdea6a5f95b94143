/*
 * Counts timer ticks in an atomic for the frame loop to consume.
 */
#include "game/frame/frame_clock.h"

std::atomic<int> tick_count{0};

// Relaxed order is enough: the count publishes no other data.
void frame_tick() { tick_count.fetch_add(1, std::memory_order_relaxed); }
