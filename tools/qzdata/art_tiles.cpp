/*
 * Paints the floor, wall and shadow sheets, all made of tiles of 20 × 20 pixels. The sheet makers
 * set a TilePainter on one tile at a time and pass it to a painter; the tile's place in the sheet
 * decides the floor style and variant, the wall material and its open sides, or the shape of a
 * shadow. Floors and walls hold palette colours, while the shadow sheet holds darkness levels.
 * Base textures come from seeds fixed per style, so that tiles of one style continue each other,
 * and the marks of a variant draw on a separate hash that leaves the base alone.
 */
#include "tools/qzdata/art_tiles.h"

#include <algorithm>
#include <cmath>

#include "tools/qzdata/palettes.h"

namespace {

namespace gc = game_colours;
constexpr double kPi = 3.14159265358979323846;

// Local tile coordinates and the texture helpers every style paints with. All base textures repeat
// every 20 pixels; variant details stay inside the tile so variants of a style join each other.
struct TilePainter {
    // The sheet is only borrowed and has to outlive the painter; ox and oy are the tile's top left
    // corner on it.
    Canvas& sheet;
    int ox, oy;
    void put(int x, int y, uint8_t v) {
        // Pixels outside the tile are dropped, so a mark running over the edge cannot spill into
        // the next tile of the sheet. get has no such test, and its callers stay inside the tile
        // themselves.
        if (x >= 0 && y >= 0 && x < 20 && y < 20) sheet.put(ox + x, oy + y, v);
    }
    uint8_t get(int x, int y) const { return sheet.get(ox + x, oy + y); }
};

// Noise that repeats after 20 pixels, which makes opposite edges of a tile fit. Painters mostly
// subtract 0.5 to get a swing around their base level.
double fbm20(uint32_t seed, double x, double y) { return tiled_fbm(seed, x, y, 5, 20, 3); }

uint8_t steel(double b) { return ramp_colour(gc::kSteel, 16, b); }

// A wandering crack from a point inside the tile, drawn darker with a lit lower edge.
void crack(TilePainter& t, uint32_t seed, int first_shade, int last_shade) {
    // The shades are ready palette indices, not brightness values: last_shade draws the crack and
    // first_shade the lighter pixel under it, so callers must pick both from the ramp of their
    // tile.
    double x = 5 + 10 * art_random(seed, 1), y = 5 + 10 * art_random(seed, 2);
    double a = art_random(seed, 3) * 2 * kPi;
    int length = 8 + static_cast<int>(art_random(seed, 4) * 8);
    for (int i = 0; i < length; ++i) {
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        // The walk may leave this square and come back, but it paints nothing in the outer two
        // pixels, so a crack is never cut off at a tile's edge.
        if (ix >= 2 && ix <= 17 && iy >= 2 && iy <= 17) {
            t.put(ix, iy, static_cast<uint8_t>(last_shade));
            if (iy + 1 <= 17 && art_random(seed, 9, i) < 0.5)
                t.put(ix, iy + 1, static_cast<uint8_t>(first_shade));
        }
        // Each step is one pixel long and bends the direction a little, which gives a wandering
        // line instead of scattered dots.
        a += (art_random(seed, 5, i) - 0.5) * 1.2;
        x += std::cos(a);
        y += std::sin(a);
    }
}

// A soft irregular blob inside the tile: calls paint(x, y, strength 0..1).
template <typename Paint>
void blob(uint32_t seed, double cx, double cy, double radius, Paint paint) {
    // The outermost ring of pixels is left out so that the tile still joins its neighbours.
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 19; ++x) {
            double dx = x - cx, dy = y - cy;
            double wobble = 0.75 + 0.5 * tiled_noise(seed, x, y, 2.5, 20);
            // The noise stretches or shrinks the radius from place to place. With a radius of 4
            // and a wobble of 1, a pixel 3 away from the centre gets strength 0.25.
            double r = std::sqrt(dx * dx + dy * dy) / (radius * wobble);
            if (r < 1) paint(x, y, 1 - r);
        }
}

void paint_concrete(TilePainter& t, int variant, double base_level, uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double b = base_level + 0.22 * (fbm20(seed, x, y) - 0.5);
            // The shifted seed makes the grains independent of the soft noise beneath them: a few
            // dark ones below 0.05, a few light ones above 0.96.
            double s = art_random(seed + 7, x, y);
            if (s < 0.05)
                b -= 0.1;
            else if (s > 0.96)
                b += 0.07;
            t.put(x, y, steel(b));
        }
    // Variant 0 is the bare texture. Other painters use it as a ground for lines, drains and oil.
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    // One to three pits: variant 5 gives 1 + 5 % 3 = 3. The light pixel at the lower right is the
    // far rim catching light from the upper left.
    int pits = 1 + variant % 3;
    for (int i = 0; i < pits; ++i) {
        int x = 3 + static_cast<int>(art_random(vs, i, 1) * 14),
            y = 3 + static_cast<int>(art_random(vs, i, 2) * 14);
        t.put(x, y, steel(base_level - 0.25));
        t.put(x + 1, y + 1, steel(base_level + 0.12));
    }
    if (variant % 2 == 1)
        blob(vs, 6 + art_random(vs, 5) * 8, 6 + art_random(vs, 6) * 8, 4 + art_random(vs, 7) * 3,
             [&](int x, int y, double s) {
                 // Moves the pixel to the next, darker index instead of setting a colour, so the
                 // grain shows through the stain; the cap stops it at index 31.
                 if (s > 0.2) t.put(x, y, static_cast<uint8_t>(std::min(31, t.get(x, y) + 1)));
             });
}

void paint_ceramic(TilePainter& t, int variant, int ramp, int count, double face, bool checker,
                   uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Four squares of 10 pixels to a tile. Two per side is an even number, so the checker
            // pattern carries on across tile edges.
            int lx = x % 10, ly = y % 10;
            double f = face;
            if (checker && ((x / 10 + y / 10) % 2)) f = 0.12;
            double b;
            // The joint takes the first row and column of each square. In the checker pattern its
            // 0.35 lies between the dark squares at 0.12 and the light ones, so it shows against
            // both.
            if (lx == 0 || ly == 0)
                b = checker ? 0.35 : face - 0.35;
            else {
                b = f + 0.04 * (fbm20(seed, x, y) - 0.5);
                // A light upper left edge and a dark lower right one make the square look raised.
                // Where they meet in a corner the two changes cancel out.
                if (lx == 1 || ly == 1) b += 0.08;
                if (lx == 9 || ly == 9) b -= 0.08;
            }
            t.put(x, y, ramp_colour(ramp, count, b));
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    // Variants go in threes: 1, 4, 7 are cracked, 2, 5, 8 stained, and 3, 6, 9 stay plain.
    if (variant % 3 == 1) crack(t, vs, ramp + count / 3, ramp + count - 2);
    if (variant % 3 == 2)
        blob(vs, 5 + art_random(vs, 1) * 10, 5 + art_random(vs, 2) * 10, 3.5,
             [&](int x, int y, double s) {
                 // The stain leaves the joints out and darkens by two shades, held at the last
                 // index of the ramp.
                 if (s > 0.3 && x % 10 && y % 10)
                     t.put(x, y, static_cast<uint8_t>(std::min(ramp + count - 1, t.get(x, y) + 2)));
             });
}

void paint_tread(TilePainter& t, int variant, double level, uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double b = level + 0.1 * (fbm20(seed, x, y) - 0.5);
            // Cells of 5 pixels, four to a side, so the alternation of the lozenges goes on into
            // the next tile. The second test of each pair puts a dark pixel just right of the
            // raised line as its shadow.
            int cx = x / 5, cy = y / 5, lx = x % 5, ly = y % 5;
            bool up = (cx + cy) % 2 == 0;
            // Raised lozenges alternating direction, as on a steel tread plate.
            if (up ? (lx == ly && lx >= 1 && lx <= 3) : (lx + ly == 4 && lx >= 1 && lx <= 3))
                b += 0.22;
            else if (up ? (lx == ly + 1 && lx >= 2) : (lx + ly == 5 && lx >= 2 && lx <= 4))
                b -= 0.18;
            t.put(x, y, steel(b));
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    // Only a few variants carry marks, so a large floor does not repeat them block after block.
    if (variant == 4)
        blob(vs, 5 + art_random(vs, 1) * 10, 5 + art_random(vs, 2) * 10, 3,
             [&](int x, int y, double s) {
                 // The random test breaks the rust patch into specks. Variant 4 has to be asked
                 // for first, since 4 % 3 is also 1 and would otherwise get a scratch.
                 if (s > 0.45 && art_random(vs, x, y) < 0.6)
                     t.put(x, y, ramp_colour(gc::kBrown, 16, 0.3 + 0.15 * s));
             });
    else if (variant % 3 == 1)
        for (int i = 0; i < 6; ++i) t.put(5 + i, 5 + variant + i / 3, steel(level + 0.2));
}

void paint_panel(TilePainter& t, int variant, double level, uint32_t seed, bool rusty) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double b = level + 0.12 * (fbm20(seed, x, y) - 0.5);
            // The dark seam lies on the first row and column only, so panels side by side share
            // one seam and not a double one.
            if (x == 0 || y == 0)
                b = level - 0.3;
            else if (x == 1 || y == 1)
                b += 0.15;
            else if (x == 19 || y == 19)
                b -= 0.1;
            uint8_t c = steel(b);
            // The rust takes over the brightness of the steel below it, so seams and bevels remain
            // visible through it.
            if (rusty && tiled_fbm(seed + 3, x, y, 5, 20, 3) > 0.62)
                c = ramp_colour(gc::kBrown, 16, b - 0.05);
            t.put(x, y, c);
        }
    // Four rivets, each a bright head with a dark pixel to the lower right, placed clear of the
    // seams.
    for (int ry : {4, 15})
        for (int rx : {4, 15}) {
            t.put(rx, ry, steel(level + 0.35));
            t.put(rx + 1, ry + 1, steel(level - 0.3));
            t.put(rx + 1, ry, steel(level));
        }
    // Variants carry small marks of use: a scratch, a dent, a scuffed patch.
    uint32_t vs = art_hash(seed, variant);
    int x0 = 6 + static_cast<int>(art_random(vs, 1) * 7),
        y0 = 6 + static_cast<int>(art_random(vs, 2) * 7);
    if (variant % 3 == 1) {
        int dir = art_random(vs, 3) < 0.5 ? 1 : -1;
        // Integer division makes shallow steps: with dir = 1 the five pixels lie 0, 0, 1, 1 and 2
        // rows below the start.
        for (int i = 0; i < 5; ++i) t.put(x0 + i, y0 + dir * (i / 2), steel(level + 0.28));
    } else if (variant % 3 == 2) {
        // Dark at the upper left and bright at the lower right is the reverse of a rivet, so it
        // reads as a hollow.
        t.put(x0, y0, steel(level - 0.3));
        t.put(x0 + 1, y0, steel(level - 0.2));
        t.put(x0, y0 + 1, steel(level - 0.2));
        t.put(x0 + 1, y0 + 1, steel(level + 0.25));
    } else if (variant > 0) {
        blob(vs, x0, y0, 3, [&](int x, int y, double strength) {
            if (strength > 0.3 && art_random(vs, x, y) < 0.5) t.put(x, y, steel(level - 0.1));
        });
    }
}

void paint_hazard(TilePainter& t, int variant, uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double wear = fbm20(seed, x, y);
            // Diagonal stripes that repeat every 10 pixels. As 20 is a multiple of that, they run
            // on unbroken into the tiles around.
            bool stripe = ((x + y) / 5) % 2 == 0;
            uint8_t c = stripe ? ramp_colour(gc::kGold, 16, 0.62 + 0.2 * (wear - 0.5))
                               : steel(0.15 + 0.1 * wear);
            // The threshold grows with the variant, so higher ones look more worn: variant 3 shows
            // bare steel where the random value is below 0.18.
            if (variant > 0 && art_random(seed + variant, x, y) < 0.06 * variant) c = steel(0.45);
            t.put(x, y, c);
        }
}

void paint_grating(TilePainter& t, int variant, uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Each cell of 5 pixels has a bright upright bar, its shaded side and a thinner cross
            // bar; the rest is the dark opening. The upright bar is tested first, so it passes
            // over the cross bars.
            int lx = x % 5, ly = y % 5;
            double b;
            if (lx == 0)
                b = 0.62 + 0.08 * (fbm20(seed, x, y) - 0.5);
            else if (lx == 1)
                b = 0.42;
            else if (ly == 0)
                b = 0.5;
            else
                b = 0.05 + 0.06 * tiled_noise(seed, x, y, 5, 20);
            t.put(x, y, steel(b));
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    for (int i = 0; i < variant % 4 + 1; ++i) {
        int x = 3 + static_cast<int>(art_random(vs, i) * 13),
            y = 3 + static_cast<int>(art_random(vs, i, 1) * 13);
        // Rust that would fall on an upright bar or its side is skipped, so a tile may have fewer
        // specks than the loop has turns.
        if (x % 5 > 1) t.put(x, y, ramp_colour(gc::kBrown, 16, 0.4));
    }
}

void paint_dirt(TilePainter& t, int variant, uint32_t seed, int ramp, double level, bool gravel) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double b = level + 0.3 * (fbm20(seed, x, y) - 0.5);
            double s = art_random(seed + 5, x, y);
            if (s < 0.08)
                b -= 0.12;
            else if (s > 0.93)
                b += 0.1;
            if (gravel) {
                // Gravel adds a coarser noise whose high parts become light stones and low parts
                // dark gaps; values from 0.3 to 0.6 leave the ground as it is.
                double n = tiled_noise(seed + 9, x, y, 2.5, 20);
                b += (n > 0.6 ? 0.18 : n < 0.3 ? -0.15 : 0);
            }
            t.put(x, y, ramp_colour(ramp, 16, b));
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    int stones = variant % 3 + 1;
    for (int i = 0; i < stones; ++i) {
        int x = 3 + static_cast<int>(art_random(vs, i) * 13),
            y = 3 + static_cast<int>(art_random(vs, i, 1) * 13);
        // A stone of 2 × 2 pixels, brightest at the upper left and darkest at the lower right, in
        // keeping with the light elsewhere on the tiles.
        t.put(x, y, steel(0.62));
        t.put(x + 1, y, steel(0.5));
        t.put(x, y + 1, steel(0.42));
        t.put(x + 1, y + 1, steel(0.3));
    }
}

void paint_grass(TilePainter& t, int variant, uint32_t seed, bool flowers) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double b = 0.3 + 0.3 * (fbm20(seed, x, y) - 0.5);
            double s = art_random(seed + 1, x, y);
            // Blades: a bright tip over a dark root.
            if (s < 0.12)
                b += 0.22;
            else if (art_random(seed + 1, x, (y + 19) % 20) < 0.12)
                b -= 0.2;
            t.put(x, y, ramp_colour(gc::kGrass, 16, b));
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    if (flowers) {
        int colours[3] = {gc::kGold + 1, gc::kGrey, gc::kPurple + 2};
        // Colours go round in turn: variant 4 has four flowers, starting with kGrey, then kPurple,
        // kGold and kGrey again. The two further pixels are darker shades of the same colour.
        for (int i = 0; i < 3 + variant % 3; ++i) {
            int x = 2 + static_cast<int>(art_random(vs, i) * 16),
                y = 2 + static_cast<int>(art_random(vs, i, 1) * 16);
            int c = colours[(variant + i) % 3];
            t.put(x, y, static_cast<uint8_t>(c));
            t.put(x + 1, y, static_cast<uint8_t>(c + 3));
            t.put(x, y + 1, static_cast<uint8_t>(c + 4));
        }
    } else if (variant == 3 || variant == 8) {
        blob(vs, 6 + art_random(vs, 1) * 8, 6 + art_random(vs, 2) * 8, 3.5,
             [&](int x, int y, double s) {
                 if (s > 0.3 && art_random(vs, x, y) < 0.7)
                     t.put(x, y, ramp_colour(gc::kBrown, 16, 0.3 + 0.15 * art_random(vs, x, y)));
             });
    } else {
        // Small tufts: a bright tip, a darker middle and a still darker foot one pixel to the
        // left.
        for (int i = 0; i < 4; ++i) {
            int x = 3 + static_cast<int>(art_random(vs, i) * 14),
                y = 4 + static_cast<int>(art_random(vs, i, 1) * 12);
            t.put(x, y, ramp_colour(gc::kGrass, 16, 0.75));
            t.put(x, y + 1, ramp_colour(gc::kGrass, 16, 0.55));
            t.put(x - 1, y + 2, ramp_colour(gc::kGrass, 16, 0.4));
        }
    }
}

void paint_carpet(TilePainter& t, int variant, uint32_t seed, int ramp, int first, int count,
                  bool diamonds) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            double b =
                0.45 + 0.12 * (fbm20(seed, x, y) - 0.5) + 0.08 * (art_random(seed, x, y) - 0.5);
            // The pattern is centred on pixel (10, 10). dx + dy == 7 draws a diamond and the
            // larger of the two being 6 draws a square.
            int dx = std::abs(x - 10), dy = std::abs(y - 10);
            uint8_t c = ramp_colour(ramp + first, count, b);
            bool ornament =
                diamonds ? (dx + dy == 7 || (dx + dy <= 1))
                         : ((dx == 6 && dy <= 6) || (dy == 6 && dx <= 6) || (dx == dy && dx <= 2));
            if (ornament) c = ramp_colour(gc::kGold, 16, 0.45 + 0.1 * art_random(seed + 3, x, y));
            // A dark line just inside the gold one, at 6 for the diamond and 5 for the square,
            // sets the ornament off from the pile.
            if ((diamonds && dx + dy == 6) ||
                (!diamonds && (dx == 5 || dy == 5) && std::max(dx, dy) == 5))
                c = ramp_colour(ramp + first, count, 0.15);
            t.put(x, y, c);
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    blob(vs, 5 + art_random(vs, 1) * 10, 5 + art_random(vs, 2) * 10, 2.5 + variant % 3,
         [&](int x, int y, double s) {
             if (s > 0.3) {
                 int v = t.get(x, y);
                 // Only indices of the carpet's own ramp are darkened. Leaving out its last one
                 // keeps the result inside the ramp, and gold pixels stay as they are.
                 if (v >= ramp && v < ramp + 15) t.put(x, y, static_cast<uint8_t>(v + 1));
             }
         });
}

void paint_planks(TilePainter& t, int variant, uint32_t seed) {
    for (int y = 0; y < 20; ++y) {
        int row = y / 5, ly = y % 5;
        // Staggers the end joints of the four planks: they fall at x = 3, 10, 17 and, as 24 wraps
        // around, 4.
        int joint = (row * 7 + 3) % 20;
        double tone = 0.42 + 0.22 * art_random(seed, row);
        for (int x = 0; x < 20; ++x) {
            // The noise runs faster across a plank than along it, so the grain looks drawn out
            // lengthwise. The row in the seed gives each plank its own grain.
            double grain = 0.7 * tiled_noise(seed + row, x, ly * 1.7, 5, 20) +
                           0.3 * tiled_noise(seed + 40 + row, x, ly, 2.5, 20);
            double b = tone + 0.2 * (grain - 0.5);
            // The dark gap is the last row of each plank, so the joint test leaves it out to keep
            // the gap even.
            if (ly == 4)
                b = 0.1;
            else if (ly == 0)
                b += 0.08;
            if (x == joint && ly != 4) b = 0.14;
            t.put(x, y, ramp_colour(gc::kBrown, 16, b));
        }
    }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    int kx = 3 + static_cast<int>(art_random(vs, 1) * 13),
        ky = (static_cast<int>(art_random(vs, 2) * 4)) * 5 + 2;
    t.put(kx, ky, ramp_colour(gc::kBrown, 16, 0.15));
    t.put(kx + 1, ky, ramp_colour(gc::kBrown, 16, 0.25));
    t.put(kx - 1, ky, ramp_colour(gc::kBrown, 16, 0.3));
    if (variant % 3 == 0) crack(t, vs, gc::kBrown + 6, gc::kBrown + 14);
}

void paint_parquet(TilePainter& t, int variant, uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            int bx = x / 10, by = y / 10;
            // Blocks of 10 pixels take turns in direction. Swapping along and across lets the same
            // strip and grain code serve both.
            bool vertical = (bx + by) % 2 == 0;
            int along = vertical ? y % 10 : x % 10, across = vertical ? x % 10 : y % 10;
            int strip = across / 5;
            // Each of the two strips in a block has its own tone. The factor of 3 makes the grain
            // finer across the strip than along it.
            double b = 0.5 + 0.16 * art_random(seed, bx, by, strip) +
                       0.12 * (tiled_noise(seed + strip, along, across * 3, 2.5, 20) - 0.5);
            if (across % 5 == 4) b = 0.18;
            if (along == 9 && !vertical) b -= 0.05;
            t.put(x, y, ramp_colour(gc::kBrown, 16, b));
        }
    // The patch moves from the lower left to the upper right with rising variant: variant 3
    // centres it at (9, 9).
    if (variant > 0)
        blob(art_hash(seed, variant), 6 + variant, 12 - variant, 3, [&](int x, int y, double s) {
            if (s > 0.4)
                t.put(x, y, static_cast<uint8_t>(std::min(gc::kBrown + 15, t.get(x, y) + 1)));
        });
}

void paint_sand(TilePainter& t, int variant, uint32_t seed) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The ripple repeats after 20 pixels in x and after 10 in y, so the slanting waves
            // meet at tile edges.
            double b = 0.66 + 0.1 * (fbm20(seed, x, y) - 0.5) +
                       0.06 * std::sin(2 * kPi * (x + 2 * y) / 20.0);
            if (art_random(seed, x, y) < 0.05) b -= 0.1;
            t.put(x, y, ramp_colour(gc::kOlive, 16, b));
        }
    if (variant == 0) return;
    uint32_t vs = art_hash(seed, variant);
    for (int i = 0; i < variant % 3 + 1; ++i) {
        int x = 3 + static_cast<int>(art_random(vs, i) * 13),
            y = 3 + static_cast<int>(art_random(vs, i, 1) * 13);
        // A pebble is one lit pixel with its shadow to the right.
        t.put(x, y, ramp_colour(gc::kBrown, 16, 0.5));
        t.put(x + 1, y, ramp_colour(gc::kBrown, 16, 0.3));
    }
}

void paint_slabs(TilePainter& t, int variant, uint32_t seed, bool moss) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            int row = y / 10;
            // The second course is shifted by half a slab. The remainder by 20 gives a slab that
            // crosses the tile's edge one number: in the lower course x = 0 and x = 15 both belong
            // to slab 0 and get the same tone.
            int sx = (x + row * 5) % 10, sy = y % 10;
            int slab = ((x + row * 5) % 20) / 10;
            double b = 0.5 + 0.1 * art_random(seed, row, slab) + 0.12 * (fbm20(seed, x, y) - 0.5);
            bool joint = sx == 0 || sy == 0;
            if (joint)
                b = 0.2;
            else if (sx == 1 || sy == 1)
                b += 0.1;
            uint8_t c = steel(b);
            // Moss is confined to the joints and the pixels next to them, and the noise decides
            // which stretches it covers.
            if (moss && (joint || sx == 9 || sy == 9) && tiled_fbm(seed + 4, x, y, 5, 20, 2) > 0.45)
                c = ramp_colour(gc::kGrass, 16, 0.3 + 0.2 * art_random(seed, x, y));
            t.put(x, y, c);
        }
    if (variant > 0) crack(t, art_hash(seed, variant), gc::kSteel + 6, gc::kSteel + 14);
}

// Worn white paint on asphalt: a dash along the middle of the tile, or the stripes of a
// crossing, in the bright end of the grey ramp so it reads at night.
void paint_road_marking(TilePainter& t, int n) {
    namespace ft = floor_tiles;
    // The same level and seed as plain asphalt, so a marked tile shows no border against the road
    // around it.
    paint_concrete(t, 0, 0.25, 92);
    bool across = n == ft::kRoadLineVertical || n == ft::kCrossingVerticalStreet;
    for (int a = 0; a < 20; ++a)
        for (int w = 0; w < 20; ++w) {
            // Here a runs along the marking and w across it. The comparison needs the two line
            // tiles to be numbered before the crossings. A dash is 2 wide and 14 long, leaving
            // gaps of 6 between tiles in a row; crossing stripes are 3 wide with 2 between, and
            // run the full tile.
            bool paint = n <= ft::kRoadLineVertical ? w >= 9 && w <= 10 && a >= 3 && a <= 16
                                                    : w % 5 >= 1 && w % 5 <= 3;
            double wear = art_random(93, a, w);
            if (!paint || wear < 0.1) continue;
            uint8_t c = ramp_colour(gc::kGrey, 15, 0.7 + 0.2 * wear);
            if (across)
                t.put(w, a, c);
            else
                t.put(a, w, c);
        }
}

// Turns a tile number into a style and a variant counted from the start of that style's range.
// Concrete with lines, a drain or oil repeats the level and seed of plain concrete, so these tiles
// fit in among it.
void paint_floor_tile(TilePainter& t, int n) {
    namespace ft = floor_tiles;
    auto in = [n](FloorStyle s) { return n >= s.first && n < s.first + s.count; };
    auto var = [n](FloorStyle s) { return n - s.first; };
    if (in(ft::kConcrete))
        paint_concrete(t, var(ft::kConcrete), 0.47, 11);
    else if (in(ft::kConcreteCracked)) {
        paint_concrete(t, 0, 0.47, 11);
        // The tile number goes into the hash, so each cracked tile has its own crack; odd variants
        // get a second one.
        crack(t, art_hash(n, 77), gc::kSteel + 6, gc::kSteel + 13);
        if (var(ft::kConcreteCracked) % 2)
            crack(t, art_hash(n, 78), gc::kSteel + 6, gc::kSteel + 13);
    } else if (n == ft::kConcreteLineHorizontal || n == ft::kConcreteLineVertical) {
        paint_concrete(t, 0, 0.47, 11);
        // The line covers the full length of the tile, so tiles in a row make an unbroken line.
        // The random value picks the worn spots and also shades the paint.
        for (int a = 0; a < 20; ++a)
            for (int w = 8; w <= 11; ++w) {
                double wear = art_random(91, a, w);
                if (wear < 0.12) continue;
                uint8_t c = ramp_colour(gc::kGold, 16, 0.55 + 0.15 * wear);
                if (n == ft::kConcreteLineHorizontal)
                    t.put(a, w, c);
                else
                    t.put(w, a, c);
            }
    } else if (n == ft::kConcreteDrain) {
        paint_concrete(t, 0, 0.47, 11);
        for (int y = 4; y < 16; ++y)
            for (int x = 4; x < 16; ++x) {
                bool rim = x == 4 || y == 4 || x == 15 || y == 15;
                // Inside the bright rim, odd columns are slats and even ones the dark slots
                // between them.
                t.put(x, y, rim ? steel(0.7) : (x % 2 ? steel(0.45) : steel(0.02)));
            }
    } else if (n == ft::kConcreteOil) {
        paint_concrete(t, 0, 0.47, 11);
        // Stronger parts of the puddle are drawn lighter, and its very centre in steel, as a sheen
        // on the dark oil.
        blob(55, 10, 10, 6.5, [&](int x, int y, double s) {
            t.put(x, y, s > 0.85 ? steel(0.35) : ramp_colour(gc::kDark, 16, 0.5 + 0.3 * s));
        });
    } else if (in(ft::kTiles))
        paint_ceramic(t, var(ft::kTiles), gc::kGrey, 15, 0.58, false, 21);
    else if (in(ft::kTilesChecker))
        paint_ceramic(t, var(ft::kTilesChecker), gc::kGrey, 15, 0.7, true, 22);
    else if (in(ft::kTilesGreen))
        paint_ceramic(t, var(ft::kTilesGreen), gc::kCyan, 16, 0.55, false, 23);
    else if (in(ft::kMetalTread))
        paint_tread(t, var(ft::kMetalTread), 0.5, 31);
    else if (in(ft::kMetalPanel))
        paint_panel(t, var(ft::kMetalPanel), 0.58, 32, false);
    else if (in(ft::kMetalHazard))
        paint_hazard(t, var(ft::kMetalHazard), 33);
    else if (in(ft::kGrating))
        paint_grating(t, var(ft::kGrating), 41);
    else if (in(ft::kIndustrial))
        paint_panel(t, var(ft::kIndustrial), 0.3, 42, var(ft::kIndustrial) % 2 == 1);
    else if (in(ft::kDirt))
        paint_dirt(t, var(ft::kDirt), 51, gc::kBrown, 0.48, false);
    else if (in(ft::kGravel))
        paint_dirt(t, var(ft::kGravel), 52, gc::kOlive, 0.5, true);
    else if (in(ft::kGrass))
        paint_grass(t, var(ft::kGrass), 61, false);
    else if (in(ft::kGrassFlowers))
        paint_grass(t, var(ft::kGrassFlowers) + 1, 61, true);
    else if (in(ft::kCarpetRed))
        paint_carpet(t, var(ft::kCarpetRed), 71, gc::kBlood, 0, 12, true);
    else if (in(ft::kCarpetPurple))
        paint_carpet(t, var(ft::kCarpetPurple), 72, gc::kPurple, 2, 12, false);
    else if (in(ft::kWood))
        paint_planks(t, var(ft::kWood), 81);
    else if (in(ft::kParquet))
        paint_parquet(t, var(ft::kParquet), 82);
    else if (in(ft::kSand))
        paint_sand(t, var(ft::kSand), 91);
    else if (in(ft::kAsphalt))
        paint_concrete(t, var(ft::kAsphalt), 0.25, 92);
    else if (n >= ft::kRoadLineHorizontal && n <= ft::kCrossingVerticalStreet)
        paint_road_marking(t, n);
    else if (in(ft::kRubble)) {
        // Variant 1 already has pits and a stain. Chunks are drawn over one another, 2 or 3 pixels
        // wide, each falling from 0.75 at its upper left to 0.15 at the far corner of a wide one.
        paint_concrete(t, 1, 0.45, 12);
        uint32_t vs = art_hash(n, 6);
        for (int i = 0; i < 6; ++i) {
            int x = 2 + static_cast<int>(art_random(vs, i) * 15),
                y = 2 + static_cast<int>(art_random(vs, i, 1) * 15);
            int w = 2 + static_cast<int>(art_random(vs, i, 2) * 2);
            for (int yy = 0; yy < w; ++yy)
                for (int xx = 0; xx < w; ++xx)
                    t.put(x + xx, y + yy, steel(0.75 - 0.15 * (xx + yy)));
        }
    } else if (in(ft::kMossyStone))
        paint_slabs(t, var(ft::kMossyStone), 101, true);
    else
        paint_slabs(t, var(ft::kStoneSlabs), 102, false);
}

// ---- walls ----

double wall_brightness(int material, int x, int y, int* ramp, int* count) {
    // Gives the look of a material before roof, face and edges are worked out. The ramp and count
    // are set to steel before the switch, so a case only has to change them when it uses another
    // colour.
    uint32_t seed = 500 + material;
    double n = fbm20(seed, x, y);
    *ramp = gc::kSteel;
    *count = 16;
    switch (material) {
        case wall_tiles::kBrick:
        case wall_tiles::kBrickDark: {
            // Courses are 5 high and odd ones shifted by half a brick. The mortar returns early,
            // so neither the tone of a brick nor the moss reaches it.
            int row = y / 5, lx = (x + (row % 2) * 5) % 10, ly = y % 5;
            bool dark = material == wall_tiles::kBrickDark;
            if (lx == 0 || ly == 0) {
                *ramp = gc::kGrey;
                *count = 15;
                return dark ? 0.2 : 0.32 + 0.1 * n;
            }
            // Counts bricks after the shift and modulo 20, so a brick cut by the tile's edge has
            // the same colour in both halves.
            int brick = ((x + (row % 2) * 5) % 20) / 10;
            // Fired clay varies from brick to brick: some redder, some browner.
            bool brown = art_random(seed + 1, row, brick) < 0.45;
            *ramp = brown ? gc::kBrown : gc::kBlood;
            double b = (dark ? 0.2 : 0.3) + (brown ? 0.04 : 0) +
                       0.1 * art_random(seed, row, brick) + 0.12 * (n - 0.5);
            if (ly == 1) b += 0.1;
            if (ly == 4) b -= 0.08;
            if (dark && tiled_fbm(seed + 9, x, y, 5, 20, 2) > 0.6) {
                *ramp = gc::kGrass;
                return 0.3 + 0.2 * n;
            }
            return b;
        }
        case wall_tiles::kConcrete: {
            // Cast slabs: a joint every 10 pixels, pitted aggregate, edges worn lighter.
            double b = 0.6 + 0.16 * (n - 0.5) + 0.1 * (tiled_noise(seed + 5, x, y, 2.5, 20) - 0.5);
            double r = art_random(seed, x, y);
            if (r < 0.06)
                b -= 0.12;
            else if (r > 0.95)
                b += 0.08;
            int lx = x % 10, ly = y % 20;
            if (lx == 0 || ly == 0)
                b -= 0.16;
            else if (lx == 1 || ly == 1)
                b += 0.06;
            return b;
        }
        case wall_tiles::kBunker: {
            *ramp = gc::kOlive;
            double b = 0.45 + 0.15 * (n - 0.5);
            int lx = x % 20, ly = y % 20;
            // The joints run through the middle of the tile, and the bolts sit in the centre of
            // each quarter.
            if (lx == 10 || ly == 10) b = 0.2;
            if (lx == 11 || ly == 11) b += 0.1;
            if ((lx == 5 || lx == 15) && (ly == 5 || ly == 15)) b = 0.75;
            return b;
        }
        case wall_tiles::kMetal:
        case wall_tiles::kMetalRusty: {
            double b = 0.68 + 0.1 * (n - 0.5);
            int lx = x % 10, ly = y % 10;
            if (lx == 0 || ly == 0)
                b = 0.35;
            else if (lx == 1 || ly == 1)
                b += 0.15;
            else if (lx == 9 || ly == 9)
                b -= 0.1;
            // Rivets are set after the bevel and before the rust, which may therefore cover them.
            if ((lx == 3 || lx == 7) && (ly == 3 || ly == 7)) b = 0.9;
            if (material == wall_tiles::kMetalRusty && tiled_fbm(seed + 2, x, y, 5, 20, 3) > 0.55) {
                *ramp = gc::kBrown;
                return b - 0.15 + 0.2 * art_random(seed, x, y);
            }
            return b;
        }
        case wall_tiles::kWood: {
            *ramp = gc::kBrown;
            int col = x / 4, lx = x % 4;
            double b = 0.6 + 0.12 * art_random(seed, col) +
                       0.15 * (tiled_noise(seed + col, lx * 2.0, y, 5, 20) - 0.5);
            if (lx == 3) b = 0.22;
            if (lx == 0) b += 0.08;
            // A butt joint on each upright board, at rows 4, 13, 2, 11 and 0 for the five boards,
            // so that no two line up.
            if (y == (col * 9 + 4) % 20) b = 0.3;
            return b;
        }
        case wall_tiles::kSandbags: {
            // Sacks laid in courses, each bulging in the middle with a dark crease between.
            *ramp = gc::kOlive;
            int row = y / 5, ly = y % 5, lx = (x + (row % 2) * 5) % 10;
            // The product of two half waves peaks in the middle of a sack. At lx = 4, ly = 2 it is
            // about 0.99, giving 0.65 in brightness before noise; in the corner it is 0.05, giving
            // 0.27.
            double bulge = std::sin((ly + 0.5) / 5.0 * kPi) * std::sin((lx + 0.5) / 10.0 * kPi);
            return 0.25 + 0.4 * bulge + 0.1 * (n - 0.5);
        }
        case wall_tiles::kWater: {
            // Deep harbour blue, kept clear of the commando's teal and player 2's blue.
            *ramp = gc::kBlue;
            double wave =
                std::sin(2 * kPi * (x + 2 * y) / 20.0 + 3 * tiled_noise(seed, x, y, 5, 20));
            return 0.22 + 0.06 * wave + 0.08 * (n - 0.5) + (wave > 0.93 ? 0.2 : 0);
        }
        case wall_tiles::kRock: {
            // Cells of a tiling Voronoi pattern are the stones; their borders are the cracks.
            double best = 1e9, second = 1e9;
            int best_cell = 0;
            // Nine cells of 20 / 3 pixels make up the tile. The loop takes one more on each side
            // and folds its number back, so cell -1 has the point of cell 2 and a stone at the
            // edge keeps its shape and tone in the next tile.
            for (int cy = -1; cy <= 3; ++cy)
                for (int cx = -1; cx <= 3; ++cx) {
                    int wx = (cx + 3) % 3, wy = (cy + 3) % 3;
                    double px = (cx + 0.2 + 0.6 * art_random(seed, wx, wy, 1)) * 20.0 / 3,
                           py = (cy + 0.2 + 0.6 * art_random(seed, wx, wy, 2)) * 20.0 / 3;
                    double d = std::hypot(x + 0.5 - px, y + 0.5 - py);
                    if (d < best) {
                        second = best;
                        best = d;
                        best_cell = wy * 3 + wx;
                    } else if (d < second)
                        second = d;
                }
            const bool dark = false;
            *ramp = dark ? gc::kSteel : gc::kOlive;
            double b = (dark ? 0.35 : 0.55) + 0.2 * art_random(seed, best_cell) + 0.15 * (n - 0.5);
            // The difference between the nearest and the second nearest point is close to 0 on a
            // border between stones. Below 0.7 lies the crack, up to 1.6 a darker rim, and from
            // there the stone brightens until 4.6.
            if (second - best < 0.7)
                b = dark ? 0.08 : 0.18;
            else if (second - best < 1.6)
                b -= 0.08;
            else
                b += 0.1 * std::min(1.0, (second - best - 1.6) / 3);
            return b;
        }
    }
    return 0.5;
}

// Walls a figure cannot see over show a dark roof, and their face only where they meet floor;
// the low ones (sandbags, containers, cars, water) show their top whole.
bool tall_wall(int material) {
    namespace wt = wall_tiles;
    // Materials not named here, such as the metals, sandbags and water, take the low branch in
    // paint_wall_tile and show no roof.
    return material == wt::kBrick || material == wt::kBrickDark || material == wt::kConcrete ||
           material == wt::kBunker || material == wt::kRock || material == wt::kWood;
}

// Width of the visible face in pixels, counted from the open side: 0 is the foot and 4 the coping.
constexpr int kFaceDepth = 5;

// The roof: dark tar with slab joints, which keeps a roof beside a face from reading as a seam.
double roof_brightness(int material, int x, int y) {
    double b = 0.16 + 0.06 * (fbm20(700 + material, x, y) - 0.5);
    // A light line in column or row 9 next to a dark one at 0 makes the joint. The light one is
    // tested first, so it wins where they cross.
    if (x % 10 == 9 || y % 10 == 9)
        b = 0.46;
    else if (x % 10 == 0 || y % 10 == 0)
        b = 0.02;
    return b;
}

// open has one bit per side that does not border on wall: 1 top, 2 right, 4 bottom, 8 left, in the
// order of the distances below.
void paint_wall_tile(TilePainter& t, int material, int open) {
    const bool tall = tall_wall(material);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            int ramp, count;
            double b = wall_brightness(material, x, y, &ramp, &count);
            int distances[4] = {y, 19 - x, 19 - y, x};
            // With no open side this stays at 99, which makes a tall wall all roof and leaves a
            // low one without any edge. With open = 6, pixel (17, 10) is 2 from the right and 9
            // from the bottom, so face is 2.
            int face = 99;  // distance to the nearest open side
            for (int side = 0; side < 4; ++side)
                if (open & (1 << side)) face = std::min(face, distances[side]);
            // Replaces ramp, count and brightness together, since the material may have chosen
            // another ramp, for example brown for wood.
            if (tall && face >= kFaceDepth) {
                ramp = gc::kSteel;
                count = 16;
                b = roof_brightness(material, x, y);
            } else if (tall) {
                // The face, lit and set well above the floors, a bright coping where it meets
                // the roof and a dark foot at the floor.
                b = std::min(0.66, b + 0.1);
                if (face == kFaceDepth - 1) {
                    ramp = gc::kSteel;
                    count = 16;
                    b = 0.62;
                }
                if (face == 0) b -= 0.25;
            } else if (face == 0) {
                ramp = gc::kSteel;
                count = 16;
                b = material == wall_tiles::kWater ? 0.7 : 0.1;  // the quay's coping
            } else if (face <= 2) {
                b += material == wall_tiles::kWater ? -0.1 : 0.15;
            }
            t.put(x, y, ramp_colour(ramp, count, b));
        }
}

// ---- shadows ----

struct Walls {
    // Which neighbours of the floor tile are walls; the light comes from the north-west, so no
    // others can throw a shadow on it.
    bool west, north, north_west;
};

// Is (x, y) of the floor block in the shadow cast toward the south-east by `length` pixels?
bool in_cast_shadow(const Walls& w, double x, double y, double length) {
    // Points with a negative coordinate lie in the neighbouring tiles. Counting walls there as
    // shadow keeps the averaging in paint_cast_shadow from fading the shadow right at the foot of
    // a wall.
    if (x < 0 && y >= 0 && w.west) return true;
    if (y < 0 && x >= 0 && w.north) return true;
    if (x < 0 && y < 0 && (w.north_west || (w.west && w.north))) return true;
    if (x < 0 || y < 0) return false;
    // A lone west wall begins at the tile's upper corner, so its shadow widens at 45 degrees until
    // it has its full length. With a length of 7 it covers x < 3 at y = 3 and x < 7 at y = 10.
    if (w.west && x < std::min(y, length)) return true;
    if (w.north && y < std::min(x, length)) return true;
    if (w.north_west && std::max(x, y) < length) return true;
    // With wall to the north-west as well, the edge is continuous and the shadow has its full
    // width from the top on, without the slanted start.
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
            // Samples lie 0.9 apart on a 5 × 5 grid, so the edge blurs over almost two pixels to
            // each side.
            for (int sy = -2; sy <= 2; ++sy)
                for (int sx = -2; sx <= 2; ++sx) {
                    ++total;
                    if (in_cast_shadow(w, x + 0.5 + sx * 0.9, y + 0.5 + sy * 0.9, length)) ++hits;
                }
            // The shadow weakens away from the walls by up to 35 percent. For a west wall that
            // goes on to the north-west, length 7 and strength 9, pixel (0, 10) gives 9; at (6,
            // 10) the fade is 0.7 and 15 of 25 samples are hit, so 3.78 rounds to 4.
            double fade = 1.0 - 0.35 * std::min(1.0, std::min(x, y) / length);
            int level = static_cast<int>(std::lround(strength * fade * hits / total));
            t.put(x, y, static_cast<uint8_t>(std::clamp(level, 0, 15)));
        }
}

void paint_blob(TilePainter& t, double rx, double ry, int strength) {
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Measured from pixel centres to 10, the middle of the tile, so the spot is
            // symmetrical. The radii must stay at or below 10, or the tile's edge would cut it
            // off.
            double dx = (x + 0.5 - 10) / rx, dy = (y + 0.5 - 10) / ry;
            double r2 = dx * dx + dy * dy;
            // The power lets the shadow fade to 0 at the rim. Nothing clamps the level here, so
            // strength itself must fit the range of 0 to 15.
            int level =
                r2 < 1 ? static_cast<int>(std::lround(strength * std::pow(1 - r2, 1.2))) : 0;
            t.put(x, y, static_cast<uint8_t>(level));
        }
}

}  // namespace

// Picks the shadow tile for a floor tile from its three neighbours, or -1 when it needs none. With
// walls to both west and north the diagonal makes no difference, as the two shadows already cover
// that corner.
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
    // The long set has no blob in slot 3, so shapes after the third move down by one. This has to
    // match long_index in make_shadow_sheet.
    if (tall) return tile < 3 ? base + tile : base + tile - 1;
    return tile;
}

Canvas make_floor_sheet() {
    Canvas sheet(320, 200);
    for (int n = 0; n < 160; ++n) {
        // Sixteen tiles to a row: tile 37 lies in column 5 of row 2, at (100, 40).
        TilePainter t{sheet, (n % 16) * 20, (n / 16) * 20};
        paint_floor_tile(t, n);
    }
    return sheet;
}

Canvas make_wall_sheet() {
    Canvas sheet(320, 200);
    for (int n = 0; n < 160; ++n) {
        TilePainter t{sheet, (n % 16) * 20, (n / 16) * 20};
        // The row is the material and the column the set of open sides, so tile 38 is material 2
        // with its right and bottom sides open.
        paint_wall_tile(t, n / 16, n % 16);
    }
    return sheet;
}

Canvas make_shadow_sheet() {
    Canvas sheet(320, 20);
    // The order fixes the tile numbers that for_neighbours returns. The empty fourth entry holds
    // the place of the blob, and the loop skips it.
    const Walls kinds[7] = {{true, false, true},  {false, true, true},  {true, true, true},  {},
                            {true, false, false}, {false, true, false}, {false, false, true}};
    for (int i = 0; i < 7; ++i) {
        if (i == 3) continue;
        TilePainter shortt{sheet, i * 20, 0};
        paint_cast_shadow(shortt, kinds[i], 7, 9);
        // Long shadows start at tile 8 and close the gap left by the skipped entry: shape 2 goes
        // to tile 10 and shape 4 to tile 11.
        int long_index = i < 3 ? 8 + i : 8 + i - 1;
        TilePainter longt{sheet, long_index * 20, 0};
        paint_cast_shadow(longt, kinds[i], 12, 10);
    }
    // Tiles 3 and 7 are round spots, a smaller and a larger one, standing free of any wall.
    TilePainter blob_tile{sheet, 3 * 20, 0};
    paint_blob(blob_tile, 8.5, 6.5, 7);
    TilePainter big_blob{sheet, 7 * 20, 0};
    paint_blob(big_blob, 9.8, 8.5, 8);
    // The last tile is an even shade of level 5 over its whole area.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) sheet.put(15 * 20 + x, y, 5);
    return sheet;
}
