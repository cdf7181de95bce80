#include "fiveaxis/ruling_hits5x.h"

#include <algorithm>
#include <cmath>

#include "model/surface_eval.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::operator+;
using model::operator-;
using model::operator*;
using model::P3;

constexpr int kGrid = 16;          // grid spans per parameter direction
constexpr int kGridStarts = 6;     // nearest grid points tried as starts
constexpr int kNewtonSteps = 40;
constexpr double kHitDistance = 1e-9;
constexpr int kTopRefineSteps = 40;
constexpr double kGolden = 0.6180339887498949;

double det3(const Point3d& a, const Point3d& b, const Point3d& c) { return vec3_dot(a, vec3_cross(b, c)); }

// Two unit vectors across the unit direction d.
void across(const Point3d& d, Point3d& e1, Point3d& e2) {
  const Point3d helper = std::fabs(d.x) < 0.9 ? Point3d{1, 0, 0} : Point3d{0, 1, 0};
  e1 = vec3_cross(d, helper);
  vec3_normalize(&e1);
  e2 = vec3_cross(d, e1);
}

}  // namespace

RulingHits5x::RulingHits5x(const SurfaceData* surface) : s_(surface) {
  if (!s_) return;
  for (int i = 0; i <= kGrid; ++i)
    for (int j = 0; j <= kGrid; ++j) {
      Seed g;
      g.u = s_->u_range * i / kGrid, g.v = s_->v_range * j / kGrid;
      double P[3];
      GeomQuery(s_, g.u, g.v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      grid_.push_back(g);
      points_.push_back(P3(P));
    }
}

// Newton steps on S(u, v) = O + s d from the seed; the seed becomes the
// hit when the steps meet the surface within its rectangle and the line
// within its length.
bool RulingHits5x::newton(const Point3d& O, const Point3d& d, double length, Seed& at) const {
  double u = at.u, v = at.v, s = at.s;
  const double U = s_->u_range, V = s_->v_range;
  for (int it = 0; it < kNewtonSteps; ++it) {
    double P[3], Su[3], Sv[3];
    GeomQuery(s_, u, v, P, Su, Sv, nullptr, nullptr, nullptr);
    const Point3d F = P3(P) - (O + s * d);
    if (model::len(F) < kHitDistance) {
      if (s < -kHitDistance || s > length + kHitDistance) return false;
      at = {u, v, s};
      return true;
    }
    const Point3d a = P3(Su), b = P3(Sv), c = -1.0 * d, r = -1.0 * F;
    const double det = det3(a, b, c);
    if (!(std::fabs(det) > 1e-14)) return false;
    const double nu = std::clamp(u + det3(r, b, c) / det, 0.0, U);
    const double nv = std::clamp(v + det3(a, r, c) / det, 0.0, V);
    const double ns = s + det3(a, b, r) / det;
    // Pinned at the rectangle's edge by the clamp: the line passes beside it.
    if (nu == u && nv == v && ns == s) return false;
    u = nu, v = nv, s = ns;
  }
  return false;
}

bool RulingHits5x::search(const Point3d& O, const Point3d& d, double length, Seed& at) {
  if (has_last_) {
    Seed warm = last_;
    double P[3];
    GeomQuery(s_, warm.u, warm.v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    warm.s = vec3_dot(P3(P) - O, d);
    if (newton(O, d, length, warm)) {
      at = last_ = warm;
      return true;
    }
  }
  // The grid points nearest to the line start the search; of the hits the
  // one first along the line counts.
  std::vector<std::pair<double, size_t>> near;
  near.reserve(points_.size());
  for (size_t k = 0; k < points_.size(); ++k) {
    const double s = std::clamp(vec3_dot(points_[k] - O, d), 0.0, length);
    near.push_back({model::len(points_[k] - (O + s * d)), k});
  }
  const size_t starts = std::min<size_t>(kGridStarts, near.size());
  std::partial_sort(near.begin(), near.begin() + starts, near.end());
  bool found = false;
  for (size_t k = 0; k < starts; ++k) {
    Seed g = grid_[near[k].second];
    g.s = std::clamp(vec3_dot(points_[near[k].second] - O, d), 0.0, length);
    if (newton(O, d, length, g) && (!found || g.s < at.s)) at = g, found = true;
  }
  if (found) last_ = at, has_last_ = true;
  return found;
}

bool RulingHits5x::line_hit(const Point3d& from, const Point3d& dir, double length, Point3d& hit) {
  if (!s_ || !(length > 0)) return false;
  Point3d d = dir;
  if (!(vec3_normalize(&d) > 0)) return false;
  Seed at;
  if (!search(from, d, length, at)) return false;
  hit = from + at.s * d;
  return true;
}

std::vector<Point3d> RulingHits5x::cylinder_hits(const Point3d& from, const Point3d& dir, double length,
                                                 double radius, int rulings) {
  std::vector<Point3d> out;
  Point3d d = dir, e1, e2;
  if (!s_ || rulings < 1 || !(vec3_normalize(&d) > 0)) return out;
  across(d, e1, e2);
  for (int k = 0; k < rulings; ++k) {
    const double t = 2 * M_PI * k / rulings;
    Point3d hit;
    if (line_hit(from + radius * (std::cos(t) * e1 + std::sin(t) * e2), d, length, hit)) out.push_back(hit);
  }
  return out;
}

bool RulingHits5x::cylinder_top(const Point3d& from, const Point3d& dir, double length, double radius,
                                const Point3d& Q, Point3d& top) {
  constexpr int kRulings = 64;
  Point3d d = dir, e1, e2;
  if (!s_ || !(vec3_normalize(&d) > 0)) return false;
  across(d, e1, e2);
  // Height of the ruling at angle t against d: larger is higher up the tool.
  auto height = [&](double t, double& h) {
    Point3d hit;
    if (!line_hit(from + radius * (std::cos(t) * e1 + std::sin(t) * e2), d, length, hit)) return false;
    h = -vec3_dot(hit - Q, d);
    return true;
  };
  double best = 0, best_t = 0;
  bool any = false;
  const double step = 2 * M_PI / kRulings;
  for (int k = 0; k < kRulings; ++k) {
    double h;
    if (height(k * step, h) && (!any || h > best)) best = h, best_t = k * step, any = true;
  }
  if (!any) return false;
  // Golden-section search between the neighbouring rulings of the highest.
  double a = best_t - step, b = best_t + step;
  double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a), h1 = -1e300, h2 = -1e300;
  if (!height(x1, h1)) h1 = -1e300;
  if (!height(x2, h2)) h2 = -1e300;
  for (int it = 0; it < kTopRefineSteps; ++it) {
    if (h1 > h2) {
      b = x2, x2 = x1, h2 = h1, x1 = b - kGolden * (b - a);
      if (!height(x1, h1)) h1 = -1e300;
    } else {
      a = x1, x1 = x2, h1 = h2, x2 = a + kGolden * (b - a);
      if (!height(x2, h2)) h2 = -1e300;
    }
  }
  best = std::max({best, h1, h2});
  top = Q - best * d;
  return true;
}

}  // namespace zor::fiveaxis
