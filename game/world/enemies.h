// The enemies: their seven types, the roster of a level and every per-frame step they take.
#pragma once

#include <cstdint>

#include "game/world/player.h"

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
