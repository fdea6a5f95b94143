// The enemies' every per-frame step: turning, sight, walking, shooting, animation.
#pragma once

#include "game/world/enemy_record.h"

void update_enemy_turns();
void update_enemy_aim();
void enemy_vision(Enemy& e);
void update_enemy_walks();
void enemy_shoot(Enemy& e);
// One step with the players' collision rules; s = 0 means the type's speed.
void move_enemy(Enemy& e, int a, float s);
void update_enemy_animation(Enemy& e);

// dirIndex from angle for every enemy, dead or alive, just before the enemies are drawn.
void update_enemy_directions();
// enemy_vision and enemy_shoot for every living enemy, in slot order.
void update_enemy_vision();
void update_enemy_shooting();
// reload += 1 for every living enemy below its weapon's delay.
void update_enemy_reloads();
// update_enemy_animation for every enemy, dead ones included.
void update_enemy_animations();
