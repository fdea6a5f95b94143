/*
 * Runs the enemies' behaviour as separate passes that talk through the Enemy fields. Aim writes
 * angleToPlayer, vision reads it to set seesPlayer and targetAngle, turning brings angle round to
 * targetAngle, and shooting waits until the two are equal. Losing sight of a player leaves a
 * walkCount, which the walk pass spends. Aim has to run before vision, or enemies look along an
 * old bearing.
 */
#include "game/world/enemies.h"

#include <cmath>
#include <cstdlib>

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/core/trig.h"
#include "game/world/angles.h"
#include "game/world/effects.h"
#include "game/world/firing.h"
#include "game/world/level.h"
#include "game/world/movement.h"
#include "game/world/weapons.h"

namespace {

// Sees less than 90 degrees to either side. Facing 350 with direction 20 gives -330, folded to 30,
// which is inside.
bool in_field_of_view(int facing, int direction) {
    int diff = (direction - facing) % 360;
    if (diff < 0) diff += 360;
    return diff < 90 || diff > 270;
}

int distance_to(const Enemy& e, const Player& p) {
    const double dx = static_cast<double>(trunc_int(e.x)) - trunc_int(p.x);
    const double dy = static_cast<double>(trunc_int(e.y)) - trunc_int(p.y);
    return trunc_int(std::sqrt(dx * dx + dy * dy));
}

// Turns 8 degrees a frame, the shorter way round.
void turn_toward_target(Enemy& e) {
    if (e.angle == e.targetAngle) return;
    const int t = e.targetAngle;
    if (e.angle < 180) {
        if (e.angle < t && t < e.angle + 180)
            e.angle += 8;
        else
            e.angle -= 8;
    } else {
        if (e.angle - 180 < t && t < e.angle)
            e.angle -= 8;
        else
            e.angle += 8;
    }
    e.angle %= 360;
    if (e.angle < 0) e.angle += 360;
    // Snapping makes angle exactly equal to targetAngle, which enemy_shoot demands; steps of 8
    // alone could swing past it for ever. The second test covers the wrap: 2 against 357 gives 362
    // - 357 = 5.
    if (std::abs(e.angle - t) < 8 || std::abs(e.angle + 360 - t) < 8) e.angle = t;
}

}  // namespace

void update_enemy_turns() {
    for (int k = 0; k < enemy_count; ++k) {
        Enemy& e = enemies[k];
        if (e.dead != 0) continue;
        // An idle enemy that sees nobody picks a new heading about once in 50 frames.
        if (e.angle == e.targetAngle && e.walkCount == 0 && e.seesPlayer[0] == 0 &&
            e.seesPlayer[1] == 0 && qz_rand() % 50 == 1)
            e.targetAngle = qz_rand() % 360;
        turn_toward_target(e);
    }
}

void update_enemy_aim() {
    const int count = players_in_play();
    for (int k = 0; k < enemy_count; ++k) {
        Enemy& e = enemies[k];
        if (e.dead != 0) continue;
        for (int i = 0; i < count; ++i) {
            const int px = trunc_int(players[i].x);
            const int py = trunc_int(players[i].y);
            const int ex = trunc_int(e.x);
            const int ey = trunc_int(e.y);
            const int dx = px - ex;
            const int dy = py - ey;
            int a = 0;
            if (dx != 0) {
                a = trunc_int(arctangent(static_cast<double>(dy) / dx) * 360 * 0.5 *
                              0.318309886183791);
            } else if (py < ey) {
                a = 90;
            } else if (py > ey) {
                a = 270;
            } else {
                // Standing on the very same point: no direction, keep the last one.
                continue;
            }
            if (ex < px) a += 180;
            // Converts to the game's headings, where 0 is down and 90 is right: a player straight
            // to the right has a = 0 + 180, giving 90.
            int result = 270 - a;
            if (result < 0) result += 360;
            e.angleToPlayer[i] = wrap_angle(result);
        }
    }
}

void enemy_vision(Enemy& e) {
    const int old_sees[2] = {e.seesPlayer[0], e.seesPlayer[1]};
    e.seesPlayer[0] = e.seesPlayer[1] = 0;
    const int count = players_in_play();
    bool any = false;
    for (int i = 0; i < count; ++i) {
        const Player& p = players[i];
        if (!player_alive(p) || !in_field_of_view(e.angle, e.angleToPlayer[i])) continue;
        const int a = e.angleToPlayer[i];
        const float sa = sin_deg(a);
        const float ca = cos_deg(a);
        // Walks a ray toward the player in 5-pixel samples, so sight ends 155 pixels from the
        // figure's middle.
        for (int t = 0; t <= 155; t += 5) {
            const int x = trunc_int(t * sa + e.x + 14);
            const int y = trunc_int(t * ca + e.y + 14);
            const bool wall = pixel_solid(x, y);
            // Tested before the wall, so a sample that is both in the player's box and on a solid
            // pixel still counts as seen.
            if (p.x + 5 < x && x < p.x + 25 && p.y + 5 < y && y < p.y + 25) {
                e.seesPlayer[i] = 1;
                any = true;
                break;
            }
            if (wall) break;
        }
    }
    if (any) {
        int target = -1;
        for (int i = 0; i < count; ++i)
            if (e.seesPlayer[i] && player_alive(players[i])) target = i;
        // Of two visible players the one with less energy is the target; on a tie the second stays
        // chosen.
        if (count == 2) {
            for (int i = 0; i < count; ++i)
                if (e.seesPlayer[i] && player_alive(players[i]) &&
                    players[i].energy < players[target].energy)
                    target = i;
        }
        e.targetAngle = e.angleToPlayer[target];
        return;
    }
    // Reached only when nobody is seen now. A player just lost 120 pixels away gives 100 frames of
    // walking toward the last bearing.
    for (int i = 0; i < count; ++i) {
        if (!old_sees[i]) continue;
        const int d = distance_to(e, players[i]) - 20;
        e.walkCount = d > 0 ? d : 0;
    }
}

void update_enemy_walks() {
    for (int k = 0; k < enemy_count; ++k) {
        Enemy& e = enemies[k];
        if (e.dead == 0) {
            if (e.seesPlayer[0] == 0 && e.seesPlayer[1] == 0 && e.walkCount == 0 &&
                qz_rand() % 100 == 1)
                e.walkCount = 20 + qz_rand() % 40;
            if (e.walkCount > 0) {
                // Walks along one of 32 headings, not the exact angle: angle 100 gives dirIndex 8,
                // hence 90 degrees. Speed 0 selects the type's own.
                move_enemy(e, trunc_int(e.dirIndex * 11.25), 0);
                e.walkCount -= 1;
                if (e.walkAnim == 0) e.walkAnim = 1;
            } else {
                e.walkAnim = 0;
            }
        }
        // Outside the test for the living, so a dead enemy goes on sliding until its push fades.
        if (e.pushSpeed > 0) {
            const int s = trunc_int(e.pushSpeed);
            // A push below 1 truncates to 0, which move_enemy would take as a request for the
            // type's walking speed.
            if (s > 0) move_enemy(e, e.pushAngle, static_cast<float>(s));
            e.pushSpeed = static_cast<float>(e.pushSpeed - 0.2);
        }
    }
}

void enemy_shoot(Enemy& e) {
    const EnemyType& type = enemy_types[e.type];
    const WeaponType& w = weapon_types[type.weapon];
    if (type.weapon == kWeaponFist) {
        e.shotCount = 0;
        return;
    }
    const BulletType& t = bullet_types[w.projectile];
    bool firing = false;
    const int count = players_in_play();
    for (int i = 0; i < count; ++i) {
        if (!e.seesPlayer[i] || e.angle != e.targetAngle) continue;
        firing = true;
        // Counts frames on target, once per visible player, rather than shots; enemy_fire paces
        // sound and casings by it.
        e.shotCount += 1;
        // Equality works because update_enemy_reloads stops counting at the delay.
        if (e.reload != w.delay) continue;
        enemy_fire(e);
        // When the player is beyond the bullet's reach, step about 20 pixels closer: 10 frames at
        // speed 2.
        if (t.range * t.speed < distance_to(e, players[i])) e.walkCount = 20 / type.speed;
    }
    if (!firing) e.shotCount = 0;
}

void move_enemy(Enemy& e, int a, float s) {
    if (s == 0) s = static_cast<float>(enemy_types[e.type].speed);
    // Badly hurt figures leave a blood trail as they move.
    if (e.health < 10 && e.walkAnim % 4 == 0 && qz_rand() % 3 == 0)
        spawn_effect(-1, kEffectBloodStain, trunc_int(e.x) + 15, trunc_int(e.y) + 15, 0, 0);
    step_figure(e.x, e.y, a, s, &e, -1);
}

void update_enemy_animation(Enemy& e) {
    e.frame = 1;
    if (e.walkAnim != 0) {
        e.walkAnim = e.walkAnim >= 21 ? 1 : e.walkAnim + 1;
        // walkAnim runs 1 to 21, five counts to a picture: 0, 1, 2, then 1 again for 16 to 21.
        e.frame = (e.walkAnim - 1) / 5;
        if (e.frame >= 3) e.frame = 1;
    }
    // Overrides the walking picture for three frames after a shot.
    if (e.shootAnim != 0) {
        e.shootAnim += 1;
        if (e.shootAnim > 3) e.shootAnim = 0;
        e.frame = 3;
    }
    // Pictures 4 to 7 are the wounded forms of 0 to 3.
    if (e.dead == 0 && e.health < 10) e.frame += 4;
}

void update_enemy_directions() {
    // angle x 4 / 45 in single precision, as the sprite pass has always formed it.
    for (int k = 0; k < enemy_count && k < kMaxEnemies; ++k)
        enemies[k].dirIndex =
            static_cast<int>(static_cast<float>(enemies[k].angle) * 0.0888888888f);
}

void update_enemy_vision() {
    for (int k = 0; k < enemy_count; ++k)
        if (enemies[k].dead == 0) enemy_vision(enemies[k]);
}

void update_enemy_shooting() {
    for (int k = 0; k < enemy_count; ++k)
        if (enemies[k].dead == 0) enemy_shoot(enemies[k]);
}

void update_enemy_reloads() {
    for (int k = 0; k < enemy_count; ++k) {
        Enemy& e = enemies[k];
        if (e.dead == 0 && e.reload < weapon_types[enemy_types[e.type].weapon].delay) e.reload += 1;
    }
}

void update_enemy_animations() {
    for (int k = 0; k < enemy_count; ++k) update_enemy_animation(enemies[k]);
}
