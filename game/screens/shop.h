// The shop between campaign levels: weapons, ammunition, shield and the target system.
#pragma once

#include <cstdint>

#include "game/world/player.h"

constexpr int kShopWeaponSlots = 10;
constexpr int kShopAmmoSlots = 8;
constexpr int kShopItemSlots = 2;
constexpr int kShieldLimit = 30;
constexpr int kShieldBasePrice = 160;
constexpr int kShieldStep = 15;
constexpr int kTargetSystemPrice = 500;

// What one pack of each ammunition slot costs.
extern const int32_t ammo_costs[kShopAmmoSlots];

// Sell prices of one visit, the same for both players.
struct SellPrices {
    int32_t weapons[kShopWeaponSlots];  // slot i: weapon i + 1
    int32_t shield_base;
    int32_t target_system;
};
extern SellPrices sell_prices;

// Draws the prices with the game's random generator: the ten weapons in order, then the shield,
// then the target system.
void compute_sell_prices();

// Price of the next shield level, and what selling the top level pays.
int shield_cost(int level);
int shield_sell_price(int level);

// One step of the shop's grid: the keys held move the highlight (clamped per row), buy, then sell.
// row/column are updated in place.
struct ShopKeys {
    bool up, down, left, right, buy, sell;
};
void shop_step(Player& p, const ShopKeys& keys, int* row, int* column);

// Told of every step that buys or sells, with the slot it acted on (a network game replays it on
// the other machine); nullptr for none.
extern void (*shop_observer)(int row, int column, const ShopKeys& keys);

// One player's visit; returns once the player has confirmed leaving.
void shop(Player& p);
void draw_shop_icons(int row, int column);
void draw_item_info(const Player& p, int row, int column);
