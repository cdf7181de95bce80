// Case 8 of the 5-axis menu: the spiral over one surface between two
// closed curves. The dialog, the picks, the worker, the toolpath file.
#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/picks5x.h"
#include "fiveaxis/single5x.h"
#include "fiveaxis/toolpath5x_file.h"

namespace zor::fiveaxis {
namespace {

namespace w = single_words;

constexpr int kPromptSurface = 8, kPromptFirst = 2209, kPromptSecond = 2210;

SingleParams5x params_of(const Mill5xDialogParams& d) {
  SingleParams5x p;
  p.diameter = d.get_double(w::kDiameter);
  p.corner_radius = d.get_double(w::kCornerRadius);
  p.rows = d.get_int(w::kRows);
  p.allowance = d.get_double(w::kAllowance);
  p.lead_angle = single_lead_angle(d.get_double(w::kLeadAngle));
  p.tilt1 = d.get_double(w::kTilt1);
  p.tilt2 = d.get_double(w::kTilt2);
  p.lead_in_kind = d.get_int(w::kLeadInKind);
  p.lead_out_kind = d.get_int(w::kLeadOutKind);
  for (int k = 0; k < 3; ++k) {
    p.lead_in[k] = d.get_double(w::kLeadIn + 2 * k);
    p.lead_out[k] = d.get_double(w::kLeadOut + 2 * k);
  }
  p.lead_in_clearance = d.get_double(w::kLeadInClearance);
  p.lead_out_clearance = d.get_double(w::kLeadOutClearance);
  p.step = d.get_double(w::kStep);
  return p;
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xSingle() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::Single);
  if (d.answer() == 0) return 0;
  const SingleParams5x p = params_of(d);
  SingleInput5x in;
  PickedSurface5x surface;
  if (pick_surface_5x(kPromptSurface, surface) != Pick5x::Picked) return 0;
  in.surface = surface.data;
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  CurveCopy5x first, second;
  if (pick_curve_5x(kPromptFirst, true, first) != Pick5x::Picked) return 0;
  if (pick_curve_5x(kPromptSecond, true, second) != Pick5x::Picked) return 0;
  in.curve1 = first.get(), in.curve2 = second.get();
  Path5xPoint* list = nullptr;
  const bool keep = report_result_5x(single_5x_points(in, p, &list));
  _SB_Message("");
  if (keep && list)
    SaveToolpath5x(&list, p.diameter, p.corner_radius, d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  Path5xPoint_FreeList(&list);
  return 0;
}

namespace {
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xSingle", reinterpret_cast<void*>(&Mill5xSingle)), true);
}  // namespace
