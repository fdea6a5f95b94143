#include "game/frame/replay.h"

#include <cstdio>

#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/frame/frame_clock.h"
#include "game/frame/frame_loop.h"
#include "game/frame/game_flow.h"
#include "game/world/level.h"
#include "game/world/player.h"
#include "game/world/recording.h"
#include "game/world/sim_state.h"
#include "game/world/world_frame.h"

namespace {

struct ReplayState {
    bool loaded = false;
    std::string file;
    Recording recording;
    const RecordedLevel* level = nullptr;  // the level playing now
    size_t next_frame = 0;
    int levels_played = 0;
    long frames = 0;
    uint64_t last_hash = 0;
    bool in_level = false;  // a level is being played back
    bool stopped = false;   // the viewer quit before the recording's end
    bool finished = false;  // every level played back to its end
};
ReplayState replay;

// The frame loop asks before each frame: the recorded inputs, or the end of the level.
bool feed_recorded_frame() {
    const RecordedLevel& l = *replay.level;
    if (replay.next_frame >= l.frames.size()) return false;
    const auto& bits = l.frames[replay.next_frame++];
    for (int i = 0; i < kInputPlayers; ++i) set_player_input(i, bits[i]);
    // The quit was answered in the last frame, before anything of it was simulated.
    if (l.quit && replay.next_frame == l.frames.size()) quit_level();
    return true;
}

// The level as the recording found it just before it was populated.
bool start_recorded_level(const RecordedLevel& l, int number) {
    if (!load_level(l.path.c_str())) {
        std::printf("replay: level %d (%s): %s\n", number, l.path.c_str(), last_level_error());
        return false;
    }
    if (level_hash() != l.level_hash) {
        std::printf("replay: level %d (%s) is not the level that was recorded\n", number,
                    l.path.c_str());
        return false;
    }
    GameState& g = game_state;
    g.two_players = l.two_players;
    g.deathmatch = l.deathmatch;
    g.player_count = l.player_count;
    g.episode = l.episode;
    g.level_count = l.level_count;
    g.level_index = l.level_index;
    g.game_ended = g.quit_to_menu = false;
    g.outcome = LevelOutcome::Playing;
    for (int i = 0; i < kPlayerCount; ++i) restore_player(i, l.players[i]);
    qz_set_random_state(l.random_state);
    return true;
}

// One level played from the recording; false when the replay cannot go on.
bool play_recorded_level(const RecordedLevel& l, int number) {
    if (!start_recorded_level(l, number)) return false;
    if (options.darkness) allocate_visibility_maps();
    prepare_level();
    replay.level = &l;
    replay.next_frame = 0;
    frame_loop.before_frame = feed_recorded_frame;
    replay.in_level = true;
    play_level();
    replay.in_level = false;
    frame_loop.before_frame = nullptr;
    if (options.darkness) free_visibility_maps();
    replay.frames += static_cast<long>(replay.next_frame);
    replay.last_hash = world_state_hash();
    replay.levels_played += 1;
    if (replay.next_frame < l.frames.size() && game_state.game_ended) {
        replay.stopped = true;
        return false;
    }
    if (replay.last_hash == l.end_hash && replay.next_frame == l.frames.size()) return true;
    std::printf(
        "replay: level %d (%s) ends at frame %zu with state %016llx, recorded %zu "
        "frames and %016llx\n",
        number, l.path.c_str(), replay.next_frame,
        static_cast<unsigned long long>(replay.last_hash), l.frames.size(),
        static_cast<unsigned long long>(l.end_hash));
    return false;
}

}  // namespace

bool load_replay(const std::string& file) {
    std::string error;
    if (!read_recording(file, &replay.recording, &error)) {
        std::printf("qz: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    replay.loaded = true;
    replay.file = file;
    return true;
}

int play_replay() {
    const Recording& rec = replay.recording;
    if (rec.simulation_version != kSimulationVersion ||
        rec.tables_hash != simulation_tables_hash()) {
        std::printf("qz: %s: recorded by a game that plays differently (version %d, this one %d)\n",
                    replay.file.c_str(), rec.simulation_version, kSimulationVersion);
        return 1;
    }
    const int own_rate = command_line.frame_rate;
    apply_game_setup(rec.setup);
    if (command_line.frame_rate != own_rate) start_frame_clock();
    level_clock_counts_frames = true;
    for (int i = 0; i < kInputPlayers; ++i) set_input_local(i, false);
    bool ok = true;
    for (size_t n = 0; ok && n < rec.levels.size(); ++n)
        ok = play_recorded_level(rec.levels[n], static_cast<int>(n) + 1);
    for (int i = 0; i < kInputPlayers; ++i) set_input_local(i, true);
    replay.finished = ok;
    return ok || replay.stopped ? 0 : 1;
}

void start_recording_game(const std::string& file, unsigned seed) {
    start_recording(file, current_game_setup(seed));
    // Every run of the recording must count the same level time.
    level_clock_counts_frames = true;
}

void print_record_and_replay_lines() {
    if (recording_active()) {
        finish_recording();
        std::printf("%s\n", recording_summary().c_str());
    }
    if (replay.loaded) {
        // Closed in the middle of a level (the window, a signal): count it as far as it went.
        if (replay.in_level) {
            replay.frames += static_cast<long>(replay.next_frame);
            replay.last_hash = world_state_hash();
            replay.levels_played += 1;
            replay.in_level = false;
        }
        std::printf("replay: levels %d, frames %ld, state %016llx%s\n", replay.levels_played,
                    replay.frames, static_cast<unsigned long long>(replay.last_hash),
                    replay.finished ? "" : " (stopped before the end)");
    }
    std::fflush(stdout);
}
