/*
 * Takes health from an enemy or a player and, once none is left, plays out the death: flames for a
 * burning figure, blood for another, a sound, then the kill or frag count. Fire damage takes the
 * same path, credited to burnedBy. Neither damage function tests whether its victim is already
 * dead, so callers must skip the dead as update_burning does, or one death is counted twice.
 */
#include "game/world/damage.h"

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/core/sound_effects.h"
#include "game/world/angles.h"
#include "game/world/body_parts.h"
#include "game/world/effects.h"
#include "game/world/world_sound.h"

namespace {

void burn_flames(float x, float y) {
    spawn_effect(3, kEffectFire, trunc_int(x + 12), trunc_int(y + 12), 0, 0);
    spawn_effect(3, kEffectFire, trunc_int(x + 18), trunc_int(y + 12), 0, 0);
    spawn_effect(3, kEffectFire, trunc_int(x + 15), trunc_int(y + 18), 0, 0);
}

// Each of 16 directions, 22.5 degrees apart, gets a drop about half the time. update_effect later
// turns each finished drop into a stain.
void blood_burst(float x, float y) {
    for (int q = 0; q < 16; ++q)
        if (qz_rand() % 2 != 0)
            spawn_effect(-1, kEffectBloodDrop, trunc_int(x + 15), trunc_int(y + 15),
                         trunc_int(q * 22.5), 4);
}

}  // namespace

void damage_enemy(Enemy& e, float dmg, Player* attacker) {
    // Drawn before the early return, so a hit that does not kill also uses up one random number.
    const int r0 = qz_rand();
    // Speed of the flying remains, at most 5: pushSpeed 1.5 and dmg 6 give 0.5 + 3 = 3.5, cut to
    // 3.
    int s = trunc_int(e.pushSpeed / 3 + static_cast<float>(trunc_int(dmg / 3 + 1)));
    if (s > 5) s = 5;
    e.health -= dmg;
    if (e.health > 0) return;
    if (e.burning > 0) {
        play_world_sound(kSoundWoosh, 20000, pan_toward(e.x));
        burn_flames(e.x, e.y);
        for (int kind = kFirstCharredKind; kind < kFirstCharredKind + 3; ++kind)
            spawn_body_part(trunc_int(e.x + 4), trunc_int(e.y + 4), qz_rand() % 360, 5.0f, kind);
    } else {
        blood_burst(e.x, e.y);
        for (int j = 0; j < 3; ++j)
            spawn_body_part(trunc_int(e.x + 4), trunc_int(e.y + 4), qz_rand() % 360,
                            static_cast<float>(s), (r0 % 7 + j) % 7);
        const unsigned rate = static_cast<unsigned>(20000 - qz_rand() % 3000);
        play_world_sound(kSoundDeath, rate, pan_toward(e.x));
    }
    e.dead = 1;
    game_state.kill_count += 1;
    // Equality makes this fire on the last kill; it relies on dead enemies still being counted in
    // enemy_count.
    if (!game_state.deathmatch && game_state.kill_count == enemy_count) {
        game_state.outcome = LevelOutcome::Completed;
        game_state.mission_complete_frames = 1;
    }
    if (attacker != nullptr && e.type >= 0 && e.type < kEnemyTypes)
        attacker->levelKills[e.type] += 1;
}

void damage_player(Player& p, float dmg, Player* attacker) {
    p.hurtFlash = 15;
    p.energy -= dmg;
    if (p.energy > 0) return;
    if (p.burning > 0) {
        play_world_sound(kSoundWoosh, 20000, 0);
        burn_flames(p.x, p.y);
    } else {
        blood_burst(p.x, p.y);
        const unsigned rate = static_cast<unsigned>(20000 - qz_rand() % 3000);
        play_world_sound(kSoundDeath, rate, 0);
    }
    p.deadCount = 1;
    if (attacker != nullptr) {
        // Killing oneself costs a frag, also through fire, since update_burning passes burnedBy as
        // the attacker.
        if (attacker == &p)
            attacker->frags -= 1;
        else
            attacker->frags += 1;
    }
}

void update_burning() {
    for (int k = 0; k < game_state.player_count && k < kPlayerCount; ++k) {
        Player& p = players[k];
        if (!player_alive(p) || p.burning <= 0) continue;
        // The counter drops before the damage, so a death on the last burning frame finds burning
        // at 0 and takes the blood branch.
        p.burning -= 1;
        damage_player(p, 0.4f, p.burnedBy);
        if (p.burning % 6 == 0)
            spawn_effect(-1, kEffectPuff, trunc_int(p.x + 14), trunc_int(p.y + 14), 135, 1);
    }
    for (int k = 0; k < enemy_count; ++k) {
        Enemy& e = enemies[k];
        if (e.dead != 0 || e.burning <= 0) continue;
        e.burning -= 1;
        damage_enemy(e, 0.4f, e.burnedBy);
        if (e.burning % 6 == 0)
            spawn_effect(-1, kEffectPuff, trunc_int(e.x + 14), trunc_int(e.y + 14), 135, 1);
    }
}
