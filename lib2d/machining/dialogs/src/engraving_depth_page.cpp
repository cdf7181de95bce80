// The depth page "GR3_PARAM": heights, allowances, depth, layers, step and
// angle of the 3D engraving.
#include <cmath>

#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/settings2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "lib2d/machining/cone_geometry.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/engraving_pages.h"
#include "lib2d/machining/machining_params.h"

namespace zor2d {
namespace {

constexpr int kHclr = 1073, kHbeg = 1075, kIntool = 1062, kStep = 1064, kAng = 1066, kIntool2 = 1065,
              kDownPlus = 1070, kDepth = 1063, kSloy = 1069, kDeltaH = 1071, kDz = 1072;

// The pass page's file has the same test of its own; the two must agree, or this page would enable
// fields for an order the other treats differently.
bool order_hatches(int order) { return order == 0 || order == 1 || order == 4; }

// The eleven fields in reading order; Sloy and DeltaH are bounded by the
// Depth read before them, hence the two steps.
struct DepthFields {
  // The specs point into the MillPageValues given to the constructor, so reading them changes the
  // page's values directly.
  FieldSpec head[8];
  explicit DepthFields(MillPageValues& v)
      : head{RealField(kHclr, &v.Hclr, 0, kFloatMax),       RealField(kHbeg, &v.Hbeg, -kFloatMax, kFloatMax),
             RealField(kIntool, &v.Intool, -10, kFloatMax), RealField(kStep, &v.Step, 0, kFloatMax),
             RealField(kAng, &v.Ang, -kFloatMax, kFloatMax), RealField(kIntool2, &v.Intool2, 0, kFloatMax),
             RealField(kDownPlus, &v.DownPlus, 0, 2.0 * get_Zor_epsilon_2d()),
             RealField(kDepth, &v.Depth, 0, kFloatMax)} {}
};

void fill(HWND dlg) {
  MillPageValues& v = MillPage();
  ShowFields(dlg, DepthFields(v).head);
  // The zero limits serve the display only; ReadMillPage builds its own tail with the real ranges.
  const FieldSpec tail[] = {RealField(kSloy, &v.Sloy, 0, 0), RealField(kDeltaH, &v.DeltaH, 0, 0),
                            RealField(kDz, &v.Dz, 0, 0)};
  ShowFields(dlg, tail);
}

// Sets up the page once, when it is created: what is enabled follows the order and sweep the pass
// page holds at that moment.
INT_PTR depth_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  int order = 0, sweep = 0;
  GetPassPageOrderSweep(&order, &sweep);
  // Has to come before fill, so that the Depth shown is the one already limited to the cutter's
  // length.
  LimitMillPageDepth(GetCutterPageLength());
  const bool hatches = order_hatches(order);
  EnableWindow(GetDlgItem(dlg, kAng), hatches && sweep != 1);
  EnableWindow(GetDlgItem(dlg, kIntool2), hatches && sweep != 1);
  EnableWindow(GetDlgItem(dlg, kStep), hatches);
  EnableWindow(GetDlgItem(dlg, kDownPlus), sweep != 1);
  fill(dlg);
  return TRUE;
}

}  // namespace

MillPageValues& MillPage() {
  return session_context2d().parts.get<MillPageValues>();
}

HWND CreateMillPage(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "GR3_PARAM", parent, depth_proc); }

int ReadMillPage(HWND dlg) {
  MillPageValues& v = MillPage();
  if (!ReadFields(dlg, DepthFields(v).head)) return 0;
  // Built only after the head has been read, because v.Depth is copied into the limits here. If
  // Depth was just changed from 5 to 2, Sloy and DeltaH are held to 2. A refusal here leaves the
  // head's new values stored.
  const FieldSpec tail[] = {RealField(kSloy, &v.Sloy, 0, v.Depth), RealField(kDeltaH, &v.DeltaH, 0, v.Depth),
                            RealField(kDz, &v.Dz, -kFloatMax, kFloatMax)};
  return ReadFields(dlg, tail) ? 1 : 0;
}

void LoadMillPageFrom(const Engraving3dParams& p) {
  MillPageValues& v = MillPage();
  v.Hclr = p.Hclr;
  v.Intool = p.Intool;
  v.Intool2 = p.Intool2;
  v.Depth = p.Depth;
  v.Sloy = p.Sloy;
  v.Ang = p.Ang;
  v.DownPlus = p.DownPlus;
  v.DeltaH = p.DeltaH;
  v.Hbeg = p.Hbeg;
  v.Dz = p.Dz;
  // A step that is not above kZeroAngle is ignored and the page keeps its own, for instance the
  // one from SetMillPageStep. ApplyMillPageTo copies the step back without such a test.
  if (p.Step > kZeroAngle) v.Step = p.Step;
}

void ApplyMillPageTo(Engraving3dParams* p) {
  const MillPageValues& v = MillPage();
  p->Hclr = v.Hclr;
  p->Intool = v.Intool;
  p->Intool2 = v.Intool2;
  p->Depth = v.Depth;
  p->Sloy = v.Sloy;
  p->Ang = v.Ang;
  p->DownPlus = v.DownPlus;
  p->DeltaH = v.DeltaH;
  p->Hbeg = v.Hbeg;
  p->Dz = v.Dz;
  p->Step = v.Step;
}

void LoadMillPage() { LoadMillPageFrom(Engraving3dModuleVariables().strategy); }
void ApplyMillPageParams() { ApplyMillPageTo(&Engraving3dModuleVariables().strategy); }

// Compares sizes without sign, but a replaced Depth takes the length with its sign. For a length
// of 3, a Depth of 5 becomes 3, a Depth of 2 stays, and a Depth of practically zero becomes 3 as
// well.
void LimitMillPageDepth(double length) {
  MillPageValues& v = MillPage();
  if (std::fabs(length) < std::fabs(v.Depth)) v.Depth = length;
  if (std::fabs(v.Depth) < kZeroAngle) v.Depth = length;
}

// The step becomes half the diameter, so 6 gives 3.
void SetMillPageStep(double diameter) { MillPage().Step = diameter / 2.0; }

}  // namespace zor2d
