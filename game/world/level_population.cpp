#include "game/world/level_population.h"

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/world/body_parts.h"
#include "game/world/bullets.h"
#include "game/world/effects.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/player.h"

void reset_enemies() {
    enemy_count = 0;
    for (int t = 0; t < kEnemyTypes; ++t) {
        for (int n = 0; n < level.level_info.enemies[t] && enemy_count < kMaxEnemies; ++n) {
            Enemy& e = enemies[enemy_count++];
            e = Enemy{};
            e.type = t;
            e.health = static_cast<float>(enemy_types[t].health);
        }
    }
    for (int k = enemy_count; k < kMaxEnemies; ++k) enemies[k] = Enemy{};
}

bool enemy_cell_open(int i, int j, int starts) {
    if (block_solid(i, j)) return false;
    for (int s = 0; s < starts; ++s) {
        const long long dx = 20LL * i - 20LL * level.start_x[s];
        const long long dy = 20LL * j - 20LL * level.start_y[s];
        if (dx * dx + dy * dy < 30 * 30) return false;
    }
    return true;
}

int open_enemy_cells(int starts) {
    int open = 0;
    for (int j = 1; j < level.map_height - 1; ++j)
        for (int i = 1; i < level.map_width - 1; ++i) open += enemy_cell_open(i, j, starts);
    return open;
}

void place_enemies() {
    const int w = level.map_width;
    const int h = level.map_height;
    if (w < kMinLevelSide || h < kMinLevelSide) {
        enemy_count = 0;
        return;
    }
    int cell_x[kMaxEnemies];
    int cell_y[kMaxEnemies];
    const int starts = game_state.player_count >= 2 ? 2 : 1;
    // Each placed enemy takes one open cell; when none is left the draws could never succeed, so
    // they are not made (for a level with room the draws are the same).
    const int open_cells = open_enemy_cells(starts);
    int k = 0;
    while (k < enemy_count) {
        bool placed = false;
        for (int draw = 0; draw < kMaxPlacementDraws && !placed && k < open_cells; ++draw) {
            const int i = qz_rand() % (w - 2) + 1;
            const int j = qz_rand() % (h - 2) + 1;
            if (!enemy_cell_open(i, j, starts)) continue;
            bool taken = false;
            for (int o = 0; o < k && !taken; ++o) taken = cell_x[o] == i && cell_y[o] == j;
            if (taken) continue;
            cell_x[k] = i;
            cell_y[k] = j;
            placed = true;
        }
        if (placed) {
            ++k;
            continue;
        }
        // No room: this enemy is left out of the level, so the kill count can still reach it.
        for (int o = k; o + 1 < enemy_count; ++o) enemies[o] = enemies[o + 1];
        enemies[--enemy_count] = Enemy{};
    }
    for (int n = 0; n < enemy_count; ++n) {
        enemies[n].x = static_cast<float>(20 * cell_x[n] - 5);
        enemies[n].y = static_cast<float>(20 * cell_y[n] - 5);
        enemies[n].angle = qz_rand() % 360;
    }
}

bool spot_blocked(int x, int y, int size) {
    if (pixel_solid(x, y) || pixel_solid(x, y + size) || pixel_solid(x + size, y) ||
        pixel_solid(x + size, y + size))
        return true;
    const int count = game_state.player_count >= 2 ? 2 : 1;
    for (int p = 0; p < count; ++p) {
        const long long dx = x - static_cast<long long>(players[p].x);
        const long long dy = y - static_cast<long long>(players[p].y);
        if (dx * dx + dy * dy < 50 * 50) return true;
    }
    return false;
}

namespace {

// Whether spot_blocked is false anywhere in the level, found without drawing: the corners of a
// spot whose top-left lies in block (bx, by) fall in that block or the next one across and down,
// so each floor block offers up to four rectangles of top-left corners, and only those near a
// player need a look at every pixel.
bool any_free_spot(int size) {
    const int count = game_state.player_count >= 2 ? 2 : 1;
    auto clear_of_players = [&](int x0, int x1, int y0, int y1) {
        bool near = false;
        for (int p = 0; p < count; ++p) {
            const long long px = static_cast<long long>(players[p].x);
            const long long py = static_cast<long long>(players[p].y);
            near = near || (x1 > px - 50 && x0 < px + 50 && y1 > py - 50 && y0 < py + 50);
        }
        if (!near) return true;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (!spot_blocked(x, y, size)) return true;
        return false;
    };
    const int same_block = kBlockSize - 1 - size;  // top-left offsets whose far corner stays inside
    for (int by = 0; by < level.map_height; ++by)
        for (int bx = 0; bx < level.map_width; ++bx) {
            if (block_solid(bx, by)) continue;
            for (int down = 0; down < 2; ++down)
                for (int across = 0; across < 2; ++across) {
                    if (block_solid(bx + across, by) || block_solid(bx, by + down) ||
                        block_solid(bx + across, by + down))
                        continue;
                    const int x0 = kBlockSize * bx + (across ? same_block + 1 : 0);
                    const int y0 = kBlockSize * by + (down ? same_block + 1 : 0);
                    const int x1 =
                        across ? kBlockSize * bx + kBlockSize - 1 : kBlockSize * bx + same_block;
                    const int y1 =
                        down ? kBlockSize * by + kBlockSize - 1 : kBlockSize * by + same_block;
                    if (x0 <= x1 && y0 <= y1 && clear_of_players(x0, x1, y0, y1)) return true;
                }
        }
    return false;
}

}  // namespace

void place_items(const ItemCounts& counts) {
    const int version = level.level_version;
    const int span_x = 20 * level.map_width;
    const int span_y = 20 * level.map_height;
    int slot = 0;
    // Looked for once: players and walls stay put while the crates are scattered.
    int free_spot = -1;
    auto free_spot_exists = [&] {
        if (free_spot < 0) free_spot = any_free_spot(kItemSize) ? 1 : 0;
        return free_spot == 1;
    };
    auto produce = [&](int kind, int weapon_index, int ammo_slot) {
        const int i = slot++;
        if (i >= kMaxItems) return;
        Item& it = items[i];
        it = Item{};
        it.kind = kind;
        it.weaponIndex = weapon_index;
        it.ammoSlot = ammo_slot;
        if (span_x <= 0 || span_y <= 0) return;
        int x = 0;
        int y = 0;
        int draws = 0;
        // With no free spot at all the draws could never end well: leave the crate out at once.
        if (spot_blocked(x, y, kItemSize) && !free_spot_exists()) return;
        while (spot_blocked(x, y, kItemSize)) {
            // A crowded level leaves this crate out rather than search for ever.
            if (++draws > kMaxPlacementDraws) return;
            x = qz_rand() % span_x;
            y = qz_rand() % span_y;
        }
        it.x = x;
        it.y = y;
        it.active = 1;
    };
    for (int j = 0; j < weapon_crate_kinds(version); ++j)
        for (int n = 0; n < counts.weapons[j] && slot < kMaxItems; ++n) produce(kItemWeapon, j, 0);
    for (int j = 0; j < ammo_crate_kinds(version); ++j)
        for (int n = 0; n < counts.ammo[j] && slot < kMaxItems; ++n) produce(kItemAmmo, 0, j);
    for (int n = 0; n < counts.energy && slot < kMaxItems; ++n) produce(kItemEnergy, 0, 0);
}

void populate_level(bool with_enemies, const ItemCounts& crates) {
    if (with_enemies) {
        reset_enemies();
        place_enemies();
    } else {
        clear_enemies();
    }
    clear_body_parts();
    clear_effects();
    clear_bullets();
    clear_items();
    place_items(crates);
}
