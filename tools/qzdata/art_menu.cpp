/*
 * Paints the menu pictures as 320 × 200 canvases of palette indices, computed pixel by pixel from
 * shapes, noise and light. The title and the menu, sound and shop backgrounds first gather
 * brightness in a Lum through one or more passes, and to_ramp then turns the result into dithered
 * indices. Whatever needs another colour ramp, such as the title's red letters, has to be put on
 * the canvas after that conversion. The ware sheet is drawn through Icon, a clipped 16 × 16 window
 * onto a shared canvas. The logo and the sunset skip Lum and write indices directly, in bands of
 * 64 per kind of surface.
 */
#include "tools/qzdata/art_menu.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/qzdata/font_art.h"
#include "tools/qzdata/palettes.h"

namespace {

namespace mc = menu_colours;
constexpr double kPi = 3.14159265358979323846;
constexpr int kW = 320, kH = 200;
// Holds each threshold from 0 to 15 once, spread so that neighbours differ strongly. to_ramp
// repeats the tile every 4 pixels both ways.
constexpr double kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Brightness 0..1 of every pixel, turned into a ramp of `count` indices from `first` (dark first).
struct Lum {
    std::vector<double> v = std::vector<double>(kW * kH, 0.0);
    // No bounds check here: callers must clip first, as hang_weapons does. get() is the tolerant
    // reader and gives 0 outside the picture.
    double& at(int x, int y) { return v[y * kW + x]; }
    double get(int x, int y) const {
        return (x < 0 || y < 0 || x >= kW || y >= kH) ? 0 : v[y * kW + x];
    }
    // Runs one pass in place, handing f the brightness left by the pass before. Passes therefore
    // stack in call order, and f should depend only on its own pixel, because pixels above and to
    // the left have already been replaced.
    void apply(const std::function<double(int, int, double)>& f) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) at(x, y) = f(x, y, at(x, y));
    }
};

// count must be at least 2, since count - 1 is a divisor.
Canvas to_ramp(const Lum& lum, int first, int count) {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A touch of ordered dither keeps gradients free of bands.
            double d = (kBayer[y & 3][x & 3] / 16.0 - 0.5) / (count - 1);
            // The dither shifts a value by -0.5 to +0.44 of one step before rounding. With count
            // 64, brightness 0.5 lies at 31.5: threshold 0 gives 31, threshold 8 gives 32, so the
            // area mixes both indices.
            int i = static_cast<int>(
                std::lround(std::clamp(lum.get(x, y) + d, 0.0, 1.0) * (count - 1)));
            c.put(x, y, static_cast<uint8_t>(first + std::clamp(i, 0, count - 1)));
        }
    return c;
}

// Callers scale x and y to stretch the grain: x * 0.15 with y * 3.0 makes features 20 times longer
// across than down, which gives brushed metal or water.
double noise(uint32_t seed, double x, double y, double cell) {
    return tiled_fbm(seed, x + 512, y + 512, cell, 4096, 4);
}

// Factor 1 at the centre, falling with the squared distance. The min stops the fall at 1 -
// strength: corner (0, 0) has 0.79 + 0.59 = 1.38, which counts as 1.
double vignette(int x, int y, double strength) {
    double dx = (x - 160) / 180.0, dy = (y - 100) / 130.0;
    return 1.0 - strength * std::min(1.0, dx * dx + dy * dy);
}

// Coverage 0..1 of scaled letter shapes at (x, y): text starting at (x0, y0), each shape cell
// scale × scale pixels, letters 6 cells apart.
double text_coverage(const std::string& text, double x0, double y0, double scale, double x,
                     double y) {
    double gx = (x - x0) / scale, gy = (y - y0) / scale;
    // Negative gx has to go before the cast below, which truncates toward zero and would otherwise
    // count -0.3 as part of the first letter.
    if (gy < 0 || gy >= 7 || gx < 0) return 0;
    int index = static_cast<int>(gx / 6);
    if (index >= static_cast<int>(text.size())) return 0;
    // With scale 3, a point 20 pixels right of x0 has gx 6.67, so it falls in letter 1, column 0.
    int col = static_cast<int>(gx - index * 6), row = static_cast<int>(gy);
    // Column 5 is the gap between letters. Leaving here also keeps the shift below from going
    // negative; bit 4 of a row is its leftmost cell.
    if (col > 4) return 0;
    return (letter_shape_row(static_cast<unsigned char>(text[index]), row) >> (4 - col)) & 1;
}

// The gap after the last letter is not counted, so centring comes out even: 8 letters at scale 1
// are 47 wide. The text must not be empty, because the subtraction is done in an unsigned type.
double text_width(const std::string& text, double scale) { return (text.size() * 6 - 1) * scale; }

// Text with a bevel: brightness of the raised letters, or -1 off them; supersampled edges.
double bevel_text(const std::string& text, double x0, double y0, double scale, int x, int y,
                  double* cover) {
    // Nine samples per pixel give coverage in ninths. It is stored in *cover even when the
    // function returns -1, so callers can test cover alone.
    double c = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            c += text_coverage(text, x0, y0, scale, x + (i + 0.5) / 3, y + (j + 0.5) / 3);
    c /= 9;
    *cover = c;
    if (c <= 0) return -1;
    // These four probes lie two pixels from the pixel's centre; a probe that misses the letter
    // means an edge is that near.
    double up = text_coverage(text, x0, y0, scale, x + 0.5, y - 1.5),
           left = text_coverage(text, x0, y0, scale, x - 1.5, y + 0.5);
    double down = text_coverage(text, x0, y0, scale, x + 0.5, y + 2.5),
           right = text_coverage(text, x0, y0, scale, x + 2.5, y + 0.5);
    // Inside a thick stroke the level is 0.7. A top edge alone raises it to 0.9 and a bottom edge
    // alone lowers it to 0.4; over all combinations it stays between 0.25 and 1.
    double b = 0.7 + 0.2 * (1 - up) + 0.1 * (1 - left) - 0.3 * (1 - down) - 0.15 * (1 - right);
    return b;
}

// Projects the point onto the line and clamps t to 0..1, so beyond an end the distance is to that
// end point and strokes get round caps. The two ends must differ, or the division is 0 / 0.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    double vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    double t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(wx - t * vx, wy - t * vy);
}

// Outside, the distance to the nearest edge or corner; inside, minus the distance to the nearest
// edge. For the box 170, 4 to 205, 13 the point (180, 6) gives -2, its distance to the top.
double box_distance(double px, double py, double x0, double y0, double x1, double y1) {
    double dx = std::max({x0 - px, 0.0, px - x1}), dy = std::max({y0 - py, 0.0, py - y1});
    double inside = std::min({px - x0, x1 - px, py - y0, y1 - py});
    return dx > 0 || dy > 0 ? std::hypot(dx, dy) : -inside;
}

// Signed distance to the game's two big letters, negative inside: a ring with a tail and a Z,
// about 100 × 46 pixels at scale 1, centred on (cx, cy).
double title_letters(double x, double y, double cx, double cy, double scale) {
    // Moves the point into the fixed design space, whose centre is (160, 25). The shapes below are
    // laid out there, so new parts must use those coordinates and not screen ones.
    x = (x - cx) / scale + 160;
    y = (y - cy) / scale + 25;
    // A circle of radius 16.5 thickened by 5.5 each way, so it covers radii 11 to 22. At its
    // centre the value is +11, which leaves the hole open.
    double ring = std::fabs(std::hypot(x - 134, y - 25) - 16.5) - 5.5;
    double tail = segment_distance(x, y, 141, 33, 153, 46) - 4.0;
    double z_top = box_distance(x, y, 170, 4, 205, 13) - 1.0,
           z_bottom = box_distance(x, y, 170, 37, 205, 46) - 1.0;
    double z_cut = segment_distance(x, y, 200, 13, 175, 38) - 5.0;
    // The minimum joins the parts into one shape. Multiplying by scale turns design units back
    // into pixels, so a bevel depth means the same at each size.
    return std::min({ring, tail, z_top, z_bottom, z_cut}) * scale;
}

// Light on a bevelled shape given by its signed distance: 0 dark to about 1 bright.
template <typename Shape>
double bevel_light(const Shape& shape, double x, double y, double depth) {
    // Height climbs from 0 at the outline to 1 at depth pixels inside and stays flat beyond that.
    // Only the slope changes the light: where the height is level both differences are 0 and the
    // result is 0.62.
    auto height = [&](double px, double py) {
        return std::clamp(-shape(px, py) / depth, 0.0, 1.0);
    };
    double gx = height(x + 1, y) - height(x - 1, y), gy = height(x, y + 1) - height(x, y - 1);
    return 0.62 + 0.55 * (-gx * 0.7 - gy * 0.7);
}

// ---- icons (16 × 16, menu palette) ----

struct Icon {
    // A reference, not a copy: the icon draws straight into the shared sheet, which must outlive
    // it. ox, oy is the top left corner of its cell.
    Canvas& sheet;
    int ox, oy;
    // Clips to the cell, so shapes may overhang it without spilling into the neighbouring icon.
    void put(int x, int y, int v) {
        if (x >= 0 && y >= 0 && x < 16 && y < 16)
            sheet.put(ox + x, oy + y, static_cast<uint8_t>(v));
    }
    // Index 0 means empty, and outline() relies on that: a pixel drawn with index 0 would be
    // treated as background.
    int get(int x, int y) const {
        return (x >= 0 && y >= 0 && x < 16 && y < 16) ? sheet.get(ox + x, oy + y) : 0;
    }
    // A box lit from the top: brightest row at the top, darker toward the bottom.
    void box(int x0, int y0, int x1, int y1, int ramp, int count, double top = 0.9,
             double bottom = 0.35) {
        // Both corners are included. For rows 5 to 7 with top 0.9 and bottom 0.5 the levels are
        // 0.9, 0.7 and 0.5.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // A box one row high would divide by zero; it takes t = 0 and is drawn at the top
                // level.
                double t = y1 == y0 ? 0 : static_cast<double>(y - y0) / (y1 - y0);
                double b = top + (bottom - top) * t + (x == x0 ? 0.08 : 0);
                put(x, y, ramp_colour(ramp, count, b));
            }
    }
    // cx, cy are measured to pixel centres, so 8 lies between columns 7 and 8 and gives a disc of
    // even width.
    void disc(double cx, double cy, double r, int ramp, int count, double level = 0.85) {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d = std::hypot(dx, dy);
                if (d > r) continue;
                // Falls off toward the rim and toward the lower right. At level 0.85 the upper
                // left rim is about 0.67 and the lower right rim about 0.33, which makes the disc
                // look like a ball.
                double b = level - 0.35 * d / r - 0.12 * (dx + dy) / r;
                put(x, y, ramp_colour(ramp, count, b));
            }
    }
    // A dark rim around everything drawn, so icons read on any background.
    void outline() {
        // The last entry of the 16-step steel ramp.
        int dark = mc::kSteel + 15;
        std::vector<int> copy(256);
        // Neighbours are tested against this snapshot. Testing the live sheet would let fresh rim
        // pixels grow more rim and flood the cell.
        for (int i = 0; i < 256; ++i) copy[i] = get(i % 16, i / 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (copy[y * 16 + x]) continue;
                // Only the four direct neighbours count, so the rim is one pixel wide and diagonal
                // corners stay open. Shapes that touch the cell's border get no rim on that side.
                // Call this last, or later parts will lack a rim.
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < 16 && ny < 16 && copy[ny * 16 + nx]) {
                        put(x, y, dark);
                        break;
                    }
                }
            }
    }
};

// Ramp lengths handed to ramp_colour along with the ramp's start. Brown has fewer steps than the
// ramps drawn with 16, so the two counts must not be swapped.
constexpr int kSteelN = 16, kBrownN = 13;

void barrel(Icon& i, int x0, int x1, int y, int thick = 2) {
    i.box(x0, y, x1, y + thick - 1, mc::kSteel, kSteelN, 0.85, 0.45);
}

// Parts are painted in order, later ones over earlier ones: the auto shotgun's drum comes after
// its barrel for that reason. Any w outside 0 to 8 draws the flame thrower.
void weapon_icon(Icon& i, int w) {
    int S = mc::kSteel, B = mc::kBrown, O = mc::kOlive;
    switch (w) {
        case 0:  // pistol
            i.box(4, 5, 13, 7, S, kSteelN, 0.9, 0.5);
            i.box(5, 8, 7, 12, B, kBrownN, 0.7, 0.3);
            i.box(8, 8, 9, 9, S, kSteelN, 0.4, 0.3);
            break;
        case 1:  // shotgun
            barrel(i, 4, 15, 6);
            i.box(0, 7, 4, 10, B, kBrownN, 0.75, 0.35);
            i.box(9, 8, 12, 9, B, kBrownN, 0.7, 0.4);
            break;
        case 2:  // uzi
            i.box(3, 5, 11, 8, S, kSteelN, 0.6, 0.25);
            barrel(i, 12, 14, 6, 1);
            i.box(7, 9, 8, 14, S, kSteelN, 0.45, 0.2);
            break;
        case 3:  // auto rifle
            i.box(0, 6, 3, 9, S, kSteelN, 0.5, 0.25);
            i.box(4, 5, 10, 8, S, kSteelN, 0.7, 0.35);
            barrel(i, 11, 15, 6, 1);
            i.box(7, 9, 8, 12, S, kSteelN, 0.5, 0.25);
            i.put(9, 12, S + 10);
            break;
        case 4:  // grenade launcher
            i.box(3, 5, 14, 8, O, 16, 0.85, 0.35);
            i.box(5, 9, 6, 12, B, kBrownN, 0.7, 0.3);
            i.box(0, 6, 2, 8, S, kSteelN, 0.5, 0.3);
            break;
        case 5:  // auto grenadier
            i.box(2, 5, 14, 7, O, 16, 0.85, 0.35);
            i.disc(7.5, 10.5, 3.3, S, kSteelN, 0.8);
            i.box(0, 6, 1, 8, S, kSteelN, 0.5, 0.3);
            break;
        case 6:  // heavy launcher
            i.box(0, 4, 15, 9, O, 16, 0.95, 0.3);
            i.box(6, 2, 9, 3, S, kSteelN, 0.8, 0.5);
            i.box(5, 10, 6, 13, B, kBrownN, 0.7, 0.3);
            i.box(15, 5, 15, 8, S, kSteelN, 0.3, 0.2);
            break;
        case 7:  // auto shotgun
            i.box(1, 6, 5, 9, S, kSteelN, 0.45, 0.2);
            barrel(i, 5, 15, 6);
            i.disc(9.0, 10.5, 2.8, mc::kRed, 16, 0.6);
            break;
        case 8:  // C4 activator: a remote with an aerial and a red button
            i.box(4, 6, 11, 14, S, kSteelN, 0.6, 0.3);
            i.box(9, 1, 9, 5, S, kSteelN, 0.9, 0.9);
            i.disc(7.5, 9.5, 1.8, mc::kRed, 16, 1.0);
            break;
        default:  // flame thrower
            i.box(1, 4, 5, 12, mc::kRed, 16, 0.9, 0.4);
            barrel(i, 6, 12, 7);
            i.put(13, 6, mc::kFire + 2);
            i.put(14, 7, mc::kFire + 0);
            i.put(13, 8, mc::kFire + 6);
            i.put(14, 8, mc::kFire + 4);
            i.put(15, 7, mc::kFire + 8);
            break;
    }
    i.outline();
}

// The upper two rows are the steel tip and the rest down to bottom is the gold case, so bottom
// must be at least top + 2.
void round_of(Icon& i, int x, int top, int bottom, int width) {
    i.box(x, top + 2, x + width - 1, bottom, mc::kGold, 16, 0.95, 0.45);
    i.box(x, top, x + width - 1, top + 1, mc::kSteel, kSteelN, 0.9, 0.6);
}

// The steel cap is two columns wide and ends at the row where the body starts. For cy 9.5 and r
// 3.2 it takes rows 4 to 6, so it moves up by itself as the radius grows.
void grenade(Icon& i, double cx, double cy, double r, int ramp) {
    i.disc(cx, cy, r, ramp, 16, 0.85);
    i.box(static_cast<int>(cx) - 1, static_cast<int>(cy - r) - 2, static_cast<int>(cx),
          static_cast<int>(cy - r), mc::kSteel, kSteelN, 0.9, 0.6);
}

void ammo_icon(Icon& i, int a) {
    switch (a) {
        case 0:  // 9mm
            for (int k = 0; k < 3; ++k) round_of(i, 3 + k * 4, 6, 12, 2);
            break;
        case 1:  // 12mm
            // Three columns of metal at a pitch of four leave one empty column between rounds,
            // which outline() fills with the dark rim colour and so separates them.
            for (int k = 0; k < 3; ++k) round_of(i, 2 + k * 4, 3, 13, 3);
            break;
        case 2:  // shells
            for (int k = 0; k < 3; ++k) {
                i.box(2 + k * 4, 3, 4 + k * 4, 10, mc::kRed, 16, 0.9, 0.5);
                i.box(2 + k * 4, 11, 4 + k * 4, 13, mc::kGold, 16, 0.9, 0.5);
            }
            break;
        case 3: grenade(i, 8, 9.5, 3.2, mc::kGreen); break;
        case 4: grenade(i, 8, 9.5, 4.2, mc::kOlive); break;
        case 5:
            grenade(i, 8, 9.5, 5.3, mc::kOlive);
            i.box(4, 9, 11, 9, mc::kSteel, kSteelN, 0.3, 0.3);
            break;
        case 6:  // C4 block
            i.box(1, 5, 14, 12, mc::kOlive, 16, 0.95, 0.5);
            i.box(1, 8, 14, 8, mc::kSteel, kSteelN, 0.3, 0.3);
            i.put(12, 4, mc::kRed + 1);
            i.put(3, 4, mc::kGold + 2);
            break;
        default:  // gas can
            i.box(3, 4, 12, 14, mc::kRed, 16, 0.95, 0.35);
            i.box(5, 1, 7, 3, mc::kSteel, kSteelN, 0.8, 0.5);
            i.box(5, 8, 10, 10, mc::kGold, 16, 0.9, 0.7);
            break;
    }
    i.outline();
}

void item_icon(Icon& i, int n) {
    if (n == 0) {  // shield: a steel heater shield with a red cross
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x) {
                // Full width down to row 8, then a straight taper to a point: half is 3.7 at row
                // 11, which keeps columns 4 to 11, and 0.93 at row 14, which keeps only columns 7
                // and 8.
                double half = y < 8 ? 6.5 : 6.5 * (1 - (y - 8) / 7.0);
                if (std::fabs(x + 0.5 - 8) > half) continue;
                double b = 0.9 - 0.04 * y - 0.04 * (x - 8);
                i.put(x, y, ramp_colour(mc::kSteel, kSteelN, b));
            }
        for (int y = 3; y < 12; ++y) i.put(7, y, mc::kRed + 2), i.put(8, y, mc::kRed + 4);
        for (int x = 4; x < 12; ++x) i.put(x, 6, mc::kRed + 2);
    } else {  // target system: a scope's reticle
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8);
                if (d > 5.2 && d < 7.2)
                    i.put(x, y, ramp_colour(mc::kRed, 16, 0.9 - 0.05 * (x + y - 16)));
                // The hairs run from 1.6 to 4.5 pixels off centre, leaving gaps before the ring at
                // 5.2 and around the centre dots.
                if ((x == 7 || x == 8 || y == 7 || y == 8) && (d < 4.5 && d > 1.6))
                    i.put(x, y, mc::kAccent + 1);
            }
        i.put(7, 7, mc::kFire);
        i.put(8, 8, mc::kFire + 2);
    }
    i.outline();
}

// The menu cursor: a spinning four-bladed star around a pulsing red gem; four-fold symmetry makes
// a quarter turn over the 24 frames loop seamlessly.
void cursor_frame(Canvas& sheet, int ox, int oy, int f) {
    // Each frame turns by 3.75 degrees. Frame 24 would be turned by exactly 90 degrees and look
    // like frame 0; the pulse also completes one whole cycle, from 1 through 0 at frame 12.
    double turn = f / 24.0 * (kPi / 2);
    double pulse = 0.5 + 0.5 * std::cos(f / 24.0 * 2 * kPi);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            int hits = 0;
            double bright = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    double px = x + (i + 0.5) / 3 - 10, py = y + (j + 0.5) / 3 - 10;
                    double r = std::hypot(px, py), a = std::atan2(py, px) - turn;
                    // Curved blades: width narrows toward the tip and sweeps with the radius.
                    double blade = std::fabs(std::sin(2 * (a - 0.09 * r)));
                    // The limit shrinks from 1 at the centre to about 0.1 at the tip, which is
                    // what tapers the blades.
                    bool on = r < 9.3 && blade < 0.95 * (1 - r / 9.8) + 0.05;
                    // Fills the hub completely, so the gem and its steel rim have no notches
                    // between the blades.
                    if (r < 3.2) on = true;
                    if (on) {
                        ++hits;
                        // Adding turn back yields the angle on screen, so the light stays at the
                        // upper left while the blades spin beneath it.
                        bright += 0.95 - 0.5 * r / 9.3 + 0.25 * std::cos(a + turn + 2.4);
                    }
                }
            // A pixel needs four of its nine samples. Partly covered pixels are kept but darkened
            // below, as indexed colours cannot be blended with the background.
            if (hits < 4) continue;
            double b = bright / hits;
            double r = std::hypot(x + 0.5 - 10, y + 0.5 - 10);
            uint8_t c;
            if (r < 2.6)
                c = ramp_colour(mc::kRed, 16, 0.55 + 0.45 * pulse - 0.15 * r);
            else if (r < 3.6)
                c = ramp_colour(mc::kSteel, kSteelN, 0.35);
            else
                c = ramp_colour(mc::kGold, 16, b);
            if (hits < 9) c = ramp_colour(mc::kGold, 16, b * 0.6);
            sheet.put(ox + x, oy + y, c);
        }
}

}  // namespace

Canvas make_ware_sheet() {
    Canvas sheet(kW, kH);
    for (int k = 0; k < 10; ++k) {
        Icon i{sheet, k * 17, 0};
        weapon_icon(i, k);
    }
    for (int k = 0; k < 8; ++k) {
        Icon i{sheet, k * 17, 17};
        ammo_icon(i, k);
    }
    for (int k = 0; k < 2; ++k) {
        Icon i{sheet, k * 17, 34};
        item_icon(i, k);
    }
    // Sixteen 20-pixel frames fill the 320-pixel width, so the last eight go on a second row:
    // frame 17 lands at (20, 79).
    for (int f = 0; f < 24; ++f) cursor_frame(sheet, (f % 16) * 20, 59 + (f / 16) * 20, f);
    return sheet;
}

Canvas make_title() {
    Lum lum;
    lum.apply([](int x, int y, double) {
        double n = noise(1, x, y, 32);
        double grid = (x % 20 == 0 || y % 20 == 0) ? -0.05 : 0;
        // The vignette is already in this value, but the panel below replaces it outright, so
        // neither grid nor vignette shows there.
        double b = (0.16 + 0.22 * n + grid) * vignette(x, y, 0.6);
        // The panel where the menu sits: calm and a little brighter, so it reads once darkened.
        if (x >= 55 && x < 265 && y >= 53 && y < 147) b = 0.36 + 0.06 * (noise(2, x, y, 16) - 0.5);
        return b;
    });
    // Crosshair rings behind everything.
    lum.apply([](int x, int y, double b) {
        double d = std::hypot(x - 160.0, y - 100.0);
        if (std::fabs(d - 150) < 1.2 || std::fabs(d - 125) < 0.7) b += 0.08;
        return b;
    });
    // Bullet holes in the wall around the panel: a dark pit, a lit lip, short cracks.
    for (int i = 0; i < 16; ++i) {
        double hx = 8 + art_random(20, i) * 304, hy = 8 + art_random(21, i) * 184;
        // Cracks reach 9 pixels from a hole, so this 10-pixel margin around the panel keeps them
        // off it. Rejected holes are skipped, not moved, so fewer than 16 may appear.
        if (hx > 45 && hx < 275 && hy > 43 && hy < 157) continue;
        if (hy < 56 && hx > 100 && hx < 220) continue;
        lum.apply([&](int x, int y, double b) {
            double dx = x + 0.5 - hx, dy = y + 0.5 - hy, d = std::hypot(dx, dy);
            if (d < 1.8) return 0.03;
            // The upper left of the lip is darkened and the lower right lit, which makes the hole
            // look sunken.
            if (d < 3.0) return b + (dx + dy < 0 ? -0.12 : 0.22);
            double a = std::atan2(dy, dx);
            // The 40th power exceeds 0.5 only within about 3.5 degrees of a peak, and there are
            // six peaks per turn: six thin cracks. Adding i turns the pattern for each hole.
            if (d < 9 && std::pow(std::fabs(std::cos(a * 3 + i)), 40) > 0.5)
                return b - 0.1 * (1 - d / 9);
            return b;
        });
    }
    // From here on the picture holds indices, so letters, shadow and blood work on the canvas and
    // not on lum.
    Canvas c = to_ramp(lum, mc::kBackground, 64);
    // The two letters, big and bevelled, with blood running from them.
    auto letters = [](double x, double y) { return title_letters(x, y, 160, 25, 1.0); };
    for (int y = 0; y < 53; ++y)
        for (int x = 100; x < 220; ++x) {
            int inside = 0, shadow = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    double px = x + (i + 0.5) / 3, py = y + (j + 0.5) / 3;
                    inside += letters(px, py) < 0;
                    // Sampling 3 pixels up and to the left places the shadow 3 pixels down and to
                    // the right of the letters.
                    shadow += letters(px - 3, py - 3) < 0;
                }
            if (inside >= 4) {
                // Height rises from the rim to a ridge; light from the upper left picks out the
                // bevel.
                double lit =
                    bevel_light(letters, x + 0.5, y + 0.5, 3.5) - 0.25 * ((y + 0.5) / 50.0);
                if (inside < 9) lit *= 0.7;
                c.put(x, y, ramp_colour(mc::kFontRed, 24, lit));
            } else if (shadow >= 5) {
                // Twelve steps down the dark-first background ramp. The max keeps the cast to an
                // unsigned byte from wrapping.
                c.put(x, y, static_cast<uint8_t>(std::max(0, c.get(x, y) - 12)));
            }
        }
    for (int x = 100; x < 220; ++x) {
        int bottom = -1;
        // Finds the lowest red pixel of the column by its index range, so the letters must already
        // be drawn. A drip stays in its own column and cannot affect the search in the next one.
        for (int y = 52; y >= 0; --y)
            if (c.get(x, y) >= mc::kFontRed && c.get(x, y) < mc::kFontRed + 24) {
                bottom = y;
                break;
            }
        // Skips columns without letters, those with too little room beneath, and those whose
        // random value is above 0.25.
        if (bottom < 0 || bottom > 48 || art_random(9, x) > 0.25) continue;
        // At least 2, which also keeps k / run below from dividing by zero. From bottom 46 the run
        // is 2 to 7 pixels, and the loop cuts it at row 52.
        int run = 2 + static_cast<int>(art_random(10, x) * (52 - bottom));
        for (int k = 1; k <= run && bottom + k < 53; ++k)
            c.put(x, bottom + k, ramp_colour(mc::kFontRed, 24, 0.5 - 0.25 * k / run));
        // The drip fades from about 0.5 to 0.25, and this end pixel at 0.35 is brighter again,
        // like a hanging drop.
        if (bottom + run + 1 < 53) c.put(x, bottom + run + 1, ramp_colour(mc::kFontRed, 24, 0.35));
    }
    return c;
}

Canvas make_menu_background() {
    Lum lum;
    lum.apply([](int x, int y, double) {
        // Brushed steel plates with seams and rivets.
        double streak = noise(3, x * 0.15, y * 3.0, 8);
        // Plates of 80 × 50 tile the screen exactly, four across and four down.
        int px = x % 80, py = y % 50;
        double b = 0.42 + 0.14 * (streak - 0.5) + 0.06 * (noise(4, x, y, 40) - 0.5);
        if (px == 0 || py == 0)
            b = 0.14;
        else if (px == 1 || py == 1)
            b += 0.1;
        else if (px == 79 || py == 49)
            b -= 0.08;
        for (int rx : {5, 74})
            for (int ry : {5, 44}) {
                double d = std::hypot(px - rx, py - ry);
                // Replaces the plate's brightness rather than adding to it. The upper left of a
                // rivet is brightest: 0.84 one pixel up and left of the middle, 0.36 one pixel
                // down and right.
                if (d < 2.2) b = 0.6 - 0.12 * (px - rx + py - ry);
            }
        return b * vignette(x, y, 0.5);
    });
    return to_ramp(lum, mc::kBackground, 64);
}

Canvas make_sound_background() {
    Lum lum;
    lum.apply([](int x, int y, double) {
        double b = 0.34 + 0.08 * (noise(5, x, y, 24) - 0.5);
        // A grille of holes, with two speaker cones behind it.
        int hx = x % 6, hy = (y + (x / 6 % 2) * 3) % 6;
        // Selects a 4 × 4 block without its corners: offsets 0.5 and 1.5 give 2.5, which is
        // inside, while 1.5 and 1.5 give 4.5, which is not.
        bool hole = (hx - 2.5) * (hx - 2.5) + (hy - 2.5) * (hy - 2.5) < 3.2;
        for (double cx : {80.0, 240.0}) {
            double d = std::hypot(x - cx, y - 100.0);
            // Rings that weaken toward the cone's edge, on a small constant lift that sets the
            // whole cone apart from the panel.
            if (d < 62) b += 0.12 * std::cos(d / 62 * kPi * 2.5) * (1 - d / 62) + 0.08;
            if (std::fabs(d - 62) < 2) b += 0.15;
        }
        // A wave running across the middle.
        double wave = 100 + 22 * std::sin(x / 320.0 * 2 * kPi * 3) * std::sin(x / 320.0 * kPi);
        if (std::fabs(y - wave) < 1.6) b += 0.25;
        // Comes after the cones and the wave so that holes darken those too; done earlier, both
        // would be painted over the grille.
        if (hole) b *= 0.6;
        return b * vignette(x, y, 0.45);
    });
    return to_ramp(lum, mc::kBackground, 64);
}

namespace {

// A part of a weapon hung on the shop's pegboard: a block of one tone, lit along its top edge.
struct WeaponPart {
    // Offsets from the gun's place in hang_weapons. Negative values are allowed and reach above or
    // left of it; the grenade is laid out around its middle.
    int x, y, w, h;
    double tone;
};

// The guns a player buys, drawn full size on the pegboard beside the info panel: pump shotgun,
// assault rifle with its curved magazine and carrying handle, stubby uzi, pistol, and grenades.
const std::vector<WeaponPart> kWeaponParts[5] = {
    // Pump shotgun: wooden stock, receiver, long barrel over its magazine tube, the wooden pump.
    {{0, 2, 7, 5, 0.36},
     {6, 1, 12, 5, 0.4},
     {18, 0, 14, 5, 0.56},
     {22, 5, 5, 2, 0.28},
     {32, 0, 42, 2, 0.66},
     {32, 2, 38, 2, 0.44},
     {42, 2, 14, 4, 0.4}},
    // Assault rifle.
    {{0, 1, 14, 5, 0.34},
     {14, 0, 22, 5, 0.52},
     {20, 5, 4, 6, 0.34},
     {28, 5, 5, 4, 0.44},
     {29, 9, 5, 3, 0.44},
     {31, 12, 5, 2, 0.44},
     {36, 0, 16, 5, 0.4},
     {52, 1, 14, 2, 0.66},
     {60, -2, 2, 3, 0.5},
     {18, -3, 14, 2, 0.5},
     {18, -1, 2, 1, 0.45},
     {30, -1, 2, 1, 0.45}},
    // Uzi: a boxy body, the magazine in its grip, a short barrel.
    {{0, 0, 26, 8, 0.5},
     {26, 3, 5, 2, 0.66},
     {9, 8, 6, 14, 0.36},
     {16, 8, 3, 3, 0.28},
     {4, -2, 3, 2, 0.62}},
    // Pistol.
    {{0, 0, 22, 5, 0.62},
     {2, 5, 16, 2, 0.45},
     {3, 7, 6, 4, 0.36},
     {2, 11, 6, 4, 0.36},
     {1, 15, 6, 3, 0.36},
     {9, 7, 5, 3, 0.28}},
    // Grenade: a round body with its lever and ring.
    {{-3, -4, 6, 1, 0.5},
     {-4, -3, 8, 1, 0.48},
     {-5, -2, 10, 5, 0.44},
     {-4, 3, 8, 1, 0.4},
     {-3, 4, 6, 1, 0.36},
     {-1, -6, 3, 2, 0.6},
     {2, -7, 3, 1, 0.55}},
};

void hang_weapons(Lum& lum) {
    const int places[][2] = {{238, 40}, {236, 60}, {238, 86}, {282, 88}, {296, 110}, {308, 110}};
    // All shadows are finished before any gun is drawn, so no gun's shadow can darken another gun.
    for (int pass = 0; pass < 2; ++pass)
        for (int w = 0; w < static_cast<int>(std::size(places)); ++w)
            for (const WeaponPart& part : kWeaponParts[std::min(w, 4)])
                for (int y = 0; y < part.h; ++y)
                    for (int x = 0; x < part.w; ++x) {
                        // The shadow first, down and to the right, then the gun over it.
                        int px = places[w][0] + part.x + x + (pass == 0 ? 2 : 0);
                        int py = places[w][1] + part.y + y + (pass == 0 ? 3 : 0);
                        // Row 122 starts the counter's edge, and nothing hung on the wall may run
                        // over it.
                        if (px < 0 || py < 0 || px >= kW || py >= 122) continue;
                        if (pass == 0) {
                            lum.at(px, py) *= 0.55;
                            continue;
                        }
                        double b = part.tone;
                        if (y == 0)
                            b += 0.22;
                        else if (y == part.h - 1 && part.h > 2)
                            b -= 0.14;
                        if (x == 0) b += 0.06;
                        lum.at(px, py) = b;
                    }
}

}  // namespace

Canvas make_shop_background() {
    Lum lum;
    lum.apply([](int x, int y, double) {
        double b;
        if (y < 124) {
            // A pegboard wall.
            b = 0.34 + 0.06 * (noise(6, x, y, 30) - 0.5);
            if ((x % 10 == 5) && (y % 10 == 5))
                b = 0.1;
            else if ((x % 10 == 6) && (y % 10 == 6))
                b += 0.05;
        } else {
            // The counter: wooden planks, lit along their top edges.
            int plank = (y - 124) / 9, ly = (y - 124) % 9;
            b = 0.3 + 0.06 * art_random(7, plank) +
                0.08 * (noise(8, x * 0.2, y * 2.0 + plank * 50, 8) - 0.5);
            if (ly == 0)
                b = 0.5;
            else if (ly == 8)
                b = 0.12;
        }
        // Set after the wall and the planks so that it overrides both: a bright edge with a dark
        // line above it.
        if (y == 123) b = 0.55;
        if (y == 122) b = 0.2;
        return b * vignette(x, y, 0.45);
    });
    // After the vignette pass, so the guns keep their full tones near the screen's edge, and
    // before to_ramp, so they get the same dither as the wall.
    hang_weapons(lum);
    return to_ramp(lum, mc::kBackground, 64);
}

Canvas make_logo() {
    Canvas c(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Stretching y by 1.1 makes the ring slightly flat: 58 pixels from the centre to the
            // sides, about 53 up and down.
            double d = std::hypot(x - 160.0, (y - 88.0) * 1.1);
            // Night blue ground, an amber ring, steel letters in the middle.
            double sky =
                0.05 + 0.35 * std::max(0.0, 1 - d / 200) + 0.03 * (noise(11, x, y, 20) - 0.5);
            // Index bands: 0 to 63 for the sky, 64 to 127 for the big letters and the tag line,
            // 128 to 191 for the ring, 192 to 255 for the name.
            int v = static_cast<int>(std::clamp(sky, 0.0, 1.0) * 63);
            double ring = std::fabs(d - 58);
            if (ring < 9) {
                double glow = 1 - ring / 9;
                v = 128 + static_cast<int>(
                              std::clamp(0.3 + 0.7 * glow +
                                             0.1 * std::cos(std::atan2(y - 88.0, x - 160.0) * 6),
                                         0.0, 1.0) *
                              63);
            }
            c.put(x, y, static_cast<uint8_t>(std::clamp(v, 0, 255)));
        }
    const std::string name = "QZ TEAM", tag = "PRESENTS";
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            double cover;
            auto shape = [](double px, double py) { return title_letters(px, py, 160, 88, 0.8); };
            int inside = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    inside += shape(x + (i + 0.5) / 3, y + (j + 0.5) / 3) < 0;
            if (inside >= 4) {
                double lit = bevel_light(shape, x + 0.5, y + 0.5, 3.0) * (inside < 9 ? 0.75 : 1.0);
                c.put(x, y,
                      static_cast<uint8_t>(64 + std::clamp(static_cast<int>(lit * 63), 0, 63)));
            }
            double b = bevel_text(name, 160 - text_width(name, 3) / 2, 156, 3, x, y, &cover);
            // Means at least three of nine samples. It also excludes the -1 that bevel_text
            // returns off the letters, so b is a real brightness here.
            if (cover > 0.3)
                c.put(x, y,
                      static_cast<uint8_t>(192 + std::clamp(static_cast<int>(b * 60), 0, 63)));
            b = bevel_text(tag, 160 - text_width(tag, 1) / 2, 184, 1, x, y, &cover);
            // Strokes at scale 1 are too thin for a bevel, so one flat index is used. The text
            // starts at x 136.5, so a one-cell stroke covers 6/9 of one pixel and 3/9 of the next,
            // and both are drawn.
            if (cover > 0.3) c.put(x, y, static_cast<uint8_t>(64 + 40));
        }
    return c;
}

Canvas make_sunset() {
    Canvas c(kW, kH);
    constexpr int horizon = 128;
    const double sun_x = 200, sun_y = 112, sun_r = 26;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Sky takes indices 0 to 63, sea 64 to 127, sun and glow 128 upward, silhouettes 192
            // upward.
            int v;
            if (y < horizon) {
                double t = static_cast<double>(y) / horizon;
                double d = std::hypot(x - sun_x, y - sun_y);
                double clouds = noise(12, x * 0.3, y * 2.2, 16);
                double sky =
                    t * 0.85 + 0.25 * std::max(0.0, 1 - d / 160) + (clouds > 0.62 ? -0.15 : 0);
                v = static_cast<int>(std::clamp(sky, 0.0, 1.0) * 63);
                if (d < sun_r) {
                    // The sun, cut by thin bands near its lower edge.
                    bool band = y > sun_y && static_cast<int>(y - sun_y) % 5 < 1 + (y - sun_y) / 8;
                    if (!band)
                        v = 128 + static_cast<int>(
                                      std::clamp(0.75 + 0.25 * (1 - d / sun_r), 0.0, 1.0) * 63);
                } else if (d < sun_r + 14) {
                    // The glow drops from 158 at the sun's rim to 128 fourteen pixels out;
                    // halfway, at d = 33, it is 143.
                    v = std::max(v, 128 + static_cast<int>((1 - (d - sun_r) / 14) * 30));
                }
            } else {
                double t = static_cast<double>(y - horizon) / (kH - horizon);
                double ripple = noise(13, x * 0.15, y * 3.0, 6);
                // The glitter path widens from about 21 pixels each side at the horizon to nearly
                // 78 at the bottom. Away from its middle, ripples must be stronger to sparkle and
                // add less light.
                double spread = sun_r * (0.8 + 2.2 * t);
                double glitter = std::fabs(x - sun_x) < spread &&
                                         ripple > 0.6 + 0.3 * std::fabs(x - sun_x) / spread
                                     ? 0.3 * (1 - std::fabs(x - sun_x) / spread)
                                     : 0;
                double sea = 0.55 - 0.45 * t + 0.12 * (ripple - 0.5) + glitter;
                v = 64 + static_cast<int>(std::clamp(sea, 0.0, 1.0) * 63);
            }
            c.put(x, y, static_cast<uint8_t>(v));
        }
    // Silhouettes: a headland on the left with a palm, and a lone soldier on the shore.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            auto land_top = [&](double lx) {
                // y grows downward, so the bell raises a hill to row 100 near x = 30, and the
                // other two terms lower the shore. Past x = 175 it falls steeply and leaves the
                // picture at about x = 232.
                return horizon - 28 * std::exp(-std::pow((lx - 30) / 55.0, 2)) +
                       std::max(0.0, lx - 60) * 0.12 + std::max(0.0, lx - 175) * 0.9;
            };
            bool dark = y > land_top(x) - 4 * noise(14, x, 0, 12);
            // Palm trunk and fronds.
            double tx = 52 + 14 * std::pow((horizon - 30 - y) / 60.0, 2);
            if (y > 38 && y < horizon - 20 && std::fabs(x - tx) < 2.0) dark = true;
            for (int f = 0; f < 6; ++f) {
                // Six directions from 18 to 162 degrees above the horizontal. The s * s term bends
                // each frond down, by 22.5 pixels at its end.
                double a = -kPi * (0.1 + 0.16 * f);
                for (double s = 0; s < 30; s += 0.5) {
                    double fx = 66 + s * std::cos(a),
                           fy = 38 + s * std::sin(a) * 0.5 + s * s * 0.025;
                    // Half-pixel steps are closer together than the dots are wide, so they merge
                    // into a stroke thinning from 1.5 to about 0.75.
                    if (std::hypot(x - fx, y - fy) < 1.5 - s / 40) dark = true;
                }
            }
            // The soldier, seen against the light.
            double sx = 150, ground = std::floor(land_top(150)) + 1;
            if (std::hypot(x - sx, y - (ground - 30)) < 3.2) dark = true;
            if (x > sx - 4 && x < sx + 4 && y > ground - 27 && y < ground - 12) dark = true;
            if ((std::fabs(x - (sx - 2)) < 1.6 || std::fabs(x - (sx + 2)) < 1.6) &&
                y >= ground - 12 && y < ground)
                dark = true;
            if (y > ground - 26 && y < ground - 23 && x > sx + 3 && x < sx + 18) dark = true;
            if (dark)
                c.put(x, y,
                      static_cast<uint8_t>(192 + static_cast<int>(4 + 6 * noise(15, x, y, 4))));
        }
    return c;
}
