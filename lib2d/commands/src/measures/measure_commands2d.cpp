// The measure commands: coordinates, distances and angles asked of the
// drawing, the data tables of picked objects, the joint angles and the
// short members of a contour. Every answer is a numbered message shown as
// a table; nothing is recorded for undo.
#include "lib2d/measure_commands2d.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "lib2d/element_measures.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "base/entry_table.h"
#include "shell/param_dialogs.h"
#include "shell/table_dialog.h"
#include "../named_commands2d.h"
#include "lib2d/messages2d.h"

namespace {

// Runs the interactive measuring commands. A command loops over picks, works out its values, and
// shows them with show_table2d under a message number. A pick answering below 1 ends the loop, and
// in several commands so does a table answering below 1. ShowElementTable2D is the shared last
// step of the object query, the contour walk and the short-member search. The picked points are
// marked as temporary points that EndCommand2D clears, and only the short-member limit is kept
// between runs, in the session context.
constexpr int kPointPrompt = 54, kObjectPrompt = 9, kAnyKind = 223, kLines = 2, kContours = 16;
constexpr int kPointTable = 112, kLineTable = 113, kArcTable = 114, kSplineTable = 115, kContourTable = 236;
constexpr int kCircleTable = 585, kTextTable = 103, kDimensionTable = 591;
constexpr int kCoordinates = 111, kTwoPoints = 598, kPointObject = 127, kAngle = 128, kSmooth = 509;
constexpr int kShortNone = 277, kLimitForm = 173;
constexpr double kDegrees = 57.29577951308232, kFar = 3.4028234663852886e38;

double rd(double v) { return round_to_tolerance(v); }

// The limit of the short-member search, kept for the next run.
struct ShortLimit2D {
  double limit = 0.5;
};
// The reference leads into the session's own copy, so the form that gets its address changes the
// kept value directly.
double& short_limit() { return session_context2d().parts.get<ShortLimit2D>().limit; }

// The result lies in -180 to 180 degrees: a point straight below an arc's centre gives -90, not
// 270.
double angle_of(double y, double x) { return std::atan2(y, x) * kDegrees; }

// Only the bare name is shown, without folder or last extension; a text without a font gives an
// empty name.
std::string font_file_name(const Text2D& t) {
  if (!t.font) return "";
  return std::filesystem::path(t.font->name).stem().string();
}

// Whether a member lies at least partly inside the current view.
bool in_view(const Element2D* e) {
  // With no current detail there is no window to test, so everything counts as in view. The window
  // holds an origin and a size, while the box wants low and high x, then low and high y: {10, 20,
  // 100, 50} becomes {10, 110, 20, 70}.
  const Detail* d = current_detail();
  if (!d) return true;
  const Window2DBox w{d->window[0], d->window[0] + d->window[2], d->window[1], d->window[1] + d->window[3]};
  return ElementInWindow2D(w, e) != 0;
}

// A member confirmed highlighted, as a person accepts it: above 0 shown,
// 0 skip the rest of the contour, below 0 end.
int confirm_member(Contour2D* c, Element2D* e) {
  // The reference names the contour with this one member in it. The highlight is taken off before
  // the answer is returned, so no caller has to undo it.
  ObjectRef2D ref{kKindContour, c, e, 0, 0, 0, 0};
  HighlightObject2D(&ref);
  const int answer = zor_confirm_object(&ref);
  UnhighlightObject2D(&ref);
  return answer;
}

}  // namespace

// A negative angle gets 180 added, the opposite heading on the same line: -30 is shown as 150.
double LineTableDirection2D(const Element2D* e) {
  double a = point_angle(e->end, e->start) * kDegrees;
  if (a < 0) a += 180;
  return a;
}

// Needs both end points, which are read before the type is tested. It returns the table's answer,
// or 1 for a type without a table, because callers take anything below 1 as the wish to stop.
int ShowElementTable2D(const Element2D* e) {
  const double sx = e->start->x, sy = e->start->y, ex = e->end->x, ey = e->end->y, len = contour_length(e);
  switch (e->type) {
    case kElemMarker: return show_table2d(kPointTable, rd(sx), rd(sy), e->level);
    case kElemLine:
      return show_table2d(kLineTable, rd(sx), rd(sy), rd(ex), rd(ey), rd(len), rd(LineTableDirection2D(e)),
                            e->level);
    case kElemArc: {
      const ArcData2D& g = e->geom.arc;
      // The two angles are those of the radii from the centre to the start and end points, not
      // tangent directions.
      return show_table2d(kArcTable, rd(sx), rd(sy), rd(angle_of(sy - g.cy, sx - g.cx)), rd(ex), rd(ey),
                            rd(angle_of(ey - g.cy, ex - g.cx)), rd(g.cx), rd(g.cy), rd(g.r), rd(len), e->level);
    }
    case kElemSpline: {
      const SplineData2D& s = e->geom.spline;
      // The count shown is that of the intervals between nodes, so a spline of 5 nodes shows 4.
      return show_table2d(kSplineTable, rd(sx), rd(sy), rd(s.first_param), rd(ex), rd(ey), rd(s.last_param),
                            s.node_count - 1, rd(len), e->level);
    }
    default: return 1;  // a circle has no table
  }
}

// A null reference, an empty contour or an unhandled kind answers 1, so the calling loop goes on
// instead of ending.
int ShowObjectInfo2D(const ObjectRef2D* ref) {
  if (!ref || !ref->object) return 1;
  switch (ref->kind) {
    case kKindElement: return ShowElementTable2D(static_cast<const Element2D*>(ref->object));
    case kKindText: {
      const Text2D* t = static_cast<const Text2D*>(ref->object);
      return show_table2d(kTextTable, font_file_name(*t).c_str(), rd(t->x), rd(t->y), t->level);
    }
    case kKindDimension: {
      const Dimension2D* d = static_cast<const Dimension2D*>(ref->object);
      return show_table2d(kDimensionTable, font_file_name(d->text).c_str(), d->text.height, d->level);
    }
    case kKindContour: {
      const Contour2D* c = static_cast<const Contour2D*>(ref->object);
      if (!c->first) return 1;
      return show_table2d(kContourTable, rd(c->start->x), rd(c->start->y), rd(c->end->x), rd(c->end->y),
                            contour_member_count(c), c->level);
    }
    default: return 1;
  }
}

// A contour gets its summary table first; with summary 0 its members then follow one by one, each
// confirmed before its own table.
void ObjectInfoCommand(int summary) {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kObjectPrompt, kAnyKind, &ref) < 1) return;
    if (ref.kind != kKindContour) {
      if (ShowObjectInfo2D(&ref) < 1) return;
      continue;
    }
    Contour2D* c = static_cast<Contour2D*>(ref.object);
    const AttachedRecord2D* r = c->record;
    // A contour recorded as a circle is shown by its record, not its members, so this test comes
    // before the one for an empty contour. d[2] serves as the radius: 10 gives 20 for the diameter
    // and about 62.83 for the circumference.
    if (r && r->record_kind == kRecPrimitive && r->type == kPrimCircle) {
      if (show_table2d(kCircleTable, r->d[4], r->d[5], 2 * r->d[2], 6.283185307179586 * r->d[2], c->level) < 1)
        return;
      continue;
    }
    if (!c->first) continue;
    if (ShowObjectInfo2D(&ref) < 1) return;
    if (summary) continue;
    for (const ContourLink* l = c->first; l; l = l->next) {
      // A member outside the view is passed over, since its highlight could not be seen when
      // asking about it.
      if (!in_view(l->element)) continue;
      const int answer = confirm_member(c, l->element);
      if (answer < 0) return;
      // Zero leaves only this contour and returns to picking; a negative answer has already ended
      // the command.
      if (answer == 0) break;
      if (ShowElementTable2D(l->element) < 1) return;
    }
  }
}

void MeasurePointCommand() {
  for (;;) {
    // Clearing at the start of a round, not at its end, keeps the last point marked while its
    // table is open and the next pick is awaited.
    EndCommand2D();
    double x, y;
    if (pick_point(kPointPrompt, &x, &y) < 1) return;
    AddTempPoint2D(x, y);
    show_table2d(kCoordinates, rd(x), rd(y));
  }
}

void MeasureTwoPointsCommand() {
  for (;;) {
    EndCommand2D();
    double x1, y1, x2, y2;
    if (pick_point(kPointPrompt, &x1, &y1) < 1) return;
    AddTempPoint2D(x1, y1);
    if (pick_point(kPointPrompt, &x2, &y2) < 1) return;
    AddTempPoint2D(x2, y2);
    // Differences run from the first point to the second: (1, 1) to (4, 5) shows distance 5, then
    // 3 and 4.
    if (show_table2d(kTwoPoints, rd(std::hypot(x2 - x1, y2 - y1)), rd(x2 - x1), rd(y2 - y1), x1, y1, x2, y2) < 1)
      return;
  }
}

void MeasurePointObjectCommand() {
  for (;;) {
    EndCommand2D();
    double x, y;
    if (pick_point(kPointPrompt, &x, &y) < 1) return;
    AddTempPoint2D(x, y);
    ObjectRef2D ref{};
    if (PickObject2D(kObjectPrompt, kAnyKind, &ref) < 1) return;
    // The nearest-point search works on shared state, so it must be set before the hit test: the
    // locator goes to the measured point, not to where the object was picked, and the distance
    // limit is opened to about the largest float.
    set_locator2d(x, y);
    set_norma(kFar);
    double nx = x, ny = y, t = 0;
    if (ref.kind == kKindElement) {
      if (!element_hits_aperture(static_cast<const Element2D*>(ref.object), 47)) continue;
    } else if (ref.kind == kKindContour) {
      // For a contour the search settles on one member, and get_nearest_point then reads the point
      // found on it.
      if (!pick_contour_member(static_cast<const Contour2D*>(ref.object))) continue;
    } else {
      // Other kinds have no nearest point here; the round starts over and asks for the point
      // again.
      continue;
    }
    get_nearest_point(&nx, &ny, &t);
    AddTempPoint2D(nx, ny);
    if (show_table2d(kPointObject, rd(std::hypot(nx - x, ny - y)), rd(nx - x), rd(ny - y), x, y, nx, ny) < 1)
      return;
  }
}

// The lines are taken as directed from start to end, so reversing one gives the supplement: (1, 0)
// against (1, 1) is 45, against (-1, -1) it is 135. A line of no length gives 0.
double LineAngle2D(const Element2D* a, const Element2D* b) {
  const double ax = a->end->x - a->start->x, ay = a->end->y - a->start->y;
  const double bx = b->end->x - b->start->x, by = b->end->y - b->start->y;
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la <= 0 || lb <= 0) return 0;
  const double c = (ax * bx + ay * by) / (la * lb);
  // Near-parallel lines snap to 0 or 180, within about 0.08 degrees. This also keeps a cosine
  // rounded slightly past 1 away from acos, which would return NaN.
  if (c > 0.999999) return 0;
  if (c < -0.999999) return 180;
  return std::acos(c) * kDegrees;
}

void MeasureLineAngleCommand() {
  for (;;) {
    ObjectRef2D a{}, b{};
    if (PickObject2D(0, kLines, &a) < 1 || PickObject2D(0, kLines, &b) < 1) return;
    const double angle =
        LineAngle2D(static_cast<const Element2D*>(a.object), static_cast<const Element2D*>(b.object));
    if (show_table2d(kAngle, rd(angle)) < 1) return;
  }
}

// ---- Joints of a contour ----

namespace {

// The member's direction at q along the travel (entered at `from`).
double travel_direction(const Element2D* e, double qx, double qy, bool forward) {
  // The element's own direction is negated when it is travelled from end to start: (0, 1) then
  // counts as -90 degrees.
  const Point2D d = element_direction_at(e, qx, qy);
  return forward ? std::atan2(d.y, d.x) : std::atan2(-d.y, -d.x);
}

// Both directions come from atan2, so their difference is at most 360 either way and one
// correction is enough. Arriving at 170 and leaving at -170 gives 340, shown as -20; a
// counter-clockwise turn is therefore negative.
double turn_degrees(double d1, double d2) {
  double a = (d1 - d2) * kDegrees;
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

// Shown at the joint; false when the box ends the command.
bool show_joint(double qx, double qy, double angle, bool* shown) {
  // A turn of up to 0.001 degrees counts as smooth: nothing is shown, the flag stays as it was,
  // and the walk goes on.
  if (std::fabs(angle) <= 0.001) return true;
  *shown = true;
  AddTempPoint2D(qx, qy);
  int answer;
  {
    // The finer rounding holds only for this block, so that a turn just above the threshold is not
    // rounded away by the ordinary tolerance.
    ToleranceScope2D fine(0.001);
    answer = show_table2d(kAngle, round_to_tolerance(angle));
  }
  EndCommand2D();
  return answer >= 1;
}

}  // namespace

void MeasureJointAnglesCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kObjectPrompt, kContours, &ref) < 1) return;
    const Contour2D* c = static_cast<const Contour2D*>(ref.object);
    if (ref.kind != kKindContour || !c->first) continue;
    // (px, py) is the joint reached so far. It moves from member to member, because a member's
    // stored start need not be the end where the walk enters it.
    double px = c->start->x, py = c->start->y;
    bool shown = false;
    double d0 = 0;
    for (const ContourLink* l = c->first; l; l = l->next) {
      const Element2D* e = l->element;
      // The end nearer the current joint is the entry; on a tie the member is taken as running
      // forward.
      const bool forward = std::hypot(e->start->x - px, e->start->y - py) <= std::hypot(e->end->x - px, e->end->y - py);
      // The direction at the very beginning is kept for the closing joint, where the last member
      // meets the first.
      if (l == c->first) d0 = travel_direction(e, px, py, forward);
      const DetailPoint* q = forward ? e->end : e->start;
      const double d1 = travel_direction(e, q->x, q->y, forward);
      px = q->x, py = q->y;
      double d2;
      if (l->next) {
        const Element2D* n = l->next->element;
        const bool nf = std::hypot(n->start->x - px, n->start->y - py) <= std::hypot(n->end->x - px, n->end->y - py);
        d2 = travel_direction(n, px, py, nf);
      } else if (std::hypot(c->end->x - c->start->x, c->end->y - c->start->y) < get_Zor_epsilon_2d()) {
        d2 = d0;
      } else {
        break;
      }
      if (!show_joint(px, py, turn_degrees(d1, d2), &shown)) return;
    }
    if (!shown) show_table2d(kSmooth);
  }
}

void ShortMembersCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kObjectPrompt, kContours, &ref) < 1) return;
    if (edit_params_u2d(0, kLimitForm, &short_limit()) < 1) return;
    Contour2D* c = static_cast<Contour2D*>(ref.object);
    if (ref.kind != kKindContour || !c->first) continue;
    bool found = false;
    for (const ContourLink* l = c->first; l; l = l->next) {
      // The rounded length is compared, and strictly: with a limit of 0.5 a member of exactly 0.5
      // is not short.
      if (rd(contour_length(l->element)) >= short_limit()) continue;
      // Set before the view test, so the "none" message means that no short member was met at all,
      // not merely that none is in view.
      found = true;
      if (!in_view(l->element)) continue;
      const int answer = confirm_member(c, l->element);
      if (answer < 0) return;
      if (answer == 0) break;
      if (ShowElementTable2D(l->element) < 1) return;
    }
    if (!found) show_table2d(kShortNone);
  }
}

// Must stay equal to the initial value in ShortLimit2D, so that a reset gives the same limit as a
// new session.
void reset_measure_commands2d() { short_limit() = 0.5; }

namespace {
using zor2d::NamedCommand;
// The names are the keys the entries are found under, so renaming one breaks its callers.
// MeasureObject2D drops its selector and passes 0, which asks for the walk through a contour's
// members.
constexpr NamedCommand kCommands[] = {
    {"MeasurePointCoordinates2D", &zor2d::command_entry<MeasurePointCommand>},
    {"MeasureObject2D", [](int) {
       ObjectInfoCommand(0);
       return 0;
     }},
    {"MeasureBetweenPoints2D", &zor2d::command_entry<MeasureTwoPointsCommand>},
    {"MeasurePointToElement2D", &zor2d::command_entry<MeasurePointObjectCommand>},
    {"MeasureLine2D", &zor2d::command_entry<MeasureLineAngleCommand>},
    {"MeasureOnContour2D", &zor2d::command_entry<MeasureJointAnglesCommand>},
    {"MeasureObjectValues2D", &zor2d::command_entry<ShortMembersCommand>},
};
}  // namespace

void Zor2DRegisterMeasureCommands() {
  zor2d::register_named_commands(kCommands);
}
