// The enemies' records: their seven types and the roster of the level in play.
#pragma once

#include <cstdint>

#include "game/world/player_record.h"
#include "game/world/weapons.h"

constexpr int kMaxEnemies = 100;
constexpr int kEnemyTypes = 7;

struct EnemyType {
    char name[16];
    int32_t speed;
    int32_t weapon;  // row of weapon_types
    int32_t health;
    int32_t reward;
};

extern const EnemyType enemy_types[kEnemyTypes];

struct Enemy {
    float x = 0, y = 0;  // top-left corner of the figure, as a player's
    int32_t angle = 0;
    int32_t dirIndex = 0;  // trunc(angle * 4 / 45); the enemy drawing pass recomputes it
    int32_t targetAngle = 0;
    int32_t walkCount = 0;
    int32_t reload = 0;
    float health = 0;
    int32_t shotCount = 0;
    int32_t angleToPlayer[2] = {};
    int32_t type = 0;
    int32_t burning = 0;
    Player* burnedBy = nullptr;
    float pushSpeed = 0;
    int32_t pushAngle = 0;
    int32_t walkAnim = 0;
    int32_t shootAnim = 0;
    int32_t seesPlayer[2] = {};
    int32_t dead = 0;
    int32_t frame = 0;
};

extern Enemy enemies[kMaxEnemies];
extern int enemy_count;

// No enemies (tests start from here).
void clear_enemies();
