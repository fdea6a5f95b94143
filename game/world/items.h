// Pick-up crates: weapons, ammunition and energy, the flying name of a taken crate and the
// deathmatch return.
#pragma once

#include <cstdint>

#include "game/world/player_record.h"

constexpr int kMaxItems = 100;
constexpr int kItemTextBytes = 20;
constexpr int kItemSize = 14;
constexpr int kDeathmatchReturnFrames = 300;

enum ItemKind { kItemWeapon, kItemAmmo, kItemEnergy };

struct Item {
    int32_t kind = 0;
    int32_t weaponIndex = 0;  // the crate holds weapon weaponIndex + 1
    int32_t ammoSlot = 0;
    int32_t x = 0, y = 0;  // top-left of the 14 x 14 crate
    int32_t active = 0;
    int32_t flyAngle = 0;
    int32_t flyDistance = 0;  // non-zero while the name flies to the status bar
    int32_t respawnCount = 0;
    float textX = 0, textY = 0;  // screen position of the flying name
    char text[kItemTextBytes] = {};
};

extern Item items[kMaxItems];
// Rounds in one crate, per ammunition slot.
extern const int32_t crate_ammo[8];

void clear_items();
void pick_up_items(Player& p, int index);
void update_item_labels();
void respawn_items();
