// The shipped levels, read back through the game's own loader and played through its own
// placement rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "game/core/game_state.h"
#include "game/core/random.h"
#include "game/world/enemies.h"
#include "game/world/items.h"
#include "game/world/level.h"
#include "game/world/level_population.h"
#include "game/world/player.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_episodes.h"
#include "tools/qzdata/level_safety.h"

namespace fs = std::filesystem;

namespace {

struct LevelEntry {
    std::string episode;  // "" for the loose deathmatch levels
    std::string name;
    std::string path;
};

// Every .lev the generator wrote, found on disk rather than taken from the plans.
std::vector<LevelEntry> find_levels(const std::string& dir) {
    std::vector<LevelEntry> found;
    for (const auto& entry : fs::directory_iterator(dir + "/levs")) {
        if (entry.is_directory()) {
            for (const auto& inner : fs::directory_iterator(entry.path()))
                found.push_back({entry.path().filename().string(), inner.path().filename().string(),
                                 inner.path().string()});
        } else {
            found.push_back({"", entry.path().filename().string(), entry.path().string()});
        }
    }
    std::sort(found.begin(), found.end(), [](const LevelEntry& a, const LevelEntry& b) {
        return a.episode != b.episode ? a.episode < b.episode : a.name < b.name;
    });
    return found;
}

class ShippedLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(make_temp_dir("levels"));
        ASSERT_TRUE(generate_levels(*dir_));
        levels_ = new std::vector<LevelEntry>(find_levels(*dir_));
    }
    static void TearDownTestSuite() {
        delete dir_;
        delete levels_;
    }
    void SetUp() override {
        reset_level();
        reset_game_state();
        reset_players();
    }
    static std::string* dir_;
    static std::vector<LevelEntry>* levels_;
};
std::string* ShippedLevels::dir_ = nullptr;
std::vector<LevelEntry>* ShippedLevels::levels_ = nullptr;

bool solid(int x, int y) { return block_solid(x, y); }

// What is wrong with the loaded level's map, "" if nothing; an independent look at the rules the
// generator promises.
std::string map_fault() {
    int w = level.map_width, h = level.map_height;
    for (int x = 0; x < w; ++x)
        if (!solid(x, 0) || !solid(x, h - 1)) return "border open at column " + std::to_string(x);
    for (int y = 0; y < h; ++y)
        if (!solid(0, y) || !solid(w - 1, y)) return "border open at row " + std::to_string(y);
    // The figure covers the start block and the next ones right and down; a block of room
    // round the start block on every side.
    for (int s = 0; s < 2; ++s)
        for (int y = level.start_y[s] - 1; y <= level.start_y[s] + 1; ++y)
            for (int x = level.start_x[s] - 1; x <= level.start_x[s] + 1; ++x)
                if (solid(x, y)) return "wall near start " + std::to_string(s + 1);
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    std::deque<std::pair<int, int>> queue{{level.start_x[0], level.start_y[0]}};
    seen[static_cast<size_t>(level.start_y[0]) * w + level.start_x[0]] = 1;
    size_t reached = 0;
    while (!queue.empty()) {
        auto [x, y] = queue.front();
        queue.pop_front();
        ++reached;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = x + dx, ny = y + dy;
            if (solid(nx, ny) || seen[static_cast<size_t>(ny) * w + nx]) continue;
            seen[static_cast<size_t>(ny) * w + nx] = 1;
            queue.push_back({nx, ny});
        }
    }
    size_t floor = 0;
    for (const Block& b : level.blocks) {
        floor += b.type == 0;
        if (b.type != 0 && b.type != 1) return "block type " + std::to_string(b.type);
        if (b.tile < 0 || b.tile > 159) return "tile " + std::to_string(b.tile);
        if (b.shadow < 0 || b.shadow > 16) return "shadow " + std::to_string(b.shadow);
        if (b.type != 0 && b.shadow != 0) return "shadow on a wall";
    }
    if (reached != floor) return std::to_string(floor - reached) + " floor blocks out of reach";
    for (int i = 0; i < level.light_count; ++i) {
        const LevelLight& l = level.level_lights[i];
        if (l.size < 0 || l.size > 9 || pixel_solid(l.x, l.y)) return "lamp " + std::to_string(i);
    }
    for (int i = 0; i < level.emitter_count; ++i) {
        const PuffEmitter& e = level.puff_emitters[i];
        if (e.speed < 0 || e.speed > 7 || e.angle < 0 || e.angle > 359 || pixel_solid(e.x, e.y))
            return "vent " + std::to_string(i);
    }
    return "";
}

// Stands the players on their starts, as the game flow does before it populates the level.
void stand_players_on_starts(int count) {
    game_state.player_count = count;
    game_state.two_players = count == 2;
    for (int i = 0; i < count; ++i) {
        players[i].x = 20.0f * level.start_x[i];
        players[i].y = 20.0f * level.start_y[i];
        players[i].deadCount = 0;
    }
}

int crates_in(const ItemCounts& c, int weapons, int ammo) {
    int n = c.energy;
    for (int j = 0; j < weapons; ++j) n += c.weapons[j];
    for (int j = 0; j < ammo; ++j) n += c.ammo[j];
    return n;
}

}  // namespace

TEST_F(ShippedLevels, DirectoryHoldsEpisodesAndDeathmatchLevels) {
    std::map<std::string, std::vector<std::string>> episodes;
    int loose = 0;
    for (const LevelEntry& e : *levels_) {
        if (e.episode.empty())
            ++loose;
        else
            episodes[e.episode].push_back(e.name);
        EXPECT_LE(e.name.size(), 12u) << e.name;  // 8.3 names for the catalogue
        EXPECT_EQ(e.name.substr(e.name.size() - 4), ".lev");
    }
    EXPECT_GE(episodes.size(), 2u);
    for (auto& [name, files] : episodes) {
        EXPECT_LE(name.size(), 8u);
        EXPECT_GE(files.size(), 6u) << name;
        EXPECT_LE(files.size(), 10u) << name;
        // The game finds an episode's levels by number: level1.lev .. levelN.lev, no gaps.
        for (size_t n = 1; n <= files.size(); ++n)
            EXPECT_TRUE(fs::exists(*dir_ + "/levs/" + name + "/level" + std::to_string(n) + ".lev"))
                << name << " " << n;
    }
    EXPECT_GE(loose, 3);
}

TEST_F(ShippedLevels, EveryLevelLoadsAndIsPlayable) {
    int version1 = 0;
    for (const LevelEntry& e : *levels_) {
        SCOPED_TRACE(e.path);
        ASSERT_TRUE(load_level(e.path.c_str())) << last_level_error();
        if (level.level_version == 1) {
            ++version1;
            // The short form: 9 weapon and 7 ammunition entries per item list.
            size_t expected = 36 + 12ull * level.map_width * level.map_height +
                              12ull * level.light_count + 16ull * level.emitter_count + 52 +
                              2 * (36 + 28 + 4);
            EXPECT_EQ(fs::file_size(e.path), expected);
            EXPECT_EQ(level.campaign_items.weapons[9] + level.deathmatch_items.weapons[9], 0);
        }
        EXPECT_GE(level.map_width, 30);
        EXPECT_LE(level.map_width, 100);
        EXPECT_GE(level.map_height, 30);
        EXPECT_LE(level.map_height, 100);
        EXPECT_EQ(map_fault(), "");
        const char* title = level.level_info.title;
        size_t length = strnlen(title, kLevelTitleBytes);
        EXPECT_GT(length, 0u);
        EXPECT_LT(length, static_cast<size_t>(kLevelTitleBytes));
        for (size_t i = 0; i < length; ++i)  // what the big menu font draws
            EXPECT_TRUE(std::islower(static_cast<unsigned char>(title[i])) ||
                        std::isdigit(static_cast<unsigned char>(title[i])) ||
                        std::strchr(" :!'.%-", title[i]))
                << title;
        EXPECT_GT(level.light_count, 0);
        EXPECT_GT(level.emitter_count, 0);
        EXPECT_GE(level.level_info.time_limit, 60);
    }
    EXPECT_GE(version1, 1);
}

// Each start is a pad of 3 x 3 floor blocks, which place_enemies keeps clear, walled in but for
// one door way, so a level never opens with an enemy beside the player.
TEST_F(ShippedLevels, PlayersStartOnWalledPadsWithOneDoor) {
    for (const LevelEntry& e : *levels_) {
        SCOPED_TRACE(e.path);
        ASSERT_TRUE(load_level(e.path.c_str()));
        for (int s = 0; s < 2; ++s) {
            int x0 = level.start_x[s] - 1, y0 = level.start_y[s] - 1;
            int openings = 0;
            for (int k = 0; k < 3; ++k) {
                openings += !solid(x0 + k, y0 - 1) + !solid(x0 + k, y0 + 3);
                openings += !solid(x0 - 1, y0 + k) + !solid(x0 + 3, y0 + k);
            }
            for (int corner : {0, 1, 2, 3})
                EXPECT_TRUE(solid(corner & 1 ? x0 + 3 : x0 - 1, corner & 2 ? y0 + 3 : y0 - 1))
                    << "start " << s + 1;
            EXPECT_GE(openings, 1) << "start " << s + 1;
            EXPECT_LE(openings, 2) << "start " << s + 1;
        }
        EXPECT_GE(std::abs(level.start_x[0] - level.start_x[1]) +
                      std::abs(level.start_y[0] - level.start_y[1]),
                  4);
    }
}

// A deathmatch arena looks the same from either start: walls and floor turned half round about
// the centre, the second start on the first one's mirrored pad.
TEST_F(ShippedLevels, DeathmatchArenasAreTheSameFromEitherStart) {
    int arenas = 0;
    for (const LevelEntry& e : *levels_) {
        if (!e.episode.empty()) continue;
        SCOPED_TRACE(e.path);
        ++arenas;
        ASSERT_TRUE(load_level(e.path.c_str()));
        int w = level.map_width, h = level.map_height, differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) differ += solid(x, y) != solid(w - 1 - x, h - 1 - y);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(level.start_x[1], w - 1 - level.start_x[0]);
        EXPECT_EQ(level.start_y[1], h - 1 - level.start_y[0]);
    }
    EXPECT_GE(arenas, 3);
}

TEST_F(ShippedLevels, PlacementFindsRoomForEveryEnemyAndCrate) {
    for (const LevelEntry& e : *levels_) {
        SCOPED_TRACE(e.path);
        ASSERT_TRUE(load_level(e.path.c_str()));
        bool deathmatch = e.episode.empty();
        qz_srand(12345);
        stand_players_on_starts(2);
        int wanted = 0;
        for (int t = 0; t < 7; ++t) wanted += level.level_info.enemies[t];
        reset_enemies();
        place_enemies();
        EXPECT_EQ(enemy_count, std::min(wanted, 100));
        for (int k = 0; k < enemy_count; ++k) {
            int i = static_cast<int>(enemies[k].x + 5) / 20,
                j = static_cast<int>(enemies[k].y + 5) / 20;
            EXPECT_FALSE(block_solid(i, j));
        }
        clear_items();
        const ItemCounts& counts = deathmatch ? level.deathmatch_items : level.campaign_items;
        int weapons = level.level_version == 1 ? 9 : 10, ammo = level.level_version == 1 ? 7 : 8;
        int crates = crates_in(counts, weapons, ammo);
        EXPECT_GT(crates, 0);
        EXPECT_LE(crates, kMaxItems);  // none dropped for lack of slots
        EXPECT_LE(
            crates_in(deathmatch ? level.campaign_items : level.deathmatch_items, weapons, ammo),
            kMaxItems);
        place_items(counts);
        int placed = 0;
        for (const Item& item : items) placed += item.active;
        EXPECT_EQ(placed, crates);
    }
}

TEST_F(ShippedLevels, EachEpisodeHasEveryEnemyAndCrateAndGrows) {
    std::map<std::string, std::vector<const LevelEntry*>> episodes;
    for (const LevelEntry& e : *levels_)
        if (!e.episode.empty()) episodes[e.episode].push_back(&e);
    for (auto& [name, entries] : episodes) {
        SCOPED_TRACE(name);
        std::set<int> foes, weapons, ammo;
        int energy = 0;
        long previous_area = 0;
        int previous_enemies = 0;
        for (size_t n = 1; n <= entries.size(); ++n) {
            std::string path = *dir_ + "/levs/" + name + "/level" + std::to_string(n) + ".lev";
            ASSERT_TRUE(load_level(path.c_str()));
            int total = 0;
            for (int t = 0; t < 7; ++t) {
                if (level.level_info.enemies[t] > 0) foes.insert(t);
                total += level.level_info.enemies[t];
            }
            for (int j = 0; j < 10; ++j)
                if (level.campaign_items.weapons[j] > 0) weapons.insert(j);
            for (int j = 0; j < 8; ++j)
                if (level.campaign_items.ammo[j] > 0) ammo.insert(j);
            energy += level.campaign_items.energy;
            long area = static_cast<long>(level.map_width) * level.map_height;
            EXPECT_GT(area, previous_area) << "level " << n;
            EXPECT_GE(total, previous_enemies) << "level " << n;
            previous_area = area;
            previous_enemies = total;
            if (n == 1) {
                // The player starts with ten 9 mm rounds and no gun.
                EXPECT_GT(level.campaign_items.weapons[0], 0);
                EXPECT_GT(level.campaign_items.ammo[0], 0);
            }
        }
        EXPECT_EQ(foes.size(), 7u);
        EXPECT_EQ(weapons.size(), 10u);
        EXPECT_EQ(ammo.size(), 8u);
        EXPECT_GT(energy, 0);
    }
}

// The curve of every episode, read from the written files: the roster grows by a quarter at most
// from one level to the next; auto-shotgun heavies and grenadiers come at most two to a level
// until the last; the energy crates keep step with the roster; each time limit leaves at least
// 1.4 times the bot's recorded median; and a new game's player, who faces down the screen, looks
// down open floor.
TEST_F(ShippedLevels, CampaignCurveHoldsFromLevelToLevel) {
    constexpr int kGrenadier = 4, kHeavy = 6;
    for (const EpisodePlan& plan : level_plans()) {
        if (plan.directory.empty()) continue;
        SCOPED_TRACE(plan.directory);
        int previous = 0;
        for (size_t n = 1; n <= plan.levels.size(); ++n) {
            SCOPED_TRACE("level " + std::to_string(n));
            std::string path =
                *dir_ + "/levs/" + plan.directory + "/level" + std::to_string(n) + ".lev";
            ASSERT_TRUE(load_level(path.c_str()));
            const LevelInfo& info = level.level_info;
            int roster = 0;
            for (int t = 0; t < 7; ++t) roster += info.enemies[t];
            if (n > 1) {
                EXPECT_LE(4 * roster, 5 * previous);
            }
            previous = roster;
            if (n < plan.levels.size()) {
                EXPECT_LE(info.enemies[kHeavy], 2);
                EXPECT_LE(info.enemies[kGrenadier], 2);
            }
            const double per_enemy = static_cast<double>(level.campaign_items.energy) / roster;
            EXPECT_GE(per_enemy, 0.7);
            EXPECT_LE(per_enemy, 0.9);
            const int played = plan.levels[n - 1].playedSeconds;
            EXPECT_GT(played, 0);
            EXPECT_GE(10 * info.time_limit, 14 * played);
            for (int ahead = 1; ahead <= 3; ++ahead) {
                EXPECT_FALSE(solid(level.start_x[0], level.start_y[0] + ahead)) << ahead;
            }
        }
    }
}

TEST_F(ShippedLevels, TwoRunsWriteTheSameBytes) {
    std::string again = make_temp_dir("levels_again");
    ASSERT_TRUE(generate_levels(again));
    std::vector<LevelEntry> second = find_levels(again);
    ASSERT_EQ(second.size(), levels_->size());
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(second[i].name, (*levels_)[i].name);
        EXPECT_TRUE(read_bytes(second[i].path) == read_bytes((*levels_)[i].path)) << second[i].path;
    }
}

TEST_F(ShippedLevels, PreviewShowsEveryLevelAtTenPixelsABlock) {
    ASSERT_TRUE(write_level_previews(*dir_));
    for (const LevelEntry& e : *levels_) {
        SCOPED_TRACE(e.path);
        ASSERT_TRUE(load_level(e.path.c_str()));
        std::string stem = e.name.substr(0, e.name.find('.'));
        std::string png = *dir_ + "/preview/level_" + (e.episode.empty() ? "dm" : e.episode) + "_" +
                          stem + ".png";
        RgbImage image;
        ASSERT_TRUE(read_png(png, &image)) << png;
        EXPECT_EQ(image.width, level.map_width * 10);
        EXPECT_EQ(image.height, level.map_height * 10);
        // Player 1's start is marked in red on its block's corner.
        const uint8_t* mark = image.at(level.start_x[0] * 10, level.start_y[0] * 10);
        EXPECT_EQ(mark[0], 255);
        EXPECT_LT(mark[2], 100);
    }
}

// Steps of the floor from (x0, y0) to (x1, y1), -1 if there is no way.
int floor_steps(int x0, int y0, int x1, int y1) {
    int w = level.map_width, h = level.map_height;
    std::vector<int> steps(static_cast<size_t>(w) * h, -1);
    std::deque<int> queue{y0 * w + x0};
    steps[queue.front()] = 0;
    while (!queue.empty()) {
        int c = queue.front();
        queue.pop_front();
        if (c == y1 * w + x1) return steps[c];
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = c % w + dx, ny = c / w + dy;
            if (solid(nx, ny) || steps[ny * w + nx] >= 0) continue;
            steps[ny * w + nx] = steps[c] + 1;
            queue.push_back(ny * w + nx);
        }
    }
    return -1;
}

// A campaign start is seen, with the game's own sight ray, from no block place_enemies may use
// but the two of the way out straight ahead of it, and in at most two of a hundred of the game's
// own placements from any enemy (10,000 placements, so that the figure is good to a tenth of a
// point; 500 would read anywhere from 0.2 to 2 % around a true 0.8 %); the starts move round
// the maps; co-op partners start together.
TEST_F(ShippedLevels, CampaignStartsAreOutOfSightVariedAndTogether) {
    std::set<int> quarters;
    for (const LevelEntry& e : *levels_) {
        if (e.episode.empty()) continue;
        SCOPED_TRACE(e.path);
        LevelFile file;
        std::string error;
        std::vector<uint8_t> bytes = read_bytes(e.path);
        ASSERT_TRUE(decode_level(bytes.data(), bytes.size(), &file, &error)) << error;
        EXPECT_LE(sighted_start_cells(file), 2);
        EXPECT_LE(sighted_start_share(file, 10000), 0.02);
        ASSERT_TRUE(load_level(e.path.c_str()));
        quarters.insert((2 * level.start_x[0] >= level.map_width) +
                        2 * (2 * level.start_y[0] >= level.map_height));
        int apart =
            floor_steps(level.start_x[0], level.start_y[0], level.start_x[1], level.start_y[1]);
        EXPECT_GT(apart, 0);
        EXPECT_LE(apart, 20);
    }
    EXPECT_GE(quarters.size(), 3u);
}

// The measure itself: an enemy in the open with the start sees it; the pocket's walls hide it.
TEST(StartSight, CountsTheBlocksThatSeeTheStart) {
    LevelFile open;
    open.width = open.height = 12;
    open.blocks.assign(144, Block{1, 0, 0});
    for (int y = 1; y < 11; ++y)
        for (int x = 1; x < 11; ++x) open.blocks[y * 12 + x] = Block{0, 0, 0};
    open.start_x[0] = open.start_y[0] = 5;
    open.start_x[1] = open.start_y[1] = 8;
    open.info.enemies[0] = 1;
    // Every floor block but the 3 x 3 round the start, all within the ray's reach.
    EXPECT_EQ(sighted_start_cells(open), 100 - 9);
    EXPECT_GT(sighted_start_share(open, 50), 0.9);
    LevelFile walled = open;
    for (int y = 1; y < 11; ++y) walled.blocks[y * 12 + 7] = Block{1, 0, 0};
    // Left of the wall: the 3 x 3 and the blocks beside it in columns 1..6.
    EXPECT_EQ(sighted_start_cells(walled), 60 - 9);
}

// A campaign level too crowded for a safe start is refused, not written; an arena's pads are
// judged by their symmetry instead.
TEST(CampaignCrowding, GeneratorRefusesTooFewBlocksPerEnemy) {
    const std::vector<EpisodePlan> plans = level_plans();
    LevelPlan plan = plans.front().levels.front();
    LevelFile file;
    std::string error;
    ASSERT_TRUE(make_level(plan, &file, &error)) << error;
    int roster = 0;
    for (int n : plan.enemies) roster += n;
    EXPECT_GE(placeable_cells(file), 110 * roster);
    plan.enemies[0] = placeable_cells(file) / 60;
    EXPECT_FALSE(make_level(plan, &file, &error));
    EXPECT_NE(error.find("placeable blocks for"), std::string::npos) << error;
}

TEST(LevelTimeLimit, GrowsWithFloorAndEnemies) {
    LevelFile small;
    small.width = small.height = 10;
    small.blocks.assign(100, Block{0, 0, 0});
    int base = level_time_limit(small);
    EXPECT_EQ(base % 10, 0);
    small.info.enemies[6] = 5;
    EXPECT_GT(level_time_limit(small), base);
    LevelFile big = small;
    big.width = big.height = 40;
    big.blocks.assign(1600, Block{0, 0, 0});
    EXPECT_GT(level_time_limit(big), level_time_limit(small));
}

// Where the bot has finished the level, its median time and half as long again, up to ten
// seconds.
TEST(LevelTimeLimit, LeavesSecondsOverTheBotsTime) {
    LevelFile small;
    small.width = small.height = 10;
    small.blocks.assign(100, Block{0, 0, 0});
    for (auto [played, limit] : {std::pair{60, 90}, {61, 100}, {46, 70}, {133, 200}})
        EXPECT_EQ(level_time_limit(small, played), limit) << played;
}

// The generator's own guard refuses what the game could not play.
TEST(CheckPlayable, NamesWhatIsWrong) {
    auto room = [] {
        LevelFile f;
        f.width = 20;
        f.height = 12;
        f.blocks.assign(240, Block{1, 0, 0});
        for (int y = 1; y < 11; ++y)
            for (int x = 1; x < 19; ++x) f.blocks[y * 20 + x] = Block{0, 0, 0};
        f.start_x[0] = 3;
        f.start_y[0] = 3;
        f.start_x[1] = 8;
        f.start_y[1] = 3;
        f.info.enemies[0] = 3;
        return f;
    };
    EXPECT_EQ(check_playable(room()), "");
    struct Case {
        const char* what;
        void (*spoil)(LevelFile&);
        const char* reason;
    } cases[] = {
        {"gap in the border",
         [](LevelFile& f) {
             f.blocks[5] = Block{0, 0, 0};
         },
         "gap in the border"},
        {"start against a wall", [](LevelFile& f) { f.start_x[1] = 18; }, "no room around start 2"},
        {"walled-off pocket",
         [](LevelFile& f) {
             for (int y = 1; y < 11; ++y) f.blocks[y * 20 + 14] = Block{1, 0, 0};
         },
         "floor blocks cannot be reached"},
        {"crowded", [](LevelFile& f) { f.info.enemies[1] = 60; }, "too little floor"},
        {"vent in a wall",
         [](LevelFile& f) {
             f.emitters.push_back({5, 5, 0, 1});
         },
         "a vent in a wall"},
    };
    for (const Case& c : cases) {
        LevelFile f = room();
        c.spoil(f);
        EXPECT_NE(check_playable(f).find(c.reason), std::string::npos)
            << c.what << ": " << check_playable(f);
    }
}
