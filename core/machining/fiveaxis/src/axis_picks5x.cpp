// The picks that define the tool axis of a 5-axis strategy by one of the
// five rules.
#include "fiveaxis/axis_picks5x.h"

#include <vector>

#include "fiveaxis/axis_laws5x.h"
#include "fiveaxis/dialogs5x.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

constexpr int kPromptAxisLines = 2200, kPromptSecond = 2201;
constexpr int kPromptSyncLines = 2, kPromptPoint = 2202, kPromptF1 = 2203, kPromptF2 = 2204, kPromptF3 = 2205;
constexpr int kPromptLaw1 = 2206, kPromptLaw2 = 2207, kPromptFrameSurface = 2208;
constexpr int kAnyType = 0xFFFF;

// A group of lines: 1 picked, 0 none, -1 Esc.
int pick_lines(int prompt, EntListNode*& group, std::vector<AxisLine5x>& out) {
  const auto select = model::person().select_group;
  // A missing selection service counts as Esc, so the caller stops.
  if (!select) return model::unanswered("SelectGroup3D"), -1;
  if (select(prompt, kAnyType, kAnyType, &group) != 1 || !group) {
    // A group can be set even when the answer is not 1, and then it has to be released here.
    if (group) model::deselect_group(&group);
    return 0;
  }
  for (EntListNode* n = group; n; n = n->next) {
    AxisLine5x l;
    // Entities without ends are passed over, so the function can return 1 with nothing added;
    // pick_axis_rule_5x tests for that. The group stays selected until the AxisPicks5x is
    // destroyed.
    if (curve_ends(n->entity, l.first, l.last)) out.push_back(l);
  }
  return 1;
}

// The unit direction of a picked line; the default when none is picked.
Pick5x pick_direction(int prompt, Point3d& d) {
  PickResult r;
  const Pick5x got = pick_entity_5x(prompt, kTypeLine, r);
  Point3d a, b;
  // A line of zero length leaves d at its default, just as a skipped pick does, yet still counts
  // as picked.
  if (got == Pick5x::Picked && curve_ends(r.entity, a, b)) {
    Point3d v = model::operator-(b, a);
    if (vec3_normalize(&v) > 0) d = v;
  }
  return got;
}

// The three frame codes chosen among the surface's directions at (u, v).
bool choose_frame_codes(const SurfaceData* s, double u, double v, ContourInput5x& in) {
  static constexpr double kCodes[6] = {30, -30, 10, -10, 20, -20};
  std::vector<Point3d> dirs;
  for (double c : kCodes) {
    // A direction that cannot be found is shown as +Z, which keeps the arrows in step with kCodes.
    Point3d d{0, 0, 1};
    frame_direction(s, u, v, c, d);
    dirs.push_back(d);
  }
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The first prompt sets the base direction, the next two the axes it is turned about.
  double* codes[3] = {&in.base_code, &in.code1, &in.code2};
  const int prompts[3] = {kPromptF1, kPromptF2, kPromptF3};
  for (int k = 0; k < 3; ++k) {
    const int choice = choose_direction_5x(model::P3(P), prompts[k], dirs);
    if (choice < 1 || choice > 6) return false;
    *codes[k] = kCodes[choice - 1];
  }
  return true;
}

}  // namespace

// Every exit of pick_axis_rule_5x leaves its groups in place, including the early ones, so they
// are released here.
AxisPicks5x::~AxisPicks5x() {
  if (axis_group) model::deselect_group(&axis_group);
  if (sync_group) model::deselect_group(&sync_group);
}

// False means that the user ended the command or a selection could not be made; a skipped pick
// goes on with a default. The curves placed in the input are borrowed from run, which must
// therefore outlive every use of in.
bool pick_axis_rule_5x(int rule, AxisPicks5x& run, ContourInput5x& in, int no_axes_message) {
  auto no_axes = [&] {
    // Replaces whatever was collected by a single line along +Z.
    in.axis_lines.assign(1, AxisLine5x{{0, 0, 0}, {0, 0, 1}});
    show_5x_note(no_axes_message);
  };
  switch (rule) {
    case kRuleAxisLines: {
      const int got = pick_lines(kPromptAxisLines, run.axis_group, in.axis_lines);
      if (got < 0) return false;
      if (got == 0 || in.axis_lines.empty()) no_axes();
      return true;
    }
    case kRuleSecondCurve: {
      const Pick5x got = pick_curve_5x(kPromptSecond, true, run.second, &run.second_entity);
      if (got == Pick5x::Ended) return false;
      if (got == Pick5x::Skipped) return no_axes(), true;
      in.second = run.second.get();
      // Synchronising lines are optional: an empty selection returns 0 and passes, only -1 stops.
      return pick_lines(kPromptSyncLines, run.sync_group, in.sync_lines) >= 0;
    }
    case kRuleFixedPoint: {
      PickResult r;
      const Pick5x got = pick_entity_5x(kPromptPoint, kTypePoint, r);
      if (got == Pick5x::Ended) return false;
      Point3d last;
      // curve_ends is used to read the point's coordinates; the second end is not needed.
      in.has_point = got == Pick5x::Picked && curve_ends(r.entity, in.point, last);
      if (in.has_point) run.point_entity = r.entity;
      if (!in.has_point) no_axes();
      return true;
    }
    case kRuleLineFrame:
      // The || chain asks in order and stops at the first prompt the user ends.
      if (pick_direction(kPromptF1, in.f1) == Pick5x::Ended || pick_direction(kPromptF2, in.f2) == Pick5x::Ended ||
          pick_direction(kPromptF3, in.f3) == Pick5x::Ended)
        return false;
      // The graph of the second prompt is law 1 here: it turns last.
      if (pick_curve_5x(kPromptLaw1, false, run.law2) == Pick5x::Ended) return false;
      if (pick_curve_5x(kPromptLaw2, false, run.law1) == Pick5x::Ended) return false;
      in.law1 = run.law1.get(), in.law2 = run.law2.get();
      return true;
    case kRuleSurfaceFrame: {
      PickedSurface5x frame;
      const Pick5x got = pick_surface_5x(kPromptFrameSurface, frame);
      if (got == Pick5x::Ended) return false;
      // Without a frame surface, AxisRules5x::axis uses the normal of the surface being machined.
      if (got == Pick5x::Skipped) return true;
      in.frame_surface = frame.data;
      if (!choose_frame_codes(frame.data, frame.u, frame.v, in)) return false;
      // No exchange of the laws here, because axis_by_laws_at_uv turns with law1 first.
      if (pick_curve_5x(kPromptLaw1, false, run.law1) == Pick5x::Ended) return false;
      if (pick_curve_5x(kPromptLaw2, false, run.law2) == Pick5x::Ended) return false;
      in.law1 = run.law1.get(), in.law2 = run.law2.get();
      return true;
    }
    default: return true;
  }
}

}  // namespace zor::fiveaxis
