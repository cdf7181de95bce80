/*
 * Finds drop heights and surface heights by brute force, as an independent check on faster
 * queries. For each triangle it tries the face, the three edges and the three vertices and keeps
 * the highest tip position; the model functions then take the maximum over the triangles. No grid,
 * floor or allowance enters, and no state is kept between calls. A miss returns -1e300, so the
 * found flag has to be read first.
 */
#include "drop_reference.h"

#include <cmath>

namespace zor::mesh::test {

namespace {

double PlanLength(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

MeshPoint Lerp(const MeshPoint& a, const MeshPoint& b, double t) {
  return MeshPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Barycentric containment in plan, with a margin for points on a side.
bool Contains(const Triangle& t, double x, double y, double* z) {
  // Twice the signed plan area. It is close to zero for a vertical triangle, which covers no area
  // in plan; dividing by it below makes the weights positive inside for either winding.
  const double d = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
  if (std::fabs(d) < 1e-14) return false;
  const double u = ((t.b.x - x) * (t.c.y - y) - (t.c.x - x) * (t.b.y - y)) / d;
  const double v = ((t.c.x - x) * (t.a.y - y) - (t.a.x - x) * (t.c.y - y)) / d;
  const double w = 1.0 - u - v;
  const double margin = -1e-12;
  if (u < margin || v < margin || w < margin) return false;
  *z = u * t.a.z + v * t.b.z + w * t.c.z;
  return true;
}

// The cutter touching the triangle's plane where the plane's normal meets
// the corner arc (or the ball); only counted inside the triangle.
bool FaceContact(const Triangle& t, const ReferenceCutter& c, double x, double y, double* tip) {
  const MeshPoint e1{t.b.x - t.a.x, t.b.y - t.a.y, t.b.z - t.a.z}, e2{t.c.x - t.a.x, t.c.y - t.a.y, t.c.z - t.a.z};
  MeshPoint n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len == 0.0) return false;
  n = MeshPoint{n.x / len, n.y / len, n.z / len};
  // The normal is turned upwards so that the winding of the triangle does not matter.
  if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
  if (n.z < 1e-11) return false;
  const double sine = PlanLength(n.x, n.y);
  const double ux = sine > 1e-11 ? -n.x / sine : 0.0, uy = sine > 1e-11 ? -n.y / sine : 0.0;
  // The contact lies uphill of the axis at radius r, and above is its height over the tip. With D
  // = 10, R = 2 and the normal (-0.6, 0, 0.8), r is 3 + 1.2 = 4.2 and above is 2 - 1.6 = 0.4.
  const double r = c.D / 2 - c.R + c.R * sine, above = c.R - c.R * n.z;
  const double cx = x + r * ux, cy = y + r * uy;
  double z = 0.0;
  if (!Contains(t, cx, cy, &z)) return false;
  *tip = z - above;
  return true;
}

// The highest touch of the segment a-b: F(t) = z(t) - profile(d(t)) is
// concave where the segment lies under the cutter, so a golden-section
// search finds its maximum.
bool EdgeContact(const MeshPoint& a, const MeshPoint& b, const ReferenceCutter& c, double x, double y, double* tip) {
  const double rad = c.D / 2;
  const double ex = b.x - a.x, ey = b.y - a.y, h2 = ex * ex + ey * ey;
  // A vertical edge is a point in plan, and its upper end is covered by the vertex check in
  // ReferenceDropTriangle.
  if (h2 == 0.0) return false;
  const double ax = a.x - x, ay = a.y - y;
  const double u = (ax * ex + ay * ey) / h2;
  // Solves for the parameters where the edge crosses the cutter's circle in plan, -u plus or minus
  // the root of disc. A negative value means that the whole line passes outside.
  const double disc = u * u - (ax * ax + ay * ay - rad * rad) / h2;
  if (disc < 0.0) return false;
  double lo = std::fmax(-u - std::sqrt(disc), 0.0), hi = std::fmin(-u + std::sqrt(disc), 1.0);
  if (lo > hi) return false;
  auto F = [&](double t) {
    const MeshPoint p = Lerp(a, b, t);
    // Rounding at the ends of the interval can put the distance just over the radius, so it is
    // held there.
    const double d = std::fmin(PlanLength(p.x - x, p.y - y), rad);
    return p.z - ReferenceProfile(c, d);
  };
  const double g = (std::sqrt(5.0) - 1) / 2;
  double t1 = hi - g * (hi - lo), t2 = lo + g * (hi - lo), f1 = F(t1), f2 = F(t2);
  // Each step keeps one of the two inner points and evaluates F once, shrinking the interval to
  // 0.618 of its length. From a length of 1 about 63 steps reach 1e-13, so the limit of 90 is a
  // backstop.
  for (int i = 0; i < 90 && hi - lo > 1e-13; ++i) {
    if (f1 < f2) {
      lo = t1;
      t1 = t2;
      f1 = f2;
      t2 = lo + g * (hi - lo);
      f2 = F(t2);
    } else {
      hi = t2;
      t2 = t1;
      f2 = f1;
      t1 = hi - g * (hi - lo);
      f1 = F(t1);
    }
  }
  *tip = std::fmax(f1, f2);
  return true;
}

}  // namespace

// Height of the cutter surface over the tip at distance d: zero on the flat, then the corner arc.
// For D = 10 and R = 2, d = 4 gives 2 - sqrt(4 - 1) = 0.268. With R = 0 the flat reaches the rim.
double ReferenceProfile(const ReferenceCutter& c, double d) {
  const double flat = c.D / 2 - c.R;
  if (d <= flat) return 0.0;
  const double e = d - flat;
  return c.R - std::sqrt(std::fmax(c.R * c.R - e * e, 0.0));
}

double ReferenceDropTriangle(const Triangle& t, const ReferenceCutter& c, double x, double y, bool* found) {
  double best = -1e300;
  *found = false;
  auto take = [&](double z) {
    if (z > best) best = z;
    *found = true;
  };
  const double rad = c.D / 2;
  // A triangle whose plan box lies beyond the radius cannot be touched.
  if (std::fmin(std::fmin(t.a.x, t.b.x), t.c.x) > x + rad || std::fmax(std::fmax(t.a.x, t.b.x), t.c.x) < x - rad ||
      std::fmin(std::fmin(t.a.y, t.b.y), t.c.y) > y + rad || std::fmax(std::fmax(t.a.y, t.b.y), t.c.y) < y - rad)
    return best;
  double z = 0.0;
  if (FaceContact(t, c, x, y, &z)) take(z);
  const MeshPoint v[3] = {t.a, t.b, t.c};
  for (int k = 0; k < 3; ++k) {
    if (EdgeContact(v[k], v[(k + 1) % 3], c, x, y, &z)) take(z);
    const double d = PlanLength(v[k].x - x, v[k].y - y);
    // The edge search evaluates F at inner points alone, so a maximum at a corner is taken here
    // exactly.
    if (d <= rad) take(v[k].z - ReferenceProfile(c, d));
  }
  return best;
}

double ReferenceDropZ(const Triangles& model, const ReferenceCutter& c, double x, double y, bool* found) {
  double best = -1e300;
  *found = false;
  for (const Triangle& t : model) {
    bool touched = false;
    const double z = ReferenceDropTriangle(t, c, x, y, &touched);
    if (touched && z > best) best = z, *found = true;
  }
  return best;
}

double ReferenceSurfaceZ(const Triangles& model, double x, double y, bool* found) {
  double best = -1e300;
  *found = false;
  for (const Triangle& t : model) {
    double z = 0.0;
    // Where surfaces overlap in plan, the highest one wins.
    if (Contains(t, x, y, &z) && z > best) {
      best = z;
      *found = true;
    }
  }
  return best;
}

}  // namespace zor::mesh::test
