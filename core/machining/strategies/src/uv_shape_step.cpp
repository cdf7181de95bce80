// The step across the surface-UV passes for a cutter with a flat bottom
// (flat or bull-nose). Such a cutter meets a slope with the edge of its
// bottom, not with a round of its own radius, so the scallop between two
// passes depends on the slope and the pass direction as much as on the
// curvature. At points of the surface the passes' cross-section is built
// in the plane across the pass direction: the cutter seen along the pass
// (its outline there) set against the surface's section, taken as the
// circle of its normal curvature across the passes; the step is the
// largest that leaves the scallop within the height asked, at the worst
// point.
#include "strategies/uv_shape_step.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/entity_data.h"
#include "model/surface_eval.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kSamples = 24;       // steps of the grid of surface points, edges included
constexpr int kAround = 48;        // points round the cutter
constexpr int kCorner = 24;        // points down its corner
constexpr int kValley = 40;        // rays across the valley between two passes
constexpr int kBisections = 30;
constexpr double kSmall = 1e-7;
// The scallop aimed at, of the height asked: the grid of points may miss
// the worst one by a little.
constexpr double kAim = 0.97;

struct V2 {
  double x, y;
};
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
double Cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void Cross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
bool Normalise(double* v) {
  const double l = std::sqrt(Dot3(v, v));
  if (l < kSmall) return false;
  for (int k = 0; k < 3; ++k) v[k] /= l;
  return true;
}

// The convex hull, counter-clockwise (Andrew's monotone chain).
std::vector<V2> Hull(std::vector<V2> p) {
  std::sort(p.begin(), p.end(), [](V2 a, V2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<V2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(h[k - 1] - h[k - 2], p[i] - h[k - 2]) <= 0) --k;
    h[k++] = p[i];
  }
  h.resize(k > 1 ? k - 1 : k);
  return h;
}

// The cutter (tip at the origin, axis z, a shank up to one diameter) seen
// along the pass direction t: its outline in the plane of the cross
// direction b and the normal n.
std::vector<V2> Outline(double D, double R, const double* b, const double* n) {
  const double flat = D / 2 - R;
  std::vector<V2> p;
  for (int i = 0; i < kAround; ++i) {
    const double phi = 2 * M_PI * i / kAround, c = std::cos(phi), s = std::sin(phi);
    auto put = [&](double radius, double z) {
      const double q[3] = {radius * c, radius * s, z};
      p.push_back({Dot3(q, b), Dot3(q, n)});
    };
    for (int j = 0; j <= kCorner; ++j) {
      const double beta = 0.5 * M_PI * j / kCorner;
      put(flat + R * std::cos(beta), R - R * std::sin(beta));
    }
    put(D / 2, D);
    put(flat, 0.0);
  }
  return Hull(p);
}

// Where the three-axis cutter's tip stands from the point of contact with
// a surface of unit normal d (in the plane of b and n), as the cutter
// positions of the strategy put it, seen in that plane.
struct Cut {
  double D, R;
  const double *b, *n;
  V2 TipFrom(V2 d) const {
    double N[3];
    for (int k = 0; k < 3; ++k) N[k] = d.x * b[k] + d.y * n[k];
    const double h = std::hypot(N[0], N[1]);
    double o[3] = {0.0, 0.0, 0.0};
    if (h > 2.220446049250313e-16) {
      const double k = (D / 2 - R) / h + R;
      o[0] = k * N[0], o[1] = k * N[1], o[2] = (N[2] - 1.0) * R;
    }
    return {Dot3(o, b), Dot3(o, n)};
  }
};

// How far the ray from p along d runs before it enters the outline moved
// by m; a large value when it misses it.
double Entry(const std::vector<V2>& hull, V2 m, V2 p, V2 d) {
  double in = 0.0, out = 1e300;
  for (size_t i = 0; i < hull.size(); ++i) {
    const V2 a = hull[i] + m, e = hull[(i + 1) % hull.size()] - hull[i];
    const double length = std::hypot(e.x, e.y);
    if (length < 1e-12) continue;  // the hull's rounding leaves such edges
    // Inside lies to the left of each edge: Cross(e, x - a) >= 0.
    const double num = Cross(e, p - a), den = Cross(e, d);
    if (std::fabs(den) < 1e-12 * length) {
      if (num < -1e-12 * length) return 1e300;
      continue;
    }
    const double t = -num / den;
    if (den > 0) in = std::max(in, t);
    else out = std::min(out, t);
  }
  return in <= out ? in : 1e300;
}

// The scallop between two passes a step s apart over a section of
// curvature c (positive where it falls away from the cutter).
double Scallop(const std::vector<V2>& hull, const Cut& cut, double c, double s) {
  auto point = [c](double x) -> V2 {
    if (std::fabs(c) < 1e-12) return {x, 0.0};
    return {std::sin(c * x) / c, -(1 - std::cos(c * x)) / c};
  };
  auto normal = [c](double x) -> V2 { return {std::sin(c * x), std::cos(c * x)}; };
  const V2 m0 = point(0) + cut.TipFrom(normal(0)), m1 = point(s) + cut.TipFrom(normal(s));
  double worst = 0.0;
  for (int i = 1; i < kValley; ++i) {
    const double x = s * i / kValley;
    const V2 p = point(x), d = normal(x);
    worst = std::max(worst, std::min(Entry(hull, m0, p, d), Entry(hull, m1, p, d)));
  }
  return worst;
}

}  // namespace

double ShapeScallopStep(Obj3D* surface, double a, double D, double R, double h, double spacing) {
  const SurfaceData* s = SurfaceOf(surface);
  const double largest = std::max(spacing, kSmall);
  if (!s || h <= 0.0) return largest;
  h *= kAim;
  const bool along_v = std::sin(a) > 0.99;
  const double side = toolpath::path_writer_settings().machining_side < 0 ? -1.0 : 1.0;
  double step = largest;
  for (int i = 0; i <= kSamples; ++i)
    for (int j = 0; j <= kSamples; ++j) {
      double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3], n[3], t[3], b[3];
      GeomQuery(s, s->u_range * i / kSamples, s->v_range * j / kSamples, P, Su, Sv, Suu, Svv, Suv);
      Cross3(Su, Sv, n);
      for (int k = 0; k < 3; ++k) t[k] = along_v ? Sv[k] : Su[k];
      if (!Normalise(n) || !Normalise(t)) continue;
      for (double& k : n) k *= side;
      Cross3(n, t, b);
      if (!Normalise(b)) continue;
      // The normal curvature across the passes: b as a Su + beta Sv.
      const double E = Dot3(Su, Su), F = Dot3(Su, Sv), G = Dot3(Sv, Sv), det = E * G - F * F;
      if (det < kSmall) continue;
      const double bu = Dot3(b, Su), bv = Dot3(b, Sv);
      const double alpha = (G * bu - F * bv) / det, beta = (E * bv - F * bu) / det;
      const double curvature = -(alpha * alpha * Dot3(Suu, n) + 2 * alpha * beta * Dot3(Suv, n) +
                                 beta * beta * Dot3(Svv, n));
      const std::vector<V2> hull = Outline(D, R, b, n);
      const Cut cut{D, R, b, n};
      double lo = 0.0, hi = step;
      if (Scallop(hull, cut, curvature, hi) <= h) continue;
      for (int k = 0; k < kBisections; ++k) {
        const double mid = 0.5 * (lo + hi);
        (Scallop(hull, cut, curvature, mid) <= h ? lo : hi) = mid;
      }
      step = std::max(lo, kSmall);
    }
  return step;
}

}  // namespace zor::strategies
