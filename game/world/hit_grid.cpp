#include "game/world/hit_grid.h"

#include <cmath>

namespace {

// Beyond this the float sums of the hit-box test lose whole pixels; such enemies skip the grid.
constexpr float kGridLimit = 4194304.0f;  // 2^22

inline void add(EnemySet& set, int k) { set.words[k / 64] |= uint64_t{1} << (k % 64); }

inline void merge(EnemySet& into, const EnemySet& from) {
    for (int w = 0; w < EnemySet::kWords; ++w) into.words[w] |= from.words[w];
}

}  // namespace

void EnemyHitGrid::build() {
    for (int i = 0; i < filledCount_; ++i) cells_[filled_[i][0]][filled_[i][1]] = EnemySet{};
    filledCount_ = 0;
    everywhere_ = EnemySet{};
    const int count = enemy_count < 0 ? 0 : (enemy_count > kMaxEnemies ? kMaxEnemies : enemy_count);
    for (int k = 0; k < count; ++k) {
        const Enemy& e = enemies[k];
        if (std::isnan(e.x) || std::isnan(e.y)) continue;  // a NaN box holds no point
        if (!(std::fabs(e.x) < kGridLimit && std::fabs(e.y) < kGridLimit)) {
            add(everywhere_, k);
            continue;
        }
        const int cx = (static_cast<int>(std::floor(e.x)) >> kCellShift) & (kCellsPerSide - 1);
        const int cy = (static_cast<int>(std::floor(e.y)) >> kCellShift) & (kCellsPerSide - 1);
        add(cells_[cx][cy], k);
        filled_[filledCount_][0] = cx;
        filled_[filledCount_][1] = cy;
        ++filledCount_;
    }
}

EnemySet EnemyHitGrid::candidates(int px, int py) const {
    // e.x + 5 < px < e.x + 22 puts floor(e.x) in [px - 23, px - 5]; one pixel more either side
    // covers the rounding of the float sums.
    EnemySet set = everywhere_;
    const long long x0 = static_cast<long long>(px) - 24, x1 = static_cast<long long>(px) - 4;
    const long long y0 = static_cast<long long>(py) - 24, y1 = static_cast<long long>(py) - 4;
    for (long long cx = x0 >> kCellShift; cx <= x1 >> kCellShift; ++cx)
        for (long long cy = y0 >> kCellShift; cy <= y1 >> kCellShift; ++cy)
            merge(set, cells_[cx & (kCellsPerSide - 1)][cy & (kCellsPerSide - 1)]);
    return set;
}
