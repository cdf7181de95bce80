/*
 * Decides whether a parameter point (u, v) lies in the trimmed region of a surface, and answers
 * related questions about trimming loops: direction, nesting, nearest point, joining a curve to a
 * loop, and a grid of inside samples. The containment tests rest on classify_uv, which gives 1
 * inside a loop, 0 on it and -1 outside. inside_loops applies it to a list whose first entry is
 * the outer border and whose others are holes. Handing classify_uv a surface adds a distance test
 * in space; null keeps the test in the parameter plane.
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

namespace zor::modelling {
namespace {

using namespace zor::model;

// An absolute bound, held against parameter differences, squared edge lengths and cross products
// alike; it does not scale with the surface's range.
constexpr double kEps = 1.1920928955078125e-7;

// Each half axis belongs to exactly one quadrant, so no direction is counted twice: (1, 0) gives
// 0, (0, 1) gives 1, (-1, 0) gives 2 and (0, -1) gives 3.
int quadrant(double dx, double dy) {
  if (dx > 0 && dy >= 0) return 0;
  if (dx <= 0 && dy > 0) return 1;
  if (dx < 0 && dy <= 0) return 2;
  return 3;
}

// The foot of (0, 0) on the edge from a to b (relative to the point):
// its parameter along the edge.
double foot_param(double ax, double ay, double bx, double by) {
  const double ex = bx - ax, ey = by - ay, ee = ex * ex + ey * ey;
  // An edge without length gives -1, which the callers' test for 0 <= t <= 1 rejects.
  return ee > 0 ? -(ex * ax + ey * ay) / ee : -1;
}

// Outside in the plane: on the loop when a foot on an edge lies within the
// tolerance of the point in space.
bool near_in_space(const SurfaceData* s, double u, double v, const Point3d* pts, int n, double tol) {
  // The foot is sought in the parameter plane; only its distance is measured in space. Both points
  // are clamped to the surface's range first.
  const Point3d x = uv_surface_point(s, u, v);
  double px = pts[n - 1].x - u, py = pts[n - 1].y - v;
  for (int i = 0; i < n; ++i) {
    const double dx = pts[i].x - u, dy = pts[i].y - v;
    const double ex = dx - px, ey = dy - py;
    if (std::fabs(ex) >= kEps || std::fabs(ey) >= kEps) {
      const double t = foot_param(px, py, dx, dy);
      if (t >= 0 && t <= 1) {
        const Point3d y = uv_surface_point(s, u + px + t * ex, v + py + t * ey);
        if (vec3_dot(x - y, x - y) <= tol * tol) return true;
      }
    }
    px = dx, py = dy;
  }
  return false;
}

}  // namespace

Point3d uv_surface_point(const SurfaceData* s, double u, double v) {
  Point3d p{0, 0, 0};
  GeomQuery(s, std::clamp(u, 0.0, s->u_range), std::clamp(v, 0.0, s->v_range), &p.x, nullptr, nullptr, nullptr,
            nullptr, nullptr);
  return p;
}

// Counts quarter turns of the loop as seen from the point. Starting at the last vertex closes the
// loop, and a repeated end point adds no turn. For the square 0.2 .. 0.8 and the point (0.5, 0.5)
// the quadrants run 2, 3, 0, 1, 2, which sums to 4, one full turn.
int classify_uv(const SurfaceData* s, double u, double v, const Point3d* pts, int n, double tol) {
  if (!pts || n < 1) return -1;
  double px = pts[n - 1].x - u, py = pts[n - 1].y - v;
  int pq = quadrant(px, py);
  int sum = 0;
  for (int i = 0; i < n; ++i) {
    const double dx = pts[i].x - u, dy = pts[i].y - v;
    if (std::fabs(dx) <= kEps && std::fabs(dy) <= kEps) return 0;
    const int q = quadrant(dx, dy);
    const int c = q - pq;
    // An edge that stays in one quadrant cannot pass through the point, so the foot is computed
    // only when the quadrant changes.
    if (c != 0) {
      const double t = foot_param(px, py, dx, dy);
      if (t >= 0 && t <= 1 && std::hypot(px + t * (dx - px), py + t * (dy - py)) <= kEps) return 0;
    }
    if (c == 1 || c == -1) {
      sum += c;
    } else if (c == 2 || c == -2) {
      // A jump of two quadrants does not tell which way the edge passes the point; the sign of the
      // cross product does. From (2, 1) to (-1, -2) it is -3, so the edge passes clockwise and
      // counts -2.
      const double cross = (dy - py) * px - (dx - px) * py;
      if (std::fabs(cross) <= kEps) return 0;
      sum += cross > 0 ? 2 : -2;
    } else if (c == 3 || c == -3) {
      // Quadrants 3 and 0 are neighbours, so a difference of -3 is one step forward and 3 one step
      // back.
      sum += c == -3 ? 1 : -1;
    }
    px = dx, py = dy, pq = q;
  }
  // Either direction of the loop counts as inside, since only a sum of zero turns is outside. The
  // test in space follows only for outside points.
  if (sum / 4 != 0) return 1;
  if (s && near_in_space(s, u, v, pts, n, tol)) return 0;
  return -1;
}

const CurveRecord* loop_record(const Obj3D* loop) {
  return loop && (loop->type & kTypeBits) == kTypePolyline ? static_cast<const CurveRecord*>(loop->data) : nullptr;
}

namespace {

int classify_loop(const SurfaceData* s, double u, double v, const Obj3D* loop) {
  const CurveRecord* c = loop_record(loop);
  return c ? classify_uv(s, u, v, c->points, c->count, global_tolerance()) : -1;
}

}  // namespace

// Without loops the whole surface is inside. Points on a border, outer or hole, count as inside
// and end the search. A loop that is no polyline classifies as outside: as the outer one it
// rejects each point, as a hole it is passed over.
int inside_loops(double u, double v, const EntListNode* loops, const SurfaceData* s) {
  if (!loops) return 1;
  const int outer = classify_loop(s, u, v, loops->entity);
  if (outer < 0) return 0;
  if (outer == 0) return 1;
  for (const EntListNode* n = loops->next; n; n = n->next) {
    const int r = classify_loop(s, u, v, n->entity);
    if (r > 0) return 0;
    if (r == 0) return 1;
  }
  return 1;
}

}  // namespace zor::modelling

using namespace zor::model;
using namespace zor::modelling;

extern "C" {

int ClassifyUVPoint(const SurfaceData* s, double u, double v, const Point3d* points, int count) {
  return classify_uv(s, u, v, points, count, global_tolerance());
}

int ClassifyUVPointPlain(double u, double v, const Point3d* points, int count) {
  return classify_uv(nullptr, u, v, points, count, 0);
}

int IsUVInsideTrim(double u, double v, const SurfaceData* s) { return s ? inside_loops(u, v, s->curves, nullptr) : 1; }
int IsUVInsideTrimTol(double u, double v, const SurfaceData* s) { return s ? inside_loops(u, v, s->curves, s) : 1; }
int IsUVInsideTrimForIsoLines(double u, double v, const SurfaceData* s) { return IsUVInsideTrim(u, v, s); }

// Gives the outer loop when the point is outside it, otherwise the first hole that contains the
// point. Null means that no loop excludes it; border points are not excluded.
Obj3D* LoopExcludingUV(double u, double v, const SurfaceData* s) {
  if (!s || !s->curves) return nullptr;
  auto classify = [&](const Obj3D* loop) {
    const CurveRecord* c = loop_record(loop);
    return c ? classify_uv(nullptr, u, v, c->points, c->count, 0) : -1;
  };
  if (classify(s->curves->entity) < 0) return s->curves->entity;
  for (EntListNode* n = s->curves->next; n; n = n->next)
    if (classify(n->entity) > 0) return n->entity;
  return nullptr;
}

// Sums the signed turns between successive edges, left turns negative: a counter-clockwise square
// gives four times -pi/2 and so -1, a clockwise one 1. The last point must repeat the first, as no
// closing edge is added. Loops too short or degenerate to judge give 1.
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
      // Collinear edges, including cosines that rounding pushes beyond acos's range, add no turn,
      // and the earlier edge stays the reference.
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
    // A sample on the border of b still counts as inside; one sample outside settles the answer.
    if (classify_uv(nullptr, p[0], p[1], cb->points, cb->count, 0) < 0) return 0;
  }
  return 1;
}

// Replaces *u and *v by the nearest point and returns its distance. They hold the query until the
// loop ends, so the best point is kept apart. The polyline is not closed here, and on a tie the
// earlier segment wins.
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

Obj3D* JoinCurveWithOuterLoop(Obj3D* curve, Obj3D* outer) {
  CurveRecord* c = CurveOf(curve);
  const CurveRecord* o = loop_record(outer);
  if (!c || c->count < 2 || !o || o->count < 2) return nullptr;
  const int n = o->count;
  Point3d a = c->points[0], b = c->points[c->count - 1];
  int ia = 0, ib = 0;
  NearestPointOnUVPolyline(&a.x, &a.y, n, o->points, &ia);
  NearestPointOnUVPolyline(&b.x, &b.y, n, o->points, &ib);
  {
    // The curve itself is changed: its ends are snapped onto the outer loop, under the lock just
    // for these writes.
    DisplayLock lock;
    c->points[0] = a;
    c->points[c->count - 1] = b;
  }
  std::vector<Point3d> pts(c->points, c->points + c->count);
  const Point3d start = o->points[ia];
  const bool b_before_a =
      ia == ib && std::hypot(b.x - start.x, b.y - start.y) < std::hypot(a.x - start.x, a.y - start.y);
  // The way back from b to a follows the loop's own direction. When a lies behind b it wraps past
  // the end: with 5 points, ia = 1 and ib = 2, it takes points 3, 4, then 1, then a. Point 0 is
  // left out because a closed loop repeats it as the last.
  if (ia <= ib && !b_before_a) {
    for (int k = ib + 1; k <= n - 1; ++k) pts.push_back(o->points[k]);
    ib = 0;
  }
  for (int k = ib + 1; k <= ia; ++k) pts.push_back(o->points[k]);
  pts.push_back(a);
  return Obj3D_PolylineFromPoints(&pts[0].x, static_cast<int>(pts.size()));
}

// Returns the node used, so a caller can go on with its next; a null list means the surface's
// first loop, so the caller must stop at the end itself. On success the caller owns the copied
// points.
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

// Marks sample (i, j) at index i * nv + j. Each column of constant u is cut where loop edges cross
// it, and one inside test per interval replaces one per sample. The caller owns the grid.
unsigned char* TrimOccupancyGrid(const SurfaceData* s, int nu, int nv) {
  constexpr double kTiny = 2.220446049250313e-16;
  if (!s || nu < 2 || nv < 2) return nullptr;
  auto* cells = static_cast<unsigned char*>(model_calloc(static_cast<size_t>(nu) * nv, 1));
  if (!cells) {
    error_message(201);
    return nullptr;
  }
  const double du = s->u_range / (nu - 1), dv = s->v_range / (nv - 1);
  std::vector<std::vector<double>> columns(nu, std::vector<double>{0.0});
  for (const EntListNode* l = s->curves; l; l = l->next) {
    const CurveRecord* c = loop_record(l->entity);
    for (int k = 0; c && k + 1 < c->count; ++k) {
      const Point3d p = c->points[k], q = c->points[k + 1];
      // An edge of constant u has no single crossing; the edges next to it supply its end points.
      if (std::fabs(q.x - p.x) < kTiny) continue;
      const double lo = std::min(p.x, q.x) - kTiny, hi = std::max(p.x, q.x) + kTiny;
      const int i0 = std::max(0, static_cast<int>(std::ceil(lo / du))), i1 = std::min(nu - 1, static_cast<int>(std::floor(hi / du)));
      for (int i = i0; i <= i1; ++i) {
        const double u = i * du, f = (u - p.x) / (q.x - p.x);
        columns[i].push_back(std::clamp(p.y + f * (q.y - p.y), 0.0, s->v_range));
      }
    }
  }
  for (int i = 0; i < nu; ++i) {
    std::vector<double>& col = columns[i];
    col.push_back(s->v_range);
    std::sort(col.begin(), col.end());
    for (size_t k = 0; k + 1 < col.size(); ++k) {
      const double va = col[k], vb = col[k + 1];
      // No loop crosses between neighbouring cuts, so the midpoint speaks for the whole interval.
      if (!IsUVInsideTrim(i * du, (va + vb) / 2, s)) continue;
      // Both ends are included: with dv = 0.1, the interval 0.25 .. 0.62 marks j = 3 to 6.
      const int j0 = std::max(0, static_cast<int>(std::ceil(va / dv))), j1 = std::min(nv - 1, static_cast<int>(std::floor(vb / dv)));
      for (int j = j0; j <= j1; ++j) cells[static_cast<size_t>(i) * nv + j] = 1;
    }
  }
  return cells;
}

}  // extern "C"
