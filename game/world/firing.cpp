/*
 * Launches a weapon's pellets from 10 pixels ahead of the figure, then adds the sound and the
 * spent casing. Both functions restart reload and shootAnim and do not ask whether a shot is due;
 * the caller decides that, as enemy_shoot does.
 */
#include "game/world/firing.h"

#include "game/core/random.h"
#include "game/world/angles.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemy_record.h"
#include "game/world/weapons.h"
#include "game/world/world_sound.h"

namespace {

// Without an ammo slot the pack is 1, so every shot counts as paced.
int pack_of(int slot) { return slot >= 0 && slot < kAmmoSlots ? ammo_pack[slot] : 1; }

}  // namespace

void fire_weapon(Player& p, int index) {
    const int w = p.weapon;
    const WeaponType& wt = weapon_types[w];
    const BulletType& t = bullet_types[wt.projectile];
    const int d = p.dirAngle;
    const int cx = trunc_int(p.x) + 14;
    const int cy = trunc_int(p.y) + 14;
    p.shootAnim = 1;
    p.reload = 0;
    for (int n = 0; n < wt.pellets; ++n) {
        p.shotsFired += 1;
        // With a spread of 20, r is 0 to 19 and the pellet leaves between d - 9 and d + 10. The
        // spread is a divisor and must not be 0.
        const int r = qz_rand() % wt.spread;
        spawn_bullet(wt.projectile, trunc_int(cx + 10 * sin_deg(d)),
                     trunc_int(cy + 10 * cos_deg(d)), d + wt.spread / 2 - r, 0, &p, index);
    }
    const int slot = t.ammoSlot;
    // One unit per shot, however many pellets; weapon 0 uses none.
    if (w > 0 && slot >= 0) p.ammo[slot] -= 1;
    // With a pack of 3, sound and casing come when fireHeld is 0, 3, 6 and so on.
    const bool paced = p.fireHeld % pack_of(slot) == 0;
    if (w > 0 && wt.sound != kNoSound && paced) play_world_sound(wt.sound, wt.soundRate, 0);
    if (wt.ejectsShells && paced) {
        const int k = (d + 270) % 360;
        spawn_effect(-1, kEffectCasing, trunc_int(cx + 8 * sin_deg(k) + 8 * sin_deg(d)),
                     trunc_int(cy + 8 * cos_deg(k) + 8 * cos_deg(d)), d, 1);
    }
}

void enemy_fire(Enemy& e) {
    const int w = enemy_types[e.type].weapon;
    const WeaponType& wt = weapon_types[w];
    const BulletType& t = bullet_types[wt.projectile];
    const int a = e.angle;
    const int ex = trunc_int(e.x) + 14;
    const int ey = trunc_int(e.y) + 14;
    e.shootAnim = 1;
    e.reload = 0;
    for (int n = 0; n < wt.pellets; ++n) {
        const int r = qz_rand() % wt.spread;
        // No owner, so the bullet belongs to no player.
        spawn_bullet(wt.projectile, trunc_int(ex + 10 * sin_deg(a)),
                     trunc_int(ey + 10 * cos_deg(a)), wt.spread / 2 + a - r, 0, nullptr, 0);
    }
    const bool paced = e.shotCount % pack_of(t.ammoSlot) == 0;
    if (w > 0 && wt.sound != kNoSound && paced)
        play_world_sound(wt.sound, wt.soundRate, pan_toward(e.x));
    if (wt.ejectsShells && paced) {
        // The casing follows the 32-step heading in dirIndex, while the pellets use the exact
        // angle.
        const int k = trunc_int(e.dirIndex * 11.25);
        const int k2 = (k + 270) % 360;
        spawn_effect(-1, kEffectCasing, trunc_int(ex + 5 * sin_deg(k2) + 8 * sin_deg(k)),
                     trunc_int(ey + 5 * cos_deg(k2) + 8 * cos_deg(k)), a, 1);
    }
}
