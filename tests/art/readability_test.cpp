// Can a player read the world at a glance? Figures computed from the written game directory: the
// floor and wall sheets as each campaign level uses them, the palette, the light table and the
// figure sheets, each held to its goal for every campaign level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/graphics/kvp.h"
#include "game/world/level.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Measures how the game's pictures look in use and holds the results to fixed limits. The fixture
// loads the floor and wall sheets, one light table and the campaign levels once, and its tests
// share them without changing them. Sheets come in as palette indices with their palette; a
// level's block counts then weight the tiles, so a figure reflects what the level shows rather
// than what the sheet holds. Other tests compare tile sets, joints, outlines and mean colours, and
// load the figure, effect and body part sheets they need.
struct Picture {
    std::vector<uint8_t> pixels;
    uint8_t palette[768];
    int width = 0;
    // Row-major and unchecked: x must stay below width, or the pixel comes from the next row.
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The caller gives the size: w becomes the row stride that at() uses, so it must be the picture's
// real width.
Picture load_picture(const std::string& dir, const std::string& file, int w, int h) {
    Picture p;
    p.width = w;
    p.pixels.resize(static_cast<size_t>(w) * h);
    std::string name = dir + "/kvps/" + file;
    load_kvp_pixels(name.c_str(), p.pixels.data(), static_cast<long>(p.pixels.size()));
    read_kvp_palette(name.c_str(), p.palette);
    return p;
}

// Brightness 0..1 of a palette entry: 0.2 R + 0.5 G + 0.3 B of the 6-bit components.
double lum(const uint8_t* palette, int v) {
    // The weights add up to 1 and 63 is the largest component, so 63,63,63 gives 1.0 and 63,0,0
    // gives 0.2.
    return (0.2 * palette[v * 3] + 0.5 * palette[v * 3 + 1] + 0.3 * palette[v * 3 + 2]) / 63.0;
}

// Sixteen tiles of 20 x 20 stand in a row, so the sheet must be 320 wide. Tile 35 is column 3 of
// row 2 and starts at pixel 60,40.
std::vector<uint8_t> tile_pixels(const Picture& sheet, int tile) {
    std::vector<uint8_t> out;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            out.push_back(sheet.at((tile % 16) * 20 + x, (tile / 16) * 20 + y));
    return out;
}

double spread(const Picture& sheet, int tile) {
    double sum = 0, sum2 = 0;
    for (uint8_t v : tile_pixels(sheet, tile)) {
        double l = lum(sheet.palette, v);
        sum += l;
        sum2 += l * l;
    }
    double mean = sum / 400;
    // Rounding can leave the difference just below zero for a plain tile, and the root would then
    // be NaN.
    return std::sqrt(std::max(0.0, sum2 / 400 - mean * mean));
}

// Takes its own copy because nth_element reorders it. The result is an element of the list, not
// interpolated: 0.5 of four values picks index 2, the upper of the middle two. An empty list gives
// 0.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    // The cap keeps q = 1 on the last element.
    size_t k = std::min(v.size() - 1, static_cast<size_t>(q * v.size()));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

struct Campaign {
    std::string episode, name;
    LevelFile file;
};

std::vector<Campaign> campaign_levels(const std::string& dir) {
    std::vector<Campaign> out;
    for (const auto& e : fs::directory_iterator(dir + "/levs")) {
        // Files lying directly in levs belong to no episode.
        if (!e.is_directory()) continue;
        for (const auto& f : fs::directory_iterator(e.path())) {
            Campaign c{e.path().filename().string(), f.path().filename().string(), {}};
            std::vector<uint8_t> bytes = read_bytes(f.path().string());
            std::string error;
            // Whatever lies in an episode directory is taken for a level; one that does not decode
            // stops the load, naming its path and the reason.
            if (!decode_level(bytes.data(), bytes.size(), &c.file, &error))
                throw std::runtime_error(f.path().string() + ": " + error);
            out.push_back(std::move(c));
        }
    }
    // Directory order is unspecified. Comparing name lengths first puts level2.lev before
    // level10.lev, which plain text order would reverse.
    std::sort(out.begin(), out.end(), [](const Campaign& a, const Campaign& b) {
        return a.episode != b.episode           ? a.episode < b.episode
               : a.name.size() != b.name.size() ? a.name.size() < b.name.size()
                                                : a.name < b.name;
    });
    return out;
}

// The figures of one level. Brightness and band count the walls a player sees beside floor (8
// neighbours), where walls and floors must part; the spread counts every wall block, as the
// screen shows them.
struct Figures {
    double contrast, wallsInFloorBand, wallSpread, floorSpread, floorMedian, lampLift;
};

struct Sheets {
    Picture floor, walls;
    // Indexed as colour * 16 + level; the value found is again a palette index.
    std::vector<uint8_t> light0;  // 256 x 16
};

// The block itself is among the nine looked at, so the answer means something only for a wall.
bool beside_floor(const LevelFile& f, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            // The range checks come before the lookup; places outside the map do not count as
            // floor.
            if (nx >= 0 && ny >= 0 && nx < f.width && ny < f.height &&
                f.blocks[static_cast<size_t>(ny) * f.width + nx].type == 0)
                return true;
        }
    return false;
}

// The level needs a floor block and a wall beside it: without them the band share, and without
// floor also the lift, is 0/0, and the resulting NaN fails its expectation.
Figures figures_of(const LevelFile& f, const Sheets& s) {
    // Floor and wall tile numbers index different sheets, so the same number in two maps is not
    // the same tile.
    std::map<int, int> floors, walls, all_walls;  // tile -> blocks
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Block& b = f.blocks[static_cast<size_t>(y) * f.width + x];
            if (b.type == 0) {
                ++floors[b.tile];
                continue;
            }
            ++all_walls[b.tile];
            if (beside_floor(f, x, y)) ++walls[b.tile];
        }
    std::vector<double> floor_l, wall_l, floor_spread, wall_spread;
    double lift = 0, lift_n = 0;
    for (auto [tile, n] : floors) {
        for (uint8_t v : tile_pixels(s.floor, tile)) {
            double l = lum(s.floor.palette, v);
            // What a floor pixel gains at level 15, the last of the table's sixteen, weighted by
            // the blocks that use the tile.
            lift += n * (lum(s.floor.palette, s.light0[v * 16 + 15]) - l);
            lift_n += n;
            // Repeating the value once per block makes the quantiles weighted: a tile on 30 blocks
            // puts in 12000 values.
            for (int k = 0; k < n; ++k) floor_l.push_back(l);
        }
        // One value per block, so the median is over blocks, not distinct tiles: 0.02 on five
        // blocks outweighs two tiles of 0.10 used once each.
        for (int k = 0; k < n; ++k) floor_spread.push_back(spread(s.floor, tile));
    }
    for (auto [tile, n] : walls) {
        for (uint8_t v : tile_pixels(s.walls, tile))
            for (int k = 0; k < n; ++k) wall_l.push_back(lum(s.walls.palette, v));
    }
    for (auto [tile, n] : all_walls)
        for (int k = 0; k < n; ++k) wall_spread.push_back(spread(s.walls, tile));
    // The band is the middle 80 percent of floor brightness, so a few stray dark or bright pixels
    // do not widen it.
    double lo = quantile(floor_l, 0.1), hi = quantile(floor_l, 0.9);
    double inside = 0;
    // Both ends count as inside. With a band of 0.25 to 0.40, a wall pixel of 0.30 adds 1 and one
    // of 0.55 adds 0.
    for (double l : wall_l) inside += l >= lo && l <= hi;
    // Filled by position: the order must follow the fields of Figures.
    return {std::fabs(quantile(floor_l, 0.5) - quantile(wall_l, 0.5)),
            inside / wall_l.size(),
            quantile(wall_spread, 0.5),
            quantile(floor_spread, 0.5),
            quantile(floor_l, 0.5),
            lift / lift_n};
}

class Readability : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = shared_generated_game_dir();
        sheets_.floor = load_picture(dir_, "floor1.kvp", 320, 200);
        sheets_.walls = load_picture(dir_, "walls1.kvp", 320, 200);
        std::vector<uint8_t> tables = read_bytes(dir_ + "/palette.tab");
        // The slice below relies on this size; on a mismatch the set-up returns here and levels_
        // stays empty.
        ASSERT_EQ(tables.size(), 65536u + 4096u + 4u * 4096u);
        // Bytes 69632 up to 73728, the first of the four 4096-byte tables at the end.
        sheets_.light0.assign(tables.begin() + 65536 + 4096, tables.begin() + 65536 + 2 * 4096);
        levels_ = campaign_levels(dir_);
    }
    static std::string dir_;
    static Sheets sheets_;
    static std::vector<Campaign> levels_;
};
std::string Readability::dir_;
Sheets Readability::sheets_;
std::vector<Campaign> Readability::levels_;

TEST_F(Readability, EveryCampaignLevelSeparatesWallsFromFloorsAndLeavesLightRoom) {
    // With no levels the loop below would pass without testing anything.
    ASSERT_GE(levels_.size(), 18u);
    std::printf("%-8s %-11s %8s %8s %8s %8s %8s %8s\n", "episode", "level", "contrast", "inband",
                "wallsd", "floorsd", "floorL", "lift");
    for (const Campaign& c : levels_) {
        Figures g = figures_of(c.file, sheets_);
        std::printf("%-8s %-11s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", c.episode.c_str(),
                    c.name.c_str(), g.contrast, g.wallsInFloorBand, g.wallSpread, g.floorSpread,
                    g.floorMedian, g.lampLift);
        std::string where = c.episode + "/" + c.name;
        // EXPECT rather than ASSERT, so one failing level does not hide the figures of those after
        // it.
        EXPECT_GE(g.contrast, 0.20) << where << ": floors and walls too close in brightness";
        EXPECT_LE(g.wallsInFloorBand, 0.15) << where << ": walls in the floors' brightness band";
        EXPECT_LE(g.wallSpread, 0.06) << where << ": busy walls";
        EXPECT_LE(g.floorSpread, 0.06) << where << ": busy floors";
        // Brightness ends at 1, so a floor colour at 0.45 has at most 0.55 left to gain.
        EXPECT_LE(g.floorMedian, 0.45) << where << ": floors too bright for lamps to lift";
        EXPECT_GE(g.lampLift, 0.25) << where << ": lamps hardly lift the floor";
    }
}

TEST_F(Readability, EachEpisodeWearsTilesOfItsOwn) {
    std::map<std::string, std::set<int>> floors, walls;
    for (const Campaign& c : levels_)
        for (const Block& b : c.file.blocks)
            (b.type == 0 ? floors : walls)[c.episode].insert(b.tile);
    for (auto* kind : {&floors, &walls})
        for (const auto& [episode, tiles] : *kind) {
            // Counts tiles, not pairs of episodes: the break below leaves a tile found in three
            // other episodes at one.
            int shared = 0;
            for (int t : tiles)
                for (const auto& [other, theirs] : *kind)
                    if (other != episode && theirs.count(t)) {
                        ++shared;
                        break;
                    }
            const char* what = kind == &floors ? "floor" : "wall";
            std::printf("%-8s %s tiles %3zu, shared %3d\n", episode.c_str(), what, tiles.size(),
                        shared);
            // At most a quarter may be shared; multiplying avoids a rounded division. Of 20 tiles
            // 5 may be shared, of 19 only 4.
            EXPECT_LE(shared * 4, static_cast<int>(tiles.size()))
                << episode << " shares " << shared << " of its " << tiles.size() << " " << what
                << " tiles";
        }
}

// Where two wall materials touch, both blocks show their edge toward the other (the wall sheet's
// tile is row × 16 + the sides drawn open: 1 north, 2 east, 4 south, 8 west). A joint drawn flat
// reads as a path across the mass: a darker strip between two roofs was taken for floor.
TEST_F(Readability, WallsOfTwoMaterialsMeetAtAnEdge) {
    // Index d must match bit 1 << d of the tile: north, east, south, west, with y growing
    // southward.
    const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    for (const Campaign& c : levels_) {
        const LevelFile& f = c.file;
        int flat = 0, joints = 0;
        std::string first;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const Block& b = f.blocks[static_cast<size_t>(y) * f.width + x];
                if (b.type == 0) continue;
                for (int d = 0; d < 4; ++d) {
                    int nx = x + dx[d], ny = y + dy[d];
                    if (nx < 0 || ny < 0 || nx >= f.width || ny >= f.height) continue;
                    const Block& n = f.blocks[static_cast<size_t>(ny) * f.width + nx];
                    // The quotient by 16 is the material. Tiles 35 and 50 are materials 2 and 3,
                    // so they form a joint; 35 and 40 do not.
                    if (n.type == 0 || n.tile / 16 == b.tile / 16) continue;
                    // Counted from both blocks, so one touching pair makes two joints and each
                    // block must show its own edge.
                    ++joints;
                    // Tile 35 is 2 * 16 + 3, open to north and east; a joint on its south side
                    // would be flat.
                    if (b.tile & (1 << d)) continue;
                    if (flat++ == 0) first = std::to_string(x) + "," + std::to_string(y);
                }
            }
        EXPECT_EQ(flat, 0) << c.episode << "/" << c.name << ": " << flat << " of " << joints
                           << " sides where materials meet are drawn flat, first at block "
                           << first;
    }
}

// The ink of a standing figure facing down (column 0) and facing right (column 8).
std::vector<bool> outline(const Picture& sheet, int row) {
    std::vector<bool> ink;
    for (int column : {0, 8})
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 28; ++x)
                ink.push_back(sheet.at(column * 29 + 1 + x, row * 29 + 1 + y) != 0);
    return ink;
}

TEST_F(Readability, EveryFigureHasItsOwnOutline) {
    // In step with masks: the player first, then enemy t at index t + 1.
    const char* names[] = {"player",   "pistol boy", "shotgun maniac", "uzi rebel",
                           "commando", "grenadier",  "civilian",       "punisher"};
    std::vector<std::vector<bool>> masks{outline(load_picture(dir_, "rambo2.kvp", 928, 667), 4)};
    for (int t = 0; t < 7; ++t)
        masks.push_back(
            outline(load_picture(dir_, "enemy" + std::to_string(t) + ".kvp", 928, 232), 1));
    double worst = 0;
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b) {
            int both = 0, either = 0;
            for (size_t i = 0; i < masks[a].size(); ++i) {
                both += masks[a][i] && masks[b][i];
                either += masks[a][i] || masks[b][i];
            }
            // Shared ink over combined ink: two figures of 300 pixels with 240 in common have 360
            // together, an overlap of 0.67.
            double overlap = static_cast<double>(both) / either;
            worst = std::max(worst, overlap);
            EXPECT_LE(overlap, 0.80) << names[a] << " and " << names[b] << " share their outline";
        }
    std::printf("worst outline overlap %.2f\n", worst);
}

using Rgb = std::array<double, 3>;

// Mean colour (8-bit components) of the ink of rectangles of a picture; the player's uniform
// 80..95 recoloured to `uniform` as the game does.
struct InkMean {
    // Held by reference, so the picture must outlive this object.
    const Picture& p;
    // Negative means no recolouring.
    int uniform = -1;
    Rgb sum{0, 0, 0};
    double n = 0;
    void add(int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                int v = p.at(x, y);
                // Index 0 is left out of both the sum and the count, so empty surroundings do not
                // darken the mean.
                if (!v) continue;
                // With uniform 48, index 80 becomes 48 and 95 becomes 63; with 144 they become 144
                // and 159.
                if (uniform >= 0 && v >= 80 && v <= 95) v = uniform + v - 80;
                for (int c = 0; c < 3; ++c) sum[c] += p.palette[v * 3 + c] * 255.0 / 63;
                ++n;
            }
    }
    // Needs at least one ink pixel added before, since it divides by their count.
    Rgb mean() const { return {sum[0] / n, sum[1] / n, sum[2] / n}; }
};

double distance(const Rgb& a, const Rgb& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

TEST_F(Readability, BothPlayersStandOutOnEveryCampaignFloorAndInBlood) {
    Picture player = load_picture(dir_, "rambo2.kvp", 928, 667);
    Picture effects = load_picture(dir_, "effects.kvp", 320, 82);
    Picture parts = load_picture(dir_, "bodyp.kvp", 320, 20);
    std::set<int> floors;
    for (const Campaign& c : levels_)
        for (const Block& b : c.file.blocks)
            if (b.type == 0) floors.insert(b.tile);
    std::vector<std::pair<std::string, Rgb>> grounds;
    for (int tile : floors) {
        InkMean m{sheets_.floor};
        m.add((tile % 16) * 20, (tile / 16) * 20, 20, 20);
        grounds.push_back({"floor tile " + std::to_string(tile), m.mean()});
    }
    InkMean blood{effects}, gore{parts};
    blood.add(0, 0, 52, 13);   // the drops
    blood.add(260, 0, 60, 8);  // the stains
    for (int kind = 0; kind <= 6; ++kind) gore.add(kind * 21, 0, 20, 20);
    grounds.push_back({"blood", blood.mean()});
    grounds.push_back({"body parts", gore.mean()});
    // The first palette index of player 1's and of player 2's uniform.
    for (int uniform : {48, 144}) {
        InkMean m{player, uniform};
        // One mean over all these cells, so the test judges the figure's overall colour, not
        // single poses.
        for (int row : {0, 1, 2, 3, 4, 5, 6})
            for (int k = 0; k < 32; ++k) m.add(k * 29 + 1, row * 29 + 1, 28, 28);
        double nearest = 1e9;
        std::string where;
        for (const auto& [name, colour] : grounds) {
            double d = distance(m.mean(), colour);
            // Differences of 30, 40 and 30 give 58 and fail; 35, 40 and 30 give 61 and pass.
            EXPECT_GE(d, 60) << "player " << (uniform == 48 ? 1 : 2) << " on " << name;
            if (d < nearest) nearest = d, where = name;
        }
        std::printf("player %d: nearest %s at %.0f\n", uniform == 48 ? 1 : 2, where.c_str(),
                    nearest);
    }
}

// The longest straight line across the ink of a cell.
double ink_length(const Picture& sheet, int x0, int y0, int size) {
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (sheet.at(x0 + x, y0 + y)) ink.push_back({x, y});
    double longest = 0;
    // Compares all pairs of ink pixels; what lies between them need not be ink. The added 1 counts
    // both end pixels: a row of five gives 5, a lone pixel 1, an empty cell 0.
    for (auto [ax, ay] : ink)
        for (auto [bx, by] : ink) longest = std::max(longest, std::hypot(ax - bx, ay - by) + 1);
    return longest;
}

TEST_F(Readability, BodyPartsAreAtTheFiguresScaleInSkinAndDarkCloth) {
    Picture player = load_picture(dir_, "rambo2.kvp", 928, 667);
    Picture parts = load_picture(dir_, "bodyp.kvp", 320, 20);
    double figure = 0;
    // The longer of the two facings is the measure. For a figure of 24 the limbs below must be 6
    // to 12 long.
    for (int column : {0, 8})
        figure = std::max(figure, ink_length(player, column * 29 + 1, 29 + 1, 28));
    for (int kind : {1, 2}) {  // the arm and the leg
        double part = ink_length(parts, kind * 21, 0, 20);
        EXPECT_LE(part, figure / 2) << "body part " << kind << ": " << part << " of " << figure;
        EXPECT_GE(part, figure / 4) << "body part " << kind;
    }
    // No part wears a player's colours.
    for (int kind : {0, 1, 2, 3, 4, 5, 6})
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                uint8_t v = parts.at(kind * 21 + x, y);
                // The uniform's own indices 80..95 and the two ranges they are recoloured to,
                // 48..63 and 144..159.
                EXPECT_FALSE((v >= 48 && v <= 63) || (v >= 80 && v <= 95) || (v >= 144 && v <= 159))
                    << "body part " << kind << " pixel " << x << "," << y;
            }
}

}  // namespace
