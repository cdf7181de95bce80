#pragma once
// Real roots of a polynomial inside an interval: closed forms up to degree
// two, a Sturm sequence that isolates every root above that, each root then
// refined by Newton steps (bisection where they stall). The nearest-point
// search of splines solves its degree-5 distance derivative here.

extern "C" {

// The roots of c[0] x^n + c[1] x^(n-1) + ... + c[n] in [a, b], written to
// roots in ascending order (room for n values); returns how many, or -100
// when the isolation needed more than 100 counts. Leading coefficients of
// magnitude at most 1e-10 are dropped first (the degree falls), and c may
// be changed. A root exactly at a is reported first; without working
// memory the result is 0.
int PolyRootsInInterval(double* c, int n, double a, double b, double* roots);

}  // extern "C"
