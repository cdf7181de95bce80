// Case 2 of the 5-axis menu: roughing between two guides. The dialog, the
// picks of both guides' axis rules, the worker, the toolpath file.
#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/axis_picks5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "fiveaxis/picks5x.h"
#include "fiveaxis/rough5x.h"
#include "fiveaxis/toolpath5x_file.h"

namespace zor::fiveaxis {
namespace {

namespace w = rough_words;

constexpr int kPromptSurface = 8, kPromptGuide1 = 2209, kPromptGuide2 = 2210;
constexpr int kMessageNoAxes1 = 509, kMessageNoAxes2 = 510;

// Copies the dialog's answers into the worker's parameters. No range is checked here;
// rough_5x_points itself refuses a step that is not above 0 or fewer than one row.
RoughParams5x params_of(const Mill5xDialogParams& d) {
  RoughParams5x p;
  p.radius = d.get_double(w::kRadius);
  p.rows = d.get_int(w::kRows);
  p.allowance = d.get_double(w::kAllowance);
  read_leads_5x(
      d, {w::kLeadInKind, w::kLeadIn, w::kLeadOutKind, w::kLeadOut, w::kLeadInClearance, w::kLeadOutClearance}, p);
  p.step = d.get_double(w::kStep);
  p.zigzag = d.get_int(w::kZigzag) != 0;
  p.rule1 = d.get_int(w::kLaw1);
  p.rule2 = d.get_int(w::kLaw2);
  // The row text is fetched only when its dialog flag is set. parse_rows takes an empty text as
  // the rows 1 to p.rows, and reads 2>8/3; as rows 2, 5 and 8.
  if (d.get_int(w::kRowText)) p.row_text = row_text_5d();
  // The worker counts layers down to and including 0, so 2 layers at a spacing of 1.5 cut at
  // stand-offs 3, 1.5 and 0.
  p.layers = d.get_int(w::kLayers);
  p.spacing_first = d.get_double(w::kSpacingFirst);
  p.spacing_last = d.get_double(w::kSpacingLast);
  return p;
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xRough() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Rough);
  if (d.answer() == 0) return 0;
  const RoughParams5x p = params_of(d);
  RoughInput5x in;
  PickedSurface5x surface;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  in.surface = surface.data;
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  for (ContourInput5x* def : {&in.axis1, &in.axis2}) def->surface = in.surface, def->side = in.side;
  // in keeps only the pointers from get(), so both copies have to live until the worker has
  // returned.
  CurveCopy5x guide1, guide2;
  AxisPicks5x picks1, picks2;
  if (pick_curve_5x(kPromptGuide1, true, guide1) != Pick5x::Picked) return 0;
  if (!pick_axis_rule_5x(p.rule1, picks1, in.axis1, kMessageNoAxes1) || zor_esc_hit()) return 0;
  if (pick_curve_5x(kPromptGuide2, true, guide2) != Pick5x::Picked) return 0;
  if (!pick_axis_rule_5x(p.rule2, picks2, in.axis2, kMessageNoAxes2) || zor_esc_hit()) return 0;
  if (!pick_sync_points_5x(in.pairs)) return 0;
  in.guide1 = in.axis1.guide = guide1.get();
  in.guide2 = in.axis2.guide = guide2.get();
  // Both guides must follow the same picked entity. The worker then aims each axis from the ball
  // centre at that one curve or point instead of blending the axes of two rules.
  in.shared_curve = p.rule1 == kRuleSecondCurve && p.rule2 == kRuleSecondCurve && picks1.second_entity &&
                    picks1.second_entity == picks2.second_entity;
  in.shared_point = p.rule1 == kRuleFixedPoint && p.rule2 == kRuleFixedPoint && picks1.point_entity &&
                    picks1.point_entity == picks2.point_entity;
  Path5xPoint* list = nullptr;
  // The list is passed by address because the order of evaluating arguments is not fixed: its
  // plain value could be read before the worker has filled it.
  report_and_save_5x(rough_5x_points(in, p, &list), &list, 2 * p.radius, p.radius,
                     d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  return 0;
}

namespace {
// Runs during static initialization; the comma expression drops the call's result and leaves true
// for the constant.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xRough", reinterpret_cast<void*>(&Mill5xRough)), true);
}  // namespace
