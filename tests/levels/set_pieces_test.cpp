// The set pieces: their maps, and the shipped levels showing every piece their titles ask for,
// found in the written files after the corridors, joins and the start pocket had their say.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/world/level.h"
#include "tests/support/test_support.h"
#include "tools/qzdata/art_tiles.h"
#include "tools/qzdata/generators.h"
#include "tools/qzdata/level_episodes.h"
#include "tools/qzdata/level_set_pieces.h"

namespace {

constexpr SetPieceKind kEveryKind[] = {
    SetPieceKind::CraneFootings,  SetPieceKind::Warehouse,      SetPieceKind::ColdRooms,
    SetPieceKind::ContainerStack, SetPieceKind::CustomsHall,    SetPieceKind::HarbourOffice,
    SetPieceKind::LandingZone,    SetPieceKind::RadioHut,       SetPieceKind::CrateStack,
    SetPieceKind::LongHuts,       SetPieceKind::FuelTanks,      SetPieceKind::OfficersClub,
    SetPieceKind::BunkerLine,     SetPieceKind::FencedCompound, SetPieceKind::Vault,
    SetPieceKind::DanceFloor,     SetPieceKind::ParkingBays,    SetPieceKind::Courtyard,
    SetPieceKind::RoofTerrace,    SetPieceKind::Hideout,
};

bool is_wall(const SetPiece& p, char symbol) {
    const PieceKey* key = piece_key(p, symbol);
    return key && key->wall;
}

// Every map is a rectangle of known symbols, and no floor in it is sealed off from its edge: a
// room without a door would be floor nobody reaches but through a dug corridor.
TEST(SetPieceMaps, AreRectanglesWhoseFloorReachesTheEdge) {
    for (SetPieceKind kind : kEveryKind) {
        const SetPiece& p = set_piece(kind);
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_FALSE(p.rows.empty());
        const int w = static_cast<int>(std::strlen(p.rows[0])), h = static_cast<int>(p.rows.size());
        for (const char* row : p.rows) {
            ASSERT_EQ(static_cast<int>(std::strlen(row)), w);
            for (int i = 0; i < w; ++i)
                EXPECT_TRUE(row[i] == ' ' || piece_key(p, row[i])) << "unknown symbol " << row[i];
        }
        // Flood from every floor block on the edge.
        std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
        std::deque<int> queue;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && !is_wall(p, p.rows[y][x])) {
                    seen[y * w + x] = 1;
                    queue.push_back(y * w + x);
                }
        while (!queue.empty()) {
            int c = queue.front();
            queue.pop_front();
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                int x = c % w + dx[d], y = c / w + dy[d];
                if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] ||
                    is_wall(p, p.rows[y][x]))
                    continue;
                seen[y * w + x] = 1;
                queue.push_back(y * w + x);
            }
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!is_wall(p, p.rows[y][x])) {
                    EXPECT_TRUE(seen[y * w + x]) << "sealed floor at " << x << "," << y;
                }
            }
    }
}

TileLook look_of(const std::string& episode) {
    return episode == "harbour"   ? TileLook::Harbour
           : episode == "outpost" ? TileLook::Outpost
                                  : TileLook::Uptown;
}

// A floor block of the given role as the look dresses it, or one a vent, a spill or a lamp's
// fixture has taken since.
bool floor_of(const Block& b, FloorStyle role, TileLook look) {
    FloorStyle run = episode_floor(look, role);
    int t = b.tile;
    return b.type == 0 &&
           ((t >= run.first && t < run.first + run.count) || t == lamp_floor(look, role) ||
            t == floor_mark(look, FloorMark::Drain) || t == floor_mark(look, FloorMark::Oil) ||
            t == floor_mark(look, FloorMark::Grating));
}

// Places where the piece's map matches the level under any of the four flips: its walls solid
// and of the piece's materials, its floors of the piece's floors (what stands under ' ' is not
// looked at).
int count_piece(const LevelFile& file, const SetPiece& p, TileLook look) {
    const int w = static_cast<int>(std::strlen(p.rows[0])), h = static_cast<int>(p.rows.size());
    int found = 0;
    for (int y0 = 0; y0 + h <= file.height; ++y0)
        for (int x0 = 0; x0 + w <= file.width; ++x0) {
            bool any = false;
            for (int flip = 0; flip < 4 && !any; ++flip) {
                bool match = true;
                for (int j = 0; j < h && match; ++j)
                    for (int i = 0; i < w && match; ++i) {
                        char symbol = p.rows[flip & 2 ? h - 1 - j : j][flip & 1 ? w - 1 - i : i];
                        const PieceKey* key = piece_key(p, symbol);
                        if (!key) continue;
                        const Block& b =
                            file.blocks[static_cast<size_t>(y0 + j) * file.width + x0 + i];
                        match = key->wall ? b.type != 0 &&
                                                b.tile / 16 == episode_wall_row(look, key->material)
                                          : floor_of(b, key->floor, look);
                    }
                any = match;
            }
            found += any;
        }
    return found;
}

class ShippedSetPieces : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new std::string(make_temp_dir("pieces"));
        ASSERT_TRUE(generate_levels(*dir_));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static LevelFile read(const std::string& episode, const std::string& name) {
        LevelFile file;
        std::string error;
        std::vector<uint8_t> bytes = read_bytes(*dir_ + "/levs/" + episode + "/" + name);
        EXPECT_TRUE(decode_level(bytes.data(), bytes.size(), &file, &error)) << error;
        return file;
    }
    static std::string* dir_;
};
std::string* ShippedSetPieces::dir_ = nullptr;

TEST_F(ShippedSetPieces, EveryLevelShowsEachPieceItsPlanAsksFor) {
    int campaignLevels = 0;
    for (const EpisodePlan& episode : level_plans()) {
        if (episode.directory.empty()) continue;
        for (const LevelPlan& plan : episode.levels) {
            SCOPED_TRACE(episode.directory + "/" + plan.file + " " + plan.title);
            ++campaignLevels;
            LevelFile file = read(episode.directory, plan.file);
            std::map<SetPieceKind, int> wanted;
            for (SetPieceKind kind : plan.style.setPieces) ++wanted[kind];
            for (auto [kind, n] : wanted)
                EXPECT_EQ(count_piece(file, set_piece(kind), look_of(episode.directory)), n)
                    << "piece " << static_cast<int>(kind);
        }
    }
    EXPECT_EQ(campaignLevels, 22);
}

// Uptown's streets carry their lane lines and, by every junction, crossings; nothing else in the
// game uses the marking tiles.
TEST_F(ShippedSetPieces, UptownStreetsAreMarkedAndOnlyThey) {
    for (const EpisodePlan& episode : level_plans()) {
        if (episode.directory.empty()) continue;
        for (const LevelPlan& plan : episode.levels) {
            SCOPED_TRACE(episode.directory + "/" + plan.file);
            LevelFile file = read(episode.directory, plan.file);
            int lines = 0, crossings = 0;
            const TileLook look = look_of(episode.directory);
            for (const Block& b : file.blocks) {
                if (b.type != 0) continue;
                lines += b.tile == floor_mark(look, FloorMark::RoadLineHorizontal) ||
                         b.tile == floor_mark(look, FloorMark::RoadLineVertical);
                crossings += b.tile == floor_mark(look, FloorMark::CrossingHorizontalStreet) ||
                             b.tile == floor_mark(look, FloorMark::CrossingVerticalStreet);
            }
            bool parking = false;
            for (SetPieceKind kind : plan.style.setPieces)
                parking = parking || kind == SetPieceKind::ParkingBays;
            if (!plan.style.roadMarkings) {
                EXPECT_EQ(crossings, 0);
                if (!parking) {
                    EXPECT_EQ(lines, 0);
                }
                continue;
            }
            // Two streets across the map, two crossings of 2 x 3 blocks on each side of the
            // junction.
            EXPECT_GE(lines, (file.width + file.height) / 3);
            EXPECT_GE(crossings, 16);
        }
    }
}

}  // namespace
