// Conversions between curve forms: curves on surfaces into model space,
// splines into polylines and back, and smooth splines through points.
#include "model/curve_convert.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"

using namespace zor::model;

namespace {

constexpr int kErrWrongType = 302;

// The test is made per coordinate: a difference above the zero length in any one of them is
// enough.
bool distinct(const Point3d& a, const Point3d& b) {
  return std::fabs(a.x - b.x) > kZeroLength || std::fabs(a.y - b.y) > kZeroLength ||
         std::fabs(a.z - b.z) > kZeroLength;
}

// A polyline entity holding the points; its type is set afterwards.
Obj3D* polyline_of(const std::vector<Point3d>& points) {
  return Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(points.data()), static_cast<int>(points.size()));
}

// Sets the count and type of a converted curve under the display lock.
void finish_curve(Obj3D* e, int count, uint32_t type) {
  DisplayLock lock;
  CurveOf(e)->count = count;
  Obj3D_SetType(e, type);
}

// The own points of a line, polyline, chain or spline (knots for a spline).
bool source_points(Obj3D* c, std::vector<Point3d>& points) {
  if (c->type & kTypeChain) {
    for (const PointNode* n = ChainOf(c)->head; n; n = n->next) points.push_back(n->point);
    return true;
  }
  const CurveRecord* r = CurveOf(c);
  if (!r) return false;
  if (c->type & kTypeSpline) {
    // A spline of k spans gives its k + 1 knots. They are read without the carrier, so for a
    // spline lying on a surface they stay in its parameter space.
    for (int j = 0; j <= span_count(r); ++j) {
      double p[3];
      curve_eval_raw(r, j, p);
      points.push_back(P3(p));
    }
    return true;
  }
  points.assign(r->points, r->points + r->count);
  return true;
}

// The walk of the smooth spline over points of which no two neighbours
// coincide (Sys/Main/TolAngle limits corners, the global tolerance the
// turning within one span).
class SmoothWalk {
 public:
  // There must be at least two points, because run() reads q_[1] at once. Obj3D_SmoothCurve drops
  // repeated neighbours and checks the count before it comes here.
  SmoothWalk(std::vector<Point3d> q, double corner_angle, double turn_limit)
      : q_(std::move(q)), A_(corner_angle), B_(turn_limit) {}

  std::vector<Point3d> run();

 private:
  bool has(int i) const { return i >= 0 && i < static_cast<int>(q_.size()); }
  // Neighbour of i in direction dir (+1, -1), the step-th one, skipping
  // points that coincide with point i; -1 when none.
  int neighbour(int i, int dir, int step) const {
    int j = i;
    for (int k = 0; k < step; ++k) {
      j += dir;
      while (has(j) && !distinct(q_[j], q_[i])) j += dir;
      if (!has(j)) return -1;
    }
    return j;
  }
  // Tangents fall back to this unit chord, so their length stays comparable with that of the
  // parabola tangents, which are taken over chord lengths.
  Point3d unit(Point3d d) const { return vec3_unit(d.x, d.y, d.z); }
  // Parabola tangent at point i; the unit chord d when a neighbour lacks.
  Point3d tangent(int i, int mode, Point3d d) const {
    // The mode says where point i sits among the three points of the parabola: 0 first, 1 in the
    // middle, 2 last. Mode 0 thus looks ahead, mode 2 looks back, and mode 1 uses both sides.
    int a, b, c;
    if (mode == 0) {
      a = i, b = neighbour(i, 1, 1), c = neighbour(i, 1, 2);
    } else if (mode == 1) {
      a = neighbour(i, -1, 1), b = i, c = neighbour(i, 1, 1);
    } else {
      a = neighbour(i, -1, 2), b = neighbour(i, -1, 1), c = i;
    }
    if (a < 0 || b < 0 || c < 0) return unit(d);
    return parabola_tangent(q_[a], q_[b], q_[c], len(q_[b] - q_[a]), len(q_[c] - q_[b]), mode);
  }

  std::vector<Point3d> q_;
  double A_, B_;
};

// Walks the points once and decides at each point C whether the running span ends there. qs is the
// index where the span began, P and N are the points before and after C, and d is the chord
// arriving at C. S sums the chord lengths of the span, Theta its turning angles, and n counts its
// chords, so Theta / n is the mean turn. The result is the first point followed by three control
// points per span.
std::vector<Point3d> SmoothWalk::run() {
  std::vector<Point3d> r{q_[0]};
  const int m = static_cast<int>(q_.size());
  int qs = 0, C = 1, P = 0;
  Point3d d = q_[1] - q_[0];
  double S = len(d), Theta = 0;
  int n = 1;
  bool fresh = true;
  Point3d last_end{0, 0, 0};
  for (;;) {
    const int N = C + 1 < m ? C + 1 : -1;
    // With no next point the angle is set above the corner limit, which forces the first branch
    // below and closes the last span at the last point.
    double theta = A_ + 1, ell = 0;
    if (N >= 0) {
      theta = std::fabs(vec3_angle(d, q_[N] - q_[C]));
      ell = len(q_[N] - q_[C]);
    }
    Theta += theta;
    int end = -1;  // index where a span ends
    Point3d Ts{}, Te{};
    bool restart_at_c = false;
    // At a corner the end tangent looks back only, and fresh makes the next span work out its own
    // start tangent, so the two spans may meet in a kink. A lone chord between two corners gets
    // its own direction at both ends and stays straight.
    if (theta > A_) {
      Ts = fresh ? (n > 1 ? tangent(qs, 0, d) : unit(d)) : last_end;
      Te = (n < 2 && fresh) ? unit(d) : tangent(C, 2, d);
      fresh = true;
      // The span also ends when its total turning passes the limit or the turn at C is out of step
      // with the mean. Turns of 0.1 then 0.5 have the mean 0.3, and 0.5 exceeds 0.45, so the span
      // ends at C. Turns of 0.5 then 0.1 end it one point earlier, at P, because 0.15 is below
      // 0.3.
      end = C;
    } else if (Theta > B_ || theta > 1.5 * Theta / n || 1.5 * theta < Theta / n) {
      Ts = fresh ? tangent(qs, 0, d) : last_end;
      if (theta > 1.5 * Theta / n) {
        end = C;
        Te = tangent(C, 2, d);
      } else if (1.5 * theta < Theta / n) {
        end = P;
        Te = tangent(P, 0, d);
        // The span now ends at P, so the chord from P to C, already summed, has to come out of its
        // length.
        S -= len(d);
        restart_at_c = true;
      } else {
        end = C;
        Te = tangent(C, 1, d);
        // Looks one turn further ahead. When the turn at N falls below the mean divided by 1.5,
        // the curve is flattening, and the tangent at C is taken from the points after it instead
        // of from both sides.
        const int NN = N >= 0 && N + 1 < m ? N + 1 : -1;
        if (NN >= 0 && std::fabs(vec3_angle(q_[N] - q_[C], q_[NN] - q_[N])) < (Theta / n) / 1.5) Te = tangent(C, 0, d);
      }
      fresh = false;
      // The next span starts with this same tangent, which keeps the joint smooth.
      last_end = Te;
    }
    if (end >= 0) {
      const Point3d E = q_[end];
      // The inner control points lie a third of the summed chord length along the tangents,
      // forwards from the start and back from the end.
      r.push_back(q_[qs] + (S / 3) * Ts);
      r.push_back(E - (S / 3) * Te);
      r.push_back(E);
      qs = end;
      S = Theta = 0;
      n = 0;
      if (restart_at_c) {
        // The new span starts at the previous point: its first chord runs
        // to the current point.
        S = len(q_[C] - q_[P]);
        n = 1;
      }
    }
    // The last point has closed its span by now, so the walk can stop before N is used as an
    // index.
    if (N < 0) break;
    P = C;
    d = q_[N] - q_[C];
    C = N;
    S += ell;
    ++n;
  }
  return r;
}

}  // namespace

namespace zor::model {

// Slope of the parabola through the three points at parameters 0, h1 and h1 + h2, taken at p0, p1
// or p2 for mode 0, 1 or any other. With h1 = h2 = 1 and one coordinate running 0, 1, 4 the three
// slopes are 0, 2 and 4. The result is not normalised.
Point3d parabola_tangent(Point3d p0, Point3d p1, Point3d p2, double h1, double h2, int mode) {
  const double h = h1 + h2;
  // A step of zero or less would divide by zero below, so the unit chord from p0 to p2 stands in
  // for the slope.
  if (h1 <= 0 || h2 <= 0) return vec3_unit((p2 - p0).x, (p2 - p0).y, (p2 - p0).z);
  if (mode == 0) return (-(2 * h1 + h2) / (h1 * h)) * p0 + (h / (h1 * h2)) * p1 - (h1 / (h2 * h)) * p2;
  if (mode == 1) return (-h2 / (h1 * h)) * p0 + ((h2 - h1) / (h1 * h2)) * p1 + (h1 / (h2 * h)) * p2;
  return (h2 / (h1 * h)) * p0 - (h / (h1 * h2)) * p1 + ((h1 + 2 * h2) / (h2 * h)) * p2;
}

}  // namespace zor::model

extern "C" {

// The node is the first, middle or last of the three points for mode 0, 1 or any other. The steps
// h1 and h2 come from the caller and are not measured here. When the chain lacks a needed
// neighbour the result is the zero vector, which the caller has to expect.
Point3d ChainTangent(const PointNode* node, int mode, double h1, double h2) {
  if (!node) return {0, 0, 0};
  auto step = [&](const PointNode* from, bool forward) {
    const PointNode* n = forward ? from->next : from->prev;
    while (n && !distinct(n->point, node->point)) n = forward ? n->next : n->prev;
    return n;
  };
  const PointNode *a = nullptr, *b = nullptr, *c = nullptr;
  if (mode == 0) {
    a = node;
    b = step(node, true);
    c = b ? step(b, true) : nullptr;
  } else if (mode == 1) {
    a = step(node, false);
    b = node;
    c = step(node, true);
  } else {
    b = step(node, false);
    a = b ? step(b, false) : nullptr;
    c = node;
  }
  if (!a || !b || !c) return {0, 0, 0};
  return parabola_tangent(a->point, b->point, c->point, h1, h2, mode);
}

Obj3D* Obj3D_SurfaceCurveTo3D(Obj3D* c) {
  if (!c || !c->data || !(c->type & kTypeOnSurface) || !(c->type & (kTypeLine | kTypePolyline | kTypeSpline)))
    return nullptr;
  const CurveRecord* rec = CurveOf(c);
  const int n = rec->count;
  Obj3D* out = Obj3D_CreatePolyline(n);
  if (!out) return nullptr;
  CurveRecord* o = CurveOf(out);
  double p[3], d1[3];
  if (c->type & kTypeSpline) {
    const int k = span_count(rec);
    for (int j = 0; j <= k && k > 0; ++j) {
      Obj3D_EvalPoint(c, static_cast<double>(j) / k, p, d1, nullptr);
      // A cubic Bezier span leaves its end with three times the step to the next control point, so
      // a third of the mapped derivative gives that step. The new spline matches the curve on the
      // surface in point and tangent at the knots and approximates it between them.
      const Point3d K = P3(p), D = (1.0 / 3) * P3(d1);
      o->points[3 * j] = K;
      // Each knot writes itself and its inner neighbours: with two spans, j = 0 fills points 0 and
      // 1, j = 1 fills 2 to 4, and j = 2 fills 5 and 6.
      if (j > 0) o->points[3 * j - 1] = K - D;
      if (j < k) o->points[3 * j + 1] = K + D;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      // The last point is evaluated at exactly 1, which also avoids dividing by zero for a single
      // point.
      Obj3D_EvalPoint(c, i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1), p, nullptr, nullptr);
      o->points[i] = P3(p);
    }
  }
  finish_curve(out, n, c->type & kTypeBits);
  Obj3D_UpdateExtent(out);
  return out;
}

Obj3D* Obj3D_SplineToPolyline(Obj3D* s) {
  const CurveRecord* rec = s && (s->type & kTypeSpline) ? CurveOf(s) : nullptr;
  if (!rec) {
    if (s) error_message(kErrWrongType);
    return nullptr;
  }
  const int k = span_count(rec);
  if (k < 1) return nullptr;
  // Each span gets the same whole number of pieces, at least three, so every knot becomes a
  // vertex. With 21 display points, 4 spans get 5 pieces each and 21 vertices, while 10 spans get
  // 3 each and 31.
  const int p = std::max(3, (spline_display_points() - 1) / k), m = p * k;
  Obj3D* out = Obj3D_CreatePolyline(m + 1);
  if (!out) return nullptr;
  CurveRecord* o = CurveOf(out);
  double q[3];
  for (int i = 0; i <= m; ++i) {
    curve_eval_raw(rec, i == m ? k : static_cast<double>(i) * k / m, q);
    o->points[i] = P3(q);
  }
  finish_curve(out, m + 1, kTypePolyline);
  return out;
}

// Each segment becomes a straight span with inner control points at one and two thirds of it, so
// the shape does not change. Four points give 3 * 4 - 2 = 10 control points.
Obj3D* Obj3D_PolylineToSpline(Obj3D* c) {
  if (!c || !c->data) return nullptr;
  int n = 0;
  if (c->type & kTypeChain)
    n = ChainOf(c)->count;
  else if (c->type & (kTypeLine | kTypePolyline))
    n = CurveOf(c)->count;
  else {
    error_message(kErrWrongType);
    return nullptr;
  }
  if (n < 2) return nullptr;
  Obj3D* out = Obj3D_CreatePolyline(3 * n - 2);
  if (!out) return nullptr;
  // A curve lying on a surface keeps its (u, v) points, so that the spline
  // attached to the same carrier runs where the curve ran.
  const SurfaceData* carrier = carrier_of(c);
  std::vector<Point3d> v(n);
  for (int i = 0; i < n; ++i) {
    double p[3];
    const double t = i == n - 1 ? 1.0 : static_cast<double>(i) / (n - 1);
    if (carrier)
      Obj3D_CurvePointAt(c, t, p);
    else
      Obj3D_EvalPoint(c, t, p, nullptr, nullptr);
    v[i] = P3(p);
  }
  CurveRecord* o = CurveOf(out);
  o->points[0] = v[0];
  for (int i = 1; i < n; ++i) {
    o->points[3 * i - 2] = (1.0 / 3) * (2 * v[i - 1] + v[i]);
    o->points[3 * i - 1] = (1.0 / 3) * (v[i - 1] + 2 * v[i]);
    o->points[3 * i] = v[i];
  }
  {
    DisplayLock lock;
    // Straight spans cover the same ground as the source, so its extents are copied instead of
    // being worked out again.
    std::memcpy(out->ext_min, c->ext_min, sizeof out->ext_min);
    std::memcpy(out->ext_max, c->ext_max, sizeof out->ext_max);
  }
  finish_curve(out, 3 * n - 2, kTypeSpline);
  // Attaching has to follow finish_curve: Obj3D_SetType overwrites the whole type word and would
  // wipe any bit the attachment sets in it.
  if (carrier) {
    Obj3D* surface = (c->type & kTypeChain) ? ChainOf(c)->carrier : CurveOf(c)->carrier;
    Obj3D_AttachToSurface(out, surface);
  }
  return out;
}

Obj3D* Obj3D_SmoothCurve(Obj3D* c) {
  if (!c || !c->data) return nullptr;
  if (!(c->type & (kTypeLine | kTypePolyline | kTypeChain | kTypeSpline))) {
    error_message(kErrWrongType);
    return nullptr;
  }
  std::vector<Point3d> raw;
  source_points(c, raw);
  // No angle between two chords exceeds pi, so the limit of 2 pi means that the knots of a spline
  // are never taken for corners.
  const double corner = (c->type & kTypeSpline) ? 2 * M_PI : tolerance_angle();
  // The turning limit grows with the root of the tolerance: 1e-4 allows about 0.031 radians within
  // one span.
  const double turn = M_PI * std::sqrt(std::fabs(global_tolerance()));
  std::vector<Point3d> q;
  // Each point is compared with the last one kept, so a run of coinciding points shrinks to its
  // first.
  for (const Point3d& p : raw)
    if (q.empty() || distinct(p, q.back())) q.push_back(p);
  if (q.size() < 2) return nullptr;
  const std::vector<Point3d> controls = SmoothWalk(std::move(q), corner, turn).run();
  Obj3D* out = polyline_of(controls);
  if (!out) return nullptr;
  DisplayLock lock;
  Obj3D_SetType(out, kTypeSpline);
  return out;
}

Obj3D* Obj3D_TessellateCurve(Obj3D* c) { return Obj3D_SmoothCurve(c); }

}  // extern "C"
