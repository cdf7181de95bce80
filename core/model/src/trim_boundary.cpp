// Nearest boundary points of surfaces: loop sampling in the (u, v) plane,
// a Newton search along the nearest segment, and the boundary scans built
// on it.
#include "model/trim_boundary.h"

#include <algorithm>
#include <cmath>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "closest_point_common.h"

using namespace zor::model;

namespace {

constexpr double kTiny = 1e-13;
constexpr int kMaxMoves = 6;

bool degenerate(const Point3d& a, const Point3d& b) {
  return std::fabs(b.x - a.x) < kTiny && std::fabs(b.y - a.y) < kTiny;
}

double uv_length(const Point3d* p, int n) {
  double length = 0;
  for (int i = 0; i + 1 < n; ++i)
    if (!degenerate(p[i], p[i + 1])) length += std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
  return length;
}

// The point `offset` along the segment from a to b, split between u and v
// by the segment's slope.
Point3d along(const Point3d& a, const Point3d& b, double offset) {
  // Dividing by the longer side keeps the slope within 1. A degenerate segment would give 0 / 0,
  // so the caller must leave it out. For du = 3, dv = 4 and offset 5: r = 0.75, pv = 5 / 1.25 = 4
  // and pu = 3.
  const double du = b.x - a.x, dv = b.y - a.y;
  double pu, pv;
  if (std::fabs(du) <= std::fabs(dv)) {
    const double r = du / dv;
    pv = offset / std::sqrt(r * r + 1);
    pu = pv * std::fabs(r);
  } else {
    const double r = dv / du;
    pu = offset / std::sqrt(r * r + 1);
    pv = pu * std::fabs(r);
  }
  return {a.x + std::copysign(pu, du), a.y + std::copysign(pv, dv), 0};
}

// Walks the polyline taking a sample every h of (u, v) length, the length
// past the last sample carried across vertices; degenerate segments are
// skipped. visit(segment, point) returns false to stop the walk (the walk
// then returns false); empty(segment) hears of a segment without samples.
template <typename Visit, typename Empty>
bool walk_samples(const Point3d* p, int n, double h, Visit visit, Empty empty) {
  double carried = 0;
  for (int i = 0; i + 1 < n; ++i) {
    if (degenerate(p[i], p[i + 1])) continue;
    const double length = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    // With h = 1 and segments of 0.6 and 0.7, the first has floor(0.6) = 0 samples and carries
    // 0.6; the second has floor(1.3) = 1, placed 1 - 0.6 = 0.4 along it, and carries 0.3. kTiny
    // keeps a sample that falls on the segment's end from being lost to rounding.
    const int count = static_cast<int>(std::floor((carried + length + kTiny) / h));
    for (int j = 0; j < count; ++j)
      if (!visit(i, along(p[i], p[i + 1], h - carried + j * h))) return false;
    if (count == 0) empty(i);
    carried = carried + length - count * h;
  }
  return true;
}

struct UVPoint {
  double u = 0, v = 0, d = kNoneYet;
};

// One loop search: sampling, then the Newton stage on the segment of the
// best point, with up to six hops to a neighbouring segment.
class TrimLoopSearch {
 public:
  // Keeps pointers, not copies, so the surface and the points must outlive the search. The
  // tolerance is squared once here, and a later change does not reach it.
  TrimLoopSearch(const SurfaceData* s, const double P[3], const Point3d* pts, int n)
      : s_(s), p_(P3(P)), pts_(pts), n_(n), tol_sq_(global_tolerance() * global_tolerance()) {}

  int run(UVPoint* out) {
    if (scan_vertices() || sample_loop()) {
      *out = best_;
      return kLoopHit;
    }
    // A loop shorter than about 2.5e-11 in (u, v) is not sampled; its best vertex is still handed
    // out along with the bad code.
    if (short_loop_) {
      *out = best_;
      return kLoopBad;
    }
    if (esc_pressed()) return kLoopEsc;
    const double sampled = best_.d;
    const int status = refine();
    *out = best_;
    if (status == kLoopHit || status == kLoopConverged) return status;
    // A search that neither hit nor converged keeps its own code only if the squared distance
    // moved by at most twice the squared tolerance from the sampled one; otherwise the code is
    // kLoopBad. The best point is in out either way.
    return std::fabs(best_.d - sampled) <= 2 * tol_sq_ ? status : kLoopBad;
  }

 private:
  double dist2_at(double u, double v) const {
    const Point3d q = uv_surface_point(s_, u, v);
    return vec3_dot(q - p_, q - p_);
  }
  // Takes (u, v) as the best when nearer by the margin; true on a hit.
  bool offer(double u, double v, double d, int segment) {
    if (d + kImprovement < best_.d) best_ = {u, v, d}, segment_ = segment;
    return d < tol_sq_;
  }

  bool scan_vertices() {
    for (int i = 0; i < n_; ++i)
      if (offer(pts_[i].x, pts_[i].y, dist2_at(pts_[i].x, pts_[i].y), i)) return true;
    return false;
  }

  bool sample_loop() {
    const double length = uv_length(pts_, n_);
    if (0.004 * length < kTiny) {
      short_loop_ = true;
      return false;
    }
    // Gives about 250 samples per loop; the kTiny taken off keeps the last one from falling past
    // the loop's end.
    const double h = 0.004 * length - kTiny;
    return !walk_samples(
        pts_, n_, h, [&](int i, const Point3d& x) { return !offer(x.x, x.y, dist2_at(x.x, x.y), i); },
        [](int) {});
  }

  // Compared on the surface, not in (u, v), so ends with different parameters that meet in space,
  // as at a seam, close the loop.
  bool closed() const { return dist2_3d(pts_[0], pts_[n_ - 1]) < tol_sq_; }
  double dist2_3d(const Point3d& a, const Point3d& b) const {
    const Point3d qa = uv_surface_point(s_, a.x, a.y), qb = uv_surface_point(s_, b.x, b.y);
    return vec3_dot(qa - qb, qa - qb);
  }

  // The Newton stage over at most seven segment runs; the final status.
  int refine() {
    int a = std::min(segment_, n_ - 2);
    const bool is_closed = closed();
    int status = kLoopNotConverged;
    for (int moves = 0;; ++moves) {
      bool stuck_start = false, stuck_end = false;
      status = run_segment(a, &stuck_start, &stuck_end);
      // Only a run stuck at exactly one end gives a direction to hop in; on a segment so short
      // that both ends count as stuck there is none.
      if (status != kLoopNotConverged || stuck_start == stuck_end || moves == kMaxMoves) return status;
      const int step = stuck_start ? -1 : 1;
      if (!next_segment(&a, step, is_closed)) return status;
    }
  }

  // Moves to the neighbouring non-degenerate segment; false off an open
  // loop's end.
  bool next_segment(int* a, int step, bool is_closed) const {
    for (int tries = 0; tries < n_; ++tries) {
      *a += step;
      if (*a < 0 || *a > n_ - 2) {
        if (!is_closed) return false;
        *a = *a < 0 ? n_ - 2 : 0;
      }
      if (!degenerate(pts_[*a], pts_[*a + 1])) return true;
    }
    return false;
  }

  // Surface derivatives along and across the segment's parameter x.
  struct Along {
    Point3d q, sx, sy, sxx, syy, sxy;
  };
  Along eval_along(double u, double v, bool by_v, bool second) const {
    Point3d q, su, sv, suu, svv, suv;
    GeomQuery(s_, std::clamp(u, 0.0, s_->u_range), std::clamp(v, 0.0, s_->v_range), &q.x, &su.x, &sv.x,
              second ? &suu.x : nullptr, &svv.x, &suv.x);
    if (by_v) return {q, sv, su, second ? svv : Point3d{}, second ? suu : Point3d{}, second ? suv : Point3d{}};
    return {q, su, sv, second ? suu : Point3d{}, second ? svv : Point3d{}, second ? suv : Point3d{}};
  }

  int run_segment(int a, bool* stuck_start, bool* stuck_end);

  const SurfaceData* s_;
  Point3d p_;
  const Point3d* pts_;
  int n_;
  double tol_sq_;
  UVPoint best_;
  int segment_ = 0;
  bool short_loop_ = false;
};

int TrimLoopSearch::run_segment(int a, bool* stuck_start, bool* stuck_end) {
  const Point3d pa = pts_[a], pb = pts_[a + 1];
  const double du = pb.x - pa.x, dv = pb.y - pa.y;
  // x runs along the longer coordinate; the other one is y = k x + c.
  const bool by_v = std::fabs(du) <= std::fabs(dv);
  const double k = by_v ? (dv != 0 ? du / dv : 0) : dv / du;
  const double c = by_v ? pa.x - k * pa.y : pa.y - k * pa.x;
  const double lo = by_v ? std::min(pa.y, pb.y) : std::min(pa.x, pb.x);
  const double hi = by_v ? std::max(pa.y, pb.y) : std::max(pa.x, pb.x);
  auto uv = [&](double x) { return by_v ? Point3d{k * x + c, x, 0} : Point3d{x, k * x + c, 0}; };
  const Point3d A = uv_surface_point(s_, pa.x, pa.y), B = uv_surface_point(s_, pb.x, pb.y);
  double x = std::clamp(by_v ? best_.v : best_.u, lo, hi);
  int stall_a = 0, stall_b = 0;
  for (int iteration = 1; iteration < 50; ++iteration) {
    const Point3d w = uv(x);
    const Along e = eval_along(w.x, w.y, by_v, true);
    const Point3d D = e.q - p_;
    const double d = vec3_dot(D, D);
    if (d + kImprovement < best_.d) {
      best_ = {w.x, w.y, d};
      if (d < tol_sq_) return kLoopHit;
    }
    // With y = k x + c the chain rule gives S' = sx + k sy, and further down S'' = sxx + 2k sxy +
    // k² syy. f1 and f2 are the first two derivatives of half the squared distance, so the Newton
    // step -f1 / f2 seeks its stationary point.
    const Point3d T = e.sx + k * e.sy;
    const double f1 = vec3_dot(T, D);
    double g = 0;
    if (std::fabs(f1) >= kTiny) {
      // The fallback step: opposite in sign to f1, hence toward smaller distance, and at least 1
      // in size until the room below cuts it down.
      g = -d / f1;
      if (std::fabs(g) < 1) g = g < 0 ? -1 : 1;
    }
    // f1² / |T|² is the squared component of D along the curve, so this accepts once that
    // component is below 1e-5.
    if (f1 * f1 / std::max(vec3_dot(T, T), kTiny) < 1e-10) return kLoopConverged;
    const double f2 = vec3_dot(e.sxx + (2 * k) * e.sxy + (k * k) * e.syy, D) + vec3_dot(T, T);
    if (std::fabs(f2) < kTiny) return kLoopFlat;
    double step = -f1 / f2, judge = f1 * f1;
    // A negative f2 sends Newton toward a maximum. With f1 = 2, f2 = -4 and d = 6 its step is 0.5
    // but g is -3, so g is taken and the trials are judged by squared distance instead of by the
    // squared derivative.
    const bool newton = !((step < 0 && g > 0) || (step > 0 && g < 0)) || std::fabs(g) <= kTiny;
    if (!newton) step = g, judge = d;
    // An end counts as sticking after three iterations in a row within 1e-5 of it on the surface,
    // so a single approach can still turn back.
    stall_a = vec3_dot(e.q - A, e.q - A) < 1e-10 ? stall_a + 1 : 0;
    stall_b = vec3_dot(e.q - B, e.q - B) < 1e-10 ? stall_b + 1 : 0;
    *stuck_start = stall_a >= 3, *stuck_end = stall_b >= 3;
    if (*stuck_start || *stuck_end) return kLoopNotConverged;
    const double room = std::min(step <= 0 ? x - lo : hi - x, 0.2);
    double f = 1;
    // A step longer than the room first tries half the room: room 0.1 and step 0.4 give f = 0.125,
    // a move of 0.05. Each further trial halves the move, and x takes the twelfth even if none
    // passed.
    if (std::fabs(step) > kTiny && std::fabs(step) > room) f = std::fabs(room / step) * 0.5;
    double trial = x;
    for (int t = 0; t < 12; ++t) {
      trial = std::clamp(x + f * step, lo, hi);
      const Point3d wt = uv(trial);
      const Along et = eval_along(wt.x, wt.y, by_v, false);
      const Point3d Dt = et.q - p_;
      const double value = newton ? std::pow(vec3_dot(et.sx + k * et.sy, Dt), 2) : vec3_dot(Dt, Dt);
      f *= 0.5;
      if (value <= judge) break;
    }
    x = trial;
  }
  return kLoopNotConverged;
}

void write(const UVPoint& r, double* u, double* v, double* dSq) {
  *u = r.u;
  *v = r.v;
  *dSq = r.d;
}

// The loop search with the tolerance raised for its length; `out` is
// written exactly when the code says a point was found.
int search_loop(const SurfaceData* s, const double P[3], const Point3d* pts, int n, UVPoint* out, bool* wrote) {
  // Must come before the search object, whose constructor reads global_tolerance().
  const RaisedTolerance tolerance;
  *wrote = false;
  if (!s || !P || !pts || n < 2) return kLoopBad;
  TrimLoopSearch search(s, P, pts, n);
  const int code = search.run(out);
  *wrote = code != kLoopEsc;
  return code;
}

}  // namespace

extern "C" {

int NearestPointOnTrimLoop(const SurfaceData* s, const double P[3], const Point3d* points, int count, double* u,
                           double* v, double* dSq) {
  UVPoint r;
  bool wrote = false;
  const int code = search_loop(s, P, points, count, &r, &wrote);
  if (wrote) write(r, u, v, dSq);
  return code;
}

int NearestPointOnDomainEdge(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq) {
  if (!s) return kLoopBad;
  const double ue = s->u_range, ve = s->v_range;
  const Point3d edge[5] = {{0, 0, 0}, {0, ve, 0}, {ue, ve, 0}, {ue, 0, 0}, {0, 0, 0}};
  return NearestPointOnTrimLoop(s, P, edge, 5, u, v, dSq);
}

int NearestPointOnOuterBoundary(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq) {
  if (s && s->curves) {
    // The first list entry serves as the outer loop. Without a record for it, the null points lead
    // to kLoopBad and the outputs stay untouched.
    const CurveRecord* outer = loop_record(s->curves->entity);
    return NearestPointOnTrimLoop(s, P, outer ? outer->points : nullptr, outer ? outer->count : 0, u, v, dSq);
  }
  return NearestPointOnDomainEdge(s, P, u, v, dSq);
}

int NearestOuterBoundaryPointUV(const SurfaceData* s, double* u, double* v, double* dSq) {
  if (!s || !IsUVInsideTrimTol(*u, *v, s)) return 0;
  const Point3d p = uv_surface_point(s, *u, *v);
  return NearestPointOnOuterBoundary(s, &p.x, u, v, dSq);
}

void NearestPointOnSurfaceBoundary(const SurfaceData* s, const double P[3], double* u, double* v, double* dSq) {
  if (!s) return;
  const RaisedTolerance tolerance;
  if (!s->curves) {
    NearestPointOnDomainEdge(s, P, u, v, dSq);
    return;
  }
  UVPoint best;
  for (const EntListNode* node = s->curves; node; node = node->next) {
    const CurveRecord* loop = loop_record(node->entity);
    if (!loop || !loop->points) continue;
    UVPoint r;
    bool wrote = false;
    const int code = search_loop(s, P, loop->points, loop->count, &r, &wrote);
    // A code of 0 or less ends the scan at once, and a point written with it is taken without
    // comparing distances.
    if (code <= 0) {
      if (wrote) best = r;
      break;
    }
    if (r.d + kImprovement < best.d) best = r;
  }
  // When no loop gave a point, u and v keep the caller's values and dSq receives kNoneYet.
  if (best.d < kNoneYet) {
    *u = best.u;
    *v = best.v;
  }
  *dSq = best.d;
}

int ResampleLoopUV(const Point3d* points, int n, int m, double* step, Point3d** out, int* count, int flag) {
  if (!points || n < 2 || m < 2) return 0;
  const double length = uv_length(points, n);
  const double h = length / m;
  if (h < kTiny) return 0;
  auto* result = static_cast<Point3d*>(model_malloc(sizeof(Point3d) * static_cast<std::size_t>(n + 1 + m)));
  if (!result) return 0;
  const int room = n + 1 + m;
  int k = 0;
  // z holds the index of the point's segment plus kTiny, so truncating it yields the segment.
  result[k++] = {points[0].x, points[0].y, kTiny};
  walk_samples(
      points, n, h - kTiny,
      [&](int i, const Point3d& x) {
        if (k < room) result[k++] = {x.x, x.y, i + kTiny};
        return true;
      },
      [&](int i) {
        // With flag 0 a non-degenerate segment without a sample is represented by its midpoint,
        // except the first, on which the start point already lies.
        if (flag == 0 && i > 0 && k < room) {
          const Point3d& a = points[i];
          const Point3d& b = points[i + 1];
          result[k++] = {(a.x + b.x) / 2, (a.y + b.y) / 2, i + kTiny};
        }
      });
  *step = h;
  *out = result;
  *count = k;
  return 1;
}

}  // extern "C"
