// The step both players and enemies take: each axis on its own, a plus-shaped outline against the
// walls and probe points against the other figures.
#pragma once

struct Enemy;

// Moves (x, y) by s in direction a. The figures that can block are every living enemy but
// `self_enemy` and every living player but `self_player` (-1: none excluded).
void step_figure(float& x, float& y, int a, float s, const Enemy* self_enemy, int self_player);
