#include "game/world/world_sound.h"

#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/sound_effects.h"
#include "game/world/player_record.h"

void play_world_sound(int effect, unsigned rate, int panning) {
    if (effect < 0 || effect >= kSoundEffectCount) return;
    int volume = options.effect_volume;
    if (volume < 0) volume = 0;
    if (volume > 63) volume = 63;
    MIDASplaySample(sound_effects[effect], kMidasAutoChannel, 0, rate,
                    static_cast<unsigned>(volume), panning);
}

int pan_toward(float x) {
    if (game_state.two_players) return 0;
    float pan = (x - players[0].x) * 0.5f;
    if (pan < -63.0f) return -63;
    if (pan > 63.0f) return 63;
    return static_cast<int>(pan);
}
