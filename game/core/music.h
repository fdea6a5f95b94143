// The music: one module loaded and playing at a time, the menu track and the alternating in-game
// tracks.
#pragma once

#include "sound/kit/midas.h"

struct MusicState {
    MIDASmodule module = 0;             // the loaded module, 0 = none
    MIDASmodulePlayHandle playing = 0;  // the playing module, 0 = none
    int game_track = 0;                 // 0 or 1; never reset during a run
};

extern MusicState music;

// Back to no module and the first track (tests).
void reset_music();

// Stops and frees what plays, then loads the file and plays it looping at the music volume.
void play_music(const char* file);
// The next in-game track: "music\mielip2.s3m" and "music\back.s3m" by turns, mielip2 first.
void play_game_music();
// The module file play_game_music would start next, without starting it.
const char* next_game_track();
// Start-up: reports each music file that is there but does not load as a module.
void check_music_files();
// Stops and frees the module, if any.
void stop_music();
// Forgets the playing module without stopping it (after the kit stopped it itself).
void forget_music();
// The music volume option applied at once to the playing module.
void apply_music_volume();
