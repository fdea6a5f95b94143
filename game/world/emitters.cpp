/*
 * Lets the level's emitters puff in step with the frame phase, skipping those away from the views
 * in play. An emitter's speed sets both its period and the speed of its puffs.
 */
#include "game/world/emitters.h"

#include "game/core/game_state.h"
#include "game/world/effects.h"
#include "game/world/level.h"
#include "game/world/player_record.h"

namespace {

constexpr int kPeriods[8] = {15, 10, 5, 5, 4, 4, 3, 3};

bool near_view(const PuffEmitter& e, const Player& p) {
    return p.camX - 160 < e.x && e.x < p.camX + 480 && p.camY - 100 < e.y && e.y < p.camY + 300;
}

}  // namespace

int emitter_period(int speed) {
    // A negative speed has no period of its own: it puffs as slowly as a still one.
    if (speed < 0) return kPeriods[0];
    if (speed > 7) return 1;
    return kPeriods[speed];
}

void run_puff_emitters(int effect_phase) {
    for (int k = 0; k < level.emitter_count && k < kMaxPuffEmitters; ++k) {
        const PuffEmitter& e = level.puff_emitters[k];
        const bool near =
            near_view(e, players[0]) || (game_state.two_players && near_view(e, players[1]));
        if (!near) continue;
        // Every period divides 360, so the rhythm stays even when the phase wraps from 359 to 0.
        if (effect_phase % emitter_period(e.speed) == 0)
            spawn_effect(-1, kEffectPuff, e.x, e.y, e.angle, e.speed);
    }
}
