#include "tools/qzdata/art_figures.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "tools/qzdata/art_model.h"
#include "tools/qzdata/palettes.h"

namespace {

namespace gc = game_colours;
constexpr double kPi = 3.14159265358979323846;

enum class Gun { kNone, kRifle, kPistol, kShotgun, kUzi, kAssault, kLauncher, kHeavy };
enum class Headgear { kHair, kBald, kCap, kBeret, kHelmet, kBandana, kHood };

// These three helpers fill Material by position. The last three fields are flags, so putting them
// in the wrong order would still compile.
Material cloth(int ramp, int count, double albedo, double gloss = 0.0, bool dark_first = false) {
    return {ramp, count, albedo, gloss, true, dark_first, true};
}
Material solid(int ramp, int count, double albedo, double gloss = 0.0) {
    return {ramp, count, albedo, gloss, false, false, false};
}
Material bare_skin(double albedo = 0.95) {
    return {gc::kSkin, gc::kSkinCount, albedo, 0.05, true, false, false};
}

// What a type wears and carries. Sizes are in pixels for scale 1: 21-22 pixels across the
// shoulders.
struct Look {
    Material shirt, sleeves, forearms, trousers, boots, skin, hair, hat, pack, metal, wood, extra;
    Headgear headgear = Headgear::kHair;
    bool hasPack = false;
    bool bigPack = false;  // a field pack with a bedroll on top, wider than the back
    Gun gun = Gun::kRifle;
    bool fists =
        false;  // unarmed, the fists held up in front (the player), not swinging at the sides
    double scale = 1.0;  // the whole figure
    // Used while the solids are built: it widens the trunk, the shoulders and the top of the upper
    // arms, but not the legs or head. scale stretches the finished body instead.
    double bulk = 1.0;   // shoulders and arms
};

// Several flags can be set together; hand_positions() decides which of them gets the arms. The
// defaults give an unarmed figure standing still.
struct Pose {
    double stride = 0;  // -1..1, the right foot forward at +1
    bool armed = false;
    bool firing = false;
    bool punching = false;
    bool kicking = false;
    bool handsUp = false;  // the civilian's alarm
    double fall = 0;       // degrees fallen backward
    bool wounded = false;
};

// Only the white-hot and yellow top of the fire ramp: no suit or hair in the fire colours is
// mistaken for it.
const Material kFlash{gc::kFire, 3, 1.2, 0, false, false, false};
const Material kBlood{gc::kBlood, 16, 0.75, 0.3, false, false, false};

struct GunMaterials {
    int metal, wood, extra, flash;
};

// Material numbers within one model, in the same roles as the materials of Look.
struct Parts {
    int shirt, sleeves, forearms, trousers, boots, skin, hair, hat, pack;
    GunMaterials gun;
};

// Registers every material of the look, even those the figure won't show, such as a pack it
// doesn't carry. The numbers come from this model, so a Parts goes only with the Model it was made
// for.
Parts add_materials(Model& m, const Look& look) {
    Parts p{};
    p.shirt = m.material(look.shirt);
    p.sleeves = m.material(look.sleeves);
    p.forearms = m.material(look.forearms);
    p.trousers = m.material(look.trousers);
    p.boots = m.material(look.boots);
    p.skin = m.material(look.skin);
    p.hair = m.material(look.hair);
    p.hat = m.material(look.hat);
    p.pack = m.material(look.pack);
    p.gun = {m.material(look.metal), m.material(look.wood), m.material(look.extra),
             m.material(kFlash)};
    m.blood = m.material(kBlood);
    m.skin = p.skin;
    return p;
}

// The shoulder joint at bulk 1. With the sphere of 2.7 around it a shoulder reaches 10.6 to the
// side, which makes the figure 21.2 across.
constexpr double kShoulderX = 7.9;
constexpr double kShoulderZ = 12.4;

// Legs swing from the hips; from above the boots show in front of and behind the body.
void add_legs(Model& m, const Parts& p, const Pose& pose) {
    for (int side : {1, -1}) {
        // The left side takes the negative, so the legs oppose each other: at stride 1 the right
        // foot is 6.4 in front and the left 6.4 behind.
        double st = pose.stride * side;
        Vec3 hip{side * 2.9, -0.3, 7.6};
        Vec3 knee{side * 2.9, st * 3.6, 4.3};
        Vec3 foot{side * 3.0, st * 6.4, 1.4};
        // A kick replaces the stride of the right leg and raises the foot to 8.6, above the hip;
        // the left leg stays as the stride has it.
        if (pose.kicking && side == 1) {
            knee = {2.6, 5.0, 8.4};
            foot = {2.6, 11.0, 8.6};
        }
        m.capsule(hip, knee, 2.4, 2.1, p.trousers);
        m.capsule(knee, foot, 2.1, 1.8, p.trousers);
        m.ellipsoid(foot + Vec3{0, 1.2, pose.kicking && side == 1 ? 0.3 : -0.1}, {1.9, 3.0, 1.4},
                    p.boots);
    }
}

struct Hands {
    Vec3 right, left;
};

Hands hand_positions(const Look& look, const Pose& pose, double sw) {
    double st = pose.stride;
    double back = pose.firing ? 1.6 : 0;
    auto held = [&](Vec3 r, Vec3 l) { return Hands{r - Vec3{0, back, 0}, l - Vec3{0, back, 0}}; };
    if (pose.fall > 0) return {{sw + 3.5, 3.0, 9.5}, {-sw - 3.0, 4.0, 10.0}};
    if (pose.handsUp) return {{sw - 1.5, 2.5, 19.5}, {-sw + 1.5, 2.8, 19.5}};
    if (pose.punching) return {{2.0, 12.6, 13.0}, {-3.6, 7.0, 13.0}};
    if (pose.armed) switch (look.gun) {
            case Gun::kNone: break;
            // One hand out with the pistol, the other down at the side.
            case Gun::kPistol: return held({1.2, 9.6, 13.2}, {-sw - 0.6, 1.2, 8.0});
            // A machine pistol in each hand, held out wide.
            case Gun::kUzi: return held({sw - 1.0, 6.4, 12.0}, {-sw + 1.0, 6.4, 12.0});
            case Gun::kLauncher: return held({4.6, 2.8, 13.8}, {2.2, 7.6, 14.4});
            // The pump gun low at the right hip, the left hand across on its slide.
            case Gun::kShotgun: return held({sw + 0.2, 2.6, 10.4}, {3.6, 9.4, 10.8});
            case Gun::kHeavy: return held({3.0, 4.0, 10.8}, {-1.8, 8.4, 11.4});
            default: return held({1.5, 5.0, 11.6}, {-0.6, 9.6, 11.8});
        }
    if (pose.kicking) return {{sw + 3.0, -2.0, 11.0}, {-sw - 3.0, 2.0, 11.0}};
    if (look.fists) return {{3.0, 9.6 - st * 1.6, 13.0}, {-3.0, 9.6 + st * 1.6, 13.0}};
    // Empty hands hang a little out from the body and swing with the stride.
    return {{sw + 1.4, 1.6 - st * 5.0, 8.6}, {-sw - 1.4, 1.6 + st * 5.0, 8.6}};
}

void add_arms(Model& m, const Parts& p, const Look& look, const Hands& hands, double sw) {
    for (auto [shoulder, hand] : {std::pair{Vec3{sw, 0, kShoulderZ}, hands.right},
                                  {Vec3{-sw, 0, kShoulderZ}, hands.left}}) {
        Vec3 mid = (shoulder + hand) * 0.5;
        double out = shoulder.x > 0 ? 1 : -1;
        // The elbow lies midway between shoulder and hand, pushed outward and down, and further
        // out the more the arm reaches forward. For the rifle, the right hand at (1.5, 5, 11.6)
        // gives a midpoint of (4.7, 2.5, 12) and an elbow at about (6.3, 2.1, 11).
        Vec3 elbow{mid.x + out * (1.2 + 0.15 * std::fabs(mid.y)), mid.y - 0.4, mid.z - 1.0};
        m.capsule(shoulder, elbow, 2.0 * look.bulk, 1.75, p.sleeves);
        m.capsule(elbow, hand, 1.75, 1.5, p.forearms);
        m.sphere(hand, 1.8, p.skin);
    }
}

void add_body(Model& m, const Parts& p, const Look& look, double sw) {
    m.ellipsoid({0, -0.3, 11.0}, {sw * 0.9, 3.9, 4.3}, p.shirt);
    m.sphere({sw, 0, kShoulderZ}, 2.7 * look.bulk, p.sleeves);
    m.sphere({-sw, 0, kShoulderZ}, 2.7 * look.bulk, p.sleeves);
    if (look.bigPack) {
        m.box({-4.2, -5.6, 9.0}, {4.2, -2.4, 15.0}, p.pack);
        m.tube({-6.4, -4.4, 15.8}, {6.4, -4.4, 15.8}, 1.7, p.pack);
    } else if (look.hasPack) {
        m.box({-3.2, -5.0, 9.6}, {3.2, -2.4, 14.4}, p.pack);
    }
}

// The head sits forward of the shoulders; the face, the headgear's front and the fists show the
// facing.
void add_head(Model& m, const Parts& p, const Look& look, const Pose& pose) {
    // Raised fists come with the head pushed twice as far forward. Once the player is armed, the
    // head goes back to the common place.
    Vec3 head{0, look.fists && !pose.armed ? 2.2 : 1.1, 16.6};
    m.sphere(head, 3.4, p.skin);
    // The nose reaches 4.0 forward of the head's centre against 3.4 for the skull, so it breaks
    // the round outline.
    m.sphere(head + Vec3{0, 3.1, -0.7}, 0.9, p.skin);
    switch (look.headgear) {
        // Set back by 0.7, the hair ends 2.65 in front of the centre and leaves the face bare, yet
        // at 3.75 it rises above the skull's 3.4 and covers the crown.
        case Headgear::kHair: m.sphere(head + Vec3{0, -0.7, 0.4}, 3.35, p.hair); break;
        case Headgear::kBald: break;
        case Headgear::kCap:
            m.ellipsoid(head + Vec3{0, -0.3, 1.5}, {3.6, 3.6, 2.1}, p.hat);
            m.bar(head + Vec3{0, 2.0, 1.9}, head + Vec3{0, 6.2, 1.6}, 4.4, 0.6, p.hat);
            break;
        case Headgear::kBeret:
            // The hair goes under the beret, which sits 0.9 to the left and leaves some of it
            // showing.
            m.sphere(head + Vec3{0, -0.7, 0.3}, 3.3, p.hair);
            m.ellipsoid(head + Vec3{-0.9, -0.4, 2.1}, {3.9, 3.7, 1.5}, p.hat);
            break;
        case Headgear::kHelmet:
            m.ellipsoid(head + Vec3{0, -0.3, 1.0}, {4.4, 4.6, 3.2}, p.hat);
            break;
        case Headgear::kBandana:
            m.ellipsoid(head + Vec3{0, -0.3, 1.1}, {3.55, 3.55, 2.5}, p.hat);
            m.capsule(head + Vec3{0, -3.4, 0.4}, head + Vec3{1.2, -6.4, -1.6}, 0.9, 0.7, p.hat);
            m.capsule(head + Vec3{0, -3.4, 0.4}, head + Vec3{-1.0, -6.2, -1.8}, 0.9, 0.7, p.hat);
            break;
        case Headgear::kHood: m.ellipsoid(head + Vec3{0, -0.9, 0.5}, {4.1, 4.3, 3.4}, p.hat); break;
    }
}

void add_gun(Model& m, Gun gun, const GunMaterials& g, bool firing) {
    double back = firing ? 1.6 : 0;
    auto V = [&](double x, double y, double z) { return Vec3{x, y - back, z + 0.8}; };
    double tip_x = 1.0, tip_y = 0, tip_z = 12.2;
    switch (gun) {
        case Gun::kNone: return;
        case Gun::kPistol:
            m.bar(V(0.8, 7.8, 12.4), V(0.8, 12.4, 12.4), 2.0, 1.5, g.metal);
            m.bar(V(0.8, 7.9, 11.0), V(0.8, 9.0, 11.0), 1.4, 1.6, g.wood);
            tip_x = 0.8, tip_y = 12.2, tip_z = 12.4;
            break;
        case Gun::kShotgun:
            // A long pump gun, stock tucked under the arm far back.
            m.bar(V(5.4, -3.0, 10.0), V(5.0, 5.0, 9.9), 2.2, 1.8, g.wood);
            m.bar(V(4.8, 4.5, 10.5), V(4.4, 13.6, 10.5), 1.8, 1.2, g.metal);
            m.bar(V(4.5, 8.0, 9.6), V(4.4, 11.6, 9.6), 2.6, 1.5, g.wood);
            tip_x = 4.4, tip_y = 13.6, tip_z = 10.5;
            break;
        case Gun::kUzi:
            for (double x : {kShoulderX - 1.0, -kShoulderX + 1.0}) {
                m.bar(V(x, 5.4, 12.4), V(x, 10.4, 12.4), 2.6, 2.0, g.metal);
                m.bar(V(x, 10.2, 12.6), V(x, 11.8, 12.6), 1.1, 1.1, g.metal);
                m.bar(V(x, 6.6, 10.4), V(x, 7.8, 10.4), 1.6, 2.6, g.extra);
            }
            tip_x = kShoulderX - 1.0, tip_y = 11.8, tip_z = 12.6;
            break;
        case Gun::kAssault:
            m.bar(V(1.2, 0.8, 11.8), V(1.1, 5.0, 11.7), 1.8, 1.8, g.extra);
            m.bar(V(1.0, 4.5, 12.2), V(1.0, 10.0, 12.2), 1.9, 1.7, g.metal);
            m.bar(V(1.0, 9.8, 12.4), V(1.0, 12.8, 12.4), 1.0, 1.0, g.metal);
            // The magazine leans out to the left, where it shows from above.
            m.bar(V(0.0, 7.0, 12.1), V(-3.0, 8.2, 11.8), 1.5, 1.2, g.extra);
            tip_y = 12.8, tip_z = 12.4;
            break;
        case Gun::kRifle:
            m.bar(V(1.2, 1.2, 11.8), V(1.1, 5.5, 11.7), 1.9, 1.7, g.wood);
            m.bar(V(1.0, 5.0, 12.2), V(1.0, 12.4, 12.2), 1.8, 1.4, g.metal);
            tip_y = 12.4;
            break;
        case Gun::kLauncher:
            m.tube(V(4.8, -5.0, 15.6), V(4.8, 11.0, 15.6), 2.6, g.extra);
            m.tube(V(4.8, 10.6, 15.6), V(4.8, 12.4, 15.6), 2.5, g.metal);
            m.bar(V(2.6, 4.6, 16.9), V(2.6, 6.4, 16.9), 1.0, 1.4, g.metal);
            tip_x = 4.8, tip_y = 12.4, tip_z = 15.6;
            break;
        case Gun::kHeavy:
            m.bar(V(1.2, 0.6, 11.8), V(1.2, 7.6, 11.8), 3.8, 2.8, g.metal);
            for (double x : {0.2, 1.2, 2.2})
                m.tube(V(x, 7.4, 12.4), V(x, 12.8, 12.4), 0.65, g.metal);
            m.box(V(-4.0, 2.2, 10.0), V(-1.2, 6.6, 12.6), g.extra);
            tip_x = 1.2, tip_y = 12.8, tip_z = 12.4;
            break;
    }
    if (firing) {
        // A flash of 4-6 pixels at the muzzle, its hot core forward.
        m.ellipsoid(V(tip_x, tip_y + 1.5, tip_z + 1.2), {2.4, 2.8, 1.4}, g.flash);
        m.ellipsoid(V(tip_x, tip_y + 1.2, tip_z + 2.0), {1.3, 1.5, 1.0}, g.flash);
    }
}

// Two gashes where they show from above, the cloth torn around them, and a cut forearm.
void add_wounds(Model& m, double sw) {
    // The places are those of the standing figure at scale 1, so this has to come before soldier()
    // tilts or scales it. The first and last follow the shoulder width and stay on the shoulder
    // and forearm of a bulky figure.
    m.wounds.push_back({{sw * 0.9, 0.6, 15.0}, 3.0});
    m.wounds.push_back({{-3.2, -2.4, 14.6}, 2.6});
    m.wounds.push_back({{-sw - 1.2, 3.0, 10.6}, 1.8});
}

Model soldier(const Look& look, const Pose& pose) {
    Model m;
    Parts p = add_materials(m, look);
    double sw = kShoulderX * look.bulk;
    add_legs(m, p, pose);
    // Remembers where the upper body begins, so that the twist near the end turns trunk, arms,
    // head and gun but leaves the legs alone.
    size_t upper = m.prims.size();
    add_body(m, p, look, sw);
    add_arms(m, p, look, hand_positions(look, pose, sw), sw);
    add_head(m, p, look, pose);
    if (pose.wounded) add_wounds(m, sw);
    bool fallen = pose.fall > 0;
    if (fallen) {
        m.tilt_back(pose.fall, {0, 0, 0});
        // Tipping over at the feet lays the body out behind the origin. The shift brings it
        // forward again toward the middle of the cell: 4.25 at 30 degrees and about 8.5 at 88.
        m.shift({0, 8.5 * std::sin(pose.fall * kPi / 180), 0});
        // Of the three fall pictures only the last, at 88 degrees, gets the pool. It is added
        // after the tilt, so it lies flat, and before the scaling, so it grows with the figure.
        if (pose.fall >= 80) {
            m.ellipsoid({1.5, -2.5, -0.2}, {8.5, 9.0, 0.5}, m.blood);
            m.ellipsoid({-5.5, 4.0, -0.2}, {4.0, 3.4, 0.5}, m.blood);
        }
    }
    m.scale({look.scale, look.scale, look.scale});
    // The gun grows less than the body, so its muzzle stays inside the cell.
    if (pose.armed && !fallen) {
        // The gun is added after the body was scaled and is then scaled on its own, from first
        // onward. At scale 1.14 its length factor stays at 1, so a muzzle at 12.8 doesn't move out
        // to 14.6; at 0.95 the gun shrinks along with the body.
        size_t first = m.prims.size();
        add_gun(m, look.gun, p.gun, pose.firing);
        double gun_scale = std::min(look.scale, 1.0);
        m.scale({look.scale, gun_scale, look.scale}, first, false);
    }
    // Walking turns the shoulders against the hips; a gun keeps them nearly square.
    if (!fallen) m.twist(-pose.stride * (pose.armed ? 4.0 : 9.0), {0, 0, 0}, upper);
    // The body sits a pixel behind the cell's centre, so long guns and their flashes fit in front.
    m.shift({0, -1.0, 0});
    return m;
}

// A picture of 28 pixels and one pixel of gap. 32 headings make a sheet 928 wide, and 23 rows for
// the player and 8 for an enemy make heights of 667 and 232.
constexpr int kCell = 29;

void render_row(Canvas& sheet, int row, const Look& look, const Pose& pose) {
    // One model serves the whole row. Only the heading changes, by 11.25 degrees a step, so 32
    // steps close the circle.
    Model model = soldier(look, pose);
    for (int k = 0; k < 32; ++k)
        sheet.paste(render(model, k * 11.25, 28, 14.0), k * kCell + 1, row * kCell + 1);
}

Look player_look() {
    Look l;
    l.shirt = cloth(gc::kUniform, 16, 0.98, 0.05);
    l.sleeves = cloth(gc::kUniform, 16, 0.92);
    l.forearms = cloth(gc::kUniform, 16, 0.85);
    l.trousers = cloth(gc::kUniform, 16, 0.62);
    l.boots = solid(gc::kSteel, 16, 0.3, 0.2);
    l.skin = bare_skin();
    l.hair = solid(gc::kBrown, 16, 0.42);
    l.hat = l.hair;
    l.pack = solid(gc::kUniform, 16, 0.5);
    l.hasPack = true;
    // Guns in light gunmetal and pale wood: what a figure carries must show against dark floors.
    l.metal = solid(gc::kSteel, 16, 0.85, 0.5);
    l.wood = solid(gc::kBrown, 16, 0.9, 0.1);
    l.extra = solid(gc::kSteel, 16, 0.5, 0.3);
    l.gun = Gun::kRifle;
    l.fists = true;
    return l;
}

// Each type its own headgear, weapon and one strong colour no floor or wall uses.
// The street: pistol boy, shotgun maniac, uzi rebel, civilian.
void dress_street(Look& l, int type) {
    switch (type) {
        case 0:  // pistol boy: a yellow sweatshirt and a cap with its peak forward
            l.shirt = cloth(gc::kGold, 16, 0.9, 0.05);
            l.sleeves = cloth(gc::kGold, 16, 0.85);
            l.forearms = cloth(gc::kGold, 16, 0.8);
            l.trousers = cloth(gc::kSteel, 16, 0.45);
            l.hat = solid(gc::kGold, 16, 0.7, 0.1);
            l.headgear = Headgear::kCap;
            l.gun = Gun::kPistol;
            l.scale = 0.9;
            break;
        case 1:  // shotgun maniac: an orange convict's boiler suit, bare forearms, a red bandana
            l.shirt = cloth(gc::kFire + 3, 7, 1.2);
            l.sleeves = cloth(gc::kFire + 3, 7, 1.15);
            l.forearms = bare_skin(0.92);
            l.trousers = cloth(gc::kBrown, 16, 0.4);
            l.hat = solid(gc::kBlood, 16, 0.85, 0.1);
            l.headgear = Headgear::kBandana;
            l.gun = Gun::kShotgun;
            l.bulk = 1.1;
            break;
        case 2:  // uzi rebel: lime-green fatigues, a black beret
            l.shirt = cloth(gc::kEnergy, 16, 1.05, 0.0, true);
            l.sleeves = cloth(gc::kEnergy, 16, 1.0, 0.0, true);
            l.forearms = cloth(gc::kEnergy, 16, 0.95, 0.0, true);
            l.trousers = cloth(gc::kEnergy, 16, 0.6, 0.0, true);
            l.hat = solid(gc::kSteel, 16, 0.25, 0.1);
            l.headgear = Headgear::kBeret;
            l.extra = solid(gc::kSteel, 16, 0.25);
            l.gun = Gun::kUzi;
            break;
        case 5:  // civilian: a pale pink shirt, far lighter than player 1's red; empty hands
            l.shirt = cloth(gc::kPink, gc::kPinkCount, 1.45);
            l.sleeves = cloth(gc::kPink, gc::kPinkCount, 1.4);
            l.forearms = bare_skin(0.92);
            l.trousers = cloth(gc::kSteel, 16, 0.55);
            l.boots = solid(gc::kBrown, 16, 0.4);
            l.hair = solid(gc::kBrown, 16, 0.55);
            l.gun = Gun::kNone;
            l.scale = 0.94;
            l.bulk = 0.9;
            break;
    }
}

// The soldiers: commando, grenadier, punisher.
void dress_military(Look& l, int type) {
    switch (type) {
        case 3:  // commando: teal fatigues, helmet and pack, a rifle with its magazine
            l.shirt = cloth(gc::kCyan, 16, 0.52);
            l.sleeves = cloth(gc::kCyan, 16, 0.48);
            l.forearms = cloth(gc::kCyan, 16, 0.45);
            l.trousers = cloth(gc::kCyan, 16, 0.35);
            l.hat = solid(gc::kCyan, 16, 0.45, 0.25);
            l.headgear = Headgear::kHelmet;
            l.pack = solid(gc::kCyan, 16, 0.32);
            l.bigPack = true;
            l.metal = solid(gc::kSteel, 16, 0.8, 0.4);
            l.extra = solid(gc::kSteel, 16, 0.45);
            l.gun = Gun::kAssault;
            l.scale = 1.08;
            break;
        case 4:  // grenadier: a white blast suit and hood, the fat launcher tube on his shoulder
            l.shirt = cloth(gc::kGrey, 15, 1.55);
            l.sleeves = cloth(gc::kGrey, 15, 1.5);
            l.forearms = cloth(gc::kGrey, 15, 1.45);
            l.trousers = cloth(gc::kGrey, 15, 1.2);
            l.hat = solid(gc::kGrey, 15, 1.55);
            l.headgear = Headgear::kHood;
            l.extra = solid(gc::kOlive, 16, 0.8, 0.15);
            l.gun = Gun::kLauncher;
            break;
        default:  // punisher: big, in black-violet armour and helmet, the heavy gun
            l.shirt = cloth(gc::kPurple, 16, 0.3, 0.45);
            l.sleeves = cloth(gc::kPurple, 16, 0.36, 0.4);
            l.forearms = cloth(gc::kPurple, 16, 0.28, 0.3);
            l.trousers = cloth(gc::kPurple, 16, 0.25);
            l.hat = solid(gc::kPurple, 16, 0.32, 0.6);
            l.headgear = Headgear::kHelmet;
            l.metal = solid(gc::kSteel, 16, 0.8, 0.5);
            l.extra = solid(gc::kBlood, 16, 0.7, 0.2);
            l.gun = Gun::kHeavy;
            l.scale = 1.14;
            l.bulk = 1.1;
            break;
    }
}

Look enemy_look(int type) {
    Look l = player_look();
    l.hasPack = false;
    l.fists = false;
    l.hair = solid(gc::kSteel, 16, 0.22);
    if (type == 3 || type == 4 || type == 6)
        dress_military(l, type);
    else
        dress_street(l, type);
    return l;
}

}  // namespace

Canvas make_player_sheet() {
    // Rows 0-2 walk with empty hands, 3-5 walk armed, 6 fires and 7 punches; rows 11-18 repeat
    // these eight wounded. Rows 8-10 hold the fall. Rows 19-22 hold the kicks, unarmed before
    // armed and unhurt before wounded.
    Canvas sheet(928, 667);
    Look look = player_look();
    for (int wounded = 0; wounded < 2; ++wounded) {
        int base = wounded ? 11 : 0;
        Pose p;
        p.wounded = wounded;
        for (int i = 0; i < 3; ++i) {
            // The three steps are 1, 0 and -1: right foot ahead, feet together, left foot ahead.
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
        // The pose still has kicking set, so the leg stays up while the hands go to the rifle.
        kick.armed = true;
        render_row(sheet, wounded ? 22 : 20, look, kick);
    }
    for (int i = 0; i < 3; ++i) {
        Pose fall;
        // Gives 30, 60 and 88 degrees. The last stays just short of flat but is past the 80 from
        // which soldier() adds the pool of blood. All three are drawn wounded, so one set serves
        // for every death.
        fall.fall = 30.0 * (i + 1) - (i == 2 ? 2 : 0);
        fall.wounded = true;
        render_row(sheet, 8 + i, look, fall);
    }
    return sheet;
}

Canvas make_enemy_sheet(int type) {
    // Eight rows: 0-2 walk and 3 is the action, then 4-7 show the same wounded.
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
        // The loop leaves stride at -1; without the reset the figure would fire or raise its hands
        // in mid-step.
        p.stride = 0;
        if (armed)
            p.firing = true;
        else
            p.handsUp = true;
        render_row(sheet, wounded * 4 + 3, look, p);
    }
    return sheet;
}

namespace {

void add_flesh_part(Model& m, int kind) {
    int skin = m.material(bare_skin());
    int blood = m.material(solid(gc::kBlood, 16, 0.9, 0.3));
    int bone = m.material(solid(gc::kGrey, 15, 0.95, 0.1));
    // Torn dark cloth, whoever it came from: the players' colours are not theirs to keep.
    int cloth = m.material(solid(gc::kDark, 16, 2.2));
    int boot = m.material(solid(gc::kDark, 16, 1.2, 0.2));
    int hair = m.material(solid(gc::kBrown, 16, 0.42));
    int flesh = m.material(solid(gc::kBlood, 16, 1.1, 0.35));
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
            for (int i = 0; i < 3; ++i)
                m.bar({-2.5, 0.2 + i * 1.1, 4.6}, {2.8, 0.5 + i * 1.1, 4.6}, 0.6, 0.5, bone);
            m.ellipsoid({-1.5, -3.5, 0.5}, {4.0, 2.0, 0.6}, blood);
            break;
        case 4:  // hand
            m.sphere({0, 0, 1.5}, 2.0, skin);
            for (int i = 0; i < 4; ++i)
                m.capsule({0.8, -1.2 + i * 0.8, 1.4}, {3.4, -1.5 + i * 1.0, 1.0}, 0.55, 0.5, skin);
            m.capsule({-0.5, 1.6, 1.4}, {0.8, 3.2, 1.2}, 0.6, 0.55, skin);
            m.sphere({-2.2, -0.2, 1.2}, 1.4, blood);
            break;
        case 5:  // foot
            m.ellipsoid({1.0, 0, 1.6}, {3.6, 2.0, 1.6}, boot);
            m.capsule({-2.6, 0, 2.0}, {-3.6, 0, 2.2}, 1.9, 1.8, cloth);
            m.sphere({-4.5, 0, 2.2}, 1.8, blood);
            m.sphere({-5.3, 0.2, 2.6}, 0.8, bone);
            break;
        default:  // gore
            for (int i = 0; i < 7; ++i) {
                double a = i * 0.9, r = 1.2 + 3.5 * art_random(200, i);
                m.sphere({r * std::cos(a), r * std::sin(a), 0.8}, 1.2 + 1.2 * art_random(201, i),
                         i % 3 ? blood : flesh);
            }
            m.capsule({-2, -1, 1.5}, {3, 1.5, 1.6}, 0.7, 0.6, bone);
            break;
    }
}

// What fire leaves: a charred body, a skull, limbs, embers still glowing.
void add_remains(Model& m, int kind) {
    int char_ = m.material(solid(gc::kDark, 16, 1.0, 0.05));
    int ember = m.material(solid(gc::kFire, gc::kFireCount, 0.75));
    int ash = m.material(solid(gc::kSteel, 16, 0.28));
    switch (kind) {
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
}

Model body_part(int kind) {
    Model m;
    if (kind >= 12)
        add_remains(m, kind);
    else
        add_flesh_part(m, kind);
    // Parts fly loose at the scale of the figures they came from: an arm is under half a figure.
    // Hands and feet a little larger, or they would be a speck.
    double s = kind == 4 || kind == 5 ? 0.85 : kind == 2 ? 0.58 : 0.62;
    m.scale({s, s, s});
    return m;
}

}  // namespace

Canvas make_body_parts_sheet() {
    // kind is also the cell number, at 20 pixels and one of gap: kind 14 fills columns 294 to 313.
    // Cells 7 to 11 get no picture here and stay 0.
    Canvas sheet(320, 20);
    // Long parts lie along a diagonal, where the cell has the most room.
    const std::pair<int, double> parts[] = {{0, 30}, {1, 45}, {2, 135}, {3, 20}, {4, 60},
                                            {5, 45}, {6, 0},  {12, 15}, {13, 0}, {14, 45}};
    // The arm shows why the angles matter: it runs from about -10 to 7.8 along x, which the scale
    // of 1.45 turns into nearly 26 pixels. That is more than the 20-pixel side of the cell but
    // less than its 28-pixel diagonal.
    for (auto [kind, degrees] : parts)
        sheet.paste(render(body_part(kind), degrees, 20, 10.0), kind * 21, 0);
    return sheet;
}
