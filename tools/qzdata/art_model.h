// Small 3-D models of ellipsoids and boxes, rendered from above into palette sprites: the figures
// and body parts are built from them.
#pragma once

#include <utility>
#include <vector>

#include "tools/qzdata/art_canvas.h"

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
double dot(Vec3 a, Vec3 b);
double length(Vec3 a);
Vec3 normalised(Vec3 a);
Vec3 cross(Vec3 a, Vec3 b);

// A surface: a ramp of the game palette (bright to dark, or dark to bright when darkFirst), how
// much light it returns, its shine, and whether a wound can show on it.
struct Material {
    int ramp = 0;
    int count = 0;
    double albedo = 0;
    double gloss = 0;
    bool woundable = true;
    bool darkFirst = false;
    bool cloth = true;  // a wound tears it open to the skin
};

// An ellipsoid or a box with its own axes; coordinates in the model's frame: x to its right,
// y forward, z up, in pixels.
struct Prim {
    bool box;
    Vec3 centre;
    Vec3 axis[3];
    Vec3 half;  // radii or half sizes along the axes
    int material;
};

struct Wound {
    Vec3 centre;
    double radius;  // blood inside 0.6 of it, torn cloth showing skin out to the whole
};

struct Model {
    std::vector<Material> materials;
    std::vector<Prim> prims;
    std::vector<Wound> wounds;
    int blood = -1;
    int skin = -1;  // what torn cloth shows

    int material(const Material& m);
    void ellipsoid(Vec3 c, Vec3 r, int m);
    void sphere(Vec3 c, double r, int m) { ellipsoid(c, {r, r, r}, m); }
    void box(Vec3 lo, Vec3 hi, int m);
    // A limb: spheres close enough together to read as one smooth tube.
    void capsule(Vec3 a, Vec3 b, double r0, double r1, int m);
    // A box from a to b (its long axis), `width` across and `height` tall.
    void bar(Vec3 a, Vec3 b, double width, double height, int m);
    // A round tube from a to b.
    void tube(Vec3 a, Vec3 b, double r, int m);
    // Turns the prims from `first` on about the vertical axis through the pivot (degrees, positive
    // turns the right side forward).
    void twist(double degrees, Vec3 pivot, size_t first = 0);
    // Turns everything about the model's x axis through the pivot: a figure falling backward.
    void tilt_back(double degrees, Vec3 pivot);
    void shift(Vec3 d);
    // Scales the prims from `first` on (and the wounds when `wounds`), each axis on its own.
    void scale(Vec3 s, size_t first = 0, bool wounds = true);
};

// Renders the model facing `degrees` (0 = down the screen, growing counter-clockwise) into a
// size × size canvas, the model's origin at (centre, centre). Lit from the upper left of the
// screen.
Canvas render(const Model& model, double degrees, int size, double centre);
