// The boundaries rebuilt by length and the step-over tables of the
// profiles between them.
#include "strategies/profile_tables.h"

#include <algorithm>
#include <cmath>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"

namespace zor::strategies {
namespace {

// Prepares the boundaries of a region and measures the profiles between them. A boundary curve is
// rebuilt flat, with spans of equal plan length, so that equal parameter steps advance equally
// along it. For a profile, the points of its engine pass are walked in order, and each piece adds
// a step that depends on its angle to the neighbouring profiles. The result is a pair of parallel
// lists, distance and position. The geometry comes through the callbacks of StepOverInput, and no
// state is kept between calls.
constexpr double kEps = 1.1920928955078125e-07;
constexpr double kTiny = 2.220446049250313e-16;
// Tangents turning by more than about 10 degrees at a joint count as a corner.
constexpr double kCornerCos = 0.985;

double SpanLength(const Point3d* p, double tolerance) {
  const double x[4] = {p[0].x, p[1].x, p[2].x, p[3].x}, y[4] = {p[0].y, p[1].y, p[2].y, p[3].y};
  const double z[4] = {0, 0, 0, 0};
  return bezier_advance_by_length(x, y, z, 0.0, 1.0, tolerance);
}

// The span count of the rebuilt boundary and the curve's plan length.
int SpanCount(const CurveRecord* c, double tolerance, double* length) {
  const int k = (c->count - 1) / 3;
  double lmin = 1e20, L = 0.0;
  bool corner = false;
  for (int i = 0; i < k; ++i) {
    const double l = SpanLength(c->points + 3 * i, tolerance);
    if (l >= kTiny) lmin = std::min(lmin, l);
    if (l > kEps) L += l;
    if (i + 1 >= k) continue;
    const Point3d &p2 = c->points[3 * i + 2], &p3 = c->points[3 * i + 3], &p4 = c->points[3 * i + 4];
    const double ax = p3.x - p2.x, ay = p3.y - p2.y, bx = p4.x - p3.x, by = p4.y - p3.y;
    const double ab = std::hypot(ax, ay) * std::hypot(bx, by);
    if (ab > kEps && (ax * bx + ay * by) / ab < kCornerCos) corner = true;
  }
  *length = L;
  // A corner takes the full 4000 spans, since a coarse division would round it off. Otherwise the
  // shortest span sets the density: L = 100 with a shortest span of 4 gives 26. With no measurable
  // span, lmin stays 1e20 and the lower limit of 16 applies.
  const double m = corner ? 4000.0 : std::clamp(L / lmin + 1.0, 16.0, 4000.0);
  return static_cast<int>(m);
}

// |sin| of the plan angle between e and c; -1 when either has no length.
double PlanSine(const MeshPoint& e, const MeshPoint& c) {
  const double le = std::hypot(e.x, e.y), lc = std::hypot(c.x, c.y);
  if (le <= 0.0 || lc <= 0.0) return -1.0;
  return std::fabs(e.x * c.y - e.y * c.x) / (le * lc);
}

// The end pieces before the first and after the last pass point.
double EndPiece(const StepOverInput& in, double base, double tau, const MeshPoint& e, bool* ok) {
  // The neighbours are asked for even when the angle is not used, because their failure must end
  // the table.
  MeshPoint m0{0, 0, 0}, m1{0, 0, 0};
  *ok = in.neighbours(in.profile, tau, &m0, &m1) != 0;
  if (in.measure != kStepInPlan) return base;
  const double s = PlanSine(e, MeshPoint{m1.x - m0.x, m1.y - m0.y, m1.z - m0.z});
  // The -1 of PlanSine counts as zero here, so a piece without direction still adds kEps.
  return std::max(base * std::max(s, 0.0), kEps);
}

MeshPoint Diff(const mesh::Item32& a, const mesh::Item32& b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The step of one pass piece: its base length times the sine of its angle
// to the chord between the neighbouring profiles.
double PieceStep(const StepOverInput& in, double du, double dz, const MeshPoint& e, const MeshPoint& c) {
  double base = du;
  if (in.measure != kStepInPlan) {
    const double len = std::sqrt(du * du + dz * dz);
    // A nearly vertical piece keeps its plan length, so a steep wall does not add its whole
    // height. With du = 3 and dz = 4 the base is 5.
    if (len > 0.0 && std::fabs(du) / len > 0.001) base = len;
  }
  const bool plan = in.measure == kStepInPlan;
  const double ee = e.x * e.x + e.y * e.y + (plan ? 0.0 : e.z * e.z);
  const double cc = c.x * c.x + c.y * c.y + (plan ? 0.0 : c.z * c.z);
  const double ec = e.x * c.x + e.y * c.y + (plan ? 0.0 : e.z * c.z);
  if (ee <= 0.0 || cc <= 0.0) return kEps;
  // The sine comes from the squared cosine: a base of 5 at 30 degrees to the chord gives 2.5. The
  // absolute value guards against a root just below zero from rounding.
  const double r = base * std::sqrt(std::fabs(1.0 - ec * ec / (ee * cc)));
  // The lower limit also replaces negative and non-finite steps, which keeps the distances
  // strictly increasing.
  return r < kEps || !std::isfinite(r) ? kEps : r;
}

}  // namespace

// Returns a new spline in the plane z = 0 and leaves the given curve as it is; null for anything
// without at least one full cubic span.
Obj3D* ReparamBoundaryByLength(Obj3D* curve) {
  const CurveRecord* c = CurveOf(curve);
  if (!c || c->count < 4) return nullptr;
  const double tolerance = model::global_tolerance();
  double L = 0.0;
  const int m = SpanCount(c, tolerance, &L);
  const int k = (c->count - 1) / 3;
  std::vector<double> x(c->count), y(c->count), z(c->count, 0.0), t(m + 1);
  for (int i = 0; i < c->count; ++i) x[i] = c->points[i].x, y[i] = c->points[i].y;
  bezier_param_at_length(x.data(), y.data(), z.data(), L, t.data(), m + 1, 0.0, k, tolerance);
  // A cubic span's end derivative is three times its handle, so handles of a third of the span
  // length L / m give a nearly even speed.
  const double d = L / (3.0 * m);
  std::vector<MeshPoint> ctrl;
  ctrl.reserve(3 * m + 1);
  for (int j = 0; j <= m; ++j) {
    double p[3], d1[3];
    curve_eval_d1(c, t[j], p, d1);
    double n = std::hypot(d1[0], d1[1]);
    // Where the curve has no plan direction, the handles collapse onto the point instead of
    // dividing by zero.
    if (n <= 0.0) n = 1.0;
    const MeshPoint P{p[0], p[1], 0.0}, D{d1[0] / n * d, d1[1] / n * d, 0.0};
    if (j > 0) ctrl.push_back(MeshPoint{P.x - D.x, P.y - D.y, 0.0});
    ctrl.push_back(P);
    if (j < m) ctrl.push_back(MeshPoint{P.x + D.x, P.y + D.y, 0.0});
  }
  model::DisplayLock lock;
  Obj3D* spline = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(ctrl.data()), static_cast<int>(ctrl.size()));
  // The points are already Bezier control points, 3 * m + 1 of them, so only the type changes and
  // no conversion is run.
  if (spline) Obj3D_SetType(spline, kTypeSpline);
  return spline;
}

MeshPoint BoundaryPointAt(Obj3D* boundary, double s) {
  // A point boundary gives the same place for every s.
  if (const PointNode* p = PointOf(boundary)) return MeshPoint{p->point.x, p->point.y, p->point.z};
  double p[3] = {0, 0, 0}, d1[3], d2[3];
  Obj3D_EvalPoint(boundary, s, p, d1, d2);
  return MeshPoint{p[0], p[1], p[2]};
}

// Returns false only when the neighbours cannot be evaluated. A pass of fewer than two points
// leaves the single entry 0, which KeepTable replaces by its degenerate table.
bool StepOverTable(const StepOverInput& in, std::vector<double>* distance, std::vector<double>* position) {
  const std::vector<mesh::Item32>& Q = in.pass;
  const size_t p = Q.size();
  distance->assign(1, 0.0);
  position->assign(1, 0.0);
  if (p < 2) return true;
  double L = 0.0, uprev = 0.0;
  bool ok = true;
  // A pass that starts after t = 0 needs a piece of its own, so that the table still begins at the
  // profile's start.
  if (Q[0].t > 0.0) {
    const double u0 = in.along(in.profile, Q[0].t);
    const double base = in.measure == kStepInPlan ? u0 : kEps;
    L = EndPiece(in, base, in.leading_tau, Diff(Q[1], Q[0]), &ok);
    if (!ok) return false;
    distance->push_back(L);
    position->push_back(Q[0].t);
    uprev = u0;
  }
  for (size_t i = 1; i < p; ++i) {
    const double u = in.along(in.profile, Q[i].t);
    MeshPoint m0{0, 0, 0}, m1{0, 0, 0};
    // The chord is taken halfway along the piece, so that it stands for both ends.
    if (!in.neighbours(in.profile, (Q[i - 1].t + Q[i].t) / 2, &m0, &m1)) return false;
    double r = PieceStep(in, u - uprev, Q[i].z - Q[i - 1].z, Diff(Q[i], Q[i - 1]),
                         MeshPoint{m1.x - m0.x, m1.y - m0.y, m1.z - m0.z});
    // The drop to the floor and the climb from it do not count.
    if (in.measure != kStepInPlan && in.floor_rule && ((Q[i - 1].z == in.floor_z) != (Q[i].z == in.floor_z)))
      r = kEps;
    L += r;
    distance->push_back(L);
    position->push_back(Q[i].t);
    uprev = u;
  }
  // Closes the table at position 1 when the pass stops short of the profile's end.
  if (Q[p - 1].t < 1.0) {
    const double base = in.measure == kStepInPlan ? in.along(in.profile, 1.0) - uprev : kEps;
    const double r = EndPiece(in, base, in.trailing_tau, Diff(Q[p - 1], Q[p - 2]), &ok);
    if (!ok) return false;
    distance->push_back(L + r);
    position->push_back(1.0);
  }
  return true;
}

}  // namespace zor::strategies
