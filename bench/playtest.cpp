// Plays the campaign levels with a simple bot through the real world code, for a number of seeds.
//
//   qz-playtest [--seeds N] [--level EPISODE/N] [GAME_DIR]
//   qz-playtest --campaign [--seeds N] [--first-seed S] [--episode NAME] [--jobs N] [GAME_DIR]
//   (GAME_DIR by default build/data, build/game, data or game)
//
// The bot (playtest_bot.h) turns toward and shoots the nearest enemy it sees (grenadiers first),
// closing in first on one that faces away, steps out of the path of enemy grenades, walks to
// crates it sees, and otherwise follows the floor toward floor it has not seen.
//
// Level by level, each level is played on its own: on level n of an episode the bot carries the
// guns of the earlier levels' crates and half their rounds, with the earlier rosters' rewards
// spent in the shop before each level. It prints per level: the size, time limit, runs completed,
// median time of the completed runs, mean damage taken, mean kills of the roster, the start's
// sighted blocks, the placeable blocks (open) and enemies per placeable block (N/F), and the share
// of 10,000 placements in which an enemy's sight ray reaches player 1's start box.
//
// --campaign plays each episode from a new game, with darkness as the options set it (see
// playtest_campaign.h). It prints per level the runs that reached it and completed it, the median
// time, the mean damage, kills and cash on arrival, and the median time to the first enemy in
// sight and to the first gun picked up; the last lines are one per episode:
// "EPISODE finished F of N".
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/playtest_bot.h"
#include "bench/playtest_campaign.h"
#include "bench/playtest_files.h"
#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/sound_effects.h"
#include "game/world/bullets.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/weapons.h"
#include "tools/qzdata/level_safety.h"

namespace {

// As the level tests measure it: enough placements to give the share to a tenth of a point.
constexpr int kPlacements = 10000;

// What a player brings to level n of an episode in the level-by-level mode: the starting cash
// with the rewards for the earlier levels' rosters, their crates' guns and half their rounds, and
// what the shop sold him before each level.
void carry_over(Player& p, const std::vector<LevelFile>& earlier) {
    go_shopping(p);
    for (const LevelFile& f : earlier) {
        for (int j = 0; j < kWeaponCrateKinds; ++j)
            if (f.campaign.weapons[j] > 0) p.hasWeapon[j + 1] = 1;
        for (int s = 0; s < kAmmoCrateKinds; ++s)
            p.ammo[s] += f.campaign.ammo[s] * crate_ammo[s] / 2;
        for (int t = 0; t < kEnemyTypes; ++t) p.cash += f.info.enemies[t] * enemy_types[t].reward;
        go_shopping(p);
    }
}

LevelRun play(const LevelFile& file, const std::vector<LevelFile>& earlier, uint32_t seed,
              int frame_limit) {
    install_level(file);
    reset_game_state();
    game_state.player_count = 1;
    reset_players();
    Player& p = players[0];
    reset_players_for_game();
    p.keys = options.keys1;
    carry_over(p, earlier);
    reset_players_for_level();
    qz_srand(seed);
    populate_level(true, level.campaign_items);
    return play_level_frames(p, frame_limit);
}

void play_level_seeds(const std::string& name, const LevelFile& file,
                      const std::vector<LevelFile>& earlier, int seeds) {
    const int limit = file.info.time_limit;
    int done = 0, kills = 0, roster = 0;
    float damage = 0;
    std::vector<int> times;
    for (int s = 1; s <= seeds; ++s) {
        const LevelRun r =
            play(file, earlier, static_cast<uint32_t>(s), 2 * limit * kFramesPerSecond);
        done += r.completed;
        if (r.completed) times.push_back(r.frames / kFramesPerSecond);
        damage += r.damage;
        kills += r.kills;
        roster += r.roster;
    }
    std::sort(times.begin(), times.end());
    const std::string median = times.empty() ? "-" : std::to_string(times[times.size() / 2]) + "s";
    const int open = placeable_cells(file);
    int wanted = 0;
    for (int t = 0; t < kEnemyTypes; ++t) wanted += file.info.enemies[t];
    const std::string size = std::to_string(file.width) + "x" + std::to_string(file.height);
    std::printf("%-18s %-19s %7s %4ds %3d/%-2d %7s %7.0f %3d/%-3d %7d %5d %5.2f%% %5.1f%%\n",
                name.c_str(), file.info.title, size.c_str(), limit, done, seeds, median.c_str(),
                damage / seeds, kills / seeds, roster / seeds, sighted_start_cells(file), open,
                100.0 * wanted / open, 100.0 * sighted_start_share(file, kPlacements));
    std::fflush(stdout);
}

void play_levels(const std::vector<Episode>& episodes, const std::string& only, int seeds) {
    options.darkness = 0;  // as this mode has always measured: a lit level
    std::printf("%-18s %-19s %7s %5s %6s %7s %7s %6s %7s %5s %6s %6s\n", "level", "title", "size",
                "limit", "done", "time", "damage", "kills", "sighted", "open", "N/F", "share");
    for (const Episode& episode : episodes)
        for (size_t n = 0; n < episode.levels.size(); ++n) {
            const std::string name = episode.name + "/" + std::to_string(n + 1);
            if (!only.empty() && only != name) continue;
            const std::vector<LevelFile> earlier(episode.levels.begin(),
                                                 episode.levels.begin() + static_cast<long>(n));
            play_level_seeds(name, episode.levels[n], earlier, seeds);
        }
}

struct Arguments {
    int seeds = 10;
    int first_seed = 1;
    int jobs = 2;
    bool campaign = false;
    std::string dir, level, episode;
};

Arguments parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        auto next = [&] { return i + 1 < argc ? argv[++i] : ""; };
        if (std::strcmp(argv[i], "--seeds") == 0)
            a.seeds = std::max(1, std::atoi(next()));
        else if (std::strcmp(argv[i], "--first-seed") == 0)
            a.first_seed = std::max(1, std::atoi(next()));
        else if (std::strcmp(argv[i], "--jobs") == 0)
            a.jobs = std::max(1, std::atoi(next()));
        else if (std::strcmp(argv[i], "--level") == 0)
            a.level = next();
        else if (std::strcmp(argv[i], "--episode") == 0)
            a.episode = next();
        else if (std::strcmp(argv[i], "--campaign") == 0)
            a.campaign = true;
        else
            a.dir = argv[i];
    }
    return a;
}

int play_campaigns(const std::vector<Episode>& episodes, const Arguments& a) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> finished;
    for (const Episode& episode : episodes) {
        if (!a.episode.empty() && a.episode != episode.name) continue;
        const int f = play_campaign(episode, a.first_seed, a.seeds, a.jobs);
        finished.push_back(episode.name + " finished " + std::to_string(f) + " of " +
                           std::to_string(a.seeds));
    }
    if (finished.empty()) {
        std::fprintf(stderr, "qz-playtest: no episode %s\n", a.episode.c_str());
        return 1;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "qz-playtest: played in %.1f s over %d processes, darkness %s\n",
                 took.count(), a.jobs, options.darkness ? "on" : "off");
    for (const std::string& line : finished) std::printf("%s\n", line.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments a = parse(argc, argv);
    const std::string dir = find_game_dir(a.dir);
    if (dir.empty()) {
        std::fprintf(
            stderr,
            "qz-playtest: no game directory: give it as the argument (qzdata DIR makes one)\n");
        return 1;
    }
    if (chdir(dir.c_str()) != 0) {
        std::fprintf(stderr, "qz-playtest: cannot enter %s\n", dir.c_str());
        return 1;
    }
    build_trig_tables();
    init_bullet_types();
    load_options();  // the key bindings and the darkness the game reads
    options.effect_volume = 0;
    for (int k = 0; k < kSoundEffectCount; ++k) sound_effects[k] = 1 + k;
    std::vector<Episode> episodes;
    if (!read_episodes(".", &episodes)) return 1;
    if (a.campaign) return play_campaigns(episodes, a);
    play_levels(episodes, a.level, a.seeds);
    return 0;
}
