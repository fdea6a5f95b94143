/*
 * Paints the effects strips, the crates and the small pictures into new canvases by formula. Each
 * strip function loops over its frames, and paint_frame() asks a shade function for the palette
 * index of each pixel, where 0 leaves the sheet as it was. The frame number k drives size, spread
 * and brightness, so a strip plays as one animation. Randomness comes from fixed seeds through
 * art_random() and noise_at(), so the sheets come out the same on every run. The strips don't
 * overlap, so the order they are painted in is free.
 */
#include "tools/qzdata/art_effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/qzdata/palettes.h"

namespace {

namespace gc = game_colours;
// Eight marks around the point a bullet would reach, in the aiming line's blue.
constexpr const char* kTargetRows[7] = {"..#.#..", ".#...#.", "#.....#", "...o...",
                                        "#.....#", ".#...#.", "..#.#.."};
constexpr double kPi = 3.14159265358979323846;

// Paints one frame pixel by pixel: shade(x, y) returns the colour or 0 for none, with x and y
// measured from the frame's centre in pixels.
void paint_frame(Canvas& sheet, int x0, int y0, int w, int h,
                 const std::function<uint8_t(double, double)>& shade) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Half a pixel is added to sample at pixel centres: a 12-wide frame runs from -5.5 to
            // 5.5, a 25-wide one from -12 to 12 with a true middle pixel.
            uint8_t v = shade(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0);
            if (v) sheet.put(x0 + x, y0 + y, v);
        }
}

// Frame k of a strip whose origin is (bx, by): the drawing code's position rule.
int frame_x(int bx, int w, int k) { return bx + 1 + k * (w + 1); }

double noise_at(uint32_t seed, double x, double y, double cell) {
    // The shift moves offsets left of or above the centre into positive coordinates. The pattern
    // repeats only after 256 units, far more than the widest frame, so no repeat shows.
    return tiled_noise(seed, x + 64, y + 64, cell, 256);
}

// The angles and random factors depend on i alone, so the five small drops keep their directions
// from frame to frame while 1.2 + 1.3 * k carries them outward, from 1.2 to 5.1 before the random
// factor. The main drop stays in the middle and shrinks from 3.4 to 2.5.
void blood_drops(Canvas& s) {
    for (int k = 0; k < 4; ++k)
        paint_frame(s, frame_x(0, 12, k), 1, 12, 12, [k](double x, double y) -> uint8_t {
            double best = 0;
            double main_r = 3.4 - 0.3 * k;
            double d = std::hypot(x, y) / main_r;
            if (d < 1) best = 1 - d;
            for (int i = 0; i < 5; ++i) {
                double a = 2 * kPi * art_random(31, i),
                       dist = (1.2 + 1.3 * k) * (0.7 + 0.5 * art_random(32, i));
                double r = 1.7 - 0.2 * k;
                double dd = std::hypot(x - std::cos(a) * dist, y - std::sin(a) * dist) / r;
                if (dd < 1) best = std::max(best, 1 - dd);
            }
            if (best <= 0) return 0;
            double b = 0.35 + 0.5 * best + (x < -0.5 && y < -0.5 ? 0.1 : 0);
            return ramp_colour(gc::kBlood, 16, b);
        });
}

void impact_puffs(Canvas& s) {
    for (int k = 0; k < 4; ++k)
        paint_frame(s, frame_x(52, 12, k), 1, 12, 12, [k](double x, double y) -> uint8_t {
            double r = 1.8 + 1.1 * k;
            double d = std::hypot(x, y) / r;
            double n = noise_at(40 + k, x, y, 2);
            // The threshold rises with age and distance: at the rim it goes from 0.15 in frame 0
            // to 0.75 in frame 3, so the puff breaks up from the outside in.
            if (d > 1 || n < 0.15 + 0.2 * k * d) return 0;
            double b = 0.85 - 0.35 * d - 0.12 * k + 0.15 * (n - 0.5) - (x + y) * 0.03;
            return ramp_colour(gc::kGrey, 15, b);
        });
}

void sparks(Canvas& s) {
    for (int k = 0; k < 8; ++k)
        paint_frame(s, frame_x(104, 12, k), 1, 12, 12, [k](double x, double y) -> uint8_t {
            double r = 5.2 - 0.5 * k;
            // Noise changes the radius by up to a fifth either way for a ragged edge, and a new
            // seed for each frame makes the outline flicker.
            double wob = 0.8 + 0.4 * noise_at(50 + k, x, y, 2);
            double d = std::hypot(x, y) / (r * wob);
            if (d >= 1) return 0;
            double heat = (1 - d) * (1.1 - 0.09 * k);
            return ramp_colour(gc::kFire, gc::kFireCount, 0.15 + heat);
        });
}

void casings(Canvas& s) {
    for (int k = 0; k < 4; ++k)
        paint_frame(s, frame_x(208, 12, k), 1, 12, 12, [k](double x, double y) -> uint8_t {
            // Each frame turns the casing by 45 degrees. u runs along its length and v across it,
            // so the limits below cut out a 4.4 by 2 box, with the end past u = 1.4 darker.
            double a = k * kPi / 4;
            double u = x * std::cos(a) + y * std::sin(a), v = -x * std::sin(a) + y * std::cos(a);
            if (std::fabs(u) > 2.2 || std::fabs(v) > 1.0) return 0;
            double b = 0.95 - 0.3 * (v + 1) / 2 - (u > 1.4 ? 0.25 : 0);
            return ramp_colour(gc::kGold, 16, b);
        });
}

void blood_stains(Canvas& s) {
    for (int k = 0; k < 8; ++k)
        paint_frame(s, frame_x(260, 6, k), 1, 6, 6, [k](double x, double y) -> uint8_t {
            double r = 3.0 - 0.2 * k;
            // The noise seed doesn't contain k, so the eight stains share one ragged pattern while
            // the radius shrinks from 3.0 to 1.6.
            double d = std::hypot(x * 1.1, y) / (r * (0.8 + 0.4 * noise_at(60, x, y, 1.5)));
            if (d >= 1) return 0;
            // Adding 10 makes the coordinates positive before the cast to unsigned: -2.5 becomes
            // 7. The share of pixels dropped grows from none in frame 0 to about half (0.49) in
            // frame 7.
            if (art_random(61, k, static_cast<uint32_t>(x + 10), static_cast<uint32_t>(y + 10)) <
                0.07 * k)
                return 0;
            return ramp_colour(gc::kBlood, 16, 0.35 - 0.2 * d + 0.02 * k);
        });
}

void fires(Canvas& s) {
    for (int k = 0; k < 9; ++k)
        paint_frame(s, frame_x(0, 25, k), 14, 25, 25, [k](double x, double y) -> uint8_t {
            double r = 11.5 - 0.75 * k;
            double n = 0.6 * noise_at(70 + k, x, y, 4) + 0.4 * noise_at(90 + k, x, y, 2);
            // The shift of y fades away from the middle and puts the hottest point about 1.3
            // pixels above the centre.
            double d = std::hypot(x, y + 1.5 * (1 - std::hypot(x, y) / 12)) / r;
            // The noise moves heat by up to 0.55 either way, which breaks the round shape into
            // tongues; the last term cools later frames.
            double heat = (1 - d) * 1.5 + (n - 0.5) * 1.1 - 0.06 * k;
            if (heat <= 0.05) return 0;
            return ramp_colour(gc::kFire, gc::kFireCount, 0.1 + 0.85 * std::min(1.0, heat));
        });
}

// A puff of smoke: a few round billows, lit from the upper left in four tones, growing and
// loosening as it drifts; the game lays it over the floor half transparent.
uint8_t smoke_pixel(int k, double x, double y) {
    double r0 = 2.8 + 0.5 * k;
    double spread = 0.35 + 0.03 * k;
    double best = 0, nx = 0, ny = 0;
    for (int i = 0; i < 5; ++i) {
        // Billow 0 stays in the centre and the rest sit round it, roughly a fifth of a turn apart.
        // The term 0.2 * k turns the whole ring slowly.
        double a = 2 * kPi * (i / 5.0 + 0.15 * art_random(101, i)) + 0.2 * k;
        double dist = i == 0 ? 0 : r0 * spread * (0.8 + 0.4 * art_random(102, i));
        // From frame 8 the last factor holds back the growth of the billows, down to 0.84 in frame
        // 11, while their distances keep growing, so the puff loosens.
        double r = r0 * (i == 0 ? 0.75 : 0.55 + 0.12 * art_random(103, i)) *
                   (1 - 0.04 * std::max(0, k - 7));
        double dx = x - std::cos(a) * dist, dy = y - std::sin(a) * dist;
        // Each billow is a sphere, and q is its squared height at this pixel as a share of r
        // squared. The one that stands highest, by h * r, hides the others and supplies the
        // surface direction for the light.
        double q = 1 - (dx * dx + dy * dy) / (r * r);
        if (q <= 0) continue;
        double h = std::sqrt(q);
        if (h * r > best) {
            best = h * r;
            nx = dx / r;
            ny = dy / r;
        }
    }
    if (best <= 0) return 0;
    double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    double light = (-0.55 * nx - 0.55 * ny + 0.63 * nz) * (1 - 0.025 * k);
    // Four tones of grey, from the lit crown to the shaded underside.
    constexpr uint8_t kTones[4] = {gc::kGrey + 3, gc::kGrey + 6, gc::kGrey + 9, gc::kGrey + 11};
    // Level smoke in frame 0 has a light of 0.63 and gets the second tone; it takes a slope toward
    // the upper left to pass 0.75.
    int tone = light > 0.75 ? 0 : light > 0.45 ? 1 : light > 0.1 ? 2 : 3;
    return kTones[tone];
}

void smokes(Canvas& s) {
    for (int k = 0; k < 12; ++k)
        paint_frame(s, frame_x(0, 20, k), 40, 20, 20,
                    [k](double x, double y) { return smoke_pixel(k, x, y); });
}

void flashes(Canvas& s) {
    for (int k = 0; k < 7; ++k)
        paint_frame(s, frame_x(0, 20, k), 61, 20, 20, [k](double x, double y) -> uint8_t {
            double d = std::hypot(x, y);
            double ring = 2.0 + 1.25 * k;
            double a = std::atan2(y, x);
            // The cosine of four times the angle peaks in size at eight angles, and the twelfth
            // power narrows these peaks to thin rays.
            double rays = std::pow(std::fabs(std::cos(a * 4 + k * 0.3)), 12);
            double glow = std::max(0.0, 1 - std::fabs(d - ring) / 1.4) * (1 - 0.08 * k);
            // The core lasts four frames. The limit also guards the division, since 3.5 - 0.7 * k
            // would reach 0 at k = 5.
            double core = k < 4 ? std::max(0.0, 1 - d / (3.5 - 0.7 * k)) : 0;
            double ray = d < ring + 1 ? rays * (1 - d / (ring + 1.5)) * (1 - 0.12 * k) : 0;
            double v = std::max({glow, core, ray});
            if (v < 0.2) return 0;
            if (v > 0.8) return static_cast<uint8_t>(gc::kGrey);
            return ramp_colour(gc::kCyan, 16, 0.3 + 0.8 * v);
        });
}

// A crate: a frame of dark boards around a face, lit from the upper left.
void crate_box(Canvas& s, int ox, int face_ramp, double face, int edge_ramp) {
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
            bool outline = x == 0 || y == 0 || x == 13 || y == 13;
            bool rim = x == 1 || y == 1 || x == 12 || y == 12;
            uint8_t c;
            // Where a lit and a shaded rim meet in a corner, the lit one wins. The grain of the
            // face is seeded with ox, so each crate has its own, and it changes the brightness by
            // 0.03 at most.
            if (outline)
                c = ramp_colour(gc::kSteel, 16, 0.08);
            else if (rim)
                c = ramp_colour(edge_ramp, 16, (x == 1 || y == 1) ? 0.8 : 0.3);
            else
                c = ramp_colour(face_ramp, 16, face + 0.06 * (art_random(120 + ox, x, y) - 0.5));
            s.put(ox + x, y, c);
        }
}

}  // namespace

Canvas make_effects_sheet() {
    // Rows of frames start at y = 1, 14, 40 and 61. The flashes end at row 80, which leaves a free
    // line at the bottom.
    Canvas s(320, 82);
    blood_drops(s);
    impact_puffs(s);
    sparks(s);
    casings(s);
    blood_stains(s);
    fires(s);
    smokes(s);
    flashes(s);
    return s;
}

Canvas make_crates_sheet() {
    // Crates stand side by side in 14-pixel cells from the left. crate_box() fills its whole cell,
    // so details have to be drawn after it.
    Canvas s(320, 14);
    // 0: a wooden weapon crate with a stencilled gun.
    crate_box(s, 0, gc::kBrown, 0.55, gc::kBrown);
    // The seams between the boards fall on rows 5 and 9; the gun comes later and covers a pixel of
    // the lower one.
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            if (y % 4 == 1) s.put(x, y, ramp_colour(gc::kBrown, 16, 0.3));
    for (int x = 3; x <= 10; ++x) s.put(x, 6, ramp_colour(gc::kSteel, 16, 0.12));
    for (int x = 3; x <= 10; ++x) s.put(x, 7, ramp_colour(gc::kSteel, 16, 0.2));
    s.put(4, 8, ramp_colour(gc::kSteel, 16, 0.12));
    s.put(4, 9, ramp_colour(gc::kSteel, 16, 0.12));
    s.put(7, 8, ramp_colour(gc::kSteel, 16, 0.2));
    // 1: an olive ammunition box with brass rounds on top.
    crate_box(s, 14, gc::kOlive, 0.42, gc::kOlive);
    for (int i = 0; i < 3; ++i)
        for (int y = 3; y <= 10; ++y) {
            // The rounds start 4, 7 and 10 pixels into the box and are two pixels wide, the left
            // one brighter.
            int x = 14 + 4 + i * 3;
            s.put(x, y, ramp_colour(gc::kGold, 16, y < 5 ? 0.95 : 0.7));
            s.put(x + 1, y, ramp_colour(gc::kGold, 16, y < 5 ? 0.7 : 0.45));
        }
    // 2: a white energy box with a red cross.
    crate_box(s, 28, gc::kGrey, 0.85, gc::kGrey);
    for (int y = 3; y <= 10; ++y)
        for (int x = 3; x <= 10; ++x)
            if ((x >= 6 && x <= 7) || (y >= 6 && y <= 7))
                s.put(28 + x, y, static_cast<uint8_t>(gc::kRed + ((x == 6 || y == 6) ? 2 : 4)));
    return s;
}

Canvas make_target() {
    Canvas s(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            if (kTargetRows[y][x] == '#')
                s.put(x, y, static_cast<uint8_t>(gc::kBlue + (y < 3 ? 0 : 2)));
            if (kTargetRows[y][x] == 'o') s.put(x, y, static_cast<uint8_t>(gc::kGrey));
        }
    return s;
}

Canvas make_bomb() {
    Canvas s(7, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) {
            // The centre lies 0.3 below the middle pixel, so a radius of 3.1 doesn't reach row 0,
            // which is kept for the two steel pixels below.
            double dx = x - 3.0, dy = y - 3.3;
            double d = std::hypot(dx, dy);
            if (d > 3.1) continue;
            double light = 0.75 - 0.12 * (dx + dy) - 0.2 * d / 3.1;
            s.put(x, y, ramp_colour(gc::kOlive, 16, light));
        }
    s.put(3, 0, ramp_colour(gc::kSteel, 16, 0.8));
    s.put(4, 0, ramp_colour(gc::kSteel, 16, 0.5));
    s.put(2, 2, ramp_colour(gc::kOlive, 16, 1.0));
    return s;
}

Canvas make_c4() {
    Canvas s(8, 8);
    // The block fills rows 1 to 6, so the single pixels set in rows 0 and 7 stick out of it.
    for (int y = 1; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            double b = 0.8 - (y == 6 || x == 7 ? 0.35 : 0) + (y == 1 || x == 0 ? 0.1 : 0);
            s.put(x, y, ramp_colour(gc::kOlive, 16, b));
        }
    for (int x = 1; x < 7; ++x) s.put(x, 3, ramp_colour(gc::kSteel, 16, 0.25));
    s.put(2, 0, static_cast<uint8_t>(gc::kRed + 4));
    s.put(5, 0, static_cast<uint8_t>(gc::kBlue + 4));
    s.put(5, 2, static_cast<uint8_t>(gc::kRed + 1));
    s.put(6, 2, static_cast<uint8_t>(gc::kRed + 8));
    s.put(2, 7, static_cast<uint8_t>(gc::kBlue + 6));
    return s;
}
