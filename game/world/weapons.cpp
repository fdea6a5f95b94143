/*
 * Defines the weapons, the shield's shop row and the ammunition packs as constants, and builds the
 * projectile table at run time. A weapon's projectile column leads to its row in bullet_types,
 * whose ammoSlot in turn indexes ammo_pack. init_bullet_types must run before the projectile rows
 * are used, as they are zero until then.
 */
#include "game/world/weapons.h"

#include <cstring>

#include "game/core/assets.h"
#include "game/core/sound_effects.h"
#include "game/world/effects.h"

// Rows must stay in WeaponIndex order, since that index picks the row. Weapons can share a
// projectile: Pistola and Uzi both fire kBullet9mm, but with delays of 10 and 4 frames.
const WeaponType weapon_types[kWeaponCount] = {
    {"fist", 0, 10, 0, 1, 1, 0, kBulletFist, kSoundHit, 10000},
    {"Pistola", 400, 10, 1, 1, 10, 1, kBullet9mm, kSoundPistol, 16000},
    {"Shotgun", 1000, 17, 1, 6, 20, 1, kBulletShotgunShells, kSoundRifle, 13000},
    {"Uzi", 2000, 4, 1, 1, 10, 1, kBullet9mm, kSoundPistol, 22000},
    {"Auto rifle", 4000, 5, 1, 1, 10, 1, kBullet12mm, kSoundPistol, 16000},
    {"Grenade launcher", 4000, 30, 0, 1, 10, 1, kBulletMediumGrenade, kSoundSinko, 17000},
    {"Auto grenadier", 6000, 10, 0, 1, 10, 1, kBulletLightGrenade, kSoundSinko, 18000},
    {"Heavy launcher", 6000, 40, 0, 1, 10, 1, kBulletHeavyGrenade, kSoundSinko, 16000},
    {"Auto shotgun", 6000, 5, 1, 6, 20, 1, kBulletShotgunShells, kSoundRifle, 15000},
    {"C4-Activator", 1000, 10, 0, 1, 1, 0, kBulletC4, kNoSound, 0},
    {"Flame thrower", 3000, 1, 0, 1, 10, 1, kBulletGas, kSoundFlame, 11025},
};

const ShieldRow shield_row = {"Shield", 160, 15};

BulletType bullet_types[kBulletTypeCount];
// Indexed by ammoSlot: the last entry, slot 7, is Gas, which goes by tens, while the other slots
// go by ones.
const int32_t ammo_pack[kAmmoSlots] = {1, 1, 1, 1, 1, 1, 1, 10};

namespace {

BulletType make_type(const char* name, int slot, int kind, int speed, float damage, int range,
                     int blast, int knockback, int trail) {
    // Zeroes every field, so those not set below are defined, and the name keeps its terminator
    // even if cut at 19 characters.
    BulletType t{};
    std::strncpy(t.name, name, sizeof t.name - 1);
    t.ammoSlot = slot;
    t.kind = kind;
    t.speed = speed;
    t.damage = damage;
    t.range = range;
    t.blast = blast;
    t.knockback = knockback;
    t.sprite = nullptr;
    t.lightTable = kNoLight;
    t.trail = trail;
    return t;
}

// Stride equals width, so the sheet is read as rows of exactly one sprite.
void set_sprite(BulletType& t, const uint8_t* sheet, int w, int h) {
    t.sprite = sheet;
    t.spriteWidth = w;
    t.spriteHeight = h;
    t.spriteOffset = 0;
    t.spriteStride = w;
}

void set_light(BulletType& t, int table, int size, int base, float growth) {
    t.lightTable = table;
    t.lightSize = size;
    t.lightBase = base;
    t.lightGrowth = growth;
}

}  // namespace

// Rows must match BulletTypeIndex. Speed times range gives the reach: a grenade at 8 pixels for 33
// frames covers up to 264. Rows given no sprite or light below keep nullptr and kNoLight.
void init_bullet_types() {
    BulletType* b = bullet_types;
    b[0] = make_type("Explosive ray", -1, kBulletKindBullet, 20, 30.0f, 0, 0, 8, kEffectFire);
    b[1] = make_type("fist", -1, kBulletKindBullet, 5, 3.0f, 1, 0, 3, 0);
    b[2] = make_type("9mm bullets", 0, kBulletKindBullet, 108, 5.0f, 1, 0, 2, 0);
    b[3] = make_type("12mm bullets", 1, kBulletKindBullet, 126, 9.0f, 1, 0, 2, 0);
    b[4] = make_type("shotgun shells", 2, kBulletKindBullet, 108, 3.0f, 1, 0, 2, 0);
    b[5] = make_type("light grenade", 3, kBulletKindExplosive, 8, 0, 33, 1, 0, kEffectSmoke);
    b[6] = make_type("medium grenade", 4, kBulletKindExplosive, 8, 0, 33, 2, 0, kEffectSmoke);
    b[7] = make_type("heavy grenade", 5, kBulletKindExplosive, 8, 0, 33, 4, 0, kEffectSmoke);
    b[8] = make_type("C4-explosives", 6, kBulletKindExplosive, 0, 0, 100, 4, 0, 0);
    b[9] = make_type("Gas", 7, kBulletKindFlame, 5, 0.4f, 18, 0, 0, 0);
    for (int k = 5; k <= 7; ++k) set_sprite(b[k], bomb_sheet, 7, 7);
    set_sprite(b[8], c4_sheet, 8, 8);
    set_light(b[5], 0, 3, 0, 0);
    set_light(b[6], 0, 3, 0, 0);
    set_light(b[7], 0, 4, 0, 0);
    // The level offset climbs with age: -10 at age 0, and trunc(18 * 0.7 - 10) = 2 at age 18, the
    // end of its range.
    set_light(b[9], 3, 2, -10, 0.7f);
}
