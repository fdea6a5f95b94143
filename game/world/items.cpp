/*
 * Keeps the pick-up crates in one fixed array and moves each through a cycle held in its own
 * fields. A crate lies ready while active is 1 and flyDistance is 0; pick_up_items hands its
 * content to a player and sets the distance, which turns the crate into a flying name.
 * update_item_labels moves that name and then retires the crate, and in deathmatch respawn_items
 * counts it back to the ready state.
 */
#include "game/world/items.h"

#include <cmath>
#include <cstring>

#include "game/core/fonts.h"
#include "game/core/game_state.h"
#include "game/core/screen_geometry.h"
#include "game/core/sound_effects.h"
#include "game/core/trig.h"
#include "game/world/angles.h"
#include "game/world/effects.h"
#include "game/world/weapons.h"
#include "game/world/world_sound.h"

Item items[kMaxItems];
const int32_t crate_ammo[8] = {50, 50, 20, 15, 10, 5, 5, 500};

namespace {

void set_text(Item& it, const char* text) {
    size_t length = strnlen(text, kItemTextBytes - 1);
    std::memcpy(it.text, text, length);
    it.text[length] = 0;
}

const char* ammo_name(int slot) {
    for (const BulletType& t : bullet_types)
        if (t.ammoSlot == slot) return t.name;
    return "";
}

bool take(Player& p, const Item& it) {
    switch (it.kind) {
        case kItemWeapon: {
            const int w = it.weaponIndex + 1;
            if (w < 1 || w >= kWeaponCount || p.hasWeapon[w] != 0) return false;
            p.hasWeapon[w] = 1;
            return true;
        }
        case kItemAmmo:
            if (it.ammoSlot < 0 || it.ammoSlot >= kAmmoSlots) return false;
            p.ammo[it.ammoSlot] += crate_ammo[it.ammoSlot];
            return true;
        case kItemEnergy: {
            const float limit = static_cast<float>(max_energy(p));
            // A player at the limit is refused, so the crate stays on the ground. Otherwise the
            // gain is capped: with a limit of 100, an energy of 80 becomes 100, not 120.
            if (!(p.energy < limit)) return false;
            p.energy += 40;
            if (p.energy > limit) p.energy = limit;
            return true;
        }
        default: return false;
    }
}

void start_label_flight(Item& it, const Player& p, int index) {
    it.textX = static_cast<float>(it.x + 7 - text_width(fonts[kFontSmall], it.text) - p.camX);
    it.textY = static_cast<float>(it.y + 7 - p.camY);
    int tx = 10;
    const int ty = 180;
    if (index == 1 && game_state.two_players) {
        it.textX += kHalfScreenWidth;
        tx = 170;
    }
    const int sx = trunc_int(it.textX);
    const int sy = trunc_int(it.textY);
    const double dx = static_cast<double>(sx) - tx;
    const double dy = static_cast<double>(sy) - ty;
    // The added 1 keeps the distance above zero even when the name starts at its target, since
    // zero would mark the crate as still lying there. An offset of 30 by 40 gives 51, flown in 13
    // steps of 4.
    it.flyDistance = trunc_int(std::sqrt(dx * dx + dy * dy)) + 1;
    int angle = 0;
    if (sx != tx)
        angle = trunc_int(arctangent(dy / dx) * 360 * 0.5 * 0.318309886183791);
    else if (sy < ty)
        angle = 90;
    else if (sy > ty)
        angle = 270;
    // The arctangent covers only -90 to 90 degrees, which is right for a name left of its target;
    // from the right the direction is turned round. From (110, 80) to (10, 180) the slope gives
    // about -45, and the added 180 leads left and down.
    if (sx > tx) angle += 180;
    it.flyAngle = angle;
}

}  // namespace

void clear_items() {
    for (Item& it : items) it = Item{};
}

void pick_up_items(Player& p, int index) {
    for (Item& it : items) {
        if (it.active != 1 || it.flyDistance != 0) continue;
        const float cx = static_cast<float>(it.x + 7);
        const float cy = static_cast<float>(it.y + 7);
        if (!(p.x < cx && cx < p.x + 30 && p.y < cy && cy < p.y + 30)) continue;
        if (!take(p, it)) continue;
        play_world_sound(kSoundKlik, 11250, 0);
        if (it.kind == kItemWeapon)
            set_text(it, weapon_types[it.weaponIndex + 1].name);
        else if (it.kind == kItemAmmo)
            set_text(it, ammo_name(it.ammoSlot));
        else
            set_text(it, "Energy");
        start_label_flight(it, p, index);
    }
}

void update_item_labels() {
    for (Item& it : items) {
        if (it.active != 1 || it.flyDistance <= 0) continue;
        it.textX += 4 * cos_deg(it.flyAngle);
        it.textY += 4 * sin_deg(it.flyAngle);
        it.flyDistance -= 4;
        if (it.flyDistance <= 0) {
            it.active = 0;
            if (game_state.deathmatch) it.respawnCount = 1;
        }
    }
}

void respawn_items() {
    for (Item& it : items) {
        if (it.active != 0 || it.respawnCount <= 0) continue;
        it.respawnCount += 1;
        if (it.respawnCount >= kDeathmatchReturnFrames) {
            spawn_effect(0, kEffectFlash, it.x + 8, it.y + 8, 0, 0);
            // A flight can end below zero, as 51 less 52 gives -1, and pick_up_items accepts only
            // an exact 0, so the returned crate could not be taken without this.
            it.flyDistance = 0;
            it.active = 1;
            it.respawnCount = 0;
        }
    }
}
