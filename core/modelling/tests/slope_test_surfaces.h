#pragma once
// Surfaces of the slope and silhouette tests, as spline nets that both
// this system and OpenCASCADE build: the paraboloid z = x^2 + y^2 and the
// parabolic cylinder (u, v^2, v) over [-1, 1]^2, and a folded wavy wall
// whose silhouette seen from above is one wavy line.
#include <cmath>

#include "intersection_surfaces.h"

namespace slope_test {

using intersection_test::SplineNet;

// A quadratic Bezier over [-1, 1] of x^2 has the control values 1, -1, 1.
inline SplineNet paraboloid() {
  SplineNet n;
  n.du = n.dv = 2;
  n.nu = n.nv = 3;
  const double sq[3] = {1, -1, 1};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) n.add(i - 1.0, j - 1.0, sq[i] + sq[j]);
  n.ku = n.kv = {0, 0, 0, 1, 1, 1};
  return n;
}

// (u, v^2, v): linear in u, quadratic in v; its normal (0, -1, 2v) is
// perpendicular to z along y = z = 0 and never perpendicular to y.
inline SplineNet parabolic_cylinder(double x0 = -1, double x1 = 1) {
  SplineNet n;
  n.du = 1, n.nu = 2;
  n.dv = 2, n.nv = 3;
  const double y[3] = {1, -1, 1}, z[3] = {-1, 0, 1};
  for (double x : {x0, x1})
    for (int j = 0; j < 3; ++j) n.add(x, y[j], z[j]);
  n.ku = {0, 0, 1, 1};
  n.kv = {0, 0, 0, 1, 1, 1};
  return n;
}

// A bicubic wall of p x p patches standing over y in [0, 2p], z in
// [-10, 10]: x = 1.5 sin(0.1 z + 1) + 0.5 sin(0.3 y). Its x is largest at
// z = 10 (pi/2 - 1), about 5.71, so seen from above its outline is the
// wavy line x = 1.5 + 0.5 sin(0.3 y) at that height.
inline SplineNet folded_wall(int p) {
  // The flat bicubic sheet over [0, p]^2 stood up: its x becomes y, its y
  // the height.
  SplineNet n = intersection_test::wavy(p, 0, 0, 0, 0, 0);
  for (size_t i = 0; i < n.poles.size(); i += 3) {
    const double y = 2.0 * n.poles[i], z = -10 + 20.0 * n.poles[i + 1] / p;
    n.poles[i] = 1.5 * std::sin(0.1 * z + 1) + 0.5 * std::sin(0.3 * y);
    n.poles[i + 1] = y;
    n.poles[i + 2] = z;
  }
  return n;
}

}  // namespace slope_test
