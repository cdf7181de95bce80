// The commands of the 2D arc group that build an arc from points, angles
// and tangency: through three points, by centre and angles, by centre,
// start and sweep, through two points with a radius, tangent to three
// objects, tangent at a point of an element, and from a centre to an
// element.
#include <cmath>

#include "drawing_steps2d.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "base/command_queries.h"
#include "shell/param_dialogs.h"
#include "shell/toolbar.h"
#include "lib2d/messages2d.h"

namespace {

using namespace zor2d::drawing;

constexpr int kCentrePrompt = 28, kSweep = 171, kDistance = 173, kRadiusSweep = 175, kRadiusAngles = 178;

struct ArcValues {
  double radius = 10, start = 0, end = 90;
  double tangent_radius = 10, tangent_sweep = 90;
  double element_sweep = 45;
  double sweep = 90;
  double two_point_radius = 10;
};
ArcValues& V() {
  return session_context2d().parts.get<ArcValues>();
}

// What follows the cursor while the points of an arc are picked: phase 2
// a line from the first point, phase 3 the arc through the first point,
// the second and the cursor (mode 1; mode 0: the cursor as the middle
// point and the second point as the end).
struct ArcRubber {
  int phase = 0, mode = 1;
  Point2D first{}, second{};
  PreviewImage2D image;
};
ArcRubber& R() {
  return session_context2d().parts.get<ArcRubber>();
}

}  // namespace

void ArcRubberBand2D(double x, double y) {
  const ArcRubber& r = R();
  if (r.phase == 2) {
    DrawLine2D(15, r.first.x, r.first.y, x, y);
  } else if (r.phase == 3) {
    const Point2D m = r.mode ? r.second : Point2D{x, y}, e = r.mode ? Point2D{x, y} : r.second;
    // Within the tolerance of the second point the arc is a line.
    if (std::fabs(x - r.second.x) + std::fabs(y - r.second.y) <= get_Zor_epsilon_2d())
      DrawLine2D(15, r.first.x, r.first.y, x, y);
    else
      DrawArcThroughPoints2D(15, r.first.x, r.first.y, m.x, m.y, e.x, e.y);
  }
}

void SetArcRubberBand2D(int mode, double x1, double y1, double x2, double y2) {
  ArcRubber& r = R();
  r.phase = 3, r.mode = mode, r.first = {x1, y1}, r.second = {x2, y2};
}

void RubberArcCursor2D(int px, int py, int phase) { RunPreview2D(R().image, ArcRubberBand2D, px, py, phase); }

namespace {

// One arc in its own undo step.
void arc_in_own_step(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c, double r) {
  Undo_beginStep();
  arc_recorded(s, m, e, c, r);
  Undo_closeStep();
}

// Asks a point of an arc with the figure of the points so far following
// the cursor.
int ask_point(Point2D* p, const Point2D picked[2], int have) {
  ArcRubber& r = R();
  r.phase = have == 0 ? 0 : have + 1, r.mode = 1;
  if (have > 0) r.first = picked[0];
  if (have > 1) r.second = picked[1];
  if (have > 0) SetRubberBand2D(RubberArcCursor2D);
  const int status = pick_point(kPointPrompt, &p->x, &p->y);
  SetRubberBand2D(nullptr);
  r.phase = 0;
  return status;
}

void Arc3Points2D() {
  Point2D p[3];
  int have = 0;
  for (;;) {
    EnableUndo(have > 0 ? 1 : 0);
    const int status = ask_point(&p[have], p, have);
    if (status == -5 && have > 0) {
      RemoveLastTempPoint2D();
      --have;
      continue;
    }
    if (status < 1) break;
    if (have < 2) {
      AddTempPoint2D(p[have].x, p[have].y);
      ++have;
      continue;
    }
    double cx = 0, cy = 0, r = 0;
    int dir = 0, collinear = 0;
    dug(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, &cx, &cy, &r, &dir, &collinear);
    arc_in_own_step(p[0], p[1], p[2], {cx, cy}, r);
    EndCommand2D();
    have = 0;
  }
  EnableUndo(0);
}

void ArcCentreAngles2D() {
  for (;;) {
    Point2D c;
    if (pick_point(kCentrePrompt, &c.x, &c.y) < 1) return;
    AddTempPoint2D(c.x, c.y);
    ArcValues& v = V();
    if (edit_params2d(0, kRadiusAngles, &v.radius, &v.start, &v.end) != 1 || v.radius < kEps) return;
    const double a1 = v.start * kDegree, a2 = v.end * kDegree;
    Point2D s, m, e;
    arc_by_sweep(c, v.radius, a1, a2 - a1, &s, &m, &e);
    arc_in_own_step(s, m, e, c, v.radius);
  }
}

void ArcCentreStartSweep2D() {
  V().sweep = 90;
  for (;;) {
    Point2D c, s;
    if (pick_point(kCentrePrompt, &c.x, &c.y) < 1) return;
    AddTempPoint2D(c.x, c.y);
    if (pick_point(kPointPrompt, &s.x, &s.y) < 1) return;
    AddTempPoint2D(s.x, s.y);
    const double r = std::hypot(s.x - c.x, s.y - c.y);
    if (r < kEps || edit_params2d(0, kSweep, &V().sweep) != 1) return;
    Point2D a, m, e;
    arc_by_sweep(c, r, std::atan2(s.y - c.y, s.x - c.x), V().sweep * kDegree, &a, &m, &e);
    arc_in_own_step(s, m, e, c, r);
  }
}

void ArcTwoPointsRadius2D() {
  for (;;) {
    Point2D a, b;
    if (pick_point(kPointPrompt, &a.x, &a.y) < 1) return;
    AddTempPoint2D(a.x, a.y);
    if (pick_point(kPointPrompt, &b.x, &b.y) < 1) return;
    AddTempPoint2D(b.x, b.y);
    if (edit_params2d(0, kDistance, &V().two_point_radius) != 1 || V().two_point_radius < kEps) return;
    if (ArcPointPointRadius2D(a, b, V().two_point_radius) < 0) return;
  }
}

// The candidates of a triple in turn: the status of the last one shown.
int offer_tangent_circles(const TangentCircles2D& list, const int index[3], Element2D* const slots[3]) {
  for (const TangentCircle2D& k : list) {
    // The arc runs from the first picked object's point through the
    // second's to the third's.
    const Point2D by_slot[3] = {k.p1, k.p2, k.p3};
    Point2D by_pick[3];
    Element2D* element_by_pick[3];
    for (int i = 0; i < 3; ++i) by_pick[index[i]] = by_slot[i], element_by_pick[index[i]] = slots[i];
    Point2D s = by_pick[0], m = by_pick[1], e = by_pick[2];
    if (k.flag == 1) s = k.p1, m = k.p3, e = k.p2;
    const int status = ConfirmArc3P2D(s.x, s.y, m.x, m.y, e.x, e.y);
    if (accepted(status)) {
      Undo_beginStep();
      arc_recorded(s, m, e, k.c, k.r);
      Element2D* first = k.flag == 1 ? slots[0] : element_by_pick[0];
      Element2D* last = k.flag == 1 ? slots[1] : element_by_pick[2];
      BreakElementPairAt2D(first, s.x, s.y, 0, last, e.x, e.y, 0);
      Undo_closeStep();
    }
    if (status != 0) return status;
  }
  return 0;
}

// One combination of three members: the status.
int tangent_circle_triple(Element2D* a, Element2D* b, Element2D* c) {
  if (a == b || b == c || a == c) return 0;
  const Element2D* slots[3] = {a, b, c};
  int index[3];
  const int kind = ClassifyTangentTriple2D(slots, index);
  if (kind == 0) return 0;
  TangentCircles2D list;
  SolveTangentTriple2D(kind, 0, slots, &list);
  Element2D* const mutable_slots[3] = {const_cast<Element2D*>(slots[0]), const_cast<Element2D*>(slots[1]),
                                       const_cast<Element2D*>(slots[2])};
  return offer_tangent_circles(list, index, mutable_slots);
}

// Picks three objects, an element not twice; false when the command ends.
bool three_objects(ObjectRef2D refs[3]) {
  const int prompts[3] = {0, kSecondPrompt, kThirdPrompt};
  for (int i = 0; i < 3; ++i) {
    for (;;) {
      if (PickObject2D(prompts[i], 23, &refs[i]) < 1) return false;
      bool repeated = false;
      for (int j = 0; j < i; ++j)
        repeated |= refs[i].kind == kKindElement && refs[j].kind == kKindElement && refs[i].object == refs[j].object;
      if (!repeated) break;
    }
  }
  return true;
}

void CircleTangentThree2D() {
  for (;;) {
    ObjectRef2D refs[3] = {};
    if (!three_objects(refs)) return;
    const auto m0 = members_of(refs[0]), m1 = members_of(refs[1]), m2 = members_of(refs[2]);
    bool next = false;
    for (Element2D* a : m0) {
      for (Element2D* b : m1) {
        for (Element2D* c : m2) {
          const int status = tangent_circle_triple(a, b, c);
          if (zor_esc_hit() || status < 0) return;
          if (status == 1) next = true;
          if (next) break;
        }
        if (next) break;
      }
      if (next) break;
    }
  }
}

// The arcs of a radius and sweep tangent at a point of an element.
void ArcTangentAtPoint2D() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickPointOnElement2D(&ref) < 1) return;
    Element2D* e = element_of(ref);
    if (!e) return;
    const Point2D t{ref.x, ref.y};
    if (e->type == kElemSpline) drafting_edits2d().spline_param = ref.t;
    const Point2D dir = element_direction_at(e, t.x, t.y);
    const Point2D n{dir.y, -dir.x};  // the right normal
    ArcValues& v = V();
    if (edit_params2d(0, kRadiusSweep, &v.tangent_radius, &v.tangent_sweep) != 1) return;
    const double r = v.tangent_radius, sweep = v.tangent_sweep * kDegree;
    if (std::fabs(r) < kEps || std::fabs(sweep) < kEps) return;
    // (centre side of the normal, turning sense): -1 the left, +1 ccw.
    const int side[4] = {-1, 1, 1, -1}, turn[4] = {1, -1, 1, -1};
    for (int i = 0;; i = (i + 1) % 4) {
      const Point2D c{t.x + side[i] * r * n.x, t.y + side[i] * r * n.y};
      Point2D s, m, end;
      arc_by_sweep(c, std::fabs(r), std::atan2(t.y - c.y, t.x - c.x), turn[i] * sweep, &s, &m, &end);
      const int status = ConfirmArc3P2D(t.x, t.y, m.x, m.y, end.x, end.y);
      if (accepted(status)) {
        Undo_beginStep();
        arc_recorded(t, m, end, c, std::fabs(r));
        BreakElementAt2D(e, t.x, t.y, ref.t);
        Undo_closeStep();
      }
      if (status < 0) return;
      if (status == 1) break;
    }
  }
}

// The arcs tangent to an element at a picked point and to a second
// object: the tangency at the point stands as a short line in the
// element's direction and a point, neither put into the drawing.
int tangent_point_object_candidates(Element2D* first, const ObjectRef2D& at, Element2D* aux_line, Element2D* aux_point,
                                    Element2D* second) {
  if (second == first || second->type == kElemCircle || second->type == kElemSpline) return 0;
  TangentCircles2D list;
  if (second->type == kElemLine) {
    const Element2D* slots[3] = {second, aux_line, aux_point};
    CirclesTangent2Lines2D(0, slots, &list);
  } else {
    const Element2D* slots[3] = {second, aux_point, aux_line};
    CirclesTangent1Line2D(0, slots, &list);
  }
  for (const TangentCircle2D& k : list) {
    const Point2D s = k.p1, m = k.flag == 1 ? k.p3 : k.p2, e = k.flag == 1 ? k.p2 : k.p3;
    const int status = ConfirmArc3P2D(s.x, s.y, m.x, m.y, e.x, e.y);
    if (accepted(status)) {
      Undo_beginStep();
      arc_recorded(s, m, e, k.c, k.r);
      BreakElementPairAt2D(first, at.x, at.y, at.t, second, s.x, s.y, 0);
      Undo_closeStep();
    }
    if (status != 0) return status;
  }
  return 0;
}

void ArcTangentPointObject2D() {
  for (;;) {
    drafting_edits2d().spline_param = 0;
    ObjectRef2D at{};
    if (PickPointOnElement2D(&at) < 1) return;
    Element2D* first = element_of(at);
    if (!first) return;
    AddTempPoint2D(at.x, at.y);
    if (first->type == kElemSpline) drafting_edits2d().spline_param = at.t;
    const Point2D dir = element_direction_at(first, at.x, at.y);
    const double length = 0.1 * (current_detail()->window[2] > 0 ? current_detail()->window[2] : 100);
    ObjectRef2D other{};
    if (PickObject2D(0, 23, &other) < 1) return;
    Element2D* aux_line = create_line_nodraw(at.x, at.y, at.x + length * dir.x, at.y + length * dir.y);
    Element2D* aux_point = create_marker_nodraw(at.x, at.y);
    int status = 0;
    for (Element2D* second : members_of(other)) {
      if (aux_line && aux_point) status = tangent_point_object_candidates(first, at, aux_line, aux_point, second);
      if (zor_esc_hit() || status != 0) break;
    }
    if (aux_line) delete_element(aux_line);
    if (aux_point) delete_element(aux_point);
    if (zor_esc_hit() || status < 0) return;
  }
}

// Arcs from a centre whose start lies on an element, nearest the centre.
void ArcCentreFromElement2D() {
  for (;;) {
    Point2D c;
    if (pick_point(kCentrePrompt, &c.x, &c.y) < 1) return;
    AddTempPoint2D(c.x, c.y);
    ObjectRef2D ref{};
    if (PickObject2D(0, 15, &ref) < 1) return;
    Element2D* e = element_of(ref);
    if (!e) return;
    Point2D t = ref.kind ? Point2D{ref.x, ref.y} : c;
    if (e->type == kElemLine) pl(e->start->x, e->start->y, e->end->x, e->end->y, c.x, c.y, &t.x, &t.y);
    AddTempPoint2D(t.x, t.y);
    if (edit_params2d(0, kSweep, &V().element_sweep) != 1) return;
    const double sweep = V().element_sweep * kDegree, r = std::hypot(t.x - c.x, t.y - c.y);
    if (std::fabs(sweep) < kEps || r < kEps) return;
    for (int turn = 1;; turn = -turn) {
      Point2D s, m, end;
      arc_by_sweep(c, r, std::atan2(t.y - c.y, t.x - c.x), turn * sweep, &s, &m, &end);
      const int status = ConfirmArc3P2D(t.x, t.y, m.x, m.y, end.x, end.y);
      if (accepted(status)) {
        Undo_beginStep();
        arc_recorded(t, m, end, c, r);
        BreakElementAt2D(e, t.x, t.y, ref.t);
        Undo_closeStep();
      }
      if (status < 0) return;
      if (status == 1) break;
    }
  }
}

}  // namespace

extern "C" {
int ArcThroughThreePoints2D(int) {
  Arc3Points2D();
  return 0;
}
int ArcFromCentreAndValues2D(int) {
  ArcCentreAngles2D();
  return 0;
}
int ArcFromCentreAndPoints2D(int) {
  ArcCentreStartSweep2D();
  return 0;
}
int ArcFromPointsAndValues2D(int) {
  ArcTwoPointsRadius2D();
  return 0;
}
int ArcFromObjects2D(int) {
  CircleTangentThree2D();
  return 0;
}
int ArcFromPointOnElement2D(int) {
  ArcTangentPointObject2D();
  return 0;
}
int ArcFromPointOnElementValues2D(int) {
  ArcTangentAtPoint2D();
  return 0;
}
int ArcFromPointAndElement2D(int) {
  ArcCentreFromElement2D();
  return 0;
}
}  // extern "C"
