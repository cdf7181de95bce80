// The surface inside a boundary curve: its samples give a centre and a
// plane; a flat boundary trims a square of that plane, any other is split
// into four sides of a net surface.
#include "modelling/boundary_surface.h"

#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/curve_tessellate.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/spline_nearest.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"
#include "modelling/surfaces_from_curves.h"
#include "modelling/trim_loops.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptCurve = 9;
constexpr int kPromptPoint = 1;

// The parameter counts spans: it runs from 0 to span_count, with whole numbers at the span ends.
Point3d at(const CurveRecord* c, double t) {
  double p[3];
  curve_eval(c, t, p);
  return P3(p);
}

double length_of(Obj3D* e) { return curve_arc_length(CurveOf(e), span_count(CurveOf(e))); }

// The two parts of a curve at the arc length from its start (the curve
// itself is deleted); false when a part is missing.
bool split_at_length(Obj3D* curve, double length, Obj3D** head, Obj3D** tail) {
  *head = *tail = nullptr;
  // On failure the original curve is left undeleted, so callers may not assume it is gone unless
  // true comes back.
  const double t = CurveParamAtLength(length, CurveOf(curve));
  if (t <= 0 || !SplitCurve(curve, t, head, tail) || !*head || !*tail) return false;
  Obj3D_Delete(curve);
  return true;
}

// Reverses in place and returns the same object. Null passes through, for FourSidedNetSurface to
// reject.
Obj3D* reversed(Obj3D* e) {
  if (e) curve_reverse(CurveOf(e));
  return e;
}

// The line is only a stepping stone and is deleted whether or not the conversion worked.
Obj3D* spline_line(Point3d a, Point3d b) {
  const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
  Obj3D* line = Obj3D_CreateLine(p, q);
  if (!line) return nullptr;
  Obj3D* s = Obj3D_PolylineToSpline(line);
  Obj3D_Delete(line);
  return s;
}

// The mean of the samples at every tenth of a span.
Point3d sample_centre(const CurveRecord* c) {
  const double n = span_count(c);
  Point3d C{0, 0, 0};
  int k = 0;
  // The margin of half a step makes sure the end is sampled despite rounding: 4 spans give i = 0
  // to 40, which is 41 samples. On a closed curve the start point therefore counts twice.
  for (int i = 0; i / 10.0 < n + 0.05; ++i, ++k) C += at(c, i / 10.0);
  return (1.0 / k) * C;
}

// The plane normal of the first pair of neighbouring samples that turn
// about the centre; false when none does.
bool sample_normal(const CurveRecord* c, Point3d C, Point3d* N) {
  const double n = span_count(c);
  for (int i = 1; i / 10.0 < n + 0.05; ++i) {
    Point3d d = at(c, (i - 1) / 10.0) - C, e = at(c, i / 10.0) - C;
    // A sample lying on the centre has no direction, so its pairs are skipped.
    if (len(d) < 1e-10 || len(e) < 1e-10) continue;
    d = (1 / len(d)) * d, e = (1 / len(e)) * e;
    const Point3d x = vec3_cross(d, e);
    // Both directions are unit vectors, so this length is the sine of the angle between them.
    // Pairs in line with the centre fall below 0.001, and a straight boundary yields no normal at
    // all.
    if (len(x) >= 0.001) return *N = (1 / len(x)) * x, true;
  }
  return false;
}

// Tests the distance of each sample from the plane through the centre. The normal comes from a
// single pair of samples, so this check decides whether it holds for the whole curve.
bool is_flat(const CurveRecord* c, Point3d C, Point3d N, double T) {
  const double n = span_count(c);
  for (int i = 0; i / 10.0 < n + 0.05; ++i)
    if (std::fabs(vec3_dot(at(c, i / 10.0) - C, N)) >= T) return false;
  return true;
}

// Accepts null, so the builders can pass their failure straight through.
int commit(Obj3D* surface) {
  if (!surface) return 0;
  Obj3D_UpdateExtent(surface);
  Undo_CommitEntity(surface, 1);
  return 1;
}

int flat_surface(Obj3D* boundary, Point3d C, Point3d N) {
  const CurveRecord* c = CurveOf(boundary);
  const double n = span_count(c);
  double R = 0;
  // The finer step of a hundredth of a span finds the farthest point closely. With R = 10 the half
  // side is 12, so the square reaches 2 beyond the boundary and the trim curve stays inside it.
  for (int i = 0; i / 100.0 < n + 0.005; ++i) R = std::max(R, len(at(c, i / 100.0) - C));
  const double s = 1.2 * R;
  Point3d a = C - c->points[0];
  // A first control point at the centre gives no direction, so the fourth one is tried, provided
  // the curve has that many.
  if (len(a) < 0.001 && c->count > 3) a = C - c->points[3];
  if (len(a) < kZeroLength) return 0;
  a = (1 / len(a)) * a;
  Point3d b = vec3_cross(N, a);
  b = (1 / len(b)) * b;
  // Both rails run along +a, one at -b and the other at +b. If one ran backwards, the rulings
  // would cross and the square would fold.
  Obj3D* first = spline_line(C - s * b - s * a, C - s * b + s * a);
  Obj3D* second = spline_line(C + s * b - s * a, C + s * b + s * a);
  Obj3D* square = first && second ? RuledSurface(first, second) : nullptr;
  if (!square || !TrimSquareByBoundary(square, boundary)) return 0;
  return commit(square);
}

// The net of an open boundary: its thirds and the closing segment.
Obj3D* open_net(Obj3D* open, Obj3D* closing) {
  Obj3D *first, *rest, *second, *last;
  // A third is cut off, then the rest is halved: a length of 30 gives 10, 10 and 10.
  if (!split_at_length(open, length_of(open) / 3, &first, &rest)) return nullptr;
  if (!split_at_length(rest, length_of(rest) / 2, &second, &last)) return nullptr;
  // The first and last thirds are opposite, as are the second third and the closing segment. Going
  // round the loop opposite sides run against each other, so one of each pair is reversed.
  return FourSidedNetSurface(first, reversed(last), second, reversed(closing));
}

// The boundary started at the parameter t0 (re-joined there); null when a
// part is missing.
Obj3D* start_at(Obj3D* boundary, double t0) {
  Obj3D *before = nullptr, *after = nullptr;
  if (!SplitCurve(boundary, t0, &before, &after) || !before || !after) return nullptr;
  // The later part comes first in the join, so the curve begins and ends at t0.
  return JoinCurves(after, before);
}

// The net of a closed boundary: four sides of equal length from its start,
// or with a point picked the first side centred on that point.
Obj3D* closed_net(Obj3D* boundary) {
  PickResult pick;
  const int status = pick_entity(kPromptPoint, kTypePoint, &pick, false);
  // A negative status stops the command. Any other answer that is not a point falls through to the
  // equal division from the curve's own start.
  if (status < 0) return nullptr;
  Obj3D* sides[4];
  if (status != kStatusPoint || !PointOf(pick.entity)) {
    const double L = length_of(boundary);
    Obj3D *rest, *rest2;
    // Cutting a quarter, then a third of the rest, then half of what remains gives four equal
    // sides: 80 splits into 20 and 60, 20 and 40, 20 and 20.
    if (!split_at_length(boundary, L / 4, &sides[0], &rest)) return nullptr;
    if (!split_at_length(rest, length_of(rest) / 3, &sides[1], &rest2)) return nullptr;
    if (!split_at_length(rest2, length_of(rest2) / 2, &sides[2], &sides[3])) return nullptr;
  } else {
    const CurveRecord* c = CurveOf(boundary);
    const double n = span_count(c), T = global_tolerance();
    const Point3d P = PointOf(pick.entity)->point;
    const double p[3] = {P.x, P.y, P.z};
    double dSq, t0;
    NearestPointOnSpline(p, c, 0, n, &dSq, &t0);
    if (t0 < 0 || t0 > n) return nullptr;
    // A point within the tolerance of either end needs no new start, and splitting there would
    // leave a part of almost no length.
    if (t0 >= T && n - t0 >= T && !(boundary = start_at(boundary, t0))) return nullptr;
    const double L = length_of(boundary);
    Obj3D *head, *rest, *middle, *tail, *rest2;
    // With L = 80 the head is 10, the middle 60 and the tail 10. Joining tail and head gives a
    // side of 20 centred on the picked point, and the middle yields the other three.
    if (!split_at_length(boundary, L / 8, &head, &rest)) return nullptr;
    if (!split_at_length(rest, 0.75 * L, &middle, &tail)) return nullptr;
    if (!(sides[0] = JoinCurves(tail, head))) return nullptr;
    if (!split_at_length(middle, L / 4, &sides[1], &rest2)) return nullptr;
    if (!split_at_length(rest2, L / 4, &sides[2], &sides[3])) return nullptr;
  }
  // The sides follow one another round the loop, so 0 and 2 are opposite, as are 1 and 3.
  // Reversing the second of each pair makes both run the same way.
  return FourSidedNetSurface(sides[0], reversed(sides[2]), sides[1], reversed(sides[3]));
}

}  // namespace

extern "C" {

// The curves form two crossing families, so each pair of opposite sides must share a list. The
// lists are freed on success and failure alike.
Obj3D* FourSidedNetSurface(Obj3D* a, Obj3D* b, Obj3D* c, Obj3D* d) {
  if (!a || !b || !c || !d) return nullptr;
  EntListNode *first = nullptr, *second = nullptr;
  Obj3D* net = nullptr;
  if (EntList_Prepend(&first, a) && EntList_Prepend(&first, b) && EntList_Prepend(&second, c) &&
      EntList_Prepend(&second, d))
    net = NetSurface(first, second);
  EntList_Free(&first);
  EntList_Free(&second);
  return net;
}

// Turns the boundary from space into the square's parameters by projecting on its two edges. This
// relies on the square being flat, with perpendicular edges and parameters from 0 to 1.
int TrimSquareByBoundary(Obj3D* square, Obj3D* boundary) {
  Obj3D* poly = Obj3D_ToPolylineDefTol(boundary);
  CurveRecord* c = CurveOf(poly);
  const SurfaceData* s = SurfaceOf(square);
  if (!c || !s) return 0;
  double o[3], pa[3], pb[3];
  GeomQuery(s, 0, 0, o, nullptr, nullptr, nullptr, nullptr, nullptr);
  GeomQuery(s, 1, 0, pa, nullptr, nullptr, nullptr, nullptr, nullptr);
  GeomQuery(s, 0, 1, pb, nullptr, nullptr, nullptr, nullptr, nullptr);
  const Point3d O = P3(o);
  Point3d Eu = P3(pa) - O, Ev = P3(pb) - O;
  const double lu = len(Eu), lv = len(Ev);
  if (lu < kZeroLength || lv < kZeroLength) return 0;
  Eu = (1 / lu) * Eu, Ev = (1 / lv) * Ev;
  {
    DisplayLock lock;
    for (int i = 0; i < c->count; ++i) {
      const Point3d d = c->points[i] - O;
      // With an edge of 24, a point lying 6 along the first direction and 12 along the second gets
      // the parameters 0.25 and 0.5.
      c->points[i] = {vec3_dot(d, Eu) / lu, vec3_dot(d, Ev) / lv, 0};
    }
    curve_reverse(c);
  }
  return TrimSurfaceByCurve(square, poly, 0.5, 0) == 1;
}

int SurfaceFromBoundary() {
  PickResult pick;
  if (pick_entity(kPromptCurve, kTypeSpline | kTypePolyline, &pick, false) != kStatusPoint || !CurveOf(pick.entity))
    return 0;
  // Works on a new spline in both cases, because the curve is closed, joined and split below while
  // the picked entity must stay as it is.
  Obj3D* boundary = (pick.entity->type & kTypeBits) == kTypePolyline ? Obj3D_PolylineToSpline(pick.entity)
                                                                       : Obj3D_Copy(pick.entity);
  CurveRecord* c = CurveOf(boundary);
  if (!c || c->count < 4) return 0;
  const double T = global_tolerance();
  Point3d& Pe = c->points[c->count - 1];
  const Point3d P0 = c->points[0];
  Obj3D *open = nullptr, *closing = nullptr;
  if (std::fabs(P0.x - Pe.x) < T && std::fabs(P0.y - Pe.y) < T && std::fabs(P0.z - Pe.z) < T) {
    // Ends closer than the tolerance in each coordinate are made identical, so the loop closes
    // exactly.
    Pe = P0;
  } else {
    Obj3D* segment = spline_line(Pe, P0);
    if (!segment) return 0;
    // The join serves for finding the centre and plane, but open_net needs the curve and its
    // closing segment separately, so both are copied beforehand.
    open = Obj3D_Copy(boundary);
    closing = Obj3D_Copy(segment);
    boundary = JoinCurves(boundary, segment);
    if (!boundary || !open || !closing) return 0;
    // The join returns another object, so the record pointer must be fetched again before
    // sampling.
    c = CurveOf(boundary);
  }
  const Point3d C = sample_centre(c);
  Point3d N;
  if (!sample_normal(c, C, &N)) return 0;
  if (is_flat(c, C, N, T)) return flat_surface(boundary, C, N);
  return commit(open ? open_net(open, closing) : closed_net(boundary));
}

}  // extern "C"

// The surfaces panel calls the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("SurfaceFromBoundary", reinterpret_cast<void*>(&SurfaceFromBoundary)), true);
