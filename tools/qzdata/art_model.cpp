/*
 * Builds figures out of ellipsoids and boxes and turns them into small palette pictures seen from
 * straight above. The Model methods append prims that refer to materials by index, so a material
 * is registered before the shapes that use it, and twist, tilt_back, shift and scale change only
 * what has been added by then. render leaves the model untouched: it turns each prim into the
 * screen frame, keeps the highest surface at nine sample points per pixel, merges those into one
 * shade and material, and finally looks up palette colours, with index 0 as the empty background.
 */
#include "tools/qzdata/art_model.h"

#include <algorithm>
#include <cmath>

#include "tools/qzdata/palettes.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// One sub-pixel sample of render. The very low z lets the first surface found win the height test,
// and material -1 marks a point that nothing covers.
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
    // For a vertical line the cross product with the z axis vanishes, so the x axis stands in for
    // the side. For a line along y the frame comes out as x, y, z, which is why bar and tube give
    // their half sizes in the order across, along, tall.
    Vec3 side = cross(along, {0, 0, 1});
    side = length(side) < 1e-6 ? Vec3{1, 0, 0} : normalised(side);
    axis[0] = side;
    axis[1] = along;
    axis[2] = cross(side, along);
}

// Positive angles carry +x towards +y: 90 degrees takes (1, 0, 0) to (0, 1, 0).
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
// A vector this short has no usable direction, so straight up is returned instead of dividing by
// almost zero. frame_along gets a valid axis this way even when both its points coincide.
Vec3 normalised(Vec3 a) {
    double l = length(a);
    return l > 1e-12 ? a * (1 / l) : Vec3{0, 0, 1};
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Prims, blood and skin store this index. It stays right while the list grows, but not if entries
// are removed or reordered.
int Model::material(const Material& m) {
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
}

void Model::ellipsoid(Vec3 c, Vec3 r, int m) {
    prims.push_back({false, c, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, r, m});
}

// lo must be the lower corner on every axis. A negative half size would make the parallel-face
// test in render reject the box wherever that axis lies level.
void Model::box(Vec3 lo, Vec3 hi, int m) {
    prims.push_back({true, (lo + hi) * 0.5, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, (hi - lo) * 0.5, m});
}

void Model::capsule(Vec3 a, Vec3 b, double r0, double r1, int m) {
    double l = length(b - a);
    // Spheres sit at most 0.4 of the smaller radius apart, so both radii must be above zero. A
    // length of 6 with radii 2 and 3 gives 6 / 0.8 = 7.5, hence 8 steps and 9 spheres.
    int steps = std::max(1, static_cast<int>(std::ceil(l / (std::min(r0, r1) * 0.4))));
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        sphere(a + (b - a) * t, r0 + (r1 - r0) * t, m);
    }
}

void Model::bar(Vec3 a, Vec3 b, double width, double height, int m) {
    Prim p{true, (a + b) * 0.5, {}, {width * 0.5, length(b - a) * 0.5, height * 0.5}, m};
    frame_along(a, b, p.axis);
    prims.push_back(p);
}

void Model::tube(Vec3 a, Vec3 b, double r, int m) {
    double l = length(b - a);
    // The line is cut into n equal sections with one ellipsoid in the middle of each. Its half
    // length is 0.75 of a section, so neighbours overlap and both ends reach a quarter section
    // past a and b. Length 13 with r = 2 gives 5 sections of 2.6 and half lengths of 1.95.
    int n = std::max(1, static_cast<int>(l / (r * 1.2)));
    for (int i = 0; i < n; ++i) {
        double t = (i + 0.5) / n;
        Prim p{false, a + (b - a) * t, {}, {r, l / n * 0.75, r}, m};
        frame_along(a, b, p.axis);
        prims.push_back(p);
    }
}

// The axes turn with the centres, so the half sizes measured along them stay as they are. Wounds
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
    // A point above the pivot moves towards -y: at 90 degrees (0, 0, 1) becomes (0, -1, 0). Wounds
    // are stored in the same frame as the prims, so they have to turn along to stay on the body.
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
    // Centres stretch per axis about the origin, but sizes grow by the mean factor, because a
    // prim's own axes may point anywhere. With {1.2, 1, 0.8} the parts move apart or together and
    // keep their size. The wounds are scaled all together, whatever `first` is.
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

Canvas render(const Model& model, double degrees, int size, double centre) {
    constexpr int kSub = 3;
    int n = size * kSub;
    std::vector<Sample> samples(static_cast<size_t>(n) * n);
    double a = degrees * kPi / 180;
    // Screen y grows downward, so at 0 degrees the model's forward is (0, 1, 0) and its right side
    // lies to the left of the screen. The three vectors are at right angles and of unit length,
    // which lets plain dot products lead back to the model's frame below.
    Vec3 right{-std::cos(a), std::sin(a), 0}, forward{std::sin(a), std::cos(a), 0}, up{0, 0, 1};
    auto to_world = [&](Vec3 v) { return right * v.x + forward * v.y + up * v.z; };

    for (const Prim& body : model.prims) {
        Prim p = body;
        p.centre = to_world(body.centre);
        for (int i = 0; i < 3; ++i) p.axis[i] = to_world(body.axis[i]);
        // The length of the half sizes bounds the shape however it is turned, so only samples
        // inside that square are tested. A prim wholly off the canvas gets an empty range from the
        // clamping.
        double reach = length(p.half);
        int x0 = std::max(0, static_cast<int>(std::floor((p.centre.x - reach + centre) * kSub)));
        int x1 = std::min(n - 1, static_cast<int>(std::ceil((p.centre.x + reach + centre) * kSub)));
        int y0 = std::max(0, static_cast<int>(std::floor((p.centre.y - reach + centre) * kSub)));
        int y1 = std::min(n - 1, static_cast<int>(std::ceil((p.centre.y + reach + centre) * kSub)));
        for (int sy = y0; sy <= y1; ++sy)
            for (int sx = x0; sx <= x1; ++sx) {
                Vec3 origin{(sx + 0.5) / kSub - centre, (sy + 0.5) / kSub - centre, 0};
                Vec3 d = origin - p.centre;
                double z;
                Vec3 normal;
                if (!p.box) {
                    // Along the vertical line through the sample, the position in units of each
                    // radius is q0 + z * q1. Setting the squared length to 1 gives A z² + B z + C
                    // = 0, and the larger root is the surface seen from above. For a radius of 5
                    // centred at height 3, straight overhead, A = 0.04, B = -0.24, C = -0.64 and z
                    // = 8.
                    double q0[3], q1[3], A = 0, B = 0, C = -1;
                    for (int i = 0; i < 3; ++i) {
                        double h = i == 0 ? p.half.x : i == 1 ? p.half.y : p.half.z;
                        q0[i] = dot(d, p.axis[i]) / h;
                        q1[i] = p.axis[i].z / h;
                        A += q1[i] * q1[i];
                        B += 2 * q0[i] * q1[i];
                        C += q0[i] * q0[i];
                    }
                    double disc = B * B - 4 * A * C;
                    if (disc < 0 || A < 1e-12) continue;
                    z = (-B + std::sqrt(disc)) / (2 * A);
                    normal = {0, 0, 0};
                    for (int i = 0; i < 3; ++i) {
                        double h = i == 0 ? p.half.x : i == 1 ? p.half.y : p.half.z;
                        // The gradient of the ellipsoid equation, hence the second division by the
                        // radius; it is brought to unit length further down.
                        normal = normal + p.axis[i] * ((q0[i] + z * q1[i]) / h);
                    }
                } else {
                    // The vertical line is clipped against three pairs of faces. Where it leaves
                    // the box, at the smallest exit value, is the visible top, and the axis that
                    // set this value supplies the normal.
                    double tmin = -1e9, tmax = 1e9;
                    int exit_axis = 2;
                    double exit_sign = 1;
                    bool miss = false;
                    for (int i = 0; i < 3 && !miss; ++i) {
                        double h = i == 0 ? p.half.x : i == 1 ? p.half.y : p.half.z;
                        double o = dot(d, p.axis[i]), dir = p.axis[i].z;
                        // The line runs parallel to this pair of faces: it either lies between
                        // them and they set no limit, or it misses the box.
                        if (std::fabs(dir) < 1e-9) {
                            if (std::fabs(o) > h) miss = true;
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
                    if (miss || tmin > tmax) continue;
                    z = tmax;
                    normal = p.axis[exit_axis] * exit_sign;
                }
                Sample& s = samples[static_cast<size_t>(sy) * n + sx];
                // At equal height the prim added first stays. Testing this before the wounds and
                // the light saves work on hidden surfaces.
                if (z <= s.z) continue;
                normal = normalised(normal);
                const Material& m = model.materials[p.material];
                int material = p.material;
                if (m.woundable && model.blood >= 0 && !model.wounds.empty()) {
                    Vec3 hit{origin.x, origin.y, z};
                    // The hit is taken back to the model's frame, where the wounds are stored, so
                    // a wound and its ragged edge stay on the same spot of the body in every
                    // facing.
                    Vec3 local{dot(hit, right), dot(hit, forward), z};
                    for (const Wound& w : model.wounds) {
                        double depth = length(local - w.centre) / w.radius;
                        // A ragged edge: the tear's reach wavers around the wound.
                        double edge =
                            0.8 +
                            0.35 * art_random(77,
                                              static_cast<uint32_t>(std::lround(local.x * 2) + 64),
                                              static_cast<uint32_t>(std::lround(local.y * 2) + 64),
                                              static_cast<uint32_t>(std::lround(z * 2) + 64));
                        // With a random value of 0.5 the edge is 0.975, so blood reaches to 0.585
                        // of the radius and skin to 0.975. Blood from one wound is not replaced by
                        // the skin of a later one.
                        if (depth < 0.6 * edge)
                            material = model.blood;
                        else if (depth < edge && m.cloth && model.skin >= 0 &&
                                 material != model.blood)
                            material = model.skin;
                    }
                }
                const Material& mm = model.materials[material];
                double diffuse = std::max(0.0, dot(normal, kLight));
                double height = std::clamp(z / 18.0, 0.0, 1.0);
                // The first bracket keeps a base light on faces turned away from the lamp, the
                // second dims low parts: height counts from 0 to 18 pixels, so a surface at 9 gets
                // a factor of 0.89.
                double b = mm.albedo * (0.32 + 0.78 * diffuse) * (0.78 + 0.22 * height);
                if (mm.gloss > 0) b += mm.gloss * std::pow(diffuse, 12);
                s = {z, b, material};
            }
    }

    Canvas out(size, size);
    std::vector<double> depth(static_cast<size_t>(size) * size, -1e9);
    std::vector<double> shade(static_cast<size_t>(size) * size, 0);
    std::vector<int> chosen(static_cast<size_t>(size) * size, -1);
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
            // Fewer than 4 of the 9 samples leave the pixel empty, which keeps the outline from
            // swelling.
            if (hits < 4) continue;
            // The material with the most samples wins, and a tie goes to the lower index.
            // Averaging colours would not work, since palette indices are not amounts of light.
            int best = static_cast<int>(std::max_element(votes, votes + 64) - votes);
            double b = sum_b / hits;
            // Partly covered pixels are the edge: darker, so the figure reads on any floor.
            if (hits < kSub * kSub) b *= 0.55 + 0.35 * hits / (kSub * kSub);
            size_t k = static_cast<size_t>(y) * size + x;
            depth[k] = sum_z / hits;
            shade[k] = b;
            chosen[k] = best;
        }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            size_t k = static_cast<size_t>(y) * size + x;
            if (chosen[k] < 0) continue;
            double b = shade[k];
            // A step down from a higher neighbour reads as the edge of the part above.
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= size || ny >= size) continue;
                size_t nk = static_cast<size_t>(ny) * size + nx;
                // Heights were all stored in the previous pass, so the result does not depend on
                // the order of pixels. The break darkens a pixel once, even with several higher
                // neighbours.
                if (chosen[nk] >= 0 && depth[nk] > depth[k] + 2.2) {
                    b *= 0.72;
                    break;
                }
            }
            const Material& m = model.materials[chosen[k]];
            uint8_t c = ramp_colour(m.ramp, m.count, b);
            // Mirrors the index within its ramp: with ramp 32 and count 16, colour 34 becomes 64 +
            // 15 - 34 = 45.
            if (m.darkFirst) c = static_cast<uint8_t>(2 * m.ramp + m.count - 1 - c);
            out.put(x, y, c);
        }
    // Gaps closed in by arms and gun are the deep shadow between them, not holes to the floor.
    std::vector<uint8_t> outside(static_cast<size_t>(size) * size, 0);
    // A flood fill from the empty border pixels marks the true background. It steps only sideways,
    // up and down, so a gap that touches the outside merely at a corner counts as closed.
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
            // Marking before pushing keeps a pixel from entering the stack twice.
            outside[ny * size + nx] = 1;
            stack.push_back({nx, ny});
        }
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (out.get(x, y) == 0 && !outside[y * size + x])
                out.put(x, y, static_cast<uint8_t>(game_colours::kSteel + 15));
    return out;
}
