// Case 5 of the 5-axis menu: the contour along a guide curve on a surface.
// The dialog, the picks of the axis rule, the worker, the toolpath file.
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/axis_laws5x.h"
#include "fiveaxis/contour5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "fiveaxis/toolpath5x_file.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

namespace w = contour_words;

constexpr int kPromptSurface = 8, kPromptGuide = 3, kPromptAxisLines = 2200, kPromptSecond = 2201;
constexpr int kPromptSyncLines = 2, kPromptPoint = 2202, kPromptF1 = 2203, kPromptF2 = 2204, kPromptF3 = 2205;
constexpr int kPromptLaw1 = 2206, kPromptLaw2 = 2207, kPromptFrameSurface = 2208;
constexpr int kMessageNoAxes = 513;
constexpr int kAnyType = 0xFFFF;

// The entities of the run: picked groups un-highlighted, copies deleted.
struct ContourRun {
  CurveCopy5x guide, second, law1, law2;
  EntListNode* axis_group = nullptr;
  EntListNode* sync_group = nullptr;
  Path5xPoint* list = nullptr;
  ~ContourRun() {
    if (axis_group) model::deselect_group(&axis_group);
    if (sync_group) model::deselect_group(&sync_group);
    Path5xPoint_FreeList(&list);
  }
};

// A curve picked and copied, reversed on request. Ended for Esc.
Pick5x pick_curve(int prompt, bool ask_direction, CurveCopy5x& copy) {
  PickResult r;
  const Pick5x got = pick_entity_5x(prompt, kCurveMask5x, r);
  if (got != Pick5x::Picked) return got;
  int reverse = 0;
  if (ask_direction && (reverse = ask_reverse_curve(r.entity, r.u)) < 0) return Pick5x::Ended;
  return copy.make(r.entity, reverse == 1) ? Pick5x::Picked : Pick5x::Ended;
}

// A group of lines: 1 picked, 0 none, -1 Esc.
int pick_lines(int prompt, EntListNode*& group, std::vector<AxisLine5x>& out) {
  const auto select = model::person().select_group;
  if (!select) return model::unanswered("SelectGroup3D"), -1;
  if (select(prompt, kAnyType, kAnyType, &group) != 1 || !group) {
    if (group) model::deselect_group(&group);
    return 0;
  }
  for (EntListNode* n = group; n; n = n->next) {
    AxisLine5x l;
    if (curve_ends(n->entity, l.first, l.last)) out.push_back(l);
  }
  return 1;
}

// The unit direction of a picked line; the default when none is picked.
Pick5x pick_direction(int prompt, Point3d& d) {
  PickResult r;
  const Pick5x got = pick_entity_5x(prompt, kTypeLine, r);
  Point3d a, b;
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
    Point3d d{0, 0, 1};
    frame_direction(s, u, v, c, d);
    dirs.push_back(d);
  }
  double P[3];
  GeomQuery(s, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  double* codes[3] = {&in.base_code, &in.code1, &in.code2};
  const int prompts[3] = {kPromptF1, kPromptF2, kPromptF3};
  for (int k = 0; k < 3; ++k) {
    const int choice = choose_direction_5x(model::P3(P), prompts[k], dirs);
    if (choice < 1 || choice > 6) return false;
    *codes[k] = kCodes[choice - 1];
  }
  return true;
}

// The picks of the axis rule; false for Esc.
bool pick_rule(int rule, ContourRun& run, ContourInput5x& in) {
  auto no_axes = [&] {
    in.axis_lines.assign(1, AxisLine5x{{0, 0, 0}, {0, 0, 1}});
    show_5x_note(kMessageNoAxes);
  };
  switch (rule) {
    case kRuleAxisLines: {
      const int got = pick_lines(kPromptAxisLines, run.axis_group, in.axis_lines);
      if (got < 0) return false;
      if (got == 0 || in.axis_lines.empty()) no_axes();
      return true;
    }
    case kRuleSecondCurve: {
      const Pick5x got = pick_curve(kPromptSecond, true, run.second);
      if (got == Pick5x::Ended) return false;
      if (got == Pick5x::Skipped) return no_axes(), true;
      in.second = run.second.get();
      return pick_lines(kPromptSyncLines, run.sync_group, in.sync_lines) >= 0;
    }
    case kRuleFixedPoint: {
      PickResult r;
      const Pick5x got = pick_entity_5x(kPromptPoint, kTypePoint, r);
      if (got == Pick5x::Ended) return false;
      Point3d last;
      in.has_point = got == Pick5x::Picked && curve_ends(r.entity, in.point, last);
      if (!in.has_point) no_axes();
      return true;
    }
    case kRuleLineFrame:
      if (pick_direction(kPromptF1, in.f1) == Pick5x::Ended || pick_direction(kPromptF2, in.f2) == Pick5x::Ended ||
          pick_direction(kPromptF3, in.f3) == Pick5x::Ended)
        return false;
      // The graph of the second prompt is law 1 here: it turns last.
      if (pick_curve(kPromptLaw1, false, run.law2) == Pick5x::Ended) return false;
      if (pick_curve(kPromptLaw2, false, run.law1) == Pick5x::Ended) return false;
      in.law1 = run.law1.get(), in.law2 = run.law2.get();
      return true;
    case kRuleSurfaceFrame: {
      PickedSurface5x frame;
      const Pick5x got = pick_surface_5x(kPromptFrameSurface, frame);
      if (got == Pick5x::Ended) return false;
      if (got == Pick5x::Skipped) return true;
      in.frame_surface = frame.data;
      if (!choose_frame_codes(frame.data, frame.u, frame.v, in)) return false;
      if (pick_curve(kPromptLaw1, false, run.law1) == Pick5x::Ended) return false;
      if (pick_curve(kPromptLaw2, false, run.law2) == Pick5x::Ended) return false;
      in.law1 = run.law1.get(), in.law2 = run.law2.get();
      return true;
    }
    default: return true;
  }
}

ContourParams5x params_of(const Mill5xDialogParams& d) {
  ContourParams5x p;
  p.radius = d.get_double(w::kRadius);
  p.allowance = d.get_double(w::kAllowance);
  p.step = d.get_double(w::kStep);
  p.rule = d.get_int(w::kRule);
  p.lead_in_kind = d.get_int(w::kLeadInKind);
  p.lead_out_kind = d.get_int(w::kLeadOutKind);
  for (int k = 0; k < 3; ++k) {
    p.lead_in[k] = d.get_double(w::kLeadIn + 2 * k);
    p.lead_out[k] = d.get_double(w::kLeadOut + 2 * k);
  }
  p.lead_in_clearance = d.get_double(w::kLeadInClearance);
  p.lead_out_clearance = d.get_double(w::kLeadOutClearance);
  return p;
}

}  // namespace

}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xContour() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Contour);
  if (d.answer() == 0) return 0;
  const ContourParams5x p = params_of(d);
  if (!(p.step > 0) || !(p.radius > 0)) return zor_error_message(701), 0;
  ContourRun run;
  ContourInput5x in;
  PickedSurface5x surface;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  in.surface = surface.data;
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  if (pick_curve(kPromptGuide, true, run.guide) != Pick5x::Picked) return 0;
  in.guide = run.guide.get();
  if (!pick_rule(p.rule, run, in)) return 0;
  const int result = contour_5x_points(in, p, &run.list);
  const bool keep = report_result_5x(result);
  _SB_Message("");
  if (keep && run.list) {
    const double R = p.radius;
    SaveToolpath5x(&run.list, 2 * R, R, d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  }
  return 0;
}

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xContour", reinterpret_cast<void*>(&Mill5xContour)), true);
}  // namespace
