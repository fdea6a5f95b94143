// The one list of every field of the simulation's records, walked by whatever needs them one by
// one: the state hash, the state's bytes for another machine, a recording's players. A record's
// bytes cannot serve: they hold padding and pointers.
//
// A visitor has value(T&) for the arithmetic fields (chars of a name included) and
// player(Player*&) for a pointer to a player record (nullptr, &players[0] or &players[1]).
#pragma once

#include <cstddef>

#include "game/core/game_state.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/player.h"
#include "game/world/world_frame.h"

// A field added to one of these records must be added to its list below too; the sizes stop the
// build until it is.
static_assert(sizeof(Player) == 312);
static_assert(sizeof(Enemy) == 96);
static_assert(sizeof(Bullet) == 48);
static_assert(sizeof(Effect) == 32);
static_assert(sizeof(BodyPart) == 24);
static_assert(sizeof(Item) == 64);
static_assert(sizeof(FramePhases) == 16);

template <typename V, typename T, size_t N>
void visit_array(V& v, T (&values)[N]) {
    for (T& x : values) v.value(x);
}

// Everything but the visibility map (drawing's, made again every frame) and the key set and pad
// controls (each machine's own).
template <typename V, typename P>
void visit_player(V& v, P& p) {
    v.value(p.x), v.value(p.y), v.value(p.speed), v.value(p.angle), v.value(p.dirIndex);
    v.value(p.dirAngle), v.value(p.camX), v.value(p.camY);
    visit_array(v, p.hasWeapon);
    v.value(p.weapon), v.value(p.reload), v.value(p.fireHeld);
    visit_array(v, p.ammo);
    v.value(p.cash), v.value(p.baseEnergy), v.value(p.energy), v.value(p.shield);
    v.value(p.colour), v.value(p.burning);
    v.player(p.burnedBy);
    visit_array(v, p.name);
    v.value(p.hurtFlash), v.value(p.walkAnim), v.value(p.shootAnim), v.value(p.deadCount);
    v.value(p.kickAnim), v.value(p.frame), v.value(p.hasTargetSystem), v.value(p.pushSpeed);
    v.value(p.pushAngle);
    visit_array(v, p.levelKills);
    v.value(p.totalKills), v.value(p.shotsFired), v.value(p.shotsHit), v.value(p.frags);
}

template <typename V, typename E>
void visit_enemy(V& v, E& e) {
    v.value(e.x), v.value(e.y), v.value(e.angle), v.value(e.dirIndex), v.value(e.targetAngle);
    v.value(e.walkCount), v.value(e.reload), v.value(e.health), v.value(e.shotCount);
    visit_array(v, e.angleToPlayer);
    v.value(e.type), v.value(e.burning);
    v.player(e.burnedBy);
    v.value(e.pushSpeed), v.value(e.pushAngle), v.value(e.walkAnim), v.value(e.shootAnim);
    visit_array(v, e.seesPlayer);
    v.value(e.dead), v.value(e.frame);
}

template <typename V, typename B>
void visit_bullet(V& v, B& b) {
    v.value(b.x), v.value(b.y), v.value(b.type);
    v.player(b.owner);
    v.value(b.ownerIndex), v.value(b.angle), v.value(b.life), v.value(b.age), v.value(b.active);
}

template <typename V, typename E>
void visit_effect(V& v, E& e) {
    v.value(e.x), v.value(e.y), v.value(e.angle), v.value(e.speed), v.value(e.type);
    v.value(e.age), v.value(e.active), v.value(e.lightTable);
}

template <typename V, typename B>
void visit_body_part(V& v, B& b) {
    v.value(b.x), v.value(b.y), v.value(b.angle), v.value(b.kind), v.value(b.speed);
    v.value(b.active);
}

template <typename V, typename I>
void visit_item(V& v, I& it) {
    v.value(it.kind), v.value(it.weaponIndex), v.value(it.ammoSlot), v.value(it.x);
    v.value(it.y), v.value(it.active), v.value(it.flyAngle), v.value(it.flyDistance);
    v.value(it.respawnCount), v.value(it.textX), v.value(it.textY);
    visit_array(v, it.text);
}

// What the simulation reads and writes of the game state. The fade-in, the wall-clock start and
// the ways out of a level (quit, game ended) belong to the machine that shows the game.
template <typename V, typename G>
void visit_game_state(V& v, G& g) {
    v.value(g.two_players), v.value(g.deathmatch), v.value(g.player_count), v.value(g.episode);
    v.value(g.level_count), v.value(g.level_index), v.value(g.kill_count), v.value(g.outcome);
    v.value(g.mission_complete_frames), v.value(g.elapsed_seconds);
}

template <typename V, typename F>
void visit_frame_phases(V& v, F& f) {
    v.value(f.light_phase), v.value(f.effect_phase), v.value(f.aim_counter);
    v.value(f.level_frame);
}
