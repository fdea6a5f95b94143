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

namespace {

// What spawn_effect learnt about the slots since the batch began, so that it need not scan from
// slot 0 each time. Trusted only inside a batch: outside one, tests and tools write effects[].
bool batch_open = false;
int free_floor = 0;   // every slot below it is active
int stain_floor = 0;  // no slot below it holds a blood stain

void forget_slots() {
    free_floor = 0;
    stain_floor = 0;
}

// The first free slot, or -1.
int first_free_slot() {
    while (free_floor < kMaxEffects && effects[free_floor].active != 0) ++free_floor;
    return free_floor < kMaxEffects ? free_floor : -1;
}

// The first blood stain, or -1 (asked only when every slot is active).
int first_stain_slot() {
    while (stain_floor < kMaxEffects && effects[stain_floor].type != kEffectBloodStain)
        ++stain_floor;
    return stain_floor < kMaxEffects ? stain_floor : -1;
}

// The slot a new effect takes: the first free one, else the first blood stain, else the next in
// rotation.
int slot_for_new_effect() {
    if (!batch_open) forget_slots();
    int slot = first_free_slot();
    if (slot >= 0) {
        effect_replace_index = 0;
        return slot;
    }
    slot = first_stain_slot();
    if (slot >= 0) return slot;
    slot = effect_replace_index;
    effect_replace_index += 1;
    if (effect_replace_index >= kMaxEffects) effect_replace_index = 0;
    return slot;
}

}  // namespace

EffectSpawnBatch::EffectSpawnBatch() {
    batch_open = true;
    forget_slots();
}

EffectSpawnBatch::~EffectSpawnBatch() { batch_open = false; }

void clear_effects() {
    for (Effect& e : effects) e = Effect{};
    effect_replace_index = 0;
    forget_slots();
}

void spawn_effect(int light_table, int type, int x, int y, int angle, int speed) {
    if (type < 0 || type >= kEffectTypeCount) return;
    const int slot = slot_for_new_effect();
    if (type == kEffectBloodStain && slot < stain_floor) stain_floor = slot;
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
    if (e.active != 0) return;
    const int slot = static_cast<int>(&e - effects);
    if (slot < free_floor) free_floor = slot;
    if (e.type == kEffectBloodDrop)
        spawn_effect(-1, kEffectBloodStain, trunc_int(e.x), trunc_int(e.y), 0, 0);
}

void update_effects() {
    for (Effect& e : effects) update_effect(e);
}
