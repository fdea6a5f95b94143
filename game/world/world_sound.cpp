/*
 * Passes a world event's sound on as one MIDAS sample call unless the file-wide gate holds it
 * back, either because sounds are muted or because the level's current frame number is below the
 * mark.
 */
#include "game/world/world_sound.h"

#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/sound_effects.h"
#include "game/world/player_record.h"
#include "game/world/world_frame.h"

namespace {

struct SoundGate {
    bool muted = false;
    int first_unplayed_frame = 0;  // frames of the level below it have played their sounds
};
SoundGate sound_gate;

}  // namespace

void set_world_sounds_muted(bool muted) { sound_gate.muted = muted; }

bool world_sounds_muted() { return sound_gate.muted; }

void mark_frame_sounds_played(int frame) {
    // The mark only rises here: after frame 10 it is 11, and marking a re-simulated frame 7 leaves
    // it there.
    if (frame >= sound_gate.first_unplayed_frame) sound_gate.first_unplayed_frame = frame + 1;
}

void forget_played_frames() { sound_gate.first_unplayed_frame = 0; }

void play_world_sound(int effect, unsigned rate, int panning) {
    if (effect < 0 || effect >= kSoundEffectCount) return;
    if (sound_gate.muted || frame_phases.level_frame < sound_gate.first_unplayed_frame) return;
    int volume = options.effect_volume;
    if (volume < 0) volume = 0;
    if (volume > 63) volume = 63;
    MIDASplaySample(sound_effects[effect], kMidasAutoChannel, 0, rate,
                    static_cast<unsigned>(volume), panning);
}

int pan_toward(float x) {
    if (game_state.two_players) return 0;
    // Half a step per unit of distance, so from 126 units away the panning is fully to one side.
    float pan = (x - players[0].x) * 0.5f;
    if (pan < -63.0f) return -63;
    if (pan > 63.0f) return 63;
    return static_cast<int>(pan);
}
