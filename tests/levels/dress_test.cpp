// What the shipped levels wear: every lamp stands on a drawn fixture and every fixture has its
// lamp; the start pockets wear their episode's floors, not the same ones level after level.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/world/level.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/generators.h"

namespace fs = std::filesystem;

namespace {

struct Shipped {
    std::string episode;  // "" for the loose deathmatch levels
    std::string name;
    LevelFile file;
};

// A file's place under levs decides its episode: levs/x.lev gets "", levs/ep/x.lev gets "ep".
// Directory iteration has no fixed order, so a test must not rely on the order of the levels
// returned.
std::vector<Shipped> shipped_levels(const std::string& dir) {
    std::vector<Shipped> out;
    auto add = [&](const fs::path& path, const std::string& episode) {
        Shipped s{episode, path.filename().string(), {}};
        std::vector<uint8_t> bytes = read_bytes(path.string());
        std::string error;
        // Not fatal: a level that fails to decode is named with its error and still added, so the
        // remaining files are read too.
        EXPECT_TRUE(decode_level(bytes.data(), bytes.size(), &s.file, &error)) << path << error;
        out.push_back(std::move(s));
    };
    for (const auto& e : fs::directory_iterator(dir + "/levs")) {
        if (!e.is_directory()) {
            add(e.path(), "");
            continue;
        }
        for (const auto& f : fs::directory_iterator(e.path())) add(f.path(), e.path().filename());
    }
    return out;
}

// Every fixture tile of any look.
std::set<int> fixture_tiles() {
    namespace ft = floor_tiles;
    std::set<int> out;
    // Pairs each of the 4 looks with each of the 23 roles; the set folds equal tiles into one. A
    // look or role the levels start using belongs here as well, or a lamp on its fixture is
    // reported as standing on the wrong tile.
    for (TileLook look : {TileLook::Plain, TileLook::Harbour, TileLook::Outpost, TileLook::Uptown})
        for (FloorStyle role :
             {ft::kConcrete,   ft::kConcreteCracked, ft::kTiles,      ft::kTilesChecker,
              ft::kTilesGreen, ft::kMetalTread,      ft::kMetalPanel, ft::kMetalHazard,
              ft::kGrating,    ft::kIndustrial,      ft::kDirt,       ft::kGravel,
              ft::kGrass,      ft::kGrassFlowers,    ft::kCarpetRed,  ft::kCarpetPurple,
              ft::kWood,       ft::kParquet,         ft::kSand,       ft::kAsphalt,
              ft::kRubble,     ft::kMossyStone,      ft::kStoneSlabs})
            out.insert(lamp_floor(look, role));
    return out;
}

// The levels are generated and decoded once for the whole suite, and the tests share them and only
// read them. If generating fails, levels_ stays empty.
class ShippedDress : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = make_temp_dir("dress");
        ASSERT_TRUE(generate_levels(dir_));
        levels_ = shipped_levels(dir_);
    }
    static std::string dir_;
    static std::vector<Shipped> levels_;
};
std::string ShippedDress::dir_;
std::vector<Shipped> ShippedDress::levels_;

TEST_F(ShippedDress, EveryLampStandsOnItsFixtureAndEveryFixtureHasItsLamp) {
    const std::set<int> fixtures = fixture_tiles();
    // With an empty set the search for fixtures without a lamp would pass without checking a
    // block, so the size is tested first.
    ASSERT_GE(fixtures.size(), 15u);
    for (const Shipped& s : levels_) {
        SCOPED_TRACE(s.episode + "/" + s.name);
        const LevelFile& f = s.file;
        EXPECT_GE(f.lights.size(), 8u);
        std::set<size_t> lit;
        for (const LevelLight& l : f.lights) {
            // In the middle of its block, where the fixture is drawn.
            EXPECT_EQ(l.x % 20, 10);
            EXPECT_EQ(l.y % 20, 10);
            // Lamp positions run 20 to a block. In a level 40 blocks wide a lamp at x 50, y 30 is
            // in column 2, row 1, so i is 1 * 40 + 2 = 42.
            size_t i = static_cast<size_t>(l.y / 20) * f.width + l.x / 20;
            // Fatal, because the checks after it index blocks with i.
            ASSERT_LT(i, f.blocks.size());
            EXPECT_EQ(f.blocks[i].type, 0);
            EXPECT_TRUE(fixtures.count(f.blocks[i].tile)) << "a lamp on tile " << f.blocks[i].tile;
            lit.insert(i);
        }
        // The reverse direction, from fixture to lamp. Only blocks of type 0 count; the same tile
        // number on another type is not taken for a fixture.
        for (size_t i = 0; i < f.blocks.size(); ++i)
            if (f.blocks[i].type == 0 && fixtures.count(f.blocks[i].tile)) {
                EXPECT_TRUE(lit.count(i)) << "a fixture without its lamp at block " << i;
            }
    }
}

TEST_F(ShippedDress, StartPocketsWearTheirEpisodesFloorsAndDifferFromLevelToLevel) {
    std::map<std::string, std::set<int>> pads, ways;
    for (const Shipped& s : levels_) {
        if (s.episode.empty()) continue;
        const LevelFile& f = s.file;
        // The start block and the way out of its pad: what the player sees first.
        size_t start = static_cast<size_t>(f.start_y[0]) * f.width + f.start_x[0];
        // The start position is already in blocks, unlike a lamp's, so it is not divided by 20.
        pads[s.episode].insert(f.blocks[start].tile);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                int x = f.start_x[0] + dx, y = f.start_y[0] + dy;
                // A start in column 2 gives x from -2 to 6. Unchecked, columns -2 and -1 would
                // index the end of the row above.
                if (x < 0 || y < 0 || x >= f.width || y >= f.height) continue;
                const Block& b = f.blocks[static_cast<size_t>(y) * f.width + x];
                if (b.type == 0) ways[s.episode].insert(b.tile);
            }
    }
    ASSERT_EQ(pads.size(), 3u);
    for (const auto& [episode, tiles] : pads) {
        // Counts the different start tiles across the episode's levels: 4, 4, 7 and 9 make three
        // and pass.
        EXPECT_GE(tiles.size(), 3u) << episode << ": the same start pocket level after level";
        // Every tile round the start is the episode's own.
        for (const auto& [other, theirs] : ways) {
            if (other == episode) continue;
            // Each pair of episodes is compared from both sides, so a shared tile is reported once
            // in each order.
            for (int t : ways[episode])
                EXPECT_FALSE(theirs.count(t)) << episode << " and " << other;
        }
    }
}

}  // namespace
