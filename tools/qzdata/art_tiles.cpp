/*
 * Paints the floor, wall and shadow sheets in tiles of 20 by 20 pixels, sixteen to a row, and
 * translates map roles into tile numbers on them. Painters choose a brightness for each pixel, and
 * the tone lookup turns it into the nearest entry of the material's ramp. Floor numbers come from
 * one layout shared by both halves: run_first and the mark constants decide where a tile is
 * painted and also what the lookup functions return, so a change to the layout must reach both.
 * Wall tiles are numbered by material row and by a mask of open sides. The shadow sheet holds
 * darkness levels instead of colours.
 */
#include "tools/qzdata/art_tiles.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "tools/qzdata/palettes.h"

namespace {

namespace gc = game_colours;
constexpr double kPi = 3.14159265358979323846;

// Local tile coordinates and the texture helpers every style paints with. All base textures repeat
// every 20 pixels; variant details stay inside the tile so variants of a style join each other.
struct TilePainter {
    Canvas& sheet;
    int ox, oy;
    // Drops anything outside the tile, so a mark may run past the edge without spilling into its
    // neighbour on the sheet.
    void put(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < 20 && y < 20) sheet.put(ox + x, oy + y, v);
    }
    uint8_t get(int x, int y) const { return sheet.get(ox + x, oy + y); }
};

// ---- the tones everything is painted in ----

// Brightness 0..1 of a palette entry as the eye weighs it.
double tone_of(int index) {
    // The palette is built once, on the first call. The weights sum to 1 and the division by 63
    // matches the largest channel value, so full white gives 1.0.
    static const PaletteBytes p = make_game_palette();
    return (0.2 * p[index * 3] + 0.5 * p[index * 3 + 1] + 0.3 * p[index * 3 + 2]) / 63.0;
}

// The entry of a ramp nearest to brightness `l`: tiles are designed in brightness, so every
// material keeps to its band whatever its ramp.
uint8_t tone(int ramp, int count, double l) {
    // The strict comparison keeps the earlier entry on a tie. A brightness beyond the ramp's span
    // simply ends at its nearest entry, so painters can add and subtract offsets without clamping.
    int best = ramp;
    for (int i = ramp; i < ramp + count; ++i)
        if (std::fabs(tone_of(i) - l) < std::fabs(tone_of(best) - l)) best = i;
    return static_cast<uint8_t>(best);
}

struct Ramp {
    int first, count;
};
constexpr Ramp kSteelRamp{gc::kSteel, 16}, kBrownRamp{gc::kBrown, 16}, kOliveRamp{gc::kOlive, 16},
    kGrassRamp{gc::kGrass, 16}, kGreyRamp{gc::kGrey, 15}, kBlueRamp{gc::kBlue, 16},
    kGoldRamp{gc::kGold, 16};

// ---- floors ----

enum class Kind {
    Concrete,
    Setts,
    Planks,
    Tread,
    Tiles,
    Dirt,
    Grass,
    Carpet,
    Parquet,
    Duckboard,
    Slabs
};

// A run of the floor sheet: six variants and, after them, the same floor with a lamp's fixture.
struct Run {
    Kind kind;
    Ramp ramp;
    double level;  // median brightness: mid-dark, so a lamp has room to lift it
    uint32_t seed;
    bool indoor;  // ceiling lights rather than lamp posts
};
constexpr int kVariants = 6, kRunTiles = kVariants + 1;

// Harbour: quay concrete, setts, pier planks, steel deck, cold-store tiles. Outpost: dirt, grass,
// duckboards, hut boards, bunker concrete. Uptown: asphalt, pavement, office carpet, office tiles,
// parquet, park lawn. Then the loose arenas' stone, moss, rubble and sand.
constexpr Run kRuns[] = {
    {Kind::Concrete, kSteelRamp, 0.31, 11, false}, {Kind::Setts, kSteelRamp, 0.29, 12, false},
    {Kind::Planks, kBrownRamp, 0.30, 13, false},   {Kind::Tread, kSteelRamp, 0.33, 14, true},
    {Kind::Tiles, kSteelRamp, 0.35, 15, true},     {Kind::Dirt, kBrownRamp, 0.30, 21, false},
    {Kind::Grass, kGrassRamp, 0.30, 22, false},    {Kind::Duckboard, kBrownRamp, 0.31, 23, false},
    {Kind::Planks, kBrownRamp, 0.33, 24, true},    {Kind::Concrete, kGreyRamp, 0.29, 25, true},
    {Kind::Concrete, kGreyRamp, 0.25, 31, false},  {Kind::Slabs, kGreyRamp, 0.27, 32, false},
    {Kind::Carpet, kSteelRamp, 0.25, 33, true},    {Kind::Tiles, kGreyRamp, 0.31, 34, true},
    {Kind::Parquet, kBrownRamp, 0.34, 35, true},   {Kind::Grass, kGrassRamp, 0.27, 36, false},
    {Kind::Slabs, kSteelRamp, 0.34, 41, false},    {Kind::Slabs, kOliveRamp, 0.33, 42, false},
    {Kind::Dirt, kSteelRamp, 0.33, 43, false},     {Kind::Dirt, kOliveRamp, 0.32, 44, false},
};
constexpr int kRunCount = static_cast<int>(std::size(kRuns));
// These values index kRuns and feed run_first, so the order must match the table entry for entry;
// run_first also relies on each look's runs being consecutive.
enum RunId {
    kHConcrete,
    kHSetts,
    kHPlanks,
    kHSteel,
    kHTiles,
    kODirt,
    kOGrass,
    kODuckboard,
    kOBoards,
    kOBunker,
    kUAsphalt,
    kUPavement,
    kUCarpet,
    kUTiles,
    kUParquet,
    kULawn,
    kPSlabs,
    kPMoss,
    kPRubble,
    kPSand
};
// Each look's marks follow its runs: lines, drain, grating, oil (and uptown's road paint).
constexpr int kHarbourMarks = 5 * kRunTiles, kOutpostMarks = 10 * kRunTiles + 5,
              kUptownMarks = 16 * kRunTiles + 10;
// With seven tiles to a run the sheet divides into harbour runs 0-34 and marks 35-39, outpost runs
// 40-74 and marks 75-79, uptown runs 80-121 and marks 122-130, and the four loose runs 131-158.
// The sheet has 160 places, so another run does not fit.
constexpr int kPlainRuns = kUptownMarks + 9;

// Skips the marks that sit between the looks: kODirt starts at 35 + 5 = 40, kUCarpet at 75 + 5 + 2
// * 7 = 94 and kPMoss at 131 + 7 = 138. Harbour runs come first and need no offset.
int run_first(int run) {
    if (run < kOBunker + 1 && run >= kODirt) return kHarbourMarks + 5 + (run - kODirt) * kRunTiles;
    if (run >= kUAsphalt && run <= kULawn) return kOutpostMarks + 5 + (run - kUAsphalt) * kRunTiles;
    if (run >= kPSlabs) return kPlainRuns + (run - kPSlabs) * kRunTiles;
    return run * kRunTiles;
}

double fbm20(uint32_t seed, double x, double y) { return tiled_fbm(seed, x, y, 5, 20, 3); }

// The base brightness of a run at a pixel, before the variant's marks.
double floor_base(const Run& r, int x, int y) {
    double n = fbm20(r.seed, x, y) - 0.5, s = art_random(r.seed + 7, x, y);
    double speck = s < 0.04 ? -0.05 : s > 0.97 ? 0.04 : 0;
    switch (r.kind) {
        case Kind::Concrete: return r.level + 0.14 * n + speck;
        case Kind::Dirt: return r.level + 0.2 * n + 1.3 * speck;
        case Kind::Carpet: return r.level + 0.06 * n + 0.03 * (s - 0.5);
        case Kind::Grass: {
            // A lit blade darkens the pixel below it. (y + 19) % 20 is the row above, wrapped, so
            // the top row looks at the bottom row and the pair survives the seam between tiles.
            double blade = s < 0.1                                          ? 0.06
                           : art_random(r.seed + 7, x, (y + 19) % 20) < 0.1 ? -0.05
                                                                            : 0;
            return r.level + 0.14 * n + blade;
        }
        case Kind::Setts: {
            // Stones are 5 pixels square and odd rows shift by 3. The stone number wraps at 20, so
            // a stone cut by the tile's edge keeps one shade: in row 1, x = 18 gives 21 % 20 / 5 =
            // 0, the same stone as x = 0.
            int row = y / 5, lx = (x + (row % 2) * 3) % 5, ly = y % 5;
            int stone = ((x + (row % 2) * 3) % 20) / 5;
            if (lx == 0 || ly == 0) return r.level - 0.08;
            return r.level + 0.01 + 0.05 * (art_random(r.seed, row, stone) - 0.5) + 0.06 * n;
        }
        case Kind::Slabs: {
            // Slabs are 10 pixels square with every other row shifted by half a slab, and the slab
            // number wraps at the tile's edge as the setts' does.
            int row = y / 10, lx = (x + row * 5) % 10, ly = y % 10;
            int slab = ((x + row * 5) % 20) / 10;
            if (lx == 0 || ly == 0) return r.level - 0.07;
            return r.level + 0.01 + 0.04 * (art_random(r.seed, row, slab) - 0.5) + 0.08 * n;
        }
        case Kind::Tiles: {
            int lx = x % 10, ly = y % 10;
            if (lx == 0 || ly == 0) return r.level - 0.07;
            return r.level + 0.01 + (lx == 1 || ly == 1 ? 0.02 : 0) + 0.04 * n;
        }
        case Kind::Tread: {
            // Raised strokes of three pixels alternate between the two diagonals from cell to
            // cell. Four cells fit across a tile, an even number, so the alternation continues
            // into the next tile.
            int cx = x / 5, cy = y / 5, lx = x % 5, ly = y % 5;
            bool up = (cx + cy) % 2 == 0;
            bool ridge =
                up ? (lx == ly && lx >= 1 && lx <= 3) : (lx + ly == 4 && lx >= 1 && lx <= 3);
            return r.level + 0.06 * n + (ridge ? 0.06 : 0);
        }
        default: return r.level + 0.08 * n;
    }
}

// Boards: planks, duckboards and parquet, whose grain runs along them.
double boards_base(const Run& r, int x, int y) {
    // Blocks of 10 pixels change direction like a chessboard. Each holds two strips of five
    // pixels, the fifth being the dark joint.
    if (r.kind == Kind::Parquet) {
        int bx = x / 10, by = y / 10;
        bool vertical = (bx + by) % 2 == 0;
        int along = vertical ? y % 10 : x % 10, across = vertical ? x % 10 : y % 10;
        int strip = across / 5;
        if (across % 5 == 4) return r.level - 0.08;
        return r.level + 0.05 * (art_random(r.seed, bx, by, strip) - 0.5) +
               0.05 * (tiled_noise(r.seed + strip, along, across * 3, 2.5, 20) - 0.5);
    }
    bool duck = r.kind == Kind::Duckboard;
    // Duckboards run down the screen, three pixels of wood and one of gap; planks run across it,
    // four of wood and one of gap. From here on, row is the board's number and l the position
    // across it.
    int row = duck ? x / 4 : y / 5, l = duck ? x % 4 : y % 5;
    int along = duck ? y : x;
    if (l == (duck ? 3 : 4)) return r.level - (duck ? 0.13 : 0.09);  // the gap between boards
    // Staggers the butt joints from plank to plank: rows 0 to 3 break at x = 3, 10, 17 and 4.
    int joint = (row * 7 + 3) % 20;
    if (!duck && along == joint) return r.level - 0.07;
    // The coordinate across the board is stretched, so the noise changes faster across than along
    // and reads as streaks of grain.
    double grain = tiled_noise(r.seed + row, duck ? l * 2.0 : along, duck ? along : l * 1.7, 5, 20);
    return r.level + 0.05 * (art_random(r.seed, row) - 0.5) + 0.06 * (grain - 0.5);
}

// Small, sparse marks of use: a crack, a stain, a few stones or bolts.
void floor_marks(TilePainter& t, const Run& r, int variant) {
    // Variant 0 stays unmarked; paint_mark relies on that for a plain ground under its lines and
    // drains.
    if (variant == 0) return;
    uint32_t vs = art_hash(r.seed, variant);
    int x = 4 + static_cast<int>(art_random(vs, 1) * 11),
        y = 4 + static_cast<int>(art_random(vs, 2) * 11);
    auto dab = [&](int px, int py, double dl) {
        t.put(px, py, tone(r.ramp.first, r.ramp.count, r.level + dl));
    };
    // Variants 1 and 4 get a crack, 2 and 5 loose stones, and 3 a stain. Their places depend only
    // on the run's seed and the variant, so each drawing of the sheet is the same.
    switch (variant % 3) {
        case 1: {  // a short crack or seam
            double a = art_random(vs, 3) * 2 * kPi;
            // Each pixel lies i steps from the starting point along the current heading, and the
            // heading drifts a little every time, which bends the crack. Pixels that leave the
            // tile are dropped by put.
            for (int i = 0; i < 7; ++i) {
                dab(x + static_cast<int>(std::cos(a) * i), y + static_cast<int>(std::sin(a) * i),
                    -0.09);
                a += (art_random(vs, 4, i) - 0.5) * 0.9;
            }
            break;
        }
        case 2:  // a few stones, chips or bolts
            for (int i = 0; i < 3; ++i) {
                int px = 3 + static_cast<int>(art_random(vs, 5, i) * 14),
                    py = 3 + static_cast<int>(art_random(vs, 6, i) * 14);
                // The dark pixel to the lower right is the stone's shadow, in keeping with light
                // from the upper left.
                dab(px, py, 0.07);
                dab(px + 1, py + 1, -0.07);
            }
            break;
        default:  // a faint stain
            // The test keeps an ellipse wider than it is tall: at dy = 2 only dx = 0 passes, since
            // 8 < 9. Leaving out some pixels at random frays it.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (dx * dx + 2 * dy * dy < 9 && art_random(vs, dx + 9, dy + 9) < 0.7)
                        dab(x + dx, y + dy, -0.05);
            break;
    }
}

// A lamp seen from above: a ceiling light indoors (a round lit bowl in its dark rim), a lamp post
// outdoors (its foot and arm dark, the lamp's head lit). Round, unlike the square crates. The level
// light sits on it.
void paint_fixture(TilePainter& t, bool indoor) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double dx = x - 9.5, dy = y - 9.5;
            double d = std::sqrt(dx * dx + dy * dy);
            if (indoor) {
                if (d <= 3.6)
                    t.put(x, y,
                          d <= 2.5 ? tone(kGreyRamp.first, 15, d < 1.2 ? 1.0 : 0.88)
                                   : tone(kSteelRamp.first, 16, 0.14));
                continue;
            }
            // The foot is a disc around (5.5, 14.5), and the arm climbs from it to the right at a
            // slope of 1.1. At x = 9 the arm has reached about y = 10.6, under the head centred on
            // (10.5, 9). The head is painted after the arm and so covers its end.
            double fx = x - 5.5, fy = y - 14.5;
            bool foot = fx * fx + fy * fy <= 2.3;
            bool arm = x >= 5 && x <= 9 && std::abs((14.5 - y) - (x - 5.5) * 1.1) < 0.8;
            if (foot || arm) t.put(x, y, tone(kSteelRamp.first, 16, 0.1));
            double hx = (x - 10.5) / 2.6, hy = (y - 9.0) / 1.9;
            double h = hx * hx + hy * hy;
            if (h <= 1.0)
                t.put(x, y,
                      h < 0.35 ? tone(kGreyRamp.first, 15, 1.0) : tone(kGoldRamp.first, 6, 0.9));
        }
}

void paint_run_tile(TilePainter& t, const Run& r, int k) {
    bool boards = r.kind == Kind::Planks || r.kind == Kind::Duckboard || r.kind == Kind::Parquet;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            t.put(x, y,
                  tone(r.ramp.first, r.ramp.count,
                       boards ? boards_base(r, x, y) : floor_base(r, x, y)));
    if (k < kVariants)
        floor_marks(t, r, k);
    else
        paint_fixture(t, r.indoor);
}

// The marks of a look over the plain variant of its floor run.
void paint_mark(TilePainter& t, const Run& base, FloorMark mark) {
    paint_run_tile(t, base, 0);
    // For the lines, a runs along the stroke and w across it, so one case serves both directions.
    // Drain, grating and oil are not vertical, so there a is x and w is y.
    bool vertical = mark == FloorMark::LineVertical || mark == FloorMark::RoadLineVertical ||
                    mark == FloorMark::CrossingVerticalStreet;
    for (int a = 0; a < 20; ++a)
        for (int w = 0; w < 20; ++w) {
            int x = vertical ? w : a, y = vertical ? a : w;
            double wear = art_random(91 + static_cast<int>(mark), a, w);
            switch (mark) {
                case FloorMark::LineHorizontal:
                case FloorMark::LineVertical:
                    if (w >= 9 && w <= 10 && wear > 0.15)
                        t.put(x, y, tone(kGoldRamp.first, 16, 0.5));
                    break;
                case FloorMark::RoadLineHorizontal:
                case FloorMark::RoadLineVertical:
                    // The dash covers 3 to 16, leaving three bare pixels at either end; tiles laid
                    // in a row show dashes of 14 with gaps of 6. The plain floor line above has no
                    // such limit and runs on unbroken.
                    if (w >= 9 && w <= 10 && a >= 3 && a <= 16 && wear > 0.12)
                        t.put(x, y, tone(kGreyRamp.first, 15, 0.62));
                    break;
                case FloorMark::CrossingHorizontalStreet:
                case FloorMark::CrossingVerticalStreet:
                    if (w % 5 >= 1 && w % 5 <= 3 && wear > 0.12)
                        t.put(y, x, tone(kGreyRamp.first, 15, 0.58));
                    break;
                case FloorMark::Drain:
                case FloorMark::Grating:
                    if (a >= 4 && a <= 15 && w >= 4 && w <= 15) {
                        bool rim = a == 4 || a == 15 || w == 4 || w == 15;
                        // Drain slots are the odd columns inside the rim, 5 to 13, running its
                        // full height. The grating has bars at every third row and column, 6, 9
                        // and 12, with dark openings between them.
                        bool slot =
                            mark == FloorMark::Drain ? a % 2 == 1 : (a % 3 != 0 && w % 3 != 0);
                        t.put(x, y, tone(kSteelRamp.first, 16, rim ? 0.5 : slot ? 0.06 : 0.4));
                    }
                    break;
                case FloorMark::Oil: {
                    // A faint spill, a little darker than the floor: not a hole.
                    double dx = a - 10, dy = w - 10;
                    // Distance is divided by a radius that wavers with the noise, giving an uneven
                    // outline where r reaches 1. The darkening eases from 0.07 in the middle to
                    // 0.04 at that edge.
                    double r =
                        std::sqrt(dx * dx + dy * dy) / (4.5 + 2.5 * tiled_noise(55, a, w, 2.5, 20));
                    if (r < 1)
                        t.put(x, y,
                              tone(base.ramp.first, base.ramp.count, base.level - 0.07 + 0.03 * r));
                    break;
                }
            }
        }
}

struct MarkSlot {
    int first;  // the look's first mark tile
    int base;   // the run its marks are painted on
    int count;
};
// These slots must agree with floor_mark, which hands out the same numbers. Uptown has two: its
// first five marks lie on pavement and the four road marks on asphalt.
constexpr MarkSlot kMarkSlots[] = {{kHarbourMarks, kHConcrete, 5},
                                   {kOutpostMarks, kOBunker, 5},
                                   {kUptownMarks, kUPavement, 5},
                                   {kUptownMarks + 5, kUAsphalt, 4}};

// Runs are tried first, then the mark slots. A number belonging to neither, such as 159, is left
// unpainted.
void paint_floor_tile(TilePainter& t, int n) {
    for (int run = 0; run < kRunCount; ++run) {
        int first = run_first(run);
        if (n >= first && n < first + kRunTiles) return paint_run_tile(t, kRuns[run], n - first);
    }
    for (const MarkSlot& m : kMarkSlots)
        if (n >= m.first && n < m.first + m.count) {
            // A slot of four is recognised as the road marks and its count starts from
            // RoadLineHorizontal: tile 127 gives that mark, while tile 122 gives mark 0. Another
            // slot of four would be taken for road marks too.
            int mark =
                n - m.first + (m.count == 4 ? static_cast<int>(FloorMark::RoadLineHorizontal) : 0);
            return paint_mark(t, kRuns[m.base], static_cast<FloorMark>(mark));
        }
}

// Styles are told apart by their first tile alone, so the number of variants plays no part.
bool is(FloorStyle a, FloorStyle b) { return a.first == b.first; }

// Which run a role wears in a look.
int run_of(TileLook look, FloorStyle role) {
    namespace ft = floor_tiles;
    bool metal = is(role, ft::kMetalTread) || is(role, ft::kMetalPanel) || is(role, ft::kGrating) ||
                 is(role, ft::kMetalHazard);
    bool tiles = is(role, ft::kTiles) || is(role, ft::kTilesChecker) || is(role, ft::kTilesGreen);
    bool wood = is(role, ft::kWood) || is(role, ft::kParquet);
    bool carpet = is(role, ft::kCarpetRed) || is(role, ft::kCarpetPurple);
    bool green = is(role, ft::kGrass) || is(role, ft::kGrassFlowers);
    bool ground = is(role, ft::kDirt) || is(role, ft::kGravel) || is(role, ft::kSand) ||
                  is(role, ft::kRubble) || is(role, ft::kMossyStone) || is(role, ft::kStoneSlabs);
    switch (look) {
        case TileLook::Harbour:
            if (metal) return kHSteel;
            if (tiles) return kHTiles;
            if (wood || carpet) return kHPlanks;
            if (green || ground || is(role, ft::kAsphalt)) return kHSetts;
            return kHConcrete;
        case TileLook::Outpost:
            // Only tread and grating become duckboards here; metal panels and hazard stripes fall
            // through to the bunker concrete, as do tiles.
            if (is(role, ft::kMetalTread) || is(role, ft::kGrating)) return kODuckboard;
            if (wood || carpet) return kOBoards;
            if (green) return kOGrass;
            if (ground) return kODirt;
            return kOBunker;
        case TileLook::Uptown:
            if (is(role, ft::kAsphalt)) return kUAsphalt;
            if (carpet) return kUCarpet;
            if (wood) return kUParquet;
            if (green || is(role, ft::kMossyStone)) return kULawn;
            if (tiles || metal) return kUTiles;
            return kUPavement;
        default:
            // These four must be tested before ground, which includes them and would turn them all
            // into dirt. By the time ground is reached it stands for dirt and gravel.
            if (is(role, ft::kStoneSlabs)) return kPSlabs;
            if (is(role, ft::kMossyStone)) return kPMoss;
            if (is(role, ft::kRubble)) return kPRubble;
            if (is(role, ft::kSand)) return kPSand;
            if (metal) return kHSteel;
            if (tiles) return kUTiles;
            if (carpet) return kUCarpet;
            if (is(role, ft::kParquet)) return kUParquet;
            if (is(role, ft::kWood)) return kHPlanks;
            if (green) return kOGrass;
            if (ground) return kODirt;
            if (is(role, ft::kAsphalt)) return kUAsphalt;
            return kHConcrete;
    }
}

// ---- walls ----

constexpr int kFace = 7;  // rows of the face a tall wall shows toward the bottom of the screen

struct WallRow {
    Ramp ramp;
    double roof;  // the roof's brightness: a band of its own, well above the floors
    bool low;     // shows its top whole, no face
};
// Indexed by the wall row on the sheet, so the order must follow the wall_tiles row constants.
// Roofs lie between 0.53 and 0.6 while the floors' levels stop at 0.35, which keeps walls readable
// against floors; water, at 0.14, is the exception.
constexpr WallRow kWallRows[10] = {
    {kSteelRamp, 0.58, false}, {kBrownRamp, 0.6, true},  {kSteelRamp, 0.56, false},
    {kBlueRamp, 0.14, true},   {kGreyRamp, 0.55, false}, {kOliveRamp, 0.6, false},
    {kBrownRamp, 0.56, true},  {kGreyRamp, 0.56, false}, {kGreyRamp, 0.53, false},
    {kSteelRamp, 0.6, true},
};

// A parked car from above: its windows a band just inside the sides open to the street.
bool car_glass(int open, int x, int y) {
    // Measures the distance to the nearest open side. Sides that join another car tile do not
    // count, so a car spread over several tiles gets glass along its outside only. With just the
    // north side open, rows 3 to 5 are glass; with no side open, d stays 99 and there is none.
    int d = 99;
    if (open & wall_tiles::kOpenNorth) d = std::min(d, y);
    if (open & wall_tiles::kOpenSouth) d = std::min(d, 19 - y);
    if (open & wall_tiles::kOpenWest) d = std::min(d, x);
    if (open & wall_tiles::kOpenEast) d = std::min(d, 19 - x);
    return d >= 3 && d <= 5;
}

// The camouflage net over the outpost's bunker concrete: a diagonal olive mesh.
bool netting(int x, int y) { return (x + y) % 5 == 0 || (x - y + 20) % 5 == 0; }

// The roof's own calm texture: corrugation, ribs, netting, straw, sacks, ripples. No joints in a
// grid: a roof repeats block after block, and a grid of squares reads as floor tiles.
double roof_texture(int row, int x, int y) {
    // Seeding by row gives each material its own noise, and subtracting 0.5 centres it so that it
    // roughens the roof without shifting its brightness band.
    double n = fbm20(500 + row, x, y) - 0.5;
    switch (row) {
        case wall_tiles::kShedRoof: return 0.03 * std::cos(2 * kPi * x / 4.0) + 0.04 * n;
        case wall_tiles::kContainer: return (y % 4 == 0 ? -0.06 : y % 4 == 1 ? 0.03 : 0) + 0.05 * n;
        case wall_tiles::kSteel: return 0.02 * std::cos(2 * kPi * (x + y) / 10.0) + 0.05 * n;
        case wall_tiles::kWaterRow: {
            // The phase grows by one full turn over 20 pixels across and by two over 20 down, so
            // the ripples meet at the tile's edges.
            double wave =
                std::sin(2 * kPi * (x + 2 * y) / 20.0 + 3 * tiled_noise(509, x, y, 5, 20));
            return 0.03 * wave + 0.03 * n;
        }
        case wall_tiles::kBunkerSlab: return netting(x, y) ? -0.04 : 0.04 * n;
        case wall_tiles::kSlabRoof: return 0.05 * n;
        case wall_tiles::kThatch:
            return 0.05 * (tiled_noise(505, x * 0.5, y * 2.0 + x, 2.5, 20) - 0.5) * 2 + 0.03 * n;
        case wall_tiles::kSandbagRow: {
            int course = y / 5, ly = y % 5, lx = (x + (course % 2) * 5) % 10;
            // The product of two half sine waves peaks in the middle of a sack and sinks toward
            // its seams. At ly = 2, lx = 4 it is about 0.99, adding 0.05; in a corner it is about
            // 0.05, taking away as much.
            double bulge = std::sin((ly + 0.5) / 5.0 * kPi) * std::sin((lx + 0.5) / 10.0 * kPi);
            return 0.1 * (bulge - 0.5) + 0.03 * n;
        }
        case wall_tiles::kCarRoof: return (x % 20 == 10 ? -0.05 : 0) + 0.03 * n;
        default: return 0.05 * n;  // the flat roof's gravel
    }
}

// A set bit in open means the wall ends on that side. The branches below are ordered by priority
// and the first match decides: water and car glass before the low outline, and the south face
// before the rims, so that the west rim stops where the face begins.
void paint_wall_tile(TilePainter& t, int row, int open) {
    const WallRow& w = kWallRows[row];
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double l = w.roof + roof_texture(row, x, y);
            Ramp ramp = row == wall_tiles::kBunkerSlab && netting(x, y) ? kOliveRamp : w.ramp;
            bool north = open & wall_tiles::kOpenNorth, east = open & wall_tiles::kOpenEast,
                 south = open & wall_tiles::kOpenSouth, west = open & wall_tiles::kOpenWest;
            if (row == wall_tiles::kWaterRow) {
                // The quay's coping round the basin.
                if ((north && y < 2) || (south && y > 17) || (west && x < 2) || (east && x > 17)) {
                    ramp = kSteelRamp;
                    l = 0.66;
                }
            } else if (row == wall_tiles::kCarRoof && car_glass(open, x, y)) {
                l = 0.16;  // the windows round a car's roof
            } else if (w.low) {
                // A dark outline where it stands on the floor, its top edge lit toward the light.
                if ((north && y == 0) || (south && y == 19) || (west && x == 0) ||
                    (east && x == 19))
                    l = 0.08;
                else if ((north && y == 1) || (west && x == 1))
                    l += 0.1;
                else if ((south && y == 18) || (east && x == 18))
                    l -= 0.08;
            } else if (south && y >= 20 - kFace) {
                // The face toward the bottom of the screen, darker than the roof, in courses, its
                // foot darkest.
                int up = y - (20 - kFace);
                // Replaces the roof texture on rows 13 to 19. For a roof of 0.58 the top row is
                // 0.57, the courses 0.45, the joints at rows 15 and 18 0.41, and the foot 0.1.
                l = y == 19 ? 0.1 : w.roof - 0.13 + (up == 0 ? 0.12 : 0) - (up % 3 == 2 ? 0.04 : 0);
                if (row == wall_tiles::kFlatRoof) ramp = kBrownRamp;  // the building's brick front
            } else if ((north && y == 0) || (west && x == 0)) {
                l = 0.84;  // the rim the light catches
            } else if ((north && y == 1) || (west && x == 1) || (east && x == 19)) {
                // Taking the maximum only ever lightens, so a bright spot of the roof texture is
                // kept.
                l = std::max(l, 0.74);
            } else if (row == wall_tiles::kFlatRoof &&
                       ((north && y < 3) || (west && x < 3) || (east && x > 16))) {
                l = 0.5;  // the parapet's brick behind its coping
                ramp = kBrownRamp;
            }
            t.put(x, y, tone(ramp.first, ramp.count, l));
        }
}

// ---- shadows ----

struct Walls {
    bool west, north, north_west;
};

// Is (x, y) of the floor block in the shadow cast toward the south-east by `length` pixels?
bool in_cast_shadow(const Walls& w, double x, double y, double length) {
    // The soft edge also asks about points beyond the tile. Those inside a neighbouring wall count
    // as shaded, or the shadow would grow pale right where it touches the wall.
    if (x < 0 && y >= 0 && w.west) return true;
    if (y < 0 && x >= 0 && w.north) return true;
    if (x < 0 && y < 0 && (w.north_west || (w.west && w.north))) return true;
    if (x < 0 || y < 0) return false;
    // A wall that ends at this tile's top casts a slanted shadow: with length 7 it reaches 3
    // pixels at y = 3 and the full 7 from y = 7 down. When the wall continues to the north-west,
    // the strip tested further down has its full width from the top.
    if (w.west && x < std::min(y, length)) return true;
    if (w.north && y < std::min(x, length)) return true;
    if (w.north_west && std::max(x, y) < length) return true;
    if (w.west && w.north_west && x < length) return true;
    if (w.north && w.north_west && y < length) return true;
    if (w.west && w.north && (x < length || y < length)) return true;
    return false;
}

void paint_cast_shadow(TilePainter& t, const Walls& w, double length, int strength) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // A soft edge: the share of nearby points in shadow.
            int hits = 0, total = 0;
            for (int sy = -2; sy <= 2; ++sy)
                for (int sx = -2; sx <= 2; ++sx) {
                    ++total;
                    if (in_cast_shadow(w, x + 0.5 + sx * 0.9, y + 0.5 + sy * 0.9, length)) ++hits;
                }
            // The shadow lightens away from the walls, by up to 35 percent. With length 7 and
            // strength 9, a fully covered pixel has level 9 at the wall, and 9 * 0.85 = 7.65,
            // rounded to 8, where the smaller coordinate is 3.
            double fade = 1.0 - 0.35 * std::min(1.0, std::min(x, y) / length);
            int level = static_cast<int>(std::lround(strength * fade * hits / total));
            t.put(x, y, static_cast<uint8_t>(std::clamp(level, 0, 15)));
        }
}

void paint_blob(TilePainter& t, double rx, double ry, int strength) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double dx = (x + 0.5 - 10) / rx, dy = (y + 0.5 - 10) / ry;
            // Darkness falls smoothly from the centre to nothing at the ellipse's rim. Radii under
            // 10 keep the whole blob inside the tile, so it is not cut off at an edge.
            double r2 = dx * dx + dy * dy;
            int level =
                r2 < 1 ? static_cast<int>(std::lround(strength * std::pow(1 - r2, 1.2))) : 0;
            t.put(x, y, static_cast<uint8_t>(level));
        }
}

}  // namespace

FloorStyle episode_floor(TileLook look, FloorStyle role) {
    namespace ft = floor_tiles;
    // A role of one tile may be a painted mark, which must stay that exact mark instead of
    // becoming a random variant. A single tile missing from the table is treated like any other
    // role below.
    if (role.count == 1) {
        const std::pair<int, FloorMark> marks[] = {
            {ft::kConcreteLineHorizontal, FloorMark::LineHorizontal},
            {ft::kConcreteLineVertical, FloorMark::LineVertical},
            {ft::kConcreteDrain, FloorMark::Drain},
            {ft::kConcreteOil, FloorMark::Oil},
            {ft::kRoadLineHorizontal, FloorMark::RoadLineHorizontal},
            {ft::kRoadLineVertical, FloorMark::RoadLineVertical},
            {ft::kCrossingHorizontalStreet, FloorMark::CrossingHorizontalStreet},
            {ft::kCrossingVerticalStreet, FloorMark::CrossingVerticalStreet}};
        for (auto [id, mark] : marks)
            if (role.first == id) return {floor_mark(look, mark), 1};
    }
    return {run_first(run_of(look, role)), kVariants};
}

// The lamp's fixture is the seventh tile of a run, directly after the six variants, so it matches
// the floor around it.
int lamp_floor(TileLook look, FloorStyle role) { return run_first(run_of(look, role)) + kVariants; }

int floor_mark(TileLook look, FloorMark mark) {
    int m = static_cast<int>(mark);
    // Road marks exist once, after uptown's five ordinary marks, and all looks share them:
    // RoadLineHorizontal is 122 + 5 = 127 whatever the look.
    if (m >= static_cast<int>(FloorMark::RoadLineHorizontal))
        return kUptownMarks + 5 + m - static_cast<int>(FloorMark::RoadLineHorizontal);
    switch (look) {
        case TileLook::Outpost: return kOutpostMarks + m;
        case TileLook::Uptown: return kUptownMarks + m;
        default: return kHarbourMarks + m;
    }
}

int episode_wall_row(TileLook look, int role) {
    namespace wt = wall_tiles;
    if (role == wt::kWater) return wt::kWaterRow;
    switch (look) {
        case TileLook::Harbour:
            if (role == wt::kMetal) return wt::kSteel;
            if (role == wt::kMetalRusty || role == wt::kWood || role == wt::kSandbags)
                return wt::kContainer;
            return wt::kShedRoof;
        case TileLook::Outpost:
            if (role == wt::kWood) return wt::kThatch;
            if (role == wt::kSandbags) return wt::kSandbagRow;
            return wt::kBunkerSlab;
        case TileLook::Uptown:
            if (role == wt::kMetal || role == wt::kMetalRusty || role == wt::kSandbags)
                return wt::kCarRoof;
            if (role == wt::kBrickDark || role == wt::kConcrete) return wt::kSlabRoof;
            return wt::kFlatRoof;
        default: {
            // Indexed directly by role, which therefore has to lie in 0 to 8; water has already
            // returned above. Two roles share the bunker slab.
            const int plain[9] = {wt::kFlatRoof,   wt::kShedRoof,   wt::kSteel,
                                  wt::kThatch,     wt::kBunkerSlab, wt::kSlabRoof,
                                  wt::kBunkerSlab, wt::kContainer,  wt::kSandbagRow};
            return plain[role];
        }
    }
}

// Picks the shadow tile for a floor cell from the three neighbours that can darken it when light
// comes from the north-west. Returns -1 when none of them is a wall, and callers must check for
// that before using it as an index.
int shadow_tiles::for_neighbours(bool wall_west, bool wall_north, bool wall_north_west, bool tall) {
    int base = tall ? kLong : 0;
    int tile;
    if (wall_west && wall_north)
        tile = kNorthWest;
    else if (wall_west)
        tile = wall_north_west ? kWest : kWestOnly;
    else if (wall_north)
        tile = wall_north_west ? kNorth : kNorthOnly;
    else if (wall_north_west)
        tile = kCorner;
    else
        return -1;
    static_assert(kLongWest - kLong == kWest && kLongNorth - kLong == kNorth &&
                  kLongNorthWest - kLong == kNorthWest);
    // The long tiles have no counterpart to the blob at place 3, so kinds beyond it move down by
    // one. make_shadow_sheet makes the same shift when it paints them.
    if (tall) return tile < 3 ? base + tile : base + tile - 1;
    return tile;
}

Canvas make_floor_sheet() {
    Canvas sheet(320, 200);
    for (int n = 0; n < 160; ++n) {
        TilePainter t{sheet, (n % 16) * 20, (n / 16) * 20};
        paint_floor_tile(t, n);
    }
    return sheet;
}

Canvas make_wall_sheet() {
    Canvas sheet(320, 200);
    for (int n = 0; n < 160; ++n) {
        TilePainter t{sheet, (n % 16) * 20, (n / 16) * 20};
        // The column is the open-side mask itself, so a wall's tile number is its row times 16
        // plus its mask; all 16 combinations are painted for each of the ten rows.
        paint_wall_tile(t, n / 16, n % 16);
    }
    return sheet;
}

Canvas make_shadow_sheet() {
    Canvas sheet(320, 20);
    // The order must match the shadow_tiles constants that for_neighbours returns. Entry 3 is
    // skipped because that tile holds a round blob.
    const Walls kinds[7] = {{true, false, true},  {false, true, true},  {true, true, true},  {},
                            {true, false, false}, {false, true, false}, {false, false, true}};
    for (int i = 0; i < 7; ++i) {
        if (i == 3) continue;
        TilePainter shortt{sheet, i * 20, 0};
        paint_cast_shadow(shortt, kinds[i], 7, 9);
        // Long shadows follow from tile 8 without a gap: kinds 0 to 2 go to 8, 9 and 10, and kinds
        // 4 to 6 to 11, 12 and 13.
        int long_index = i < 3 ? 8 + i : 8 + i - 1;
        TilePainter longt{sheet, long_index * 20, 0};
        paint_cast_shadow(longt, kinds[i], 12, 10);
    }
    TilePainter blob_tile{sheet, 3 * 20, 0};
    paint_blob(blob_tile, 8.5, 6.5, 7);
    TilePainter big_blob{sheet, 7 * 20, 0};
    paint_blob(big_blob, 9.8, 8.5, 8);
    // Tile 15 is a flat shade, the same level over the whole cell.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) sheet.put(15 * 20 + x, y, 5);
    return sheet;
}
