/*
 * Plays an episode once per seed and prints a table with one row for each level. play_campaign has
 * play_runs fork the workers; a worker plays its seeds through play_episode and sends its Played
 * records down its own pipe, and the parent cuts them back into runs for print_level. The game's
 * state lives in globals, so runs go side by side only in separate processes, and play_episode
 * resets that state before each run. Both ends of the pipe rely on a run having as many records as
 * the episode has levels.
 */
#include "bench/playtest_campaign.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/playtest_bot.h"
#include "game/core/game_state.h"
#include "game/core/level_clock.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/screens/level_pages.h"
#include "game/screens/shop.h"
#include "game/world/level_population.h"
#include "tools/qzdata/level_safety.h"

namespace {

// One level of one run, as the worker process sends it: plain data of a fixed size.
struct Played {
    int reached = 0;
    int cash_on_arrival = 0;
    LevelRun run;
};

// A level is played for at most twice its time limit: past that the run counts as lost.
int frame_limit(const LevelFile& file) { return 2 * file.info.time_limit * kFramesPerSecond; }

// The level start of the game's flow, with the shop worked by the bot before every level but
// the first.
void start_level(const LevelFile& file, size_t index) {
    Player& p = players[0];
    install_level(file);
    compute_sell_prices();
    if (index > 0) go_shopping(p);
    if (options.darkness) allocate_visibility_maps();
    reset_players_for_level();
    game_state.kill_count = 0;
    game_state.mission_complete_frames = 0;
    game_state.outcome = LevelOutcome::Playing;
    populate_level(true, level.campaign_items);
}

// One run from a new game; the levels after the one it lost stay unreached.
std::vector<Played> play_episode(const Episode& episode, uint32_t seed) {
    // Sized for the whole episode up front: a run lost on level 2 of 8 still gives 8 records, so
    // play_runs can find a run by multiplying.
    std::vector<Played> out(episode.levels.size());
    reset_game_state();
    game_state.player_count = 1;
    reset_players();
    reset_players_for_game();
    Player& p = players[0];
    p.keys = options.keys1;
    qz_srand(seed);
    for (size_t n = 0; n < episode.levels.size(); ++n) {
        const LevelFile& file = episode.levels[n];
        out[n].reached = 1;
        // Taken before start_level, where the shop spends it; from the second level on it includes
        // the pay for the level before.
        out[n].cash_on_arrival = p.cash;
        start_level(file, n);
        out[n].run = play_level_frames(p, frame_limit(file));
        if (std::getenv("QZ_PLAYTEST_RUNS"))
            std::fprintf(stderr,
                         "seed %u level %zu: %s at %.1fs, energy %.0f, kills %d of %d, gun %.1fs\n",
                         seed, n + 1,
                         out[n].run.completed ? "done"
                         : out[n].run.died    ? "died"
                                              : "out of time",
                         out[n].run.frames / 40.0, p.energy, out[n].run.kills, out[n].run.roster,
                         out[n].run.first_gun_frame / 40.0);
        if (!out[n].run.completed) break;
        // Whole seconds, rounded down: 4130 frames count as 103. The pay must come before the next
        // pass, whose shop visit spends it.
        game_state.elapsed_seconds = out[n].run.frames / kFramesPerSecond;
        pay_level_results(p, time_bonus(file.info.time_limit, game_state.elapsed_seconds));
    }
    return out;
}

// write may take only part of the data, so the rest is sent until nothing is left. After a false
// return the stream may end inside a record.
bool write_all(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads a worker's records until it closes its end.
void read_all(int fd, std::vector<Played>* into) {
    Played record;
    size_t have = 0;
    char* at = reinterpret_cast<char*>(&record);
    for (;;) {
        // A read may end inside a record, so the bytes gather in `record` until it is full; a part
        // left over at the end is dropped.
        const ssize_t n = read(fd, at + have, sizeof record - have);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        if (have == sizeof record) {
            into->push_back(record);
            have = 0;
        }
    }
}

// Seeds first.. first + seeds - 1 over `jobs` forked processes; runs in seed order, one record per
// level.
std::vector<std::vector<Played>> play_runs(const Episode& episode, int first, int seeds, int jobs) {
    const size_t levels = episode.levels.size();
    std::vector<std::vector<Played>> by_worker(static_cast<size_t>(jobs));
    std::vector<int> fds;
    std::vector<pid_t> pids;
    for (int w = 0; w < jobs; ++w) {
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_fds[0]);
            // Worker w takes every jobs-th seed from first + w: with 3 jobs and first 10, worker 1
            // plays 11, 14, 17 and so on.
            for (int s = first + w; s < first + seeds; s += jobs)
                for (const Played& level : play_episode(episode, static_cast<uint32_t>(s)))
                    if (!write_all(pipe_fds[1], &level, sizeof level)) _exit(1);
            // _exit skips the exit handlers and the flush of output buffered before the fork,
            // which would otherwise be printed twice.
            _exit(0);
        }
        // Closed before the next fork: while the parent or a later worker held this write end,
        // read_all would go on waiting for the end of the pipe.
        close(pipe_fds[1]);
        if (pid < 0) {
            close(pipe_fds[0]);
            break;
        }
        fds.push_back(pipe_fds[0]);
        pids.push_back(pid);
    }
    for (size_t w = 0; w < fds.size(); ++w) {
        // Read to the end before waiting: a worker with a full pipe blocks in write and could not
        // exit. Later workers may block the same way until their turn.
        read_all(fds[w], &by_worker[w]);
        close(fds[w]);
        waitpid(pids[w], nullptr, 0);
    }
    std::vector<std::vector<Played>> runs;
    const size_t workers = fds.size();
    for (int s = 0; s < seeds && workers > 0; ++s) {
        // With all of 3 jobs started and 4 levels, seed first + 7 is the third run (7 / 3 = 2) of
        // worker 1, so its records start at 2 * 4 = 8.
        const std::vector<Played>& from = by_worker[static_cast<size_t>(s) % workers];
        const size_t at = static_cast<size_t>(s) / workers * levels;
        if (at + levels > from.size()) continue;  // a worker that failed
        runs.emplace_back(from.begin() + static_cast<long>(at),
                          from.begin() + static_cast<long>(at + levels));
    }
    return runs;
}

// The median in seconds, a run without the event counting as never; "-" when most never saw it.
std::string median_seconds(std::vector<int> frames) {
    if (frames.empty()) return "-";
    for (int& f : frames)
        if (f < 0) f = 1 << 30;
    std::sort(frames.begin(), frames.end());
    // The upper middle for an even count. With -1 raised above any real frame count, 200, 400, -1
    // gives 10.0s, but 200, 400, -1, -1 gives "-".
    const int m = frames[frames.size() / 2];
    if (m == (1 << 30)) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1fs", m / static_cast<double>(kFramesPerSecond));
    return text;
}

void print_level(const std::string& name, const LevelFile& file,
                 const std::vector<const Played*>& reached) {
    int done = 0, died = 0;
    double damage = 0, kills = 0, cash = 0;
    std::vector<int> times, enemy, gun;
    int roster = 0;
    for (const Played* p : reached) {
        done += p->run.completed;
        died += p->run.died;
        if (p->run.completed) times.push_back(p->run.frames);
        damage += p->run.damage;
        kills += p->run.kills;
        cash += p->cash_on_arrival;
        roster = std::max(roster, p->run.roster);
        enemy.push_back(p->run.first_enemy_frame);
        gun.push_back(p->run.first_gun_frame);
    }
    // At least 1, so that a level no run reached prints zeros instead of dividing by zero.
    const double n = std::max<size_t>(1, reached.size());
    const std::string share =
        reached.empty() ? "-" : std::to_string(100 * done / static_cast<int>(reached.size())) + "%";
    std::printf("%-12s %-16s %5ds %7zu %4d %4s %4d %7s %6.0f %5.1f/%-2d %6.0f %7s %7s\n",
                name.c_str(), file.info.title, file.info.time_limit, reached.size(), done,
                share.c_str(), died, median_seconds(times).c_str(), damage / n, kills / n, roster,
                cash / n, median_seconds(enemy).c_str(), median_seconds(gun).c_str());
}

}  // namespace

int play_campaign(const Episode& episode, int first_seed, int seeds, int jobs) {
    // Without levels each run would be empty and run.back() below undefined.
    if (episode.levels.empty()) return 0;
    const std::vector<std::vector<Played>> runs = play_runs(episode, first_seed, seeds, jobs);
    std::printf("%-12s %-16s %6s %7s %4s %4s %4s %7s %6s %8s %6s %7s %7s\n", "level", "title",
                "limit", "reached", "done", "%", "died", "time", "damage", "kills", "cash", "enemy",
                "gun");
    int finished = 0;
    // A run stops at its first lost level, so a completed last record means it completed them all.
    for (const std::vector<Played>& run : runs) finished += run.back().run.completed;
    for (size_t n = 0; n < episode.levels.size(); ++n) {
        std::vector<const Played*> reached;
        for (const std::vector<Played>& run : runs)
            if (run[n].reached) reached.push_back(&run[n]);
        print_level(episode.name + "/" + std::to_string(n + 1), episode.levels[n], reached);
    }
    std::fflush(stdout);
    return finished;
}
