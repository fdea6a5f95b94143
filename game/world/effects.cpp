#include "game/world/effects.h"

#include "game/core/random.h"
#include "game/world/angles.h"
#include "game/world/level.h"

const EffectType effect_types[kEffectTypeCount] = {
    {4, 1, 2, 0},   // blood drop
    {4, 0, 2, 0},   // impact puff
    {9, 1, 2, 0},   // fire
    {8, 1, 2, 0},   // spark or fireball
    {12, 1, 5, 1},  // smoke
    {8, 0, 20, 1},  // blood stain
    {4, 1, 2, 0},   // shell casing
    {12, 1, 2, 0},  // smoke puff
    {7, 1, 2, 0},   // flash
};

Effect effects[kMaxEffects];
int effect_replace_index = 0;

void clear_effects() {
    for (Effect& e : effects) e = Effect{};
    effect_replace_index = 0;
}

void spawn_effect(int light_table, int type, int x, int y, int angle, int speed) {
    if (type < 0 || type >= kEffectTypeCount) return;
    // One pass finds the first free slot and, in case there is none, the first blood stain.
    int slot = -1;
    int stain = -1;
    for (int k = 0; k < kMaxEffects; ++k) {
        if (effects[k].active == 0) {
            slot = k;
            effect_replace_index = 0;
            break;
        }
        if (stain < 0 && effects[k].type == kEffectBloodStain) stain = k;
    }
    if (slot < 0) slot = stain;
    if (slot < 0) {
        slot = effect_replace_index;
        effect_replace_index += 1;
        if (effect_replace_index >= kMaxEffects) effect_replace_index = 0;
    }
    Effect& e = effects[slot];
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.angle = fold_angle(angle);
    e.speed = speed;
    e.type = type;
    e.age = 0;
    e.active = 1;
    e.lightTable = light_table;
}

void update_effect(Effect& e) {
    if (e.active == 0) return;
    const EffectType& t = effect_types[e.type];
    const int life = t.frames * t.ticksPerFrame;
    if (e.age < life) e.age += t.randomAdvance ? qz_rand() % 3 : 1;
    if (e.age >= life) e.active = 0;
    if (e.speed > 0) {
        e.x += static_cast<float>(e.speed) * sin_deg(e.angle);
        e.y += static_cast<float>(e.speed) * cos_deg(e.angle);
        if (block_solid(trunc_int(e.x * 0.05), trunc_int(e.y * 0.05))) e.active = 0;
    }
    if (e.active == 0 && e.type == kEffectBloodDrop)
        spawn_effect(-1, kEffectBloodStain, trunc_int(e.x), trunc_int(e.y), 0, 0);
}

void update_effects() {
    for (Effect& e : effects) update_effect(e);
}
