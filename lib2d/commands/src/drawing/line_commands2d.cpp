// The commands of the 2D line group: lines through points, polylines,
// lines at an angle to an element, tangent lines, parallels and concentric
// arcs, tangents from a point and between two objects, and chamfers.
#include <cmath>
#include <vector>

#include "drawing_steps2d.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/drafting_solvers.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/spline_tangents2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/command_queries.h"
#include "shell/param_dialogs.h"
#include "shell/toolbar.h"
#include "lib2d/messages2d.h"

namespace {

using namespace zor2d::drawing;

// Runs the interactive line commands: each loops over picks, a value dialog and candidates shown
// one after another until an answer ends it. For line candidates 0 asks for the next one, 1
// accepts and goes on, -2 accepts and finishes, and other answers leave the candidate unbuilt. The
// values come from one record held by the session, which the dialogs edit in place. Where a new
// line touches a curve or cuts a corner, the change to the elements and the new line share one
// undo step. The functions at the end are the entrances and return 0 however the command ended.
constexpr int kAngleLength = 172, kDistance = 173, kLengthAngle = 175, kTwoLengths = 187;
constexpr int kTrimQuestion = 298, kTrimAlternatives = 299;
constexpr int kPolylineColour = 12;

// What the line commands keep between runs.
struct LineValues {
  double angle = 0, length = 10;          // at an angle to an element
  double curve_angle = 0, curve_length = 10;  // tangent to a curve at an angle
  double distance = 1;                    // parallel
  double d1 = 1, d2 = 1;                  // chamfer by two lengths
  double chamfer_length = 1, chamfer_angle = 0;
  // Each chamfer command remembers its own trimming choice, which ask_trim offers again as the
  // preset.
  int trim_two = 1, trim_angle = 1;
  double along_length = 10, normal_length = 10;
  double fixed_angle = 0;  // the angle the dialog shows along (0) or square (90)
};
// Hands out a reference, so a value typed in a dialog or a sign flipped while candidates are shown
// is still there on the next run.
LineValues& V() {
  return session_context2d().parts.get<LineValues>();
}

zor2d::ArcGeom2D arc_geom(const Element2D* e) {
  const ArcData2D& g = e->geom.arc;
  return {start_of(e), {g.inner_x, g.inner_y}, end_of(e), g.r, {g.cx, g.cy}};
}

void LineTwoPointsCommand() {
  for (;;) {
    // Nothing can be taken back before the first point is set; undo is enabled only once that
    // point exists.
    EnableUndo(0);
    double x1, y1, x2, y2;
    if (pick_point(kPointPrompt, &x1, &y1) < 1) break;
    AddTempPoint2D(x1, y1);
    EnableUndo(1);
    SetRubberBand2D(RubberLineFromPoint2D);
    const int status = pick_point(kPointPrompt, &x2, &y2);
    SetRubberBand2D(nullptr);
    // Status -5 takes the first point back, and the loop asks for it again.
    if (status == -5) {
      RemoveLastTempPoint2D();
      continue;
    }
    if (status < 1) break;
    AddTempPoint2D(x2, y2);
    line_in_own_step(x1, y1, x2, y2);
  }
  EnableUndo(0);
}

// Draws the stored vertices, so erasing with colour 0 has to happen before a vertex is removed
// from the list.
void draw_polyline(int colour) {
  for (TempPoint2D* p = FirstTempPoint2D(); p && p->next; p = p->next) DrawLine2D(colour, p->x, p->y, p->next->x, p->next->y);
}

// Builds the contour of the vertices; false when nothing could be made.
void polyline_contour() {
  Contour2D* c = new_contour();
  // n vertices give up to n - 1 lines; a line that create_line refuses is left out.
  for (TempPoint2D* p = FirstTempPoint2D(); p && p->next; p = p->next)
    if (Element2D* e = create_line(p->x, p->y, p->next->x, p->next->y)) add_contour_element(c, e);
  // A contour without elements is deleted here, before it could be recorded for undo.
  if (!c->first) {
    delete_contour(c);
    return;
  }
  const double zero[7] = {};
  attach_record(&c->record, new_primitive(100, 0, 0, zero));
  Undo_beginStep();
  // Recorded once, after its elements were added, so the polyline is a single step for undo.
  Undo_createC(c);
  Undo_closeStep();
  DrawContour2D(c);
}

// The outer loop makes one polyline per round, the inner one takes its vertices. Leaving the inner
// loop by break starts the next polyline.
void PolylineCommand() {
  for (;;) {
    for (;;) {
      double x, y;
      // The band hangs on the previous vertex, so there is none before the first.
      if (TempPointCount2D() > 0) SetRubberBand2D(RubberLineFromPoint2D);
      const int status = pick_point(kPointPrompt, &x, &y);
      SetRubberBand2D(nullptr);
      if (status == 1) {
        AddTempPoint2D(x, y);
        EnableUndo(1);
        draw_polyline(kPolylineColour);
        continue;
      }
      if (status == -5) {
        // Erases with the old list first; once the vertex is gone its line could no longer be
        // redrawn in colour 0.
        draw_polyline(0);
        RemoveLastTempPoint2D();
        if (TempPointCount2D() > 0) draw_polyline(kPolylineColour);
        else EnableUndo(0);
        continue;
      }
      // Status 0 builds from two vertices on and otherwise ends the command. Status -2 always
      // comes through here, builds if there are two, and then ends it.
      const bool build = (status == 0 && TempPointCount2D() >= 2) || status == -2;
      if (!build) {
        EnableUndo(0);
        return;
      }
      draw_polyline(0);
      if (TempPointCount2D() >= 2) polyline_contour();
      EndCommand2D();
      EnableUndo(0);
      if (status == -2) return;
      break;
    }
  }
}

// The unit direction of the element where it lies nearest to p; false
// when the point lies at an arc's centre.
bool direction_near(const Element2D* e, const Point2D& p, const ObjectRef2D& ref, Point2D* dir) {
  if (e->type == kElemArc) {
    // The radius from the centre to p, turned a quarter counterclockwise, is the tangent. With p 5
    // to the right of the centre v is (0, 5), and the direction (0, 1).
    const Point2D v{e->geom.arc.cy - p.y, p.x - e->geom.arc.cx};
    const double l = std::hypot(v.x, v.y);
    if (l <= kEps) return false;
    *dir = {v.x / l, v.y / l};
    return true;
  }
  // On a spline the direction is taken at the picked place and not near p, and the pick's
  // parameter is put into the shared drafting state ahead of the call.
  if (e->type == kElemSpline) drafting_edits2d().spline_param = ref.t;
  *dir = element_direction_at(e, e->type == kElemSpline ? ref.x : p.x, e->type == kElemSpline ? ref.y : p.y);
  return std::hypot(dir->x, dir->y) > kEps;
}

// The value dialog of the kind: 1 an angle and a length, 2 along, 3 square.
bool ask_angle_length(int kind, double** angle, double** length) {
  LineValues& v = V();
  if (kind == 1) {
    *angle = &v.angle, *length = &v.length;
    return edit_params2d(0, kAngleLength, &v.angle, &v.length) > 0;
  }
  // The angle is fixed by the kind, so the dialog asks for the length only. Both pointers lead
  // into the kept record, which lets offer_by_sign change the length there.
  v.fixed_angle = kind == 2 ? 0 : 90;
  *angle = &v.fixed_angle;
  *length = kind == 2 ? &v.along_length : &v.normal_length;
  return edit_params2d(0, kDistance, *length) > 0;
}

// Candidates with the length and its negation in turn: the status.
int offer_by_sign(const Point2D& p, double theta, double* length) {
  for (;;) {
    const Point2D e{p.x + *length * std::cos(theta), p.y + *length * std::sin(theta)};
    // With p at the origin, theta 0 and length 10 the ends offered are (10, 0), (-10, 0), (10, 0)
    // and so on, until the answer is not 0. The sign reached last stays in the kept length.
    const int status = ConfirmLine2D(p.x, p.y, e.x, e.y);
    if (accepted(status)) {
      line_in_own_step(p.x, p.y, e.x, e.y);
      return status;
    }
    if (status != 0) return status;
    *length = -*length;
  }
}

void lines_relative_to_element(int kind) {
  for (;;) {
    Point2D p;
    if (pick_point(kPointPrompt, &p.x, &p.y) < 1) return;
    AddTempPoint2D(p.x, p.y);
    ObjectRef2D ref{};
    if (PickObject2D(0, 14, &ref) < 1) return;
    Element2D* e = element_of(ref);
    Point2D dir;
    if (!e || !direction_near(e, p, ref, &dir)) return;
    double *angle, *length;
    if (!ask_angle_length(kind, &angle, &length)) return;
    // The angle is counted from the element's direction, so 0 runs along it and 90 stands square
    // to it.
    const double theta = std::atan2(dir.y, dir.x) + *angle * kDegree;
    const int status = offer_by_sign(p, theta, length);
    // After -2 the line has been built already; only 1 asks for another point.
    if (status != 1) return;
  }
}

// Sub-codes 4, 10 and 11: at the held angle, along the element (angle 0)
// and square to it (angle 90).
void LineAtAngleToElementCommand() { lines_relative_to_element(1); }
void TangentLineCommand() { lines_relative_to_element(2); }
void NormalLineCommand() { lines_relative_to_element(3); }

// One tangent line of the arc at the direction; the status.
int curve_tangent_on_arc(Element2D* e) {
  LineValues& v = V();
  // On a circle the counterclockwise tangent is a quarter turn ahead of the radius, so the
  // touching point lies a quarter turn back. For a line at 90 degrees phi is 0, the rightmost
  // point.
  const double phi = v.curve_angle * kDegree - M_PI / 2;
  const ArcData2D& g = e->geom.arc;
  for (int variant = 1;; variant = 3 - variant) {
    const double at = variant == 1 ? phi : phi + M_PI;
    // On the opposite side of the circle the tangent runs backwards; the negative length turns it
    // round again, so both candidates point the same way.
    const double l = variant == 1 ? v.curve_length : -v.curve_length;
    const Point2D s{g.cx + g.r * std::cos(at), g.cy + g.r * std::sin(at)};
    const Point2D t{s.x + l * std::cos(at + M_PI / 2), s.y + l * std::sin(at + M_PI / 2)};
    const int status = ConfirmLine2D(s.x, s.y, t.x, t.y);
    if (accepted(status)) {
      Undo_beginStep();
      // The cut and the new line belong to one step, so undo takes both back together.
      BreakElementAt2D(e, s.x, s.y, 0);
      if (Element2D* line = create_line(s.x, s.y, t.x, t.y)) Undo_createE(line);
      Undo_closeStep();
    }
    if (status != 0) return status;
  }
}

int curve_tangent_on_spline(Element2D* e) {
  LineValues& v = V();
  const double dx = v.curve_length * std::cos(v.curve_angle * kDegree);
  const double dy = v.curve_length * std::sin(v.curve_angle * kDegree);
  // `first` is 1 only for the opening call, which starts the search; later calls ask for the next
  // solutions. When none are left the result is -1, which ends the command.
  for (int first = 1;; first = 0) {
    double x[2], y[2], s[2];
    const int n = spline_tangent_parallel_next(e, first, 0, dx, 0, dy, &x[0], &y[0], &x[1], &y[1], &s[0], &s[1]);
    if (n <= 0) return -1;
    for (int i = 0; i < n; ++i) {
      const int status = ConfirmLine2D(x[i], y[i], x[i] + dx, y[i] + dy);
      if (accepted(status)) {
        Undo_beginStep();
        // A spline is cut by its parameter as well as the point, so s[i] has to belong to the same
        // solution as x[i] and y[i].
        BreakElementAt2D(e, x[i], y[i], s[i]);
        if (Element2D* line = create_line(x[i], y[i], x[i] + dx, y[i] + dy)) Undo_createE(line);
        Undo_closeStep();
      }
      if (status != 0) return status;
    }
  }
}

void TangentLineAtAngleCommand() {
  ObjectRef2D ref{};
  if (PickObject2D(3, 12, &ref) < 1) return;
  for (;;) {
    LineValues& v = V();
    if (edit_params2d(0, kAngleLength, &v.curve_angle, &v.curve_length) <= 0) return;
    Element2D* e = element_of(ref);
    if (!e) return;
    const int status = e->type == kElemArc ? curve_tangent_on_arc(e) : curve_tangent_on_spline(e);
    if (status != 1) return;
    if (PickObject2D(3, 12, &ref) < 1) return;
  }
}

// The concentric arc; the status.
int offer_concentric(const Element2D* e) {
  const ArcData2D& g = e->geom.arc;
  const double tol = get_Zor_epsilon_2d();
  // A copy: switching sides here leaves the kept distance as the dialog set it, unlike in
  // offer_parallel.
  double d = V().distance;
  // The radius would vanish on one side only: that side is left out. When
  // both sides vanish no arc is offered at all.
  if (g.r + d <= tol) d = -d;
  if (g.r + d <= tol) return 0;
  // With radius 5 and distance -8 the first side would give -3, so d becomes 8 and the radius 13.
  // The other side fails this test, and 13 is offered again after each 0.
  const bool other_side = g.r - d > tol;
  const Point2D c{g.cx, g.cy};
  const Point2D pts[3] = {start_of(e), {g.inner_x, g.inner_y}, end_of(e)};
  for (;;) {
    const double rr = g.r + d;
    Point2D q[3];
    // Scaling about the centre keeps the angles of all three points, so the new arc spans the same
    // sector. Radius 10 and d = 5 move each point out by the factor 1.5.
    for (int i = 0; i < 3; ++i) q[i] = {c.x + (pts[i].x - c.x) * rr / g.r, c.y + (pts[i].y - c.y) * rr / g.r};
    const int status = ConfirmArc3P2D(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
    if (status == 1) {
      Undo_beginStep();
      arc_recorded(q[0], q[1], q[2], c, rr);
      Undo_closeStep();
    }
    if (status != 0) return status == 1 ? 1 : -1;
    if (other_side) d = -d;
  }
}

int offer_parallel(const Element2D* e) {
  const double theta = point_angle(e->start, e->end);
  for (;;) {
    // A reference into the kept values: the side shown last is the one offered first next time.
    double& d = V().distance;
    const Point2D off{d * std::cos(theta + M_PI / 2), d * std::sin(theta + M_PI / 2)};
    const Point2D a{e->end->x + off.x, e->end->y + off.y}, b{e->start->x + off.x, e->start->y + off.y};
    const int status = ConfirmLine2D(a.x, a.y, b.x, b.y);
    if (accepted(status)) {
      line_in_own_step(a.x, a.y, b.x, b.y);
      return status;
    }
    if (status != 0) return status;
    d = -d;
  }
}

void ParallelOffsetCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(0, 6, &ref) < 1) return;
    if (edit_params2d(0, kDistance, &V().distance) <= 0) return;
    const Element2D* e = element_of(ref);
    if (!e) return;
    const int status = e->type == kElemArc ? offer_concentric(e) : offer_parallel(e);
    // A 0 from offer_concentric, when no arc is possible, only leads to the next pick.
    if (status < 0) return;
  }
}

// The tangents from a point to an arc, variants 1 and 2: the status with
// the tangent point.
int ConfirmPointArcTangent(const Point2D& p, const Element2D* arc, Point2D* t) {
  const zor2d::ArcGeom2D g = arc_geom(arc);
  // A point outside a circle has two tangents. A variant the solver cannot give is passed over,
  // and 0 at the end means none was taken, in which case t holds nothing to use.
  for (int variant = 1; variant <= 2; ++variant) {
    if (!zor2d::tangent_point_arc(p, g, variant, t)) continue;
    const int status = ConfirmLine2D(p.x, p.y, t->x, t->y);
    if (status != 0) return status;
  }
  return 0;
}

int ConfirmArcArcTangent(const Element2D* a, const Element2D* b, Point2D* t1, Point2D* t2) {
  const zor2d::ArcGeom2D ga = arc_geom(a), gb = arc_geom(b);
  // Two circles have up to four common tangents, each tried as one variant.
  for (int variant = 1; variant <= 4; ++variant) {
    if (!zor2d::tangent_arc_arc(ga, gb, variant, t1, t2)) continue;
    const int status = ConfirmLine2D(t1->x, t1->y, t2->x, t2->y);
    if (status != 0) return status;
  }
  return 0;
}

// The tangents from a point (radius 0) or an arc's circle to a spline,
// span by span: the status with the point on the spline, its parameter
// and the point on the first element; -1 after Esc.
struct SplineTangent {
  Point2D on_spline{}, from{};
  double param = 0;
};
int ConfirmSplineTangent(const Element2D* from, const Element2D* spline, SplineTangent* out) {
  Point2D q;
  // With radius 0 the circle shrinks to a point, so the same search serves a marker and an arc.
  double r = 0, s0 = 0;
  Point2D as{}, ae{};
  if (from->type == kElemMarker) {
    q = start_of(from);
  } else if (from->type == kElemArc) {
    q = {from->geom.arc.cx, from->geom.arc.cy}, r = from->geom.arc.r;
    as = start_of(from), ae = end_of(from);
    // The sign tells on which side of its chord the arc bulges. It is compared below with the side
    // of every touching point.
    s0 = (from->geom.arc.inner_x - as.x) * (ae.y - as.y) - (from->geom.arc.inner_y - as.y) * (ae.x - as.x);
  } else {
    return 0;
  }
  const SplineData2D& sp = spline->geom.spline;
  std::vector<double> x(3 * sp.node_count + 3), y(3 * sp.node_count + 3);
  if (sp.node_count < 2 || !spline_tables(sp, x.data(), y.data())) return 0;
  // The parameters may run downwards, so the limits are sorted first.
  const double lo = std::fmin(sp.first_param, sp.last_param), hi = std::fmax(sp.first_param, sp.last_param);
  for (int span = static_cast<int>(std::floor(lo)); span < hi && span < sp.node_count - 1; ++span) {
    if (zor_esc_hit()) return -1;
    SpanTangent2D t;
    // Whole parameters are the nodes, and each span runs from 0 to 1. A spline from 1.25 to 2.5 is
    // searched in span 1 from 0.25 to 1 and in span 2 from 0 to 0.5.
    const double tmin = std::fmax(lo - span, 0.0), tmax = std::fmin(hi - span, 1.0);
    for (int found = tangent_lines_span_circle(&x[3 * span], &y[3 * span], tmin, tmax, q.x, q.y, r, &t); found;
         found = next_tangent_solution(&t)) {
      const Point2D on_first{t.cx, t.cy};
      if (from->type == kElemArc) {
        const double side = (on_first.x - as.x) * (ae.y - as.y) - (on_first.y - as.y) * (ae.x - as.x);
        // The search works on the full circle; a touching point on the other side of the chord
        // lies on the part the arc does not cover. The loop then moves on to the next solution.
        if (side * s0 <= 0) continue;
      }
      const int status = ConfirmLine2D(on_first.x, on_first.y, t.tx, t.ty);
      if (accepted(status)) {
        *out = {{t.tx, t.ty}, on_first, span + t.param};
        return status;
      }
      // The accepting -2 has returned above, so a negative status here is a refusal that ends the
      // search.
      if (status < 0) return -1;
    }
  }
  return 0;
}

void TangentFromPointCommand() {
  for (;;) {
    Point2D p;
    if (pick_point(kPointPrompt, &p.x, &p.y) < 1) return;
    AddTempPoint2D(p.x, p.y);
    ObjectRef2D ref{};
    if (PickObject2D(0, 29, &ref) < 1) return;
    for (Element2D* m : members_of(ref)) {
      if (m->type != kElemArc && m->type != kElemSpline) continue;
      Point2D t;
      double param = 0;
      int status;
      if (m->type == kElemArc) {
        status = ConfirmPointArcTangent(p, m, &t);
      } else {
        // The spline search takes an element as its origin, so the point becomes an undrawn marker
        // for that time. It is deleted before the undo step opens and is never recorded.
        Element2D* from = create_marker_nodraw(p.x, p.y);
        SplineTangent st;
        status = from ? ConfirmSplineTangent(from, m, &st) : 0;
        if (from) delete_element(from);
        t = st.on_spline, param = st.param;
      }
      if (accepted(status)) {
        Undo_beginStep();
        BreakElementAt2D(m, t.x, t.y, param);
        if (Element2D* line = create_line(p.x, p.y, t.x, t.y)) Undo_createE(line);
        Undo_closeStep();
      }
      if (status < 0) return;
      // Once m has been cut, the collected members are not used further: 1 leaves for a new point
      // and -2 has already returned. Only 0 tries the next member.
      if (status == 1) break;
    }
  }
}

// One pair of members: the status.
int tangent_pair(Element2D* a, Element2D* b) {
  Point2D t1, t2;
  int status = 0;
  // The spline goes second, as ConfirmSplineTangent expects its arguments.
  if (a->type == kElemSpline && (b->type == kElemMarker || b->type == kElemArc)) std::swap(a, b);
  if (b->type == kElemSpline && (a->type == kElemMarker || a->type == kElemArc)) {
    SplineTangent st;
    status = ConfirmSplineTangent(a, b, &st);
    if (accepted(status)) {
      Undo_beginStep();
      // A marker has no length to cut, so only the spline is broken; with an arc both elements
      // are.
      if (a->type == kElemMarker) BreakElementAt2D(b, st.on_spline.x, st.on_spline.y, st.param);
      else BreakElementPairAt2D(a, st.from.x, st.from.y, 0, b, st.on_spline.x, st.on_spline.y, st.param);
      if (Element2D* line = create_line(st.from.x, st.from.y, st.on_spline.x, st.on_spline.y)) Undo_createE(line);
      Undo_closeStep();
    }
    return status;
  }
  if (a->type == kElemArc && b->type == kElemArc) {
    status = ConfirmArcArcTangent(a, b, &t1, &t2);
  } else if ((a->type == kElemMarker && b->type == kElemArc) || (a->type == kElemArc && b->type == kElemMarker)) {
    // The marker goes first, so t1 is the given point and t2 the touching point on the arc.
    if (a->type == kElemArc) std::swap(a, b);
    t1 = start_of(a);
    status = ConfirmPointArcTangent(t1, b, &t2);
  } else {
    // Other pairs, such as two splines or one with a line, offer nothing, and the caller goes on
    // to the next pair.
    return 0;
  }
  if (accepted(status)) {
    Undo_beginStep();
    if (a->type == kElemMarker) BreakElementAt2D(b, t2.x, t2.y, 0);
    else BreakElementPairAt2D(a, t1.x, t1.y, 0, b, t2.x, t2.y, 0);
    if (Element2D* line = create_line(t1.x, t1.y, t2.x, t2.y)) Undo_createE(line);
    Undo_closeStep();
  }
  return status;
}

void TangentTwoObjectsCommand() {
  for (;;) {
    ObjectRef2D first{}, second{};
    if (PickObject2D(0, 31, &first) < 1) return;
    do {
      if (PickObject2D(kSecondPrompt, 31, &second) < 1) return;
    } while (second.object == first.object && second.kind == first.kind);
    // The same object picked again is ignored and the second pick repeated.
    bool done = false;
    for (Element2D* a : members_of(first)) {
      for (Element2D* b : members_of(second)) {
        const int status = tangent_pair(a, b);
        if (zor_esc_hit() || status < 0) return;
        if (status == 1) {
          // Leaves both loops, since the accepted pair has been cut and its member lists are out
          // of date.
          done = true;
          break;
        }
      }
      if (done) break;
    }
  }
}

// The two picks of a chamfer; false when the command ends.
bool chamfer_picks(ObjectRef2D* first, ObjectRef2D* second) {
  for (;;) {
    if (PickObject2D(0, 14, first) < 1) return false;
    // An element without length has no room for a chamfer, so the first pick is asked again.
    if (!element_of(*first) || contour_length(element_of(*first)) < kEps) continue;
    // Elements are compared, not objects, so two members of one contour can form the corner.
    do {
      if (PickObject2D(kSecondPrompt, 14, second) < 1) return false;
    } while (element_of(*second) == element_of(*first));
    // If the second element is too short, both picks start over.
    if (element_of(*second) && contour_length(element_of(*second)) >= kEps) return true;
  }
}

// The chamfer line between the two points, the elements cut and joined to
// it in one undo step.
void chamfer_between(Element2D* a, const Point2D& pa, Element2D* b, const Point2D& pb) {
  Element2D* line = create_line(pa.x, pa.y, pb.x, pb.y);
  // Tested before the undo step opens: without a chamfer line neither element is touched.
  if (!line) return;
  Undo_beginStep();
  Undo_createE(line);
  FilletElementPairAt2D(a, pa.x, pa.y, 0, b, pb.x, pb.y, 0, line);
  Undo_closeStep();
}

bool ask_trim(int* choice) {
  // The earlier choice is the preset. Cancelling leaves it and the trim mode unchanged, and the
  // chamfer command ends before its first pick.
  const int c = get_alternative2d(kTrimQuestion, kTrimAlternatives, 2, *choice);
  if (c < 1) return false;
  *choice = c;
  set_trim_mode(c);
  return true;
}

void ChamferTwoLengthsCommand() {
  if (!ask_trim(&V().trim_two)) return;
  for (;;) {
    ObjectRef2D first{}, second{};
    if (!chamfer_picks(&first, &second)) return;
    if (edit_params2d(0, kTwoLengths, &V().d1, &V().d2) <= 0) return;
    Element2D *a = element_of(first), *b = element_of(second);
    Point2D pa, pb;
    // A length longer than its element, such as 12 on one of 10, gives no point; nothing is built
    // and the next corner is asked for.
    if (chamfer_points2d(a, b, V().d1, V().d2, &pa, &pb)) chamfer_between(a, pa, b, pb);
  }
}

// One try of the chamfer by a length and an angle: true when built.
bool ChamferLengthAngleTry(ObjectRef2D first, ObjectRef2D second, double d, double angle) {
  Element2D *a = element_of(first), *b = element_of(second);
  Point2D pa, unused;
  // Only the point on the first element is wanted; the 0 puts the other one at the corner, where
  // it is ignored.
  if (!chamfer_points2d(a, b, d, 0, &pa, &unused)) return false;
  // The angle counts from the drawing's x axis, not from the first element.
  Element2D* ray = create_line_nodraw(pa.x, pa.y, pa.x + 100 * std::cos(angle * kDegree),
                                      pa.y + 100 * std::sin(angle * kDegree));
  if (!ray) return false;
  ObjectRef2D ray_ref{kKindElement, ray, nullptr, 0, pa.x, pa.y, 0};
  // Names the element alone, so the ray meets only b even if the pick was a contour.
  ObjectRef2D b_ref{kKindElement, b, nullptr, 0, second.x, second.y, 0};
  SuppressTempPointDraw2D();
  IntersectElements2D(&ray_ref, &b_ref);
  delete_element(ray);
  TempPoint2D* hit = NearestTempPoint2D(pa.x, pa.y);
  // A hit at the ray's own origin would make a chamfer without length and does not count.
  const bool found = hit && std::hypot(hit->x - pa.x, hit->y - pa.y) > kEps;
  // Copied before the temporary points are freed, because hit points into their list.
  const Point2D pb = found ? Point2D{hit->x, hit->y} : Point2D{};
  FreeTempPointsQuiet2D();
  if (!found) return false;
  chamfer_between(a, pa, b, pb);
  return true;
}

void ChamferLengthAngleCommand() {
  if (!ask_trim(&V().trim_angle)) return;
  for (;;) {
    ObjectRef2D first{}, second{};
    if (!chamfer_picks(&first, &second)) return;
    if (edit_params2d(0, kLengthAngle, &V().chamfer_length, &V().chamfer_angle) <= 0) return;
    // If the ray misses, the mirrored angle is tried, for example -30 after 30. The kept angle
    // does not change.
    if (!ChamferLengthAngleTry(first, second, V().chamfer_length, V().chamfer_angle))
      ChamferLengthAngleTry(first, second, V().chamfer_length, -V().chamfer_angle);
  }
}

}  // namespace

extern "C" {
int LinesThroughPoints2D(int) {
  LineTwoPointsCommand();
  return 0;
}
int LinesFromObjects2D(int) {
  TangentTwoObjectsCommand();
  return 0;
}
int LinePrimitiveContour2D(int) {
  PolylineCommand();
  return 0;
}
int LineRelativeToElement2D(int kind) {
  // Kind 1 uses the held angle, 2 runs along the element, and any other value gives the square
  // line.
  if (kind == 1) LineAtAngleToElementCommand();
  else if (kind == 2) TangentLineCommand();
  else NormalLineCommand();
  return 0;
}
int LineRelativeToCurve2D(int) {
  TangentLineAtAngleCommand();
  return 0;
}
int ParallelOrConcentric2D(int) {
  ParallelOffsetCommand();
  return 0;
}
int LinesFromStartPoint2D(int) {
  TangentFromPointCommand();
  return 0;
}
int LinesOnElements2D(int kind) {
  // Only 2 selects length and angle; any other kind asks for two lengths.
  if (kind == 2) ChamferLengthAngleCommand();
  else ChamferTwoLengthsCommand();
  return 0;
}
}  // extern "C"
