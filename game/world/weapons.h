// The arms: what can be carried (weapon_types) and what flies (bullet_types).
#pragma once

#include <cstdint>

#include "game/world/player_record.h"

constexpr int kBulletTypeCount = 10;
constexpr int kNoLight = -1;
constexpr int kNoSound = -1;

// Projectile kinds.
constexpr int kBulletKindBullet = 0;
constexpr int kBulletKindExplosive = 1;
constexpr int kBulletKindFlame = 2;

// Rows of bullet_types.
enum BulletTypeIndex {
    kBulletExplosiveRay,
    kBulletFist,
    kBullet9mm,
    kBullet12mm,
    kBulletShotgunShells,
    kBulletLightGrenade,
    kBulletMediumGrenade,
    kBulletHeavyGrenade,
    kBulletC4,
    kBulletGas,
};

// Rows of weapon_types.
enum WeaponIndex {
    kWeaponFist,
    kWeaponPistol,
    kWeaponShotgun,
    kWeaponUzi,
    kWeaponAutoRifle,
    kWeaponGrenadeLauncher,
    kWeaponAutoGrenadier,
    kWeaponHeavyLauncher,
    kWeaponAutoShotgun,
    kWeaponC4Activator,
    kWeaponFlameThrower,
};

struct BulletType {
    char name[20];
    int32_t ammoSlot;  // -1: needs none
    int32_t kind;      // kBulletKind...
    int32_t speed;     // pixels per frame
    float damage;
    int32_t range;  // frames of life
    int32_t blast;
    int32_t knockback;
    const uint8_t* sprite;  // nullptr: drawn as nothing
    int32_t spriteWidth, spriteHeight, spriteOffset, spriteStride;
    int32_t lightTable;  // kNoLight or 0..3
    int32_t lightSize;
    int32_t lightBase;
    float lightGrowth;  // light level offset = trunc(age * lightGrowth + lightBase)
    int32_t trail;      // effect type left every frame, 0 = none
};

struct WeaponType {
    const char* name;
    int32_t price;
    int32_t delay;
    int32_t ejectsShells;
    int32_t pellets;
    int32_t spread;
    int32_t isGun;
    int32_t projectile;  // row of bullet_types
    int32_t sound;       // SoundEffect or kNoSound
    int32_t soundRate;   // Hz
};

extern const WeaponType weapon_types[kWeaponCount];
// The shop's row after the weapons.
struct ShieldRow {
    const char* name;
    int32_t price;
    int32_t limit;
};
extern const ShieldRow shield_row;

extern BulletType bullet_types[kBulletTypeCount];
// Pack size of each ammunition slot: the shop's unit, the status count's unit, the sound pace.
extern const int32_t ammo_pack[kAmmoSlots];

// Fills bullet_types (the sprites point into bomb_sheet and c4_sheet).
void init_bullet_types();

inline const BulletType& weapon_bullet(int weapon) {
    return bullet_types[weapon_types[weapon].projectile];
}
