#include "game/world/player.h"

#include <algorithm>
#include <cstring>

#include "game/core/game_state.h"
#include "game/core/options.h"
#include "game/core/random.h"
#include "game/core/screen_geometry.h"
#include "game/world/angles.h"
#include "game/world/body_parts.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/firing.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/movement.h"
#include "game/world/weapons.h"

namespace {

struct VisibilityStorage {
    std::vector<uint8_t> maps[kPlayerCount];
};
VisibilityStorage visibility_storage;

int index_of(const Player& p) { return &p == &players[1] ? 1 : 0; }

}  // namespace

void reset_players() {
    for (Player& p : players) p = Player{};
    players[1].colour = 144;
    for (auto& m : visibility_storage.maps) m.clear();
}

void set_player_name(Player& p, const char* name) {
    std::memset(p.name, 0, kPlayerNameBytes);
    std::memcpy(p.name, name, strnlen(name, kNameBytes - 1));
}

void reset_players_for_game() {
    set_player_name(players[0], options.name1);
    set_player_name(players[1], options.name2);
    players[0].colour = 48;
    players[1].colour = 144;
    const int dm = game_state.deathmatch;
    for (int i = 0; i < players_in_play(); i++) {
        Player& p = players[i];
        p.cash = 900;
        p.totalKills = 0;
        p.hasTargetSystem = 0;
        p.shield = dm ? 25 : 0;
        p.deadCount = 0;
        // Any value but 2 is "fast moving", as the menu shows it; a speed read from a damaged file
        // would carry the figures through walls.
        p.speed = dm ? (options.dm_moving == 2 ? 2 : 3) : 2;
        p.baseEnergy = 100;
        for (int32_t& owned : p.hasWeapon) owned = 0;
        p.hasWeapon[0] = 1;
        for (int32_t& rounds : p.ammo) rounds = 0;
        if (!dm) p.ammo[0] = 10;
    }
    if (std::strcmp(players[0].name, "plum") == 0) players[0].cash = 50000;
    if (std::strcmp(players[1].name, "garnet") == 0) players[1].cash = 50000;
}

void reset_players_for_level() {
    for (int i = 0; i < players_in_play(); i++) start_level_player(players[i]);
}

void set_player_angle(Player& p, int angle) {
    p.angle = wrap_angle(angle);
    p.dirIndex = p.angle * 4 / 45;
    p.dirAngle = trunc_int(p.dirIndex * 11.25);
}

bool control_held(const Player& p, int32_t KeyBindings::*slot) {
    return key_held(p.keys.*slot) || key_held(p.padKeys.*slot);
}

void player_controls(Player& p, int index, PlayerInput input) {
    auto acts = [input](PlayerInput action) { return (input & action) != 0; };
    bool moved = false;
    if (acts(kInputTurnCcw)) {
        if (acts(kInputStrafe)) {
            move_player(p, (p.dirAngle + 90) % 360, static_cast<float>(0.9 * p.speed), index);
            moved = true;
        } else {
            set_player_angle(p, p.angle + 11);
        }
    }
    if (acts(kInputTurnCw)) {
        if (acts(kInputStrafe)) {
            move_player(p, (p.dirAngle + 270) % 360, static_cast<float>(0.9 * p.speed), index);
            moved = true;
        } else {
            set_player_angle(p, p.angle - 11);
        }
    }
    if (acts(kInputForward)) {
        move_player(p, p.dirAngle, static_cast<float>(p.speed), index);
        if (qz_rand() % 20 == 0) kick_body_parts(p);
        moved = true;
    }
    if (acts(kInputBackward)) {
        move_player(p, (p.dirAngle + 180) % 360, static_cast<float>(0.75 * p.speed), index);
        moved = true;
    }
    if (moved) {
        if (p.walkAnim == 0) p.walkAnim = 1;
    } else {
        p.walkAnim = 0;
    }
    const bool fire = acts(kInputFire);
    if (fire && p.reload == weapon_types[p.weapon].delay) {
        const int slot = weapon_bullet(p.weapon).ammoSlot;
        if ((slot >= 0 && p.ammo[slot] > 0) || (slot < 0 && p.fireHeld > 0)) {
            fire_weapon(p, index);
            if (p.weapon == kWeaponFist) kick_body_parts(p);
        } else {
            p.weapon = kWeaponFist;
        }
    }
    p.fireHeld = fire ? p.fireHeld + 1 : 0;
    if (acts(kInputChangeWeapon)) {
        for (int n = 0; n < kWeaponCount; ++n) {
            p.weapon = (p.weapon + 1) % kWeaponCount;
            if (p.hasWeapon[p.weapon] == 1) break;
        }
        p.reload = 0;
    }
}

void move_player(Player& p, int a, float s, int index) {
    if (s == 0) s = static_cast<float>(p.speed);
    if (p.energy < 20 && p.walkAnim % 4 == 0 && qz_rand() % 3 == 0)
        spawn_effect(-1, kEffectBloodStain, trunc_int(p.x) + 15, trunc_int(p.y) + 15, 0, 0);
    step_figure(p.x, p.y, a, s, nullptr, index);
    pick_up_items(p, index);
}

void update_camera(Player& p) {
    const bool split = game_state.two_players;
    const int cx = split ? 80 : 160;
    const int ahead_x = split ? 35 : 25;
    const int snap_x = split ? 100 : 160;
    const int view_w = split ? kHalfScreenWidth : kScreenWidth;
    auto follow = [](int32_t& cam, float pos, int centre, int ahead, int snap, float facing,
                     int limit) {
        int off = trunc_int(cam + centre - (pos + 14));
        if (off < 0) off = -off;
        if (off > snap) cam = trunc_int(pos - centre);
        const float target = ahead * facing + pos + 14;
        int d = trunc_int(cam + centre - target);
        if (d < 0) d = -d;
        d /= 4;
        if (target > cam + centre) cam += d;
        if (target < cam + centre) cam -= d;
        if (cam > limit) cam = limit;
        if (cam < 0) cam = 0;
    };
    follow(p.camX, p.x, cx, ahead_x, snap_x, sin_deg(p.angle), 20 * level.map_width - view_w);
    follow(p.camY, p.y, 100, 25, 120, cos_deg(p.angle), 20 * level.map_height - 200);
}

namespace {

constexpr int kRayAngleStep = 3;
constexpr int kRayCount = 360 / kRayAngleStep + 1;  // 0 and 360 both
constexpr int kRaySteps = 10;

// A sight ray's block offsets at each step, kept with the sine and cosine they came from: they
// depend on the angle alone, so they are worked out once, and again if the tables change. A step
// that stays in the block of the step before is left out: that block was tested and marked.
struct SightRay {
    float sa = 0, ca = 0;
    bool made = false;
    int steps = 0;
    int16_t dx[kRaySteps] = {}, dy[kRaySteps] = {};
};
SightRay sight_rays[kRayCount];

// Works the ray out again if it was never made or the tables changed; true when it did.
bool refresh_sight_ray(int index) {
    const int a = index * kRayAngleStep;
    const float sa = sin_deg(a);
    const float ca = cos_deg(a);
    SightRay& ray = sight_rays[index];
    if (ray.made && ray.sa == sa && ray.ca == ca) return false;
    ray.sa = sa;
    ray.ca = ca;
    ray.made = true;
    ray.steps = 0;
    for (int r = 0; r < kRaySteps; ++r) {
        const auto dx = static_cast<int16_t>(trunc_int(r * sa));
        const auto dy = static_cast<int16_t>(trunc_int(r * ca));
        const int n = ray.steps;
        if (n > 0 && ray.dx[n - 1] == dx && ray.dy[n - 1] == dy) continue;
        ray.dx[n] = dx;
        ray.dy[n] = dy;
        ray.steps = n + 1;
    }
    return true;
}

// The rays merged into one tree of steps, kept in depth-first order: the rays leave the player's
// block together and part slowly, so a step they share is tested once for all of them. What a
// step tests depends only on it and the step before, so the tree marks the same blocks.
struct SightStep {
    int16_t dx, dy;  // block offset from the player's block
    int16_t qx, qy;  // the step before: (0, 0) for the first
    bool diagonal;   // across a block corner: blocked when both blocks beside it are solid
    int end;         // index after this step's subtree: where a blocked step goes on
};
std::vector<SightStep> sight_steps;

struct SightNode {
    int16_t dx, dy;
    std::vector<int> children;
};

void flatten_sight_tree(const std::vector<SightNode>& nodes, int node, int qx, int qy) {
    for (const int child : nodes[node].children) {
        const SightNode& n = nodes[child];
        const int sx = n.dx - qx;
        const int sy = n.dy - qy;
        const size_t at = sight_steps.size();
        sight_steps.push_back({n.dx, n.dy, static_cast<int16_t>(qx), static_cast<int16_t>(qy),
                               (sx == 1 || sx == -1) && (sy == 1 || sy == -1), 0});
        flatten_sight_tree(nodes, child, n.dx, n.dy);
        sight_steps[at].end = static_cast<int>(sight_steps.size());
    }
}

void build_sight_tree() {
    std::vector<SightNode> nodes(1);  // 0: the root, before the first step
    for (const SightRay& ray : sight_rays) {
        int node = 0;
        for (int r = 0; r < ray.steps; ++r) {
            int next = -1;
            for (const int child : nodes[node].children)
                if (nodes[child].dx == ray.dx[r] && nodes[child].dy == ray.dy[r]) next = child;
            if (next < 0) {
                next = static_cast<int>(nodes.size());
                nodes.push_back({ray.dx[r], ray.dy[r], {}});
                nodes[node].children.push_back(next);
            }
            node = next;
        }
    }
    sight_steps.clear();
    flatten_sight_tree(nodes, 0, 0, 0);
}

const std::vector<SightStep>& current_sight_steps() {
    bool changed = false;
    for (int index = 0; index < kRayCount; ++index) changed |= refresh_sight_ray(index);
    if (changed) build_sight_tree();
    return sight_steps;
}

}  // namespace

void update_visibility(Player& p) {
    if (p.visibility == nullptr) return;
    const int bx = trunc_int((p.x + 15) * 0.05);
    const int by = trunc_int((p.y + 15) * 0.05);
    const std::vector<SightStep>& steps = current_sight_steps();
    for (size_t i = 0; i < steps.size();) {
        const SightStep& s = steps[i];
        if ((s.diagonal && block_solid(bx + s.dx, by + s.qy) &&
             block_solid(bx + s.qx, by + s.dy)) ||
            block_solid(bx + s.dx, by + s.dy)) {
            i = static_cast<size_t>(s.end);
            continue;
        }
        p.visibility[(by + s.dy) * level.map_width + (bx + s.dx)] = 1;
        ++i;
    }
}

void update_player_animation(Player& p) {
    const bool gun = weapon_types[p.weapon].isGun != 0;
    p.frame = gun ? 4 : 1;
    if (p.walkAnim != 0) {
        p.walkAnim = p.walkAnim >= 21 ? 1 : p.walkAnim + 1;
        p.frame = (p.walkAnim - 1) / 5;
        if (p.frame >= 3) p.frame = 1;
        if (gun) p.frame += 3;
    }
    if (p.shootAnim != 0) {
        p.shootAnim += 1;
        if (p.shootAnim > 3) p.shootAnim = 0;
        p.frame = gun ? 6 : 7;
    }
    if (p.deadCount != 0) {
        if (p.deadCount < 16) p.deadCount += 1;
        p.frame = (p.deadCount - 1) / 7 + 8;
        if (game_state.deathmatch && p.deadCount - 1 == 15) respawn_player(p);
    }
    if (player_alive(p) && p.energy < 20) p.frame += 11;
    if (p.kickAnim != 0) {
        p.kickAnim += 1;
        if (p.kickAnim > 5) p.kickAnim = 0;
        p.frame = p.weapon == kWeaponFist ? 19 : 20;
        if (p.energy < 20) p.frame += 2;
    }
}

void respawn_player(Player& p) {
    spawn_effect(0, kEffectFlash, trunc_int(p.x) + 14, trunc_int(p.y) + 14, 0, 0);
    const int w = level.map_width;
    const int h = level.map_height;
    bool found = false;
    if (w > 0 && h > 0) {
        for (int draw = 0; draw < kMaxPlacementDraws && !found; ++draw) {
            const int i = qz_rand() % w;
            const int j = qz_rand() % h;
            if (!block_solid(i, j) && !block_solid(i, j + 1) && !block_solid(i + 1, j) &&
                !block_solid(i + 1, j + 1)) {
                p.x = static_cast<float>(20 * i);
                p.y = static_cast<float>(20 * j);
                found = true;
            }
        }
    }
    if (!found) {
        // A level without four free blocks together: back to the start block.
        const int idx = index_of(p);
        p.x = static_cast<float>(20 * level.start_x[idx]);
        p.y = static_cast<float>(20 * level.start_y[idx]);
    }
    spawn_effect(0, kEffectFlash, trunc_int(p.x) + 14, trunc_int(p.y) + 14, 0, 0);
    p.energy = static_cast<float>(max_energy(p) / 2);
    for (int k = 0; k < kWeaponCount; ++k) p.hasWeapon[k] = k == 0 ? 1 : 0;
    for (int s = 0; s < kAmmoSlots; ++s) p.ammo[s] = 0;
    p.weapon = 0;
    p.deadCount = 0;
    p.pushSpeed = 0;
    p.pushAngle = 0;
    move_player(p, 0, 0, 0);
    p.burning = 0;
}

void start_level_player(Player& p) {
    const int idx = index_of(p);
    p.pushSpeed = 0;
    p.x = static_cast<float>(20 * level.start_x[idx]);
    p.y = static_cast<float>(20 * level.start_y[idx]);
    p.shotsFired = 0;
    p.shotsHit = 0;
    p.frags = 0;
    p.weapon = 0;
    p.kickAnim = 0;
    p.hurtFlash = 0;
    // The step comes before the energy: a player who ended the last level wounded bleeds here (one
    // draw of the generator) and may pick up a crate still lying under the start.
    move_player(p, 0, 0, 0);
    update_camera(p);
    p.reload = 0;
    const int full = max_energy(p);
    p.energy = static_cast<float>(game_state.deathmatch ? full / 2 : full);
    for (int32_t& kills : p.levelKills) kills = 0;
}

void allocate_visibility_maps() {
    const size_t cells = static_cast<size_t>(level.map_width > 0 ? level.map_width : 0) *
                         static_cast<size_t>(level.map_height > 0 ? level.map_height : 0);
    for (int k = 0; k < kPlayerCount; ++k) {
        visibility_storage.maps[k].assign(cells, 0);
        players[k].visibility = cells ? visibility_storage.maps[k].data() : nullptr;
    }
}

void free_visibility_maps() {
    for (int k = 0; k < kPlayerCount; ++k) {
        visibility_storage.maps[k].clear();
        visibility_storage.maps[k].shrink_to_fit();
        players[k].visibility = nullptr;
    }
}

void refresh_visibility(Player& p) {
    if (p.visibility == nullptr) return;
    const size_t cells =
        static_cast<size_t>(level.map_width) * static_cast<size_t>(level.map_height);
    // A map of ours made for another level would be too small: make it fit.
    std::vector<uint8_t>& own = visibility_storage.maps[index_of(p)];
    if (p.visibility == own.data() && own.size() != cells) {
        own.assign(cells, 0);
        p.visibility = own.data();
    }
    std::fill(p.visibility, p.visibility + cells, 0);
    update_visibility(p);
}
