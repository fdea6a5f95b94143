// The enemies a projectile's point can hit, found through a grid of 32-pixel cells instead of a
// test against every enemy. Built from the enemies' positions, which hold still while the
// projectiles fly.
#pragma once

#include <cstdint>

#include "game/world/enemy_record.h"

// A set of enemy slots, one bit each.
struct EnemySet {
    static constexpr int kWords = (kMaxEnemies + 63) / 64;
    uint64_t words[kWords] = {};
};

class EnemyHitGrid {
public:
    // Files enemies[0..enemy_count) by position, dead or alive (a hit can kill, not revive).
    void build();
    // A superset, in slot order when walked, of the enemies whose hit box holds pixel (px, py):
    // every enemy e with e.x + 5 < px < e.x + 22 and e.y + 5 < py < e.y + 22 is in it.
    EnemySet candidates(int px, int py) const;

private:
    static constexpr int kCellShift = 5;  // 32-pixel cells: a hit box spans at most two
    static constexpr int kCellsPerSide =
        32;  // cells wrap around: a far enemy shares a cell, is then tested
    EnemySet cells_[kCellsPerSide][kCellsPerSide];
    EnemySet everywhere_;  // positions too far out for the cell arithmetic: always tested
    int filled_[kMaxEnemies][2] = {};
    int filledCount_ = 0;
};

// Calls visit(k) for every enemy slot k in the set, lowest first.
template <typename Visit>
void for_each_enemy(const EnemySet& set, Visit visit) {
    for (int w = 0; w < EnemySet::kWords; ++w)
        for (uint64_t bits = set.words[w]; bits != 0; bits &= bits - 1)
            visit(64 * w + __builtin_ctzll(bits));
}
