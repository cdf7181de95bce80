// Line and arc fitting of contour points.
#include "lib2d/machining/contour_fitting.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <vector>

#include "lib2d/geometry2d.h"
#include "lib2d/machining/bcnt_builder.h"

namespace zor2d {
namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

struct P3 {
  double x, y, z;
};

// A plane: which coordinates are (u, v) in the plane and w across it.
enum Plane { kXY = 0, kYZ = 1, kZX = 2 };
// The axes rotate cyclically, so (u, v, w) is right-handed in each plane and a direction of 1
// means counterclockwise seen from positive w in all three.
double u_of(const P3& p, int plane) { return plane == kXY ? p.x : plane == kYZ ? p.y : p.z; }
double v_of(const P3& p, int plane) { return plane == kXY ? p.y : plane == kYZ ? p.z : p.x; }
double w_of(const P3& p, int plane) { return plane == kXY ? p.z : plane == kYZ ? p.x : p.y; }

// The points of the current run with the last form that fitted them. The four flags tell which
// forms are still possible; a form that fails is not tried again until a new run reaches two
// points.
struct FitState {
  std::vector<P3> points;
  FitResult result{kFitNone, 0, 0, 0, 0, 0, 0, 1};
  bool line = false, xy = false, yz = false, zx = false;
  int planeMode = 0;
  double tol = 0.01, rMin = 0.1, rMax = 1000.0;
};
FitState& S() {
  return session_context2d().parts.get<FitState>();
}

// Checks the run against the segment a-b. The last point is skipped because callers pass it as b.
bool FitPointsOnLine(const P3& a, const P3& b, double tol) {
  const double bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
  const double lb = std::sqrt(bx * bx + by * by + bz * bz);
  if (lb < kEps) return false;
  const auto& pts = S().points;
  for (size_t k = 0; k + 1 < pts.size(); ++k) {
    const double px = pts[k].x - a.x, py = pts[k].y - a.y, pz = pts[k].z - a.z;
    const double lp = std::sqrt(px * px + py * py + pz * pz);
    if (bx * px + by * py + bz * pz >= 0) {
      const double cx = by * pz - bz * py, cy = bz * px - bx * pz, cz = bx * py - by * px;
      // The cross product divided by the length is the distance from the line: for a = (0, 0), b =
      // (10, 0) and a point (4, 0.02) it is 0.2 / 10 = 0.02, too far for a tolerance of 0.01.
      if (std::sqrt(cx * cx + cy * cy + cz * cz) / lb > tol) return false;
      // Points beyond b, or behind a in the branch below, pass only within the tolerance, so a
      // path that doubles back is not taken for a line.
      if (lp > lb + tol) return false;
    } else if (lp > tol) {
      return false;
    }
  }
  return true;
}

// The angle of p about the centre, normalised against a0 by the direction.
double swept_angle(double a0, double a, int direction) {
  if (direction == 1 && a < a0) a += kTwoPi;
  if (direction == -1 && a > a0) a -= kTwoPi;
  return a;
}

bool point_fits_arc(int plane, const P3& p, const P3& q, const P3& first, const P3& last,
                    double cu, double cv, double r, int dir, double a0, double a1, double tol) {
  const double pu = u_of(p, plane), pv = v_of(p, plane);
  if (std::fabs(std::hypot(pu - cu, pv - cv) - r) > tol) return false;
  const double fu = u_of(first, plane), fv = v_of(first, plane);
  const double lu = u_of(last, plane), lv = v_of(last, plane);
  // The point must lie on the arc's side of the chord from first to last. This is a valid test
  // because FitPointsOnArc admits sweeps of half a turn at most.
  if (std::hypot(pu - fu, pv - fv) > tol &&
      dir * ((pu - fu) * (lv - fv) - (pv - fv) * (lu - fu)) < -kEps)
    return false;
  const double qu = u_of(q, plane), qv = v_of(q, plane);
  const double chord = std::hypot(qu - pu, qv - pv);
  if (chord > tol) {
    // The distance of the centre from the line through two neighbouring points shows how far the
    // arc bulges between them. With radius 10 and points 2 apart it is 9.950, so the bulge of 0.05
    // fails a tolerance of 0.01 although both points lie on the circle.
    const double dist = std::fabs((pu - qu) * (qv - cv) - (pv - qv) * (qu - cu)) / chord;
    if (std::fabs(dist - r) > tol) return false;
  }
  const double wf = w_of(first, plane), wl = w_of(last, plane);
  // When the ends differ across the plane the arc is a helix, and w must grow in proportion to the
  // swept angle.
  if (std::fabs(a1 - a0) > kEps && std::fabs(wl - wf) > tol) {
    const double a = swept_angle(a0, std::atan2(pv - cv, pu - cu), dir);
    if (std::fabs(w_of(p, plane) - (wf + (a - a0) * (wl - wf) / (a1 - a0))) > tol) return false;
  }
  return true;
}

bool FitPointsOnArc(int plane, bool incremental, double cu, double cv, double r, int dir,
                   double tol, int planeMode) {
  const auto& pts = S().points;
  const P3& first = pts.front();
  const P3& last = pts.back();
  // In these modes the arc must stay flat, so its two ends may differ across the plane by no more
  // than the tolerance.
  const bool planar = plane == kXY ? (planeMode == 0 || planeMode == 3)
                                   : (planeMode == 0 || planeMode == 1 || planeMode == 3);
  if (planar && std::fabs(w_of(last, plane) - w_of(first, plane)) > tol) return false;
  const double a0 = std::atan2(v_of(first, plane) - cv, u_of(first, plane) - cu);
  const double a1 = swept_angle(a0, std::atan2(v_of(last, plane) - cv, u_of(last, plane) - cu), dir);
  if (std::fabs(a1 - a0) > kPi) return false;
  // If the arc has hardly changed since the last step, the earlier points were already tested
  // against it and only the newest one is checked.
  const size_t from = incremental ? pts.size() - 1 : 1;
  for (size_t k = from; k < pts.size(); ++k)
    if (!point_fits_arc(plane, pts[k], pts[k - 1], first, last, cu, cv, r, dir, a0, a1, tol))
      return false;
  return true;
}

// Tries the arc through the first, middle and last points in one plane;
// true with the result set.
bool try_arc(int plane, int kind) {
  FitState& s = S();
  const auto& pts = s.points;
  const P3& a = pts.front();
  // With three points this is the second one; as the run grows the middle moves along, and the arc
  // is computed afresh at each step.
  const P3& m = pts[pts.size() / 2];
  const P3& b = pts.back();
  double cu = 0, cv = 0, r = 0;
  int dir = 0, collinear = 0;
  dug(u_of(a, plane), v_of(a, plane), u_of(m, plane), v_of(m, plane), u_of(b, plane),
      v_of(b, plane), &cu, &cv, &r, &dir, &collinear);
  if (collinear || !(r > s.rMin && r < s.rMax)) return false;
  const FitResult& cur = s.result;
  const bool incremental = cur.kind == kind && cur.direction == dir &&
                           std::fabs(cur.radius - r) + std::fabs(cur.c2 - cv) +
                                   std::fabs(cur.c1 - cu) < s.tol;
  if (!FitPointsOnArc(plane, incremental, cu, cv, r, dir, s.tol, s.planeMode)) return false;
  FitResult res{kind, b.x, b.y, b.z, cu, cv, r, dir};
  // Flat modes put the end at the height of the first point, so small deviations across the plane
  // do not carry into the result.
  if (s.planeMode == 0 || s.planeMode == 3) {
    if (plane == kXY) res.z = a.z;
    if (plane == kYZ) res.x = a.x;
    if (plane == kZX) res.y = a.y;
  }
  s.result = res;
  return true;
}

BCntElement element_at(double x, double y, double z) {
  BCntElement e{};
  e.kind = 1;
  e.x = x;
  e.y = y;
  e.z = z;
  return e;
}

}  // namespace

void ResetFitState() {
  FitState& s = S();
  s.points.clear();
  s.result = FitResult{kFitNone, 0, 0, 0, 0, 0, 0, 1};
}

void AddFitPoint(double x, double y, double z) {
  auto& pts = S().points;
  if (!pts.empty()) {
    const P3& l = pts.back();
    if (std::fabs(x - l.x) + std::fabs(y - l.y) + std::fabs(z - l.z) < kEps) return;
  }
  pts.push_back({x, y, z});
}

// Ends the run but keeps the result's direction and the form flags, unlike ResetFitState.
void FreeFitPoints() {
  S().points.clear();
  S().result.kind = kFitNone;
}

int FitPointCount() { return static_cast<int>(S().points.size()); }

// Positions count from 1; outside the run it returns 0 and leaves the outputs alone.
int GetFitPointAt(int k, double* x, double* y, double* z) {
  const auto& pts = S().points;
  if (k < 1 || k > static_cast<int>(pts.size())) return 0;
  const P3& p = pts[k - 1];
  *x = p.x, *y = p.y, *z = p.z;
  return 1;
}

double FitPointsLength() {
  const auto& pts = S().points;
  double len = 0;
  for (size_t k = 1; k < pts.size(); ++k)
    len += std::sqrt((pts[k].x - pts[k - 1].x) * (pts[k].x - pts[k - 1].x) +
                     (pts[k].y - pts[k - 1].y) * (pts[k].y - pts[k - 1].y) +
                     (pts[k].z - pts[k - 1].z) * (pts[k].z - pts[k - 1].z));
  return len;
}

FitResult GetFitResult() { return S().result; }

// Tests the run after a point was added. On 0 no form fits any longer, but the result still
// describes the run without its newest point, which is what the caller then emits. Successful
// forms overwrite each other in the order line, YZ, ZX, XY.
int FitPointsStep(int planeMode, double tol, double rMin, double rMax) {
  FitState& s = S();
  s.planeMode = planeMode;
  s.tol = tol;
  s.rMin = rMin;
  s.rMax = rMax;
  const auto& pts = s.points;
  if (pts.size() < 2) {
    s.result.kind = kFitNone;
    s.result.direction = -5;
    return 1;
  }
  if (pts.size() == 2) {
    const P3& b = pts.back();
    s.result = FitResult{kFitLine, b.x, b.y, b.z, 0, 0, 0, s.result.direction};
    // Two points always make a line, and this is where the candidates are set anew: modes 0 and 1
    // leave the line and XY arcs, mode 4 the line only, other modes everything.
    s.line = s.xy = true;
    if (planeMode == 0 || planeMode == 1) s.yz = s.zx = false;
    else s.yz = s.zx = s.xy = planeMode != 4;
    return 1;
  }
  bool any = false;
  if (s.line) {
    if (FitPointsOnLine(pts.front(), pts.back(), tol)) {
      const P3& b = pts.back();
      s.result = FitResult{kFitLine, b.x, b.y, b.z, 0, 0, 0, s.result.direction};
      any = true;
    } else {
      s.line = false;
    }
  }
  if (s.yz) {
    if (try_arc(kYZ, kFitArcYZ)) any = true;
    else s.yz = false;
  }
  if (s.zx) {
    if (try_arc(kZX, kFitArcZX)) any = true;
    else s.zx = false;
  }
  if (s.xy && planeMode != 4) {
    if (try_arc(kXY, kFitArcXY)) any = true;
    else s.xy = false;
  }
  return any ? 1 : 0;
}

namespace {

// Emits the result; true when an element was pushed (a run that ends where
// the contour already is adds none).
bool emit_result() {
  // Copied because the run is cleared below while its end point is still needed.
  const FitResult r = S().result;
  if (r.kind == kFitNone) return false;
  const BCntElement* last = bcnt_builder().last;
  const bool repeats =
      last && std::fabs(last->x - r.x) + std::fabs(last->y - r.y) + std::fabs(last->z - r.z) < kEps;
  bool pushed = false;
  if (!repeats && (r.kind == kFitLine || r.kind == kFitArcXY)) {
    BCntElement e = element_at(r.x, r.y, r.z);
    if (r.kind == kFitArcXY) {
      e.kind = 2;
      e.arcDir = r.direction;
      e.cx = r.c1;
      e.cy = r.c2;
      e.radius = r.radius;
    }
    BCntBuilderPushElement(e);
    pushed = true;
  }
  FreeFitPoints();
  // The end of the emitted form is also the start of the next run, which keeps the pieces joined.
  AddFitPoint(r.x, r.y, r.z);
  return pushed;
}

}  // namespace

// Returns 1 whenever there was a result, even if it added no element because the contour already
// ended there.
int EmitFitElement() {
  if (S().result.kind == kFitNone) return 0;
  emit_result();
  return 1;
}

namespace {

struct WalkSettings {
  int planeMode;
  double tol, rMin, rMax;
  bool useZ;
};

void step(const WalkSettings& w) { FitPointsStep(w.planeMode, w.tol, w.rMin, w.rMax); }

void take_code(const BCntElement* source) {
  BCntElement* last = bcnt_builder().last;
  if (!last || !source) return;
  last->id = source->id;
  last->kind = source->kind;
}

// Emits the run; in a path list the element pushed takes the move code and
// kind of `codeFrom`.
void emit_run(const BCntElement* codeFrom) {
  if (emit_result()) take_code(codeFrom);
}

// Feeds a line point into the run; a point that breaks it emits the run and
// starts the next one with the point.
void feed_point(const WalkSettings& w, const BCntElement* e, const BCntElement* codeFrom) {
  const double z = w.useZ ? e->z : 0;
  AddFitPoint(e->x, e->y, z);
  // For A, B, C on a line and D off it, the step with D returns 0 while the result still ends at
  // C. The line to C is emitted, the run restarts at C, and adding D again makes the line C-D.
  if (FitPointsStep(w.planeMode, w.tol, w.rMin, w.rMax) == 0) {
    emit_run(codeFrom);
    AddFitPoint(e->x, e->y, z);
    step(w);
  }
}

// An element that is not fitted ends the run and passes through unchanged
// (its own code kept in a path list); after an arc the next run starts at
// its end alone.
void pass_element(const WalkSettings& w, const BCntElement* e, const BCntElement* codeFrom,
                  bool restart) {
  // The pending run has to go out first, or the element would be placed before the points that
  // lead up to it.
  emit_run(codeFrom);
  BCntBuilderPushElement(*e);
  // The push gave the copy a fresh id, so the source's own id is written back.
  if (codeFrom) take_code(e);
  if (restart) FreeFitPoints();
  AddFitPoint(e->x, e->y, w.useZ ? e->z : 0);
  step(w);
}

void start_contour(const WalkSettings& w, const BCntElement* first) {
  BCntBuilderNewContour();
  const double z = w.useZ ? first->z : 0;
  BCntElement start = element_at(first->x, first->y, z);
  // Kind 0 marks the start point; every other element made by element_at has kind 1.
  start.kind = 0;
  BCntBuilderPushElement(start);
  FreeFitPoints();
  AddFitPoint(first->x, first->y, z);
}

// The fitted contours are appended to the builder's list, so `list` must be detached from the
// builder beforehand; otherwise the walk would run into the contours it is producing.
void fit_contours(const BCnt* list, const WalkSettings& w) {
  ResetFitState();
  for (const BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    start_contour(w, c->first);
    for (const BCntElement* e = c->first->next; e; e = e->next) {
      if (e->arcDir == 0) feed_point(w, e, nullptr);
      else pass_element(w, e, nullptr, true);
    }
    // The last run has no following point to break it and must be emitted here.
    emit_result();
    if (c->closed) {
      BCntBuilderPushElement(element_at(c->first->x, c->first->y, w.useZ ? c->first->z : 0));
    }
  }
  FreeFitPoints();
}

WalkSettings settings(int planeMode, double tol, double r1, double r2, bool useZ) {
  // The two radii may be given in either order.
  return WalkSettings{planeMode, tol, std::fmin(r1, r2), std::fmax(r1, r2), useZ};
}


}  // namespace

void FitArcsInBCnts(const BCnt* list, int planeMode, double tol, double radius1, double radius2) {
  fit_contours(list, settings(planeMode, tol, radius1, radius2, false));
}

void FitArcsInBCnts3D(const BCnt* list, int planeMode, double tol, double radius1, double radius2) {
  fit_contours(list, settings(planeMode, tol, radius1, radius2, true));
}

void FitArcsInPathBCnts(const BCnt* list, int planeMode, double tol, double radius1,
                        double radius2) {
  const WalkSettings w = settings(planeMode, tol, radius1, radius2, false);
  ResetFitState();
  for (const BCnt* c = list; c; c = c->next) {
    if (!c->first) continue;
    start_contour(w, c->first);
    take_code(c->first);
    const BCntElement* prev = c->first;
    for (const BCntElement* e = c->first->next; e; prev = e, e = e->next) {
      // Only a straight element of kind 1 after another of kind 1 is fitted. A change of kind
      // therefore ends the run, and no line or arc extends across it.
      if (e->kind == prev->kind && e->kind == 1 && e->arcDir == 0) feed_point(w, e, prev);
      else pass_element(w, e, prev, e->kind == prev->kind && e->kind == 1);
    }
    // The element before the break gives its id and kind to the fitted piece; at the end of the
    // contour that is the last element.
    emit_run(prev);
  }
  FreeFitPoints();
}

}  // namespace zor2d
