// The strategy and parameter pages of offset and zigzag pocketing.
#include "lib2d/machining/pocket_pages.h"

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "dialog_field_table.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

// The ids of a group are neither always ascending nor consecutive (1102 before 1099, 1159 after
// 1152), so groups are listed as arrays and not given as a first and last id.
constexpr int kMill[2] = {1094, 1095};
constexpr int kHatching[2] = {1156, 1157};
constexpr int kOrder[3] = {1151, 1152, 1159};
constexpr int kTransfer[2] = {1102, 1099};
constexpr int kOrCont = 1096, kSpeedW = 1108, kCont = 1109, kPlan = 1078, kRCirc = 1110;

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }
bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) != 0; }

// ---- EQW_STR ----
void eqw_str_rules(HWND dlg) {
  const EqwStrValues& v = EqwStrPage();
  enable(dlg, kRCirc, v.SpeedW != 0);
  SetDlgItemTextA(dlg, 1379, v.Mill == 1 ? "EQW_LEFT" : "EQW_RIGHT");
}

INT_PTR eqw_str_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  EqwStrValues& v = EqwStrPage();
  switch (msg) {
    case WM_INITDIALOG:
      CheckRadioGroup(dlg, kMill, 2, v.Mill);
      CheckDlgButton(dlg, kOrCont, v.OrCont ? 1 : 0);
      CheckDlgButton(dlg, kSpeedW, v.SpeedW ? 1 : 0);
      SetDlgItemDoubleText(dlg, kRCirc, v.RCirc);
      eqw_str_rules(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // Other notifications, such as typing in the radius field, are ignored; the text is read
      // only when the page is checked.
      if (HIWORD(wp) != BN_CLICKED) return TRUE;
      if (id == kOrCont) v.OrCont = checked(dlg, kOrCont);
      if (id == kSpeedW) v.SpeedW = checked(dlg, kSpeedW);
      SetRadioGroupValue(dlg, id, kMill, 2, &v.Mill);
      eqw_str_rules(dlg);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- EQW_PAR ----
void eqw_par_fields(FieldSpec (&f)[4]) {
  EqwParValues& v = EqwParPage();
  const FieldSpec all[] = {RealField(1149, &v.AngleRolling, 0, 180), RealField(1150, &v.AngleShaving, 0, 180),
                           RealField(1088, &v.Allowanse, 0, kFloatMax), RealField(1089, &v.Overlap, 0, kFloatMax)};
  for (int i = 0; i < 4; ++i) f[i] = all[i];
}

INT_PTR eqw_par_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  ShowFields(dlg, eqw_par_fields);
  SetDlgItemTextA(dlg, 1387, "EQW_PARAM");
  return TRUE;
}

// ---- SH_STR ----
void sh_str_rules(HWND dlg) {
  const ShStrValues& v = ShStrPage();
  enable(dlg, kRCirc, v.SpeedW != 0);
  // The order of contours can be chosen only while contours first is off; the click handler and
  // SetTabParamsShStr also hold the value at 0 in that case.
  enable(dlg, kOrCont, v.Cont == 0);
  // The transfer choice matters only for the second hatching; its value is kept while the buttons
  // are disabled.
  for (int id : kTransfer) enable(dlg, id, v.Hatching != 0);
  SetDlgItemTextA(dlg, 1379, ShStrPicture(v));
}

INT_PTR sh_str_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  ShStrValues& v = ShStrPage();
  switch (msg) {
    case WM_INITDIALOG:
      CheckRadioGroup(dlg, kMill, 2, v.Mill);
      CheckRadioGroup(dlg, kHatching, 2, v.Hatching);
      CheckRadioGroup(dlg, kOrder, 3, v.Order);
      CheckRadioGroup(dlg, kTransfer, 2, v.Transfer);
      CheckDlgButton(dlg, kCont, v.Cont ? 1 : 0);
      CheckDlgButton(dlg, kOrCont, v.OrCont ? 1 : 0);
      CheckDlgButton(dlg, kSpeedW, v.SpeedW ? 1 : 0);
      CheckDlgButton(dlg, kPlan, v.Plan ? 1 : 0);
      SetDlgItemDoubleText(dlg, kRCirc, v.RCirc);
      sh_str_rules(dlg);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (HIWORD(wp) != BN_CLICKED) return TRUE;
      // The box for kPlan has no branch here, because nothing else on the page depends on it;
      // TabSaveDlgShStr picks it up.
      if (id == kCont) {
        v.Cont = checked(dlg, kCont);
        // Contours first rule out the opposite order of contours.
        if (v.Cont) {
          v.OrCont = 0;
          CheckDlgButton(dlg, kOrCont, 0);
        }
      }
      if (id == kSpeedW) v.SpeedW = checked(dlg, kSpeedW);
      // Only the short-circuit effect is wanted: the groups are tried in turn until one takes the
      // id, and the result is dropped.
      SetRadioGroupValue(dlg, id, kMill, 2, &v.Mill) || SetRadioGroupValue(dlg, id, kHatching, 2, &v.Hatching) ||
          SetRadioGroupValue(dlg, id, kOrder, 3, &v.Order) || SetRadioGroupValue(dlg, id, kTransfer, 2, &v.Transfer);
      sh_str_rules(dlg);
      return TRUE;
    }
  }
  return FALSE;
}

// ---- SH_PAR ----
void sh_par_fields(FieldSpec (&f)[6]) {
  ShParValues& v = ShParPage();
  const FieldSpec all[] = {RealField(1149, &v.AngleRolling, 0, 180),  RealField(1150, &v.AngleShaving, 0, 180),
                           RealField(1098, &v.AngleShading, -360, 360), RealField(1103, &v.Out, 0, kFloatMax),
                           RealField(1088, &v.Allowanse, 0, kFloatMax), RealField(1089, &v.Overlap, 0, kFloatMax)};
  for (int i = 0; i < 6; ++i) f[i] = all[i];
}

INT_PTR sh_par_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  ShowFields(dlg, sh_par_fields);
  // Depends on a choice made on the strategy page. That page's check stores Cont before its tab is
  // left, and this page is created anew at each visit, so setting the state once at creation is
  // enough.
  enable(dlg, 1103, ShStrPage().Cont != 0);
  SetDlgItemTextA(dlg, 1388, "SH_PARAM");
  return TRUE;
}

HWND create(const char* name, DLGPROC proc, HWND parent) { return ZorCreateDialog(GetResInstance2D(), name, parent, proc); }

}  // namespace

// Page values live in the context and not in the window, so they survive the destruction of the
// page at a tab change.
EqwStrValues& EqwStrPage() {
  return detail_context2d().parts.get<EqwStrValues>();
}
EqwParValues& EqwParPage() {
  return detail_context2d().parts.get<EqwParValues>();
}
ShStrValues& ShStrPage() {
  return detail_context2d().parts.get<ShStrValues>();
}
ShParValues& ShParPage() {
  return detail_context2d().parts.get<ShParValues>();
}

// The twelve names are laid out by order, then mill side, then hatching. Order 1, Mill 1 and
// Hatching 0 give 4 + 2 + 0 = 6, SH_C_2_LEFT. Any value out of range selects the first name, so
// the index never leaves the table.
const char* ShStrPicture(const ShStrValues& v) {
  static const char* const kPictures[12] = {"SH_SH_2_RIGHT", "SH_SH_1_RIGHT", "SH_SH_2_LEFT", "SH_SH_1_LEFT",
                                            "SH_C_2_RIGHT",  "SH_C_1_RIGHT",  "SH_C_2_LEFT",  "SH_C_1_LEFT",
                                            "SH_CNO_2_RIGHT", "SH_CNO_1_RIGHT", "SH_CNO_2_LEFT", "SH_CNO_1_LEFT"};
  const bool in_range = v.Order >= 0 && v.Order <= 2 && v.Mill >= 0 && v.Mill <= 1 && v.Hatching >= 0 && v.Hatching <= 1;
  return kPictures[in_range ? 4 * v.Order + 2 * v.Mill + v.Hatching : 0];
}

HWND CreateDlgEqwStr(HWND parent) { return create("EQW_STR", eqw_str_proc, parent); }
HWND CreateDlgEqwPar(HWND parent) { return create("EQW_PAR", eqw_par_proc, parent); }
HWND CreateDlgShStr(HWND parent) { return create("SH_STR", sh_str_proc, parent); }
HWND CreateDlgShPar(HWND parent) { return create("SH_PAR", sh_par_proc, parent); }

// Returns 0 as soon as the radius is refused, before the check boxes are copied, which keeps the
// dialog on this page. Mill is not read here, since each click has already stored it.
int TabSaveDlgEqwStr(HWND dlg) {
  EqwStrValues& v = EqwStrPage();
  if (!ReadField(dlg, RealField(kRCirc, &v.RCirc, 0, kFloatMax))) return 0;
  v.OrCont = checked(dlg, kOrCont);
  v.SpeedW = checked(dlg, kSpeedW);
  return 1;
}

// A result of 0 makes the frame stay on the page, both at a tab change and at OK.
int TabSaveDlgEqwPar(HWND dlg) {
  return ReadFields(dlg, eqw_par_fields) ? 1 : 0;
}

int TabSaveDlgShStr(HWND dlg) {
  ShStrValues& v = ShStrPage();
  // The radius must lie in range even while SpeedW is off and its field is disabled.
  if (!ReadField(dlg, RealField(kRCirc, &v.RCirc, 0, kFloatMax))) return 0;
  v.OrCont = checked(dlg, kOrCont);
  v.SpeedW = checked(dlg, kSpeedW);
  v.Cont = checked(dlg, kCont);
  // The only place where the state of this box reaches the page values.
  v.Plan = checked(dlg, kPlan);
  return 1;
}

int TabSaveDlgShPar(HWND dlg) {
  return ReadFields(dlg, sh_par_fields) ? 1 : 0;
}

// The braces fill EqwStrValues by position, so a reordering of its fields has to be repeated here.
void SetTabParamsEqwStr(const PocketEqwParams& p) { EqwStrPage() = {p.Mill, p.OrCont, p.SpeedW, p.RCirc}; }
void GetTabParamsEqwStr(PocketEqwParams* p) {
  const EqwStrValues& v = EqwStrPage();
  p->Mill = v.Mill, p->OrCont = v.OrCont, p->SpeedW = v.SpeedW, p->RCirc = v.RCirc;
}
void SetTabParamsEqwPar(const PocketEqwParams& p) {
  EqwParPage() = {p.AngleRolling, p.AngleShaving, p.Allowanse, p.Overlap};
}
void GetTabParamsEqwPar(PocketEqwParams* p) {
  const EqwParValues& v = EqwParPage();
  p->AngleRolling = v.AngleRolling, p->AngleShaving = v.AngleShaving, p->Allowanse = v.Allowanse, p->Overlap = v.Overlap;
}
void SetTabParamsShStr(const PocketShadingParams& p) {
  // A record with both Cont and OrCont set is brought to the rule of the page: with Cont = 1 the
  // page starts with OrCont = 0, and the following store writes that 0 back. The remaining values
  // are matched by position.
  ShStrPage() = {p.Mill, p.Cont ? 0 : p.OrCont, p.SpeedW, p.Cont, p.Plan, p.RCirc, p.Order, p.Transfer, p.Hatching};
}
// Writes only the fields of this page; the angles, distances and cutting values of the record
// belong to other pages.
void GetTabParamsShStr(PocketShadingParams* p) {
  const ShStrValues& v = ShStrPage();
  p->Mill = v.Mill, p->OrCont = v.OrCont, p->SpeedW = v.SpeedW, p->Cont = v.Cont, p->Plan = v.Plan;
  p->RCirc = v.RCirc, p->Order = v.Order, p->Transfer = v.Transfer, p->Hatching = v.Hatching;
}
void SetTabParamsShPar(const PocketShadingParams& p) {
  ShParPage() = {p.AngleRolling, p.AngleShaving, p.AngleShading, p.Out, p.Allowanse, p.Overlap};
}
void GetTabParamsShPar(PocketShadingParams* p) {
  const ShParValues& v = ShParPage();
  p->AngleRolling = v.AngleRolling, p->AngleShaving = v.AngleShaving, p->AngleShading = v.AngleShading;
  p->Out = v.Out, p->Allowanse = v.Allowanse, p->Overlap = v.Overlap;
}

// The rows point into the record, which must outlive the table, and the kind in a row has to match
// the field's type. Key spellings, Allowanse included, name stored values: a changed spelling
// would write to a different key and leave the old one behind.
std::vector<ParamRow> PocketEqwTable(PocketEqwParams* p) {
  const std::string k = "Sys/2D/PocketEqw/";
  return {{k + "Strateg/Mill", kParamInt, &p->Mill},
          {k + "Strateg/OrCont", kParamInt, &p->OrCont},
          {k + "Strateg/SpeedW", kParamInt, &p->SpeedW},
          {k + "Params/RCirc", kParamDouble, &p->RCirc},
          {k + "Params/AngleRolling", kParamDouble, &p->AngleRolling},
          {k + "Params/AngleShaving", kParamDouble, &p->AngleShaving},
          {k + "Params/Allowanse", kParamDouble, &p->Allowanse},
          {k + "Params/Overlap", kParamDouble, &p->Overlap},
          {k + "Cutting/Cutting", kParamInt, &p->Cutting},
          {k + "Cutting/RScrew", kParamDouble, &p->RScrew}};
}

// Key groups do not follow the pages: Order, Transfer and Hatching are set on the strategy page
// but stored under Cutting, and RCirc under Params. A new field of PocketShadingParams needs a row
// here, or saving defaults passes it over.
std::vector<ParamRow> PocketShadingTable(PocketShadingParams* p) {
  const std::string k = "Sys/2D/PocketShading/";
  return {{k + "Strateg/Mill", kParamInt, &p->Mill},
          {k + "Strateg/OrCont", kParamInt, &p->OrCont},
          {k + "Strateg/SpeedW", kParamInt, &p->SpeedW},
          {k + "Strateg/Cont", kParamInt, &p->Cont},
          {k + "Strateg/Plan", kParamInt, &p->Plan},
          {k + "Params/RCirc", kParamDouble, &p->RCirc},
          {k + "Cutting/Order", kParamInt, &p->Order},
          {k + "Cutting/Transfer", kParamInt, &p->Transfer},
          {k + "Cutting/Hatching", kParamInt, &p->Hatching},
          {k + "Params/AngleRolling", kParamDouble, &p->AngleRolling},
          {k + "Params/AngleShaving", kParamDouble, &p->AngleShaving},
          {k + "Params/AngleShading", kParamDouble, &p->AngleShading},
          {k + "Params/Out", kParamDouble, &p->Out},
          {k + "Params/Allowanse", kParamDouble, &p->Allowanse},
          {k + "Params/Overlap", kParamDouble, &p->Overlap},
          {k + "Cutting/Cutting", kParamInt, &p->Cutting},
          {k + "Cutting/RScrew", kParamDouble, &p->RScrew}};
}

}  // namespace zor2d
