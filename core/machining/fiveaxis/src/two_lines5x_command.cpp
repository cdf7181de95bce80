// Case 3 of the 5-axis menu: milling between two lines over a floor.
// The dialog, the picks, the worker, the toolpath file.
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "fiveaxis/picks5x.h"
#include "fiveaxis/toolpath5x_file.h"
#include "fiveaxis/two_lines5x.h"
#include "model/curve_eval.h"
#include "model/vec3.h"
#include "modelling/direction_arrows.h"

namespace zor::fiveaxis {
namespace {

namespace w = twolines_words;

constexpr int kPromptLine1 = 2209, kPromptLine2 = 2210, kPromptFloor = 8, kPromptUpper = 454, kPromptSide = 76;
constexpr int kErrorSameLine = 315;

// Copies the dialog's answers into a plain struct, so the rest of the command reads p and goes
// back to the dialog only for the two values the saved file needs.
TwoLinesParams5x params_of(const Mill5xDialogParams& d) {
  TwoLinesParams5x p;
  p.diameter = d.get_double(w::kDiameter);
  p.corner_radius = d.get_double(w::kCornerRadius);
  p.passes = d.get_int(w::kPasses);
  p.pass_step = d.get_double(w::kPassStep);
  p.side_allowance = d.get_double(w::kSideAllowance);
  p.floor_allowance = d.get_double(w::kFloorAllowance);
  read_leads_5x(
      d, {w::kLeadInKind, w::kLeadIn, w::kLeadOutKind, w::kLeadOut, w::kLeadInClearance, w::kLeadOutClearance}, p);
  p.zigzag = d.get_int(w::kZigzag) != 0;
  p.step = d.get_double(w::kStep);
  // Exactly 1 means on the lines; any other value leads to the side question further down.
  p.on_lines = d.get_int(w::kOnLines) == 1;
  return p;
}

// The side of the ruled surface the tool stands on: the arrows (P1 - P2)
// x T1 and its reverse at the start of line 1; 0 cancelled.
int ask_ruled_side(Obj3D* line1, Obj3D* line2) {
  double P1[3], T1[3], d2[3], P2[3], T2[3];
  Obj3D_EvalPoint(line1, 0.0, P1, T1, d2);
  Obj3D_EvalPoint(line2, 0.0, P2, T2, d2);
  // With P1 (0,0,10), P2 (0,0,0) and T1 (1,0,0) the cross product is (0,10,0), so answer 1 stands
  // for +y and -1 for -y.
  const Point3d n = vec3_cross(model::operator-(model::P3(P1), model::P3(P2)), model::P3(T1));
  const double a[3] = {n.x, n.y, n.z}, b[3] = {-n.x, -n.y, -n.z};
  const int answer = ConfirmDirection(P1, a, b, kPromptSide);
  return answer == 1 ? 1 : answer == -1 ? -1 : 0;
}

}  // namespace
}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" int Mill5xTwoLines() {
  const Mill5xDialogParams d = run_dialog_5x(Dialog5x::TwoLines);
  if (d.answer() == 0) return 0;
  const TwoLinesParams5x p = params_of(d);
  // The input struct takes raw pointers from these copies, so both must stay in scope until the
  // points are computed.
  CurveCopy5x line1, line2;
  Obj3D *picked1 = nullptr, *picked2 = nullptr;
  if (pick_curve_5x(kPromptLine1, true, line1, &picked1) != Pick5x::Picked) return 0;
  PickResult second;
  const Pick5x got = pick_entity_5x(kPromptLine2, kCurveMask5x, second);
  if (got != Pick5x::Picked) return 0;
  picked2 = second.entity;
  // Compares the picked entities, since the copies would differ even for one line picked twice. It
  // comes before the direction question, so a refused pick asks nothing more.
  if (picked2 == picked1) return zor_error_message(kErrorSameLine), 0;
  const int reverse = ask_reverse_curve(picked2, second.u);
  if (reverse < 0 || !line2.make(picked2, reverse == 1)) return 0;
  TwoLinesInput5x in;
  in.line1 = line1.get(), in.line2 = line2.get();
  PickedSurface5x floor, upper;
  if (pick_surface_5x(kPromptFloor, floor) != Pick5x::Picked) return 0;
  in.floor = floor.entity;
  // An upper surface is asked for when several passes have no step: 3 passes with step 0 ask, 3
  // passes with step 2 don't. Ended stops the command, while any other answer but Picked goes on
  // without an upper surface.
  if (p.passes > 1 && p.pass_step == 0.0) {
    const Pick5x up = pick_surface_5x(kPromptUpper, upper);
    if (up == Pick5x::Ended) return 0;
    if (up == Pick5x::Picked) in.upper = upper.entity;
  }
  if ((in.floor_side = confirm_surface_side(floor.data, floor.u, floor.v)) == 0) return 0;
  if (!p.on_lines && (in.side = ask_ruled_side(in.line1, in.line2)) == 0) return 0;
  if (!pick_sync_points_5x(in.pairs)) return 0;
  Path5xPoint* list = nullptr;
  // The address of list is passed, not its value: argument evaluation order is unspecified, so a
  // plain list could be read before two_lines_5x_points has filled it.
  report_and_save_5x(two_lines_5x_points(in, p, &list), &list, p.diameter, p.corner_radius,
                     d.get_double(w::kThirdSize), d.get_int(w::kCutterType));
  return 0;
}

namespace {
// The initialiser runs during static initialisation; the comma expression makes the registration
// call yield a value for the constant.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("Mill5xTwoLines", reinterpret_cast<void*>(&Mill5xTwoLines)), true);
}  // namespace
