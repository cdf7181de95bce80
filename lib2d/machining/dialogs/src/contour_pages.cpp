/*
 * Runs two tab pages, CEQ_STR and CONGR_STR, and the three-tab dialog that hosts the first of
 * them. Each page edits a record kept in the detail context: its SetTabParams function fills the
 * record, the dialog procedure shows it and writes radio choices into it at once, and its TabSave
 * function reads the number fields and check boxes, returning 0 when a field is refused. The
 * GetTabParams function then hands the record back, so it must come after a successful save.
 */
#include "lib2d/machining/contour_pages.h"

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/operation_tab_dialog.h"
#include "lib2d/machining/processing_page.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }
int checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) ? 1 : 0; }

// ---- CEQ_STR ----
constexpr int kEntry[2] = {1249, 1250};
// The position in the list is the stored value, so 1251 stands for 0 and 1231 for 1; reordering
// the list would change the meaning of saved records.
constexpr int kCorrection[4] = {1251, 1231, 1232, 1233};

MillContEqwParams& ceq() {
  return detail_context2d().parts.get<MillContEqwParams>([] { return DefaultMillContEqwParams(); });
}

// Rows pointing into the live record. One function serves both showing and reading, so that the
// ids and limits can't drift apart; the 5 in the signature and in the loop must match the rows.
void ceq_fields(FieldSpec (&f)[5]) {
  MillContEqwParams& p = ceq();
  const FieldSpec all[] = {RealField(1248, &p.Allowance, -100, kFloatMax), RealField(1252, &p.OpeningArc, 0, kFloatMax),
                           RealField(1253, &p.Approach, 0, kFloatMax), RealField(1068, &p.AngRolling, 0, 180),
                           RealField(1069, &p.AngCutting, 0, 180)};
  for (int i = 0; i < 5; ++i) f[i] = all[i];
}

INT_PTR ceq_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  MillContEqwParams& p = ceq();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kEntry, 2, p.EntryType);
    CheckRadioGroup(dlg, kCorrection, 4, p.Correction);
    CheckDlgButton(dlg, 1222, p.bApproach ? 1 : 0);
    CheckDlgButton(dlg, 1223, p.bNoEqw ? 1 : 0);
    ShowFields(dlg, ceq_fields);
    SetDlgItemTextA(dlg, 1388, p.EntryType == 1 ? "NAKLEQ" : "WERTEQ");
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    // The result tells whether the button belongs to the entry group, and only then does the
    // picture change. Other buttons are tried as a correction; the check boxes, in neither group,
    // wait for TabSaveDlgCeqStr.
    if (SetRadioGroupValue(dlg, id, kEntry, 2, &p.EntryType))
      SetDlgItemTextA(dlg, 1388, p.EntryType == 1 ? "NAKLEQ" : "WERTEQ");
    else
      SetRadioGroupValue(dlg, id, kCorrection, 4, &p.Correction);
    return TRUE;
  }
  return FALSE;
}

// ---- CONGR_STR ----
constexpr int kRType[3] = {1257, 1256, 1255};
constexpr int kOrder[2] = {1152, 1151};

ConeEngravingStrategy& congr() {
  return detail_context2d().parts.get<ConeEngravingStrategy>();
}

void congr_fields(FieldSpec (&f)[6]) {
  ConeEngravingStrategy& p = congr();
  // Filling takes 0 to 1; MaxAngle starts at 0.001, which refuses a zero angle.
  const FieldSpec all[] = {RealField(1252, &p.H_Safe, 0, kFloatMax),       RealField(1253, &p.H_Trans, 0, kFloatMax),
                           RealField(1249, &p.Filling, 0, 1),              RealField(1258, &p.MaxAngle, 0.001, 90),
                           RealField(1250, &p.DepthProcessing, 0, kFloatMax), RealField(1251, &p.Step, 0, kFloatMax)};
  for (int i = 0; i < 6; ++i) f[i] = all[i];
}

// RType 1 opens field 1249 (Filling) and closes 1258 (MaxAngle); 0 and 2 do the reverse.
void congr_rules(HWND dlg) {
  const int r = congr().RType;
  enable(dlg, 1249, r == 1);
  enable(dlg, 1258, r != 1);
  SetDlgItemTextA(dlg, 1369, CongrStrPicture(r));
}

INT_PTR congr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  ConeEngravingStrategy& p = congr();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kRType, 3, p.RType);
    CheckRadioGroup(dlg, kOrder, 2, p.Order);
    CheckDlgButton(dlg, 1222, p.bDoCorn ? 1 : 0);
    ShowFields(dlg, congr_fields);
    congr_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    if (SetRadioGroupValue(dlg, id, kRType, 3, &p.RType))
      congr_rules(dlg);
    else
      SetRadioGroupValue(dlg, id, kOrder, 2, &p.Order);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Angles shared beyond the page: SetTabParamsCeqStr takes them from here in place of the record's,
// and GetTabParamsCeqStr puts them back.
OffsetAngles& OffsetCornerAngles() {
  return detail_context2d().parts.get<OffsetAngles>();
}

HWND CreateDlgCeqStr(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "CEQ_STR", parent, ceq_proc); }

int TabSaveDlgCeqStr(HWND dlg) {
  // A refused field returns before the check boxes are stored, and the page must stay.
  if (!ReadFields(dlg, ceq_fields)) return 0;
  ceq().bApproach = checked(dlg, 1222);
  ceq().bNoEqw = checked(dlg, 1223);
  return 1;
}

void SetTabParamsCeqStr(const MillContEqwParams& p) {
  ceq() = p;
  // The record's own angles are dropped: with rolling 90 kept here and 120 in p, the page shows
  // 90.
  ceq().AngRolling = OffsetCornerAngles().rolling;
  ceq().AngCutting = OffsetCornerAngles().cutting;
}

void GetTabParamsCeqStr(MillContEqwParams* p) {
  const MillContEqwParams& c = ceq();
  p->EntryType = c.EntryType, p->Correction = c.Correction, p->bApproach = c.bApproach, p->bNoEqw = c.bNoEqw;
  p->Allowance = c.Allowance, p->OpeningArc = c.OpeningArc, p->Approach = c.Approach;
  p->AngRolling = c.AngRolling, p->AngCutting = c.AngCutting;
  OffsetCornerAngles() = {c.AngRolling, c.AngCutting};
}

// An rtype outside 0..2 falls back to the first picture, so 3 gives CONGR_CONST.
const char* CongrStrPicture(int rtype) {
  static const char* const kNames[3] = {"CONGR_CONST", "CONGR_AD", "CONGR_VAR"};
  return kNames[rtype >= 0 && rtype < 3 ? rtype : 0];
}

HWND CreateDlgCongrStr(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "CONGR_STR", parent, congr_proc); }

int TabSaveDlgCongrStr(HWND dlg) {
  if (!ReadFields(dlg, congr_fields)) return 0;
  congr().bDoCorn = checked(dlg, 1222);
  return 1;
}

void SetTabParamsCongrStr(const ConeEngravingStrategy& p) { congr() = p; }
void GetTabParamsCongrStr(ConeEngravingStrategy* p) { *p = congr(); }

// The rows keep pointers into *p, which must outlive them.
std::vector<ParamRow> ConeEngravingTable(ConeEngravingStrategy* p) {
  const std::string k = "Sys/2D/Congrave/Strateg/";
  return {{k + "RType", kParamInt, &p->RType},
          {k + "Order", kParamInt, &p->Order},
          {k + "bDoCorn", kParamInt, &p->bDoCorn},
          {k + "Filling", kParamDouble, &p->Filling},
          {k + "MaxAngle", kParamDouble, &p->MaxAngle},
          {k + "DepthProcessing", kParamDouble, &p->DepthProcessing},
          {k + "H_Safe", kParamDouble, &p->H_Safe},
          {k + "H_Trans", kParamDouble, &p->H_Trans},
          {k + "Step", kParamDouble, &p->Step}};
}

namespace {

// The records of the running dialog, borrowed from the caller. The dialog's callbacks capture
// nothing and reach them through here, so they must be set before it runs, and a second run begun
// inside the first would overwrite them.
struct EqwRun {
  MillContEqwParams* strategy = nullptr;
  Freza5Record* cutter = nullptr;
};
EqwRun& eqw_run() {
  return session_context2d().parts.get<EqwRun>();
}


}  // namespace

int EqwContourMillDialog(HWND owner, MillContEqwParams* strategy, Freza5Record* cutter) {
  OperationTabState& state = kept_tab_state<&EqwContourMillDialog>();
  eqw_run() = {strategy, cutter};
  const OperationPage pages[] = {{CreateDlgGr3Freza5, TabSaveDlgGr3Freza5},
                                 {CreateDlgCeqStr, TabSaveDlgCeqStr},
                                 {CreateDlgParobrc, TabSaveDlgParobrc}};
  OperationTabSpec s;
  s.caption = 1020;
  s.tab_names = 626;
  s.page_count = 3;
  s.pages = pages;
  s.load = [] {
    SetTabParamsGr3Freza5(eqw_run().cutter);
    SetTabParamsCeqStr(*eqw_run().strategy);
    SetTabParamsParobrc();
  };
  s.store = [] {
    GetTabParamsGr3Freza5(eqw_run().cutter);
    GetTabParamsCeqStr(eqw_run().strategy);
    GetTabParamsParobrc();
  };
  // Takes the values from the caller's records, not from the pages' own copies.
  s.write_defaults = [] {
    ParamRowsUpdateIni(Freza5Table(kMillContCentCutterKeys, eqw_run().cutter));
    ParamRowsUpdateIni(MillContEqwStrategyTable(eqw_run().strategy));
  };
  const int r = RunOperationTabDialog(s, state, owner);
  // Cleared so that no pointer to the caller's records outlives the call.
  eqw_run() = {};
  return r;
}

}  // namespace zor2d
