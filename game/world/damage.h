// What a hit does: damage, death (with its blood, remains and sounds), and burning.
#pragma once

#include "game/world/enemy_record.h"
#include "game/world/player_record.h"

void damage_enemy(Enemy& e, float dmg, Player* attacker);
void damage_player(Player& p, float dmg, Player* attacker);
// One frame of fire for every burning figure.
void update_burning();
