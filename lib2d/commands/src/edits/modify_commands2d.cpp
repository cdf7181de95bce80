// The modify commands: lengthening or shortening an element at its picked
// end, the complement of an arc, breaking an element at a point and
// reversing directions.
#include "lib2d/modify_commands2d.h"

#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/direction_reversal.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_measures.h"
#include "lib2d/input2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "../named_commands2d.h"
#include "lib2d/messages2d.h"

namespace {

// Runs the interactive commands that lengthen, complement, break and reverse picked objects, each
// looping until a pick or dialog is given up. Lengthening and breaking work on a copy, which
// replaces the original inside one undo step, with the whole contour copied when a member is
// involved. Complementing an arc and reversing change the picked objects directly. The table at
// the end ties the commands to the names they are started by.
constexpr int kEndPrompt = 35, kBreakPrompt = 36, kReversePrompt = 529;
constexpr int kLengthDialog = 173, kImpossible = 308;
constexpr int kLinesArcsSplinesContours = 30, kLinesArcsSplines = 14, kArcs = 4;
constexpr double kZeroLength = 1.1920928955078125e-07;
constexpr double kFullTurn = 6.283185307179586;

struct ModifyValues {
  // The length dialog edits this value in place, so the last length entered is offered again
  // within the session. A negative value shortens.
  double extension = 10;
};
ModifyValues& V() {
  return session_context2d().parts.get<ModifyValues>();
}

double dist(const DetailPoint* p, double x, double y) { return std::hypot(p->x - x, p->y - y); }


// Moves the end of an arc nearer to (px, py) so that the arc is L + d long
// from its other end; false (error 308) when that is no arc.
bool extend_arc(Element2D* e, double px, double py, double d) {
  const ArcData2D& g = e->geom.arc;
  const double t = get_Zor_epsilon_2d(), L = contour_length(e), n = L + d;
  // The new length must differ from zero and stay below a full circle. With radius 10 the limit is
  // about 62.83, so a quarter arc of 15.71 can take 10 more but not 50.
  if (std::fabs(n) < t || std::fabs(n) > kFullTurn * g.r - t) return false;
  const bool at_start = dist(e->start, px, py) < dist(e->end, px, py);
  const DetailPoint* f = at_start ? e->end : e->start;
  const DetailPoint* m = at_start ? e->start : e->end;
  double x, y, mx, my;
  arc_point_at_length(f->x, f->y, g.inner_x, g.inner_y, m->x, m->y, g.cx, g.cy, g.r, n, &x, &y);
  // The inner point is placed at half the new length so that it stays between the two ends. Both
  // points are worked out before the arc changes, as they are measured along its old shape.
  arc_point_at_length(f->x, f->y, g.inner_x, g.inner_y, m->x, m->y, g.cx, g.cy, g.r, n / 2, &mx, &my);
  e->geom.arc.inner_x = mx, e->geom.arc.inner_y = my;
  MoveElementEnd2D(e, at_start, x, y, 0);
  return true;
}

// The end of a line nearer to (px, py) moved d further along the line.
void extend_line(Element2D* e, double px, double py, double d) {
  const double L = contour_length(e);
  const bool at_start = dist(e->start, px, py) < dist(e->end, px, py);
  const DetailPoint* f = at_start ? e->end : e->start;
  const DetailPoint* m = at_start ? e->start : e->end;
  // The step is the line's own vector scaled by d / L. From (0,0) to (10,0), picked near the end,
  // d = 5 gives 15 and d = -4 gives 6. The caller has ruled out a length near zero, which would
  // break the division.
  MoveElementEnd2D(e, at_start, m->x + d / L * (m->x - f->x), m->y + d / L * (m->y - f->y), 0);
}

// The element lengthened at the end nearer to (px, py); false when the
// length asked for is impossible (error 308 shown).
bool extend_element(Element2D* e, double px, double py, double d) {
  // A missing or almost zero-length element counts as done, without a message, since it has no
  // usable direction.
  if (!e || contour_length(e) < kZeroLength) return true;
  if (e->type == kElemLine) {
    extend_line(e, px, py, d);
    return true;
  }
  if (e->type == kElemArc && extend_arc(e, px, py, d)) return true;
  // The spline's result is passed straight on; the message below is for arcs that cannot take the
  // length and for other types.
  if (e->type == kElemSpline) return ExtendSplineElement2D(e, px, py, d);
  error_message2d(kImpossible);
  return false;
}

// Of a contour's copy, the member at the end the pick chose and that end.
Element2D* contour_end_member(Contour2D* copy, Element2D* picked_copy, double* px, double* py) {
  const bool first = copy->first && copy->first->element == picked_copy;
  const bool last = copy->last && copy->last->element == picked_copy;
  bool at_end;
  // A pick on just the first or just the last member decides the end. For a sole member or one
  // inside the chain, the nearer end of the contour decides, so the member returned may not be the
  // picked one.
  if (first != last) at_end = last;
  else at_end = dist(copy->end, *px, *py) < dist(copy->start, *px, *py);
  // The pick is moved onto the contour's end point, so that the nearer-end test in the extend
  // functions chooses the open end and not the joint.
  const DetailPoint* p = at_end ? copy->end : copy->start;
  *px = p->x, *py = p->y;
  return at_end ? copy->last->element : copy->first->element;
}

void extend_picked(const ObjectRef2D& ref, double d) {
  double px = ref.x, py = ref.y;
  set_transform_move(0, 0);
  Undo_beginStep();
  if (ref.kind == kKindContour) {
    Contour2D* c = static_cast<Contour2D*>(ref.object);
    const ObjectRef2D r = copy_contour_find_element(c, static_cast<Element2D*>(ref.sub_object));
    Contour2D* copy = static_cast<Contour2D*>(r.object);
    if (copy && copy->first) {
      // The result is not looked at: the copy replaces the original even when the length was
      // refused and the copy is unchanged.
      extend_element(contour_end_member(copy, static_cast<Element2D*>(r.sub_object), &px, &py), px, py, d);
      EraseContour2D(c);
      Undo_createC(copy);
      Undo_deleteC(c);
      DrawContour2D(copy);
    }
  } else if (Element2D* copy = copy_element_transformed(static_cast<Element2D*>(ref.object))) {
    extend_element(copy, px, py, d);
    EraseElement2D(static_cast<Element2D*>(ref.object));
    Undo_createE(copy);
    Undo_deleteE(static_cast<Element2D*>(ref.object));
    DrawElement2D(copy);
  }
  Undo_closeStep();
}

double view_width() {
  const Detail* d = current_detail();
  return d ? std::fabs(d->window[2]) : 100.0;
}

}  // namespace

bool NearestPointOnElement2D(const Element2D* e, double reach, double* x, double* y, double* param) {
  // The position goes in through x and y and the nearest point comes back in them; on a miss they
  // keep their values. The aperture test leaves the point in shared state, so it must be fetched
  // before another test runs.
  set_locator2d(*x, *y);
  set_norma(reach);
  if (!element_hits_aperture(e, kLinesArcsSplines | 32)) return false;
  get_nearest_point(x, y, param);
  return true;
}

void ExtendElementCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kEndPrompt, kLinesArcsSplinesContours, &ref) < 1) return;
    // The dialog comes up after every pick, and leaving it without acceptance ends the command
    // with that element unchanged.
    if (edit_params2d(0, kLengthDialog, &V().extension) != 1) return;
    extend_picked(ref, V().extension);
  }
}

void ComplementArc2D(Element2D* e) {
  if (!e || e->type != kElemArc) return;
  ArcData2D& g = e->geom.arc;
  const double sx = e->start->x, sy = e->start->y, ex = e->end->x, ey = e->end->y;
  // The mean angle gives one of the two points midway between the ends, and which one depends on
  // how the angles wrap. Ends at 170 and -170 degrees average to 0, on the far side of the circle.
  const double a = (std::atan2(ey - g.cy, ex - g.cx) + std::atan2(sy - g.cy, sx - g.cx)) / 2;
  double qx = g.cx + g.r * std::cos(a), qy = g.cy + g.r * std::sin(a);
  const double side_m = (ex - sx) * (g.inner_y - sy) - (ey - sy) * (g.inner_x - sx);
  const double side_q = (ex - sx) * (qy - sy) - (ey - sy) * (qx - sx);
  // Equal signs mean the candidate lies on the same side of the chord as the present arc, so it is
  // mirrored through the centre. For a unit quarter arc from (1,0) to (0,1), (0.71,0.71) becomes
  // (-0.71,-0.71). The ends never move, so contour joints hold.
  if (side_m * side_q > 0) qx = 2 * g.cx - qx, qy = 2 * g.cy - qy;
  g.inner_x = qx, g.inner_y = qy;
  set_detail_changed(1);
}

void ComplementArcCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(0, kArcs, &ref) < 1) return;
    Element2D* e = static_cast<Element2D*>(ref.object);
    // The arc is erased while it still has its old shape, and drawn again after the change.
    EraseElement2D(e);
    ComplementArc2D(e);
    DrawElement2D(e);
  }
}

void BreakElementCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(0, kLinesArcsSplines, &ref) < 1) return;
    Element2D* e = static_cast<Element2D*>(ref.object);
    double x, y;
    if (pick_point(kBreakPrompt, &x, &y) < 1) return;
    double param = 0;
    // The nearest point is found first, because it replaces x and y before they are offered for
    // confirmation. A miss or a refusal goes back to picking an element.
    if (!NearestPointOnElement2D(e, view_width(), &x, &y, &param) || select_point(x, y) < 1) continue;
    set_transform_move(0, 0);
    Undo_beginStep();
    if (e->contour_count > 0) {
      if (Contour2D* c = find_contour_of_element(e)) {
        const ObjectRef2D r = copy_contour_find_element(c, e);
        if (Contour2D* copy = static_cast<Contour2D*>(r.object)) {
          // The contour copy is cut through its own member, never through the original, which has
          // to stay whole for undo.
          if (r.sub_object) SplitOrExtendInContour2D(static_cast<Element2D*>(r.sub_object), copy, x, y, param);
          EraseContour2D(c);
          Undo_createC(copy);
          Undo_deleteC(c);
          DrawContour2D(copy);
        }
      }
    } else if (Element2D* copy = copy_element_transformed(e)) {
      Element2D* part = SplitOrExtendFree2D(copy, x, y, param);
      EraseElement2D(e);
      Undo_createE(copy);
      if (part) Undo_createE(part);
      Undo_deleteE(e);
      DrawElement2D(copy);
      if (part) DrawElement2D(part);
    }
    // The step is closed on every path from its opening, even when no copy could be made.
    Undo_closeStep();
    EndCommand2D();
  }
}

void ReverseDirectionCommand() {
  SetReverseSelection2D(2);
  for (;;) {
    ObjectList2D* list = nullptr;
    if (SelectObjects2D(kReversePrompt, kLinesArcsSplinesContours, &list) < 1 || !list) {
      // The list is freed here too, as a cancelled selection may still have returned one.
      FreeSelection2D(&list);
      break;
    }
    for (ObjectList2D* n = list; n; n = n->next)
      if (n->ref && n->ref->object) reverse_object(n->ref);
    FreeSelection2D(&list);
    set_detail_changed(1);
    // The mode is switched off and on again between rounds, so each selection starts with it newly
    // set; the call after the loop leaves it off.
    SetReverseSelection2D(0);
    SetReverseSelection2D(2);
  }
  SetReverseSelection2D(0);
}

namespace {
using zor2d::NamedCommand;
// Commands are found by these strings, which need not resemble the functions: OffsetCopies2D
// starts ExtendElementCommand. Renaming a function is harmless, but changing a string breaks
// whatever asks for it.
constexpr NamedCommand kCommands[] = {
    {"OffsetCopies2D", &zor2d::command_entry<ExtendElementCommand>},   {"ChangeArc2D", &zor2d::command_entry<ComplementArcCommand>},
    {"ChangeAtPoint2D", &zor2d::command_entry<BreakElementCommand>},   {"ReverseObjects2D", &zor2d::command_entry<ReverseDirectionCommand>},
    {"ModifyElements2D", &zor2d::command_entry<TrimBetweenCommand>},
    {"InsertArcsInContour2D", &zor2d::command_entry<ContourFilletCommand>},
};
}  // namespace

void Zor2DRegisterModifyCommands() {
  zor2d::register_named_commands(kCommands);
}
