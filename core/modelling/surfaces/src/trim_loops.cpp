/*
 * Works on loops as point lists in a surface's parameter plane, using x and y for the geometry. It
 * finds the sense a loop turns in, tests one loop against another, and joins an open curve with an
 * outer loop into a new closed one. The join rests on the nearest-point search, which gives both
 * where a curve end lands and the segment from which the walk round the loop starts or stops. That
 * walk needs the loop's last point to repeat its first.
 */
#include "modelling/trim_loops.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace {
constexpr double kEps = 1.1920928955078125e-7;
}  // namespace

using namespace zor::model;
using namespace zor::modelling;

extern "C" {

// Adds the signed turns between successive edges, right turns counting positive. With u to the
// right and v up, (0,0), (0,V), (U,V), (U,0), (0,0) makes four right turns, sums to 2 pi and gives
// 1; the reverse order gives -1. A loop without a usable edge also gives 1.
int LoopOrientation(Obj3D* loop) {
  const CurveRecord* c = loop_record(loop);
  if (!c || c->count < 2) return 1;
  const Point3d* p = c->points;
  const int n = c->count;
  auto edge = [&](int i) { return Point3d{p[i + 1].x - p[i].x, p[i + 1].y - p[i].y, 0}; };
  auto degenerate = [](const Point3d& e) { return std::fabs(e.x) <= kEps && std::fabs(e.y) <= kEps; };
  int first = 0;
  while (first < n - 1 && degenerate(edge(first))) ++first;
  if (first >= n - 1) return 1;
  Point3d a = edge(first);
  double sum = 0;
  // The following edges, then the first one again to close the turn.
  for (int j = first + 1; j <= n - 1; ++j) {
    const Point3d b = j < n - 1 ? edge(j) : edge(first);
    if (degenerate(b)) continue;
    const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    double angle = 0;
    if (la * lb > kEps) {
      const double cs = (a.x * b.x + a.y * b.y) / (la * lb);
      // Parallel edges add no turn, and leaving here keeps acos within its domain when rounding
      // carries the cosine past 1.
      if (cs <= -1 || cs >= 1) continue;
      angle = std::acos(cs);
      if (a.x * b.y - a.y * b.x > 0) angle = -angle;
    }
    sum += angle;
    a = b;
  }
  return sum < 0 ? -1 : 1;
}

int LoopOrientationIfOnSurface(Obj3D* entity) {
  return entity && (entity->type & kTypeOnSurface) ? LoopOrientation(entity) : 0;
}

int LoopInsideLoop(Obj3D* a, Obj3D* b) {
  const CurveRecord* cb = loop_record(b);
  if (!loop_record(a) || !cb) return 0;
  // The samples are classified in the parameter plane alone, so no
  // tolerance is involved and the global one is left alone.
  for (double t = 0; t < 1.0; t += 0.1) {
    double p[3];
    Obj3D_CurvePointAt(a, t, p);
    if (classify_uv(nullptr, p[0], p[1], cb->points, cb->count, 0) < 0) return 0;
  }
  return 1;
}

// Moves (*u, *v) onto the polyline and returns the distance moved. Only a strictly nearer point
// replaces the best, so a corner shared by two segments is reported with the earlier one.
double NearestPointOnUVPolyline(double* u, double* v, int count, const Point3d* points, int* segment) {
  if (count < 1) return 0;
  double bu = points[0].x, bv = points[0].y;
  double best = std::hypot(bu - *u, bv - *v);
  if (segment) *segment = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const double ax = points[i].x, ay = points[i].y;
    const double ex = points[i + 1].x - ax, ey = points[i + 1].y - ay, ee = ex * ex + ey * ey;
    const double t = ee < kEps ? 0 : ((*u - ax) * ex + (*v - ay) * ey) / ee;
    double qu, qv;
    if (ee < kEps || t <= 0)
      qu = ax, qv = ay;
    else if (t < 1)
      qu = ax + t * ex, qv = ay + t * ey;
    else
      qu = points[i + 1].x, qv = points[i + 1].y;
    const double d = std::hypot(qu - *u, qv - *v);
    if (d < best) {
      best = d, bu = qu, bv = qv;
      if (segment) *segment = i;
    }
  }
  *u = bu, *v = bv;
  return best;
}

// The result follows the curve from a to b, then the loop forward from b back to a. The curve's
// direction thus decides which part of the loop is kept, which is why open_cut reverses the curve
// to get the other side.
Obj3D* JoinCurveWithOuterLoop(Obj3D* curve, Obj3D* outer) {
  CurveRecord* c = CurveOf(curve);
  const CurveRecord* o = loop_record(outer);
  if (!c || c->count < 2 || !o || o->count < 2) return nullptr;
  const int n = o->count;
  Point3d a = c->points[0], b = c->points[c->count - 1];
  int ia = 0, ib = 0;
  NearestPointOnUVPolyline(&a.x, &a.y, n, o->points, &ia);
  NearestPointOnUVPolyline(&b.x, &b.y, n, o->points, &ib);
  // An end that lands on a corner of the loop, to within rounding, is the
  // corner: whether the curve stops a rounding short of it or on it, the
  // joined loop is the same, with the corner once.
  auto onto_corner = [&](Point3d& p, int i) {
    for (int k = i; k <= std::min(i + 1, n - 1); ++k)
      if (std::hypot(p.x - o->points[k].x, p.y - o->points[k].y) <= kEps) p = o->points[k];
  };
  onto_corner(a, ia);
  onto_corner(b, ib);
  {
    DisplayLock lock;
    c->points[0] = a;
    c->points[c->count - 1] = b;
  }
  std::vector<Point3d> pts(c->points, c->points + c->count);
  auto add = [&](const Point3d& p) {
    if (p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
  };
  const Point3d start = o->points[ia];
  const bool b_before_a =
      ia == ib && std::hypot(b.x - start.x, b.y - start.y) < std::hypot(a.x - start.x, a.y - start.y);
  // The walk from b passes the loop's end before reaching a. With five points, ia = 1 and ib = 3,
  // it adds point 4, restarts at point 1 because point 0 is the same place, and ends at a.
  if (ia <= ib && !b_before_a) {
    for (int k = ib + 1; k <= n - 1; ++k) add(o->points[k]);
    ib = 0;
  }
  for (int k = ib + 1; k <= ia; ++k) add(o->points[k]);
  add(a);
  return Obj3D_PolylineFromPoints(&pts[0].x, static_cast<int>(pts.size()));
}

// The copied points belong to the caller, while the returned node is still the list's own. On
// failure the result and *points are null and *count is 0.
EntListNode* CopyLoopPoints(const SurfaceData* s, EntListNode* list, Point3d** points, int* count) {
  *points = nullptr;
  *count = 0;
  EntListNode* node = list ? list : s ? s->curves : nullptr;
  const CurveRecord* c = node ? loop_record(node->entity) : nullptr;
  if (!c) return nullptr;
  auto* out = static_cast<Point3d*>(model_malloc(sizeof(Point3d) * c->count));
  if (!out) {
    error_message(201);
    return nullptr;
  }
  std::copy(c->points, c->points + c->count, out);
  *points = out;
  *count = c->count;
  return node;
}

}  // extern "C"
