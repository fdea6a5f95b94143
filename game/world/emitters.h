// The level's puff emitters: smoke from vents while a player's view is near.
#pragma once

// Emission period in frames for an emitter speed.
int emitter_period(int speed);
// effect_phase: the frame loop's phase counter 0..359.
void run_puff_emitters(int effect_phase);
