#include "bench/playtest_bot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/core/game_state.h"
#include "game/screens/shop.h"
#include "game/world/angles.h"
#include "game/world/bullets.h"
#include "game/world/level.h"
#include "game/world/weapons.h"
#include "game/world/world_frame.h"
#include "sound/kit/kit_log.h"

namespace {

constexpr int kGrenadierType = 4;
// How near a grenade's path (pixels ahead, pixels to the side) the bot steps out of it.
constexpr float kDodgeAhead = 200, kDodgeAside = 40;
// Half the screen around the figure's centre.
constexpr float kScreenHalfWidth = 165, kScreenHalfHeight = 105;

float centre_x(float x) { return x + 14; }
float centre_y(float y) { return y + 14; }

// The game's angle convention: 0 is down the screen, 90 to the right.
int angle_to(float dx, float dy) {
    int a = static_cast<int>(std::lround(std::atan2(dx, dy) * 180.0 / 3.14159265358979));
    return (a + 360) % 360;
}

int angle_difference(int to, int from) { return ((to - from) % 360 + 540) % 360 - 180; }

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

bool tracing() { return std::getenv("QZ_PLAYTEST_TRACE") != nullptr; }

}  // namespace

void Bot::press_keys(int frame) {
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

bool Bot::sees_point(float x, float y) const {
    const float px = centre_x(p_.x), py = centre_y(p_.y);
    if (std::abs(x - px) > kScreenHalfWidth || std::abs(y - py) > kScreenHalfHeight) return false;
    const int i = static_cast<int>(x) / 20, j = static_cast<int>(y) / 20;
    if (i < 0 || j < 0 || i >= level.map_width || j >= level.map_height) return false;
    // In the dark only what the figure's sight reaches shows, whatever the walls.
    if (p_.visibility && !p_.visibility[static_cast<size_t>(j) * level.map_width + i]) return false;
    return clear_block_line(px, py, x, y);
}

bool Bot::sees_hostile() const {
    for (int k = 0; k < enemy_count; ++k) {
        const Enemy& e = enemies[k];
        if (!e.dead && e.type != kCivilianType && sees_point(centre_x(e.x), centre_y(e.y)))
            return true;
    }
    return false;
}

void Bot::press(int32_t code) {
    if (code > 0 && code < 128) KeyState[code] = 1;
}

// Aims, fires only with a clear line inside the gun's reach, keeps its distance, steps out of
// the line of fire, and falls back round a corner when several enemies see it or it is hurt.
void Bot::fight(const Enemy& e, int frame, float px, float py) {
    const float dx = centre_x(e.x) - px, dy = centre_y(e.y) - py;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float reach = reach_of(p_.weapon);
    const int aim = angle_to(dx, dy);
    const bool clear = clear_block_line(px, py, centre_x(e.x), centre_y(e.y));
    const int watchers = enemies_seeing_bot();
    if ((watchers >= 2 || p_.energy < 35) && fall_back(px, py, aim)) return;
    const int diff = turn_toward(aim);
    if (tracing() && frame % 5 == 0)
        std::fprintf(stderr,
                     "   fight type %d at %.0f,%.0f d %.0f off %d clear %d watchers %d reload %d\n",
                     e.type, e.x, e.y, distance, diff, clear, watchers, p_.reload);
    // An enemy facing away has not noticed the bot: it closes in for a surer first burst.
    const bool unaware = !e.seesPlayer[0] && watchers == 0;
    const float fire_distance = unaware ? 0.6f * reach : reach;
    if (std::abs(diff) <= 8 && clear && distance < fire_distance) press(p_.keys.fire);
    close_or_step(frame, distance, fire_distance, clear, diff, watchers);
    fighting_ = true;
}

void Bot::close_or_step(int frame, float distance, float fire_distance, bool clear, int diff,
                        int watchers) {
    const KeyBindings& k = p_.keys;
    if (distance > 0.85f * fire_distance || !clear) {
        // Bare-handed, standing off only gives the gun more shots.
        const bool charge = p_.weapon == kWeaponFist;
        if (std::abs(diff) < 30 && (watchers == 0 || p_.energy > 50 || charge)) press(k.forward);
    } else if (distance < 45 && p_.weapon != kWeaponFist) {
        press(k.backward);
    } else if (watchers > 0 && std::abs(diff) <= 8) {
        // Side steps between shots take the figure out of the enemy's aim.
        press(k.strafe);
        press((frame / 25) % 2 ? k.turn_ccw : k.turn_cw);
    }
}

// Energy against the most the shield allows: what the status bar shows.
float Bot::energy_share() const { return p_.energy / static_cast<float>(max_energy(p_)); }

// The enemies in sight that have turned on the bot: a player sees them aim.
int Bot::enemies_seeing_bot() const {
    int n = 0;
    for (int k = 0; k < enemy_count; ++k) {
        const Enemy& e = enemies[k];
        n += !e.dead && e.seesPlayer[0] && sees_point(centre_x(e.x), centre_y(e.y));
    }
    return n;
}

bool Bot::hidden_from_watchers(float cx, float cy) const {
    for (int k = 0; k < enemy_count; ++k) {
        const Enemy& e = enemies[k];
        if (!e.dead && e.seesPlayer[0] && sees_point(centre_x(e.x), centre_y(e.y)) &&
            clear_block_line(cx, cy, centre_x(e.x), centre_y(e.y)))
            return false;
    }
    return true;
}

// Walks back along its own way to the latest block no watching enemy sees; false when there
// is none.
bool Bot::fall_back(float px, float py, int aim) {
    for (auto it = trail_.rbegin(); it != trail_.rend(); ++it) {
        const float cx = (*it % level.map_width) * 20 + 10.0f,
                    cy = (*it / level.map_width) * 20 + 10.0f;
        if (!hidden_from_watchers(cx, cy)) continue;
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

void Bot::remember_cell(float px, float py) {
    const int cell = static_cast<int>(py) / 20 * level.map_width + static_cast<int>(px) / 20;
    if (!trail_.empty() && trail_.back() == cell) return;
    trail_.push_back(cell);
    if (trail_.size() > 60) trail_.pop_front();
}

// Returns how far the facing is still off.
int Bot::turn_toward(int target) {
    const int diff = angle_difference(target, p_.dirAngle);
    if (diff > 6)
        press(p_.keys.turn_ccw);
    else if (diff < -6)
        press(p_.keys.turn_cw);
    return diff;
}

void Bot::walk_toward(float dx, float dy) {
    if (std::abs(turn_toward(angle_to(dx, dy))) < 35) press(p_.keys.forward);
}

const Enemy* Bot::nearest_visible_enemy() const {
    const float px = centre_x(p_.x), py = centre_y(p_.y);
    const Enemy* best = nullptr;
    float best_d = 1e9f;
    for (int k = 0; k < enemy_count; ++k) {
        const Enemy& e = enemies[k];
        if (e.dead) continue;
        const float dx = centre_x(e.x) - px, dy = centre_y(e.y) - py;
        // Grenadiers first: one grenade costs more energy than any burst.
        const float d = (dx * dx + dy * dy) * (e.type == kGrenadierType ? 0.3f : 1.0f);
        if (d < best_d && sees_point(centre_x(e.x), centre_y(e.y))) {
            best_d = d;
            best = &e;
        }
    }
    return best;
}

const Item* Bot::nearest_visible_crate() const {
    const float px = centre_x(p_.x), py = centre_y(p_.y);
    const Item* best = nullptr;
    float best_d = 130 * 130;
    for (const Item& it : items) {
        if (!it.active || !useful(it)) continue;
        const float dx = it.x + 7 - px, dy = it.y + 7 - py;
        const float d = dx * dx + dy * dy;
        if (d < best_d && sees_point(it.x + 7.0f, it.y + 7.0f)) {
            best_d = d;
            best = &it;
        }
    }
    return best;
}

bool Bot::close_to(const Enemy& e, float d) const {
    const float dx = e.x - p_.x, dy = e.y - p_.y;
    return dx * dx + dy * dy < d * d;
}

// Marks the floor blocks the bot has had in view.
void Bot::look_around(float px, float py) {
    const int w = level.map_width, h = level.map_height;
    if (seen_.empty()) seen_.assign(static_cast<size_t>(w) * h, 0);
    const int ci = static_cast<int>(px) / 20, cj = static_cast<int>(py) / 20;
    for (int j = std::max(0, cj - 5); j <= std::min(h - 1, cj + 5); ++j)
        for (int i = std::max(0, ci - 8); i <= std::min(w - 1, ci + 8); ++i)
            if (!seen_[j * w + i] && !block_solid(i, j) &&
                sees_point(i * 20 + 10.0f, j * 20 + 10.0f))
                seen_[j * w + i] = 1;
}

bool Bot::seen_at(float x, float y) const {
    const int i = static_cast<int>(x) / 20, j = static_cast<int>(y) / 20;
    return !seen_.empty() && seen_[static_cast<size_t>(j) * level.map_width + i];
}

// Crates it has seen and can use: a gun while it has none, energy when hurt. False when none.
bool Bot::add_crate_goals(bool armed, const std::function<void(float, float)>& goal) const {
    const bool hurt = energy_share() < 0.7f;
    bool any = false;
    for (const Item& it : items)
        if (it.active && seen_at(it.x + 7.0f, it.y + 7.0f) && useful(it) &&
            ((!armed && it.kind != kItemEnergy) || (hurt && it.kind == kItemEnergy))) {
            goal(it.x + 7.0f, it.y + 7.0f);
            any = true;
        }
    return any;
}

// Steps of the floor from every block to the nearest goal: a crate it wants, else the floor it
// has not yet seen. Once it has seen everything the enemies left can only be wandering: it
// forgets what it saw and sweeps the level again.
void Bot::route(bool armed) {
    const int w = level.map_width, h = level.map_height;
    if (seen_.empty()) return;
    distance_.assign(static_cast<size_t>(w) * h, -1);
    std::deque<int> queue;
    auto goal = [&](float x, float y) {
        const int i = static_cast<int>(x) / 20, j = static_cast<int>(y) / 20;
        if (block_solid(i, j) || distance_[j * w + i] == 0) return;
        distance_[j * w + i] = 0;
        queue.push_back(j * w + i);
    };
    for (int pass = 0; pass < 2 && queue.empty(); ++pass) {
        if (add_crate_goals(armed, goal)) break;
        if (pass == 1) std::fill(seen_.begin(), seen_.end(), 0);
        for (int j = 1; j + 1 < h; ++j)
            for (int i = 1; i + 1 < w; ++i)
                if (!seen_[j * w + i] && !block_solid(i, j)) goal(i * 20 + 10.0f, j * 20 + 10.0f);
    }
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
bool Bot::useful(const Item& it) const {
    if (it.kind == kItemWeapon) return p_.hasWeapon[it.weaponIndex + 1] == 0;
    if (it.kind == kItemEnergy) return p_.energy < max_energy(p_);
    return true;
}

int Bot::distance_at(int i, int j) const {
    if (block_solid(i, j)) return -1;
    return distance_[static_cast<size_t>(j) * level.map_width + i];
}

void Bot::follow_route(float px, float py) {
    if (distance_.empty()) return;
    const int i = static_cast<int>(px) / 20, j = static_cast<int>(py) / 20;
    int best_i = i, best_j = j, best = distance_at(i, j);
    if (best < 0) best = 1 << 30;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int d = distance_at(i + dx, j + dy);
            if (d < 0 || d >= best) continue;
            // No cutting past a wall corner.
            if (dx != 0 && dy != 0 && (block_solid(i + dx, j) || block_solid(i, j + dy))) continue;
            best = d;
            best_i = i + dx;
            best_j = j + dy;
        }
    walk_toward(best_i * 20 + 10 - px, best_j * 20 + 10 - py);
}

// Prefers the guns that hit hard at a distance without hurting the one who fires them.
// Whether it holds a gun with rounds.
bool Bot::choose_weapon() {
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
void Bot::dodge_grenades(float px, float py) {
    for (const Bullet& b : bullets) {
        if (!b.active || b.owner != nullptr || bullet_types[b.type].kind != kBulletKindExplosive ||
            !sees_point(b.x, b.y))
            continue;
        // The flight direction and the side of it, a quarter turn on, in the game's angles.
        const float ax = sin_deg(b.angle), ay = cos_deg(b.angle);
        const float rx = px - b.x, ry = py - b.y;
        const float along = rx * ax + ry * ay, across = rx * ay - ry * ax;
        if (along < 0 || along > kDodgeAhead || std::abs(across) > kDodgeAside) continue;
        const int away = (b.angle + (across > 0 ? 90 : 270)) % 360;
        const bool left = std::abs(angle_difference(away, (p_.dirAngle + 90) % 360)) < 90;
        for (int32_t code : {p_.keys.forward, p_.keys.backward, p_.keys.turn_ccw, p_.keys.turn_cw})
            if (code > 0 && code < 128) KeyState[code] = 0;
        press(p_.keys.strafe);
        press(left ? p_.keys.turn_ccw : p_.keys.turn_cw);
        return;
    }
}

// Side steps when the bot has not moved for a second outside a fight, or in a fight in which it
// has not fired for that second (a corner keeps the enemy out of reach).
void Bot::unstick(int frame) {
    if (KeyState[p_.keys.fire]) last_fire_ = frame;
    const bool stuck_in_fight = fighting_ && frame - last_fire_ > kFramesPerSecond;
    if (frame % kFramesPerSecond == 0) {
        const float moved = std::abs(p_.x - last_x_) + std::abs(p_.y - last_y_);
        if (moved < 4 && (!fighting_ || stuck_in_fight)) sidestep_ = 20;
        last_x_ = p_.x;
        last_y_ = p_.y;
    }
    if (sidestep_ > 0 && (!fighting_ || stuck_in_fight)) {
        --sidestep_;
        press(p_.keys.strafe);
        press((frame / 120) % 2 ? p_.keys.turn_ccw : p_.keys.turn_cw);
        KeyState[p_.keys.forward] = sidestep_ > 10;
    }
}

namespace {

// The shop's grid worked with its own keys: the highlight moved shelf by shelf, then buy.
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

int owned_guns(const Player& p) {
    int n = 0;
    for (int w = 1; w < kWeaponCount; ++w) n += p.hasWeapon[w] == 1;
    return n;
}

}  // namespace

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

LevelRun play_level_frames(Player& p, int frame_limit) {
    std::memset(KeyState, 0, 128);
    LevelRun run;
    run.roster = enemy_count;
    const int guns_at_start = owned_guns(p);
    Bot bot(p);
    for (int frame = 0; frame < frame_limit; ++frame) {
        bot.press_keys(frame);
        const float before = p.energy;
        simulate_frame();
        if (p.energy < before) run.damage += before - p.energy;
        if (frame % 1000 == 0) kit_log_clear();
        run.frames = frame + 1;
        if (run.first_enemy_frame < 0 && bot.sees_hostile()) run.first_enemy_frame = frame;
        if (run.first_gun_frame < 0 && owned_guns(p) > guns_at_start) run.first_gun_frame = frame;
        if (tracing() && frame % 20 == 0)
            std::fprintf(stderr, "%5.1fs at %4.0f,%4.0f energy %5.1f weapon %d ammo %d kills %d\n",
                         frame / 40.0, p.x, p.y, p.energy, p.weapon,
                         p.weapon ? p.ammo[weapon_bullet(p.weapon).ammoSlot] : 0,
                         game_state.kill_count);
        if (!player_alive(p)) {
            run.died = true;
            break;
        }
        if (game_state.outcome == LevelOutcome::Completed) {
            run.completed = true;
            break;
        }
    }
    run.kills = game_state.kill_count;
    return run;
}
