/*
 * Keeps projectiles in a fixed pool and moves, collides and ends them. update_bullets builds
 * hit_grid from the enemies, then flies each active bullet in short sub-steps, testing walls and
 * figures at every one. A hit passes damage, push and burning to the figure, and an explosive that
 * ends calls explode. Its rays go into the same pool, so one placed in a later slot still flies in
 * the same pass, while one in an earlier slot waits for the next.
 */
#include "game/world/bullets.h"

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/core/sound_effects.h"
#include "game/world/angles.h"
#include "game/world/damage.h"
#include "game/world/effects.h"
#include "game/world/enemy_record.h"
#include "game/world/hit_grid.h"
#include "game/world/level.h"
#include "game/world/world_sound.h"

Bullet bullets[kMaxBullets];

namespace {

// Punches are projectiles too; this test gives them the fist's hit sound and keeps them from
// leaving an impact mark.
bool is_punch(const BulletType& t) { return t.speed < 10 && t.range == 1; }

// The hit box of a figure for projectiles: 5..22 pixels of its square, strict.
bool in_hit_box(float fx, float fy, int px, int py) {
    // With the corner at 100, pixels 106..121 count as inside.
    return fx + 5 < px && px < fx + 22 && fy + 5 < py && py < fy + 22;
}

// Where the enemies stand while the projectiles fly.
EnemyHitGrid hit_grid;

}  // namespace

void clear_bullets() {
    for (Bullet& b : bullets) b = Bullet{};
}

// A type out of range is ignored, and so is the whole call when no slot is free; the caller is not
// told.
void spawn_bullet(int type, int x, int y, int angle, int extra_life, Player* owner,
                  int owner_index) {
    if (type < 0 || type >= kBulletTypeCount) return;
    for (Bullet& b : bullets) {
        if (b.active != 0) continue;
        b.x = static_cast<float>(x);
        b.y = static_cast<float>(y);
        b.type = type;
        b.owner = owner;
        b.ownerIndex = owner_index;
        b.angle = fold_angle(angle);
        b.life = bullet_types[type].range + extra_life;
        b.age = 0;
        b.active = 1;
        return;
    }
}

namespace {

// The figures a projectile at pixel (px, py) strikes, enemies first, then players: every one
// inside its hit box takes the hit. True when one did, with the last one's corner in hit_x, hit_y.
bool strike_figures(const Bullet& b, const BulletType& t, int px, int py, float& hit_x,
                    float& hit_y) {
    bool hit = false;
    for_each_enemy(hit_grid.candidates(px, py), [&](int k) {
        Enemy& e = enemies[k];
        if (e.dead != 0 || !in_hit_box(e.x, e.y, px, py)) return;
        hit = true;
        hit_x = e.x;
        hit_y = e.y;
        // The struck enemy turns towards the shooter. The mask keeps the index to the two entries
        // 0 and 1.
        if (b.owner != nullptr) e.targetAngle = e.angleToPlayer[b.ownerIndex & 1];
        e.pushAngle = b.angle;
        // The stronger push wins instead of adding up, so a weak hit cannot slow a figure already
        // thrown harder.
        if (static_cast<float>(t.knockback) > e.pushSpeed)
            e.pushSpeed = static_cast<float>(t.knockback);
        damage_enemy(e, t.damage, b.owner);
        if (t.kind == kBulletKindFlame) {
            // Burning adds up over hits, while burnedBy names only the latest shooter.
            e.burning += 10;
            e.burnedBy = b.owner;
        }
    });
    for (int k = 0; k < game_state.player_count && k < kPlayerCount; ++k) {
        Player& p = players[k];
        if (!player_alive(p) || !in_hit_box(p.x, p.y, px, py)) continue;
        hit = true;
        hit_x = p.x;
        hit_y = p.y;
        p.pushAngle = b.angle;
        if (static_cast<float>(t.knockback) > p.pushSpeed)
            p.pushSpeed = static_cast<float>(t.knockback);
        damage_player(p, t.damage, b.owner);
        if (t.kind == kBulletKindFlame) {
            p.burning += 10;
            p.burnedBy = b.owner;
        }
    }
    return hit;
}

// A bullet's hit on the figure whose corner is (hit_x, hit_y): drops of blood spray on along the
// bullet's flight (sa, ca: its direction's sine and cosine).
void spray_blood(const Bullet& b, const BulletType& t, float hit_x, float hit_y, float sa,
                 float ca) {
    int m = trunc_int(t.damage / 3 + 6 + static_cast<float>(qz_rand() % 3));
    // The result becomes the drops' speed: a damage of 3 gives 7 or 8, since 9 is capped.
    if (m > 8) m = 8;
    const int hx = trunc_int(hit_x + 14 + 4 * sa);
    const int hy = trunc_int(hit_y + 14 + 4 * ca);
    // The bound is fractional, so a damage of 10 makes three drops and 12 makes four.
    for (int j = 0; j < t.damage * 0.2 + 1; ++j) {
        const int dir = b.angle + qz_rand() % 30 - 15;
        const int oy = qz_rand() % 6 - 3;
        const int ox = qz_rand() % 6 - 3;
        spawn_effect(-1, kEffectBloodDrop, hx + ox, hy + oy, dir, m);
    }
}

void fly_bullet(Bullet& b) {
    const BulletType& t = bullet_types[b.type];
    int px = trunc_int(b.x);
    int py = trunc_int(b.y);
    b.life -= 1;
    b.age += 1;
    bool hit = false;
    bool wall = false;
    float hit_x = 0;
    float hit_y = 0;
    // Speed is split into steps of 4 to under 8 pixels, short enough not to jump across a hit box:
    // speed 10 makes two steps of 5. Below 4 there are no steps, and the guard avoids dividing by
    // zero.
    const int n = t.speed / 4;
    const float step = n > 0 ? static_cast<float>(t.speed) / static_cast<float>(n) : 0.0f;
    const float sa = sin_deg(b.angle);
    const float ca = cos_deg(b.angle);
    for (int done = 0; done < n && !hit && !wall; ++done) {
        b.x += step * sa;
        b.y += step * ca;
        px = trunc_int(b.x);
        py = trunc_int(b.y);
        if (pixel_solid(px, py)) wall = true;
        // Tested even when this step met a wall, so a figure at that same pixel is still hit.
        hit = strike_figures(b, t, px, py, hit_x, hit_y);
    }
    if (t.kind == kBulletKindBullet && wall && qz_rand() % 8 == 1) {
        const int speed = qz_rand() % 3 + 5;
        const int dir = qz_rand() % 360;
        spawn_effect(0, kEffectSpark, px, py, dir, speed);
    }
    if (hit) {
        if (t.kind == kBulletKindBullet) spray_blood(b, t, hit_x, hit_y, sa, ca);
        // Counts once per projectile, however many figures it struck.
        if (b.owner != nullptr) b.owner->shotsHit += 1;
        if (is_punch(t)) {
            const WeaponType& fist = weapon_types[kWeaponFist];
            play_world_sound(fist.sound, fist.soundRate, 0);
        }
    }
    if (t.kind == kBulletKindBullet && !hit && (wall || b.life <= 0) && !is_punch(t))
        spawn_effect(0, kEffectImpact, px, py, 0, 0);
    if (hit || wall || b.life <= 0) {
        // The blast starts 5 pixels back along the flight path. The slot is freed only afterwards,
        // so the new rays cannot overwrite b while it is in use.
        if (t.kind == kBulletKindExplosive)
            explode(trunc_int(px - 5 * sa), trunc_int(py - 5 * ca), t.blast, b.owner, b.ownerIndex);
        b.active = 0;
    }
    if (t.trail != 0) spawn_effect(t.trail == kEffectFire ? 3 : -1, t.trail, px, py, 0, 0);
}

}  // namespace

void update_bullet(Bullet& b) {
    hit_grid.build();
    fly_bullet(b);
}

void update_bullets() {
    // Built once for the whole pass; a hit sets an enemy's push angle and speed here, not its
    // position.
    hit_grid.build();
    for (Bullet& b : bullets)
        if (b.active == 1) fly_bullet(b);
}

void explode(int x, int y, int blast, Player* owner, int owner_index) {
    const int rays = 5 * blast;
    // A blast of 2 gives 10 rays 36 degrees apart, each living 2 updates longer than its type's
    // range. A blast of 0 never enters the loop, so the division by rays is not reached.
    for (int i = 0; i < rays; ++i)
        spawn_bullet(kBulletExplosiveRay, x, y, (360 / rays) * i, blast, owner, owner_index);
    for (int i = 0; i < qz_rand() % 5 + 1; ++i) {
        const int table = qz_rand() % 2 == 0 ? 1 : 2;
        const int speed = qz_rand() % 3 + 4;
        const int dir = qz_rand() % 360;
        spawn_effect(table, kEffectSpark, x, y, dir, speed);
    }
    // Bigger blasts play at a lower rate: 3 gives 11000.
    play_world_sound(kSoundExplo, static_cast<unsigned>(14000 - 1000 * blast),
                     pan_toward(static_cast<float>(x)));
}
