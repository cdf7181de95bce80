// The inside test of trimmed surfaces: the winding of a loop round a
// parameter point, with the 3D closeness that puts points near a loop on
// it, and the occupancy grid of the kept region.
#include "model/trim_inside.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace zor::model {
namespace {

// Measured in parameter units, not in space.
constexpr double kEps = 1.1920928955078125e-7;

// The half-open tests give each half-axis to one quadrant: (1, 0) is 0, (0, 1) is 1, (-1, 0) is 2
// and (0, -1) is 3.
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
  // An edge of no length gives -1, which fails the callers' test for 0 to 1. For a = (-1, 1) and b
  // = (3, 1) the result is 4 / 16 = 0.25.
  return ee > 0 ? -(ex * ax + ey * ay) / ee : -1;
}

// Outside in the plane: on the loop when a foot on an edge lies within the
// tolerance of the point in space.
bool near_in_space(const SurfaceData* s, double u, double v, const Point3d* pts, int n, double tol) {
  const Point3d x = uv_surface_point(s, u, v);
  // Starting from the last point makes the closing edge the first one tested.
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

// Parameters beyond the domain are evaluated at its border.
Point3d uv_surface_point(const SurfaceData* s, double u, double v) {
  Point3d p{0, 0, 0};
  GeomQuery(s, std::clamp(u, 0.0, s->u_range), std::clamp(v, 0.0, s->v_range), &p.x, nullptr, nullptr, nullptr,
            nullptr, nullptr);
  return p;
}

// Returns 1 inside, 0 on the loop and -1 outside, from the signed quarter turns the edges make
// round the point. Corners in quadrants 0, 1, 2, 3 add 1 + 1 + 1 + 1 = 4.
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
    // An edge through the point has its ends in different quadrants, so an edge within one
    // quadrant needs no foot test.
    if (c != 0) {
      const double t = foot_param(px, py, dx, dy);
      if (t >= 0 && t <= 1 && std::hypot(px + t * (dx - px), py + t * (dy - py)) <= kEps) return 0;
    }
    if (c == 1 || c == -1) {
      sum += c;
    } else if (c == 2 || c == -2) {
      // A move to the opposite quadrant can pass on either side of the point, and the cross
      // product of the ends tells which. From (2, 1) to (-1, -2) it is -3, clockwise, so -2.
      const double cross = (dy - py) * px - (dx - px) * py;
      if (std::fabs(cross) <= kEps) return 0;
      sum += cross > 0 ? 2 : -2;
    } else if (c == 3 || c == -3) {
      // Quadrants 3 and 0 are neighbours, so -3 is one quarter turn forward.
      sum += c == -3 ? 1 : -1;
    }
    px = dx, py = dy, pq = q;
  }
  // A full turn of either sign counts, so the loop's direction does not matter. Closeness in space
  // can only turn outside into on; it never changes an inside result.
  if (sum / 4 != 0) return 1;
  if (s && near_in_space(s, u, v, pts, n, tol)) return 0;
  return -1;
}

const CurveRecord* loop_record(const Obj3D* loop) {
  return loop && (loop->type & kTypeBits) == kTypePolyline ? static_cast<const CurveRecord*>(loop->data) : nullptr;
}

namespace {

// The classification against a loop entity (none: outside); without a
// surface in the parameter plane alone.
int classify_loop(const SurfaceData* s, double u, double v, const Obj3D* loop) {
  const CurveRecord* c = loop_record(loop);
  return c ? classify_uv(s, u, v, c->points, c->count, s ? global_tolerance() : 0) : -1;
}

}  // namespace

// The first entity is the outer boundary and the others are holes. A point on a loop is kept, and
// the first loop it lies on settles the answer without testing the rest.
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

}  // namespace zor::model

using namespace zor::model;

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

// Returns the outer loop when the point is outside it, else the first hole strictly containing it,
// else null.
Obj3D* LoopExcludingUV(double u, double v, const SurfaceData* s) {
  if (!s || !s->curves) return nullptr;
  // In the parameter plane alone.
  if (classify_loop(nullptr, u, v, s->curves->entity) < 0) return s->curves->entity;
  for (EntListNode* n = s->curves->next; n; n = n->next)
    if (classify_loop(nullptr, u, v, n->entity) > 0) return n->entity;
  return nullptr;
}

// Cell i * nv + j is 1 when the grid point (i * du, j * dv) is kept. The caller frees the array
// with model_free.
unsigned char* TrimOccupancyGrid(const SurfaceData* s, int nu, int nv) {
  constexpr double kTiny = 2.220446049250313e-16;
  if (!s || nu < 2 || nv < 2) return nullptr;
  auto* cells = static_cast<unsigned char*>(model_calloc(static_cast<size_t>(nu) * nv, 1));
  if (!cells) {
    error_message(201);
    return nullptr;
  }
  const double du = s->u_range / (nu - 1), dv = s->v_range / (nv - 1);
  // Each column of constant u collects the v values where loops cross it, with both domain ends.
  // Between sorted neighbours no loop crosses, so one test at the middle decides the whole
  // interval.
  std::vector<std::vector<double>> columns(nu, std::vector<double>{0.0});
  for (const EntListNode* l = s->curves; l; l = l->next) {
    const CurveRecord* c = loop_record(l->entity);
    for (int k = 0; c && k + 1 < c->count; ++k) {
      const Point3d p = c->points[k], q = c->points[k + 1];
      // An edge of constant u has no single crossing and would divide by zero below.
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
      if (!IsUVInsideTrim(i * du, (va + vb) / 2, s)) continue;
      // Both ends are included. With dv = 0.5 the interval 0.6 to 1.7 marks j = 2 and 3.
      const int j0 = std::max(0, static_cast<int>(std::ceil(va / dv))), j1 = std::min(nv - 1, static_cast<int>(std::floor(vb / dv)));
      for (int j = j0; j <= j1; ++j) cells[static_cast<size_t>(i) * nv + j] = 1;
    }
  }
  return cells;
}

}  // extern "C"
