// Plays the campaign levels with a simple bot through the real world code, for a number of seeds,
// and measures how safe each start is.
//
//   qz-playtest [--seeds N] [--level EPISODE/N] [GAME_DIR]   (default: build/game, game)
//
// The bot presses player 1's keys in KeyState as the game's controls read them: it turns toward
// and shoots the nearest enemy it sees (grenadiers first), closing in first on one that faces
// away, steps out of the path of enemy grenades, walks to crates it sees, and otherwise follows
// the floor toward unseen floor, then the living enemies. On level n of an episode it carries the
// guns of the earlier levels' crates and half their rounds, as a player who picked them up would,
// with the earlier rosters' rewards spent in the shop (through the shop's own keys) before each
// level.
//
// Prints per level: the size, time limit, runs completed, median time of the completed runs,
// mean damage taken, mean kills of the roster, the start's sighted blocks, the placeable blocks
// (open) and enemies per placeable block (N/F), and the share of 10,000 placements in which an
// enemy's sight ray reaches player 1's start box.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/assets.h"
#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/sound_effects.h"
#include "game/input/keyboard.h"
#include "game/screens/shop.h"
#include "game/world/angles.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"
#include "sound/kit/kit_log.h"
#include "tools/qzdata/level_safety.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFramesPerSecond = 40;
// As the level tests measure it: enough placements to give the share to a tenth of a point.
constexpr int kPlacements = 10000;
constexpr int kGrenadierType = 4;
// How near a grenade's path (pixels ahead, pixels to the side) the bot steps out of it.
constexpr float kDodgeAhead = 200, kDodgeAside = 40;

struct Run {
    bool completed = false;
    int frames = 0;
    float damage = 0;
    int kills = 0;
    int roster = 0;
};

float centre_x(float x) { return x + 14; }
float centre_y(float y) { return y + 14; }

// The game's angle convention: 0 is down the screen, 90 to the right.
int angle_to(float dx, float dy) {
    int a = static_cast<int>(std::lround(std::atan2(dx, dy) * 180.0 / 3.14159265358979));
    return (a + 360) % 360;
}

int angle_difference(int to, int from) {
    int d = ((to - from) % 360 + 540) % 360 - 180;
    return d;
}

// Whether the line between two points crosses no solid block of the level's block grid.
bool clear_block_line(float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    for (float t = 0; t < length; t += 5)
        if (block_solid(static_cast<int>(x0 + dx * t / length) / 20,
                        static_cast<int>(y0 + dy * t / length) / 20))
            return false;
    return true;
}

// How far the held gun's shot reaches from the figure's centre.
float reach_of(int weapon) {
    if (weapon == kWeaponFist) return 24;
    const BulletType& b = weapon_bullet(weapon);
    return 10.0f + b.speed * b.range;
}

class Bot {
public:
    explicit Bot(Player& p) : p_(p) {}

    void press_keys(int frame) {
        const KeyBindings& k = p_.keys;
        for (int32_t code :
             {k.turn_ccw, k.turn_cw, k.forward, k.backward, k.fire, k.change_weapon, k.strafe})
            if (code > 0 && code < 128) KeyState[code] = 0;
        const bool armed = choose_weapon();
        const float px = centre_x(p_.x), py = centre_y(p_.y);
        remember_cell(px, py);
        if (frame % 10 == 0) look_around(px, py);
        if (frame % 20 == 0) route(armed);
        const Enemy* e = nearest_visible_enemy();
        fighting_ = false;
        if (e && (armed || close_to(*e, 60))) {
            fight(*e, frame, px, py);
        } else if (const Item* it = nearest_visible_crate()) {
            walk_toward(it->x + 7 - px, it->y + 7 - py);
        } else {
            follow_route(px, py);
        }
        unstick(frame);
        dodge_grenades(px, py);
    }

private:
    void press(int32_t code) {
        if (code > 0 && code < 128) KeyState[code] = 1;
    }

    // Aims, fires only with a clear line inside the gun's reach, keeps its distance, steps out of
    // the line of fire, and falls back round a corner when several enemies see it or it is hurt.
    void fight(const Enemy& e, int frame, float px, float py) {
        const KeyBindings& k = p_.keys;
        const float dx = centre_x(e.x) - px, dy = centre_y(e.y) - py;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float reach = reach_of(p_.weapon);
        const int aim = angle_to(dx, dy);
        const bool clear = clear_block_line(px, py, centre_x(e.x), centre_y(e.y));
        const int watchers = enemies_seeing_bot();
        if ((watchers >= 2 || p_.energy < 35) && fall_back(px, py, aim)) return;
        const int diff = turn_toward(aim);
        if (std::getenv("QZ_PLAYTEST_TRACE") && frame % 5 == 0)
            std::fprintf(
                stderr,
                "   fight type %d at %.0f,%.0f d %.0f off %d clear %d watchers %d reload %d\n",
                e.type, e.x, e.y, distance, diff, clear, watchers, p_.reload);
        // An enemy facing away has not noticed the bot: it closes in for a surer first burst.
        const bool unaware = !e.seesPlayer[0] && watchers == 0;
        const float fire_distance = unaware ? 0.6f * reach : reach;
        if (std::abs(diff) <= 8 && clear && distance < fire_distance) press(k.fire);
        if (distance > 0.85f * fire_distance || !clear) {
            if (std::abs(diff) < 30 && (watchers == 0 || p_.energy > 50)) press(k.forward);
        } else if (distance < 45 && p_.weapon != kWeaponFist) {
            press(k.backward);
        } else if (watchers > 0 && std::abs(diff) <= 8) {
            // Side steps between shots take the figure out of the enemy's aim.
            press(k.strafe);
            press((frame / 25) % 2 ? k.turn_ccw : k.turn_cw);
        }
        fighting_ = true;
    }

    // Energy against the most the shield allows: what the status bar shows.
    float energy_share() const { return p_.energy / static_cast<float>(max_energy(p_)); }

    int enemies_seeing_bot() const {
        int n = 0;
        for (int k = 0; k < enemy_count; ++k) n += !enemies[k].dead && enemies[k].seesPlayer[0];
        return n;
    }

    // Walks back along its own way to the latest block no watching enemy sees; false when there
    // is none.
    bool fall_back(float px, float py, int aim) {
        for (auto it = trail_.rbegin(); it != trail_.rend(); ++it) {
            const float cx = (*it % level.map_width) * 20 + 10.0f,
                        cy = (*it / level.map_width) * 20 + 10.0f;
            bool hidden = true;
            for (int k = 0; k < enemy_count && hidden; ++k)
                if (!enemies[k].dead && enemies[k].seesPlayer[0])
                    hidden =
                        !clear_block_line(cx, cy, centre_x(enemies[k].x), centre_y(enemies[k].y));
            if (!hidden) continue;
            const float dx = cx - px, dy = cy - py;
            if (dx * dx + dy * dy < 36) return false;  // there already
            // Backs off still aiming and firing when the cover lies behind; turning its back
            // to run costs more than it saves.
            if (std::abs(angle_difference(angle_to(dx, dy), aim)) <= 120) return false;
            if (std::abs(turn_toward(aim)) <= 8) press(p_.keys.fire);
            press(p_.keys.backward);
            fighting_ = true;
            return true;
        }
        return false;
    }

    void remember_cell(float px, float py) {
        const int cell = static_cast<int>(py) / 20 * level.map_width + static_cast<int>(px) / 20;
        if (!trail_.empty() && trail_.back() == cell) return;
        trail_.push_back(cell);
        if (trail_.size() > 60) trail_.pop_front();
    }

    // Returns how far the facing is still off.
    int turn_toward(int target) {
        const int diff = angle_difference(target, p_.dirAngle);
        if (diff > 6)
            press(p_.keys.turn_ccw);
        else if (diff < -6)
            press(p_.keys.turn_cw);
        return diff;
    }

    void walk_toward(float dx, float dy) {
        if (std::abs(turn_toward(angle_to(dx, dy))) < 35) press(p_.keys.forward);
    }

    const Enemy* nearest_visible_enemy() const {
        const float px = centre_x(p_.x), py = centre_y(p_.y);
        const Enemy* best = nullptr;
        float best_d = 1e9f;
        for (int k = 0; k < enemy_count; ++k) {
            const Enemy& e = enemies[k];
            if (e.dead) continue;
            const float dx = centre_x(e.x) - px, dy = centre_y(e.y) - py;
            if (std::abs(dx) > 165 || std::abs(dy) > 105) continue;  // off the screen
            // Grenadiers first: one grenade costs more energy than any burst.
            const float d = (dx * dx + dy * dy) * (e.type == kGrenadierType ? 0.3f : 1.0f);
            if (d < best_d && clear_block_line(px, py, centre_x(e.x), centre_y(e.y))) {
                best_d = d;
                best = &e;
            }
        }
        return best;
    }

    const Item* nearest_visible_crate() const {
        const float px = centre_x(p_.x), py = centre_y(p_.y);
        const Item* best = nullptr;
        float best_d = 130 * 130;
        for (const Item& it : items) {
            if (!it.active || !useful(it)) continue;
            const float dx = it.x + 7 - px, dy = it.y + 7 - py;
            const float d = dx * dx + dy * dy;
            if (d < best_d && clear_block_line(px, py, it.x + 7.0f, it.y + 7.0f)) {
                best_d = d;
                best = &it;
            }
        }
        return best;
    }

    bool close_to(const Enemy& e, float d) const {
        const float dx = e.x - p_.x, dy = e.y - p_.y;
        return dx * dx + dy * dy < d * d;
    }

    // Marks the floor blocks the bot has had in view: on its screen with a clear block line.
    void look_around(float px, float py) {
        const int w = level.map_width, h = level.map_height;
        if (seen_.empty()) seen_.assign(static_cast<size_t>(w) * h, 0);
        const int ci = static_cast<int>(px) / 20, cj = static_cast<int>(py) / 20;
        for (int j = std::max(0, cj - 5); j <= std::min(h - 1, cj + 5); ++j)
            for (int i = std::max(0, ci - 8); i <= std::min(w - 1, ci + 8); ++i)
                if (!seen_[j * w + i] && !block_solid(i, j) &&
                    clear_block_line(px, py, i * 20 + 10.0f, j * 20 + 10.0f))
                    seen_[j * w + i] = 1;
    }

    bool seen_at(float x, float y) const {
        const int i = static_cast<int>(x) / 20, j = static_cast<int>(y) / 20;
        return !seen_.empty() && seen_[static_cast<size_t>(j) * level.map_width + i];
    }

    // Steps of the floor from every block to the nearest goal: a crate it has seen and can use
    // (a gun while it has none, energy when hurt), else the floor it has not yet seen, else the
    // living enemies (once everything is seen they can only be wandering).
    void route(bool armed) {
        const int w = level.map_width, h = level.map_height;
        distance_.assign(static_cast<size_t>(w) * h, -1);
        std::deque<int> queue;
        auto goal = [&](float x, float y) {
            const int i = static_cast<int>(x) / 20, j = static_cast<int>(y) / 20;
            if (block_solid(i, j) || distance_[j * w + i] == 0) return;
            distance_[j * w + i] = 0;
            queue.push_back(j * w + i);
        };
        const bool hurt = energy_share() < 0.7f;
        for (const Item& it : items)
            if (it.active && seen_at(it.x + 7.0f, it.y + 7.0f) && useful(it) &&
                ((!armed && it.kind != kItemEnergy) || (hurt && it.kind == kItemEnergy)))
                goal(it.x + 7.0f, it.y + 7.0f);
        if (queue.empty())
            for (int j = 1; j + 1 < h; ++j)
                for (int i = 1; i + 1 < w; ++i)
                    if (!seen_[j * w + i] && !block_solid(i, j))
                        goal(i * 20 + 10.0f, j * 20 + 10.0f);
        if (queue.empty())
            for (int k = 0; k < enemy_count; ++k)
                if (!enemies[k].dead) goal(centre_x(enemies[k].x), centre_y(enemies[k].y));
        while (!queue.empty()) {
            const int c = queue.front();
            queue.pop_front();
            const int x = c % w, y = c / w;
            for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (block_solid(nx, ny) || distance_[ny * w + nx] >= 0) continue;
                distance_[ny * w + nx] = distance_[c] + 1;
                queue.push_back(ny * w + nx);
            }
        }
    }

    // Whether walking over the crate would take it: no second copy of a gun, no energy when full.
    bool useful(const Item& it) const {
        if (it.kind == kItemWeapon) return p_.hasWeapon[it.weaponIndex + 1] == 0;
        if (it.kind == kItemEnergy) return p_.energy < max_energy(p_);
        return true;
    }

    int distance_at(int i, int j) const {
        if (block_solid(i, j)) return -1;
        return distance_[static_cast<size_t>(j) * level.map_width + i];
    }

    void follow_route(float px, float py) {
        if (distance_.empty()) return;
        const int i = static_cast<int>(px) / 20, j = static_cast<int>(py) / 20;
        int best_i = i, best_j = j, best = distance_at(i, j);
        if (best < 0) best = 1 << 30;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int d = distance_at(i + dx, j + dy);
                if (d < 0 || d >= best) continue;
                // No cutting past a wall corner.
                if (dx != 0 && dy != 0 && (block_solid(i + dx, j) || block_solid(i, j + dy)))
                    continue;
                best = d;
                best_i = i + dx;
                best_j = j + dy;
            }
        walk_toward(best_i * 20 + 10 - px, best_j * 20 + 10 - py);
    }

    // Prefers the guns that hit hard at a distance without hurting the one who fires them.
    // Whether it holds a gun with rounds.
    bool choose_weapon() {
        const int order[] = {kWeaponAutoShotgun, kWeaponAutoRifle, kWeaponUzi,
                             kWeaponShotgun,     kWeaponPistol,    kWeaponFlameThrower};
        int wanted = kWeaponFist;
        for (int w : order) {
            const int slot = weapon_bullet(w).ammoSlot;
            if (p_.hasWeapon[w] == 1 && slot >= 0 && p_.ammo[slot] > 0) {
                wanted = w;
                break;
            }
        }
        if (p_.weapon != wanted && change_wait_-- <= 0) {
            press(p_.keys.change_weapon);
            change_wait_ = 2;
        }
        return wanted != kWeaponFist;
    }

    // Steps sideways out of the path of an enemy's grenade flying at it: a grenade's blast costs
    // more than any burst, and the grenade is in view for most of its flight.
    void dodge_grenades(float px, float py) {
        for (const Bullet& b : bullets) {
            if (!b.active || b.owner != nullptr ||
                bullet_types[b.type].kind != kBulletKindExplosive)
                continue;
            // The flight direction and the side of it, a quarter turn on, in the game's angles.
            const float ax = sin_deg(b.angle), ay = cos_deg(b.angle);
            const float rx = px - b.x, ry = py - b.y;
            const float along = rx * ax + ry * ay, across = rx * ay - ry * ax;
            if (along < 0 || along > kDodgeAhead || std::abs(across) > kDodgeAside) continue;
            const int away = (b.angle + (across > 0 ? 90 : 270)) % 360;
            const bool left = std::abs(angle_difference(away, (p_.dirAngle + 90) % 360)) < 90;
            for (int32_t code :
                 {p_.keys.forward, p_.keys.backward, p_.keys.turn_ccw, p_.keys.turn_cw})
                if (code > 0 && code < 128) KeyState[code] = 0;
            press(p_.keys.strafe);
            press(left ? p_.keys.turn_ccw : p_.keys.turn_cw);
            return;
        }
    }

    // Side steps when the bot has not moved for a second outside a fight.
    void unstick(int frame) {
        if (frame % kFramesPerSecond == 0) {
            const float moved = std::abs(p_.x - last_x_) + std::abs(p_.y - last_y_);
            if (moved < 4 && !fighting_) sidestep_ = 20;
            last_x_ = p_.x;
            last_y_ = p_.y;
        }
        if (sidestep_ > 0 && !fighting_) {
            --sidestep_;
            press(p_.keys.strafe);
            press((frame / 120) % 2 ? p_.keys.turn_ccw : p_.keys.turn_cw);
            KeyState[p_.keys.forward] = sidestep_ > 10;
        }
    }

    Player& p_;
    std::vector<int> distance_;
    std::vector<char> seen_;
    std::deque<int> trail_;
    int change_wait_ = 0;
    int sidestep_ = 0;
    bool fighting_ = false;
    float last_x_ = 0, last_y_ = 0;
};

// The shop before a level, worked with its own keys: the highlight moved shelf by shelf, then buy.
class ShopVisit {
public:
    explicit ShopVisit(Player& p) : p_(p) {}

    // True when the buy went through (the price was within the cash).
    bool buy(int row, int column) {
        while (row_ != row || column_ != column) {
            ShopKeys keys{};
            keys.up = row_ > row;
            keys.down = row_ < row;
            keys.left = row_ == row && column_ > column;
            keys.right = row_ == row && column_ < column;
            shop_step(p_, keys, &row_, &column_);
        }
        const int32_t cash = p_.cash;
        shop_step(p_, ShopKeys{false, false, false, false, true, false}, &row_, &column_);
        return p_.cash < cash;
    }

private:
    Player& p_;
    int row_ = 0, column_ = 0;
};

// The guns the bot fires, best first.
constexpr int kGunOrder[] = {kWeaponAutoShotgun, kWeaponAutoRifle, kWeaponUzi, kWeaponShotgun,
                             kWeaponPistol};
constexpr int kShieldShelf = 0;  // the first place on the shop's third row
// Rounds the bot wants for its best gun before it spends on the shield.
constexpr int kRoundsWanted = 200;

// Spends the cash as the bot would play it: the best gun it can pay for while keeping enough for
// rounds, rounds for its best gun, the shield with what is left, then more rounds.
void go_shopping(Player& p) {
    ShopVisit shop(p);
    int best = -1;
    for (int w : kGunOrder)
        if (best < 0 && p.hasWeapon[w]) best = w;
    for (int w : kGunOrder) {
        if (w == best) break;
        const int slot = weapon_bullet(w).ammoSlot;
        if (p.cash - weapon_types[w].price < ammo_costs[slot] * kRoundsWanted / 2) continue;
        shop.buy(0, w - 1);
        best = w;
        break;
    }
    if (best < 0) return;
    const int slot = weapon_bullet(best).ammoSlot;
    while (p.ammo[slot] < kRoundsWanted && shop.buy(1, slot)) {}
    while (shop.buy(2, kShieldShelf)) {}
    while (shop.buy(1, slot)) {}
}

// What a player brings to level n of an episode: the starting cash with the rewards for the
// earlier levels' rosters, their crates' guns and half their rounds, and what the shop sold him
// before each level.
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

Run play(const LevelFile& file, const std::vector<LevelFile>& earlier, uint32_t seed,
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
    std::memset(KeyState, 0, 128);
    Run run;
    run.roster = enemy_count;
    Bot bot(p);
    for (int frame = 0; frame < frame_limit; ++frame) {
        bot.press_keys(frame);
        const float before = p.energy;
        simulate_frame();
        if (p.energy < before) run.damage += before - p.energy;
        if (frame % 1000 == 0) kit_log_clear();
        run.frames = frame + 1;
        if (std::getenv("QZ_PLAYTEST_TRACE") && frame % 20 == 0)
            std::fprintf(stderr, "%5.1fs at %4.0f,%4.0f energy %5.1f weapon %d ammo %d kills %d\n",
                         frame / 40.0, p.x, p.y, p.energy, p.weapon,
                         p.weapon ? p.ammo[weapon_bullet(p.weapon).ammoSlot] : 0,
                         game_state.kill_count);
        if (!player_alive(p)) break;
        if (game_state.outcome == LevelOutcome::Completed) {
            run.completed = true;
            break;
        }
    }
    run.kills = game_state.kill_count;
    return run;
}

std::string find_game_dir(const std::string& given) {
    if (!given.empty()) return given;
    for (const char* c : {"build/game", "game"})
        if (fs::exists(fs::path(c) / "levs")) return c;
    return "";
}

bool read_level(const std::string& path, LevelFile* out) {
    if (!load_level(path.c_str())) return false;
    LevelFile& f = *out;
    f.version = level.level_version;
    f.width = level.map_width;
    f.height = level.map_height;
    f.blocks = level.blocks;
    for (int s = 0; s < 2; ++s) {
        f.start_x[s] = level.start_x[s];
        f.start_y[s] = level.start_y[s];
    }
    f.info = level.level_info;
    f.campaign = level.campaign_items;
    f.deathmatch = level.deathmatch_items;
    return true;
}

// One line of the table: the level played from `seeds` seeds, and its start's measures.
void report_level(const std::string& name, const LevelFile& file,
                  const std::vector<LevelFile>& earlier, int seeds) {
    const int limit = file.info.time_limit;
    int done = 0, kills = 0, roster = 0;
    float damage = 0;
    std::vector<int> times;
    for (int s = 1; s <= seeds; ++s) {
        const Run r = play(file, earlier, static_cast<uint32_t>(s), 2 * limit * kFramesPerSecond);
        done += r.completed;
        if (r.completed) times.push_back(r.frames / kFramesPerSecond);
        damage += r.damage;
        kills += r.kills;
        roster += r.roster;
    }
    std::sort(times.begin(), times.end());
    const std::string median = times.empty() ? "-" : std::to_string(times[times.size() / 2]) + "s";
    const int sighted = sighted_start_cells(file);
    const int open = placeable_cells(file);
    int wanted = 0;
    for (int t = 0; t < 7; ++t) wanted += file.info.enemies[t];
    const double share = sighted_start_share(file, kPlacements);
    const std::string size = std::to_string(file.width) + "x" + std::to_string(file.height);
    std::printf("%-18s %-19s %7s %4ds %3d/%-2d %7s %7.0f %3d/%-3d %7d %5d %5.2f%% %5.1f%%\n",
                name.c_str(), file.info.title, size.c_str(), limit, done, seeds, median.c_str(),
                damage / seeds, kills / seeds, roster / seeds, sighted, open, 100.0 * wanted / open,
                100.0 * share);
    std::fflush(stdout);
}

// The episodes of levs/, in the play order the generator writes them, the rest after.
std::vector<std::string> episodes_in_order(const std::string& dir) {
    std::vector<std::string> episodes;
    for (const auto& entry : fs::directory_iterator(dir + "/levs"))
        if (entry.is_directory()) episodes.push_back(entry.path().filename().string());
    const std::vector<std::string> order = {"harbour", "outpost", "uptown"};
    std::sort(episodes.begin(), episodes.end(), [&](const std::string& a, const std::string& b) {
        auto rank = [&](const std::string& e) {
            return std::find(order.begin(), order.end(), e) - order.begin();
        };
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    return episodes;
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 10;
    std::string dir, only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
            seeds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--level") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            dir = argv[i];
    }
    dir = find_game_dir(dir);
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
    dir = ".";
    build_trig_tables();
    init_bullet_types();
    load_options();  // the key bindings the game reads
    options.effect_volume = 0;
    options.darkness = 0;  // the bot sees what a lit level shows; darkness only changes the picture
    for (int k = 0; k < kSoundEffectCount; ++k) sound_effects[k] = 1 + k;
    std::printf("%-18s %-19s %7s %5s %6s %7s %7s %6s %7s %5s %6s %6s\n", "level", "title", "size",
                "limit", "done", "time", "damage", "kills", "sighted", "open", "N/F", "share");
    for (const std::string& episode : episodes_in_order(dir)) {
        std::vector<LevelFile> earlier;
        for (int n = 1;; ++n) {
            const std::string name = episode + "/" + std::to_string(n);
            const std::string path =
                dir + "/levs/" + episode + "/level" + std::to_string(n) + ".lev";
            LevelFile file;
            if (!fs::exists(path)) break;
            if (!read_level(path, &file)) {
                std::fprintf(stderr, "qz-playtest: %s: %s\n", path.c_str(), last_level_error());
                return 1;
            }
            if (only.empty() || only == name) report_level(name, file, earlier, seeds);
            earlier.push_back(file);
        }
    }
    return 0;
}
