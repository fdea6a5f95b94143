#include "game/world/hit_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

bool in_hit_box(const Enemy& e, int px, int py) {
    return e.x + 5 < px && px < e.x + 22 && e.y + 5 < py && py < e.y + 22;
}

std::vector<int> walk(const EnemySet& set) {
    std::vector<int> slots;
    for_each_enemy(set, [&](int k) { slots.push_back(k); });
    return slots;
}

// Every enemy whose box holds the point is among the candidates, and the walk is in slot order,
// for crowds near the origin, on negative coordinates, far out and with fractions on the edges.
TEST(EnemyHitGrid, CandidatesHoldEveryHitInSlotOrder) {
    struct Case {
        float centre, spread;
    };
    const Case cases[] = {{100, 80}, {-40, 60}, {5000, 300}, {3.0e6f, 100}, {1.0e8f, 50}};
    std::mt19937 random(7);
    EnemyHitGrid grid;
    for (const Case& c : cases) {
        std::uniform_real_distribution<float> place(c.centre - c.spread, c.centre + c.spread);
        std::uniform_int_distribution<int> snap(0, 3);
        enemy_count = kMaxEnemies;
        for (Enemy& e : enemies) {
            e = Enemy{};
            e.x = place(random);
            e.y = place(random);
            // Whole and half pixels put enemies right on the box's strict edges.
            if (snap(random) == 0) e.x = std::floor(e.x);
            if (snap(random) == 1) e.y = std::floor(e.y) + 0.5f;
        }
        enemies[3].x = NAN;
        grid.build();
        std::uniform_int_distribution<int> point(static_cast<int>(c.centre - c.spread) - 30,
                                                 static_cast<int>(c.centre + c.spread) + 30);
        int hits = 0;
        for (int n = 0; n < 20000; ++n) {
            const int px = point(random), py = point(random);
            const std::vector<int> slots = walk(grid.candidates(px, py));
            for (size_t i = 1; i < slots.size(); ++i) ASSERT_LT(slots[i - 1], slots[i]);
            for (int k = 0; k < kMaxEnemies; ++k) {
                if (!in_hit_box(enemies[k], px, py)) continue;
                ++hits;
                ASSERT_NE(std::find(slots.begin(), slots.end(), k), slots.end())
                    << "enemy " << k << " at " << enemies[k].x << "," << enemies[k].y << " point "
                    << px << "," << py;
            }
        }
        EXPECT_GT(hits, 0) << "centre " << c.centre;
    }
}

// A rebuilt grid forgets where the enemies stood before, and counts only enemies in play.
TEST(EnemyHitGrid, RebuildForgetsOldPlaces) {
    EnemyHitGrid grid;
    enemy_count = 2;
    enemies[0] = Enemy{};
    enemies[0].x = enemies[0].y = 100;
    enemies[1] = Enemy{};
    enemies[1].x = enemies[1].y = 400;
    enemies[2] = Enemy{};
    enemies[2].x = enemies[2].y = 100;
    grid.build();
    EXPECT_EQ(walk(grid.candidates(110, 110)), std::vector<int>({0}));
    enemies[0].x = enemies[0].y = 700;
    grid.build();
    EXPECT_EQ(walk(grid.candidates(110, 110)), std::vector<int>());
    EXPECT_EQ(walk(grid.candidates(710, 710)), std::vector<int>({0}));
}

}  // namespace
