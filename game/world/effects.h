// Short-lived effects: blood, impact puffs, fire, sparks, smoke, stains, casings, flashes.
#pragma once

#include <cstdint>

constexpr int kMaxEffects = 250;
constexpr int kEffectTypeCount = 9;

enum EffectKind {
    kEffectBloodDrop,
    kEffectImpact,
    kEffectFire,
    kEffectSpark,
    kEffectSmoke,
    kEffectBloodStain,
    kEffectCasing,
    kEffectPuff,  // drawn with the smoke pictures
    kEffectFlash,
};

struct EffectType {
    int32_t frames;
    int32_t layer;  // 0 under the figures, 1 over them
    int32_t ticksPerFrame;
    int32_t randomAdvance;  // age grows by r mod 3 instead of 1
};

extern const EffectType effect_types[kEffectTypeCount];

struct Effect {
    float x = 0, y = 0;  // centre, world pixels
    int32_t angle = 0;
    int32_t speed = 0;
    int32_t type = 0;
    int32_t age = 0;
    int32_t active = 0;
    int32_t lightTable = -1;  // 0..3, or -1 for none
};

extern Effect effects[kMaxEffects];
// Slot a full list overwrites next when it holds no blood stain.
extern int effect_replace_index;

void clear_effects();

// While one lives, spawn_effect goes on from where its last search ended instead of scanning every
// slot. Only for code that leaves effects[] to this module meanwhile (a frame stage): tests and
// tools write it directly between stages.
class EffectSpawnBatch {
public:
    EffectSpawnBatch();
    ~EffectSpawnBatch();
    EffectSpawnBatch(const EffectSpawnBatch&) = delete;
    EffectSpawnBatch& operator=(const EffectSpawnBatch&) = delete;
};

// light_table -1 = none.
void spawn_effect(int light_table, int type, int x, int y, int angle, int speed);
// e is a slot of effects[].
void update_effect(Effect& e);
// update_effect for all 250 slots in order (after the picture is shown).
void update_effects();
