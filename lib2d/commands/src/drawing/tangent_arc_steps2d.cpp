// What the tangent arcs of a radius and the corner-arc candidates share.
#include "tangent_arc_steps2d.h"

#include <cmath>
#include <vector>

#include "drawing_steps2d.h"
#include "../splines/span2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/spline_tangents2d.h"
#include "lib2d/undo2d.h"

namespace zor2d::drawing {

// Reads the arc member of the geometry without checking the element's type, so callers must pass
// an arc.
zor2d::ArcGeom2D arc_geom_of(const Element2D* e) {
  const ArcData2D& g = e->geom.arc;
  return {start_of(e), {g.inner_x, g.inner_y}, end_of(e), g.r, {g.cx, g.cy}};
}

// Works through the shared pick state: the locator is moved to p and stays there after the call.
Point2D nearest_point_on(const Element2D* e, const Point2D& p) {
  set_locator2d(p.x, p.y);
  // The largest float as the starting distance lets a hit at an ordinary distance count as nearer.
  pick_state2d().nearest = 3.4028234663852886e38;
  if (!e || !element_hits_aperture(e, 1 | 2 | 4 | 8 | 32)) return p;
  return {pick_state2d().nearest_x, pick_state2d().nearest_y};
}

zor2d::ArcGeom2D arc_with_end_moved(zor2d::ArcGeom2D g, const Point2D& to, bool at_start) {
  // The direction has to be read before an end is replaced, since the new middle point is built
  // from it.
  const int dir = zor2d::arc_direction(g);
  (at_start ? g.s : g.e) = to;
  g.m = zor2d::arc_mid_from_chord(g.s, g.e, dir, g.r, g.c);
  return g;
}

// For a spline element the pointer refers into the element, which must outlive this object;
// otherwise it refers to this object's own data, so a plain copy would still point into the
// source.
SplineOf2D::SplineOf2D(const Element2D* e) {
  if (e->type == kElemSpline) {
    spline = &e->geom.spline;
    return;
  }
  const Point2D s = start_of(e), t = end_of(e);
  const Point2D m = e->type == kElemArc ? Point2D{e->geom.arc.inner_x, e->geom.arc.inner_y}
                                        : Point2D{(s.x + t.x) / 2, (s.y + t.y) / 2};
  arc_to_bezier(s.x, s.y, m.x, m.y, t.x, t.y, &data, nodes);
  spline = &data;
}

namespace {

// The foot of c on the spline near the parameter: Newton on the span for
// the point whose tangent is square to its distance from c.
bool foot_on_spline(const SplineData2D& s, double* param, const Point2D& c, Point2D* foot) {
  int k = static_cast<int>(std::floor(*param));
  zor2d::spans::Span sp;
  // A parameter at the very end of the spline names no span of its own: with three spans, 3.0
  // falls back to span 2 with t = 1.
  if (!zor2d::spans::span_of(s, k, &sp) && !zor2d::spans::span_of(s, --k, &sp)) return false;
  double t = *param - k;
  for (int i = 0; i < 30; ++i) {
    const double u = 1 - t;
    auto d1 = [&](const double* p) { return 3 * (u * u * (p[1] - p[0]) + 2 * u * t * (p[2] - p[1]) + t * t * (p[3] - p[2])); };
    auto d2 = [&](const double* p) { return 6 * (u * (p[2] - 2 * p[1] + p[0]) + t * (p[3] - 2 * p[2] + p[1])); };
    const Point2D b = sp.at(t), db{d1(sp.x), d1(sp.y)}, ddb{d2(sp.x), d2(sp.y)};
    // f is half the derivative of the squared distance to c and fp is its slope; where fp is not
    // positive, Newton would not be heading for a nearest point.
    const double f = (b.x - c.x) * db.x + (b.y - c.y) * db.y;
    const double fp = db.x * db.x + db.y * db.y + (b.x - c.x) * ddb.x + (b.y - c.y) * ddb.y;
    if (fp <= 0) return false;
    const double step = f / fp;
    // The search stays on its starting span: t = 0.9 with a step of -0.3 would give 1.2 and is
    // held at 1.
    t = std::fmin(1.0, std::fmax(0.0, t - step));
    if (std::fabs(step) < 1e-15) break;
  }
  *foot = sp.at(t);
  *param = k + t;
  return true;
}

// An arc stands in the search as Bezier spans, which leave its tangency
// point a little off its circle: the centre is moved alternately to its
// distance from the arc's centre and from the spline until both hold, and
// the tangency points follow. A result that would move by more than the
// 2D tolerance is left as found.
void refine_on_arc(const Element2D* arc, const SplineData2D& spline, double r, SplineFilletArc2D* k) {
  const Point2D ca{arc->geom.arc.cx, arc->geom.arc.cy};
  const double rho = arc->geom.arc.r, d0 = std::hypot(k->c.x - ca.x, k->c.y - ca.y);
  // The centre lies at rho + r for an outside touch, at |rho - r| for an inside one; the nearer is
  // kept. With rho 10, r 3 and d0 12.98 the target is 13, not 7.
  const double target = std::fabs(d0 - (rho + r)) < std::fabs(d0 - std::fabs(rho - r)) ? rho + r : std::fabs(rho - r);
  Point2D c = k->c, foot = k->t2;
  double param = k->param2;
  for (int i = 0; i < 200; ++i) {
    const double l = std::hypot(c.x - ca.x, c.y - ca.y);
    if (l < kEps) return;
    c = {ca.x + (c.x - ca.x) * target / l, ca.y + (c.y - ca.y) * target / l};
    if (!foot_on_spline(spline, &param, c, &foot)) return;
    const double m = std::hypot(c.x - foot.x, c.y - foot.y);
    if (m < kEps) return;
    const Point2D next{foot.x + (c.x - foot.x) * r / m, foot.y + (c.y - foot.y) * r / m};
    const double moved = std::hypot(next.x - c.x, next.y - c.y);
    c = next;
    if (moved < 1e-13) break;
  }
  const double l = std::hypot(c.x - ca.x, c.y - ca.y);
  // When the new circle encloses the given one, the touch lies opposite its centre: with rho 4 and
  // r 10 the centre is 6 away and the touch 4 away on the other side.
  const double side = target == rho + r || rho > r ? 1 : -1;
  const Point2D t1{ca.x + side * rho * (c.x - ca.x) / l, ca.y + side * rho * (c.y - ca.y) / l};
  const double tol = get_Zor_epsilon_2d();
  if (std::hypot(t1.x - k->t1.x, t1.y - k->t1.y) > tol || std::hypot(foot.x - k->t2.x, foot.y - k->t2.y) > tol) return;
  SplineFilletArc2D refined = *k;
  refined.c = c, refined.t1 = t1, refined.t2 = foot, refined.param2 = param;
  if (zor2d::arc_mid_point_by_centre(c, t1, foot, 1, &refined.m) == 0) *k = refined;
}

}  // namespace

int each_spline_fillet(const Element2D* a, const Element2D* b, double r, const Point2D& from,
                       const std::function<int(const SplineFilletArc2D&)>& visit) {
  const SplineOf2D sa(a), sb(b);
  const Point2D nb = nearest_point_on(b, from), na = nearest_point_on(a, from);
  // Mirroring starts the search from across the curve: from (0, 5) with nearest point (0, 2) gives
  // (0, -1).
  const Point2D starts[3] = {from, {2 * nb.x - from.x, 2 * nb.y - from.y}, {2 * na.x - from.x, 2 * na.y - from.y}};
  const double tol = get_Zor_epsilon_2d();
  std::vector<SplineFilletArc2D> seen;
  for (const Point2D& start : starts) {
    SplineFillet2D f{};
    for (int restart = 1; next_spline_fillet(sa.spline, sb.spline, restart, start.x, start.y, r, &f); restart = 0) {
      SplineFilletArc2D k{{f.t1x, f.t1y}, {}, {f.t2x, f.t2y}, {f.cx, f.cy}, 0, 0};
      if (zor2d::arc_mid_point_by_centre(k.c, k.t1, k.t2, 1, &k.m)) continue;
      k.param1 = a->type == kElemSpline ? f.param1 : 0;
      k.param2 = b->type == kElemSpline ? f.param2 : 0;
      // Refining comes before the comparison below, so duplicates are judged by their final
      // tangency points.
      if (a->type == kElemArc && b->type == kElemSpline) refine_on_arc(a, *sb.spline, r, &k);
      bool shown = false;
      for (const SplineFilletArc2D& o : seen)
        shown = shown || (std::hypot(o.t1.x - k.t1.x, o.t1.y - k.t1.y) < tol &&
                          std::hypot(o.t2.x - k.t2.x, o.t2.y - k.t2.y) < tol);
      if (shown) continue;
      // Noted before the visit, so an arc passed over with status 0 is not handed out again from
      // another start.
      seen.push_back(k);
      if (const int status = visit(k)) return status;
    }
  }
  return 0;
}

int offer_arc(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c, double r,
              const std::function<void(Element2D*)>& apply) {
  const int status = ConfirmArc3P2D(s.x, s.y, m.x, m.y, e.x, e.y);
  if (accepted(status)) {
    Undo_beginStep();
    Element2D* arc = arc_recorded(s, m, e, c, std::fabs(r));
    // Without a recorded arc the elements stay untouched, but the step is still closed and the
    // confirmation status returned.
    if (arc) apply(arc);
    Undo_closeStep();
  }
  return status;
}

}  // namespace zor2d::drawing
