/*
 * Builds figures out of ellipsoids and boxes and casts vertical rays through them to draw small
 * palette canvases. A Model gathers primitives in its own frame, where the turning, shifting and
 * scaling methods pose them. For rendering, a copy of each primitive is turned to the screen's
 * axes and sampled at three by three points per pixel, the highest surface winning each sample.
 * The samples of a pixel merge into one material and brightness, which select a palette entry.
 * Empty pixels shut in by the figure are filled last, since that step needs the finished outline.
 */
#include "tools/qzdata/art_model.h"

#include <algorithm>
#include <cmath>

#include "tools/qzdata/palettes.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

struct Sample {
    double z = -1e9;
    double brightness = 0;
    int material = -1;
};

// The light comes from the upper left of the screen and from above, the same for every direction.
const Vec3 kLight = normalised({-0.45, -0.6, 0.8});

// A local frame whose second axis runs from a to b.
void frame_along(Vec3 a, Vec3 b, Vec3 axis[3]) {
    Vec3 along = normalised(b - a);
    Vec3 side = cross(along, {0, 0, 1});
    // When a to b is vertical the cross product vanishes, and the x axis is used instead so that
    // upright limbs still get three perpendicular axes.
    side = length(side) < 1e-6 ? Vec3{1, 0, 0} : normalised(side);
    axis[0] = side;
    axis[1] = along;
    axis[2] = cross(side, along);
}

Vec3 turn_z(Vec3 v, double degrees) {
    double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalised(Vec3 a) {
    double l = length(a);
    return l > 1e-12 ? a * (1 / l) : Vec3{0, 0, 1};
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

int Model::material(const Material& m) {
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
}

void Model::ellipsoid(Vec3 c, Vec3 r, int m) {
    prims.push_back({false, c, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, r, m});
}

void Model::box(Vec3 lo, Vec3 hi, int m) {
    prims.push_back({true, (lo + hi) * 0.5, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, (hi - lo) * 0.5, m});
}

void Model::capsule(Vec3 a, Vec3 b, double r0, double r1, int m) {
    double l = length(b - a);
    // Centres lie at most 0.4 of the smaller radius apart, which hides the joints. A limb 10 long
    // with radii 3 and 2 gives 10 / 0.8 = 12.5, so 13 steps and 14 spheres. Both radii must be
    // above zero.
    int steps = std::max(1, static_cast<int>(std::ceil(l / (std::min(r0, r1) * 0.4))));
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        sphere(a + (b - a) * t, r0 + (r1 - r0) * t, m);
    }
}

void Model::bar(Vec3 a, Vec3 b, double width, double height, int m) {
    // The half sizes follow the order of frame_along's axes: across, along, then up.
    Prim p{true, (a + b) * 0.5, {}, {width * 0.5, length(b - a) * 0.5, height * 0.5}, m};
    frame_along(a, b, p.axis);
    prims.push_back(p);
}

void Model::tube(Vec3 a, Vec3 b, double r, int m) {
    double l = length(b - a);
    // Each ellipsoid reaches 0.75 of a segment either way from its middle, so neighbours overlap
    // by half a segment and the ends pass a and b by a quarter. With length 13 and radius 2, 13 /
    // 2.4 gives 5 segments of 2.6 and half lengths of 1.95.
    int n = std::max(1, static_cast<int>(l / (r * 1.2)));
    for (int i = 0; i < n; ++i) {
        double t = (i + 0.5) / n;
        Prim p{false, a + (b - a) * t, {}, {r, l / n * 0.75, r}, m};
        frame_along(a, b, p.axis);
        prims.push_back(p);
    }
}

// Centres turn about the pivot, while the axes are plain directions and turn without it. Wounds
// keep their place here, unlike in tilt_back and shift.
void Model::twist(double degrees, Vec3 pivot, size_t first) {
    for (size_t i = first; i < prims.size(); ++i) {
        Prim& p = prims[i];
        p.centre = turn_z(p.centre - pivot, degrees) + pivot;
        for (Vec3& ax : p.axis) ax = turn_z(ax, degrees);
    }
}

void Model::tilt_back(double degrees, Vec3 pivot) {
    double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    // A positive angle carries height into negative y: at 90 degrees a point 10 above the pivot
    // ends 10 behind it.
    auto rot = [&](Vec3 v) { return Vec3{v.x, v.y * c - v.z * s, v.y * s + v.z * c}; };
    for (Prim& p : prims) {
        p.centre = rot(p.centre - pivot) + pivot;
        for (Vec3& ax : p.axis) ax = rot(ax);
    }
    for (Wound& w : wounds) w.centre = rot(w.centre - pivot) + pivot;
}

void Model::shift(Vec3 d) {
    for (Prim& p : prims) p.centre = p.centre + d;
    for (Wound& w : wounds) w.centre = w.centre + d;
}

void Model::scale(Vec3 s, size_t first, bool with_wounds) {
    // Centres scale per axis about the model's origin, so the order of scale and shift matters.
    // Sizes take the mean factor, because a primitive's own axes may be turned against the
    // model's. Factors 1.2, 1 and 0.8 average 1: parts change their spacing but keep their size.
    double mean = (s.x + s.y + s.z) / 3;
    for (size_t i = first; i < prims.size(); ++i) {
        Prim& p = prims[i];
        p.centre = {p.centre.x * s.x, p.centre.y * s.y, p.centre.z * s.z};
        p.half = p.half * mean;
    }
    if (!with_wounds) return;
    for (Wound& w : wounds) {
        w.centre = {w.centre.x * s.x, w.centre.y * s.y, w.centre.z * s.z};
        w.radius *= mean;
    }
}

namespace {

double half_along(const Prim& p, int i) { return i == 0 ? p.half.x : i == 1 ? p.half.y : p.half.z; }

// Where the vertical ray through `d` (relative to the prim's centre) leaves the prim at its top:
// false when it misses.
bool top_of_prim(const Prim& p, Vec3 d, double* z, Vec3* normal) {
    // In the space where the ellipsoid is a unit sphere the ray is q0 + z * q1, and setting its
    // squared length to 1 gives A*z*z + B*z + C = 0, whose larger root is the top. A sphere of
    // radius 5 centred 4 up, hit in the middle, has A 0.04, B -0.32 and C -0.36, hence z = 9.
    if (!p.box) {
        double q0[3], q1[3], A = 0, B = 0, C = -1;
        for (int i = 0; i < 3; ++i) {
            double h = half_along(p, i);
            q0[i] = dot(d, p.axis[i]) / h;
            q1[i] = p.axis[i].z / h;
            A += q1[i] * q1[i];
            B += 2 * q0[i] * q1[i];
            C += q0[i] * q0[i];
        }
        double disc = B * B - 4 * A * C;
        if (disc < 0 || A < 1e-12) return false;
        *z = (-B + std::sqrt(disc)) / (2 * A);
        *normal = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            *normal = *normal + p.axis[i] * ((q0[i] + *z * q1[i]) / half_along(p, i));
        return true;
    }
    // For a box the ray is clipped against three pairs of faces. It leaves through the pair whose
    // far crossing comes first, which also gives the normal; when the latest entry lies beyond
    // that exit, the ray missed.
    double tmin = -1e9, tmax = 1e9;
    int exit_axis = 2;
    double exit_sign = 1;
    for (int i = 0; i < 3; ++i) {
        double h = half_along(p, i);
        double o = dot(d, p.axis[i]), dir = p.axis[i].z;
        // A ray parallel to a pair of faces never crosses them, so it must already run between
        // them. Handling this first also avoids dividing by zero.
        if (std::fabs(dir) < 1e-9) {
            if (std::fabs(o) > h) return false;
            continue;
        }
        double t1 = (-h - o) / dir, t2 = (h - o) / dir;
        tmin = std::max(tmin, std::min(t1, t2));
        if (std::max(t1, t2) < tmax) {
            tmax = std::max(t1, t2);
            exit_axis = i;
            exit_sign = dir > 0 ? 1 : -1;
        }
    }
    if (tmin > tmax) return false;
    *z = tmax;
    *normal = p.axis[exit_axis] * exit_sign;
    return true;
}

// The material a point of the model shows: blood in a wound, skin through the torn cloth round it.
int wounded_material(const Model& model, int material, Vec3 local) {
    // This stays the original material throughout the loop, so with overlapping wounds the cloth
    // test does not depend on what an earlier wound put there. Blood, once chosen, is not turned
    // back into skin.
    const Material& m = model.materials[material];
    if (!m.woundable || model.blood < 0 || model.wounds.empty()) return material;
    for (const Wound& w : model.wounds) {
        double depth = length(local - w.centre) / w.radius;
        // A ragged edge: the tear's reach wavers around the wound.
        double edge =
            0.8 + 0.35 * art_random(77, static_cast<uint32_t>(std::lround(local.x * 2) + 64),
                                    static_cast<uint32_t>(std::lround(local.y * 2) + 64),
                                    static_cast<uint32_t>(std::lround(local.z * 2) + 64));
        if (depth < 0.6 * edge)
            material = model.blood;
        else if (depth < edge && m.cloth && model.skin >= 0 && material != model.blood)
            material = model.skin;
    }
    return material;
}

struct View {
    Vec3 right, forward, up{0, 0, 1};
    int n;  // samples across
    double centre;
    static constexpr int kSub = 3;
    Vec3 to_world(Vec3 v) const { return right * v.x + forward * v.y + up * v.z; }
};

// Every sub-pixel sample the prim covers keeps the highest surface and its lit brightness.
void sample_prim(const Model& model, const Prim& body, const View& v,
                 std::vector<Sample>& samples) {
    constexpr int kSub = View::kSub;
    Prim p = body;
    p.centre = v.to_world(body.centre);
    for (int i = 0; i < 3; ++i) p.axis[i] = v.to_world(body.axis[i]);
    double reach = length(p.half);
    int x0 = std::max(0, static_cast<int>(std::floor((p.centre.x - reach + v.centre) * kSub)));
    int x1 = std::min(v.n - 1, static_cast<int>(std::ceil((p.centre.x + reach + v.centre) * kSub)));
    int y0 = std::max(0, static_cast<int>(std::floor((p.centre.y - reach + v.centre) * kSub)));
    int y1 = std::min(v.n - 1, static_cast<int>(std::ceil((p.centre.y + reach + v.centre) * kSub)));
    for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx) {
            // The ray starts at height 0, so the z that top_of_prim returns is an absolute height,
            // comparable between primitives.
            Vec3 origin{(sx + 0.5) / kSub - v.centre, (sy + 0.5) / kSub - v.centre, 0};
            double z;
            Vec3 normal;
            if (!top_of_prim(p, origin - p.centre, &z, &normal)) continue;
            Sample& s = samples[static_cast<size_t>(sy) * v.n + sx];
            // At equal height the primitive added earlier stays visible.
            if (z <= s.z) continue;
            normal = normalised(normal);
            // The view axes are perpendicular unit vectors, so dot products undo to_world and give
            // the hit in the model frame, where the wounds are placed.
            Vec3 hit{origin.x, origin.y, z};
            int material =
                wounded_material(model, p.material, {dot(hit, v.right), dot(hit, v.forward), z});
            const Material& mm = model.materials[material];
            double diffuse = std::max(0.0, dot(normal, kLight));
            double height = std::clamp(z / 18.0, 0.0, 1.0);
            // A surface turned from the light keeps 0.32 of its albedo, and low parts are dimmed
            // to as little as 0.78. Albedo 1 facing the light at height 9 gives 1.1 * 0.89 = 0.979
            // before gloss.
            double b = mm.albedo * (0.32 + 0.78 * diffuse) * (0.78 + 0.22 * height);
            if (mm.gloss > 0) b += mm.gloss * std::pow(diffuse, 12);
            s = {z, b, material};
        }
}

struct Resolved {
    std::vector<double> depth, shade;
    std::vector<int> chosen;  // the material of the pixel, -1 for none
};

// Each pixel from its samples: the material most of them show, their mean brightness and depth.
Resolved resolve_pixels(const std::vector<Sample>& samples, int size) {
    constexpr int kSub = View::kSub;
    const int n = size * kSub;
    Resolved r{std::vector<double>(static_cast<size_t>(size) * size, -1e9),
               std::vector<double>(static_cast<size_t>(size) * size, 0),
               std::vector<int>(static_cast<size_t>(size) * size, -1)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            double sum_b = 0, sum_z = 0;
            int votes[64] = {};
            for (int j = 0; j < kSub; ++j)
                for (int i = 0; i < kSub; ++i) {
                    const Sample& s = samples[static_cast<size_t>(y * kSub + j) * n + x * kSub + i];
                    if (s.material < 0) continue;
                    ++hits;
                    sum_b += s.brightness;
                    sum_z += s.z;
                    if (s.material < 64) ++votes[s.material];
                }
            // A pixel needs four of its nine samples covered, or it stays empty. The edge factor
            // then runs from 0.55 + 0.35 * 4 / 9 = 0.71 at four hits to 0.86 at eight.
            if (hits < 4) continue;
            double b = sum_b / hits;
            // Partly covered pixels are the edge: darker, so the figure reads on any floor.
            if (hits < kSub * kSub) b *= 0.55 + 0.35 * hits / (kSub * kSub);
            size_t k = static_cast<size_t>(y) * size + x;
            r.depth[k] = sum_z / hits;
            r.shade[k] = b;
            // On a tied vote the material with the lowest index wins.
            r.chosen[k] = static_cast<int>(std::max_element(votes, votes + 64) - votes);
        }
    return r;
}

void paint_pixels(const Model& model, const Resolved& r, Canvas& out) {
    const int size = out.width;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            size_t k = static_cast<size_t>(y) * size + x;
            if (r.chosen[k] < 0) continue;
            double b = r.shade[k];
            // A step down from a higher neighbour reads as the edge of the part above.
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
                size_t nk = static_cast<size_t>(ny) * size + nx;
                // The neighbour must stand more than 2.2 pixels higher, so gentle curves draw no
                // line. One such neighbour is enough, and the break keeps the darkening from
                // adding up.
                if (r.chosen[nk] >= 0 && r.depth[nk] > r.depth[k] + 2.2) {
                    b *= 0.72;
                    break;
                }
            }
            const Material& m = model.materials[r.chosen[k]];
            uint8_t c = ramp_colour(m.ramp, m.count, b);
            // Mirrors the entry within its ramp: in a ramp of 8 starting at 32, entry 33 becomes
            // 64 + 7 - 33 = 38.
            if (m.darkFirst) c = static_cast<uint8_t>(2 * m.ramp + m.count - 1 - c);
            out.put(x, y, c);
        }
}

// Gaps closed in by arms and gun are the deep shadow between them, not holes to the floor.
void fill_enclosed_gaps(Canvas& out) {
    const int size = out.width;
    // Colour 0 counts as unpainted. The flood starts from empty border pixels and spreads through
    // sides, not corners, so a gap that meets the outside only diagonally is still enclosed and
    // gets filled.
    std::vector<uint8_t> outside(static_cast<size_t>(size) * size, 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x == 0 || y == 0 || x == size - 1 || y == size - 1) && out.get(x, y) == 0) {
                outside[y * size + x] = 1;
                stack.push_back({x, y});
            }
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = x + dx, ny = y + dy;
            if (!out.inside(nx, ny) || outside[ny * size + nx] || out.get(nx, ny) != 0) continue;
            outside[ny * size + nx] = 1;
            stack.push_back({nx, ny});
        }
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (out.get(x, y) == 0 && !outside[y * size + x])
                out.put(x, y, static_cast<uint8_t>(game_colours::kSteel + 15));
}

}  // namespace

Canvas render(const Model& model, double degrees, int size, double centre) {
    double a = degrees * kPi / 180;
    // The right axis is negated because the screen's y axis points down: at 0 degrees the figure
    // faces down the screen with its right side on the screen's left. At 90 degrees it faces the
    // screen's right.
    View v{{-std::cos(a), std::sin(a), 0},
           {std::sin(a), std::cos(a), 0},
           {0, 0, 1},
           size * View::kSub,
           centre};
    std::vector<Sample> samples(static_cast<size_t>(v.n) * v.n);
    for (const Prim& body : model.prims) sample_prim(model, body, v, samples);
    Canvas out(size, size);
    paint_pixels(model, resolve_pixels(samples, size), out);
    fill_enclosed_gaps(out);
    return out;
}
