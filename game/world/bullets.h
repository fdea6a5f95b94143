// The projectile list: flight in sub-steps with hit boxes, and explosions.
#pragma once

#include <cstdint>

#include "game/world/weapons.h"

constexpr int kMaxBullets = 200;

struct Bullet {
    float x = 0, y = 0;
    int32_t type = 0;  // row of bullet_types
    Player* owner = nullptr;
    int32_t ownerIndex = 0;
    int32_t angle = 0;
    int32_t life = 0;
    int32_t age = 0;
    int32_t active = 0;
};

extern Bullet bullets[kMaxBullets];

// Frees every slot (level start, tests).
void clear_bullets();
// First free slot, or nothing when all 200 fly.
void spawn_bullet(int type, int x, int y, int angle, int extra_life, Player* owner,
                  int owner_index);
void update_bullet(Bullet& b);
// The frame's projectile step: update_bullet for every active slot in slot order.
void update_bullets();
void explode(int x, int y, int blast, Player* owner, int owner_index);
