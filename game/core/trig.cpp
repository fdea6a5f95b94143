#include "game/core/trig.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kSixthPi = 0.52359877559829887308;
constexpr double kQuarterPi = 0.78539816339744830962;
constexpr double kTwoOverPi = 0.63661977236758134308;
constexpr double kSqrt3 = 1.73205080756887729353;
constexpr double kTanTwelfthPi = 0.26794919243112270647;  // 2 - sqrt(3)

// pi/2 in four pieces, the first three of 33 bits, so that k times each is exact for small k and
// x - k pi/2 keeps its precision even when x is next to a multiple of pi/2.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kHalfPi4 = 8.47842766036889956997e-32;

// sin(r) and cos(r) for |r| <= pi/4: Taylor series far past double precision.
double sin_series(double r) {
    const double r2 = r * r;
    double term = r, sum = r;
    for (int n = 2; n < 30; n += 2) {
        term *= -r2 / (n * (n + 1));
        sum += term;
    }
    return sum;
}

double cos_series(double r) {
    const double r2 = r * r;
    double term = 1, sum = 1;
    for (int n = 1; n < 30; n += 2) {
        term *= -r2 / (n * (n + 1));
        sum += term;
    }
    return sum;
}

// x = k pi/2 + r with |r| <= pi/4 (about); returns r and puts k mod 4 in *quadrant.
double reduce(double x, int* quadrant) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    double r = x - k * kHalfPi1;
    r -= k * kHalfPi2;
    r -= k * kHalfPi3;
    r -= k * kHalfPi4;
    *quadrant = static_cast<int>(static_cast<long long>(k) & 3);
    return r;
}

// atan(t) for |t| <= 2 - sqrt(3): its odd series, 0.268^39 / 39 far below an ulp.
double atan_series(double t) {
    const double t2 = t * t;
    double power = t, sum = t;
    for (int n = 3; n < 40; n += 2) {
        power *= -t2;
        sum += power / n;
    }
    return sum;
}

}  // namespace

double sine(double x) {
    int quadrant;
    const double r = reduce(x, &quadrant);
    switch (quadrant) {
        case 0: return sin_series(r);
        case 1: return cos_series(r);
        case 2: return -sin_series(r);
        default: return -cos_series(r);
    }
}

double cosine(double x) {
    int quadrant;
    const double r = reduce(x, &quadrant);
    switch (quadrant) {
        case 0: return cos_series(r);
        case 1: return -sin_series(r);
        case 2: return -cos_series(r);
        default: return sin_series(r);
    }
}

double arctangent(double x) {
    if (std::isnan(x)) return x;
    if (x < 0) return -arctangent(-x);
    if (x == 1) return kQuarterPi;
    if (std::isinf(x)) return kHalfPi;
    if (x > 1) return kHalfPi - arctangent(1 / x);
    // atan(x) = pi/6 + atan((x sqrt3 - 1) / (x + sqrt3)) brings x down to the series' range.
    if (x > kTanTwelfthPi) return kSixthPi + atan_series((x * kSqrt3 - 1) / (x + kSqrt3));
    return atan_series(x);
}
