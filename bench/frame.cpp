// Cost of one frame of play (simulation and drawing, headless) on two scenes built from the
// generated game directory, against the cost of copying the 64000-byte screen once: the typical
// scene, one player on the first level of the first episode with a few enemies in view, and the
// heavy one, two players on the last level of the last episode with every enemy, projectile and
// lit effect slot filled in their views. Darkness, lights and shadows are on.
//
//   qz-bench-frame [GAME_DIR] [--snap] [--check]
//     GAME_DIR  default: ./build/game, ./game or game/ beside this program
//     --snap    writes typical.png and heavy.png there
//     --frames N  times N frames of each scene instead of 4 s (2 s for the split), for counts of
//               instructions (perf stat -e instructions) that do not depend on the machine's load
//     --only S  runs only scene S (typical or heavy), for profiles
//     --check   prints, per scene, a hash of the screens of 300 frames played on from the scene and
//               the random generator's next draw: an optimisation must leave both unchanged
//
// Prints per scene "SCENE NS ns/frame RATIO screen-copies", then the frame's split: the
// simulation's stages together and each drawing pass; then what a rollback costs: the state's
// size, its save, restore, hash and bytes, and one simulate_frame.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "game/core/assets.h"
#include "game/core/command_line.h"
#include "game/core/game_state.h"
#include "game/core/level_clock.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/screen.h"
#include "game/frame/frame_loop.h"
#include "game/frame/startup.h"
#include "game/graphics/kvp.h"
#include "game/graphics/lighting.h"
#include "game/graphics/palette_tables.h"
#include "game/graphics/text.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "game/world/sim_state.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"
#include "platform/platform.h"
#include "platform/png_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Frames each measurement runs; 0: as many as fit in its time.
long fixed_frames = 0;

// True while a measurement that ends at `end` should go on after `frames` frames.
template <typename TimePoint>
bool keep_timing(TimePoint end, long frames) {
    return fixed_frames > 0 ? frames < fixed_frames : Clock::now() < end;
}

bool is_option(const char* arg) { return std::strncmp(arg, "--", 2) == 0; }

bool has_option(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

std::string find_game_dir(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!is_option(argv[i]) && !(i > 1 && (std::strcmp(argv[i - 1], "--frames") == 0 ||
                                               std::strcmp(argv[i - 1], "--only") == 0)))
            return argv[i];
    std::vector<fs::path> candidates = {"build/game", "game"};
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) candidates.push_back(self.parent_path() / "game");
    for (const fs::path& c : candidates)
        if (fs::exists(c / "palette.tab")) return c.string();
    return "";
}

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "qz-bench-frame: %s\n", what);
    std::exit(1);
}

void load_game_data() {
    if (!allocate_assets()) die("out of memory");
    load_game_fonts();
    load_game_pictures();
    build_trig_tables();
    make_light_maps();
    if (!load_palette_tables("palette.tab")) die("palette.tab did not load");
    read_kvp_palette("kvps\\walls1.kvp", palette);
    compute_dark_floor(palette);
    load_options();
    scan_episodes();
    scan_levels();
    init_bullet_types();
}

// Everything a frame changes, so every timed frame starts from the same scene.
SimState snapshot;
FrameLoopState snapshot_loop;

void save_scene() {
    save_sim_state(snapshot);
    snapshot_loop = frame_loop;
}

void restore_scene() {
    restore_sim_state(snapshot);
    frame_loop = snapshot_loop;
    // The same draws every time, so that every timed frame does the same work.
    qz_srand(2);
}

int random_in(int lo, int hi) { return lo + qz_rand() % (hi - lo + 1); }

// A floor spot for a figure inside the view of player p (camera already settled).
bool floor_spot_in_view(const Player& p, int view_w, int size, float* x, float* y) {
    for (int tries = 0; tries < 1000; ++tries) {
        const int wx = p.camX + random_in(0, view_w - size);
        const int wy = p.camY + random_in(0, 200 - size);
        if (!pixel_solid(wx, wy) && !pixel_solid(wx + size - 1, wy) &&
            !pixel_solid(wx, wy + size - 1) && !pixel_solid(wx + size - 1, wy + size - 1)) {
            *x = static_cast<float>(wx);
            *y = static_cast<float>(wy);
            return true;
        }
    }
    return false;
}

void start_players(bool two) {
    game_state = GameState{};
    game_state.two_players = two;
    game_state.player_count = two ? 2 : 1;
    reset_players_for_game();
    reset_players_for_level();
    for (int i = 0; i < game_state.player_count; ++i) {
        players[i].hasTargetSystem = 1;
        players[i].hasWeapon[kWeaponUzi] = 1;
        players[i].weapon = kWeaponUzi;
        players[i].ammo[weapon_bullet(kWeaponUzi).ammoSlot] = 500;
        for (int k = 0; k < 20; ++k) update_camera(players[i]);
    }
    allocate_visibility_maps();
}

void build_typical(const std::string& level_path) {
    if (!load_level(level_path.c_str())) die("the typical scene's level did not load");
    start_players(false);
    clear_enemies();
    clear_bullets();
    clear_effects();
    clear_body_parts();
    clear_items();
    place_items(level.campaign_items);
    reset_enemies();
    enemy_count = std::min(enemy_count, 4);
    for (int i = 0; i < enemy_count; ++i)
        if (!floor_spot_in_view(players[0], 320, 28, &enemies[i].x, &enemies[i].y))
            enemies[i].dead = 1;
}

void build_heavy(const std::string& level_path) {
    if (!load_level(level_path.c_str())) die("the heavy scene's level did not load");
    start_players(true);
    // The second player a little away from the first, so the two views differ.
    players[1].x = players[0].x;
    players[1].y = players[0].y;
    for (int k = 0; k < 400; ++k) {
        float x, y;
        if (floor_spot_in_view(players[0], 160, 28, &x, &y) &&
            std::abs(x - players[0].x) + std::abs(y - players[0].y) > 60) {
            players[1].x = x;
            players[1].y = y;
            break;
        }
    }
    for (int k = 0; k < 20; ++k) update_camera(players[1]);
    clear_bullets();
    clear_effects();
    clear_body_parts();
    clear_items();
    place_items(level.campaign_items);
    clear_enemies();
    enemy_count = kMaxEnemies;
    for (int i = 0; i < kMaxEnemies; ++i) {
        Enemy& e = enemies[i];
        e = Enemy{};
        e.type = i % kEnemyTypes;
        e.health = static_cast<float>(enemy_types[e.type].health) * 100.0f;
        e.angle = random_in(0, 359);
        e.targetAngle = e.angle;
        if (!floor_spot_in_view(players[i % 2], 160, 28, &e.x, &e.y)) e.dead = 1;
    }
    for (int i = 0; i < kMaxBullets; ++i) {
        Bullet& b = bullets[i];
        const Player& p = players[i % 2];
        float x, y;
        if (!floor_spot_in_view(p, 160, 4, &x, &y)) continue;
        b = Bullet{};
        b.active = 1;
        b.type = (i % 3 == 0) ? kBullet12mm : kBullet9mm;
        b.x = x;
        b.y = y;
        b.angle = random_in(0, 359);
        b.life = 1000;
        b.owner = nullptr;
        b.ownerIndex = -1;
    }
    const int lit_types[4] = {kEffectFire, kEffectSpark, kEffectFlash, kEffectImpact};
    for (int i = 0; i < kMaxEffects; ++i) {
        Effect& e = effects[i];
        const Player& p = players[i % 2];
        e = Effect{};
        e.active = 1;
        e.type = lit_types[i % 4];
        e.lightTable = i % kLightTableCount;
        e.x = static_cast<float>(p.camX + random_in(0, 159));
        e.y = static_cast<float>(p.camY + random_in(0, 199));
        e.age = 1;
        e.speed = 1;
        e.angle = random_in(0, 359);
    }
}

double time_screen_copy() {
    std::vector<uint8_t> dest(kScreenBytes);
    const int n = 200000;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        screen_buffer[i % kScreenBytes] = static_cast<uint8_t>(i);
        std::memcpy(dest.data(), screen_buffer, kScreenBytes);
        asm volatile("" : : "r"(dest.data()) : "memory");
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / n;
}

double time_frames(double seconds) {
    restore_scene();
    run_frame();  // warm the caches
    double total = 0;
    long frames = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (keep_timing(end, frames)) {
        restore_scene();
        const auto t0 = Clock::now();
        run_frame();
        total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        ++frames;
    }
    return total / static_cast<double>(frames);
}

// Where the scene's frame goes: the share of each step, timed one by one on their own runs.
void print_split(const char* name, double seconds) {
    const std::span<const FrameStep> steps = frame_steps();
    std::vector<double> step_ns(steps.size(), 0.0);
    long frames = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (keep_timing(end, frames)) {
        restore_scene();
        for (size_t i = 0; i < steps.size(); ++i) {
            const auto t0 = Clock::now();
            steps[i].run();
            step_ns[i] += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        }
        ++frames;
    }
    double total = 0, simulation = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        total += step_ns[i];
        if (steps[i].kind == FrameStepKind::Simulation) simulation += step_ns[i];
    }
    std::printf("%s split: simulation %.0f ns (%.1f %%)\n", name, simulation / frames,
                100.0 * simulation / total);
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].kind == FrameStepKind::Drawing)
            std::printf("%s split:   %-16s %8.0f ns (%.1f %%)\n", name, steps[i].name,
                        step_ns[i] / frames, 100.0 * step_ns[i] / total);
}

// What a rollback costs on the scene: saving and restoring the whole state, hashing it, writing
// it as bytes, and one frame of the simulation alone.
void print_state_costs(const char* name) {
    restore_scene();
    static SimState spare;
    constexpr int kRuns = 20000;
    auto time = [](auto&& op) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kRuns; ++i) op();
        return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kRuns;
    };
    const double save_ns = time([] { save_sim_state(spare); });
    const double restore_ns = time([] { restore_sim_state(spare); });
    uint64_t sink = 0;
    const double hash_ns = time([&] { sink ^= sim_state_hash(spare); });
    size_t bytes = 0;
    const double encode_ns = time([&] { bytes = encode_sim_state(spare).size(); });
    double sim_ns = 0;
    for (int i = 0; i < 2000; ++i) {
        restore_scene();
        const auto t0 = Clock::now();
        simulate_frame();
        sim_ns += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    std::printf(
        "%s state: %zu bytes in memory, %zu as bytes; save %.0f ns, restore %.0f ns, "
        "hash %.0f ns, bytes %.0f ns; simulate_frame %.0f ns (%llx)\n",
        name, sizeof(SimState), bytes, save_ns, restore_ns, hash_ns, encode_ns, sim_ns / 2000,
        static_cast<unsigned long long>(sink & 0xf));
}

// The scene's picture after one frame, in the game palette.
void snap_scene(const char* file) {
    restore_scene();
    run_frame();
    uint8_t dac[768];
    std::memcpy(dac, palette, sizeof dac);
    if (!write_snap_png(file, screen_buffer, dac, true))
        std::fprintf(stderr, "qz-bench-frame: cannot write %s\n", file);
}

// FNV-1a over every screen of frames played on from the scene (no restores between them).
void check_scene(const char* name) {
    restore_scene();
    // The level clock on screen counts from now, not from when the scene was built: the frames
    // timed before would otherwise show in the hash.
    game_state.level_start_ticks = get_ticks();
    uint64_t hash = 14695981039346656037ull;
    for (int frame = 0; frame < 300; ++frame) {
        run_frame();
        for (int i = 0; i < kScreenBytes; ++i) hash = (hash ^ screen_buffer[i]) * 1099511628211ull;
    }
    std::printf("check %s screens %016llx next-random %d\n", name,
                static_cast<unsigned long long>(hash), qz_rand());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = find_game_dir(argc, argv);
    const bool snap = has_option(argc, argv, "--snap");
    const bool check = has_option(argc, argv, "--check");
    const char* only = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) fixed_frames = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    }
    auto runs = [only](const char* scene) { return !only || std::strcmp(only, scene) == 0; };
    if (dir.empty()) die("no game directory: give it as the argument (qzdata DIR makes one)");
    if (chdir(dir.c_str()) != 0) die("cannot enter the game directory");
    setenv("QZ_PLATFORM", "headless", 1);
    unsetenv("QZ_SCRIPT");
    if (!platform_init()) die("the headless platform did not start");
    load_game_data();
    const int episodes = catalogue.episode_count;
    if (episodes == 0 || catalogue.level_counts[1] == 0 || catalogue.level_counts[episodes] == 0)
        die("the game directory has no episodes with levels");
    // The typical scene plays the first level of the first episode, the heavy one the last level
    // of the last episode (the largest the campaign has).
    const std::string typical_level =
        std::string("levs\\") + catalogue.episode_names[0] + "\\level1.lev";
    const std::string heavy_level = std::string("levs\\") + catalogue.episode_names[episodes - 1] +
                                    "\\level" + std::to_string(catalogue.level_counts[episodes]) +
                                    ".lev";
    std::printf("typical scene: %s\nheavy scene: %s\n", typical_level.c_str(), heavy_level.c_str());

    qz_srand(1);
    options.darkness = options.lights = options.shadows = 1;
    const double copy_ns = time_screen_copy();

    if (runs("typical")) {
        build_typical(typical_level);
        save_scene();
        if (snap) snap_scene("typical.png");
        if (check) check_scene("typical");
        const double typical_ns = time_frames(4.0);
        std::printf("typical %.0f ns/frame %.1f screen-copies\n", typical_ns, typical_ns / copy_ns);
        print_split("typical", 1.0);
        print_state_costs("typical");
    }
    if (runs("heavy")) {
        // Each scene built from the same draws, whatever the frames before it drew.
        qz_srand(1);
        build_heavy(heavy_level);
        save_scene();
        if (snap) snap_scene("heavy.png");
        if (check) check_scene("heavy");
        const double heavy_ns = time_frames(4.0);
        std::printf("heavy %.0f ns/frame %.1f screen-copies\n", heavy_ns, heavy_ns / copy_ns);
        print_split("heavy", 2.0);
        print_state_costs("heavy");
    }
    std::fflush(stdout);
    free_visibility_maps();
    platform_shutdown();
    return 0;
}
