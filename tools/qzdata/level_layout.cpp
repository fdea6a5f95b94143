#include "tools/qzdata/level_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "game/world/enemies.h"
#include "tools/qzdata/level_safety.h"

namespace {

// splitmix64: small, fast and the same on every machine (the standard distributions are not).
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
    }
    // lo..hi inclusive
    int range(int lo, int hi) {
        return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1));
    }
    bool chance(int percent) { return static_cast<int>(next() % 100) < percent; }
};

uint32_t cell_hash(uint32_t seed, int x, int y) {
    uint32_t h = seed * 0x27D4EB2Du ^ static_cast<uint32_t>(x) * 0x165667B1u ^
                 static_cast<uint32_t>(y) * 0x9E3779B1u;
    h ^= h >> 15;
    h *= 0x85EBCA77u;
    h ^= h >> 13;
    h *= 0xC2B2AE3Du;
    return h ^ (h >> 16);
}

constexpr int kLightSizes = 10;

struct Grid {
    int w = 0, h = 0;
    std::vector<uint8_t> solid;  // 1 = wall
    std::vector<int> area;
    std::vector<uint8_t> guard;     // 1 = a landing pad's wall, which corridors leave standing
    std::vector<uint8_t> cover;     // 1 = cover standing in a yard
    std::vector<uint8_t> reserved;  // 1 = streets, the quay and set pieces: no cover here
    std::vector<int> material;      // a set piece's wall material; -1: by the space it faces
    std::vector<FloorStyle> paint;  // a set piece's or a marking's floor; count 0: the area's
    bool force = false;             // carve through the pads' walls too

    Grid(int width, int height)
        : w(width),
          h(height),
          solid(static_cast<size_t>(width) * height, 1),
          area(solid.size(), -1),
          guard(solid.size(), 0),
          cover(solid.size(), 0),
          reserved(solid.size(), 0),
          material(solid.size(), -1),
          paint(solid.size(), FloorStyle{0, 0}) {}
    bool in(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool inner(int x, int y) const { return x >= 1 && y >= 1 && x < w - 1 && y < h - 1; }
    size_t at(int x, int y) const { return static_cast<size_t>(y) * w + x; }
    // Off the map counts as wall.
    bool wall(int x, int y) const { return !in(x, y) || solid[at(x, y)] != 0; }
    void carve(int x, int y, int id) {
        if (!inner(x, y)) return;
        if (guard[at(x, y)] && !force) return;
        solid[at(x, y)] = 0;
        if (area[at(x, y)] < 0) area[at(x, y)] = id;
    }
    // Open ground of area `id` whatever stood there, kept free of cover and set pieces (the
    // quay, the streets).
    void claim(int x, int y, int id) {
        solid[at(x, y)] = 0;
        area[at(x, y)] = id;
        cover[at(x, y)] = 0;
        reserved[at(x, y)] = 1;
    }
};

bool overlaps(const Area& a, const Area& b, int gap) {
    return a.x0 < b.x1 + gap && b.x0 < a.x1 + gap && a.y0 < b.y1 + gap && b.y0 < a.y1 + gap;
}

// The grille a smoking vent stands on: a drain in concrete and outdoors, a grating indoors.
int vent_tile(TileLook look, FloorStyle f) {
    using namespace floor_tiles;
    for (FloorStyle s : {kConcrete, kConcreteCracked, kAsphalt, kDirt, kGravel, kGrass,
                         kGrassFlowers, kSand, kRubble})
        if (s.first == f.first) return floor_mark(look, FloorMark::Drain);
    return floor_mark(look, FloorMark::Grating);
}

TileLook look_of(Theme theme) { return static_cast<TileLook>(static_cast<int>(theme)); }

bool is_wooden(FloorStyle f) {
    return f.first == floor_tiles::kWood.first || f.first == floor_tiles::kParquet.first;
}

FloorStyle pick(Rng& rng, const std::vector<FloorStyle>& from) {
    return from.empty() ? floor_tiles::kConcrete : from[rng.next() % from.size()];
}

bool industrial_floor(FloorStyle f) {
    using namespace floor_tiles;
    for (FloorStyle s :
         {kConcrete, kConcreteCracked, kMetalTread, kMetalPanel, kGrating, kIndustrial, kAsphalt})
        if (s.first == f.first) return true;
    return false;
}

// Tries to put an area of the given size range somewhere free.
bool place_area(Grid& grid, std::vector<Area>& areas, Rng& rng, AreaKind kind, int minSide,
                int maxSide, int gap, int xLo, int xHi, int yLo, int yHi) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        Area a;
        a.kind = kind;
        int w = rng.range(minSide, maxSide);
        int h = rng.range(minSide, maxSide);
        // Rooms are rarely square.
        if (kind == AreaKind::Room && rng.chance(50)) h = std::max(minSide, h - rng.range(0, 2));
        int xMax = std::min(xHi, grid.w - 1 - w);
        int yMax = std::min(yHi, grid.h - 1 - h);
        if (xMax < xLo || yMax < yLo) continue;
        a.x0 = rng.range(xLo, xMax);
        a.y0 = rng.range(yLo, yMax);
        a.x1 = a.x0 + w;
        a.y1 = a.y0 + h;
        bool free = true;
        for (const Area& b : areas)
            if (b.kind != AreaKind::Corridor && overlaps(a, b, gap)) free = false;
        if (!free) continue;
        areas.push_back(a);
        return true;
    }
    return false;
}

void carve_area(Grid& grid, const Area& a, int id) {
    for (int y = a.y0; y < a.y1; ++y)
        for (int x = a.x0; x < a.x1; ++x) grid.carve(x, y, id);
}

// A band of `width` blocks from (x0, y0) to (x1, y1) along one axis.
void carve_band(Grid& grid, int x0, int y0, int x1, int y1, int width, int id) {
    int xa = std::min(x0, x1), xb = std::max(x0, x1), ya = std::min(y0, y1), yb = std::max(y0, y1);
    for (int y = ya; y <= yb + (y0 == y1 ? width - 1 : 0); ++y)
        for (int x = xa; x <= xb + (x0 == x1 ? width - 1 : 0); ++x) grid.carve(x, y, id);
}

// One straight leg of a corridor, `width` blocks wide, as an area of its own.
void corridor_leg(Grid& grid, std::vector<Area>& areas, int x0, int y0, int x1, int y1, int width,
                  FloorStyle floor) {
    Area leg;
    leg.kind = AreaKind::Corridor;
    leg.floor = floor;
    leg.x0 = std::min(x0, x1);
    leg.y0 = std::min(y0, y1);
    leg.x1 = std::max(x0, x1) + (x0 == x1 ? width : 1);
    leg.y1 = std::max(y0, y1) + (y0 == y1 ? width : 1);
    carve_band(grid, x0, y0, x1, y1, width, static_cast<int>(areas.size()));
    areas.push_back(leg);
}

// A corridor between two areas: straight where they overlap along an axis, else one bend.
void connect(Grid& grid, std::vector<Area>& areas, Rng& rng, int from, int to, int maxWidth,
             FloorStyle floor) {
    const Area a = areas[from];
    const Area b = areas[to];
    // One-block corridors are hard to steer into; keep them rare.
    int width = rng.chance(15) ? 1 : rng.range(std::min(2, maxWidth), maxWidth);
    int ox0 = std::max(a.x0, b.x0), ox1 = std::min(a.x1, b.x1) - width;
    int oy0 = std::max(a.y0, b.y0), oy1 = std::min(a.y1, b.y1) - width;
    int ax = rng.range(a.x0, std::max(a.x0, a.x1 - width));
    int ay = rng.range(a.y0, std::max(a.y0, a.y1 - width));
    int bx = rng.range(b.x0, std::max(b.x0, b.x1 - width));
    int by = rng.range(b.y0, std::max(b.y0, b.y1 - width));
    if (ox1 >= ox0) {
        int x = rng.range(ox0, ox1);
        corridor_leg(grid, areas, x, ay, x, by, width, floor);
    } else if (oy1 >= oy0) {
        int y = rng.range(oy0, oy1);
        corridor_leg(grid, areas, ax, y, bx, y, width, floor);
    } else if (rng.chance(50)) {
        corridor_leg(grid, areas, ax, ay, bx, ay, width, floor);
        corridor_leg(grid, areas, bx, ay, bx, by, width, floor);
    } else {
        corridor_leg(grid, areas, ax, ay, ax, by, width, floor);
        corridor_leg(grid, areas, ax, by, bx, by, width, floor);
    }
}

int centre_distance(const Area& a, const Area& b) {
    return std::abs((a.x0 + a.x1) - (b.x0 + b.x1)) + std::abs((a.y0 + a.y1) - (b.y0 + b.y1));
}

// A wall obstacle whose whole ring of neighbours is floor cannot cut the floor apart: any way
// through it goes round the ring instead.
bool ring_free(const Grid& grid, int x0, int y0, int w, int h) {
    for (int y = y0 - 1; y <= y0 + h; ++y)
        for (int x = x0 - 1; x <= x0 + w; ++x)
            if (!grid.inner(x, y) || grid.wall(x, y) || grid.reserved[grid.at(x, y)]) return false;
    return true;
}

void fill_obstacle(Grid& grid, int x0, int y0, int w, int h, bool yardCover) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            grid.solid[grid.at(x, y)] = 1;
            grid.area[grid.at(x, y)] = -1;
            grid.cover[grid.at(x, y)] = yardCover;
        }
}

void add_cover(Grid& grid, const Area& a, Rng& rng, int percent) {
    int w = a.x1 - a.x0, h = a.y1 - a.y0;
    if (w < 7 || h < 7) return;
    int tries = (w * h) * percent / 400;
    for (int i = 0; i < tries; ++i) {
        int ow, oh;
        switch (rng.range(0, 3)) {
            case 0:
                ow = 1;
                oh = 1;
                break;
            case 1:
                ow = 2;
                oh = 2;
                break;
            case 2:
                ow = rng.range(2, 4);
                oh = 1;
                break;
            default:
                ow = 1;
                oh = rng.range(2, 4);
                break;
        }
        int x = rng.range(a.x0 + 2, std::max(a.x0 + 2, a.x1 - 2 - ow));
        int y = rng.range(a.y0 + 2, std::max(a.y0 + 2, a.y1 - 2 - oh));
        if (ring_free(grid, x, y, ow, oh)) fill_obstacle(grid, x, y, ow, oh, true);
    }
}

// Pillars in a regular grid, for large rooms (halls).
void add_pillars(Grid& grid, const Area& a) {
    int w = a.x1 - a.x0, h = a.y1 - a.y0;
    if (w < 8 || h < 8) return;
    for (int y = a.y0 + 2; y < a.y1 - 2; y += 4)
        for (int x = a.x0 + 2; x < a.x1 - 2; x += 4)
            if (ring_free(grid, x, y, 1, 1)) fill_obstacle(grid, x, y, 1, 1, false);
}

// ---- the episodes' set pieces ----

// Rows of containers in a yard, end to end with a gap now and then: the alleys between them.
void add_container_rows(Grid& grid, const Area& a, Rng& rng) {
    for (int y = a.y0 + 2; y + 2 <= a.y1 - 2; y += rng.range(4, 5))
        for (int x = a.x0 + 2; x < a.x1 - 2;) {
            int length = rng.range(3, 6);
            if (x + length > a.x1 - 2) break;
            if (ring_free(grid, x, y, length, 2)) fill_obstacle(grid, x, y, length, 2, true);
            x += length + rng.range(2, 3);
        }
}

// Sandbag lines across a clearing: short walls a figure shoots over in the player's mind and
// walks round in the game.
void add_sandbag_lines(Grid& grid, const Area& a, Rng& rng) {
    for (int y = a.y0 + 2; y + 1 <= a.y1 - 2; y += rng.range(3, 5)) {
        int length = rng.range(3, std::max(3, (a.x1 - a.x0) / 2));
        int x = rng.range(a.x0 + 2, std::max(a.x0 + 2, a.x1 - 2 - length));
        if (ring_free(grid, x, y, length, 1)) fill_obstacle(grid, x, y, length, 1, true);
    }
}

// Office cubicles: short partitions in rows down a large room.
void add_cubicles(Grid& grid, const Area& a) {
    if (a.x1 - a.x0 < 8 || a.y1 - a.y0 < 7) return;
    for (int y = a.y0 + 2; y + 2 <= a.y1 - 2; y += 4)
        for (int x = a.x0 + 2; x + 2 <= a.x1 - 2; x += 4)
            if (ring_free(grid, x, y, 2, 1)) fill_obstacle(grid, x, y, 2, 1, true);
}

// The harbour basin: water along the top or bottom edge, a quay of concrete along it and piers
// reaching into it. Water is solid and guarded, so no corridor is dug through it.
int add_quay(Grid& grid, std::vector<Area>& areas, Rng& rng, bool bottom,
             std::vector<uint8_t>& water) {
    int depth = rng.range(3, 5);
    int edge = bottom ? grid.h - 1 - depth : 1;  // first water row
    Area quay;
    quay.kind = AreaKind::Yard;
    quay.floor = floor_tiles::kConcrete;
    quay.x0 = 1;
    quay.x1 = grid.w - 1;
    quay.y0 = bottom ? edge - 2 : edge + depth;
    quay.y1 = quay.y0 + 2;
    int id = static_cast<int>(areas.size());
    areas.push_back(quay);
    for (int y = edge; y < edge + depth; ++y)
        for (int x = 1; x < grid.w - 1; ++x) {
            size_t c = grid.at(x, y);
            grid.solid[c] = 1;
            grid.area[c] = -1;
            grid.cover[c] = 0;
            water[c] = 1;
        }
    // The quay is quay wherever it runs, through the rooms it meets too.
    for (int y = quay.y0; y < quay.y1; ++y)
        for (int x = quay.x0; x < quay.x1; ++x) grid.claim(x, y, id);
    for (int x = rng.range(3, 8); x + 3 < grid.w - 1; x += rng.range(9, 14)) {
        int length = rng.range(1, depth - 1);
        for (int k = 0; k < length; ++k)
            for (int i = 0; i < 3; ++i) {
                int y = bottom ? edge + k : edge + depth - 1 - k;
                grid.claim(x + i, y, id);
                water[grid.at(x + i, y)] = 0;
            }
    }
    for (size_t c = 0; c < water.size(); ++c)
        if (water[c]) grid.guard[c] = 1;
    return id;
}

// A patrol path inside the perimeter fence (the outer ring).
void add_perimeter_path(Grid& grid, std::vector<Area>& areas) {
    Area path;
    path.kind = AreaKind::Corridor;
    path.floor = floor_tiles::kDirt;
    int id = static_cast<int>(areas.size());
    areas.push_back(path);
    for (int y = 1; y < grid.h - 1; ++y)
        for (int x = 1; x < grid.w - 1; ++x)
            if (x <= 2 || y <= 2 || x >= grid.w - 3 || y >= grid.h - 3) grid.carve(x, y, id);
}

// White paint on a street: the dashed middle line, and a crossing two blocks wide on either side
// of the junction. `along` runs down the street, `across` over it; `junction` is the first
// block of the other street along this one.
void mark_street(Grid& grid, bool horizontal, int first, int length, int middle, int junction) {
    for (int along = first; along < first + length; ++along) {
        int offset = along < junction ? junction - along : along - (junction + 2);
        if (offset <= 0) continue;  // the junction itself
        for (int across = middle - 1; across <= middle + 1; ++across) {
            int x = horizontal ? along : across, y = horizontal ? across : along;
            FloorStyle& paint = grid.paint[grid.at(x, y)];
            if (offset >= 2 && offset <= 3)
                paint = {horizontal ? floor_tiles::kCrossingHorizontalStreet
                                    : floor_tiles::kCrossingVerticalStreet,
                         1};
            else if (offset >= 5 && across == middle)
                paint = {
                    horizontal ? floor_tiles::kRoadLineHorizontal : floor_tiles::kRoadLineVertical,
                    1};
        }
    }
}

// Streets across the whole map, one each way, with the blocks of buildings between them.
void add_streets(Grid& grid, std::vector<Area>& areas, Rng& rng, bool markings) {
    int sy = rng.range(grid.h / 3, 2 * grid.h / 3), sx = rng.range(grid.w / 3, 2 * grid.w / 3);
    for (int k = 0; k < 2; ++k) {
        Area street;
        street.kind = AreaKind::Yard;
        street.floor = floor_tiles::kAsphalt;
        street.x0 = k == 0 ? 1 : sx;
        street.x1 = k == 0 ? grid.w - 1 : sx + 3;
        street.y0 = k == 0 ? sy : 1;
        street.y1 = k == 0 ? sy + 3 : grid.h - 1;
        int id = static_cast<int>(areas.size());
        areas.push_back(street);
        for (int y = street.y0; y < street.y1; ++y)
            for (int x = street.x0; x < street.x1; ++x) grid.claim(x, y, id);
    }
    if (!markings) return;
    mark_street(grid, true, 1, grid.w - 2, sy + 1, sx);
    mark_street(grid, false, 1, grid.h - 2, sx + 1, sy);
}

// ---- set pieces ----

struct Rect {
    int x0, y0, x1, y1;  // x1 and y1 exclusive
    bool touches(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct PieceSpot {
    Rect at{0, 0, 0, 0};  // x1 == 0: nowhere
    bool flipX = false, flipY = false;
};

int piece_width(const SetPiece& p) { return static_cast<int>(std::strlen(p.rows[0])); }
int piece_height(const SetPiece& p) { return static_cast<int>(p.rows.size()); }

// The symbol of the piece's map at block (i, j) of its footprint.
char piece_symbol(const SetPiece& p, const PieceSpot& spot, int i, int j) {
    int w = piece_width(p), h = piece_height(p);
    return p.rows[spot.flipY ? h - 1 - j : j][spot.flipX ? w - 1 - i : i];
}

// The floor a piece would bury at `at`, or -1 where it cannot go: `checked` (the piece and the
// ground round it) must be inside the border and off the start pocket, the streets, the quay,
// the water and other pieces; on open ground it must be floor throughout.
int spot_cost(const Grid& grid, const Rect& at, const Rect& checked, const Rect& keepOut,
              bool open) {
    if (checked.touches(keepOut)) return -1;
    int buried = 0;
    for (int y = checked.y0; y < checked.y1; ++y)
        for (int x = checked.x0; x < checked.x1; ++x) {
            if (!grid.inner(x, y)) return -1;
            size_t c = grid.at(x, y);
            if (grid.reserved[c] || grid.guard[c] || (open && grid.solid[c])) return -1;
            if (!grid.solid[c] && at.touches({x, y, x + 1, y + 1})) ++buried;
        }
    return buried;
}

// The cheapest spot of a w x h piece with its top-left anywhere in `tops`, one of the cheapest
// by the seed; nothing (at.x1 == 0) if there is none.
Rect cheapest_spot(const Grid& grid, Rng& rng, int w, int h, const Rect& tops, int marginX,
                   int marginTop, int marginBottom, const Rect& keepOut, bool open) {
    std::vector<Rect> best;
    int bestCost = 1 << 30;
    for (int y = tops.y0; y < tops.y1; ++y)
        for (int x = tops.x0; x < tops.x1; ++x) {
            Rect at{x, y, x + w, y + h};
            Rect checked{x - marginX, y - marginTop, x + w + marginX, y + h + marginBottom};
            int cost = spot_cost(grid, at, checked, keepOut, open);
            if (cost < 0 || cost > bestCost) continue;
            if (cost < bestCost) best.clear();
            bestCost = cost;
            best.push_back(at);
        }
    return best.empty() ? Rect{0, 0, 0, 0} : best[rng.next() % best.size()];
}

// Where the quay runs: its rows and which side the water is on.
struct QuayPlace {
    int id = -1;
    int y0 = 0, y1 = 0;
    bool waterBelow = false;
};

PieceSpot find_spot(const Grid& grid, Rng& rng, const SetPiece& p, const QuayPlace& quay,
                    const Rect& keepOut) {
    int w = piece_width(p), h = piece_height(p);
    PieceSpot spot;
    Rect anywhere{1, 1, grid.w - 1, grid.h - 1};
    switch (p.host) {
        case PieceHost::Quay: {
            if (quay.id < 0) return spot;
            // On the row along the water, a block of quay left free on either side.
            int row = quay.waterBelow ? quay.y1 - 1 : quay.y0;
            std::vector<Rect> free;
            for (int x = 2; x + w + 1 < grid.w - 1; ++x) {
                bool ok = true;
                for (int i = x - 1; i <= x + w && ok; ++i)
                    ok = !grid.wall(i, row) && grid.material[grid.at(i, row)] < 0 &&
                         grid.area[grid.at(i, row)] == quay.id &&
                         !Rect{i, row, i + 1, row + 1}.touches(keepOut);
                if (ok) free.push_back({x, row, x + w, row + 1});
            }
            if (!free.empty()) spot.at = free[rng.next() % free.size()];
            return spot;
        }
        case PieceHost::Quayside: {
            if (quay.id < 0) return spot;
            // The front (the map's last row) against the quay, cut into whatever stands there.
            spot.flipY = !quay.waterBelow;
            spot.flipX = rng.chance(50);
            int y = quay.waterBelow ? quay.y0 - h : quay.y1;
            spot.at =
                cheapest_spot(grid, rng, w, h, {1, y, grid.w - 1, y + 1}, 1,
                              quay.waterBelow ? 1 : 0, quay.waterBelow ? 0 : 1, keepOut, false);
            return spot;
        }
        case PieceHost::Open:
            spot.flipX = rng.chance(50);
            spot.flipY = rng.chance(50);
            spot.at = cheapest_spot(grid, rng, w, h, anywhere, 1, 1, 1, keepOut, true);
            // No open ground big enough: carved into the rock where it buries least, and joined.
            if (spot.at.x1 == 0)
                spot.at = cheapest_spot(grid, rng, w, h, anywhere, 1, 1, 1, keepOut, false);
            return spot;
    }
    return spot;
}

// Stamps the piece; its walls are guarded, so the joins reach it through its own doors.
void stamp_piece(Grid& grid, std::vector<Area>& areas, const SetPiece& p, const PieceSpot& spot) {
    Area a;
    a.kind = AreaKind::Room;
    for (const PieceKey& k : p.keys)
        if (!k.wall) {
            a.floor = k.floor;
            break;
        }
    a.x0 = spot.at.x0;
    a.y0 = spot.at.y0;
    a.x1 = spot.at.x1;
    a.y1 = spot.at.y1;
    int id = static_cast<int>(areas.size());
    areas.push_back(a);
    for (int y = a.y0 - 1; y <= a.y1; ++y)
        for (int x = a.x0 - 1; x <= a.x1; ++x) {
            if (!grid.in(x, y)) continue;
            size_t c = grid.at(x, y);
            grid.reserved[c] = 1;
            bool inside = spot.at.touches({x, y, x + 1, y + 1});
            if (!inside) continue;
            const PieceKey* key = piece_key(p, piece_symbol(p, spot, x - a.x0, y - a.y0));
            if (key && key->wall) {
                grid.solid[c] = 1;
                grid.guard[c] = 1;
                grid.area[c] = -1;
                grid.material[c] = key->material;
                grid.paint[c] = {0, 0};
            } else if (key || grid.solid[c]) {
                grid.solid[c] = 0;
                grid.area[c] = id;
                grid.material[c] = -1;
                grid.paint[c] = key ? key->floor : FloorStyle{0, 0};
            }
            grid.cover[c] = 0;
        }
}

void place_set_pieces(Grid& grid, std::vector<Area>& areas, Rng& rng,
                      const std::vector<SetPieceKind>& kinds, const QuayPlace& quay,
                      const Rect& keepOut, std::vector<SetPieceKind>& missing) {
    for (SetPieceKind kind : kinds) {
        const SetPiece& p = set_piece(kind);
        PieceSpot spot = find_spot(grid, rng, p, quay, keepOut);
        if (spot.at.x1 == 0)
            missing.push_back(kind);
        else
            stamp_piece(grid, areas, p, spot);
    }
}

// Labels every floor block with its 4-connected component; returns the number of components.
int components(const Grid& grid, std::vector<int>& label) {
    label.assign(grid.solid.size(), -1);
    int count = 0;
    std::deque<int> queue;
    for (size_t i = 0; i < grid.solid.size(); ++i) {
        if (grid.solid[i] || label[i] >= 0) continue;
        label[i] = count;
        queue.push_back(static_cast<int>(i));
        while (!queue.empty()) {
            int c = queue.front();
            queue.pop_front();
            int x = c % grid.w, y = c / grid.w;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                int nx = x + dx[d], ny = y + dy[d];
                if (grid.wall(nx, ny)) continue;
                size_t n = grid.at(nx, ny);
                if (label[n] >= 0) continue;
                label[n] = count;
                queue.push_back(static_cast<int>(n));
            }
        }
        ++count;
    }
    return count;
}

// Joins every floor component to the one holding `anchor` by the shortest way through the walls,
// two blocks wide (mirrored as well in a symmetric map).
void join_components(Grid& grid, int anchor, bool symmetric, int corridorId) {
    for (int round = 0; round < 64; ++round) {
        std::vector<int> label;
        int count = components(grid, label);
        if (count <= 1) return;
        int main = label[anchor];
        // Breadth-first search from the main component through everything inside the border.
        std::vector<int> parent(grid.solid.size(), -2);
        std::deque<int> queue;
        for (size_t i = 0; i < label.size(); ++i)
            if (label[i] == main) {
                parent[i] = -1;
                queue.push_back(static_cast<int>(i));
            }
        int reached = -1;
        while (!queue.empty() && reached < 0) {
            int c = queue.front();
            queue.pop_front();
            int x = c % grid.w, y = c / grid.w;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4 && reached < 0; ++d) {
                int nx = x + dx[d], ny = y + dy[d];
                if (!grid.inner(nx, ny)) continue;
                size_t n = grid.at(nx, ny);
                if (grid.guard[n] && !grid.force) continue;
                if (parent[n] != -2) continue;
                parent[n] = c;
                if (label[n] >= 0 && label[n] != main) reached = static_cast<int>(n);
                queue.push_back(static_cast<int>(n));
            }
        }
        if (reached < 0) {
            // Only through a pad's walls: take the way anyway rather than leave floor apart.
            if (grid.force) return;
            grid.force = true;
            continue;
        }
        for (int c = parent[reached]; c >= 0 && label[c] != main; c = parent[c]) {
            int x = c % grid.w, y = c / grid.w;
            for (int k = 0; k < 4; ++k) {
                int cx = x + (k & 1), cy = y + (k >> 1);
                if (!grid.inner(cx, cy)) continue;
                grid.carve(cx, cy, corridorId);
                if (symmetric) grid.carve(grid.w - 1 - cx, grid.h - 1 - cy, corridorId);
            }
        }
    }
}

int shadow_for(const Grid& grid, int x, int y, bool tall) {
    return shadow_tiles::for_neighbours(grid.wall(x - 1, y), grid.wall(x, y - 1),
                                        grid.wall(x - 1, y - 1), tall) +
           1;
}

// The plainest variants of a run mostly, the others now and then.
int floor_tile(FloorStyle f, uint32_t seed, int x, int y) {
    uint32_t h = cell_hash(seed, x, y);
    int plain = std::max(1, f.count / 2);
    if (h % 100 < 75) return f.first + static_cast<int>((h >> 8) % plain);
    return f.first + static_cast<int>((h >> 8) % f.count);
}

void add_light(LevelFile& file, int x, int y, int size) {
    file.lights.push_back({x, y, std::clamp(size, 0, kLightSizes - 1)});
}

// The largest light, up to `wanted`, whose pool stays on the floor: the light is drawn over walls
// too, and a pool painted on a roof reads as lit ground. Its soft rim may touch a wall. -1 when
// even a small pool would not fit, which would read as a stray mark rather than a lamp.
int pool_size(const Grid& grid, int cx, int cy, int wanted) {
    for (int k = wanted; k >= 3; --k) {
        int r = (15 + 5 * k) * 3 / 8;  // three quarters of the light map's half side
        bool clear = true;
        for (int y = (cy - r) / 20; y <= (cy + r) / 20 && clear; ++y)
            for (int x = (cx - r) / 20; x <= (cx + r) / 20 && clear; ++x)
                if (grid.wall(x, y)) clear = false;
        if (clear) return k;
    }
    return -1;
}

// Lamps: a pool of light per part of each room, a lamp every few blocks down the corridors and
// floodlights round the yards.
void place_lamps(const Grid& grid, const std::vector<Area>& areas, Rng& rng, LevelFile& file) {
    std::vector<LevelLight> candidates;
    for (const Area& a : areas) {
        int w = a.x1 - a.x0, h = a.y1 - a.y0;
        if (a.pad) {
            candidates.push_back({(a.x0 + a.x1) * 10, (a.y0 + a.y1) * 10, 5});
        } else if (a.kind == AreaKind::Room) {
            int nx = std::max(1, w / 7), ny = std::max(1, h / 7);
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    int cx = a.x0 * 20 + (w * 20) * (2 * i + 1) / (2 * nx);
                    int cy = a.y0 * 20 + (h * 20) * (2 * j + 1) / (2 * ny);
                    candidates.push_back({cx, cy, rng.range(6, 9)});
                }
        } else if (a.kind == AreaKind::Yard) {
            for (int k = 0; k < 4; ++k) {
                int cx = (k & 1 ? a.x1 * 20 - 14 : a.x0 * 20 + 14);
                int cy = (k & 2 ? a.y1 * 20 - 14 : a.y0 * 20 + 14);
                candidates.push_back({cx, cy, 9});
            }
            candidates.push_back({(a.x0 + a.x1) * 10, (a.y0 + a.y1) * 10, 8});
        } else {
            int len = std::max(w, h);
            for (int s = 4; s < len - 2; s += 8) {
                int bx = w >= h ? a.x0 + s : a.x0;
                int by = w >= h ? a.y0 : a.y0 + s;
                if (grid.wall(bx, by)) continue;
                candidates.push_back({bx * 20 + (w >= h ? 10 : w * 10),
                                      by * 20 + (w >= h ? h * 10 : 10), rng.range(4, 6)});
            }
        }
    }
    // Keep every light's centre on floor, in the middle of a block where its fixture is drawn,
    // none closer than a block to another.
    std::vector<LevelLight> kept;
    for (LevelLight l : candidates) {
        l.x = l.x / 20 * 20 + 10;
        l.y = l.y / 20 * 20 + 10;
        if (grid.wall(l.x / 20, l.y / 20)) continue;
        l.size = pool_size(grid, l.x, l.y, l.size);
        if (l.size < 0) continue;
        bool near = false;
        for (const LevelLight& k : kept)
            if (std::abs(k.x - l.x) < 30 && std::abs(k.y - l.y) < 30) near = true;
        if (!near) kept.push_back(l);
    }
    // A big map has more candidates than the level holds: take them evenly.
    size_t total = kept.size();
    size_t limit = kMaxLevelLights;
    for (size_t i = 0; i < std::min(total, limit); ++i) {
        const LevelLight& l = kept[i * total / std::min(total, limit)];
        add_light(file, l.x, l.y, l.size);
    }
}

// Smoking vents in the industrial rooms and the yards: on a floor block against a wall, blowing
// away from it into the room.
void place_vents(Grid& grid, const std::vector<Area>& areas, Rng& rng, int wanted, LevelFile& file,
                 std::vector<int>& tiles, TileLook look) {
    std::vector<int> hosts;
    for (size_t i = 0; i < areas.size(); ++i)
        if ((areas[i].kind == AreaKind::Room && areas[i].industrial && !areas[i].pad) ||
            areas[i].kind == AreaKind::Yard)
            hosts.push_back(static_cast<int>(i));
    // A level without machinery still has its chimneys and drains.
    if (hosts.size() < 2)
        for (size_t i = 0; i < areas.size(); ++i)
            if (areas[i].kind == AreaKind::Room && !areas[i].pad)
                hosts.push_back(static_cast<int>(i));
    if (hosts.empty()) return;
    int placed = 0;
    for (int attempt = 0; attempt < wanted * 30 && placed < wanted; ++attempt) {
        const Area& a = areas[hosts[rng.next() % hosts.size()]];
        int x = rng.range(a.x0, a.x1 - 1), y = rng.range(a.y0, a.y1 - 1);
        if (grid.wall(x, y)) continue;
        // The wall behind the vent and the direction the smoke drifts (0 = down the screen).
        int angle;
        if (grid.wall(x, y - 1))
            angle = 0;
        else if (grid.wall(x - 1, y))
            angle = 90;
        else if (grid.wall(x, y + 1))
            angle = 180;
        else if (grid.wall(x + 1, y))
            angle = 270;
        else
            continue;
        int dx = angle == 90    ? 1
                 : angle == 270 ? -1
                                : 0,
            dy = angle == 0     ? 1
                 : angle == 180 ? -1
                                : 0;
        if (grid.wall(x + dx, y + dy) || grid.wall(x + 2 * dx, y + 2 * dy)) continue;
        bool crowded = false;
        for (const PuffEmitter& e : file.emitters)
            if (std::abs(e.x / 20 - x) < 4 && std::abs(e.y / 20 - y) < 4) crowded = true;
        if (crowded) continue;
        int owner = grid.area[grid.at(x, y)];
        tiles[grid.at(x, y)] = vent_tile(look, owner >= 0 ? areas[owner].floor : a.floor);
        file.emitters.push_back(
            {x * 20 + 10, y * 20 + 10, (angle + rng.range(-20, 20) + 360) % 360, rng.range(0, 2)});
        ++placed;
        if (file.emitters.size() >= kMaxPuffEmitters) return;
    }
}

// The role of a floor block: what a set piece or a marking painted, else its area's floor.
FloorStyle floor_role(const Grid& grid, const std::vector<Area>& areas, const LayoutStyle& style,
                      size_t i) {
    int id = grid.area[i];
    return grid.paint[i].count > 0 ? grid.paint[i]
           : id >= 0               ? areas[id].floor
                                   : style.corridorFloor;
}

// A wall's material. `shared`: taken from the spaces it faces, so the mass it stands in may give
// it another (one_material_per_mass); `facing`: it stands beside an area, so it has a say.
struct WallPick {
    int role;
    bool shared, facing;
};

// A wall takes the material of the space it faces: yards first, then cabins; set pieces, the
// basins, the border and the cover have their own.
WallPick wall_role(const Grid& grid, const std::vector<Area>& areas, const LayoutStyle& style,
                   const std::vector<uint8_t>& water, int x, int y) {
    size_t i = grid.at(x, y);
    bool yard = false, cabin = false, facing = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!grid.in(x + dx, y + dy)) continue;
            int id = grid.area[grid.at(x + dx, y + dy)];
            if (id < 0) continue;
            facing = true;
            if (areas[id].kind == AreaKind::Yard) yard = true;
            if (areas[id].kind == AreaKind::Room && is_wooden(areas[id].floor)) cabin = true;
        }
    bool border = x == 0 || y == 0 || x == grid.w - 1 || y == grid.h - 1;
    if (water[i]) return {wall_tiles::kWater, false, facing};
    if (grid.material[i] >= 0) return {grid.material[i], false, facing};
    if (border && style.borderWall >= 0) return {style.borderWall, false, facing};
    if (grid.cover[i] && style.coverWall >= 0) return {style.coverWall, false, facing};
    if (yard) return {style.yardWall, true, facing};
    if (cabin && style.cabinWall >= 0) return {style.cabinWall, true, facing};
    return {style.roomWall, true, facing};
}

// One connected mass of walls is one building: it wears the material most of its sides facing
// the floor ask for. Two materials meeting inside a mass, with no edge between them, read as a
// path across it.
void one_material_per_mass(const Grid& grid, std::vector<WallPick>& picks) {
    std::vector<uint8_t> seen(picks.size(), 0);
    std::vector<size_t> mass;
    for (size_t start = 0; start < picks.size(); ++start) {
        if (!grid.solid[start] || !picks[start].shared || seen[start]) continue;
        mass.assign(1, start);
        seen[start] = 1;
        int votes[16] = {};
        for (size_t k = 0; k < mass.size(); ++k) {
            size_t c = mass[k];
            if (picks[c].facing) ++votes[picks[c].role & 15];
            int x = static_cast<int>(c) % grid.w, y = static_cast<int>(c) / grid.w;
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int d = 0; d < 4; ++d) {
                if (!grid.in(x + dx[d], y + dy[d])) continue;
                size_t n = grid.at(x + dx[d], y + dy[d]);
                if (!grid.solid[n] || !picks[n].shared || seen[n]) continue;
                seen[n] = 1;
                mass.push_back(n);
            }
        }
        int best = static_cast<int>(std::max_element(votes, votes + 16) - votes);
        if (votes[best] == 0) continue;
        for (size_t c : mass) picks[c].role = best;
    }
}

// Which sides of a wall block show an edge: those beside floor, and those beside a wall of
// another material, so that where two masses meet both still read as raised.
int wall_open(const Grid& grid, const std::vector<int>& rows, int x, int y) {
    const int row = rows[grid.at(x, y)];
    auto open = [&](int nx, int ny) {
        return !grid.wall(nx, ny) || (grid.in(nx, ny) && rows[grid.at(nx, ny)] != row);
    };
    int mask = 0;
    if (open(x, y - 1)) mask |= wall_tiles::kOpenNorth;
    if (open(x + 1, y)) mask |= wall_tiles::kOpenEast;
    if (open(x, y + 1)) mask |= wall_tiles::kOpenSouth;
    if (open(x - 1, y)) mask |= wall_tiles::kOpenWest;
    return mask;
}

// A yellow line down the middle of the wide concrete corridors, only where walls run along both
// sides and for at least a few blocks: a stub where a corridor crosses a room or meets another
// would read as a stray mark.
void line_corridors(const Grid& grid, const std::vector<Area>& areas, TileLook look,
                    std::vector<int>& tiles) {
    constexpr int kShortestLine = 4;
    std::vector<uint8_t> lined(grid.solid.size(), 0);
    for (size_t id = 0; id < areas.size(); ++id) {
        const Area& a = areas[id];
        if (a.kind != AreaKind::Corridor || a.floor.first != floor_tiles::kConcrete.first) continue;
        bool vertical = a.x1 - a.x0 == 3 && a.y1 - a.y0 > 4;
        bool horizontal = a.y1 - a.y0 == 3 && a.x1 - a.x0 > 4;
        if (!vertical && !horizontal) continue;
        std::vector<size_t> run;
        auto end_run = [&] {
            if (static_cast<int>(run.size()) >= kShortestLine)
                for (size_t i : run) lined[i] |= vertical ? 1 : 2;
            run.clear();
        };
        for (int k = vertical ? a.y0 : a.x0; k < (vertical ? a.y1 : a.x1); ++k) {
            int x = vertical ? a.x0 + 1 : k, y = vertical ? k : a.y0 + 1;
            bool walled = vertical ? grid.wall(a.x0 - 1, y) && grid.wall(a.x1, y)
                                   : grid.wall(x, a.y0 - 1) && grid.wall(x, a.y1);
            bool ours = grid.in(x, y) && !grid.wall(x, y) &&
                        grid.area[grid.at(x, y)] == static_cast<int>(id);
            if (ours && walled)
                run.push_back(grid.at(x, y));
            else
                end_run();
        }
        end_run();
    }
    for (size_t i = 0; i < lined.size(); ++i) {
        if (lined[i] == 1) tiles[i] = floor_mark(look, FloorMark::LineVertical);
        if (lined[i] == 2) tiles[i] = floor_mark(look, FloorMark::LineHorizontal);
    }
}

// What every block wears in the episode's look.
std::vector<int> choose_tiles(const Grid& grid, const std::vector<Area>& areas,
                              const LayoutStyle& style, const std::vector<uint8_t>& water) {
    const TileLook look = look_of(style.theme);
    std::vector<int> tiles(grid.solid.size(), 0);
    std::vector<WallPick> picks(grid.solid.size(), WallPick{0, false, false});
    for (int y = 0; y < grid.h; ++y)
        for (int x = 0; x < grid.w; ++x)
            if (grid.solid[grid.at(x, y)])
                picks[grid.at(x, y)] = wall_role(grid, areas, style, water, x, y);
    one_material_per_mass(grid, picks);
    std::vector<int> rows(grid.solid.size(), -1);
    for (size_t i = 0; i < rows.size(); ++i)
        if (grid.solid[i]) rows[i] = episode_wall_row(look, picks[i].role);
    for (int y = 0; y < grid.h; ++y)
        for (int x = 0; x < grid.w; ++x) {
            size_t i = grid.at(x, y);
            if (grid.solid[i]) {
                tiles[i] = wall_tiles::tile(rows[i], wall_open(grid, rows, x, y));
                continue;
            }
            FloorStyle f = floor_role(grid, areas, style, i);
            tiles[i] = floor_tile(episode_floor(look, f), style.seed, x, y);
            // Oil now and then on concrete.
            if (f.first == floor_tiles::kConcrete.first &&
                cell_hash(style.seed ^ 0x5EEDu, x, y) % 100 < 2)
                tiles[i] = floor_mark(look, FloorMark::Oil);
        }
    line_corridors(grid, areas, look, tiles);
    return tiles;
}

// Every lamp stands on a fixture drawn in its floor: a light whose block holds a mark or a vent
// has no fixture to stand on and goes.
void fit_lamps(const Grid& grid, const std::vector<Area>& areas, const LayoutStyle& style,
               LevelFile& file, std::vector<int>& tiles) {
    std::vector<LevelLight> kept;
    for (const LevelLight& l : file.lights) {
        size_t i = grid.at(l.x / 20, l.y / 20);
        FloorStyle role = floor_role(grid, areas, style, i);
        bool vent = false;
        for (const PuffEmitter& e : file.emitters)
            if (e.x / 20 == l.x / 20 && e.y / 20 == l.y / 20) vent = true;
        if (grid.solid[i] || role.count <= 1 || vent) continue;
        tiles[i] = lamp_floor(look_of(style.theme), role);
        kept.push_back(l);
    }
    file.lights = kept;
}

}  // namespace

// The start pocket of a campaign level: both players' pads of 3 x 3 blocks (what place_enemies
// keeps clear) side by side, each left straight ahead of a new game's facing (down the screen),
// two blocks and then round a corner into a shared corridor, so that a player starts looking
// down his way out and from no block beyond those two an enemy's sight ray reaches a start. The
// last row holds the mouth; '1' and '2' are the starts.
constexpr int kPocketWidth = 13, kPocketHeight = 7;
const char* const kStartPocket[kPocketHeight] = {
    "#############", "#...###...###", "#.1.###.2.###", "#...###...###",
    "##.#####.####", "##.........##", "######.######",
};
constexpr int kPocketPadRows[2] = {1, 3};

struct PocketPlace {
    int x0, y0;  // top-left on the map
    bool flipX, flipY;
};

// Map block of template cell (i, j).
void pocket_cell(const PocketPlace& at, int i, int j, int* x, int* y) {
    *x = at.x0 + (at.flipX ? kPocketWidth - 1 - i : i);
    *y = at.y0 + (at.flipY ? kPocketHeight - 1 - j : j);
}

struct PocketFloors {
    FloorStyle pad, way;
};

// The pocket wears the episode's floors, a different pair from level to level: a shed, a quay
// or a cold store in the harbour; a hut, a bunker or the bare ground at the outpost; a lobby, an
// office or a back yard uptown.
PocketFloors pocket_floors(const LayoutStyle& style) {
    using namespace floor_tiles;
    static const PocketFloors harbour[] = {
        {kConcrete, kWood}, {kMetalTread, kConcrete}, {kWood, kAsphalt}, {kTiles, kMetalTread}};
    static const PocketFloors outpost[] = {
        {kWood, kDirt}, {kMetalPanel, kMetalTread}, {kDirt, kGrass}, {kWood, kMetalTread}};
    static const PocketFloors uptown[] = {{kTiles, kConcrete},
                                          {kParquet, kCarpetPurple},
                                          {kCarpetPurple, kTiles},
                                          {kConcrete, kAsphalt}};
    static const PocketFloors plain[] = {{kMetalPanel, kMetalHazard}};
    uint32_t pick = cell_hash(style.seed, 17, 29) >> 4;
    switch (style.theme) {
        case Theme::Harbour: return harbour[pick % std::size(harbour)];
        case Theme::Outpost: return outpost[pick % std::size(outpost)];
        case Theme::Uptown: return uptown[pick % std::size(uptown)];
        default: return plain[0];
    }
}

// Stamps the pocket into the map over whatever stands there; its walls are guarded, so the
// joins reach it only through its mouth. Returns the id of pad 1; pad 2 follows it.
int stamp_start_pocket(Grid& grid, std::vector<Area>& areas, const PocketPlace& at,
                       const PocketFloors& floors, int starts[4]) {
    int padId = static_cast<int>(areas.size());
    for (int s = 0; s < 2; ++s) {
        Area pad;
        pad.kind = AreaKind::Room;
        pad.pad = true;
        pad.floor = floors.pad;
        areas.push_back(pad);
    }
    Area way;
    way.kind = AreaKind::Corridor;
    way.floor = floors.way;
    int wayId = static_cast<int>(areas.size());
    areas.push_back(way);
    for (int j = 0; j < kPocketHeight; ++j)
        for (int i = 0; i < kPocketWidth; ++i) {
            int x, y;
            pocket_cell(at, i, j, &x, &y);
            size_t c = grid.at(x, y);
            char t = kStartPocket[j][i];
            grid.cover[c] = 0;
            grid.material[c] = -1;
            grid.paint[c] = {0, 0};
            grid.solid[c] = t == '#';
            grid.guard[c] = t == '#';
            // The pads are the 3 x 3 blocks round the starts; the rest is the way out.
            bool padRow = j >= kPocketPadRows[0] && j <= kPocketPadRows[1];
            int pad = padRow && i >= 1 && i <= 3 ? 0 : padRow && i >= 7 && i <= 9 ? 1 : -1;
            grid.area[c] = t == '#' ? -1 : pad >= 0 ? padId + pad : wayId;
            if (t == '1' || t == '2') {
                starts[2 * (t - '1')] = x;
                starts[2 * (t - '1') + 1] = y;
            }
        }
    for (int s = 0; s < 2; ++s) {
        Area& pad = areas[padId + s];
        pad.x0 = starts[2 * s] - 1;
        pad.y0 = starts[2 * s + 1] - 1;
        pad.x1 = pad.x0 + 3;
        pad.y1 = pad.y0 + 3;
    }
    return padId;
}

// Near the corner of the given quarter (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
PocketPlace pocket_place(const Grid& grid, Rng& rng, int quarter, int mirror) {
    PocketPlace at;
    bool right = quarter & 1, bottom = quarter & 2;
    int slackX = std::max(0, grid.w / 2 - kPocketWidth - 2),
        slackY = std::max(0, grid.h / 2 - kPocketHeight - 2);
    int dx = rng.range(0, std::min(slackX, 8)), dy = rng.range(0, std::min(slackY, 4));
    at.x0 = right ? grid.w - 1 - kPocketWidth - dx : 1 + dx;
    // The mouth always faces down, the way a new game's player looks. Near the bottom two rows
    // are left below it for the way.
    at.y0 = bottom ? grid.h - 3 - kPocketHeight - dy : 1 + dy;
    at.flipY = false;
    at.flipX = rng.chance(50);
    if (mirror >= 0) at.flipX = mirror == 1;
    return at;
}

// Marks of make_pad: a pad's interior and walls, and the ring of its door way.
constexpr uint8_t kPadInside = 1, kPadRing = 2, kPadDoor = 3;

// Distance through the walls to the nearest usable floor, from every block left of xLimit.
void pad_distances(const Grid& grid, const std::vector<uint8_t>& blocked, int xLimit,
                   std::vector<int>& far) {
    far.assign(grid.solid.size(), -1);
    std::deque<int> queue;
    for (size_t i = 0; i < grid.solid.size(); ++i)
        if (!grid.solid[i] && !blocked[i]) {
            far[i] = 0;
            queue.push_back(static_cast<int>(i));
        }
    while (!queue.empty()) {
        int c = queue.front();
        queue.pop_front();
        int x = c % grid.w, y = c / grid.w;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (!grid.inner(nx, ny) || nx >= xLimit) continue;
            size_t n = grid.at(nx, ny);
            if (far[n] >= 0 || blocked[n]) continue;
            far[n] = far[c] + 1;
            queue.push_back(static_cast<int>(n));
        }
    }
}

// The top-left of the 5 x 5 block of pad and walls: as little floor under it and as short a way
// to the floor as can be, near the corner or near (nearX, nearY).
void pad_spot(const Grid& grid, Rng& rng, const std::vector<uint8_t>& blocked,
              const std::vector<int>& far, int xLimit, int nearX, int nearY, int* bestX,
              int* bestY) {
    int bestScore = 1 << 30;
    for (int y = 1; y + 4 <= grid.h - 1; ++y)
        for (int x = 1; x + 4 <= std::min(grid.w - 1, xLimit - 1); ++x) {
            int floor = 0, door = 1 << 20;
            bool clash = false;
            for (int j = y; j < y + 5; ++j)
                for (int i = x; i < x + 5; ++i) {
                    size_t c = grid.at(i, j);
                    if (blocked[c] == kPadInside || blocked[c] == kPadDoor) clash = true;
                    floor += !grid.solid[c];
                    bool ring = i == x || i == x + 4 || j == y || j == y + 4;
                    if (ring && far[c] >= 0) door = std::min(door, far[c]);
                }
            if (clash || door >= (1 << 20)) continue;
            int place = nearX < 0 ? x + y : std::abs(x + 2 - nearX) + std::abs(y + 2 - nearY);
            int score = 100 * floor + 3 * door + place + rng.range(0, 2);
            if (score < bestScore) {
                bestScore = score;
                *bestX = x;
                *bestY = y;
            }
        }
}

// The 5 x 5 block of a pad at (x0, y0) and its walls.
struct PadZone {
    int x0, y0;
    bool in(int i, int j) const { return i >= x0 && i < x0 + 5 && j >= y0 && j < y0 + 5; }
    bool ring(int i, int j) const { return i == x0 || i == x0 + 4 || j == y0 || j == y0 + 4; }
    bool corner(int i, int j) const { return (i == x0 || i == x0 + 4) && (j == y0 || j == y0 + 4); }
};

// The door way's blocks: from the ring block next to the block nearest to the floor, then down
// the distances, which now run round the pad. `shared` marks the ring blocks another pad already
// walls in, which can never be this pad's door.
std::vector<int> door_path(const Grid& grid, const std::vector<uint8_t>& blocked,
                           const std::vector<uint8_t>& shared, const std::vector<int>& far,
                           const PadZone& zone, int* first) {
    auto door_block = [&](int i, int j) {
        return zone.in(i, j) && zone.ring(i, j) && !zone.corner(i, j) && !shared[grid.at(i, j)];
    };
    int door = -1;
    *first = -1;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int j = zone.y0; j < zone.y0 + 5; ++j)
        for (int i = zone.x0; i < zone.x0 + 5; ++i) {
            if (!door_block(i, j)) continue;
            for (int d = 0; d < 4; ++d) {
                int nx = i + dx[d], ny = j + dy[d];
                if (!grid.in(nx, ny) || zone.in(nx, ny)) continue;
                size_t n = grid.at(nx, ny);
                if (far[n] >= 0 && (*first < 0 || far[n] < far[*first])) {
                    door = static_cast<int>(grid.at(i, j));
                    *first = static_cast<int>(n);
                }
            }
        }
    std::vector<int> path;
    if (door >= 0) path.push_back(door);
    for (int c = *first; c >= 0 && grid.solid[c];) {
        path.push_back(c);
        int x = c % grid.w, y = c / grid.w, next = -1;
        for (int d = 0; d < 4; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (!grid.in(nx, ny)) continue;
            size_t n = grid.at(nx, ny);
            if (far[n] >= 0 && far[n] < far[c] && !blocked[n]) next = static_cast<int>(n);
        }
        c = next;
    }
    return path;
}

// Two blocks wide where the walls allow: a second lane beside the first, on either side, off
// the pad's corners.
void widen_door_path(const Grid& grid, const std::vector<uint8_t>& blocked,
                     const std::vector<uint8_t>& shared, const PadZone& zone, int first,
                     std::vector<int>& path) {
    size_t lanes = path.size();
    for (size_t k = 0; k < lanes; ++k) {
        int c = path[k];
        int x = c % grid.w, y = c / grid.w;
        int along = k + 1 < lanes ? path[k + 1] : k > 0 ? path[k - 1] : first;
        bool vertical = along % grid.w == x;
        for (int sign : {1, -1}) {
            int sx = vertical ? x + sign : x, sy = vertical ? y : y + sign;
            if (!grid.inner(sx, sy)) continue;
            size_t side = grid.at(sx, sy);
            bool ok = k == 0 ? zone.in(sx, sy) && zone.ring(sx, sy) && !zone.corner(sx, sy) &&
                                   !shared[side]
                             : !blocked[side] && grid.solid[side];
            if (ok) {
                path.push_back(static_cast<int>(side));
                break;
            }
        }
    }
}

// Cuts a landing pad of 3 x 3 blocks into solid wall (5 x 5 with its walls) with one door way,
// two blocks wide, to the nearest floor; exactly what place_enemies keeps clear round a start, so
// nobody is waiting in it. Near the top-left corner, or near (nearX, nearY) if given; left of
// xLimit. Nothing marked in `blocked` is used, and the new pad and its way are marked there.
int make_pad(Grid& grid, std::vector<Area>& areas, Rng& rng, std::vector<uint8_t>& blocked,
             int xLimit, int nearX, int nearY, FloorStyle wayFloor) {
    std::vector<int> far;
    pad_distances(grid, blocked, xLimit, far);
    int bestX = 1, bestY = 1;
    pad_spot(grid, rng, blocked, far, xLimit, nearX, nearY, &bestX, &bestY);
    const PadZone zone{bestX, bestY};
    Area pad;
    pad.kind = AreaKind::Room;
    pad.pad = true;
    pad.floor = floor_tiles::kMetalPanel;
    pad.x0 = bestX + 1;
    pad.y0 = bestY + 1;
    pad.x1 = pad.x0 + 3;
    pad.y1 = pad.y0 + 3;
    int id = static_cast<int>(areas.size());
    areas.push_back(pad);
    std::vector<uint8_t> shared(grid.solid.size(), 0);
    for (int j = bestY; j < bestY + 5; ++j)
        for (int i = bestX; i < bestX + 5; ++i) {
            size_t c = grid.at(i, j);
            bool ring = zone.ring(i, j);
            shared[c] = blocked[c] != 0;
            grid.cover[c] = 0;
            grid.solid[c] = ring ? 1 : 0;
            grid.area[c] = ring ? -1 : id;
            blocked[c] = ring ? kPadRing : kPadInside;
        }
    pad_distances(grid, blocked, xLimit, far);
    Area way;
    way.kind = AreaKind::Corridor;
    way.floor = wayFloor;
    int wayId = static_cast<int>(areas.size());
    int first = -1;
    std::vector<int> path = door_path(grid, blocked, shared, far, zone, &first);
    widen_door_path(grid, blocked, shared, zone, first, path);
    if (!path.empty()) areas.push_back(way);
    for (int c : path) {
        grid.solid[c] = 0;
        grid.area[c] = wayId;
        blocked[c] = kPadDoor;
    }
    // Keep other pads and their ways one block off this way.
    for (int c : path) {
        int x = c % grid.w, y = c / grid.w;
        for (int j = y - 1; j <= y + 1; ++j)
            for (int i = x - 1; i <= x + 1; ++i)
                if (grid.in(i, j) && !blocked[grid.at(i, j)]) blocked[grid.at(i, j)] = kPadRing;
    }
    return id;
}

namespace {

// Yards first, then rooms; some rooms get an annex overlapping them, so not every room is a
// rectangle.
void place_spaces(Grid& grid, std::vector<Area>& areas, Rng& rng, const LayoutStyle& style,
                  int spanX) {
    int h = style.height;
    for (int i = 0; i < style.yards; ++i)
        place_area(grid, areas, rng, AreaKind::Yard, style.yardMin, style.yardMax, 2, 1, spanX - 2,
                   1, h - 2);
    for (int i = 0; i < style.rooms; ++i)
        place_area(grid, areas, rng, AreaKind::Room, style.roomMin, style.roomMax, 1, 1, spanX - 2,
                   1, h - 2);
    size_t rooms = areas.size();
    for (size_t i = 0; i < rooms; ++i) {
        if (areas[i].kind != AreaKind::Room || !rng.chance(35)) continue;
        const Area a = areas[i];
        for (int attempt = 0; attempt < 12; ++attempt) {
            Area b;
            b.parent = static_cast<int>(i);
            int bw = rng.range(3, std::max(3, style.roomMax - 2)),
                bh = rng.range(3, std::max(3, style.roomMax - 2));
            b.x0 = rng.range(a.x0 - bw + 2, a.x1 - 2);
            b.y0 = rng.range(a.y0 - bh + 2, a.y1 - 2);
            b.x1 = b.x0 + bw;
            b.y1 = b.y0 + bh;
            if (b.x0 < 1 || b.y0 < 1 || b.x1 > spanX - 1 || b.y1 > h - 1) continue;
            bool outside = b.x0 < a.x0 - 1 || b.x1 > a.x1 + 1 || b.y0 < a.y0 - 1 || b.y1 > a.y1 + 1;
            bool free = outside;
            for (size_t j = 0; j < areas.size() && free; ++j)
                if (j != i && areas[j].kind != AreaKind::Corridor && overlaps(b, areas[j], 1))
                    free = false;
            if (!free) continue;
            areas.push_back(b);
            break;
        }
    }
}

// Each space its floor (an annex its room's), carved out of the rock.
void floor_spaces(Grid& grid, std::vector<Area>& areas, Rng& rng, const LayoutStyle& style) {
    size_t spaces = areas.size();
    for (size_t i = 0; i < spaces; ++i) {
        Area& a = areas[i];
        if (a.parent >= 0) {
            a.floor = areas[a.parent].floor;
            a.industrial = areas[a.parent].industrial;
        } else if (a.kind == AreaKind::Yard) {
            a.floor = pick(rng, style.yardFloors);
        } else {
            a.floor = pick(rng, style.roomFloors);
            a.industrial = style.industrial && industrial_floor(a.floor);
        }
        carve_area(grid, a, static_cast<int>(i));
    }
}

// A spanning tree of corridors between the first `spaces` areas. An annex is joined with its
// room.
void join_tree(Grid& grid, std::vector<Area>& areas, Rng& rng, const LayoutStyle& style,
               size_t spaces) {
    std::vector<bool> joined(spaces, false);
    auto mark = [&](size_t i) {
        joined[i] = true;
        for (size_t k = 0; k < spaces; ++k)
            if (areas[k].parent == static_cast<int>(i)) joined[k] = true;
    };
    mark(0);
    for (;;) {
        int best = -1, bestFrom = -1, bestDistance = 1 << 30;
        for (size_t i = 0; i < spaces; ++i) {
            if (!joined[i]) continue;
            for (size_t j = 0; j < spaces; ++j) {
                if (joined[j] || areas[j].parent >= 0) continue;
                int d = centre_distance(areas[i], areas[j]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = static_cast<int>(j);
                    bestFrom = static_cast<int>(i);
                }
            }
        }
        if (best < 0) break;
        mark(static_cast<size_t>(best));
        connect(grid, areas, rng, bestFrom, best, style.corridorWidth, style.corridorFloor);
    }
}

// Some circuits: a second corridor from an area to the second-nearest one, so the circuit is not
// the tree's own edge again.
void join_circuits(Grid& grid, std::vector<Area>& areas, Rng& rng, const LayoutStyle& style,
                   size_t spaces) {
    for (size_t i = 0; i < spaces; ++i) {
        if (areas[i].parent >= 0 || !rng.chance(style.loopPercent)) continue;
        int first = -1, second = -1, d1 = 1 << 30, d2 = 1 << 30;
        for (size_t j = 0; j < spaces; ++j) {
            if (j == i || areas[j].parent >= 0) continue;
            int d = centre_distance(areas[i], areas[j]);
            if (d < d1) {
                second = first;
                d2 = d1;
                first = static_cast<int>(j);
                d1 = d;
            } else if (d < d2) {
                second = static_cast<int>(j);
                d2 = d;
            }
        }
        if (second >= 0)
            connect(grid, areas, rng, static_cast<int>(i), second, style.corridorWidth,
                    style.corridorFloor);
    }
}

// The episode's place first (the quay, the perimeter path, the streets), then the set pieces
// away from the start pocket. Returns where the pocket goes.
PocketPlace place_episode(Grid& grid, Layout& out, Rng& rng, const LayoutStyle& style,
                          std::vector<uint8_t>& water) {
    std::vector<Area>& areas = out.areas;
    QuayPlace quay;
    if (style.theme == Theme::Harbour) {
        quay.waterBelow = style.startQuarter < 2;
        quay.id = add_quay(grid, areas, rng, quay.waterBelow, water);
        quay.y0 = areas[quay.id].y0;
        quay.y1 = areas[quay.id].y1;
    }
    if (style.theme == Theme::Outpost) add_perimeter_path(grid, areas);
    if (style.theme == Theme::Uptown) add_streets(grid, areas, rng, style.roadMarkings);
    PocketPlace pocket{};
    if (!style.symmetric) {
        pocket = pocket_place(grid, rng, style.startQuarter, style.startMirror);
        // The pocket, the row of its mouth and a margin for the way out.
        Rect keepOut{pocket.x0 - 2, pocket.y0 - 2, pocket.x0 + kPocketWidth + 2,
                     pocket.y0 + kPocketHeight + 3};
        place_set_pieces(grid, areas, rng, style.setPieces, quay, keepOut, out.missingPieces);
    }
    return pocket;
}

// Cover in the yards, pillars in the halls; each episode its own.
void add_space_cover(Grid& grid, const std::vector<Area>& areas, Rng& rng, const LayoutStyle& style,
                     size_t spaces) {
    for (size_t i = 0; i < spaces; ++i) {
        const Area& a = areas[i];
        bool yard = a.kind == AreaKind::Yard;
        if (yard && style.theme == Theme::Harbour && rng.chance(style.pillarPercent))
            add_container_rows(grid, a, rng);
        else if (yard && style.theme == Theme::Outpost)
            add_sandbag_lines(grid, a, rng);
        else if (yard)
            add_cover(grid, a, rng, style.pillarPercent);
        else if (style.theme == Theme::Uptown &&
                 (a.floor.first == floor_tiles::kCarpetPurple.first ||
                  a.floor.first == floor_tiles::kCarpetRed.first))
            add_cubicles(grid, a);
        else if (rng.chance(style.pillarPercent))
            add_pillars(grid, a);
    }
}

// The right half of a symmetric map: the left half turned about the centre.
void mirror_half(Grid& grid) {
    int w = grid.w, h = grid.h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int mx = w - 1 - x, my = h - 1 - y;
            // The left half (and the upper half of an odd middle column) is the original.
            bool original = x < w / 2 || (x == w / 2 && w % 2 == 1 && y <= h / 2);
            if (!original) continue;
            grid.solid[grid.at(mx, my)] = grid.solid[grid.at(x, y)];
            grid.area[grid.at(mx, my)] = grid.area[grid.at(x, y)];
            grid.cover[grid.at(mx, my)] = grid.cover[grid.at(x, y)];
        }
}

// The landing pads, cut into the walls once everything else stands, so no corridor runs through
// them: a pad and its mirror in a symmetric map, else the start pocket. The pads' rings stay
// whole while the last joins are made.
void place_starts(Grid& grid, std::vector<Area>& areas, Rng& rng, const LayoutStyle& style,
                  const PocketPlace& pocket, LevelFile& file) {
    int w = style.width, h = style.height;
    std::vector<uint8_t> blocked(grid.solid.size(), 0);
    int sx0, sy0, sx1, sy1;
    if (style.symmetric) {
        int padA = make_pad(grid, areas, rng, blocked, w / 2, -1, -1, floor_tiles::kMetalHazard);
        sx0 = areas[padA].x0 + 1;
        sy0 = areas[padA].y0 + 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w / 2; ++x)
                if (!grid.solid[grid.at(x, y)])
                    grid.carve(w - 1 - x, h - 1 - y, grid.area[grid.at(x, y)]);
        sx1 = w - 1 - sx0;  // the middle of the mirrored pad
        sy1 = h - 1 - sy0;
    } else {
        int starts[4];
        stamp_start_pocket(grid, areas, pocket, pocket_floors(style), starts);
        sx0 = starts[0];
        sy0 = starts[1];
        sx1 = starts[2];
        sy1 = starts[3];
    }
    file.start_x[0] = sx0;
    file.start_y[0] = sy0;
    file.start_x[1] = sx1;
    file.start_y[1] = sy1;
    for (size_t i = 0; i < blocked.size(); ++i)
        if (blocked[i] == kPadRing && grid.solid[i]) {
            grid.guard[i] = 1;
            int x = static_cast<int>(i) % w, y = static_cast<int>(i) / w;
            if (style.symmetric) grid.guard[grid.at(w - 1 - x, h - 1 - y)] = 1;
        }
}

// Lamps and vents of the original half of a symmetric map, and their copies turned about the
// centre.
void mirror_lamps_and_vents(const Grid& grid, LevelFile& file, std::vector<int>& tiles) {
    int w = grid.w, h = grid.h;
    auto original = [&](int px, int py) {
        int x = px / 20, y = py / 20;
        return x < w / 2 || (x == w / 2 && w % 2 == 1 && y <= h / 2);
    };
    std::vector<LevelLight> lights;
    for (const LevelLight& l : file.lights)
        if (original(l.x, l.y)) lights.push_back(l);
    size_t half = std::min(lights.size(), static_cast<size_t>(kMaxLevelLights / 2));
    lights.resize(half);
    // Lamps stand in the middle of their blocks, so the copy turns about the map's centre line.
    for (size_t i = 0; i < half; ++i)
        lights.push_back({w * 20 - lights[i].x, h * 20 - lights[i].y, lights[i].size});
    file.lights = lights;
    std::vector<PuffEmitter> vents;
    for (const PuffEmitter& e : file.emitters)
        if (original(e.x, e.y))
            vents.push_back(e);
        else
            tiles[grid.at(e.x / 20, e.y / 20)] = tiles[grid.at(w - 1 - e.x / 20, h - 1 - e.y / 20)];
    half = std::min(vents.size(), static_cast<size_t>(kMaxPuffEmitters / 2));
    vents.resize(half);
    for (size_t i = 0; i < half; ++i) {
        const PuffEmitter e = vents[i];
        vents.push_back({w * 20 - 1 - e.x, h * 20 - 1 - e.y, (e.angle + 180) % 360, e.speed});
        tiles[grid.at(w - 1 - e.x / 20, h - 1 - e.y / 20)] = tiles[grid.at(e.x / 20, e.y / 20)];
    }
    file.emitters = vents;
}

}  // namespace

Layout build_layout(const LayoutStyle& style) {
    Rng rng(style.seed);
    Grid grid(style.width, style.height);
    Layout out;
    std::vector<Area>& areas = out.areas;
    // In a symmetric map the generator lays out the left half; the other half is its copy turned
    // about the centre.
    place_spaces(grid, areas, rng, style, style.symmetric ? style.width / 2 : style.width);
    size_t spaces = areas.size();
    floor_spaces(grid, areas, rng, style);
    join_tree(grid, areas, rng, style, spaces);
    join_circuits(grid, areas, rng, style, spaces);
    std::vector<uint8_t> water(grid.solid.size(), 0);
    const PocketPlace pocket = place_episode(grid, out, rng, style, water);
    add_space_cover(grid, areas, rng, style, spaces);
    if (style.symmetric) mirror_half(grid);

    LevelFile& file = out.file;
    file.width = style.width;
    file.height = style.height;
    place_starts(grid, areas, rng, style, pocket, file);
    // Whatever the corridors left apart is joined to the start.
    Area joins;
    joins.kind = AreaKind::Corridor;
    joins.floor = style.corridorFloor;
    int joinId = static_cast<int>(areas.size());
    areas.push_back(joins);
    join_components(grid, static_cast<int>(grid.at(file.start_x[0], file.start_y[0])),
                    style.symmetric, joinId);
    grid.force = false;

    std::vector<int> tiles = choose_tiles(grid, areas, style, water);
    place_lamps(grid, areas, rng, file);
    place_vents(grid, areas, rng, style.vents, file, tiles, look_of(style.theme));
    if (style.symmetric) mirror_lamps_and_vents(grid, file, tiles);

    fit_lamps(grid, areas, style, file, tiles);
    file.blocks.resize(grid.solid.size());
    for (size_t i = 0; i < grid.solid.size(); ++i) {
        int x = static_cast<int>(i) % grid.w, y = static_cast<int>(i) / grid.w;
        Block& b = file.blocks[i];
        b.type = grid.solid[i] ? 1 : 0;
        b.tile = tiles[i];
        b.shadow = grid.solid[i] ? 0 : shadow_for(grid, x, y, style.tallWalls);
    }
    return out;
}

std::string check_playable(const LevelFile& file) {
    int w = file.width, h = file.height;
    if (w < 16 || h < 10) return "smaller than one screen";
    if (file.blocks.size() != static_cast<size_t>(w) * h)
        return "block count does not match the size";
    auto solid = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ||
               file.blocks[static_cast<size_t>(y) * w + x].type != 0;
    };
    for (int x = 0; x < w; ++x)
        if (!solid(x, 0) || !solid(x, h - 1))
            return "gap in the border at column " + std::to_string(x);
    for (int y = 0; y < h; ++y)
        if (!solid(0, y) || !solid(w - 1, y))
            return "gap in the border at row " + std::to_string(y);
    for (int s = 0; s < 2; ++s)
        for (int y = file.start_y[s] - 1; y <= file.start_y[s] + 1; ++y)
            for (int x = file.start_x[s] - 1; x <= file.start_x[s] + 1; ++x)
                if (solid(x, y)) return "no room around start " + std::to_string(s + 1);
    if (file.start_x[0] == file.start_x[1] && file.start_y[0] == file.start_y[1])
        return "both starts on one block";
    // Everything walkable must be reachable from the first start, the second start included.
    std::vector<uint8_t> seen(file.blocks.size(), 0);
    std::deque<int> queue;
    queue.push_back(file.start_y[0] * w + file.start_x[0]);
    seen[queue.front()] = 1;
    int reached = 0;
    while (!queue.empty()) {
        int c = queue.front();
        queue.pop_front();
        ++reached;
        int x = c % w, y = c / w;
        const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            int nx = x + dx[d], ny = y + dy[d];
            if (solid(nx, ny) || seen[ny * w + nx]) continue;
            seen[ny * w + nx] = 1;
            queue.push_back(ny * w + nx);
        }
    }
    int floor = 0;
    for (const Block& b : file.blocks) floor += b.type == 0;
    if (reached != floor)
        return std::to_string(floor - reached) + " floor blocks cannot be reached";
    int enemy_total = 0;
    for (int t = 0; t < 7; ++t) enemy_total += file.info.enemies[t];
    // place_enemies needs a cell of its own per enemy; keep it from searching long, in two-player
    // games too.
    if (placeable_cells(file, 2) < 3 * std::min(enemy_total, kMaxEnemies))
        return "too little floor for the enemies";
    for (const LevelLight& l : file.lights)
        if (l.size < 0 || l.size > 9) return "light size out of range";
    if (file.lights.size() > kMaxLevelLights || file.emitters.size() > kMaxPuffEmitters)
        return "too many lights or vents";
    for (const PuffEmitter& e : file.emitters)
        if (e.speed < 0 || solid(e.x / 20, e.y / 20)) return "a vent in a wall";
    return "";
}
