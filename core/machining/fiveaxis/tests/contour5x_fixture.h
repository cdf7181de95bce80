#pragma once
// Surfaces and guides of the 5-axis contour tests: a cylinder patch of
// radius 50 about the x axis over its top, and guides on it.
#include <functional>
#include <vector>

#include "eval_fixture.h"
#include "fiveaxis/path5x_points.h"
#include "platform/crt_random.h"

namespace zor::fiveaxis::test {

inline constexpr double kCylinderRadius = 50;

// The patch: x from 0 to 60, 120 degrees round the x axis, centred on the
// top (z = 50).
Obj3D* make_cylinder_patch();
// A smooth spline through the points (every third control point).
Obj3D* make_guide(const std::vector<Point3d>& knots);
// The guide of the host test: 60 degrees round the patch while x runs
// from 10 to 50.
std::vector<Point3d> helix_knots();

// A tube of M x N bicubic patches (a Bezier patch grid) round the x axis,
// closed across u: u runs round it (the angle 2 pi u / M from +z towards
// +y), v along x from 0 to length; radius(angle, x) must repeat with the
// angle.
Obj3D* make_tube(int M, int N, double length, const std::function<double(double, double)>& radius);
// A circle of radius r round the x axis at x, four spans, starting at +z.
Obj3D* make_ring(double r, double x);
// A uniform draw in [lo, hi] from the platform's generator.
double uniform(plat::CrtRandom& random, double lo, double hi);
// An 8 x 4-patch tube of length 60 round the x axis whose radius waves
// about 25 by amplitude, angular frequency and length scale drawn from
// random (three draws).
Obj3D* make_wavy_tube(plat::CrtRandom& random);

struct PointList {
  Path5xPoint* head = nullptr;
  ~PointList() { Path5xPoint_FreeList(&head); }
  std::vector<Path5xPoint> all(int code = -1) const {
    std::vector<Path5xPoint> out;
    for (auto* p = head; p; p = p->next)
      if (code < 0 || p->code == code) out.push_back(*p);
    return out;
  }
};

}  // namespace zor::fiveaxis::test
