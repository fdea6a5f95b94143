// A shot: the pellets a player's or an enemy's weapon launches, its sound and its spent case.
#pragma once

#include "game/world/enemy_record.h"
#include "game/world/player_record.h"

void fire_weapon(Player& p, int index);
void enemy_fire(Enemy& e);
