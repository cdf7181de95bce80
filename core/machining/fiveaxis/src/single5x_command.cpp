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
  // Includes the loops along both curves, so the worker needs at least 2.
  p.rows = d.get_int(w::kRows);
  p.allowance = d.get_double(w::kAllowance);
  // The worker applies the same limit again, which leaves an already limited angle as it is.
  p.lead_angle = single_lead_angle(d.get_double(w::kLeadAngle));
  p.tilt1 = d.get_double(w::kTilt1);
  p.tilt2 = d.get_double(w::kTilt2);
  read_leads_5x(
      d, {w::kLeadInKind, w::kLeadIn, w::kLeadOutKind, w::kLeadOut, w::kLeadInClearance, w::kLeadOutClearance}, p);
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
  // A side of 0 ends the command; otherwise its sign decides whether the worker flips the surface
  // normal.
  if ((in.side = confirm_surface_side(surface.data, surface.u, surface.v)) == 0) return 0;
  // The input borrows pointers from these copies, so they must stay in scope through the worker's
  // call below.
  CurveCopy5x first, second;
  if (pick_curve_5x(kPromptFirst, true, first) != Pick5x::Picked) return 0;
  if (pick_curve_5x(kPromptSecond, true, second) != Pick5x::Picked) return 0;
  in.curve1 = first.get(), in.curve2 = second.get();
  Path5xPoint* list = nullptr;
  // Failure codes take this way too, for instance kNotClosed5x when either curve is open. The list
  // goes by address, so it does not matter which argument is evaluated first.
  report_and_save_5x(single_5x_points(in, p, &list), &list, p.diameter, p.corner_radius,
                     d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  return 0;
}

namespace {
// The constant exists only for its initializer, which registers the command under its name during
// static initialization.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xSingle", reinterpret_cast<void*>(&Mill5xSingle)), true);
}  // namespace
