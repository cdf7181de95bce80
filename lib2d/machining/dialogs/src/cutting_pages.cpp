/*
 * Runs the four-page cutting dialog and carries its settings between the stored parameters, the
 * caller's record and the pages. CuttingDialog fetches the parameters into the record, and
 * load_cutting copies its four parts into working records that the page procedures show and edit.
 * Radio choices reach a working record on the click, while typed values wait for the page's save
 * function. store_cutting then copies the parts back, and the parameters are set only when the
 * dialog returns 1. The load and store callbacks take no arguments, so the record's address must
 * be in cutting_run() while the dialog is open.
 */
#include "lib2d/machining/cutting_pages.h"

#include <string>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/operation_tab_dialog.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"

namespace zor2d {
namespace {

// Control ids repeat between the pages: each page reads only its own.
void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }
// Reduces the button state to 0 or 1, so the records hold only these two values after a read.
int checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) ? 1 : 0; }

// Pairs a control with an int inside a page record, so one list serves both showing and reading.
// The pointer is good only while that record exists.
struct CheckBox {
  int id;
  int* value;
};
void show_checks(HWND dlg, const CheckBox* c, int n) {
  for (int i = 0; i < n; ++i) CheckDlgButton(dlg, c[i].id, *c[i].value ? 1 : 0);
}
void read_checks(HWND dlg, const CheckBox* c, int n) {
  for (int i = 0; i < n; ++i) *c[i].value = checked(dlg, c[i].id);
}

// ---- R_PO ----
CuttingAppRet& po() {
  // The page's working copy, apart from the caller's CuttingParams: SetTabParamsRPo fills it and
  // GetTabParamsRPo copies it out.
  return detail_context2d().parts.get<CuttingAppRet>();
}

// Handed by name to both ShowFields and ReadFields, so the two directions cannot disagree about a
// control. A new field needs the 11 changed here and in the loop.
void po_fields(FieldSpec (&f)[11]) {
  CuttingAppRet& b = po();
  const FieldSpec all[] = {RealField(1390, &b.lengthAppNorm, 0, kFloatMax),  RealField(1378, &b.lengthRetNorm, 0, kFloatMax),
                           RealField(1391, &b.lengthAppTang, 0, kFloatMax),  RealField(1379, &b.lengthRetTang, 0, kFloatMax),
                           RealField(1383, &b.lengthRetInclin, 0, kFloatMax), RealField(1393, &b.radius, 0, kFloatMax),
                           RealField(1380, &b.angl, 0, kFloatMax),           RealField(1381, &b.lengthRetAngl, 0, kFloatMax),
                           RealField(1384, &b.lengthAngInclin, 0, kFloatMax), RealField(1382, &b.minRetreat, 0, kFloatMax),
                           RealField(1394, &b.lengthInclin, 0, kFloatMax)};
  for (int i = 0; i < 11; ++i) f[i] = all[i];
}

// The boxes are independent of each other: ticking noAppRet neither clears nor greys the other
// four.
void po_checks(CheckBox (&c)[5]) {
  CuttingAppRet& b = po();
  const CheckBox all[] = {{1318, &b.normal}, {1319, &b.tangent}, {1320, &b.tangential_arc}, {1322, &b.inclin},
                          {1321, &b.noAppRet}};
  for (int i = 0; i < 5; ++i) c[i] = all[i];
}

INT_PTR po_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  // No click needs handling, because no control depends on another here; TabSaveDlgRPo collects
  // everything.
  if (msg != WM_INITDIALOG) return FALSE;
  ShowFields(dlg, po_fields);
  CheckBox c[5];
  po_checks(c);
  show_checks(dlg, c, 5);
  return TRUE;
}

// ---- R_KORR ----
constexpr int kYesNo[2] = {1396, 1401};
// The place in the array is the value kept in the record, so control 1398 stands for norm_tang 1.
// Reordering the ids would change the meaning of stored settings.
constexpr int kNormTang[3] = {1397, 1398, 1403};

CuttingCorrect& korr() {
  // Radio clicks change this working copy at once, and korr_rules reads it rather than the
  // controls.
  return detail_context2d().parts.get<CuttingCorrect>();
}

void korr_fields(FieldSpec (&f)[6]) {
  CuttingCorrect& b = korr();
  const FieldSpec all[] = {RealField(1399, &b.length_on, 0, kFloatMax), RealField(1400, &b.length_off, 0, kFloatMax),
                           RealField(1418, &b.shift, 0, kFloatMax),     RealField(1419, &b.radius, 0, kFloatMax),
                           RealField(1420, &b.MAObk, 0, kFloatMax),     RealField(1421, &b.MAObr, 0, kFloatMax)};
  for (int i = 0; i < 6; ++i) f[i] = all[i];
}

// Both flags work in reverse: 0 opens the controls and anything else greys them. With yes_no 1 and
// no_equidistant 0 the first five are greyed and the last four stay open. Greyed fields keep their
// values and are still read on saving.
void korr_rules(HWND dlg) {
  const bool correction = korr().yes_no == 0;
  for (int id : {1397, 1398, 1403, 1399, 1400}) enable(dlg, id, correction);
  const bool offset = korr().no_equidistant == 0;
  for (int id : {1418, 1419, 1420, 1421}) enable(dlg, id, offset);
}

INT_PTR korr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  CuttingCorrect& b = korr();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kYesNo, 2, b.yes_no);
    CheckRadioGroup(dlg, kNormTang, 3, b.norm_tang);
    CheckDlgButton(dlg, 1324, b.no_equidistant ? 1 : 0);
    CheckDlgButton(dlg, 1325, b.clearance ? 1 : 0);
    ShowFields(dlg, korr_fields);
    // Comes after the record has been shown, so the page opens with the right controls greyed.
    korr_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    if (id == 1324) {
      // This box goes into the record at once because korr_rules looks there; waiting for the save
      // would leave the four fields in their old state.
      b.no_equidistant = checked(dlg, 1324);
      korr_rules(dlg);
    } else if (SetRadioGroupValue(dlg, id, kYesNo, 2, &b.yes_no)) {
      korr_rules(dlg);
    } else {
      // A click on box 1325 also ends here and changes nothing; its state is read when the page is
      // saved.
      SetRadioGroupValue(dlg, id, kNormTang, 3, &b.norm_tang);
    }
    return TRUE;
  }
  return FALSE;
}

// ---- R_SEQ ----
constexpr int kOrder[5] = {1401, 1402, 1403, 1407, 1408};
constexpr int kSide[3] = {1322, 1323, 1324};

CuttingPathtracing& seq() {
  // Shared by the page procedure, its rules and its save function, so a radio choice made before
  // saving is already in place.
  return detail_context2d().parts.get<CuttingPathtracing>();
}

void seq_fields(FieldSpec (&f)[2]) {
  CuttingPathtracing& b = seq();
  f[0] = RealField(1404, &b.distance, 0, kFloatMax);
  f[1] = RealField(1417, &b.arch_thickness, 0, kFloatMax);
}

// One list for showing and saving the five boxes. Box 1410 is in it although the procedure also
// stores it on the click; both write the same state.
void seq_checks(CheckBox (&c)[5]) {
  CuttingPathtracing& b = seq();
  const CheckBox all[] = {{1405, &b.contbillet}, {1406, &b.ignor}, {1325, &b.use_arch}, {1409, &b.fromin},
                          {1410, &b.detail}};
  for (int i = 0; i < 5; ++i) c[i] = all[i];
}

// Ignoring applies only while the details are not cut as a whole.
void seq_rules(HWND dlg) { enable(dlg, 1406, seq().detail == 0); }

INT_PTR seq_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  CuttingPathtracing& b = seq();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kOrder, 5, b.oder);
    CheckRadioGroup(dlg, kSide, 3, b.right_left);
    CheckBox c[5];
    seq_checks(c);
    show_checks(dlg, c, 5);
    ShowFields(dlg, seq_fields);
    // Must follow the record's display only in order of appearance: the rule itself depends on
    // seq().detail, not on the box.
    seq_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    if (id == 1410) {
      // Stored before the rule runs, since seq_rules tests the record: ticking 1410 sets detail to
      // 1 and greys 1406.
      b.detail = checked(dlg, 1410);
      seq_rules(dlg);
    } else if (!SetRadioGroupValue(dlg, id, kOrder, 5, &b.oder)) {
      // Tried only when the id is not in the first group, so one click changes at most one of the
      // two choices.
      SetRadioGroupValue(dlg, id, kSide, 3, &b.right_left);
    }
    return TRUE;
  }
  return FALSE;
}

// ---- R_PER_VR ----
constexpr int kJumps[3] = {1406, 1407, 1408};
constexpr int kVertSlope[3] = {1409, 1410, 1416};
constexpr int kAutoHand[3] = {1412, 1413, 1414};

CuttingTransitions& per() {
  // Holds the three radio choices as they are clicked and receives the numbers and boxes on
  // saving.
  return detail_context2d().parts.get<CuttingTransitions>();
}

void per_fields(FieldSpec (&f)[2]) {
  CuttingTransitions& b = per();
  f[0] = RealField(1411, &b.minlength, 0, kFloatMax);
  f[1] = RealField(1415, &b.handcutting, 0, kFloatMax);
}

INT_PTR per_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  CuttingTransitions& b = per();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kJumps, 3, b.jumps);
    CheckRadioGroup(dlg, kVertSlope, 3, b.cutvertslop);
    CheckRadioGroup(dlg, kAutoHand, 3, b.cutautohand);
    CheckDlgButton(dlg, 1323, b.startpoint ? 1 : 0);
    CheckDlgButton(dlg, 1324, b.usepoint ? 1 : 0);
    ShowFields(dlg, per_fields);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    // The groups are tried in turn and the chain stops at the one that owns the id. Boxes 1323 and
    // 1324 belong to none, so their clicks change nothing until the save.
    if (!SetRadioGroupValue(dlg, id, kJumps, 3, &b.jumps) && !SetRadioGroupValue(dlg, id, kVertSlope, 3, &b.cutvertslop))
      SetRadioGroupValue(dlg, id, kAutoHand, 3, &b.cutautohand);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

// Lists every setting under its parameter path with a pointer into *p, so the record must outlive
// the rows. The same list serves fetching, setting and writing defaults, which keeps the three in
// step.
std::vector<ParamRow> CuttingTable(CuttingParams* p) {
  std::vector<ParamRow> rows;
  std::string block;
  // The lambdas hold block by reference, so each row takes the prefix in force when it is added:
  // with "AppRet/" the first becomes "Sys/2D/Cutting/AppRet/normal". Set block before adding the
  // rows of a group.
  auto i = [&](const char* name, int* v) { rows.push_back({"Sys/2D/Cutting/" + block + name, kParamInt, v}); };
  auto d = [&](const char* name, double* v) { rows.push_back({"Sys/2D/Cutting/" + block + name, kParamDouble, v}); };
  CuttingAppRet& a = p->app_ret;
  block = "AppRet/";
  i("normal", &a.normal), i("tangent", &a.tangent), i("tangential_arc", &a.tangential_arc);
  i("noAppRet", &a.noAppRet), i("inclin", &a.inclin);
  d("lengthAppNorm", &a.lengthAppNorm), d("lengthRetNorm", &a.lengthRetNorm), d("lengthAppTang", &a.lengthAppTang);
  d("lengthRetTang", &a.lengthRetTang), d("radius", &a.radius), d("angl", &a.angl), d("minRetreat", &a.minRetreat);
  d("lengthInclin", &a.lengthInclin), d("lengthRetInclin", &a.lengthRetInclin);
  d("lengthRetAngl", &a.lengthRetAngl), d("lengthAngInclin", &a.lengthAngInclin);
  CuttingCorrect& c = p->correct;
  block = "Correct/";
  i("yes_no", &c.yes_no), i("norm_tang", &c.norm_tang);
  d("length_on", &c.length_on), d("length_off", &c.length_off), d("shift", &c.shift), d("radius", &c.radius);
  d("MAObk", &c.MAObk), d("MAObr", &c.MAObr);
  i("no_equidistant", &c.no_equidistant), i("clearance", &c.clearance);
  CuttingPathtracing& t = p->pathtracing;
  block = "Pathtracing/";
  // The quoted names are part of the stored paths, "oder" included; changing a spelling would look
  // for the setting under another path.
  i("oder", &t.oder), i("right_left", &t.right_left), i("contbillet", &t.contbillet), i("detail", &t.detail);
  i("ignor", &t.ignor), d("distance", &t.distance), i("use_arch", &t.use_arch);
  d("arch_thickness", &t.arch_thickness), i("fromin", &t.fromin);
  CuttingTransitions& k = p->cutting;
  // This group repeats the word in its path, as in "Sys/2D/Cutting/Cutting/jumps".
  block = "Cutting/";
  i("jumps", &k.jumps), i("cutvertslop", &k.cutvertslop), i("cutautohand", &k.cutautohand);
  d("minlength", &k.minlength), d("handcutting", &k.handcutting);
  i("startpoint", &k.startpoint), i("usepoint", &k.usepoint);
  return rows;
}

HWND CreateDlgRPo(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "R_PO", parent, po_proc); }

int TabSaveDlgRPo(HWND dlg) {
  // A refused number returns 0 before any box is read, but the numbers ahead of it are already in
  // the working record.
  if (!ReadFields(dlg, po_fields)) return 0;
  CheckBox c[5];
  po_checks(c);
  read_checks(dlg, c, 5);
  return 1;
}

void SetTabParamsRPo(const CuttingAppRet* b) { po() = *b; }
void GetTabParamsRPo(CuttingAppRet* b) { *b = po(); }

HWND CreateDlgRKorr(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "R_KORR", parent, korr_proc); }

int TabSaveDlgRKorr(HWND dlg) {
  // yes_no and norm_tang are not read here, because korr_proc stored them when they were clicked.
  if (!ReadFields(dlg, korr_fields)) return 0;
  korr().no_equidistant = checked(dlg, 1324);
  korr().clearance = checked(dlg, 1325);
  return 1;
}

void SetTabParamsRKorr(const CuttingCorrect* b) { korr() = *b; }
void GetTabParamsRKorr(CuttingCorrect* b) { *b = korr(); }

HWND CreateDlgRSeq(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "R_SEQ", parent, seq_proc); }

int TabSaveDlgRSeq(HWND dlg) {
  // The order and side choices are already in the record from their clicks, leaving only numbers
  // and boxes to collect.
  if (!ReadFields(dlg, seq_fields)) return 0;
  // contbillet, ignor, use_arch, fromin, detail: a disabled box still counts.
  CheckBox c[5];
  seq_checks(c);
  read_checks(dlg, c, 5);
  return 1;
}

void SetTabParamsRSeq(const CuttingPathtracing* b) { seq() = *b; }
void GetTabParamsRSeq(CuttingPathtracing* b) { *b = seq(); }

HWND CreateDlgRPerVr(HWND parent) { return ZorCreateDialog(GetResInstance2D(), "R_PER_VR", parent, per_proc); }

int TabSaveDlgRPerVr(HWND dlg) {
  // The three radio groups were stored on their clicks; the two boxes have no other route into the
  // record than the lines below.
  if (!ReadFields(dlg, per_fields)) return 0;
  per().startpoint = checked(dlg, 1323);
  per().usepoint = checked(dlg, 1324);
  return 1;
}

void SetTabParamsRPerVr(const CuttingTransitions* b) { per() = *b; }
void GetTabParamsRPerVr(CuttingTransitions* b) { *b = per(); }

namespace {

constexpr int kCuttingTabs = 861;

// The record the open dialog edits.
struct CuttingRun {
  // Null except while CuttingDialog is running its dialog.
  CuttingParams* params = nullptr;
};
// Returns the pointer by reference so that CuttingDialog can set it and clear it again.
CuttingParams*& cutting_run() { return session_context2d().parts.get<CuttingRun>().params; }

// Needs cutting_run() to be set, as it is dereferenced without a test. The parts are copied whole,
// so the pages never edit the caller's record directly.
void load_cutting() {
  CuttingParams& p = *cutting_run();
  SetTabParamsRPo(&p.app_ret);
  SetTabParamsRKorr(&p.correct);
  SetTabParamsRSeq(&p.pathtracing);
  SetTabParamsRPerVr(&p.cutting);
}

// The way back must name the same four parts as load_cutting; a part left out here would lose that
// page's edits.
void store_cutting() {
  CuttingParams& p = *cutting_run();
  GetTabParamsRPo(&p.app_ret);
  GetTabParamsRKorr(&p.correct);
  GetTabParamsRSeq(&p.pathtracing);
  GetTabParamsRPerVr(&p.cutting);
}

// Pairs each page's creator with its save function. page_count in CuttingDialog must equal the
// number of rows.
const OperationPage kCuttingPages[] = {{CreateDlgRPo, TabSaveDlgRPo},
                                       {CreateDlgRKorr, TabSaveDlgRKorr},
                                       {CreateDlgRSeq, TabSaveDlgRSeq},
                                       {CreateDlgRPerVr, TabSaveDlgRPerVr}};

}  // namespace

int CuttingDialog(CuttingParams* p) {
  // Reopens on the page that was shown last.
  OperationTabState& state = kept_tab_state<&CuttingDialog>();
  ParamRowsGet(CuttingTable(p));
  // Set before the dialog runs, because the load, store and defaults callbacks all reach the
  // record through it.
  cutting_run() = p;
  OperationTabSpec s;
  s.template_name = "REZKA";
  s.tab_control = 1388;
  s.tab_names = kCuttingTabs;
  s.page_count = 4;
  s.pages = kCuttingPages;
  s.start_at_first = false;
  s.load = load_cutting;
  s.store = store_cutting;
  // Captures nothing and rebuilds the rows from cutting_run(), so it works only while the dialog
  // is open.
  s.write_defaults = [] { ParamRowsUpdateIni(CuttingTable(cutting_run())); };
  const int r = RunOperationTabDialog(s, state, GethWndGW());
  // Cleared so that no pointer to the caller's record outlives the call; the line below uses p
  // itself.
  cutting_run() = nullptr;
  // Any result other than 1 leaves the parameters unset.
  if (r == 1) ParamRowsSet(CuttingTable(p));
  return r;
}

}  // namespace zor2d
