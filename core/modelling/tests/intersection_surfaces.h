#pragma once
// Test surfaces of the intersection, as spline nets that both this system
// and OpenCASCADE can build: planes, a cylinder, a hemisphere and wavy
// bicubic sheets of n x n patches.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/entity_data.h"
#include "model/spline_surface.h"

namespace intersection_test {

struct SplineNet {
  int du = 1, dv = 1, nu = 2, nv = 2;
  std::vector<double> poles;    // x, y, z of pole (i, j) at 3 (i nv + j)
  std::vector<double> weights;  // at i nv + j
  std::vector<double> ku, kv;   // full knot vectors

  void add(double x, double y, double z, double w = 1) {
    poles.insert(poles.end(), {x, y, z});
    weights.push_back(w);
  }
};

// A surface entity of the net over the unit parameter square (its spline
// parameters mapped onto [0, 1]), with its extent.
inline Obj3D* make_surface(const SplineNet& n) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfSpline;
  s->u_range = s->v_range = 1;
  s->h.spline.surface = zor::model::make_spline_surface(n.poles.data(), n.weights.data(), n.ku.data(), n.du, n.nu,
                                                        n.kv.data(), n.dv, n.nv);
  s->h.spline.u_interval[0] = n.ku.front();
  s->h.spline.u_interval[1] = n.ku.back();
  s->h.spline.v_interval[0] = n.kv.front();
  s->h.spline.v_interval[1] = n.kv.back();
  // The control net bounds the surface (the weights are positive); the
  // test surfaces have no wireframe to take the extent from.
  for (int k = 0; k < 3; ++k) {
    e->ext_min[k] = e->ext_max[k] = n.poles[k];
    for (size_t i = k; i < n.poles.size(); i += 3) {
      e->ext_min[k] = std::min(e->ext_min[k], n.poles[i]);
      e->ext_max[k] = std::max(e->ext_max[k], n.poles[i]);
    }
  }
  return e;
}

// The plane through o spanned by a and b (corners o, o + a, o + b, o + a + b).
inline SplineNet plane(const double o[3], const double a[3], const double b[3]) {
  SplineNet n;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) n.add(o[0] + i * a[0] + j * b[0], o[1] + i * a[1] + j * b[1], o[2] + i * a[2] + j * b[2]);
  n.ku = n.kv = {0, 0, 1, 1};
  return n;
}

// The full circle of radius r as 9 rational quadratic poles (x, y, w).
inline void circle_poles(double r, std::vector<double>& xyw) {
  const double c[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
  const double h = std::sqrt(0.5);
  for (int i = 0; i < 9; ++i) xyw.insert(xyw.end(), {r * c[i][0], r * c[i][1], i % 2 ? h : 1.0});
}

inline const std::vector<double> kCircleKnots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};

// Cylinder of radius r about the z axis from z0 to z1.
inline SplineNet cylinder(double r, double z0, double z1) {
  SplineNet n;
  n.du = 2;
  n.nu = 9;
  std::vector<double> c;
  circle_poles(r, c);
  for (int i = 0; i < 9; ++i)
    for (double z : {z0, z1}) n.add(c[3 * i], c[3 * i + 1], z, c[3 * i + 2]);
  n.ku = kCircleKnots;
  n.kv = {0, 0, 1, 1};
  return n;
}

// Upper hemisphere of radius r about the origin: u around, v from the
// equator to the pole.
inline SplineNet hemisphere(double r) {
  SplineNet n;
  n.du = 2;
  n.nu = 9;
  n.dv = 2;
  n.nv = 3;
  std::vector<double> c;
  circle_poles(1, c);
  const double h = std::sqrt(0.5);
  const double arc[3][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}};  // radius, height, weight
  for (int i = 0; i < 9; ++i)
    for (const auto& a : arc) n.add(r * a[0] * c[3 * i], r * a[0] * c[3 * i + 1], r * a[1], c[3 * i + 2] * a[2]);
  n.ku = kCircleKnots;
  n.kv = {0, 0, 0, 1, 1, 1};
  return n;
}

// Bicubic sheet of p x p patches over [0, p]^2 with heights
// amp sin(fx x + phase) cos(fy y) + lift.
inline SplineNet wavy(int p, double amp, double fx, double fy, double phase, double lift) {
  SplineNet n;
  n.du = n.dv = 3;
  n.nu = n.nv = p + 3;
  std::vector<double> k(4, 0.0);
  for (int i = 1; i < p; ++i) k.push_back(i);
  for (int i = 0; i < 4; ++i) k.push_back(p);
  n.ku = n.kv = k;
  for (int i = 0; i < n.nu; ++i)
    for (int j = 0; j < n.nv; ++j) {
      const double x = p * i / (n.nu - 1.0), y = p * j / (n.nv - 1.0);
      n.add(x, y, amp * std::sin(fx * x + phase) * std::cos(fy * y) + lift);
    }
  return n;
}

// Bicubic sheet of p x p patches over [0, p]^2 rising to a single bump of
// height h in the middle.
inline SplineNet bump(int p, double h) {
  SplineNet n = wavy(p, 0, 0, 0, 0, 0);
  const double pi = 3.141592653589793;
  for (size_t i = 0; i < n.poles.size(); i += 3)
    n.poles[i + 2] = h * std::sin(pi * n.poles[i] / p) * std::sin(pi * n.poles[i + 1] / p);
  return n;
}

}  // namespace intersection_test
