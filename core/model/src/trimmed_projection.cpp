// Projection onto a trimmed surface by a grid of starts: multi-start
// Newton, then the feet inside the region against the nearest points of
// the loops the other feet violate.
#include "model/trimmed_projection.h"

#include <algorithm>
#include <cmath>

#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/trim_boundary.h"
#include "model/trim_inside.h"
#include "model/vec3.h"
#include "work_array.h"
#include "closest_point_common.h"

using namespace zor::model;

namespace {

constexpr double kTiny = 1e-13;
// Points per direction, border included; starts come only from the 48 by 48 interior points.
constexpr int kGrid = 50;
constexpr int kMaxStarts = 7;
constexpr int kIterations = 49;

double tol_sq() { return global_tolerance() * global_tolerance(); }

struct Eval {
  Point3d q, su, sv, suu, svv, suv;
};
Eval eval(const SurfaceData* s, double u, double v, bool second) {
  Eval e{};
  GeomQuery(s, u, v, &e.q.x, &e.su.x, &e.sv.x, second ? &e.suu.x : nullptr, &e.svv.x, &e.suv.x);
  return e;
}

// Feet and points are parallel arrays. Each new pointer is stored at once and the capacity only
// after both have grown, so a failure halfway leaves the list usable at its old capacity.
bool push_foot(ProjectionFeet* f, double u, double v, double d, Point3d q) {
  if (f->count == f->capacity) {
    const int cap = f->capacity ? 2 * f->capacity : 8;
    auto* feet = static_cast<UVStart*>(model_realloc(f->feet, sizeof(UVStart) * cap));
    if (!feet) return false;
    f->feet = feet;
    auto* points = static_cast<Point3d*>(model_realloc(f->points, sizeof(Point3d) * cap));
    if (!points) return false;
    f->points = points;
    f->capacity = cap;
  }
  f->feet[f->count] = {u, v, d};
  f->points[f->count++] = q;
  return true;
}

enum class StartEnd { kHit, kConverged, kSingular, kExhausted };

// The Newton iteration of one start; (u, v, d) its last point.
StartEnd run_start(const SurfaceData* s, Point3d p, int trim_check, double* u, double* v, double* d, Point3d* q) {
  // A hit needs half the tolerance: for 0.01 the limit is 0.000025, a distance of 0.005.
  const double quarter = tol_sq() / 4;
  for (int it = 0; it < kIterations; ++it) {
    const Eval e = eval(s, *u, *v, true);
    const Point3d D = e.q - p;
    *d = vec3_dot(D, D), *q = e.q;
    // When checking, a hit outside the region does not end the iteration, which may still converge
    // to a foot for the later weighing.
    if (*d < quarter && (!trim_check || IsUVInsideTrimTol(*u, *v, s))) return StartEnd::kHit;
    const double g1 = vec3_dot(e.su, D), g2 = vec3_dot(e.sv, D);
    double a = vec3_dot(e.su, e.su), b = vec3_dot(e.sv, e.sv);
    // A vanishing derivative, as at a pole, must not divide by zero in the test below.
    if (a < kTiny) a = 1;
    if (b < kTiny) b = 1;
    // The sum measures how much of D lies along the two tangents; near zero, D is perpendicular to
    // the surface.
    if (g1 * g1 / a + g2 * g2 / b < 1e-8) return StartEnd::kConverged;
    // Downhill steps for each parameter alone. Their signs check the Newton step, and their sizes
    // replace it when it is rejected.
    const double su = std::fabs(g1) < kTiny ? 0 : -*d / g1, sv = std::fabs(g2) < kTiny ? 0 : -*d / g2;
    const double h11 = vec3_dot(e.suu, D) + a, h12 = vec3_dot(e.suv, D) + vec3_dot(e.su, e.sv);
    const double h22 = vec3_dot(e.svv, D) + vec3_dot(e.sv, e.sv), det = h11 * h22 - h12 * h12;
    if (std::fabs(det) < kTiny) return StartEnd::kSingular;
    // Cramer's rule for the 2 by 2 Newton system, whose right side is the negated gradient.
    double du = (h12 * g2 - h22 * g1) / det, dv = (h12 * g1 - h11 * g2) / det;
    double sa = h11 * h11 + h12 * h12, sb = h12 * h12 + h22 * h22;
    const double ia = 1 / (sa < kTiny ? quarter : sa), ib = 1 / (sb < kTiny ? quarter : sb);
    bool newton = true;
    double judge = ia * g1 * g1 + ib * g2 * g2;
    const auto opposite = [](double x, double y) { return (x < 0 && y > 0) || (x > 0 && y < 0); };
    // Newton also heads for maxima and saddles. If either component points uphill, the downhill
    // steps take over and trials are judged by squared distance instead of the scaled gradient.
    if ((du != 0 || dv != 0) && (opposite(du, su) || opposite(dv, sv))) {
      du = std::fabs(su) <= kTiny ? 0 : su, dv = std::fabs(sv) <= kTiny ? 0 : sv;
      newton = false, judge = *d;
    }
    // Room is the way to the domain border, at most 0.1. A longer step is cut to half the room:
    // with room 0.1 and du = 0.4, f is 0.125 and u moves by 0.05.
    const double room_u = std::min(du <= 0 ? *u : s->u_range - *u, 0.1);
    const double room_v = std::min(dv <= 0 ? *v : s->v_range - *v, 0.1);
    double f = 1;
    if (std::fabs(du) > room_u) f = std::fabs(room_u / du) * 0.5;
    if (f * std::fabs(dv) > room_v) f = std::fabs(room_v / dv) * 0.5;
    // On the border the room can be 0, and a zero factor would stop the other parameter from
    // moving too.
    if (f == 0) f = 1.1920928955078125e-07;
    double tu = *u, tv = *v;
    // The step is halved until the measure is no worse than before. After twelve trials the last
    // one is taken even if it is worse.
    for (int t = 0; t < 12; ++t) {
      tu = std::clamp(*u + f * du, 0.0, s->u_range), tv = std::clamp(*v + f * dv, 0.0, s->v_range);
      const Eval et = eval(s, tu, tv, false);
      const Point3d Dt = et.q - p;
      const double gu = vec3_dot(et.su, Dt), gv = vec3_dot(et.sv, Dt);
      const double value = newton ? ia * gu * gu + ib * gv * gv : vec3_dot(Dt, Dt);
      f *= 0.5;
      if (value <= judge) break;
    }
    *u = tu, *v = tv;
  }
  return StartEnd::kExhausted;
}

}  // namespace

extern "C" {

void FreeProjectionFeet(ProjectionFeet* feet) {
  model_free(feet->feet);
  model_free(feet->points);
  *feet = ProjectionFeet{};
}

// Returns 0 for a hit, 2 when some start converged, 1 when none did, -3 when none did and one was
// singular, and -1 when interrupted or out of memory. With 1 and -3 the outputs keep their values.
int ProjectPointMultiStart(const SurfaceData* s, const double P[3], double* u, double* v, int use_table, double* dSq,
                           const UVStart* table, int starts, int trim_check, ProjectionFeet* feet) {
  const Point3d p = P3(P);
  const int n = use_table ? starts : 1;
  int code = 1;
  UVStart best{0, 0, kNoneYet};
  for (int k = 0; k < n; ++k) {
    if (esc_pressed()) return -1;
    double su = use_table ? table[k].u : *u, sv = use_table ? table[k].v : *v, d = kNoneYet;
    Point3d q{0, 0, 0};
    const StartEnd end = run_start(s, p, trim_check, &su, &sv, &d, &q);
    if (end == StartEnd::kHit) {
      *u = su, *v = sv, *dSq = d;
      return 0;
    }
    if (end == StartEnd::kSingular && code != 2) code = -3;
    if (end != StartEnd::kConverged) continue;
    code = 2;
    // Feet are recorded without a region test; the caller sorts inside from outside.
    if (feet && !push_foot(feet, su, sv, d, q)) return -1;
    if (!use_table) {
      *u = su, *v = sv, *dSq = d;
      return 2;
    }
    if (d + kImprovement < best.d2) best = {su, sv, d};
  }
  if (best.d2 < kNoneYet) *u = best.u, *v = best.v, *dSq = best.d2;
  return code;
}

}  // extern "C"

namespace {

// The grid of starts: up to seven separated minima of the interior grid
// points (those in cells of the trimmed region when checking); true with
// *hit when one already lies within the tolerance.
int grid_starts(const SurfaceData* s, const double P[3], bool checking, UVStart* starts, int* count, UVStart* hit) {
  // Returns 1 with the starts filled, 0 with *hit set, or -1 when memory runs out.
  unsigned char* cells = nullptr;
  if (checking && !(cells = TrimOccupancyGrid(s, kGrid, kGrid))) return -1;
  WorkArray<UVStart> grid(kGrid * kGrid);
  WorkArray<double> bands(2 * kMaxStarts);
  if (!grid || !bands) {
    model_free(cells);
    return -1;
  }
  const double gu = s->u_range / (kGrid - 1), gv = s->v_range / (kGrid - 1), limit = tol_sq();
  int points = 0;
  for (int i = 1; i < kGrid - 1; ++i)
    for (int j = 1; j < kGrid - 1; ++j) {
      if (cells && !cells[i * kGrid + j]) continue;
      const Point3d q = uv_surface_point(s, i * gu, j * gv);
      grid[points++] = {i * gu, j * gv, vec3_dot(q - P3(P), q - P3(P))};
    }
  model_free(cells);
  *count = 0;
  for (int pass = 0; pass < kMaxStarts; ++pass) {
    if (pass > 0) bands[2 * (pass - 1)] = starts[*count - 1].u, bands[2 * (pass - 1) + 1] = starts[*count - 1].v;
    UVStart next{0, 0, kNoneYet};
    for (int k = 0; k < points; ++k) {
      bool excluded = false;
      // A chosen start bars whole strips three grid steps to each side, in u and in v, so later
      // starts differ from it in both parameters. With gu = 1, a start at u = 10 bars u from 7 to
      // 13 at every v.
      for (int b = 0; b < pass && !excluded; ++b)
        excluded = std::fabs(grid[k].u - bands[2 * b]) <= 3 * gu || std::fabs(grid[k].v - bands[2 * b + 1]) <= 3 * gv;
      if (!excluded && grid[k].d2 + kImprovement < next.d2) next = grid[k];
    }
    if (next.d2 == kNoneYet) break;
    // The first pass looks at all points, so later passes cannot find a hit it missed.
    if (pass == 0 && next.d2 < limit) {
      *hit = next;
      return 0;
    }
    starts[(*count)++] = next;
  }
  return 1;
}

// The feet against the loops they violate, for a trimmed surface.
int weigh_trimmed_feet(const SurfaceData* s, const double P[3], const ProjectionFeet& feet, double* u, double* v) {
  // The surface must have loops. The nearest point of the outer loop is the candidate to beat; the
  // result is 2 when a foot inside the region wins and 1 when a point of another searched loop
  // does.
  const CurveRecord* outer = loop_record(s->curves->entity);
  UVStart best{0, 0, kNoneYet};
  int code = NearestPointOnTrimLoop(s, P, outer ? outer->points : nullptr, outer ? outer->count : 0, &best.u,
                                    &best.v, &best.d2);
  if (code < 1) {
    if (code == kLoopHit || code == kLoopFlat) *u = best.u, *v = best.v;
    return code;
  }
  const double limit = tol_sq();
  const Obj3D* searched[64];
  int searched_count = 0;
  for (int i = 0; i < feet.count; ++i) {
    bool duplicate = false;
    for (int j = 0; j < i && !duplicate; ++j) {
      // Several starts often reach the same foot, so one within the tolerance of an earlier foot
      // in space is skipped.
      const Point3d d = feet.points[i] - feet.points[j];
      duplicate = vec3_dot(d, d) < limit;
    }
    if (duplicate) continue;
    const UVStart& f = feet.feet[i];
    if (IsUVInsideTrimTol(f.u, f.v, s)) {
      if (f.d2 < limit) {
        *u = f.u, *v = f.v;
        return 0;
      }
      if (f.d2 + kImprovement < best.d2) best = f, code = 2;
      continue;
    }
    // A foot outside the region stands for the loop that cuts it off: one inside a hole leads to
    // the nearest point of that hole's edge.
    const Obj3D* loop = LoopExcludingUV(f.u, f.v, s);
    if (!loop || std::find(searched, searched + searched_count, loop) != searched + searched_count) continue;
    // Beyond 64 loops the search still works; a loop may then just be searched again.
    if (searched_count < 64) searched[searched_count++] = loop;
    const CurveRecord* c = loop_record(loop);
    if (!c || c->count < 1) return -2;
    UVStart r{0, 0, kNoneYet};
    const int rc = NearestPointOnTrimLoop(s, P, c->points, c->count, &r.u, &r.v, &r.d2);
    if (rc < 1) {
      if (rc == kLoopHit) *u = r.u, *v = r.v;
      return rc;
    }
    if (r.d2 + kImprovement < best.d2) best = r, code = 1;
  }
  *u = best.u, *v = best.v;
  return code;
}

}  // namespace

extern "C" {

int ProjectPointToTrimmedSurfaceGrid(const SurfaceData* s, const double P[3], double* u, double* v, int grid,
                                     int mode) {
  if (!s || !P || !u || !v) return -2;
  // Without the grid, *u and *v are the single start and must lie in the domain.
  if (!grid && (*u < 0 || *u > s->u_range || *v < 0 || *v > s->v_range)) return -2;
  const RaisedTolerance tolerance;
  // Mode 1 ignores the loops and projects onto the whole surface.
  const bool checking = s->curves && mode != 1;
  UVStart starts[kMaxStarts];
  int count = 0;
  if (grid) {
    UVStart hit{};
    const int r = grid_starts(s, P, checking, starts, &count, &hit);
    if (r <= 0) {
      if (r == 0) *u = hit.u, *v = hit.v;
      return r;
    }
  }
  double d2 = kNoneYet;
  ProjectionFeet feet;
  const int newton = ProjectPointMultiStart(s, P, u, v, grid ? 1 : 0, &d2, starts, count, checking ? 1 : 0,
                                            checking ? &feet : nullptr);
  if (!checking) {
    if (newton == 0 || newton == 2) return 0;
    if (newton < 0) return newton;
    // No start converged, so d2 is still kNoneYet and a point found on the domain edge replaces
    // it.
    double eu = 0, ev = 0, ed = kNoneYet;
    const int edge = NearestPointOnDomainEdge(s, P, &eu, &ev, &ed);
    if (ed + kImprovement < d2) {
      *u = eu, *v = ev;
      return edge;
    }
    return newton;
  }
  // A hit or failure is final. With 1 there are no feet, and the outer loop alone gives the
  // answer.
  const int code = newton <= 0 ? newton : weigh_trimmed_feet(s, P, feet, u, v);
  // Feet may have been stored before a hit or failure too, so they are freed on each path.
  FreeProjectionFeet(&feet);
  return code;
}

}  // extern "C"
