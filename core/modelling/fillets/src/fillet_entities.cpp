// Small entity and point operations of the fillet engine and the
// point-to-chain distance tests.
#include "modelling/fillet_entities.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/arc_commands.h"
#include "toolpath/toolpath_display.h"

using namespace zor::model;

namespace zor::modelling {

void DeleteEntityRef(Obj3D** ref) {
  if (!*ref) return;
  Obj3D_Delete(*ref);
  *ref = nullptr;
}

Obj3D* ChainToPolylineInPlace(Obj3D** ref) {
  Obj3D* polyline = Obj3D_ChainToPolyline(*ref);
  Obj3D_Delete(*ref);
  *ref = polyline;
  return polyline;
}

Obj3D* CurveToChainInPlace(Obj3D** ref) {
  Obj3D* chain = Obj3D_CurveToChain(*ref);
  Obj3D_Delete(*ref);
  *ref = chain;
  return chain;
}

int CurvePointArray(Obj3D* entity, Point3d** points, int* count) {
  if (!entity || !(entity->type & (kTypeSpline | kTypePolyline))) return 0;
  const CurveRecord* c = CurveOf(entity);
  if (!c || !c->points) return 0;
  *points = c->points;
  *count = c->count;
  return 1;
}

Obj3D* JoinPolylinePair(Obj3D* a, Obj3D* b) {
  Point3d *pa, *pb;
  int na, nb;
  if (!CurvePointArray(a, &pa, &na) || !CurvePointArray(b, &pb, &nb) || na < 1 || nb < 1) return nullptr;
  std::vector<Point3d> joined(pa, pa + na);
  joined.insert(joined.end(), pb + 1, pb + nb);
  Obj3D* polyline = Obj3D_PolylineFromPoints(&joined[0].x, static_cast<int>(joined.size()));
  if (!polyline) return nullptr;
  Obj3D_Delete(a);
  Obj3D_Delete(b);
  return polyline;
}

Point3d PointFromCoords(double x, double y, double z) { return {x, y, z}; }

void CopyPoint(Point3d* to, const Point3d* from) { *to = *from; }

bool ArcControlPoints(const Point3d points[3], int spans, std::vector<Point3d>* ctrl) {
  // Worked on a copy: the caller's points stay where they are.
  Point3d p[3] = {points[0], points[1], points[2]};
  const Point3d N = vec3_cross(p[1] - p[0], p[2] - p[0]);
  if (len(N) < kZeroLength) return false;
  // The points are turned into a plane parallel to XY about N x z.
  Point3d axis = vec3_cross(N, {0, 0, 1});
  double degrees = 0;
  if (len(axis) > kZeroLength) {
    vec3_normalize(&axis);
    degrees = vec3_angle(N, {0, 0, 1}) * 57.29577951308232;
    for (Point3d& q : p) rotate_point_axis(&q.x, &q.y, &q.z, degrees, axis.x, axis.y, axis.z);
    // Whichever sense the rotation turns in, the turned points must share
    // their height; otherwise turn the other way.
    if (std::fabs(p[1].z - p[0].z) + std::fabs(p[2].z - p[0].z) > 1e-9 * (1 + len(p[1] - p[0]) + len(p[2] - p[0]))) {
      p[0] = points[0], p[1] = points[1], p[2] = points[2];
      degrees = -degrees;
      for (Point3d& q : p) rotate_point_axis(&q.x, &q.y, &q.z, degrees, axis.x, axis.y, axis.z);
    }
  }
  double centre[3], radius, start, step;
  int steps;
  if (!ArcThrough3Points(&p[0].x, &p[1].x, &p[2].x, centre, &radius, &start, &step, &steps)) return false;
  double X[40], Y[40];
  const int n = ArcToBezierSpans(centre[0], centre[1], p[0].x, p[0].y, step * steps, X, Y, spans);
  if (n < 1) return false;
  const size_t first = ctrl->size();
  ctrl->resize(first + 3 * n + 1);
  for (int i = 0; i <= 3 * n; ++i) {
    Point3d& c = (*ctrl)[first + i];
    c = {X[i], Y[i], p[0].z};
    if (degrees != 0) rotate_point_axis(&c.x, &c.y, &c.z, -degrees, axis.x, axis.y, axis.z);
  }
  return true;
}

Obj3D* SplineFromControlPoints(const Point3d* ctrl, int count) {
  Obj3D* curve = Obj3D_PolylineFromPoints(&ctrl[0].x, count);
  if (!curve) return nullptr;
  Obj3D_SetType(curve, kTypeSpline);
  Obj3D_UpdateExtent(curve);
  return curve;
}

Obj3D* ArcCurveThroughPoints(const Point3d points[3], int spans) {
  std::vector<Point3d> ctrl;
  if (!ArcControlPoints(points, spans, &ctrl)) return nullptr;
  return SplineFromControlPoints(ctrl.data(), static_cast<int>(ctrl.size()));
}

double PointChordDistance(Point3d A, Point3d B, Point3d P, double d) {
  const double a[3] = {A.x, A.y, A.z}, b[3] = {B.x, B.y, B.z}, p[3] = {P.x, P.y, P.z};
  for (int k = 0; k < 3; ++k) {
    if (a[k] > p[k] + d && b[k] > p[k] + d) return d;
    if (a[k] < p[k] - d && b[k] < p[k] - d) return d;
  }
  constexpr double kTiny = 1.1920928955078125e-7;
  const Point3d AB = B - A, AP = P - A;
  const double ab2 = vec3_dot(AB, AB);
  if (ab2 < kTiny) {
    const double pa2 = vec3_dot(AP, AP);
    return pa2 < d * d ? std::sqrt(pa2) : d;
  }
  const double along = vec3_dot(AP, AB);
  const double proj2 = along * along / ab2;
  // A point on the chord's line (a pick on the chain) may come out a
  // rounding below zero: it lies at distance 0, not at a root of a
  // negative number that would pass the segment over.
  double q = std::max(vec3_dot(AP, AP) - proj2, 0.0);
  if (q >= d * d) return d;
  if (along < 0 || proj2 < kTiny) q = vec3_dot(AP, AP);
  else if (proj2 > ab2 - kTiny) q = vec3_dot(P - B, P - B);
  return q < d * d ? std::sqrt(q) : d;
}

int PointNearChain(Point3d P, Obj3D* chain, double e) {
  const PointChain* c = ChainOf(chain);
  if (!c || !c->head) return 0;
  double limit = DBL_MAX;
  for (const PointNode* n = c->head; n && n->next; n = n->next) {
    limit = PointChordDistance(n->point, n->next->point, P, limit);
    if (limit < e) return 1;
  }
  return 0;
}

}  // namespace zor::modelling
