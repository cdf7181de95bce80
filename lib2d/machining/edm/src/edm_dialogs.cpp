// The parameter dialogs of the wire EDM commands: "ERROZ2D" (two axes) and
// "ERROZ4D" (four axes, taper cutting between two contours).
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/contour_pages.h"
#include "lib2d/machining/edm_commands.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "small_dialog.h"
#include "utils/dialog_fields.h"

namespace zor2d {
namespace {

// Runs two parameter dialogs on working copies held in the session context. Each run function
// loads the caller's values into its copy, sets the show, read and click callbacks and passes the
// copy's dialog to run_small. Only a nonzero result carries the copy into the strategy table and
// back to the caller. The store button takes a shorter path: it reads the controls, fills the
// table and stores it while the dialog is still in use.
constexpr int kStoreButton = 3;
constexpr int kClock[2] = {1223, 1224};
constexpr int kMode[2] = {1229, 1230};
constexpr int kRbp2[5] = {1329, 1328, 1330, 1331, 1332};
constexpr int kRbp4[3] = {1329, 1328, 1330};
constexpr int kParam[2] = {1235, 1236};
constexpr int kInter[3] = {1234, 1231, 1233};

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }
void set_check(HWND dlg, int id, int on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
// A check box in the indeterminate state counts as 0, because only BST_CHECKED gives 1.
int checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED ? 1 : 0; }

// The values a dialog shows while it is open.
struct EdmCopy {
  EdmStrategy2D v;
  // Held as num_eq + 1: the run functions add the one and the to_table functions take it off
  // again.
  int passes = 1;
  int wire_defaults = 1;
  double rolling = 178.0, cutting = 0.0;
  SmallDialog d;
};

// ---- ERROZ2D ----
struct EdmCopy2D {
  EdmCopy copy;
};
// The callbacks receive only a window handle, so they reach their state through the session
// context.
EdmCopy& two() { return session_context2d().parts.get<EdmCopy2D>().copy; }

// Showing and reading both build this table, so each control keeps the same target and limits in
// both directions. The entries point into the session copy, not into the strategy table.
int fields2d(FieldSpec (&f)[10]) {
  EdmCopy& c = two();
  f[0] = RealField(1143, &c.v.lr, 0, kFloatMax);
  f[1] = RealField(1145, &c.v.r, 0, kFloatMax);
  f[2] = RealField(1146, &c.v.alfa, -360, 360);
  f[3] = RealField(1192, &c.v.en, 0, kFloatMax);
  f[4] = RealField(1190, &c.v.ediam, 0, kFloatMax);
  f[5] = RealField(1195, &c.v.e1, 0, kFloatMax);
  f[6] = RealField(1193, &c.v.not_dw, 0, kFloatMax);
  f[7] = IntField(1191, &c.passes, 1, 1000);
  f[8] = RealField(1068, &c.rolling, 0, 180);
  f[9] = RealField(1069, &c.cutting, 0, 180);
  return 10;
}

// Depends on rbp and mode alone, so it must run again whenever a click changes either of them.
void enable2d(HWND dlg) {
  const EdmStrategy2D& v = two().v;
  enable(dlg, 1145, v.rbp != 1);
  enable(dlg, 1146, v.rbp != 1);
  for (int id : {1223, 1224, 1226, 1193}) enable(dlg, id, v.mode == 0);
}

constexpr int kChecks2d[6] = {1226, 1260, 1227, 1222, 1228, 1261};
// The order must match kChecks2d, since show2d and read2d pair the two by index: 3 joins control
// 1222 to end_point. The index is not checked and must stay within 0 to 5.
int* check_value2d(EdmStrategy2D& v, int i) {
  int* p[6] = {&v.change, &v.zag, &v.pick, &v.end_point, &v.auto_point, &v.sp};
  return p[i];
}

void show2d(HWND dlg) {
  EdmCopy& c = two();
  FieldSpec f[10];
  ShowFields(dlg, f, fields2d(f));
  CheckRadioGroup(dlg, kClock, 2, c.v.clock);
  CheckRadioGroup(dlg, kMode, 2, c.v.mode);
  CheckRadioGroup(dlg, kRbp2, 5, c.v.rbp);
  for (int i = 0; i < 6; ++i) set_check(dlg, kChecks2d[i], *check_value2d(c.v, i));
  enable2d(dlg);
}

bool read2d(HWND dlg) {
  EdmCopy& c = two();
  FieldSpec f[10];
  // A failed read leaves before the check boxes are copied. Radio groups are not read here because
  // click2d has already put their values in the copy.
  if (!ReadFieldsTakingLimits(dlg, f, fields2d(f))) return false;
  for (int i = 0; i < 6; ++i) *check_value2d(c.v, i) = checked(dlg, kChecks2d[i]);
  return true;
}

// The dialog's values into the two-axis table and the corner angles.
void to_table2d() {
  EdmCopy& c = two();
  c.v.num_eq = c.passes - 1;
  // This changes the copy itself, so the cleared auto_point reaches the caller as well as the
  // table.
  if (c.passes <= 1 && !c.v.end_point) c.v.auto_point = 0;
  EdmStrategy2D& t = edm2d_strategy();
  // The whole struct is overwritten next, so the rows this dialog does not edit are saved first
  // and put back in the table. The copy keeps its own values for them, and those are what the
  // caller gets.
  const EdmStrategy2D keep = t;
  t = c.v;
  t.param = keep.param, t.inter = keep.inter, t.otr = keep.otr;
  t.z1 = keep.z1, t.z2 = keep.z2, t.accur = keep.accur;
  OffsetCornerAngles().rolling = c.rolling;
  OffsetCornerAngles().cutting = c.cutting;
}

void click2d(HWND dlg, int id) {
  EdmCopy& c = two();
  if (id == kStoreButton) {
    if (read2d(dlg)) {
      // StoreEdmStrategy2D is given no values, so the table must be filled before the call.
      // Nothing here takes the table change back if the dialog is then cancelled.
      to_table2d();
      StoreEdmStrategy2D(false);
    }
    return;
  }
  if (id == 1222) {
    c.v.end_point = checked(dlg, 1222);
    enable2d(dlg);
    return;
  }
  SetRadioGroupValue(dlg, id, kClock, 2, &c.v.clock);
  // A true result for the mode group skips the rbp group, which loses nothing because the two
  // share no control ids.
  if (SetRadioGroupValue(dlg, id, kMode, 2, &c.v.mode) || SetRadioGroupValue(dlg, id, kRbp2, 5, &c.v.rbp))
    enable2d(dlg);
}

// ---- ERROZ4D ----
struct EdmCopy4D {
  EdmCopy copy;
};
EdmCopy& four() { return session_context2d().parts.get<EdmCopy4D>().copy; }

int fields4d(FieldSpec (&f)[10]) {
  EdmCopy& c = four();
  f[0] = RealField(1143, &c.v.lr, 0, kFloatMax);
  f[1] = RealField(1145, &c.v.r, 0, kFloatMax);
  f[2] = RealField(1146, &c.v.alfa, -360, 360);
  f[3] = RealField(1190, &c.v.ediam, 0, kFloatMax);
  f[4] = RealField(1192, &c.v.en, 0, kFloatMax);
  f[5] = RealField(1193, &c.v.not_dw, 0, kFloatMax);
  // Control 1195 edits accur here but e1 in the two-axis dialog, which is why to_table4d restores
  // e1 and to_table2d restores accur.
  f[6] = RealField(1195, &c.v.accur, 0, 10);
  f[7] = RealField(1194, &c.v.z1, -100000, 100000);
  f[8] = RealField(1196, &c.v.z2, -100000, 100000);
  f[9] = IntField(1191, &c.passes, 1, 1000);
  return 10;
}

void enable4d(HWND dlg) {
  // With rbp 0 all three fields are open, with 1 none, and with 2 only 1146 is closed.
  const int rbp = four().v.rbp;
  enable(dlg, 1143, rbp != 1);
  enable(dlg, 1145, rbp != 1);
  enable(dlg, 1146, rbp == 0);
}

void show4d(HWND dlg) {
  EdmCopy& c = four();
  CheckRadioGroup(dlg, kClock, 2, c.v.clock);
  CheckRadioGroup(dlg, kParam, 2, c.v.param);
  CheckRadioGroup(dlg, kInter, 3, c.v.inter);
  CheckRadioGroup(dlg, kRbp4, 3, c.v.rbp);
  enable4d(dlg);
  set_check(dlg, 1226, c.v.change);
  set_check(dlg, 1225, c.wire_defaults);
  set_check(dlg, 1260, c.v.zag);
  set_check(dlg, 1259, c.v.otr);
  FieldSpec f[10];
  ShowFields(dlg, f, fields4d(f));
}

bool read4d(HWND dlg) {
  EdmCopy& c = four();
  FieldSpec f[10];
  if (!ReadFieldsTakingLimits(dlg, f, fields4d(f))) return false;
  c.v.change = checked(dlg, 1226);
  c.wire_defaults = checked(dlg, 1225);
  c.v.zag = checked(dlg, 1260);
  c.v.otr = checked(dlg, 1259);
  return true;
}

// The dialog's values into the four-axis table; the rows the dialog does
// not show keep what the parameter file gave them.
void to_table4d() {
  EdmCopy& c = four();
  c.v.num_eq = c.passes - 1;
  EdmStrategy2D& t = edm4d_strategy();
  const EdmStrategy2D keep = t;
  t = c.v;
  t.mode = keep.mode, t.e1 = keep.e1, t.auto_point = keep.auto_point;
  t.end_point = keep.end_point, t.pick = keep.pick, t.sp = keep.sp;
}

void click4d(HWND dlg, int id) {
  EdmCopy& c = four();
  if (id == kStoreButton) {
    if (read4d(dlg)) {
      to_table4d();
      StoreEdmStrategy2D(true);
    }
    return;
  }
  SetRadioGroupValue(dlg, id, kClock, 2, &c.v.clock);
  SetRadioGroupValue(dlg, id, kParam, 2, &c.v.param);
  SetRadioGroupValue(dlg, id, kInter, 3, &c.v.inter);
  // Only this group triggers enable4d, which looks at nothing but rbp.
  if (SetRadioGroupValue(dlg, id, kRbp4, 3, &c.v.rbp)) enable4d(dlg);
}

}  // namespace

int RunErroz2dDialog(EdmStrategy2D& values) {
  EdmCopy& c = two();
  c.v = values;
  // A negative num_eq still shows one pass: 4 gives 5, 0 gives 1, and -3 gives 1, which to_table2d
  // then turns into 0.
  c.passes = values.num_eq + 1 < 1 ? 1 : values.num_eq + 1;
  c.rolling = OffsetCornerAngles().rolling;
  c.cutting = OffsetCornerAngles().cutting;
  c.d.show = show2d;
  c.d.read = read2d;
  c.d.click = click2d;
  if (!run_small(c.d, "ERROZ2D")) return 0;
  // Must come before the copy back to the caller, because it updates num_eq and may clear
  // auto_point in c.v.
  to_table2d();
  values = c.v;
  return 1;
}

int RunErroz4dDialog(EdmStrategy2D& values, int& wire_defaults) {
  EdmCopy& c = four();
  c.v = values;
  c.passes = values.num_eq + 1 < 1 ? 1 : values.num_eq + 1;
  c.wire_defaults = wire_defaults;
  c.d.show = show4d;
  c.d.read = read4d;
  c.d.click = click4d;
  if (!run_small(c.d, "ERROZ4D")) return 0;
  to_table4d();
  values = c.v;
  // The flag is not part of the strategy, so to_table4d does not carry it and it returns only
  // through this reference.
  wire_defaults = c.wire_defaults;
  return 1;
}

}  // namespace zor2d
