// The ten commands of the 2D point group and their group entry.
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/context2d.h"
#include "lib2d/create2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/lead_commands2d.h"
#include "lib2d/point_commands2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "base/entry_table.h"
#include "lib2d/messages2d.h"

namespace {

// Creates marker points from picks, distances, angles, divisions and intersections. The command
// loops pick an object or position, get coordinates from the placement functions or the shared
// temporary-point list, and create the markers inside undo steps. The dialog values live in the
// session context, so a form opens with what was entered last. Commands using the temporary list
// must clear it before the next round, or old points would mix with new ones. The C entries at the
// end wrap the loops and are registered by name.
constexpr double kEps = 1.1920929e-7;
constexpr double kDegree = 0.017453292519943295;

// Prompts and value templates.
constexpr int kPointPrompt = 54, kObjectPrompt = 6, kArcSplinePrompt = 3, kDividePrompt = 9;
constexpr int kSecondPrompt = 214, kFirstPoint = 26, kSecondPoint = 27, kArcsPrompt = 466;
constexpr int kDistanceValue = 173, kAngleValue = 145, kPercentValue = 526, kCountValue = 151, kOffsetsValue = 187;

// What the commands keep between runs.
struct PointCommandValues {
  // The two percentages share one form but are kept apart, so a value entered for a point along an
  // element does not change the one for a point between two points. The count starts at the
  // smallest that division_values accepts.
  int count = 2;
  double first_offset = 0, last_offset = 0;
  double angle = 0, distance = 0, percent = 50, between = 50;
};
PointCommandValues& V() {
  return session_context2d().parts.get<PointCommandValues>();
}

// Must run inside an open undo step. When no marker could be created, nothing is recorded.
void make_point(double x, double y) {
  if (Element2D* e = create_marker(x, y)) Undo_createE(e);
}

// Used where points are made one at a time, so that each can be undone alone.
void point_in_own_step(double x, double y) {
  Undo_beginStep();
  make_point(x, y);
  Undo_closeStep();
}

// The whole run of picks is one undo step, so a single undo removes all its points. The step is
// closed also when the first pick is cancelled.
void points_at_picks() {
  Undo_beginStep();
  double x, y;
  while (pick_point(kPointPrompt, &x, &y) >= 1) make_point(x, y);
  Undo_closeStep();
}

void points_on_element() {
  Undo_beginStep();
  for (;;) {
    ObjectRef2D ref{};
    if (PickPointOnElement2D(&ref) < 1) break;
    make_point(ref.x, ref.y);
  }
  Undo_closeStep();
}

// Commands 3 and 5: a value asked again and again for each picked element.
void points_along(int value_template, double* value, bool percent) {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kObjectPrompt, 14, &ref) < 1) return;
    // The pick position stays with the element, because the distance or percentage is counted from
    // the end nearer to it.
    const auto* e = static_cast<const Element2D*>(ref.object);
    // Several points can be made on one element: the form returns after each, and closing it leads
    // back to picking. The value is edited in place, so it is also kept after a rejected entry.
    while (edit_params2d(0, value_template, value) == 1) {
      double x, y;
      const int r = percent ? point_at_percent_from_pick(e, ref.x, ref.y, *value, &x, &y)
                            : point_at_distance_from_pick(e, ref.x, ref.y, *value, &x, &y);
      // A value past the element's length is reported and asked again; a result of 0 makes no
      // point and shows no message.
      if (r == kMsgTooLong2D) error_message2d(kMsgTooLong2D);
      else if (r == 1) point_in_own_step(x, y);
    }
  }
}

void point_at_distance() { points_along(kDistanceValue, &V().distance, false); }
void point_at_percent() { points_along(kPercentValue, &V().percent, true); }

// 1 accepted (made), 0 rejected, -1 the command ends (-2 after making it).
int offer_point(double x, double y) {
  const int answer = select_point(x, y);
  if (answer == 1 || answer == -2) point_in_own_step(x, y);
  if (answer == 1) return 1;
  if (answer == 0) return 0;
  return -1;
}

// The candidates of one object; false when the command ends.
bool tangent_angle_candidates(Element2D* e, double angle) {
  // An arc has two candidates, offered in turn. Accepting one skips the other and leads on to the
  // next object.
  if (e->type == kElemArc) {
    Point2D p[2];
    arc_tangent_angle_points(e, angle, p);
    for (const Point2D& c : p) {
      const int r = offer_point(c.x, c.y);
      if (r != 0) return r == 1;
    }
    return true;
  }
  const double dx = std::cos(angle * kDegree), dy = std::sin(angle * kDegree);
  for (int first = 1;; first = 0) {
    double x1, y1, x2, y2, s1, s2;
    // The wanted direction is given as a line from (0, 0) to (dx, dy). The first call starts the
    // search and later ones continue it, each yielding at most the two points the arrays hold,
    // until none is left.
    const int n = spline_tangent_parallel_next(e, first, 0, dx, 0, dy, &x1, &y1, &x2, &y2, &s1, &s2);
    if (n <= 0) return true;
    const double xs[2] = {x1, x2}, ys[2] = {y1, y2}, ss[2] = {s1, s2};
    for (int i = 0; i < n; ++i) {
      // Set before the offer, so that the shared parameter belongs to the point being shown.
      drafting_edits2d().spline_param = ss[i];
      const int r = offer_point(xs[i], ys[i]);
      if (r != 0) return r == 1;
    }
  }
}

void points_at_tangent_angle() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kArcSplinePrompt, 12, &ref) < 1) return;
    // Closing this form ends the whole command, unlike the distance and percentage forms, which
    // only lead back to picking.
    if (edit_params2d(0, kAngleValue, &V().angle) != 1) return;
    if (!tangent_angle_candidates(static_cast<Element2D*>(ref.object), V().angle)) return;
  }
}

void points_between() {
  for (;;) {
    Point2D a, b;
    if (pick_point(kFirstPoint, &a.x, &a.y) < 1) return;
    AddTempPoint2D(a.x, a.y);
    if (pick_point(kSecondPoint, &b.x, &b.y) < 1) return;
    AddTempPoint2D(b.x, b.y);
    while (edit_params2d(0, kPercentValue, &V().between) == 1) {
      const Point2D p = point_between(a, b, V().between);
      point_in_own_step(p.x, p.y);
    }
  }
}

void key_points() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kObjectPrompt, 14, &ref) < 1) return;
    // One step per element, so an undo takes back all key points of the last element together.
    Undo_beginStep();
    for (const Point2D& p : element_key_points(static_cast<const Element2D*>(ref.object))) make_point(p.x, p.y);
    Undo_closeStep();
  }
}

// The temporary points made points in one undo step, then erased.
void mark_temp_points() {
  Undo_beginStep();
  TempPointsToMarkers2D();
  EndCommand2D();
}

void arc_centres() {
  for (;;) {
    // The list belongs to this loop and is freed on both ways out, also when the selection was
    // cancelled.
    ObjectList2D* list = nullptr;
    if (SelectObjectsWithMembers2D(kArcsPrompt, 36, &list) < 1) {
      FreeSelection2D(&list);
      return;
    }
    for (ObjectList2D* n = list; n; n = n->next) {
      // The selection can hold other kinds too, and only an element reference may be cast to
      // Element2D.
      if (!n->ref || n->ref->kind != kKindElement) continue;
      const auto* e = static_cast<const Element2D*>(n->ref->object);
      if (e && e->type == kElemArc) AddTempPointUnique2D(e->geom.arc.cx, e->geom.arc.cy);
    }
    mark_temp_points();
    FreeSelection2D(&list);
  }
}

// A spline whose parameters run backwards gets them in order again.
void order_spline_params(Element2D* e) {
  if (!e || e->type != kElemSpline || e->level <= 0) return;
  SplineData2D& s = e->geom.spline;
  if (s.first_param > s.last_param) std::swap(s.first_param, s.last_param);
}

// Mode 1 places a point at the chosen intersection; any other mode breaks both elements there.
// Mode 1 also accepts one more kind of object in the picks.
void intersection_points(int mode) {
  const int mask = mode == 1 ? 15 : 14;
  for (;;) {
    ObjectRef2D first{}, second{};
    if (PickObject2D(kObjectPrompt, mask, &first) < 1) return;
    // Picking the first object again is ignored and the second is asked anew, as an element is not
    // intersected with itself here.
    do {
      if (PickObject2D(kSecondPrompt, mask, &second) < 1) return;
    } while (second.object == first.object);
    // The intersections are gathered as temporary points, so drawing is suppressed before they are
    // computed; the choice then works on that list.
    SuppressTempPointDraw2D();
    IntersectElements2D(&first, &second);
    double x, y, t1, t2;
    if (ChooseTempPoint2D(&x, &y, &t1, &t2) == 1) {
      Undo_beginStep();
      // t1 is the position on the first element and t2 on the second, so each must stay with its
      // own element in the break, where the second is passed first.
      if (mode == 1) make_point(x, y);
      else BreakElementPairAt2D(static_cast<Element2D*>(second.object), x, y, t2,
                                static_cast<Element2D*>(first.object), x, y, t1);
      Undo_closeStep();
    }
    // Needed also when nothing was chosen, or these intersections would be offered again with the
    // next pair.
    EndCommand2D();
    order_spline_params(static_cast<Element2D*>(first.object));
    order_spline_params(static_cast<Element2D*>(second.object));
  }
}

// The contour as a temporary spline element through the machining
// layer's conversion, which fills the hook when the library loads.
Element2D* contour_as_spline(const Contour2D* c) {
  // With the hook unset the answer is null and the contour is passed over. A spline that is
  // returned belongs to the caller, which must delete it.
  auto convert = point_command_hooks2d().contour_to_spline;
  return convert ? convert(c) : nullptr;
}

// Asks the count and offsets; false when the command ends.
bool division_values() {
  PointCommandValues& v = V();
  for (;;) {
    // A count outside 2 to 2000 is reported and asked again; the range matches the one
    // division_points checks. Cancelling either form ends the command.
    if (edit_params2d(0, kCountValue, &v.count) != 1) return false;
    if (v.count >= 2 && v.count <= 2000) break;
    error_message2d(kMsgCountRange2D);
  }
  return edit_params2d(0, kOffsetsValue, &v.first_offset, &v.last_offset) == 1;
}

// Shows the points until they are taken or given up; false when the
// command ends.
bool divide_one(const Element2D* e) {
  PointCommandValues& v = V();
  // Local copies, so that flipping the signs below leaves the offsets kept for the next run as
  // entered.
  double first = v.first_offset, last = v.last_offset;
  for (;;) {
    std::vector<Point2D> pts;
    if (division_points(e, v.count, first, last, &pts) == kMsgOutOfMemory2D) {
      error_message2d(kMsgOutOfMemory2D);
      return false;
    }
    for (const Point2D& p : pts) AddTempPoint2D(p.x, p.y);
    const int answer = ConfirmTempPoints2D();
    // Both 1 and -2 turn the shown points into markers, but only 1 goes on to another object.
    if (answer == 1 || answer == -2) {
      mark_temp_points();
      return answer == 1;
    }
    EndCommand2D();
    // An answer of 0 asks for the other variant, with the offset signs reversed: 5 and 0 become -5
    // and 0, and a further 0 brings 5 back. With both offsets zero the flip would show the same
    // points, so the element is given up instead.
    if (answer != 0 || (std::fabs(first) < kEps && std::fabs(last) < kEps)) return true;
    first = -first, last = -last;
  }
}

void divide() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kDividePrompt, 30, &ref) < 1) return;
    Element2D* e = static_cast<Element2D*>(ref.object);
    Element2D* temporary = nullptr;
    if (ref.kind == kKindContour) {
      temporary = contour_as_spline(static_cast<const Contour2D*>(ref.object));
      if (!temporary) continue;
      e = temporary;
    }
    // Cancelled values skip the division, yet the temporary spline is still deleted below before
    // the loop is left.
    const bool go_on = division_values() && divide_one(e);
    if (temporary) delete_element(temporary);
    if (!go_on) return;
  }
}

}  // namespace

PointCommandHooks2D& point_command_hooks2d() {
  // Wiring of the session: a higher layer fills it once when the library is
  // loaded.
  return session_context2d().parts.get<PointCommandHooks2D>();
}

extern "C" {
// The entries share the int(int) form; apart from IntersectionPoints2D they ignore the argument,
// and they answer 0 however the command ended.
int PointsAtPicks2D(int) {
  points_at_picks();
  return 0;
}
int PointsOnElement2D(int) {
  points_on_element();
  return 0;
}
int PointAtDistance2D(int) {
  point_at_distance();
  return 0;
}
int PointAtPercent2D(int) {
  point_at_percent();
  return 0;
}
int PointsAtTangentAngle2D(int) {
  points_at_tangent_angle();
  return 0;
}
int PointBetweenPoints2D(int) {
  points_between();
  return 0;
}
int ElementKeyPoints2D(int) {
  key_points();
  return 0;
}
int ArcCentrePoints2D(int) {
  arc_centres();
  return 0;
}
int DividePoints2D(int) {
  divide();
  return 0;
}
// Here the argument matters: it chooses between placing a point and breaking the elements.
int IntersectionPoints2D(int mode) {
  intersection_points(mode);
  return 0;
}
}  // extern "C"

// The functions are stored as plain pointers, so the signature is not checked on lookup: changing
// one here means changing its callers too.
void Zor2DRegisterPointCommands() {
  ZorRegisterEntry("LeadElementCommand", reinterpret_cast<void*>(&LeadElementCommand));
  ZorRegisterEntry("PointsAtPicks2D", reinterpret_cast<void*>(&PointsAtPicks2D));
  ZorRegisterEntry("PointsOnElement2D", reinterpret_cast<void*>(&PointsOnElement2D));
  ZorRegisterEntry("PointAtDistance2D", reinterpret_cast<void*>(&PointAtDistance2D));
  ZorRegisterEntry("PointAtPercent2D", reinterpret_cast<void*>(&PointAtPercent2D));
  ZorRegisterEntry("PointsAtTangentAngle2D", reinterpret_cast<void*>(&PointsAtTangentAngle2D));
  ZorRegisterEntry("PointBetweenPoints2D", reinterpret_cast<void*>(&PointBetweenPoints2D));
  ZorRegisterEntry("ElementKeyPoints2D", reinterpret_cast<void*>(&ElementKeyPoints2D));
  ZorRegisterEntry("ArcCentrePoints2D", reinterpret_cast<void*>(&ArcCentrePoints2D));
  ZorRegisterEntry("DividePoints2D", reinterpret_cast<void*>(&DividePoints2D));
  ZorRegisterEntry("IntersectionPoints2D", reinterpret_cast<void*>(&IntersectionPoints2D));
}
