#pragma once
// Seeded random smooth curves and the distance checks of the fitting tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/gicombez.h"
#include "platform/crt_random.h"

namespace kernel_test {

// A tangent-continuous Bezier composite of `spans` pieces wandering through
// a box of the given size, drawn from the seed.
inline void random_smooth_curve(giCompBez& out, unsigned seed, int spans, double size = 10.0) {
  plat::CrtRandom rng(seed);
  auto r = [&] { return (rng.next() / 32767.0 - 0.5) * size; };
  Vector3 p(r(), r(), r());
  Vector3 dir(r(), r(), r() * 0.3);
  for (int j = 0; j < spans; ++j) {
    Vector3 q = p + Vector3(r(), r(), r() * 0.3) + dir;
    Vector3 dir2(r(), r(), r() * 0.3);
    Vector3 hull[4] = {p, p + scale3(0.3, dir), q - scale3(0.3, dir2), q};
    out.append(giBezSeg(hull));
    p = q;
    dir = dir2;
  }
}

// Dense points of a curve over [a, b].
inline std::vector<Vector3> sample_curve(const giCurve& c, double a, double b, int n) {
  std::vector<Vector3> pts;
  for (int i = 0; i <= n; ++i) pts.push_back(c.value(a + (b - a) * i / n));
  return pts;
}

inline double dist_to_segment(const Vector3& p, const Vector3& a, const Vector3& b) {
  Vector3 d = b - a;
  double dd = d.dot(d);
  double t = dd > 0.0 ? std::clamp((p - a).dot(d) / dd, 0.0, 1.0) : 0.0;
  return (p - (a + scale3(t, d))).length();
}

// Largest distance of any of the points from the polyline through `to`.
inline double max_distance(const std::vector<Vector3>& from, const std::vector<Vector3>& to) {
  double worst = 0.0;
  for (const Vector3& p : from) {
    double best = 1e300;
    for (size_t k = 0; k + 1 < to.size(); ++k) best = std::min(best, dist_to_segment(p, to[k], to[k + 1]));
    worst = std::max(worst, best);
  }
  return worst;
}

}  // namespace kernel_test
