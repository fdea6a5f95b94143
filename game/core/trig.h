// Sine, cosine and arctangent computed by our own code in plain IEEE double arithmetic, so that the
// tables and angles the simulation uses have the same bits on every machine and C library.
#pragma once

// sin(x) and cos(x) for |x| up to a few turns (the tables' arguments), within an ulp or two of
// the correctly rounded value; the tables rounded to float from them hold the values the game has
// always used.
double sine(double x);
double cosine(double x);
// atan(x) within a few ulps of the correctly rounded value; odd, atan(+-1) = +-pi/4 correctly
// rounded, +-pi/2 for +-infinity, NaN for NaN.
double arctangent(double x);
