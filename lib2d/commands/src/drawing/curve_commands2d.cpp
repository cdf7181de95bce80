// The curve commands of the 2D mode: ellipse arcs, spirals, involutes,
// conics, curves given by two formulas in t and smooth splines through
// picked points, each spline approximated within the 2D tolerance and made
// in one undo step.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawing_steps2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/curve_fitting.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "shell/toolbar.h"
#include "lib2d/messages2d.h"

namespace {

using namespace zor2d::drawing;

constexpr int kEllipseCentre = 29, kInvoluteCentre = 30, kSpiralCentre = 31;
constexpr int kMarkerStart = 43;
constexpr int kConicStart = 32, kConicEnd = 33, kConicApex = 34, kConicShape = 189;

struct CurveValues {
  // In each of the three arrays the last two entries are the range of angles in degrees. They are
  // converted only when the curve is built, so the dialogs work in degrees throughout.
  double ellipse[4] = {10, 20, 0, 360};
  double spiral[4] = {0, 30, 0, 360};
  double involute[3] = {10, 0, 360};
  double rho = 0.5;
  double from = 0, to = 360, step = 1;
  char x_formula[256] = "sin(t)*cos(t)", y_formula[256] = "cos(t)";
  double start_dir = 0, end_dir = 0;
  int start_free = 1, end_free = 1;
};
// The values live in the session context and are handed out by reference. What a dialog writes is
// therefore kept and offered again the next time.
CurveValues& V() {
  return session_context2d().parts.get<CurveValues>();
}

// The control polygon's arrays, freed on every exit.
struct Polygon {
  // The arrays come from the conversion functions and are released with free, not delete. A
  // Polygon must not be copied, or both copies would free the same arrays.
  double* x = nullptr;
  double* y = nullptr;
  ~Polygon() {
    std::free(x);
    std::free(y);
  }
};

// A null element is ignored without opening a step, so callers can pass the result of a creation
// function straight in.
void spline_in_own_step(Element2D* e) {
  if (!e) return;
  Undo_beginStep();
  Undo_createE(e);
  Undo_closeStep();
}

// The polygon of one analytic curve about the centre: its point count.
int analytic_polygon(int kind, const Point2D& c, Polygon* p) {
  // A count of 0 or less means that no curve came about. The spiral's call takes the angles before
  // the other two values, unlike the ellipse's and the involute's.
  const double tol = get_Zor_epsilon_2d();
  const CurveValues& v = V();
  if (kind == 1)
    return ellipse_to_bezier(c.x, c.y, v.ellipse[0], v.ellipse[1], 0, v.ellipse[2] * kDegree,
                             v.ellipse[3] * kDegree, tol, &p->x, &p->y);
  if (kind == 2)
    return spiral_to_bezier(c.x, c.y, v.spiral[2] * kDegree, v.spiral[3] * kDegree, v.spiral[0], v.spiral[1], tol,
                            &p->x, &p->y);
  return involute_to_bezier(c.x, c.y, v.involute[0], 0, v.involute[1] * kDegree, v.involute[2] * kDegree, tol,
                            &p->x, &p->y);
}

bool analytic_dialog(int kind) {
  CurveValues& v = V();
  if (kind == 1) return EllipseCurveDialog(v.ellipse) == 1;
  if (kind == 2) return SpiralCurveDialog(v.spiral) == 1;
  return EvolventDialog(v.involute) == 1;
}

// The angles of the kind's range, degrees.
void analytic_range(int kind, double* from, double* to) {
  const CurveValues& v = V();
  if (kind == 1) *from = v.ellipse[2], *to = v.ellipse[3];
  else if (kind == 2) *from = v.spiral[2], *to = v.spiral[3];
  else *from = v.involute[1], *to = v.involute[2];
}

void analytic_curves(int kind) {
  const int prompt = kind == 1 ? kEllipseCentre : kind == 2 ? kSpiralCentre : kInvoluteCentre;
  for (;;) {
    // The outer loop asks for the values, the inner one for centres, so one set of values can be
    // placed many times. Pick status 0 returns to the dialog and a negative one ends the command.
    if (!analytic_dialog(kind)) return;
    for (;;) {
      Point2D c;
      const int status = pick_point(prompt, &c.x, &c.y);
      if (status < 0) return;
      if (status == 0) break;
      AddTempPoint2D(c.x, c.y);
      double from, to;
      analytic_range(kind, &from, &to);
      // A range of practically no angle gives no curve. The centre is asked for again, not the
      // values.
      if (std::fabs(to - from) * kDegree < kEps) continue;
      Polygon p;
      const int n = analytic_polygon(kind, c, &p);
      // Without a polygon the values cannot be used, so the dialog is opened again.
      if (n <= 0) break;
      spline_in_own_step(create_bezier_spline(n, p.x, p.y));
    }
  }
}

// The three points of a conic; false when the command ends.
bool conic_points(Point2D* s, Point2D* e, Point2D* apex) {
  const int prompts[3] = {kConicStart, kConicEnd, kConicApex};
  Point2D* pts[3] = {s, e, apex};
  for (int i = 0; i < 3; ++i) {
    // The right button before a point asks again: there is nothing to
    // build from yet.
    int status;
    while ((status = pick_point(prompts[i], &pts[i]->x, &pts[i]->y)) == 0) {
    }
    if (status < 0) return false;
    AddTempPoint2D(pts[i]->x, pts[i]->y);
  }
  return true;
}

void ConicCurveCommand() {
  for (;;) {
    Point2D s, e, apex;
    if (!conic_points(&s, &e, &apex)) return;
    // The cross product is twice the area of the triangle of the three points. With start (0,0)
    // and end (10,0), an apex at (5,5) gives -50 and is accepted; one at (5,0) gives 0, lies on
    // the chord, and all three points are asked for again.
    if (std::fabs((apex.x - s.x) * (e.y - s.y) - (apex.y - s.y) * (e.x - s.x)) < kEps) continue;
    // This refers to the stored value, so even an entry outside the range is what the dialog shows
    // next.
    double& rho = V().rho;
    bool cancelled = false;
    for (;;) {
      if (edit_params2d(0, kConicShape, &rho) != 1) {
        cancelled = true;
        break;
      }
      if (rho > 0 && rho < 1) break;
      error_message2d(kMsgConicShape2D);
    }
    if (cancelled) continue;
    // The value is capped just below 1 for the calculation only; the stored one stays as entered.
    const double shape = rho > 0.99999 ? 0.99999 : rho;
    Polygon p;
    const int n = conic3p_to_bezier(s.x, s.y, e.x, e.y, apex.x, apex.y, shape, get_Zor_epsilon_2d(), &p.x, &p.y);
    if (n <= 0) return;
    spline_in_own_step(create_bezier_spline(n, p.x, p.y));
  }
}

// The spline fitted through the points; 0 made, 401 when they cannot be
// fitted.
int fitted_spline(const std::vector<Point2D>& pts) {
  // The result doubles as a message number, which the caller can show directly; 0 stands for
  // success.
  if (pts.size() < 3) return kMsgFitNoSpan2D;
  std::vector<double> x, y;
  for (const Point2D& p : pts) x.push_back(p.x), y.push_back(p.y);
  int count = static_cast<int>(pts.size());
  Polygon p;
  if (!fit_bezier_spline(x.data(), y.data(), &count, get_Zor_epsilon_2d(), &p.x, &p.y) || count < 1)
    return kMsgFitNoSpan2D;
  // Each span adds three control points to the first one, so 5 spans give 16.
  spline_in_own_step(create_bezier_spline(3 * count + 1, p.x, p.y));
  return 0;
}

void ParametricCurveCommand() {
  CurveValues& v = V();
  for (;;) {
    if (ParamCurveDialog(&v.from, &v.to, &v.step, v.x_formula, v.y_formula) != 1) return;
    std::vector<Point2D> pts;
    // Sampling and fitting report through the same number, and the fit is tried only after
    // successful sampling. Either failure shows its message and leads back to the dialog, which
    // edits the stored values and formulas in place.
    int r = sample_formula_curve(v.from, v.to, v.step, v.x_formula, v.y_formula, &pts);
    if (r == 0) r = fitted_spline(pts);
    if (r != 0) error_message2d(r);
  }
}

// The direction (degrees) of a line, arc or spline that passes within
// the tolerance of the point, turned round when the spline leaves from the
// element's own start (at_start) or arrives at its own end; false when no
// element lies there.
bool direction_at_end(const Point2D& p, bool at_start, double* degrees) {
  const double tol = get_Zor_epsilon_2d();
  const Detail* d = current_detail();
  if (!d) return false;
  for (const Element2D* e = d->first_element; e; e = e->next) {
    // Elements that are not shown are passed over, as are markers and circles, so none of them
    // sets a direction.
    if (e->level <= 0 || e->colour < 0 || e->type == kElemMarker || e->type == kElemCircle) continue;
    const bool on_start = std::hypot(e->start->x - p.x, e->start->y - p.y) < tol;
    const bool on_end = std::hypot(e->end->x - p.x, e->end->y - p.y) < tol;
    bool on = on_start || on_end;
    // Only a line can also be met between its ends; arcs and splines count solely by their end
    // points.
    if (!on && e->type == kElemLine) {
      double fx, fy;
      pl(e->start->x, e->start->y, e->end->x, e->end->y, p.x, p.y, &fx, &fy);
      // `along` is not divided by the length, so it is compared with the squared length. On a line
      // from (0,0) to (10,0) the point (4,0) gives 40 against 100 and lies on it, while (12,0)
      // gives 120 and lies beyond.
      const double along = (fx - e->start->x) * (e->end->x - e->start->x) + (fy - e->start->y) * (e->end->y - e->start->y);
      const double l2 = std::pow(e->end->x - e->start->x, 2) + std::pow(e->end->y - e->start->y, 2);
      on = std::hypot(fx - p.x, fy - p.y) < tol && along >= 0 && along <= l2;
    }
    if (!on) continue;
    const Point2D dir = element_direction_at(e, p.x, p.y);
    // A direction of practically no length has no usable angle, so the search goes on with the
    // next element.
    if (std::hypot(dir.x, dir.y) < kEps) continue;
    *degrees = std::atan2(dir.y, dir.x) / kDegree;
    // The spline should continue the element and not run back over it. If the direction is 0
    // degrees where the spline leaves from the element's own start, the result is 180; leaving
    // from the element's end, it stays 0.
    if ((at_start && on_start) || (!at_start && on_end)) *degrees += 180;
    return true;
  }
  return false;
}

// The smooth spline through the temporary points, with the end-direction
// dialog unless `quiet`; null when the dialog was cancelled.
Element2D* BuildSplineThroughPoints(bool quiet) {
  CurveValues& v = V();
  // The quiet way asks nothing and ignores the stored end directions, so both ends are left free.
  // The returned element is drawn but not yet recorded for undo; that is the caller's part.
  if (!quiet) {
    const TempPoint2D* a = FirstTempPoint2D();
    const TempPoint2D* b = LastTempPoint2D();
    // A neighbour found at an end fills in its direction and marks that end as given before the
    // dialog opens, so the user can still change it.
    if (a && direction_at_end({a->x, a->y}, true, &v.start_dir)) v.start_free = 0;
    if (b && direction_at_end({b->x, b->y}, false, &v.end_dir)) v.end_free = 0;
    if (SplineEndsDialog(&v.start_dir, &v.end_dir, &v.start_free, &v.end_free) != 1) return nullptr;
  }
  const int n = TempPointCount2D();
  SplineNode2D* nodes = TempPointsToNodes2D();
  if (!nodes) return nullptr;
  ElementGeometry2D g{};
  // The parameter grows by one from node to node, so 5 points run from 0 to 4.
  g.spline = SplineData2D{0, double(n - 1), n, nodes};
  const bool start_given = !quiet && v.start_free == 0, end_given = !quiet && v.end_free == 0;
  spline_through_points(&g.spline, v.start_dir * kDegree, start_given, v.end_dir * kDegree, end_given);
  const TempPoint2D* first = FirstTempPoint2D();
  const TempPoint2D* last = LastTempPoint2D();
  Element2D* e = new_element(kElemSpline, &g, create_point(first->x, first->y), create_point(last->x, last->y));
  // If no element was made, nobody else has taken over the nodes, so they are freed here.
  if (!e) {
    free_spline_nodes(nodes);
    return nullptr;
  }
  straighten_flat_spans(&e->geom.spline);
  DrawElement2D(e);
  return e;
}

void SplineThroughPointsCommand() {
  for (;;) {
    EndCommand2D();
    // The largest float value stands for "no last point", so that the first pick does not pass for
    // a repetition.
    Point2D last{3.4028234663852886e38, 3.4028234663852886e38};
    int status;
    for (;;) {
      // Taking back is offered only while there is a point to take back.
      EnableUndo(TempPointCount2D() > 0 ? 1 : 0);
      Point2D p;
      if (TempPointCount2D() > 0) SetRubberBand2D(RubberLineFromPoint2D);
      status = pick_point(kPointPrompt, &p.x, &p.y);
      SetRubberBand2D(nullptr);
      if (status == 1) {
        // A second pick of exactly the same place is dropped, so no two neighbouring nodes
        // coincide.
        if (p.x == last.x && p.y == last.y) continue;
        AddTempPoint2D(p.x, p.y);
        last = p;
      } else if (status == -5) {
        // After a point is taken back, `last` must follow the new final point; otherwise the
        // repetition test would compare with a point that is gone.
        RemoveLastTempPoint2D();
        const TempPoint2D* l = LastTempPoint2D();
        last = l ? Point2D{l->x, l->y} : Point2D{3.4028234663852886e38, 3.4028234663852886e38};
      } else {
        break;
      }
    }
    EnableUndo(0);
    const int n = TempPointCount2D();
    // Only 0 and -2 finish a spline; other statuses drop the points and end the command. After 0
    // the next spline begins, while -2 builds this one without the dialog and then ends.
    if (status == -1 || (status != 0 && status != -2) || n < 2) return;
    // Two points give a straight spline, with no question about end directions.
    if (n == 2) {
      const TempPoint2D* a = FirstTempPoint2D();
      spline_in_own_step(create_straight_spline(a->x, a->y, a->next->x, a->next->y));
    } else {
      Element2D* e = BuildSplineThroughPoints(status == -2);
      if (!e) return;
      spline_in_own_step(e);
    }
    if (status == -2) return;
  }
}

// The chain of markers: the free point elements still to visit and the
// last direction of travel.
struct MarkerChain {
  // Visited markers are taken out, so the chain passes each one only once and comes to an end.
  std::vector<Element2D*> left;
  Point2D at{};
  Point2D travel{};
  bool first = true;
};

// The next marker of the chain: 2 with its point, 0 when none is left.
int NextMarkerForSpline(MarkerChain* chain, Point2D* point) {
  const double tol = get_Zor_epsilon_2d();
  size_t best = chain->left.size();
  // This is also an upper limit: if all remaining markers cost 1e8 or more, none is chosen and the
  // chain ends.
  double best_cost = 1e8;
  for (size_t i = 0; i < chain->left.size(); ++i) {
    const Point2D p = start_of(chain->left[i]);
    const double d = std::hypot(p.x - chain->at.x, p.y - chain->at.y);
    // A marker at the current place is taken at once, whatever the direction of travel, so
    // coinciding markers are used up together.
    if (d < tol) {
      best = i;
      break;
    }
    // Without a direction of travel, plain distance decides. That holds for the first step and
    // after a step of practically no length, for example when the first marker lies on the start
    // point.
    const bool nearest = chain->first || std::hypot(chain->travel.x, chain->travel.y) < kEps;
    const double cost = nearest ? d : marker_cost2d(chain->at, chain->travel.x, chain->travel.y, p);
    if (cost < best_cost) best_cost = cost, best = i;
  }
  if (best == chain->left.size()) return 0;
  *point = start_of(chain->left[best]);
  chain->left.erase(chain->left.begin() + static_cast<long>(best));
  // The travel has to be worked out before `at` moves to the new point, or it would come out as
  // zero.
  chain->travel = {point->x - chain->at.x, point->y - chain->at.y};
  chain->at = *point;
  chain->first = false;
  return 2;
}

void SplineThroughMarkersCommand() {
  ObjectList2D* list = nullptr;
  if (SelectObjects2D(466, 1, &list) < 1) {
    FreeSelection2D(&list);
    return;
  }
  MarkerChain chain;
  for (ObjectList2D* n = list; n; n = n->next)
    if (n->ref && n->ref->kind == kKindElement) {
      auto* e = static_cast<Element2D*>(n->ref->object);
      if (e->type == kElemMarker && e->contour_count == 0) chain.left.push_back(e);
    }
  FreeSelection2D(&list);
  // The picked point only decides where the chain begins; it does not become a point of the
  // spline.
  if (pick_point(kMarkerStart, &chain.at.x, &chain.at.y) < 1) return;
  EndCommand2D();
  Point2D p;
  while (NextMarkerForSpline(&chain, &p) == 2) {
    const TempPoint2D* last = LastTempPoint2D();
    // Markers lying on exactly the same place add one point, not several.
    if (!last || last->x != p.x || last->y != p.y) AddTempPoint2D(p.x, p.y);
  }
  // With fewer than three different points in the chain no spline is made.
  if (TempPointCount2D() < 3) return;
  spline_in_own_step(BuildSplineThroughPoints(false));
}

void EllipseArcCommand() { analytic_curves(1); }
void SpiralCommand() { analytic_curves(2); }
void InvoluteCommand() { analytic_curves(3); }

}  // namespace

namespace zor2d::drawing {
// The caller gets an element without an undo record and has to make the step itself.
Element2D* spline_through_temp_points(bool quiet) { return BuildSplineThroughPoints(quiet); }
}  // namespace zor2d::drawing

extern "C" {
int SplineThroughPoints2D(int kind) {
  if (kind == 1) EllipseArcCommand();
  else if (kind == 2) SpiralCommand();
  else InvoluteCommand();
  return 0;
}
int SplineWithValues2D(int) {
  ConicCurveCommand();
  return 0;
}
int FreeSpline2D(int) {
  SplineThroughPointsCommand();
  return 0;
}
int SplineThroughObjectPoints2D(int) {
  SplineThroughMarkersCommand();
  return 0;
}
int ParametricCurve2D(int) {
  ParametricCurveCommand();
  return 0;
}
}  // extern "C"
