/*
 * Converts, evaluates, refines, picks and shows curves held as plain lists of points: chains of
 * cubic Bezier spans, lines and polylines. A conversion starts with Assign on the target, which
 * goes through AcceptFrom to the source's WriteTo method for the target's kind, and that method
 * replaces the target's points. Evaluation clamps the parameter and works on the points of the
 * span it falls in, one span or leg being one unit of parameter. The interactive classes add
 * picking and showing through shared helpers, and their copies keep the interactive class. Nothing
 * is cached beside the points, so replacing them needs no further update.
 */
#include <algorithm>
#include <cmath>

#include "base/shell_state.h"
#include "model/entity_data.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/geomobj/entity_bridge.h"
#include "modelling/geomobj/geom_objects.h"
#include "modelling/modelling_input.h"

namespace zor::geomobj {
namespace {

// The system tolerance; never below the family's zero length, so that the
// tessellation's steps always advance.
double tolerance() {
  double t = 0.05;
  ZorGetTolerance(&t);
  return std::max(t, kEps);
}

struct Span {
  int k;     // span index
  double u;  // local parameter
};

// The span that holds t: an interior joint goes to the earlier span only
// when asked (from_left), the end of the range always to the last span.
Span bezier_span(int n, double& t, bool from_left) {
  const double tmax = (n - 1) * (1.0 / 3.0);
  t = std::clamp(t, 0.0, tmax);
  int k = static_cast<int>(std::floor(t));
  double u = t - std::floor(t);
  // With 7 points tmax is 2. At t = 1 the result is span 1 with u = 0, or span 0 with u = 1 when
  // from_left is set. At t = 2 floor gives span 2, which has no points, so the step back to span 1
  // with u = 1 also keeps the caller's indexing in range.
  if (std::fabs(t - k) < kEps && k > 0 && (from_left || std::fabs(tmax - t) < kEps)) {
    --k;
    u = 1;
  }
  return {k, u};
}

Span polyline_span(int n, double t) {
  t = std::clamp(t, 0.0, n - 1.0);
  int k = static_cast<int>(std::floor(t));
  double u = t - std::floor(t);
  // Only the end of the range gets here: with 4 vertices, t = 3 becomes leg 2 with u = 1. An
  // interior vertex belongs to the leg that starts there.
  if (k >= n - 1) {
    k = n - 2;
    u = 1;
  }
  return {k, u};
}

// Guards the indexing in the evaluators, so a curve with too few points raises the same exception
// as one with none.
void require_points(const CurveObj& c, int minimum) {
  if (c.Count() < minimum) throw UsingOfEmptyData{};
}

// The four points of the straight span from a to b.
std::vector<PointObj> straight_span(const PointObj& a, const PointObj& b) {
  // Inner points at exact thirds give the span the constant derivative b - a, so equal parameter
  // steps are equal distances.
  return {a, a + (b - a) / 3.0, a + (b - a) * (2.0 / 3.0), b};
}

// First has no corner at its start and Last none at its end; Interior must share its length
// between two corners.
enum class Role { First, Interior, Last };

// Appends a polyline segment's share of the rounded-corner Bezier chain:
// the end of the corner at A, the straight span, the start of the corner
// at B. Corners reach at most the tolerance along each leg.
void round_segment(const PointObj& A, const PointObj& B, Role mode, double tol, std::vector<PointObj>& out) {
  const PointObj d = B - A;
  const double L = d.Length();
  // Throws DividingByZero for a segment shorter than kEps.
  const PointObj u = d / L;
  const bool short_seg = mode == Role::Interior ? L <= 2 * tol : L <= tol;
  const PointObj w = short_seg ? d : d - u * tol;
  const double r = mode == Role::Interior ? 0.5 : 1.0;
  // s is the reach of a corner along this leg. With tol = 0.1, an interior leg of length 1 gives
  // min(0.45, 0.1) = 0.1 and keeps a straight part of 0.8. A leg of 0.15 counts as short and gives
  // min(0.075, 0.1) = 0.075, so its two corners meet in the middle and no straight span is
  // written.
  const double s = std::min(r * w.Length(), tol);
  if (mode != Role::First) {
    out.push_back(A + u * (s / 3));
    out.push_back(A + u * s);
  }
  if (!short_seg) {
    const PointObj start = mode == Role::First ? A : A + u * s;
    const PointObj end = mode == Role::Last ? B : B - u * s;
    out.push_back(start + (end - start) / 3.0);
    out.push_back(start + (end - start) * (2.0 / 3.0));
    out.push_back(end);
  }
  // First inner control point of the corner at B; the next segment's call supplies the other two
  // points, so segments must be appended in order.
  if (mode != Role::Last) out.push_back(B - u * (s / 3));
}

void pick_into(CurveObj& c, int prompt, uint32_t mask) {
  PickResult r;
  if (modelling::pick_entity(prompt, mask, &r, false) != modelling::kStatusPoint) throw ValidExit{};
  const CurveRecord* rec = CurveOf(r.entity);
  // The points are replaced last, so a cancelled or unsuitable pick leaves the object as it was.
  if (!rec) throw Error{};
  c.SetPoints(PointObjArrayFromXYZ(&rec->points[0].x, rec->count));
}

// Commits the points as an entity of the type, in an undo step of its own
// so that the user can take it back like any other result.
void show_as(const CurveObj& c, uint32_t type, int colour) {
  // Failure throws instead of returning null, so e is used unchecked. The last argument matters
  // only for a net surface.
  Obj3D* e = PointNetToEntity(c.Count(), c.Points().data(), type, 0);
  Undo_CommitEntity(e, 1);
  e->colour = colour;
  zor_display_entity(e);
}

}  // namespace

void CurveObj::Pick(int) { throw Error{}; }
void CurveObj::Show(int) { throw Error{}; }

CurveObj& CurveObj::Assign(const CurveObj& source) {
  // Must come before the conversion, since the WriteTo methods read the first and last points
  // without a check.
  if (source.IsEmpty()) throw UsingOfEmptyData{};
  if (&source == this) return *this;
  AcceptFrom(source);
  return *this;
}

std::vector<PointObj> CleanPolylineVertices(const std::vector<PointObj>& v) {
  if (v.size() < 3) return v;
  std::vector<PointObj> out{v.front()};
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    // d1 starts at the last kept vertex, not at the previous one. For (0,0), (1,0), (2,0), (2,1)
    // the second vertex is dropped, then the third is tested with d1 = (2,0) and d2 = (0,1) and
    // stays. Of repeated corner vertices the last one survives.
    const PointObj d1 = v[i] - out.back(), d2 = v[i + 1] - v[i];
    const bool straight = d1.Cross(d2).Length() == 0 && d1.Dot(d2) >= 0;
    if (d1.Length() < kEps || d2.Length() < kEps || straight) continue;
    out.push_back(v[i]);
  }
  out.push_back(v.back());
  return out;
}

// ---- Bezier ----

void BezierCurveObj::WriteToBezier(BezierCurveObj& target) const { target.points_ = points_; }

// Keeps only the chord between the end points; the shape in between is lost.
void BezierCurveObj::WriteToLine(LineObj& target) const {
  target.SetPoints({points_.front(), points_.back()});
}

// Tessellation: steps of sqrt(tol / |C''|) inside each span, points closer
// than kEps to the last one left out, every span closed on its end point.
void BezierCurveObj::WriteToPolyline(PolylineObj& target) const {
  const double tol = tolerance();
  std::vector<PointObj> out{points_.front()};
  const int spans = (Count() - 1) / 3;
  auto append = [&out](const PointObj& p) {
    if ((p - out.back()).Length() >= kEps) out.push_back(p);
  };
  for (int s = 0; s < spans; ++s) {
    double dt = 0;
    for (;;) {
      // At dt = 0 the false picks the start of span s, not the end of the span before it, whose
      // second derivative may differ.
      const double k = Deriv2(s + dt, false).Length();
      // A chord over a step h strays by about h²·|C''|/8, so this step aims at an eighth of the
      // tolerance, judged by the curvature at its start. With tol = 0.01 and |C''| = 1 the step is
      // 0.1. A nearly straight stretch jumps a whole unit and so ends the span.
      dt += k > kEps ? std::sqrt(tol / k) : 1.0;
      if (dt > 1) {
        append(points_[3 * s + 3]);
        break;
      }
      append(Point(s + dt, false));
      if (dt >= 1) break;
    }
  }
  target.SetPoints(std::move(out));
}

PointObj BezierCurveObj::Point(double t, bool from_left) const {
  require_points(*this, 4);
  const Span sp = bezier_span(Count(), t, from_left);
  const PointObj* P = &points_[3 * sp.k];
  const double u = sp.u, v = 1 - u;
  return P[0] * (v * v * v) + P[1] * (3 * u * v * v) + P[2] * (3 * u * u * v) + P[3] * (u * u * u);
}

// from_left matters at a joint, where the two spans share the point but may differ in derivative.
PointObj BezierCurveObj::Deriv1(double t, bool from_left) const {
  require_points(*this, 4);
  const Span sp = bezier_span(Count(), t, from_left);
  const PointObj* P = &points_[3 * sp.k];
  const double u = sp.u, v = 1 - u;
  return ((P[1] - P[0]) * (v * v) + (P[2] - P[1]) * (2 * u * v) + (P[3] - P[2]) * (u * u)) * 3.0;
}

PointObj BezierCurveObj::Deriv2(double t, bool from_left) const {
  require_points(*this, 4);
  const Span sp = bezier_span(Count(), t, from_left);
  const PointObj* P = &points_[3 * sp.k];
  const double u = sp.u;
  // The second derivative of a cubic runs linearly between its values at the two ends of the span.
  return ((P[2] - P[1] * 2.0 + P[0]) * (1 - u) + (P[3] - P[2] * 2.0 + P[1]) * u) * 6.0;
}

// An empty curve cannot be cloned: Assign throws UsingOfEmptyData.
std::unique_ptr<CurveObj> BezierCurveObj::Clone() const {
  auto c = std::make_unique<BezierCurveObj>();
  c->Assign(*this);
  return c;
}

// Needs k of at least 1. A curve of 7 points refined with k = 4 gets 6 · 4 + 1 = 25 points.
void BezierCurveObj::RefineInto(BezierCurveObj& out, int k) const {
  require_points(*this, 4);
  const int spans = (Count() - 1) / 3;
  std::vector<PointObj> r{points_.front()};
  r.reserve(static_cast<size_t>(Count() - 1) * k + 1);
  for (int s = 0; s < spans; ++s)
    for (int i = 1; i <= k; ++i) {
      const double a = double(i - 1) / k, b = i == k ? 1.0 : double(i) / k, h = b - a;
      // A piece of length h in the old parameter is one unit long in the new one, so derivatives
      // shrink by h and the inner points lie h/3 of them from the ends; for k = 4 that is 1/12.
      r.push_back(Point(s + a, false) + Deriv1(s + a, false) * (h / 3));
      // The derivative is taken from the left, so that at a joint it belongs to the span being cut
      // and not to the next one.
      r.push_back(Point(s + b, false) - Deriv1(s + b, true) * (h / 3));
      r.push_back(Point(s + b, true));
    }
  out.SetPoints(std::move(r));
}

std::unique_ptr<BezierCurveObj> BezierCurveObj::Refine(int k) const {
  auto c = std::make_unique<BezierCurveObj>();
  RefineInto(*c, k);
  return c;
}

// ---- Line ----

void LineObj::WriteToBezier(BezierCurveObj& target) const { target.SetPoints(straight_span(points_[0], points_[1])); }
void LineObj::WriteToPolyline(PolylineObj& target) const { target.SetPoints({points_[0], points_[1]}); }
void LineObj::WriteToLine(LineObj& target) const { target.SetPoints({points_[0], points_[1]}); }

// The side flag is ignored because a single span has no joints.
PointObj LineObj::Point(double t, bool) const {
  require_points(*this, 2);
  t = std::clamp(t, 0.0, 1.0);
  return points_[0] + (points_[1] - points_[0]) * t;
}

PointObj LineObj::Deriv1(double, bool) const {
  require_points(*this, 2);
  return points_[1] - points_[0];
}

std::unique_ptr<CurveObj> LineObj::Clone() const {
  auto c = std::make_unique<LineObj>();
  c->Assign(*this);
  return c;
}

// ---- Polyline ----

// Corner rounding: every interior vertex becomes a cubic span reaching at
// most the tolerance along each leg; straight stretches become straight
// spans, so the result holds 3k + 1 points.
void PolylineObj::WriteToBezier(BezierCurveObj& target) const {
  if (Count() == 2) {
    target.SetPoints(straight_span(points_[0], points_[1]));
    return;
  }
  const std::vector<PointObj> v = CleanPolylineVertices(points_);
  // The loop below needs at least two segments: a lone one would get the role First and end on an
  // unfinished corner.
  if (v.size() == 2) {
    target.SetPoints(straight_span(v[0], v[1]));
    return;
  }
  const double tol = tolerance();
  std::vector<PointObj> out{v.front()};
  for (size_t k = 0; k + 1 < v.size(); ++k) {
    // Three vertices with long legs give the start point, 4 points from First and 5 from Last: 10
    // points, or straight span, corner, straight span.
    const Role role = k == 0 ? Role::First : k + 2 == v.size() ? Role::Last : Role::Interior;
    round_segment(v[k], v[k + 1], role, tol, out);
  }
  target.SetPoints(std::move(out));
}

void PolylineObj::WriteToPolyline(PolylineObj& target) const { target.points_ = points_; }
void PolylineObj::WriteToLine(LineObj& target) const { target.SetPoints({points_.front(), points_.back()}); }

PointObj PolylineObj::Point(double t, bool) const {
  require_points(*this, 2);
  const Span sp = polyline_span(Count(), t);
  return points_[sp.k] + (points_[sp.k + 1] - points_[sp.k]) * sp.u;
}

// Constant along a leg; at an interior vertex it is the derivative of the leg that follows,
// whatever side is asked for.
PointObj PolylineObj::Deriv1(double t, bool) const {
  require_points(*this, 2);
  const Span sp = polyline_span(Count(), t);
  return points_[sp.k + 1] - points_[sp.k];
}

std::unique_ptr<CurveObj> PolylineObj::Clone() const {
  auto c = std::make_unique<PolylineObj>();
  c->Assign(*this);
  return c;
}

// ---- Interactive forms ----

void BezierCurveObjUI::Pick(int prompt) { pick_into(*this, prompt, kTypeSpline); }
void BezierCurveObjUI::Show(int colour) { show_as(*this, kTypeSpline, colour); }
std::unique_ptr<CurveObj> BezierCurveObjUI::Clone() const {
  auto c = std::make_unique<BezierCurveObjUI>();
  c->Assign(*this);
  return c;
}
// Overridden so that the refined curve can still be picked and shown.
std::unique_ptr<BezierCurveObj> BezierCurveObjUI::Refine(int k) const {
  auto c = std::make_unique<BezierCurveObjUI>();
  RefineInto(*c, k);
  return c;
}

void LineObjUI::Pick(int prompt) { pick_into(*this, prompt, kTypeLine); }
void LineObjUI::Show(int colour) { show_as(*this, kTypeLine, colour); }
std::unique_ptr<CurveObj> LineObjUI::Clone() const {
  auto c = std::make_unique<LineObjUI>();
  c->Assign(*this);
  return c;
}

void PolylineObjUI::Pick(int prompt) { pick_into(*this, prompt, kTypePolyline); }
void PolylineObjUI::Show(int colour) { show_as(*this, kTypePolyline, colour); }
std::unique_ptr<CurveObj> PolylineObjUI::Clone() const {
  auto c = std::make_unique<PolylineObjUI>();
  c->Assign(*this);
  return c;
}

}  // namespace zor::geomobj
