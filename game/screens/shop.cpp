/*
 * Runs one player's visit to the shop as a grid of three rows: weapons, ammunition and items. shop
 * draws the grid, waits for a held control or Esc, and passes the controls as ShopKeys to
 * shop_step, which moves the highlight and changes cash and stock. Weapons, shield and target
 * system sell at the global sell_prices, so compute_sell_prices must run before a visit;
 * ammunition sells at cost. Columns count from 0, whereas weapon tables are indexed one higher.
 */
#include "game/screens/shop.h"

#include <cstring>
#include <string>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/core/screen.h"
#include "game/graphics/kvp.h"
#include "game/graphics/status.h"
#include "game/graphics/text.h"
#include "game/graphics/video.h"
#include "game/screens/menus.h"
#include "game/world/weapons.h"
#include "platform/platform.h"

// Indexed by ammunition slot like ammo_pack: one price buys or sells one pack.
const int32_t ammo_costs[kShopAmmoSlots] = {3, 5, 6, 70, 100, 200, 150, 6};
SellPrices sell_prices = {};

namespace {

// Pays 80 percent of the cost less a random part below half of it: for 500 that is 400 minus
// 0..249, so 151..400.
int sell_draw(int cost) {
    int half = cost / 2;
    // Drawn even when half is 0, so each price takes one random number whatever its cost.
    int r = qz_rand();
    return static_cast<int>(0.8 * cost - (half > 0 ? r % half : 0));
}

// Highest column of each row: 9, 7 and 1.
const int kRowLimit[3] = {kShopWeaponSlots - 1, kShopAmmoSlots - 1, kShopItemSlots - 1};
const int kIconLine[3] = {130, 148, 166};

// The bullet type that owns an ammunition slot.
const char* ammo_name(int slot) {
    // The first type using the slot gives the name; a slot without one shows as empty text.
    for (const BulletType& type : bullet_types)
        if (type.ammoSlot == slot) return type.name;
    return "";
}

void label_value(int y, const char* label, const char* measure, int value) {
    draw_text_gradient(fonts[kFontSmall], 20, y, label, 113);
    // The value is placed by the width of `measure`, which includes the gap that the drawn label
    // lacks.
    draw_text_gradient(fonts[kFontSmall], 20 + text_width(fonts[kFontSmall], measure), y,
                       std::to_string(value).c_str(), 144);
}

void draw_count(int x, int y, int value) {
    std::string text = std::to_string(value);
    // A copy in colour 0, one pixel left and down, goes first as a shadow; drawn second it would
    // cover the number.
    draw_text_gradient(fonts[kFontNumbers], x - 1, y + 1, text.c_str(), 0);
    draw_text_gradient(fonts[kFontNumbers], x, y, text.c_str(), 144);
}

}  // namespace

void compute_sell_prices() {
    // Starts at 1 because weapon 0 has no shop slot.
    for (int k = 1; k <= kShopWeaponSlots; k++)
        sell_prices.weapons[k - 1] = sell_draw(weapon_types[k].price);
    sell_prices.shield_base = sell_draw(kShieldBasePrice);
    sell_prices.target_system = sell_draw(kTargetSystemPrice);
}

// `level` is the level already owned: the first costs 160, and the one after level 3 costs 205.
int shield_cost(int level) { return kShieldBasePrice + kShieldStep * level; }

int shield_sell_price(int level) {
    // Adds half of the step part paid for the top level, rounded down. Level 1 pays the base
    // alone, level 2 adds 7, level 3 adds 15.
    return sell_prices.shield_base + (kShieldStep * (level - 1 > 0 ? level - 1 : 0)) / 2;
}

void shop_step(Player& p, const ShopKeys& keys, int* row, int* column) {
    if (keys.up && *row > 0) --*row;
    if (keys.down && *row < 2) ++*row;
    if (keys.left) --*column;
    if (keys.right) ++*column;
    if (*column < 0) *column = 0;
    // Rows differ in length, so the column is clamped after the row has changed: going down from
    // weapon column 9 lands on ammunition column 7. Buying and selling below then act on the new
    // slot.
    if (*column > kRowLimit[*row]) *column = kRowLimit[*row];
    int col = *column;

    if (keys.buy) {
        if (*row == 0) {
            int cost = weapon_types[col + 1].price;
            // A weapon is owned once or not at all, so buying it again costs nothing and does
            // nothing.
            if (!p.hasWeapon[col + 1] && p.cash >= cost) {
                p.hasWeapon[col + 1] = 1;
                p.cash -= cost;
            }
        } else if (*row == 1) {
            if (p.cash >= ammo_costs[col]) {
                p.ammo[col] += ammo_pack[col];
                p.cash -= ammo_costs[col];
            }
        } else if (col == 0) {
            // Priced from the level before the increment; at kShieldLimit no cash is taken.
            int cost = shield_cost(p.shield);
            if (cost <= p.cash && p.shield < kShieldLimit) {
                p.cash -= cost;
                p.shield++;
            }
        } else if (!p.hasTargetSystem && p.cash >= kTargetSystemPrice) {
            p.hasTargetSystem = 1;
            p.cash -= kTargetSystemPrice;
        }
    }
    if (keys.sell) {
        if (*row == 0) {
            if (p.hasWeapon[col + 1]) {
                p.hasWeapon[col + 1] = 0;
                p.cash += sell_prices.weapons[col];
            }
        } else if (*row == 1) {
            if (p.ammo[col] > 0) {
                // A part pack counts as a whole one, as in the count shop draws: with packs of 50,
                // selling from 20 leaves 0 and pays the full price.
                p.ammo[col] -= ammo_pack[col];
                if (p.ammo[col] < 0) p.ammo[col] = 0;
                p.cash += ammo_costs[col];
            }
        } else if (col == 0) {
            if (p.shield > 0) {
                // The price depends on the level being sold, so it is read before the level drops.
                p.cash += shield_sell_price(p.shield);
                p.shield--;
            }
        } else if (p.hasTargetSystem) {
            p.hasTargetSystem = 0;
            p.cash += sell_prices.target_system;
        }
    }
}

void draw_shop_icons(int row, int column) {
    const int counts[3] = {kShopWeaponSlots, kShopAmmoSlots, kShopItemSlots};
    for (int r = 0; r < 3; r++)
        for (int i = 0; i < counts[r]; i++) draw_shop_icon(9 + 18 * i, kIconLine[r], r, i);
    int y = kIconLine[row];
    // The frame lies one pixel outside the 16-pixel icon: column 2 has its icon at x 45..60 and
    // its frame at 44..61.
    draw_frame_rect(8 + 18 * column, y - 1, 25 + 18 * column, y + 16, 98);
}

void draw_item_info(const Player& p, int row, int column) {
    if (row == 0) {
        const WeaponType& weapon = weapon_types[column + 1];
        draw_text_gradient(fonts[kFontSmall], 20, 50, weapon.name, 113);
        label_value(70, "Cost:", "Cost: ", weapon.price);
        label_value(80, "Sell price:", "Sell_price: ", sell_prices.weapons[column]);
        draw_text_gradient(fonts[kFontSmall], 20, 90, "Bullet type:", 113);
        draw_text_gradient(fonts[kFontSmall], 20 + text_width(fonts[kFontSmall], "Bullet type: "),
                           90, bullet_types[weapon.projectile].name, 144);
    } else if (row == 1) {
        draw_text_gradient(fonts[kFontSmall], 20, 50, ammo_name(column), 113);
        // No sell price is listed because a pack sells for what it costs.
        label_value(70, "Cost:", "Cost: ", ammo_costs[column]);
    } else if (column == 0) {
        draw_text_gradient(fonts[kFontSmall], 20, 50, "Shield", 113);
        label_value(70, "Cost:", "Cost: ", shield_cost(p.shield));
        label_value(80, "Sell price:", "Sell_price: ", shield_sell_price(p.shield));
    } else {
        draw_text_gradient(fonts[kFontSmall], 20, 50, "Target system", 113);
        label_value(70, "Cost:", "Cost: ", kTargetSystemPrice);
        label_value(80, "Sell price:", "Sell_price: ", sell_prices.target_system);
    }
}

void shop(Player& p) {
    load_kvp_pixels("kvps\\shop.kvp", picture_buffer, kPictureBufferBytes);
    // The panels go into the background picture once and line up with the icon grid, one every 18
    // pixels.
    for (int x = 9; x <= 297; x += 18) {
        darken_panel(x, 130, x + 16, 146, 8);
        darken_panel(x, 148, x + 16, 164, 8);
        darken_panel(x, 166, x + 16, 182, 8);
    }
    darken_panel(115, 7, 205, 27, 13);
    darken_panel(10, 10, 80, 33, 13);
    darken_panel(10, 40, 230, 113, 13);
    int title_x = 160 - text_width(fonts[kFontBloody], "the shop") / 2;
    game_state.fade_in_pending = true;
    int row = 0;
    int column = 0;
    bool done = false;
    // The player's pad works the shop through the player's own bindings.
    set_pad_menu_keys(false);
    while (!done) {
        std::memcpy(screen_buffer, picture_buffer, kScreenBytes);
        const Font& small = fonts[kFontSmall];
        draw_text(fonts[kFontBloody], title_x, 10, "the shop", 1);
        draw_text_gradient(small, 10, 190, "Press FIRE to buy, CHANGE to sell, ESC to exit", 113);
        draw_text_gradient(small, 15, 12, p.name, 144);
        draw_text_gradient(small, 15, 20, "Cash:", 64);
        draw_text_gradient(small, 40, 20, std::to_string(p.cash).c_str(), 144);
        draw_shop_icons(row, column);
        draw_item_info(p, row, column);
        for (int i = 0; i < kShopWeaponSlots; i++)
            if (p.hasWeapon[i + 1]) draw_count(9 + 18 * i, 141, 1);
        // Ammunition is shown in packs, but at least 1 while any is left: with packs of 50, 120
        // shows 2 and 20 shows 1.
        for (int i = 0; i < kShopAmmoSlots; i++)
            if (p.ammo[i] > 0)
                draw_count(9 + 18 * i, 159,
                           p.ammo[i] / ammo_pack[i] > 1 ? p.ammo[i] / ammo_pack[i] : 1);
        if (p.shield > 0) draw_count(9, 177, p.shield);
        if (p.hasTargetSystem) draw_count(27, 177, 1);
        present_menu_screen();

        using Slot = int32_t KeyBindings::*;
        // The order must match the fields of ShopKeys, which is filled from it by position.
        const Slot controls[6] = {&KeyBindings::forward,  &KeyBindings::backward,
                                  &KeyBindings::turn_ccw, &KeyBindings::turn_cw,
                                  &KeyBindings::fire,     &KeyBindings::change_weapon};
        const auto on = [&p](Slot slot) { return control_held(p, slot); };
        for (;;) {
            bool any = KeyState[kKeyEsc] != 0;
            for (Slot slot : controls) any = any || on(slot);
            if (any) break;
            idle();
        }
        ShopKeys keys = {on(controls[0]), on(controls[1]), on(controls[2]),
                         on(controls[3]), on(controls[4]), on(controls[5])};
        shop_step(p, keys, &row, &column);
        // Both bindings of each control are cleared so that one press makes one step. The range
        // test keeps unbound or out-of-table codes from indexing KeyState.
        for (Slot slot : controls)
            for (int32_t code : {p.keys.*slot, p.padKeys.*slot})
                if (code > 0 && code < kKeyStateSize) KeyState[code] = 0;
        play_click(22000);

        if (KeyState[kKeyEsc]) {
            draw_text(fonts[kFontBloody], 10, 115, "press fire to confirm", 1);
            present_screen();
            // Drops characters already queued, such as that of the Esc press itself, which would
            // otherwise answer the question.
            flush();
            // A pad's fire queues no character: its held flag answers as well.
            while (!char_waiting() && !on(&KeyBindings::fire)) idle();
            // Any other key just returns to the shop.
            if (on(&KeyBindings::fire)) done = true;
            // Left set, Esc would end the next wait and ask again at once.
            KeyState[kKeyEsc] = 0;
        }
    }
    set_pad_menu_keys(true);
    wave_out(screen_buffer, palette);
}
