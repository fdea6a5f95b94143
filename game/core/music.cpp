#include "game/core/music.h"

#include <string>

#include "game/core/options.h"
#include "game/core/sound_effects.h"
#include "platform/platform.h"
#include "sound/kit/module_player.h"

MusicState music;

void reset_music() { music = MusicState{}; }

void check_music_files() {
    // Every module the game plays: the menu track and the two in-game tracks.
    for (const char* file : {"music\\menu.s3m", "music\\back.s3m", "music\\mielip2.s3m"}) {
        if (!dos_file_exists(file)) continue;
        std::string error;
        if (!module_load_file(file, &error)) report_damaged_sound(error);
    }
}

void stop_music() {
    if (music.playing) MIDASstopModule(music.playing);
    music.playing = 0;
    if (music.module) MIDASfreeModule(music.module);
    music.module = 0;
}

void forget_music() { music.playing = 0; }

void play_music(const char* file) {
    stop_music();
    music.module = MIDASloadModule(file);
    if (music.module) music.playing = MIDASplayModule(music.module, 1);
    apply_music_volume();
}

const char* next_game_track() {
    return (music.game_track + 1) % 2 == 1 ? "music\\mielip2.s3m" : "music\\back.s3m";
}

void play_game_music() {
    const char* file = next_game_track();
    music.game_track = (music.game_track + 1) % 2;
    play_music(file);
}

void apply_music_volume() {
    // A volume read from a damaged options file is held to the kit's range, never wrapped.
    int volume =
        options.music_volume < 0 ? 0 : (options.music_volume > 63 ? 63 : options.music_volume);
    if (music.playing) MIDASsetMusicVolume(music.playing, static_cast<unsigned>(volume));
}
