#include "tools/qzdata/art_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/qzdata/palettes.h"

namespace {

namespace gc = game_colours;
constexpr double kPi = 3.14159265358979323846;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
Vec3 normalised(Vec3 a) {
    double l = length(a);
    return l > 1e-12 ? a * (1 / l) : Vec3{0, 0, 1};
}
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

struct Material {
    int ramp;
    int count;
    double albedo;
    double gloss;
    bool woundable;
};

// An ellipsoid or a box with its own axes; coordinates in the figure's frame: x to its right,
// y forward, z up, in pixels.
struct Prim {
    bool box;
    Vec3 centre;
    Vec3 axis[3];
    Vec3 half;  // radii or half sizes along the axes
    int material;
};

struct Model {
    std::vector<Material> materials;
    std::vector<Prim> prims;
    std::vector<std::pair<Vec3, double>> wounds;  // spheres where clothes and skin show blood
    int blood = -1;

    int material(int ramp, int count, double albedo, double gloss = 0.0, bool woundable = true) {
        materials.push_back({ramp, count, albedo, gloss, woundable});
        return static_cast<int>(materials.size()) - 1;
    }
    void ellipsoid(Vec3 c, Vec3 r, int m) { prims.push_back({false, c, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, r, m}); }
    void sphere(Vec3 c, double r, int m) { ellipsoid(c, {r, r, r}, m); }
    void box(Vec3 lo, Vec3 hi, int m) {
        prims.push_back({true, (lo + hi) * 0.5, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, (hi - lo) * 0.5, m});
    }
    // A limb: spheres close enough together to read as one smooth tube.
    void capsule(Vec3 a, Vec3 b, double r0, double r1, int m) {
        double l = length(b - a);
        int steps = std::max(1, static_cast<int>(std::ceil(l / (std::min(r0, r1) * 0.4))));
        for (int i = 0; i <= steps; ++i) {
            double t = static_cast<double>(i) / steps;
            sphere(a + (b - a) * t, r0 + (r1 - r0) * t, m);
        }
    }
    // A box from a to b (its long axis), `width` across and `height` tall.
    void bar(Vec3 a, Vec3 b, double width, double height, int m) {
        Vec3 along = normalised(b - a);
        Vec3 side = normalised(cross(along, {0, 0, 1}));
        if (length(cross(along, {0, 0, 1})) < 1e-6) side = {1, 0, 0};
        Vec3 up = cross(side, along);
        prims.push_back({true, (a + b) * 0.5, {side, along, up}, {width * 0.5, length(b - a) * 0.5, height * 0.5}, m});
    }
    // A tube (cylinder-like ellipsoid run) from a to b.
    void tube(Vec3 a, Vec3 b, double r, int m) {
        Vec3 along = normalised(b - a);
        Vec3 side = normalised(cross(along, {0, 0, 1}));
        if (length(cross(along, {0, 0, 1})) < 1e-6) side = {1, 0, 0};
        Vec3 up = cross(side, along);
        double l = length(b - a);
        int n = std::max(1, static_cast<int>(l / (r * 1.2)));
        for (int i = 0; i < n; ++i) {
            double t0 = static_cast<double>(i) / n, t1 = static_cast<double>(i + 1) / n;
            Vec3 c = a + (b - a) * ((t0 + t1) * 0.5);
            prims.push_back({false, c, {side, along, up}, {r, l / n * 0.75, r}, m});
        }
    }
    // Turns everything about the figure's x axis through the pivot: a figure falling backward.
    void tilt_back(double degrees, Vec3 pivot) {
        double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
        auto rot = [&](Vec3 v) { return Vec3{v.x, v.y * c - v.z * s, v.y * s + v.z * c}; };
        for (Prim& p : prims) {
            p.centre = rot(p.centre - pivot) + pivot;
            for (Vec3& ax : p.axis) ax = rot(ax);
        }
    }
    void shift(Vec3 d) {
        for (Prim& p : prims) p.centre = p.centre + d;
    }
};

struct Sample {
    double z = -1e9;
    double brightness = 0;
    int material = -1;
};

// The light comes from the upper left of the screen and from above, the same for every direction.
const Vec3 kLight = normalised({-0.45, -0.6, 0.8});

// Renders the model facing `degrees` (0 = down the screen, growing counter-clockwise) into a
// size × size canvas, the figure's origin at the centre. 3 × 3 samples per pixel.
Canvas render(const Model& model, double degrees, int size, double centre) {
    constexpr int kSub = 3;
    int n = size * kSub;
    std::vector<Sample> samples(static_cast<size_t>(n) * n);
    double a = degrees * kPi / 180;
    Vec3 right{-std::cos(a), std::sin(a), 0}, forward{std::sin(a), std::cos(a), 0}, up{0, 0, 1};
    auto to_world = [&](Vec3 v) { return right * v.x + forward * v.y + up * v.z; };

    for (const Prim& body : model.prims) {
        Prim p = body;
        p.centre = to_world(body.centre);
        for (int i = 0; i < 3; ++i) p.axis[i] = to_world(body.axis[i]);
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
                        normal = normal + p.axis[i] * ((q0[i] + z * q1[i]) / h);
                    }
                } else {
                    double tmin = -1e9, tmax = 1e9;
                    int exit_axis = 2;
                    double exit_sign = 1;
                    bool miss = false;
                    for (int i = 0; i < 3 && !miss; ++i) {
                        double h = i == 0 ? p.half.x : i == 1 ? p.half.y : p.half.z;
                        double o = dot(d, p.axis[i]), dir = p.axis[i].z;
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
                if (z <= s.z) continue;
                normal = normalised(normal);
                const Material& m = model.materials[p.material];
                int material = p.material;
                if (m.woundable && model.blood >= 0 && !model.wounds.empty()) {
                    Vec3 hit{origin.x, origin.y, z};
                    Vec3 local{dot(hit, right), dot(hit, forward), z};
                    for (const auto& w : model.wounds)
                        if (length(local - w.first) < w.second) material = model.blood;
                }
                const Material& mm = model.materials[material];
                double diffuse = std::max(0.0, dot(normal, kLight));
                double height = std::clamp(z / 18.0, 0.0, 1.0);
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
            if (hits < 4) continue;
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
                if (chosen[nk] >= 0 && depth[nk] > depth[k] + 2.2) {
                    b *= 0.72;
                    break;
                }
            }
            const Material& m = model.materials[chosen[k]];
            out.put(x, y, ramp_colour(m.ramp, m.count, b));
        }
    // Gaps closed in by arms and gun are the deep shadow between them, not holes to the floor.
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
            if (out.get(x, y) == 0 && !outside[y * size + x]) out.put(x, y, static_cast<uint8_t>(gc::kSteel + 15));
    return out;
}

// ---- the soldier model ----

enum class Gun { kNone, kRifle, kPistol, kShotgun, kUzi, kAssault, kLauncher, kHeavy };

struct Look {
    Material shirt, sleeves, forearms, trousers, boots, skin;
    Material hair{0, 0, 0, 0, false};  // count 0 = bald
    Material hat{0, 0, 0, 0, false};   // count 0 = none
    bool beret = false;
    Material pack{0, 0, 0, 0, false};
    Material metal, wood, extra;
    Gun gun = Gun::kRifle;
    double scale = 1.0;
    double bulk = 1.0;  // shoulder width factor
};

struct Pose {
    double stride = 0;  // -1..1, the right foot forward at +1
    bool armed = false;
    bool firing = false;
    bool punching = false;
    bool kicking = false;
    bool hands_up = false;  // the civilian's alarm
    double fall = 0;        // degrees fallen backward
    bool wounded = false;
};

const Material kFlash{gc::kFire, 16, 1.15, 0, false};
const Material kBloodMaterial{gc::kBlood, 16, 0.6, 0.25, false};

struct GunMaterials {
    int metal, wood, extra, flash;
};

void add_gun(Model& m, Gun gun, const GunMaterials& g, bool firing) {
    double back = firing ? 1.3 : 0;
    // Held a little above the hands, so the whole gun shows from above.
    auto V = [&](double x, double y, double z) { return Vec3{x, y - back, z + 1.0}; };
    switch (gun) {
        case Gun::kNone:
            return;
        case Gun::kPistol:
            m.bar(V(1.0, 6.5, 12.3), V(1.0, 10.6, 12.3), 1.3, 1.4, g.metal);
            m.bar(V(1.0, 6.6, 11.2), V(1.0, 7.7, 11.2), 1.1, 1.3, g.wood);
            break;
        case Gun::kShotgun:
            m.bar(V(0.9, 1.0, 11.6), V(0.9, 5.0, 11.4), 1.9, 1.6, g.wood);
            m.bar(V(0.9, 4.5, 11.9), V(0.9, 12.8, 11.9), 1.2, 1.2, g.metal);
            m.bar(V(0.9, 8.0, 11.2), V(0.9, 10.5, 11.2), 1.9, 1.3, g.wood);
            break;
        case Gun::kUzi:
            m.bar(V(0.8, 4.0, 11.8), V(0.8, 10.2, 11.8), 2.3, 1.8, g.metal);
            m.bar(V(0.8, 6.3, 10.2), V(0.8, 7.5, 10.2), 1.4, 2.4, g.extra);
            break;
        case Gun::kAssault:
            m.bar(V(0.8, 1.5, 11.8), V(0.8, 5.5, 11.6), 1.7, 1.6, g.extra);
            m.bar(V(0.8, 5.0, 12.0), V(0.8, 13.0, 12.0), 1.3, 1.3, g.metal);
            m.bar(V(0.8, 7.0, 10.8), V(0.8, 8.4, 10.8), 1.3, 2.2, g.metal);
            break;
        case Gun::kRifle:
            m.bar(V(0.8, 2.5, 11.8), V(0.8, 6.0, 11.6), 1.8, 1.6, g.wood);
            m.bar(V(0.8, 5.5, 12.0), V(0.8, 12.6, 12.0), 1.4, 1.4, g.metal);
            break;
        case Gun::kLauncher:
            m.tube(V(2.8, -2.0, 14.2), V(2.8, 12.0, 14.2), 1.6, g.extra);
            m.bar(V(2.8, 3.5, 12.4), V(2.8, 5.0, 12.4), 1.0, 2.0, g.metal);
            break;
        case Gun::kHeavy:
            m.bar(V(1.0, 1.0, 12.0), V(1.0, 11.2, 12.0), 3.0, 2.2, g.metal);
            m.tube(V(-1.2, 5.0, 11.2), V(-1.2, 7.6, 11.2), 1.8, g.extra);
            m.bar(V(1.0, 9.5, 13.2), V(1.0, 11.3, 13.2), 1.3, 1.0, g.extra);
            break;
    }
    if (firing) {
        double tip = gun == Gun::kPistol ? 11.0 : gun == Gun::kHeavy ? 11.8 : 13.0;
        double x = gun == Gun::kLauncher ? 2.8 : gun == Gun::kPistol ? 1.0 : 0.9;
        double z = gun == Gun::kLauncher ? 14.5 : 12.6;
        m.ellipsoid({x, tip - back + 0.4, z + 1.6}, {1.7, 1.5, 1.3}, g.flash);
    }
}

Model soldier(const Look& look, const Pose& pose) {
    Model m;
    int shirt = m.material(look.shirt.ramp, look.shirt.count, look.shirt.albedo, look.shirt.gloss);
    int sleeves = m.material(look.sleeves.ramp, look.sleeves.count, look.sleeves.albedo, look.sleeves.gloss);
    int forearms = m.material(look.forearms.ramp, look.forearms.count, look.forearms.albedo, look.forearms.gloss);
    int trousers = m.material(look.trousers.ramp, look.trousers.count, look.trousers.albedo, look.trousers.gloss);
    int boots = m.material(look.boots.ramp, look.boots.count, look.boots.albedo, look.boots.gloss, false);
    int skin = m.material(look.skin.ramp, look.skin.count, look.skin.albedo, look.skin.gloss);
    int hair = look.hair.count ? m.material(look.hair.ramp, look.hair.count, look.hair.albedo, look.hair.gloss, false) : -1;
    int hat = look.hat.count ? m.material(look.hat.ramp, look.hat.count, look.hat.albedo, look.hat.gloss, false) : -1;
    int pack = look.pack.count ? m.material(look.pack.ramp, look.pack.count, look.pack.albedo, look.pack.gloss, false) : -1;
    GunMaterials g{m.material(look.metal.ramp, look.metal.count, look.metal.albedo, look.metal.gloss, false),
                   m.material(look.wood.ramp, look.wood.count, look.wood.albedo, look.wood.gloss, false),
                   m.material(look.extra.ramp, look.extra.count, look.extra.albedo, look.extra.gloss, false),
                   m.material(kFlash.ramp, kFlash.count, kFlash.albedo, 0, false)};
    m.blood = m.material(kBloodMaterial.ramp, kBloodMaterial.count, kBloodMaterial.albedo, kBloodMaterial.gloss, false);

    double sw = 4.9 * look.bulk;
    bool fallen = pose.fall > 0;
    // Legs, the right one (x > 0) forward when stride > 0.
    for (int side : {1, -1}) {
        double st = pose.stride * side;
        Vec3 hip{side * 2.2, 0, 7.2};
        Vec3 knee{side * 2.1, st * 3.0, 4.0};
        Vec3 foot{side * 2.2, st * 5.6, 1.2};
        if (pose.kicking && side == 1) {
            knee = {2.0, 4.4, 7.6};
            foot = {2.0, 9.6, 7.2};
        }
        m.capsule(hip, knee, 1.9, 1.7, trousers);
        m.capsule(knee, foot, 1.7, 1.5, trousers);
        m.ellipsoid(foot + Vec3{0, 0.9, pose.kicking && side == 1 ? 0.4 : -0.1}, {1.4, 2.3, 1.2}, boots);
    }
    m.ellipsoid({0, 0, 10.6}, {sw * 0.98, 3.3, 3.9}, shirt);
    if (pack >= 0) m.box({-2.7, -4.4, 8.4}, {2.7, -2.1, 12.6}, pack);

    Vec3 shoulder_r{sw, 0, 12.0}, shoulder_l{-sw, 0, 12.0};
    m.sphere(shoulder_r, 2.1 * look.bulk, sleeves);
    m.sphere(shoulder_l, 2.1 * look.bulk, sleeves);
    Vec3 hand_r, hand_l;
    double st = pose.stride;
    if (fallen) {
        hand_r = {sw + 3.5, 2.5, 9.5};
        hand_l = {-sw - 3.2, 3.5, 10.0};
    } else if (pose.hands_up) {
        hand_r = {sw + 0.6, 1.5, 16.8};
        hand_l = {-sw - 0.6, 1.8, 16.8};
    } else if (pose.punching) {
        hand_r = {1.3, 10.8, 12.4};
        hand_l = {-2.6, 5.2, 12.0};
    } else if (pose.armed && look.gun == Gun::kLauncher) {
        hand_r = {2.8, 4.2 - (pose.firing ? 1.3 : 0), 12.4};
        hand_l = {1.2, 8.0 - (pose.firing ? 1.3 : 0), 13.2};
    } else if (pose.armed && look.gun == Gun::kPistol) {
        hand_r = {1.0, 7.0 - (pose.firing ? 1.3 : 0), 11.6};
        hand_l = {-0.3, 6.6 - (pose.firing ? 1.3 : 0), 11.4};
    } else if (pose.armed && look.gun != Gun::kNone) {
        hand_r = {1.2, 5.8 - (pose.firing ? 1.3 : 0), 11.3};
        hand_l = {-0.4, 9.0 - (pose.firing ? 1.3 : 0), 11.3};
    } else if (pose.kicking) {
        hand_r = {sw + 2.6, -1.2, 10.8};
        hand_l = {-sw - 2.6, 1.2, 10.8};
    } else {
        hand_r = {sw + 0.5, 0.6 - st * 3.4, 8.6};
        hand_l = {-sw - 0.5, 0.6 + st * 3.4, 8.6};
    }
    for (auto [shoulder, hand] : {std::pair{shoulder_r, hand_r}, std::pair{shoulder_l, hand_l}}) {
        Vec3 mid = (shoulder + hand) * 0.5;
        Vec3 elbow{mid.x * 1.18 + (mid.x > 0 ? 0.4 : -0.4), mid.y, mid.z - 0.8};
        m.capsule(shoulder, elbow, 1.5 * look.bulk, 1.35, sleeves);
        m.capsule(elbow, hand, 1.35, 1.15, forearms);
        m.sphere(hand, 1.25, skin);
    }

    Vec3 head{0, 0.6, 15.8};
    m.sphere(head, 2.65, skin);
    m.sphere(head + Vec3{0, 2.6, -0.5}, 0.7, skin);
    if (hair >= 0) m.sphere(head + Vec3{0, -0.6, 0.3}, 2.6, hair);
    if (hat >= 0) {
        if (look.beret) m.ellipsoid(head + Vec3{-0.5, -0.4, 1.5}, {3.0, 3.1, 1.6}, hat);
        else m.ellipsoid(head + Vec3{0, -0.1, 0.7}, {3.5, 3.7, 2.8}, hat);
    }
    if (pose.wounded) {
        m.wounds.push_back({{1.8, 2.4, 11.4}, 2.2});
        m.wounds.push_back({{-4.6, 0.4, 13.0}, 2.1});
        m.wounds.push_back({{1.6, 0.6, 17.6}, 1.5});
        m.wounds.push_back({{-1.5, -2.6, 10.5}, 2.2});
        m.wounds.push_back({{4.2, -1.5, 12.5}, 1.4});
    }
    if (fallen) {
        m.tilt_back(pose.fall, {0, 0, 0});
        m.shift({0, 8.0 * std::sin(pose.fall * kPi / 180), 0});
        if (pose.fall >= 80) {
            m.ellipsoid({1.0, -1.5, -0.2}, {7.5, 8.0, 0.5}, m.blood);
            m.ellipsoid({-4.0, 3.5, -0.2}, {3.5, 3.0, 0.5}, m.blood);
        }
    }
    for (Prim& p : m.prims) {
        p.centre = p.centre * look.scale;
        p.half = p.half * look.scale;
    }
    // The gun grows less than the body, so its muzzle stays inside the cell.
    if (pose.armed && !fallen) {
        size_t first = m.prims.size();
        add_gun(m, look.gun, g, pose.firing);
        double gun_scale = std::min(look.scale, 1.06);
        for (size_t i = first; i < m.prims.size(); ++i) {
            Prim& p = m.prims[i];
            p.centre = Vec3{p.centre.x * look.scale, p.centre.y * gun_scale, p.centre.z * look.scale};
            p.half = p.half * gun_scale;
        }
    }
    for (auto& w : m.wounds) {
        w.first = w.first * look.scale;
        w.second *= look.scale;
    }
    return m;
}

constexpr int kCell = 29;

void put_cell(Canvas& sheet, int column, int row, const Canvas& sprite) {
    sheet.paste(sprite, column * kCell + 1, row * kCell + 1);
}

void render_row(Canvas& sheet, int row, const Look& look, const Pose& pose) {
    Model model = soldier(look, pose);
    for (int k = 0; k < 32; ++k) put_cell(sheet, k, row, render(model, k * 11.25, 28, 14.0));
}

Material mat(int ramp, double albedo, double gloss = 0.0, int count = 16) { return {ramp, count, albedo, gloss, true}; }

Look player_look() {
    Look l;
    l.shirt = mat(gc::kUniform, 0.95, 0.05);
    l.sleeves = mat(gc::kUniform, 0.88);
    l.forearms = mat(gc::kUniform, 0.8);
    l.trousers = mat(gc::kUniform, 0.62);
    l.boots = mat(gc::kSteel, 0.3, 0.2);
    l.skin = mat(gc::kSkin, 0.95, 0.05);
    l.hair = mat(gc::kBrown, 0.42);
    l.pack = mat(gc::kOlive, 0.7);
    l.metal = mat(gc::kSteel, 0.36, 0.5);
    l.wood = mat(gc::kBrown, 0.62, 0.1);
    l.extra = mat(gc::kSteel, 0.5, 0.3);
    l.gun = Gun::kRifle;
    l.scale = 1.2;
    return l;
}

Look enemy_look(int type) {
    Look l = player_look();
    l.pack = {0, 0, 0, 0, false};
    l.scale = 1.15;
    switch (type) {
        case 0:  // pistol boy: leather jacket, jeans, black hair
            l.shirt = mat(gc::kBrown, 1.0, 0.15);
            l.sleeves = mat(gc::kBrown, 0.92, 0.1);
            l.forearms = mat(gc::kBrown, 0.85);
            l.trousers = mat(gc::kSteel, 0.55);
            l.hair = mat(gc::kSteel, 0.22);
            l.gun = Gun::kPistol;
            l.scale = 1.05;
            break;
        case 1:  // shotgun maniac: white vest, bare arms, shaved head
            l.shirt = mat(gc::kGrey, 1.0);
            l.sleeves = mat(gc::kSkin, 0.95);
            l.forearms = mat(gc::kSkin, 0.92);
            l.trousers = mat(gc::kOlive, 0.6);
            l.hair = {0, 0, 0, 0, false};
            l.gun = Gun::kShotgun;
            l.bulk = 1.08;
            break;
        case 2:  // uzi rebel: yellow shirt, black beret
            l.shirt = mat(gc::kGold, 0.78);
            l.sleeves = mat(gc::kGold, 0.7);
            l.forearms = mat(gc::kSkin, 0.9);
            l.trousers = mat(gc::kBrown, 0.55);
            l.hat = mat(gc::kSteel, 0.3, 0.1);
            l.beret = true;
            l.extra = mat(gc::kSteel, 0.25);
            l.gun = Gun::kUzi;
            break;
        case 3:  // commando: khaki fatigues, helmet, pack, assault rifle
            l.shirt = mat(gc::kOlive, 0.85);
            l.sleeves = mat(gc::kOlive, 0.78);
            l.forearms = mat(gc::kOlive, 0.72);
            l.trousers = mat(gc::kOlive, 0.55);
            l.hat = mat(gc::kOlive, 0.6, 0.15);
            l.pack = mat(gc::kBrown, 0.6);
            l.extra = mat(gc::kSteel, 0.28);
            l.metal = mat(gc::kSteel, 0.22, 0.4);
            l.gun = Gun::kAssault;
            l.scale = 1.2;
            break;
        case 4:  // grenadier: teal jacket, ginger hair, a launcher on the shoulder
            l.shirt = mat(gc::kCyan, 0.7);
            l.sleeves = mat(gc::kCyan, 0.62);
            l.forearms = mat(gc::kSkin, 0.9);
            l.trousers = mat(gc::kSteel, 0.45);
            l.hair = mat(gc::kFire, 0.55);
            l.extra = mat(gc::kGrass, 0.55, 0.15);
            l.gun = Gun::kLauncher;
            break;
        case 5:  // civilian: purple shirt, blond, unarmed
            l.shirt = mat(gc::kPurple, 0.95);
            l.sleeves = mat(gc::kPurple, 0.9);
            l.forearms = mat(gc::kSkin, 0.92);
            l.trousers = mat(gc::kBrown, 0.7);
            l.boots = mat(gc::kBrown, 0.35);
            l.hair = mat(gc::kGold, 0.75);
            l.gun = Gun::kNone;
            l.scale = 1.1;
            break;
        default:  // punisher: big, black armour, bald, the heavy gun
            l.shirt = mat(gc::kSteel, 0.32, 0.35);
            l.sleeves = mat(gc::kSteel, 0.5, 0.3);
            l.forearms = mat(gc::kSkin, 0.85);
            l.trousers = mat(gc::kSteel, 0.25);
            l.hair = {0, 0, 0, 0, false};
            l.metal = mat(gc::kSteel, 0.45, 0.5);
            l.extra = mat(gc::kBlood, 0.7, 0.2);
            l.gun = Gun::kHeavy;
            l.scale = 1.32;
            l.bulk = 1.15;
            break;
    }
    return l;
}

}  // namespace

Canvas make_player_sheet() {
    Canvas sheet(928, 667);
    Look look = player_look();
    for (int wounded = 0; wounded < 2; ++wounded) {
        int base = wounded ? 11 : 0;
        Pose p;
        p.wounded = wounded;
        for (int i = 0; i < 3; ++i) {
            p.stride = 1.0 - i;
            p.armed = false;
            render_row(sheet, base + i, look, p);
            p.armed = true;
            render_row(sheet, base + 3 + i, look, p);
        }
        Pose fire;
        fire.armed = fire.firing = true;
        fire.wounded = wounded;
        render_row(sheet, base + 6, look, fire);
        Pose punch;
        punch.punching = true;
        punch.wounded = wounded;
        render_row(sheet, base + 7, look, punch);
        Pose kick;
        kick.kicking = true;
        kick.wounded = wounded;
        render_row(sheet, wounded ? 21 : 19, look, kick);
        kick.armed = true;
        render_row(sheet, wounded ? 22 : 20, look, kick);
    }
    for (int i = 0; i < 3; ++i) {
        Pose fall;
        fall.fall = 30.0 * (i + 1) - (i == 2 ? 2 : 0);
        fall.wounded = true;
        render_row(sheet, 8 + i, look, fall);
    }
    return sheet;
}

Canvas make_enemy_sheet(int type) {
    Canvas sheet(928, 232);
    Look look = enemy_look(type);
    bool armed = look.gun != Gun::kNone;
    for (int wounded = 0; wounded < 2; ++wounded) {
        Pose p;
        p.wounded = wounded;
        p.armed = armed;
        for (int i = 0; i < 3; ++i) {
            p.stride = 1.0 - i;
            render_row(sheet, wounded * 4 + i, look, p);
        }
        p.stride = 0;
        if (armed) p.firing = true;
        else p.hands_up = true;
        render_row(sheet, wounded * 4 + 3, look, p);
    }
    return sheet;
}

namespace {

Model body_part(int kind) {
    Model m;
    int skin = m.material(gc::kSkin, 16, 0.95, 0.05);
    int blood = m.material(gc::kBlood, 16, 0.9, 0.3);
    int bone = m.material(gc::kGrey, 15, 0.95, 0.1);
    int cloth = m.material(gc::kSteel, 16, 0.6);
    int boot = m.material(gc::kSteel, 16, 0.3, 0.2);
    int hair = m.material(gc::kBrown, 16, 0.42);
    int flesh = m.material(gc::kRed, 16, 0.75, 0.2);
    int char_ = m.material(gc::kDark, 16, 1.0, 0.05);
    int ember = m.material(gc::kFire, 16, 0.75);
    int ash = m.material(gc::kSteel, 16, 0.28);
    switch (kind) {
        case 0:  // head
            m.ellipsoid({0.8, -3.2, 0.4}, {3.2, 2.2, 0.6}, blood);
            m.sphere({0, 0, 3.0}, 3.0, skin);
            m.sphere({0, -0.7, 3.4}, 2.95, hair);
            m.sphere({0, 2.9, 2.6}, 0.8, skin);
            m.sphere({0, -2.9, 1.6}, 1.3, blood);
            break;
        case 1:  // arm
            m.capsule({-6.5, -1, 1.6}, {0, 0, 1.6}, 1.7, 1.6, cloth);
            m.capsule({0, 0, 1.6}, {5, 1.5, 1.4}, 1.5, 1.3, skin);
            m.sphere({6.3, 1.9, 1.3}, 1.5, skin);
            m.sphere({-7.2, -1.2, 1.6}, 1.9, blood);
            m.capsule({-8.4, -1.4, 1.8}, {-9.2, -1.5, 1.8}, 0.8, 0.8, bone);
            break;
        case 2:  // leg
            m.capsule({-6.0, 0.5, 2.0}, {4.0, 0, 1.8}, 2.2, 1.8, cloth);
            m.ellipsoid({6.0, -0.3, 1.6}, {2.6, 1.8, 1.6}, boot);
            m.sphere({-6.8, 0.6, 2.0}, 2.2, blood);
            m.capsule({-8.2, 0.6, 2.2}, {-9.0, 0.7, 2.2}, 0.9, 0.9, bone);
            break;
        case 3:  // torso
            m.ellipsoid({0, 0, 2.4}, {5.2, 3.8, 2.4}, cloth);
            m.ellipsoid({0.5, 1.2, 3.2}, {3.8, 2.4, 1.7}, flesh);
            for (int i = 0; i < 3; ++i) m.bar({-2.5, 0.2 + i * 1.1, 4.6}, {2.8, 0.5 + i * 1.1, 4.6}, 0.6, 0.5, bone);
            m.ellipsoid({-1.5, -3.5, 0.5}, {4.0, 2.0, 0.6}, blood);
            break;
        case 4:  // hand
            m.sphere({0, 0, 1.5}, 2.0, skin);
            for (int i = 0; i < 4; ++i) m.capsule({0.8, -1.2 + i * 0.8, 1.4}, {3.4, -1.5 + i * 1.0, 1.0}, 0.55, 0.5, skin);
            m.capsule({-0.5, 1.6, 1.4}, {0.8, 3.2, 1.2}, 0.6, 0.55, skin);
            m.sphere({-2.2, -0.2, 1.2}, 1.4, blood);
            break;
        case 5:  // foot
            m.ellipsoid({1.0, 0, 1.6}, {3.6, 2.0, 1.6}, boot);
            m.capsule({-2.6, 0, 2.0}, {-3.6, 0, 2.2}, 1.9, 1.8, cloth);
            m.sphere({-4.5, 0, 2.2}, 1.8, blood);
            m.sphere({-5.3, 0.2, 2.6}, 0.8, bone);
            break;
        case 6:  // gore
            for (int i = 0; i < 7; ++i) {
                double a = i * 0.9, r = 1.2 + 3.5 * art_random(200, i);
                m.sphere({r * std::cos(a), r * std::sin(a), 0.8}, 1.2 + 1.2 * art_random(201, i), i % 3 ? blood : flesh);
            }
            m.capsule({-2, -1, 1.5}, {3, 1.5, 1.6}, 0.7, 0.6, bone);
            break;
        case 12:  // charred body
            m.ellipsoid({0, 0, 2.0}, {5.0, 3.4, 2.0}, char_);
            m.sphere({0, 4.6, 2.0}, 2.4, char_);
            m.capsule({-4.5, -1, 1.4}, {-7, -4.5, 1.0}, 1.3, 1.1, ash);
            m.capsule({4.5, -1, 1.4}, {6.5, -4.5, 1.0}, 1.3, 1.1, ash);
            for (int i = 0; i < 4; ++i) m.sphere({-3 + 2.0 * i, -0.5 + (i % 2), 3.7}, 0.6, ember);
            break;
        case 13:  // charred skull
            m.sphere({0, 0, 2.8}, 3.1, char_);
            m.sphere({-1.1, 2.4, 2.8}, 0.8, ash);
            m.sphere({1.1, 2.4, 2.8}, 0.8, ash);
            m.sphere({0.6, -1.2, 5.6}, 0.6, ember);
            m.ellipsoid({0, 0, 0.3}, {5.0, 4.2, 0.4}, ash);
            break;
        default:  // charred limbs
            m.capsule({-6, -2, 1.4}, {5, 1, 1.4}, 1.6, 1.3, char_);
            m.capsule({-4, 3, 1.3}, {4, -3.5, 1.6}, 1.4, 1.5, ash);
            m.sphere({5.5, 1.1, 1.6}, 1.6, char_);
            m.sphere({1.5, 0, 3.0}, 0.6, ember);
            m.sphere({-3.0, -1.2, 2.8}, 0.5, ember);
            break;
    }
    // Parts fly loose at the size of the figures they came from.
    for (Prim& p : m.prims) {
        p.centre = p.centre * 1.25;
        p.half = p.half * 1.25;
    }
    return m;
}

}  // namespace

Canvas make_body_parts_sheet() {
    Canvas sheet(320, 20);
    // Long parts lie along a diagonal, where the cell has the most room.
    const std::pair<int, double> parts[] = {{0, 30}, {1, 45}, {2, 135}, {3, 20}, {4, 60},
                                            {5, 45}, {6, 0},  {12, 15}, {13, 0}, {14, 45}};
    for (auto [kind, degrees] : parts) sheet.paste(render(body_part(kind), degrees, 20, 10.0), kind * 21, 0);
    return sheet;
}
