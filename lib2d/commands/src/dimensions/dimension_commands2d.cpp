// The dimension commands that put new dimensions into the drawing: linear
// (aligned, vertical, horizontal), angular, radius and diameter dimensions
// and coordinate labels, each one undo step; and the tolerance of a
// picked dimension.
#include "lib2d/dimension_commands2d.h"
#include "lib2d/context2d.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/dimension_build2d.h"
#include "lib2d/drafting_dialogs2d.h"
#include "lib2d/element_intersection2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/pick_state2d.h"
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

// kLines, kArcs and kDimensions are passed as the second argument of PickObject2D, which limits
// what a pick accepts. The first three constants are message and prompt numbers.
constexpr int kTextDialog = 252, kNoCrossing = 309, kPickDimension = 593;
constexpr int kLines = 2, kArcs = 4, kDimensions = 128;
constexpr double kZero = 1.1920928955078125e-07;

// A builder that returns null ends here before a step is opened, so a failed dimension leaves no
// empty undo step and the calling loop simply goes on.
void record(Dimension2D* d) {
  if (!d) return;
  Undo_beginStep();
  Undo_createD(d);
  Undo_closeStep();
  DrawDimension2D(d);
}

// A position marked as a temporary point; the pick's status.
int position(double* x, double* y) {
  const int status = pick_point(0, x, y);
  if (status >= 1) AddTempPoint2D(*x, *y);
  return status;
}

// Falls back to the window in the settings when there is no current detail. The absolute value
// keeps the text size derived from it from turning negative.
double view_width() {
  const Detail* d = current_detail();
  return d ? std::fabs(d->window[2]) : std::fabs(settings2d().window[2]);
}

// The detail whose text size of new dimensions the person chose in the
// style dialog before its first dimension: that size is kept.
struct StyledDetail2D {
  const Detail* detail = nullptr;
};
// Returned by reference because the two functions below assign through it. The pointer is kept per
// session and only compared, never dereferenced.
const Detail*& styled_detail() { return session_context2d().parts.get<StyledDetail2D>().detail; }

}  // namespace

void keep_dimension_text_size() { styled_detail() = current_detail(); }
void reset_dimension_commands2d() { styled_detail() = nullptr; }

// Each command that creates dimensions calls this first. The size follows the view only while the
// detail has no dimension yet and is not the one marked by keep_dimension_text_size; after that it
// stays, so later dimensions match the earlier ones.
void reset_dimension_text_size() {
  const Detail* d = current_detail();
  if (d && (d->first_dimension || d == styled_detail())) return;
  // Five percent of the view width: a window 200 wide gives a text height of 10.
  const double size = round_to_step(view_width() * 0.05, 0.1);
  settings2d().dim_text_height = size;
  settings2d().dim_text_size2 = size;
}

Dimension2D* build_linear_dimension(int selector, Point2D p1, Point2D p2, Point2D text) {
  switch (selector) {
    case 1: return create_vertical_dimension(p1, p2, text);
    case 2: return create_horizontal_dimension(p1, p2, text);
    default: return create_aligned_dimension(p1, p2, text);
  }
}

// Any pick with a status below 1 ends the command. Dimensions already placed stay, because record
// closes a step for each of them.
void LinearDimensionCommand(int selector) {
  reset_dimension_text_size();
  Point2D p1{};
  if (position(&p1.x, &p1.y) < 1) return;
  for (;;) {
    Point2D p2{}, t{};
    if (position(&p2.x, &p2.y) < 1) break;
    if (position(&t.x, &t.y) < 1) break;
    record(build_linear_dimension(selector, p1, p2, t));
    EndCommand2D();
    // The next first point is picked here, after EndCommand2D has finished the previous dimension,
    // and is then used by the next pass of the loop.
    if (position(&p1.x, &p1.y) < 1) break;
  }
  EndCommand2D();
}

// The vertex is not picked but computed as the crossing of two picked lines; each line then
// supplies one leg point, and the last pick places the text.
void AngularDimensionCommand() {
  reset_dimension_text_size();
  for (;;) {
    EndCommand2D();
    ObjectRef2D a{}, b{};
    if (PickObject2D(0, kLines, &a) < 1 || PickObject2D(0, kLines, &b) < 1) break;
    // The intersection hands its result over as temporary points, which are only read here and
    // should not appear on the screen.
    SuppressTempPointDraw2D();
    IntersectElements2D(&a, &b);
    const TempPoint2D* hit = FirstTempPoint2D();
    if (!hit) {
      error_message2d(kNoCrossing);
      continue;
    }
    // The coordinates are copied before the temporary points are freed, since hit points into that
    // list.
    const Point2D v{hit->x, hit->y};
    FreeTempPointsQuiet2D();
    Point2D legs[2];
    const double t = get_Zor_epsilon_2d();
    for (int i = 0; i < 2; ++i) {
      const Element2D* e = static_cast<const Element2D*>((i ? b : a).object);
      // The end nearer the vertex becomes the leg point, and a tie takes the start. With the
      // vertex at (0,0), a line from (50,0) to (10,0) gives (10,0).
      const bool start_nearer = std::hypot(e->start->x - v.x, e->start->y - v.y) <=
                                std::hypot(e->end->x - v.x, e->end->y - v.y);
      const DetailPoint* near = start_nearer ? e->start : e->end;
      const DetailPoint* far = start_nearer ? e->end : e->start;
      legs[i] = {near->x, near->y};
      // An end at the vertex measures nothing: a point a little inside.
      if (std::hypot(near->x - v.x, near->y - v.y) < kZero)
        legs[i] = {near->x + 2 * t * (far->x - near->x), near->y + 2 * t * (far->y - near->y)};
    }
    Point2D text{};
    if (position(&text.x, &text.y) < 1) break;
    record(create_angular_dimension(v, legs[0], legs[1], text));
  }
  EndCommand2D();
}

void RadiusDimensionCommand() {
  reset_dimension_text_size();
  for (;;) {
    EndCommand2D();
    ObjectRef2D ref{};
    if (PickObject2D(0, kArcs, &ref) < 1) break;
    const Element2D* e = static_cast<const Element2D*>(ref.object);
    const ArcData2D& g = e->geom.arc;
    const Point2D p{ref.x, ref.y};
    Point2D f{g.cx, g.cy}, n{};
    // Status 0 is accepted and leaves f at the arc's centre; only a negative status ends the
    // command.
    const int status = pick_point(0, &n.x, &n.y);
    if (status < 0) break;
    // Drops n perpendicularly onto the line through the picked point and the centre, so the
    // dimension line stays radial. With centre (0,0), p (10,0) and n (4,3), f becomes (4,0).
    if (status > 0) pl(p.x, p.y, g.cx, g.cy, n.x, n.y, &f.x, &f.y);
    Point2D t{};
    if (position(&t.x, &t.y) < 1) break;
    record(create_radius_dimension(p, f, t, g.r));
  }
  EndCommand2D();
}

// Works in two ways: a picked arc gives the diameter directly, while a pick with status 0 asks for
// a point and an axis line instead.
void DiameterDimensionCommand() {
  reset_dimension_text_size();
  for (;;) {
    EndCommand2D();
    ObjectRef2D ref{};
    const int status = PickObject2D(0, kArcs, &ref);
    if (status < 0) break;
    Point2D p{}, q{}, t{};
    double value = 0;
    bool on_arc = status > 0;
    if (on_arc) {
      const ArcData2D& g = static_cast<const Element2D*>(ref.object)->geom.arc;
      // q is p mirrored through the centre: centre (5,5) and p (8,5) give q (2,5). The value
      // handed on is the radius, here 3, not the diameter.
      p = {ref.x, ref.y}, q = {2 * g.cx - p.x, 2 * g.cy - p.y}, value = g.r;
    } else {
      if (position(&p.x, &p.y) < 1) break;
      ObjectRef2D axis{};
      if (PickObject2D(19, kLines, &axis) < 1) break;
      const Element2D* l = static_cast<const Element2D*>(axis.object);
      // Here q is the foot of p on the axis, not the opposite end, so value is again a radius. For
      // an axis along x and p (4,3), q is (4,0) and value is 3.
      pl(l->start->x, l->start->y, l->end->x, l->end->y, p.x, p.y, &q.x, &q.y);
      value = std::hypot(q.x - p.x, q.y - p.y);
    }
    if (position(&t.x, &t.y) < 1) break;
    record(on_arc ? create_diameter_dimension(p, q, t, value) : create_aligned_diameter_dimension(p, q, t, value));
  }
  EndCommand2D();
}

std::string coordinate_label_text(double x, double y) {
  // The rounding goes to a tenth of its step: ten times the drafting tolerance.
  const double step = 10 * settings2d().draft_tolerance;
  char text[96];
  // %g drops trailing zeros, so 12.5 and 3 give "(X12.5 Y3)". Even with exponents the two numbers
  // stay far below the buffer's size.
  std::snprintf(text, sizeof text, "(X%g Y%g)", round_to_step(x, step), round_to_step(y, step));
  return text;
}

void CoordinateLabelCommand() {
  reset_dimension_text_size();
  for (;;) {
    EndCommand2D();
    Point2D p{}, n{};
    if (position(&p.x, &p.y) < 1) break;
    if (pick_point(0, &n.x, &n.y) < 0) break;
    AddTempPoint2D(n.x, n.y);
    char typed[256] = "";
    // Only result 1 takes the typed text. Any other result, a cancelled dialog included, still
    // creates the label, with the coordinates of p.
    const std::string text = edit_params2d(1, kTextDialog, typed) == 1 ? typed : coordinate_label_text(p.x, p.y);
    record(create_leader_dimension(p, n, text.c_str()));
  }
  EndCommand2D();
}

// ---- Texts of dimensions ----

namespace {
// These codes lie above 127, where a plain char may be negative, so comparisons and searches need
// the casts used below.
constexpr unsigned char kDiameterSign = 130, kDegreeSign = 128, kDegreeShown = 248;

// Returns the size for an empty or all-blank text, which the callers test before they index.
size_t first_non_blank(const std::string& s) {
  const size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? s.size() : i;
}
}  // namespace

// Replaces at most one diameter sign, in the first non-blank place, and for angular dimensions the
// first degree sign. Code 130 followed by "20" is shown as "D20".
std::string dimension_text_for_edit(const std::string& stored, bool angular) {
  std::string s = stored;
  const size_t i = first_non_blank(s);
  if (i < s.size() && static_cast<unsigned char>(s[i]) == kDiameterSign) s[i] = 'D';
  if (angular) {
    const size_t d = s.find(static_cast<char>(kDegreeSign));
    if (d != std::string::npos) s[d] = static_cast<char>(kDegreeShown);
  }
  return s;
}

// The reverse of dimension_text_for_edit. Either case of D counts, so any text whose first
// non-blank letter is D or d is stored with the diameter sign.
std::string dimension_text_from_edit(const std::string& typed, bool angular) {
  std::string s = typed;
  const size_t i = first_non_blank(s);
  if (i < s.size() && (s[i] == 'D' || s[i] == 'd')) s[i] = static_cast<char>(kDiameterSign);
  if (angular) {
    const size_t d = s.find(static_cast<char>(kDegreeShown));
    if (d != std::string::npos) s[d] = static_cast<char>(kDegreeSign);
  }
  return s;
}

void EditDimensionTextCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kPickDimension, kDimensions, &ref) < 1) break;
    Dimension2D* d = static_cast<Dimension2D*>(ref.object);
    const bool angular = d->dim_kind == 9;
    // A dimension may have no string, and a std::string must not be built from null.
    const std::string stored = d->text.string ? d->text.string : "";
    // The text dialog's field holds at most 255 characters.
    char buf[256] = {};
    std::snprintf(buf, sizeof buf, "%s", dimension_text_for_edit(stored, angular).c_str());
    if (edit_params2d(0, kTextDialog, buf) != 1) continue;
    const std::string typed = dimension_text_from_edit(buf, angular);
    if (typed.empty() || typed == stored) continue;
    // A move by zero makes the copy stand exactly where the original does.
    set_transform_move(0, 0);
    Dimension2D* copy = copy_dimension(d);
    if (!copy) continue;
    // Duplicated before anything is released: on failure the copy is discarded and the drawing is
    // still untouched.
    char* text = dup_text2d(typed.c_str(), typed.size());
    if (!text) {
      delete_dimension(copy);
      continue;
    }
    free2d(copy->text.string);
    copy->text.string = text;
    copy->text.laid_length = copy->text.low_extent = copy->text.high_extent = 0;
    layout_dimension_text(&copy->text, copy->upper_dev, copy->lower_dev);
    EraseDimension2D(d);
    // Deletion and creation share one step, so a single undo brings the old text back.
    Undo_beginStep();
    Undo_deleteD(d);
    Undo_createD(copy);
    Undo_closeStep();
    DrawDimension2D(copy);
    set_detail_changed(1);
  }
}

// Changes the picked dimension itself, where EditDimensionTextCommand replaces it with a copy.
void ToleranceCommand() {
  for (;;) {
    ObjectRef2D ref{};
    if (PickObject2D(kPickDimension, kDimensions, &ref) < 1) break;
    Dimension2D* d = static_cast<Dimension2D*>(ref.object);
    double upper = d->upper_dev, lower = d->lower_dev;
    if (!ToleranceDialog(&upper, &lower)) continue;
    // Erased while it still has the old layout, so that what is removed matches what was drawn.
    EraseDimension2D(d);
    // The values may be entered in either order: -0.1 as upper and 0.2 as lower are stored as 0.2
    // and -0.1.
    d->upper_dev = std::fmax(upper, lower), d->lower_dev = std::fmin(upper, lower);
    // The text is laid out afresh with its deviations.
    d->text.laid_length = d->text.low_extent = d->text.high_extent = 0;
    layout_dimension_text(&d->text, d->upper_dev, d->lower_dev);
    DrawDimension2D(d);
    set_detail_changed(1);
  }
}

namespace {
using zor2d::NamedCommand;
// The names are lookup keys and do not always describe the handler: "LineDimension2D" runs the
// angular command and "RelayoutDimensionText2D" the tolerance one. The argument matters only for
// the linear and arc entries among the lambdas.
constexpr NamedCommand kCommands[] = {
    {"LinearDimension2D", [](int selector) {
       LinearDimensionCommand(selector);
       return 0;
     }},
    {"LineDimension2D", [](int) {
       AngularDimensionCommand();
       return 0;
     }},
    {"ArcDimension2D", [](int which) {
       // Any value other than 1 selects the diameter command.
       if (which == 1) RadiusDimensionCommand();
       else DiameterDimensionCommand();
       return 0;
     }},
    {"CoordinateDimension2D", [](int) {
       CoordinateLabelCommand();
       return 0;
     }},
    {"RelayoutDimensionText2D", [](int) {
       ToleranceCommand();
       return 0;
     }},
    {"EditDimensionText2D", [](int) {
       EditDimensionTextCommand();
       return 0;
     }},
    {"DimensionSettings2D", &zor2d::command_entry<DimensionStyleCommand>},
    {"MoveDimension2D", &zor2d::command_entry<MoveDimensionCommand>},
    {"CopyDimensions2D", &zor2d::command_entry<RestyleDimensionsCommand>},
};
}  // namespace

void Zor2DRegisterDimensionCommands() {
  zor2d::register_named_commands(kCommands);
}
