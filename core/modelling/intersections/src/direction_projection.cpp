// Projection of a curve onto a surface or shell along a direction, through
// a band of ruled surfaces swept along it.
#include "modelling/direction_projection.h"

#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/spline_nearest.h"
#include "model/vec3.h"
#include "modelling/surface_intersection.h"
#include "toolpath/stock_shapes.h"

using namespace zor::model;

namespace {

constexpr int kErrZeroVector = 402;
constexpr double kCornerLimit = 3.041592653589793;  // pi - 0.1

// The point moved along the unit normal onto the plane.
Point3d onto_plane(const Point3d& P, const Point3d& n, const Point3d& A) { return P + vec3_dot(A - P, n) * n; }

void translate(Obj3D* e, const Point3d& by) {
  CurveRecord* c = CurveOf(e);
  if (!c) return;
  for (int i = 0; i < c->count; ++i) c->points[i] += by;
  Obj3D_UpdateExtent(e);
}

// The band's ruled surface over one piece, d on either side of it.
// The images run the way the curve does: the ends of each (its first two
// points for a closed image) are placed along the curve laid in the plane,
// and an image placed backwards is reversed. The intersection gives its
// curves either way round.
void follow_curve(EntListNode* images, const CurveRecord* flat, const Point3d& C, const Point3d& e) {
  const int spans = span_count(flat);
  if (spans < 1) return;
  // A point of an image, moved along the direction into the curve's plane
  // (through C, normal e), and the curve's parameter nearest to it there.
  auto place = [&](const Point3d& p) {
    const Point3d q = p - vec3_dot(p - C, e) * e;
    double d2 = 0, t = 0;
    NearestPointOnSpline(&q.x, flat, 0, spans, &d2, &t);
    return t;
  };
  for (EntListNode* n = images; n; n = n->next) {
    CurveRecord* c = CurveOf(n->entity);
    if (!c || c->count < 2) continue;
    const Point3d first = c->points[0], last = c->points[c->count - 1];
    const bool closed = len(first - last) <= zor::model::global_tolerance();
    const double a = place(first), b = place(closed ? c->points[1] : last);
    if (b < a) curve_reverse(c);
  }
}

Obj3D* band_face(Obj3D* piece, const Point3d& along) {
  Obj3D* a = Obj3D_CopyWithAttributes(piece);
  Obj3D* b = Obj3D_CopyWithAttributes(piece);
  Obj3D* face = nullptr;
  if (a && b) {
    translate(a, along);
    translate(b, -1.0 * along);
    face = zor::toolpath::ruled_surface_between(a, b);
  }
  if (a) Obj3D_Delete(a);
  if (b) Obj3D_Delete(b);
  return face;
}

}  // namespace

// The machining strategies reach the projection by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("ProjectCurveAlongDirection", reinterpret_cast<void*>(&ProjectCurveAlongDirection)), true);

extern "C" {

void ProjectPointToPlane(double out[3], const double n[3], const double A[3], const double P[3]) {
  Point3d u = P3(n);
  if (vec3_normalize(&u) < kZeroLength) {
    error_message(kErrZeroVector);
    put(out, P3(P));
    return;
  }
  put(out, onto_plane(P3(P), u, P3(A)));
}

Obj3D* ProjectEntityToPlane(Obj3D* entity, const double A[3], const double n[3]) {
  if (!entity || !entity->data) return nullptr;
  if (!(entity->type & (kTypePoint | kTypeSpline | kTypeLine | kTypePolyline))) return nullptr;
  Obj3D* copy = Obj3D_Copy(entity);
  if (!copy) return nullptr;
  {
    DisplayLock lock;
    if (PointNode* p = PointOf(copy)) {
      ProjectPointToPlane(&p->point.x, n, A, &p->point.x);
    } else if (CurveRecord* c = CurveOf(copy)) {
      for (int i = 0; i < c->count; ++i) ProjectPointToPlane(&c->points[i].x, n, A, &c->points[i].x);
    }
  }
  Obj3D_UpdateExtent(copy);
  return copy;
}

EntListNode* SplitSplineAtCorners(Obj3D* spline, double limit) {
  const CurveRecord* c = CurveOf(spline);
  EntListNode* list = nullptr;
  if (!c || c->count < 4) return nullptr;
  auto piece = [&](int from, int to) {
    std::vector<double> pts;
    for (int i = from; i <= to; ++i) pts.insert(pts.end(), {c->points[i].x, c->points[i].y, c->points[i].z});
    Obj3D* e = Obj3D_PolylineFromPoints(pts.data(), to - from + 1);
    if (!e) return;
    e->type = (e->type & ~uint32_t(kTypePolyline)) | kTypeSpline;
    Obj3D_UpdateExtent(e);
    EntList_Prepend(&list, e);
  };
  int start = 0;
  for (int k = 3; k + 3 < c->count; k += 3) {
    const Point3d back = c->points[k - 1] - c->points[k], ahead = c->points[k + 1] - c->points[k];
    if (vec3_angle(back, ahead) < limit) {
      piece(start, k);
      start = k;
    }
  }
  piece(start, c->count - 1);
  return list;
}

EntListNode* ProjectCurveAlongDirection(Obj3D* target, Obj3D* curve, const double dir[3]) {
  Point3d e = P3(dir);
  if (vec3_normalize(&e) < kZeroLength) {
    error_message(kErrZeroVector);
    return nullptr;
  }
  if (!target || !curve) return nullptr;
  double lo[3], hi[3];
  if (!Obj3D_GetExtent(target, lo, hi, 0)) return nullptr;
  const Point3d C = 0.5 * (P3(lo) + P3(hi));
  const double d = 1.2 * len(P3(hi) - C);
  Obj3D* copy = (curve->type & kTypeSpline) ? Obj3D_Copy(curve) : Obj3D_PolylineToSpline(curve);
  if (!copy) return nullptr;
  Obj3D* flat = ProjectEntityToPlane(copy, &C.x, &e.x);
  Obj3D_Delete(copy);
  if (!flat) return nullptr;
  EntListNode* pieces = SplitSplineAtCorners(flat, kCornerLimit);
  Obj3D* shell = Obj3D_CreateShell();
  EntListNode* result = nullptr;
  if (shell) {
    // A face that cannot be made ends the band; the faces made so far stay.
    for (EntListNode* n = pieces; n; n = n->next) {
      Obj3D* face = band_face(n->entity, d * e);
      if (!face || !Obj3D_ShellAddSurface(shell, face, 0)) {
        if (face) Obj3D_Delete(face);
        break;
      }
    }
    Obj3D_UpdateExtent(shell);
    if (ShellOf(shell)->count > 0) result = IntersectSurfaceEntities(shell, target);
    Obj3D_Delete(shell);
    follow_curve(result, CurveOf(flat), C, e);
  }
  for (EntListNode* n = pieces; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(&pieces);
  Obj3D_Delete(flat);
  return result;
}

}  // extern "C"
