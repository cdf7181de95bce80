// Cases 10 and 6 of the 5-axis menu: the tilt-law graphs of axis lines
// along a guide, and tool-vector lines along a curve on a surface.
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/construction5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "modelling/direction_arrows.h"

namespace zor::fiveaxis {
namespace {

constexpr int kPromptGuide = 3, kPromptAxisLines = 2200, kPromptSurface = 8, kPromptCurve = 3;
constexpr int kPromptP1 = 2211, kPromptP2 = 2212, kPromptTravel = 137, kPromptBase = 2214;
constexpr int kMessageNoAxes = 513;
constexpr int kAnyType = 0xFFFF;

// A picked curve's copy, reversed when the user asks.
Pick5x pick_guide(CurveCopy5x& copy) {
  PickResult r;
  const Pick5x got = pick_entity_5x(kPromptGuide, kCurveMask5x, r);
  if (got != Pick5x::Picked) return got;
  const int reverse = ask_reverse_curve(r.entity, r.u);
  if (reverse < 0) return Pick5x::Ended;
  // A copy that cannot be made is reported like a cancelled pick. The reversal is requested for
  // the copy, not for the picked curve.
  return copy.make(r.entity, reverse == 1) ? Pick5x::Picked : Pick5x::Ended;
}

// convec_lines multiplies the tangent by this answer and treats 0 as cancelled.
int ask_travel(const Point3d& at, const Point3d& t) {
  const double p[3] = {at.x, at.y, at.z}, a[3] = {t.x, t.y, t.z}, b[3] = {-t.x, -t.y, -t.z};
  return ConfirmDirection(p, a, b, kPromptTravel);
}

int ask_base(const Point3d& at, const std::vector<Point3d>& candidates) {
  return choose_direction_5x(at, kPromptBase, candidates);
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

// Nothing is added to the model until the guide and lines are picked and the graphs computed, so
// leaving early needs no undo.
extern "C" int Mill5xCase10() {
  CurveCopy5x guide;
  if (pick_guide(guide) != Pick5x::Picked) return 0;
  std::vector<AxisLine5x> lines;
  EntListNode* group = nullptr;
  const auto select = zor::model::person().select_group;
  if (!select) return zor::model::unanswered("SelectGroup3D"), 0;
  if (select(kPromptAxisLines, kAnyType, kAnyType, &group) == 1 && group) {
    for (EntListNode* n = group; n; n = n->next) {
      AxisLine5x l;
      if (curve_ends(n->entity, l.first, l.last)) lines.push_back(l);
    }
  }
  // The line ends have been copied by now, so the group is no longer needed.
  if (group) zor::model::deselect_group(&group);
  if (lines.empty()) {
    // One line along +Z stands in when none was usable, and the graphs are still made from it.
    lines.push_back({{0, 0, 0}, {0, 0, 1}});
    show_5x_note(kMessageNoAxes);
  }
  const TiltGraphs g = case10_graphs(guide.get(), lines);
  // Keep the commits between the two undo calls, so that graphs and marks belong to one step.
  Undo_NewStep();
  const bool made = commit_case10_graphs(g);
  Undo_DropEmptyStep();
  if (!made) zor_error_message(201);
  zor::model::redraw_view();
  return 0;
}

// Collects the dialog values, surface, side, curve and points in that order. Ending any of these
// picks returns before the model is changed.
extern "C" int Mill5xConvec() {
  namespace w = convec_words;
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Convec);
  if (d.answer() == 0) return 0;
  ConvecParams5x p;
  p.lines = d.get_int(w::kLines);
  p.length = d.get_double(w::kLength);
  // The angles reach rotated unconverted, so they are degrees. The first pair belongs to the line
  // at p1, the second to the line at p2.
  p.b1 = d.get_double(w::kB1), p.a1 = d.get_double(w::kA1);
  p.b2 = d.get_double(w::kB2), p.a2 = d.get_double(w::kA2);
  p.surface_directions = d.get_int(w::kSurfaceBase) != 0;
  ConvecInput5x in;
  PickedSurface5x surface;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  in.surface = surface.data;
  // Zero means that no side was confirmed; otherwise the sign decides which way convec_lines turns
  // the normal.
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  PickResult r;
  if (pick_entity_5x(kPromptCurve, kCurveMask5x, r) != Pick5x::Picked) return 0;
  CurveCopy5x curve;
  // The copy is never reversed, because convec_lines asks for the travel direction itself. It must
  // live until the lines are computed, as the input only borrows it.
  if (!curve.make(r.entity, false)) return zor_error_message(201), 0;
  in.curve = curve.get();
  Point3d same;
  if (pick_entity_5x(kPromptP1, kTypePoint, r) != Pick5x::Picked || !curve_ends(r.entity, in.p1, same)) return 0;
  // A second point matters only for several lines. If it is skipped, has_p2 stays false and
  // convec_lines makes the single line at p1.
  if (p.lines > 1) {
    const Pick5x got = pick_entity_5x(kPromptP2, kTypePoint, r);
    if (got == Pick5x::Ended) return 0;
    in.has_p2 = got == Pick5x::Picked && curve_ends(r.entity, in.p2, same);
  }
  std::vector<std::pair<Point3d, Point3d>> lines;
  const int result = convec_lines(in, p, ConvecChoices{ask_travel, ask_base}, lines);
  // Lines computed before a failure are dropped here rather than drawn in part.
  if (result == kDone5x) {
    Undo_NewStep();
    for (const auto& [a, b] : lines) {
      const double s[3] = {a.x, a.y, a.z}, e[3] = {b.x, b.y, b.z};
      if (Obj3D* line = Obj3D_CreateLine(s, e)) Undo_CommitEntity(line, 0);
    }
    Undo_DropEmptyStep();
  }
  report_result_5x(result);
  zor::model::redraw_view();
  return 0;
}

namespace {
// The comma expression runs both registrations while static objects are initialised; the bool only
// gives them a place to run.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xCase10", reinterpret_cast<void*>(&Mill5xCase10)),
     ZorRegisterEntry("Mill5xConvec", reinterpret_cast<void*>(&Mill5xConvec)), true);
}  // namespace
