// The contact of the grown cutter with one facet edge: the dome, a sharp
// rim, the corner arc, the cone and the top rim in turn, each giving the
// contact's horizontal offset along the edge from the foot of the axis.
#include <algorithm>
#include <cmath>

#include "mesh/mesh_grid.h"

namespace zor::mesh {

namespace {

constexpr int kArcIterations = 100;
// The root's interval. The height follows the root with a factor of up to
// b / x^2 near the bottom of the corner arc, so 1e-7 would leave errors of
// some 1e-6 there.
constexpr double kArcRootTol = 1e-13;

double Quartic(double x, double R, double b, double C2, double C1, double C0) {
  return (((R * R * x + 2.0 * R * b) * x + C2) * x + C1) * x + C0;
}

double QuarticSlope(double x, double R, double b, double C2, double C1) {
  return ((4.0 * R * R * x + 6.0 * R * b) * x + 2.0 * C2) * x + C1;
}

// The root of the quartic between its two ends, on x itself (onSine) or on
// v = the cosine, x = sqrt(1 - v^2); the ends' values have opposite signs.
double ArcRoot(bool onSine, double lo, double hi, double R, double b, double C2, double C1, double C0) {
  auto sine = [&](double v) { return onSine ? v : std::sqrt(std::max(1.0 - v * v, 0.0)); };
  double flo = Quartic(sine(lo), R, b, C2, C1, C0), fhi = Quartic(sine(hi), R, b, C2, C1, C0);
  if (flo > 0.0) {
    std::swap(lo, hi);
    std::swap(flo, fhi);
  }
  double v = lo + ((flo / (flo - fhi) - 0.5) * 0.9 + 0.5) * (hi - lo);
  for (int it = 0; it < kArcIterations; ++it) {
    const double x = sine(v);
    const double fv = Quartic(x, R, b, C2, C1, C0);
    if (fv == 0.0) break;
    if (fv < 0.0) {
      lo = v;
      flo = fv;
    } else {
      hi = v;
      fhi = fv;
    }
    if (std::fabs(hi - lo) < kArcRootTol) break;
    const double slope = QuarticSlope(x, R, b, C2, C1) * (onSine ? 1.0 : (x > 0.0 ? -v / x : 0.0));
    double next = slope != 0.0 ? v - fv / slope : lo;
    if (!(next > std::min(lo, hi) && next < std::max(lo, hi)))
      next = lo + ((flo / (flo - fhi) - 0.5) * 0.9 + 0.5) * (hi - lo);
    const double step = std::fabs(next - v);
    v = next;
    if (step < kArcRootTol) break;
  }
  return v;
}

}  // namespace

MeshGrid::EdgeHit MeshGrid::FinishEdgeContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B, double e, double dx, double dy,
                                              double sigma, double radius) const {
  EdgeHit h;
  const double fx = q.QueryX + e * dy, fy = q.QueryY - e * dx;
  const double cx = fx + sigma * dx, cy = fy + sigma * dy;
  double t = 0.0;
  if (std::fabs(dx) > std::fabs(dy))
    t = (cx - A.x) / (B.x - A.x);
  else
    t = (cy - A.y) / (B.y - A.y);
  if (!(t >= 0.0 && t <= 1.0)) return h;
  h.cx = A.x + t * (B.x - A.x);
  h.cy = A.y + t * (B.y - A.y);
  h.cz = A.z + t * (B.z - A.z);
  h.radius = radius;
  h.tip = h.cz - OffsetCutter.ProfileHeightAtRadius(radius);
  h.hit = true;
  return h;
}

MeshGrid::EdgeHit MeshGrid::RimContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B, double e, double dx, double dy,
                                       double inv, double rim, double rimZ, bool* decided) const {
  EdgeHit h;
  *decided = false;
  const double ax = A.x - q.QueryX, ay = A.y - q.QueryY;
  const double p = ax * dx + ay * dy;
  const double c = ax * ax + ay * ay - rim * rim;
  const double disc = p * p - c;
  if (disc < 0.0) return h;
  const double t = (std::sqrt(disc) - p) * inv;
  if (!(t >= 0.0 && t <= 1.0)) return h;
  *decided = true;
  h.cx = A.x + t * (B.x - A.x);
  h.cy = A.y + t * (B.y - A.y);
  h.cz = A.z + t * (B.z - A.z);
  h.radius = rim;
  h.tip = h.cz - rimZ;
  const double w = ((B.y - A.y) * (h.cy - q.QueryY) + (h.cx - q.QueryX) * (B.x - A.x)) / rim;
  const double dz = B.z - A.z;
  const double v = (w == 0.0 && dz == 0.0) ? 1.0 : w / std::sqrt(w * w + dz * dz);
  // The caller's acceptance decides with v, handed over in radius.
  h.radius = v;
  (void)e;
  return h;
}

MeshGrid::EdgeHit MeshGrid::CornerArcContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B, double e, double dx, double dy,
                                             double m, bool* tried) const {
  const StepLength& k = OffsetCutter;
  const double R = k.CornerR, b = k.FlatHalfWidth;
  *tried = true;
  if (k.CapRimRadius == 0.0) {
    // A ball: the sphere of radius R on the axis.
    const double G = std::fabs(R * R - e * e);
    double sigma = 0.0, radius = 0.0;
    if (m < 1.0) {
      const double tau = G / (m * m + 1.0);
      radius = std::sqrt(std::max(R * R - tau, 0.0));
      sigma = std::sqrt(tau) * m;
    } else {
      const double u = 1.0 / (m * m), tau = G / (u + 1.0);
      radius = std::sqrt(std::max(R * R - tau * u, 0.0));
      sigma = std::sqrt(tau);
    }
    return FinishEdgeContact(q, A, B, e, dx, dy, sigma, radius);
  }
  const double mu = m * m / (1.0 + m * m);
  const double C2 = b * b - mu * R * R - e * e / (1.0 + m * m), C1 = -2.0 * R * b * mu, C0 = -mu * b * b;
  const double f1 = Quartic(k.SinCap, R, b, C2, C1, C0), f2 = Quartic(k.CosTaper, R, b, C2, C1, C0);
  if ((f1 < 0.0 && f2 < 0.0) || (f1 > 0.0 && f2 > 0.0)) {
    *tried = false;
    return EdgeHit{};
  }
  double x = 0.0, cs = 0.0, v = 0.0;
  if (f1 == 0.0) {
    x = k.SinCap;
    cs = k.CosCap;
  } else if (f2 == 0.0) {
    x = k.CosTaper;
    cs = k.SinTaper;
  } else {
    // On x or on its cosine, whichever end lies nearer the root: Newton
    // steps kept inside the shrinking bracket, a regula falsi step damped
    // towards the middle wherever Newton would leave it.
    const bool onSine = std::fabs(f1) <= std::fabs(f2);
    v = ArcRoot(onSine, onSine ? k.SinCap : k.CosCap, onSine ? k.CosTaper : k.SinTaper, R, b, C2, C1, C0);
    x = onSine ? v : std::sqrt(std::max(1.0 - v * v, 0.0));
    cs = onSine ? std::sqrt(std::max(1.0 - v * v, 0.0)) : v;
  }
  if (!(x > 0.0)) {
    *tried = false;
    return EdgeHit{};
  }
  return FinishEdgeContact(q, A, B, e, dx, dy, (b / x + R) * cs * m, R * x + b);
}

MeshGrid::EdgeHit MeshGrid::EdgeContact(const MeshGridQuery& q, const MeshPoint& A, const MeshPoint& B) const {
  const StepLength& k = OffsetCutter;
  double dx = B.x - A.x, dy = B.y - A.y;
  if (std::fabs(dx) < Eps && std::fabs(dy) < Eps) return EdgeHit{};
  const double inv = 1.0 / std::sqrt(dx * dx + dy * dy);
  dx *= inv;
  dy *= inv;
  const double ax = A.x - q.QueryX, ay = A.y - q.QueryY;
  const double e = ax * dy - ay * dx;
  if (std::fabs(e) >= OffsetRadius) return EdgeHit{};
  const double m = (B.z - A.z) * inv;
  const double ae = std::fabs(e);

  // The dome of the bottom: the sphere's section at the edge's offset e
  // touched where its slope is the edge's. The dome of the grid's cutter is
  // tiny (its sphere some 1e8 across), so the plan radius is taken in the
  // form that does not subtract rho^2 - e^2 from rho^2, and the contact
  // counts when it lies on the dome (within the rim), which is what the
  // angle test says exactly but cannot say in doubles there.
  if (k.Bulge != 0.0 && ae <= k.CapRimRadius) {
    const double rho = k.CapRadius, G = std::fabs(rho * rho - e * e);
    const double radius = std::sqrt((e * e + rho * rho * m * m) / (1.0 + m * m));
    const double sigma = std::sqrt(G / (m * m + 1.0)) * m;
    if (radius <= k.CapRimRadius) return FinishEdgeContact(q, A, B, e, dx, dy, sigma, radius);
  }
  // The sharp rim of a flat bottom without corner arc.
  if (k.CornerR == 0.0 && ae <= k.CapRimRadius && k.CapRimRadius > 0.0) {
    bool decided = false;
    EdgeHit h = RimContact(q, A, B, e, dx, dy, inv, k.CapRimRadius, k.Bulge, &decided);
    if (decided) {
      const double v = h.radius;
      h.radius = k.CapRimRadius;
      h.hit = (k.SinTaper <= v && v <= k.CosCap) || ae == k.CapRimRadius;
      if (h.hit) return h;
    }
  } else if (ae <= k.ArcConeRadius && k.CornerR > 0.0) {
    bool tried = false;
    const EdgeHit h = CornerArcContact(q, A, B, e, dx, dy, m, &tried);
    if (tried) return h;
  }
  // The cone.
  if (!(k.TaperAngle > 0.0)) return EdgeHit{};
  const double kk = m * (k.SinTaper / k.CosTaper);
  if (kk <= 1.0) {
    const double q0 = std::sqrt(1.0 - kk * kk);
    double radius = -1.0;
    if (q0 > 0.0)
      radius = ae / q0;
    else if (e == 0.0)
      radius = k.Radius;
    if (radius >= 0.0 && radius <= k.Radius && radius >= k.ArcConeRadius) {
      const double sg = e > 0.0 ? 1.0 : (e < 0.0 ? -1.0 : 0.0);
      const double cx = q.QueryX + radius * (kk * dx + sg * q0 * dy), cy = q.QueryY + radius * (kk * dy - sg * q0 * dx);
      const double t = std::fabs(dx) > std::fabs(dy) ? (cx - A.x) / (B.x - A.x) : (cy - A.y) / (B.y - A.y);
      if (!(t >= 0.0 && t <= 1.0)) return EdgeHit{};
      EdgeHit h;
      h.hit = true;
      h.cx = A.x + t * (B.x - A.x);
      h.cy = A.y + t * (B.y - A.y);
      h.cz = A.z + t * (B.z - A.z);
      h.radius = radius;
      h.tip = h.cz - ((radius - k.ArcConeRadius) / k.TanTaper + k.ArcConeZ);
      return h;
    }
  }
  // The top rim of the cone.
  bool decided = false;
  EdgeHit h = RimContact(q, A, B, e, dx, dy, inv, k.Radius, k.TaperTopZ, &decided);
  if (!decided) return EdgeHit{};
  const double v = h.radius;
  h.radius = k.Radius;
  h.hit = v <= k.SinTaper || ae == k.Radius;
  return h;
}

}  // namespace zor::mesh
