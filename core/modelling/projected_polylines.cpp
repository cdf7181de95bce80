// Curves mapped onto a surface vertex by vertex, and the projection
// command's entity-level entry.
#include "modelling/projected_polylines.h"

#include <cmath>
#include <vector>

#include "kernel/giassert.h"
#include "kernel/uicurfit.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "modelling/trim_polyline.h"

using namespace zor::model;

namespace {

constexpr const char* gi_assert_unit = "PROJCRV";
constexpr uint32_t kCurveTypes = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
// A step in the parameter plane longer than this share of the range is a
// crossing of the seam of a closed surface.
constexpr double kSeamJump = 0.3;

// The vertices of the curve: a line's or polyline's own points, a chain's
// points, a spline's polyline within the global tolerance.
std::vector<Point3d> curve_vertices(Obj3D* curve) {
  Obj3D* temporary = nullptr;
  if (curve->type & kTypeSpline)
    temporary = giFitSplineWithPolyline(curve, global_tolerance());
  else if (curve->type & kTypeChain)
    temporary = Obj3D_ChainToPolyline(curve);
  const CurveRecord* c = CurveOf(temporary ? temporary : curve);
  std::vector<Point3d> points;
  if (c && c->points) points.assign(c->points, c->points + c->count);
  if (temporary) Obj3D_Delete(temporary);
  return points;
}

// The nearest point from the previous parameters, again from a full search
// when that fails; a failure twice keeps the parameters of the last try.
void project_vertex(const SurfaceData* s, const Point3d& P, double* u, double* v) {
  if (ProjectPointToSurfaceEx(s, &P.x, u, v, kStartGiven, 0) == kProjFound) return;
  ProjectPointToSurfaceEx(s, &P.x, u, v, kStartNearest, 0);
}

// The last index whose parameter point jumps from its predecessor by more
// than the seam share of a range, or 0.
size_t seam_jump(const SurfaceData* s, const std::vector<Point3d>& uv) {
  size_t J = 0;
  for (size_t i = 1; i < uv.size(); ++i)
    if (std::fabs(uv[i].x - uv[i - 1].x) > kSeamJump * s->u_range ||
        std::fabs(uv[i].y - uv[i - 1].y) > kSeamJump * s->v_range)
      J = i;
  return J;
}

Obj3D* polyline_entity(const std::vector<Point3d>& points) {
  Obj3D* e = Obj3D_PolylineFromPoints(&points[0].x, static_cast<int>(points.size()));
  if (e) {
    DisplayLock lock;
    Obj3D_SetType(e, kTypePolyline);
  }
  return e;
}

}  // namespace

extern "C" {

Obj3D* giProjectCurves(const SurfaceData* s, Obj3D* curve, Obj3D** uv_out) {
  if (!s || !curve) return nullptr;
  const std::vector<Point3d> P = curve_vertices(curve);
  if (P.empty()) return nullptr;
  std::vector<Point3d> xyz, uv;
  double u = 0, v = 0;
  ProjectPointToSurfaceEx(s, &P[0].x, &u, &v, kStartNearest, 0);
  for (const Point3d& p : P) {
    project_vertex(s, p, &u, &v);
    Point3d S{0, 0, 0};
    GeomQuery(s, u, v, &S.x, nullptr, nullptr, nullptr, nullptr, nullptr);
    xyz.push_back(S);
    uv.push_back({u, v, 0});
  }
  if (xyz.size() < 2) return nullptr;
  const Point3d &first = P.front(), &last = P.back();
  const bool closed = first.x == last.x && first.y == last.y && first.z == last.z;
  if (closed) {
    xyz.back() = xyz.front();
    uv.back() = uv.front();
    // A closed curve's parameter polyline starts after its seam crossing so
    // that it reads as one loop of the parameter plane. The closing point
    // is a copy of the first: the loop of the others is rotated and closed
    // again, so that the rotation neither repeats a point nor opens it.
    if (const size_t J = seam_jump(s, uv); J > 0 && J + 1 < uv.size()) {
      std::vector<Point3d> rotated(uv.begin() + J, uv.end() - 1);
      rotated.insert(rotated.end(), uv.begin(), uv.begin() + J + 1);
      uv.swap(rotated);
    }
  }
  Obj3D* result = polyline_entity(xyz);
  if (result && uv_out) *uv_out = polyline_entity(uv);
  return result;
}

EntListNode* giProjectCurveEntity(Obj3D* surface, Obj3D* curve) {
  if (!surface || !(surface->type & kTypeSurface)) {
    GI_FAIL("not a surf");
    return nullptr;
  }
  if (!curve || !(curve->type & kCurveTypes)) {
    GI_FAIL("not a curve");
    return nullptr;
  }
  const SurfaceData* s = SurfaceOf(surface);
  EntListNode* result = nullptr;
  if (surface->type & kTypeTrimmed) {
    Obj3D* uv = nullptr;
    Obj3D* xyz = giProjectCurves(s, curve, &uv);
    if (xyz && uv) result = TrimPolylineBySurfaceEntity(surface, uv, xyz, nullptr);
    if (xyz) Obj3D_Delete(xyz);
    if (uv) Obj3D_Delete(uv);
  } else if (Obj3D* xyz = giProjectCurves(s, curve, nullptr)) {
    EntList_Prepend(&result, xyz);
  }
  return result;
}

}  // extern "C"
