// Thinning of a projected polyline: a chord replaces the points it passes
// within tolerance in space and in the parameter plane, as long as the
// surface between its ends stays near it too.
#include <algorithm>

#include "kernel/giassert.h"
#include "kernel/xform3.h"
#include "model/surface_eval.h"
#include "modelling/polyline_projection.h"

namespace zor::modelling {
namespace {

// Walks the polyline greedily: from the last kept point the chord is stretched one point at a time
// until chord_good first refuses, and the last accepted point is kept and becomes the next start.
// The caller's polyline is replaced only when at least one point was dropped.
constexpr const char* gi_assert_unit = "PROJCRV";
constexpr double kEps = 1.1920928955078125e-7;

Vector3 at(const Point3d& p) { return Vector3(p.x, p.y, p.z); }

bool chord_good(const SurfaceData* s, const ProjectedPolyline& p, int a, int j, double tol, double tol_uv) {
  if (j == a + 1) return true;
  const Vector3 A = at(p.points[a]), D = at(p.points[j]) - A;
  const Vector3 AUV(p.u[a], p.v[a], 0), DUV = Vector3(p.u[j], p.v[j], 0) - AUV;
  const double dl = D.length(), duv = DUV.length();
  for (int k = a + 1; k < j; ++k) {
    // A chord of almost no length gives no direction to measure from, so each test is skipped when
    // its own length is at most kEps.
    if (dl > kEps && DistPointLine(A, D, at(p.points[k])) > tol) return false;
    if (duv > kEps && DistPointLine(AUV, DUV, Vector3(p.u[k], p.v[k], 0)) > tol_uv) return false;
  }
  if (dl > kEps) {
    double M[3];
    // The surface at the middle parameters shows a bulge that the polyline's own points miss; it
    // may lie up to five times tol off.
    GeomQuery(s, (p.u[a] + p.u[j]) / 2, (p.v[a] + p.v[j]) / 2, M, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (DistPointLine(A, D, Vector3(M)) > 5 * tol) return false;
  }
  return true;
}

}  // namespace

void SimplifyProjection(const SurfaceData* s, ProjectedPolyline& p, double tol, double tol_uv) {
  const int count = p.count();
  if (count < 3) return;
  ProjectedPolyline kept;
  auto keep = [&](int i) {
    kept.points.push_back(p.points[i]);
    kept.u.push_back(p.u[i]);
    kept.v.push_back(p.v[i]);
  };
  keep(0);
  for (int a = 0; a < count - 1;) {
    int j = a + 1;
    while (j < count && chord_good(s, p, a, j, tol, tol_uv)) ++j;
    // The loop stops one past the last good end: if 0 to 3 passes and 0 to 4 fails, j goes from 4
    // back to 3.
    j = std::min(j - 1, count - 1);
    if (j <= a) break;
    keep(j);
    a = j;
  }
  const Point3d &e = kept.points.back(), &l = p.points.back();
  GI_CHECK(e.x == l.x && e.y == l.y && e.z == l.z, "end missed");
  if (kept.count() < count) p = std::move(kept);
}

}  // namespace zor::modelling
