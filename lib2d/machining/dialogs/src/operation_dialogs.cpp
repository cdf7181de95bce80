// The joining mode, lathe contour, lathe roughing and toolpath drawing
// dialogs.
#include "lib2d/machining/operation_dialogs.h"

#include <cstdio>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "dialog_field_table.h"
#include "small_dialog.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "base/shell_state.h"
#include "utils/dialog_fields.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

// A radio group of a dialog and the copy it shows.
struct Group {
  // Points to a constant id array in which a button's position is its value.
  const int* ids;
  int n;
  // Points into the dialog's kept state, so a click changes that copy and not the caller's
  // variable.
  int* value;
};

void show_groups(HWND dlg, const Group* g, int n) {
  for (int i = 0; i < n; ++i) CheckRadioGroup(dlg, g[i].ids, g[i].n, *g[i].value);
}
// Stops at the first group that takes the id. False means the click belonged to none of them, as
// with a check box.
bool click_groups(HWND dlg, int id, const Group* g, int n) {
  for (int i = 0; i < n; ++i)
    if (SetRadioGroupValue(dlg, id, g[i].ids, g[i].n, g[i].value)) return true;
  return false;
}

// ---- PROHOD ----
struct Prohod {
  int mode = 0;  // 0-based
  SmallDialog d;
};
Prohod& prohod() {
  return detail_context2d().parts.get<Prohod>();
}
constexpr int kProhodModes[3] = {165, 166, 167};

// ---- LATHECONT ----
struct LatheCont {
  int flag = 0, choice4 = 0, choice2 = 0;
  double value = 0;
  SmallDialog d;
};
LatheCont& lathe_cont() {
  return detail_context2d().parts.get<LatheCont>();
}
constexpr int kCont4[4] = {1193, 1194, 1195, 1196};
constexpr int kCont2[2] = {1229, 1230};

// ---- LATHEROUGH ----
struct LatheRough {
  // The numbers in the names are the positions of the parameters of LatheRoughDialog, with v for
  // numbers, r for radio groups and c for the check box.
  double v1 = 0, v2 = 0, v8 = 0, v9 = 0, v10 = 0, v12 = 0;
  int r3 = 0, r4 = 0, r5 = 0, r6 = 0, r7 = 0, r11 = 0, c13 = 0;
  SmallDialog d;
};
LatheRough& lathe_rough() {
  return detail_context2d().parts.get<LatheRough>();
}
constexpr int kRough3[4] = {1178, 1181, 1182, 1183};
// The ids run backwards here: 1192 is value 0 and 1191 is value 1.
constexpr int kRough4[2] = {1192, 1191};
constexpr int kRough5[4] = {1186, 1187, 1188, 1189};
constexpr int kRough6[4] = {1193, 1194, 1195, 1196};
constexpr int kRough7[4] = {1197, 1200, 1201, 1198};
constexpr int kRough11[2] = {1229, 1230};

// The radio groups of the open roughing dialog, over the detail's values.
struct RoughGroups {
  Group groups[6];
};
Group* rough_groups_of() { return session_context2d().parts.get<RoughGroups>().groups; }
// The groups belong to the session but point into the values of a detail, so they are set again
// before each run; otherwise they could still lead to the detail used last time.
void rough_init_groups() {
  Group* rough_groups = rough_groups_of();
  LatheRough& r = lathe_rough();
  rough_groups[0] = {kRough3, 4, &r.r3};
  rough_groups[1] = {kRough4, 2, &r.r4};
  rough_groups[2] = {kRough5, 4, &r.r5};
  rough_groups[3] = {kRough6, 4, &r.r6};
  rough_groups[4] = {kRough7, 4, &r.r7};
  rough_groups[5] = {kRough11, 2, &r.r11};
}

// ---- TPDRAW ----
struct ToolpathDraw {
  // shown2 is the caller's second value with its sign reversed, as the dialog displays it.
  double value1 = 0, shown2 = 0;
  int s[4] = {};
  SmallDialog d;
};
ToolpathDraw& tp_draw() {
  return session_context2d().parts.get<ToolpathDraw>();
}

// ---- PROHODPAR ----
// The tool line of a text toolpath: three numbers, an integer and, in its
// long form, three more numbers; the comment of the toolpath.
struct ToolpathStart {
  int long_form = 0;
  int tool_int = 0;
  double n[7] = {};  // n[0..2] and n[4..6]; n[3] is unused
  char comment[kToolpathStartComment] = "";
  SmallDialog d;
};
ToolpathStart& tp_start() {
  return session_context2d().parts.get<ToolpathStart>();
}
// The ids of the last three entries of start_fields; the two lists must name the same controls.
constexpr int kLongFormFields[3] = {1438, 1055, 1054};

// The fields in the order they are read; the last three only in the long
// form, where the line holds them.
int start_fields(FieldSpec (&f)[7]) {
  // All seven specs are filled in either form, and only the returned count differs. Showing
  // therefore displays every field, while reading stops after four in the short form.
  ToolpathStart& t = tp_start();
  f[0] = RealField(1027, &t.n[0], 0, kFloatMax);
  f[1] = RealField(1053, &t.n[1], 0, kFloatMax);
  f[2] = RealField(1057, &t.n[2], 0, kFloatMax);
  f[3] = IntField(1058, &t.tool_int, 0, 1000);
  f[4] = RealField(1438, &t.n[4], 0, kFloatMax);
  f[5] = RealField(1055, &t.n[5], 0, kFloatMax);
  f[6] = RealField(1054, &t.n[6], 0, kFloatMax);
  return t.long_form ? 7 : 4;
}

}  // namespace
}  // namespace zor2d

using namespace zor2d;

extern "C" {

int ProhodDialog(int* mode) {
  Prohod& p = prohod();
  // The caller counts from 1 and the radio group from 0: mode 3 becomes 2 here and 3 again on
  // return. Anything outside 1 to 3 starts on the first button.
  p.mode = *mode >= 1 && *mode <= 3 ? *mode - 1 : 0;
  // The callbacks capture nothing and fetch the state again through prohod(), the pattern the
  // other dialogs here follow as well.
  p.d.show = [](HWND dlg) { CheckRadioGroup(dlg, kProhodModes, 3, prohod().mode); };
  p.d.read = [](HWND) { return true; };
  p.d.click = [](HWND dlg, int id) { SetRadioGroupValue(dlg, id, kProhodModes, 3, &prohod().mode); };
  if (!run_small(p.d, "PROHOD")) return 0;
  *mode = p.mode + 1;
  return 1;
}

int LatheContourDialog(int* flag1202, int* choice4, int* choice2, double* value1203) {
  LatheCont& c = lathe_cont();
  // The dialog works on this copy, and the caller's variables are written only after run_small
  // succeeds, so a cancelled dialog leaves them as they were.
  c.flag = *flag1202, c.choice4 = *choice4, c.choice2 = *choice2, c.value = *value1203;
  c.d.show = [](HWND dlg) {
    LatheCont& c = lathe_cont();
    CheckDlgButton(dlg, 1202, c.flag ? 1 : 0);
    CheckRadioGroup(dlg, kCont4, 4, c.choice4);
    CheckRadioGroup(dlg, kCont2, 2, c.choice2);
    SetDlgItemDoubleText(dlg, 1203, c.value);
    EnableWindow(GetDlgItem(dlg, 1203), c.choice2 == 1 ? TRUE : FALSE);
  };
  c.d.read = [](HWND dlg) {
    LatheCont& c = lathe_cont();
    // Field 1203 counts only with choice2 at 1. Otherwise it is disabled and not read, so bad text
    // in it cannot block the dialog and the old value goes back to the caller.
    if (c.choice2 == 1 && !ReadField(dlg, RealField(1203, &c.value, 0, kFloatMax))) return false;
    c.flag = IsDlgButtonChecked(dlg, 1202) ? 1 : 0;
    return true;
  };
  c.d.click = [](HWND dlg, int id) {
    LatheCont& c = lathe_cont();
    // Only this group decides whether 1203 can be edited, so the field is switched as soon as the
    // choice changes.
    if (SetRadioGroupValue(dlg, id, kCont2, 2, &c.choice2))
      EnableWindow(GetDlgItem(dlg, 1203), c.choice2 == 1 ? TRUE : FALSE);
    else
      SetRadioGroupValue(dlg, id, kCont4, 4, &c.choice4);
  };
  if (!run_small(c.d, "LATHECONT")) return 0;
  *flag1202 = c.flag, *choice4 = c.choice4, *choice2 = c.choice2, *value1203 = c.value;
  return 1;
}

int LatheRoughDialog(double* v1, double* v2, int* r3, int* r4, int* r5, int* r6, int* r7, double* v8, double* v9,
                     double* v10, int* r11, double* v12, int* c13) {
  LatheRough& r = lathe_rough();
  r.v1 = *v1, r.v2 = *v2, r.r3 = *r3, r.r4 = *r4, r.r5 = *r5, r.r6 = *r6, r.r7 = *r7, r.v8 = *v8, r.v9 = *v9;
  r.v10 = *v10, r.r11 = *r11, r.v12 = *v12, r.c13 = *c13;
  // Must come before run_small, because the show and click callbacks reach the radio groups
  // through these pointers.
  rough_init_groups();
  r.d.show = [](HWND dlg) {
    LatheRough& r = lathe_rough();
    const FieldSpec f[] = {RealField(1199, &r.v1, -180, 180), RealField(1180, &r.v2, 0, kFloatMax),
                           RealField(1184, &r.v9, 0, kFloatMax), RealField(1190, &r.v10, 0, kFloatMax),
                           RealField(1202, &r.v12, 0, kFloatMax), RealField(1179, &r.v8, -180, 180)};
    ShowFields(dlg, f);
    show_groups(dlg, rough_groups_of(), 6);
    CheckDlgButton(dlg, 1222, r.c13 ? 1 : 0);
    EnableWindow(GetDlgItem(dlg, 1202), r.r11 == 1 ? TRUE : FALSE);
  };
  r.d.read = [](HWND dlg) {
    LatheRough& r = lathe_rough();
    // v12 and v8 are left out of this table because v12 is read only under a condition and comes
    // before v8 in the reading order.
    const FieldSpec f[] = {RealField(1199, &r.v1, -180, 180), RealField(1180, &r.v2, 0, kFloatMax),
                           RealField(1184, &r.v9, 0, kFloatMax), RealField(1190, &r.v10, 0, kFloatMax)};
    // Values read before a refused field stay in the kept copy but do not reach the caller, who is
    // served only after a successful run.
    if (!ReadFields(dlg, f)) return false;
    if (r.r11 == 1 && !ReadField(dlg, RealField(1202, &r.v12, 0, kFloatMax))) return false;
    if (!ReadField(dlg, RealField(1179, &r.v8, -180, 180))) return false;
    r.c13 = IsDlgButtonChecked(dlg, 1222) ? 1 : 0;
    return true;
  };
  r.d.click = [](HWND dlg, int id) {
    // Any radio click refreshes field 1202, though only r11 decides it; for the other groups the
    // state is simply set again.
    if (click_groups(dlg, id, rough_groups_of(), 6))
      EnableWindow(GetDlgItem(dlg, 1202), lathe_rough().r11 == 1 ? TRUE : FALSE);
  };
  if (!run_small(r.d, "LATHEROUGH")) return 0;
  *v1 = r.v1, *v2 = r.v2, *r3 = r.r3, *r4 = r.r4, *r5 = r.r5, *r6 = r.r6, *r7 = r.r7, *v8 = r.v8, *v9 = r.v9;
  *v10 = r.v10, *r11 = r.r11, *v12 = r.v12, *c13 = r.c13;
  return 1;
}

int ToolpathDrawDialog(double* value1, double* value2, int* s1147, int* s1148, int* s1149, int* s1150) {
  ToolpathDraw& t = tp_draw();
  // The second value is shown with its sign reversed and turned back on return: -5 appears as 5,
  // and typing 7 gives the caller -7.
  t.value1 = *value1, t.shown2 = -*value2;
  int* switches[4] = {s1147, s1148, s1149, s1150};
  for (int i = 0; i < 4; ++i) t.s[i] = *switches[i];
  t.d.show = [](HWND dlg) {
    ToolpathDraw& t = tp_draw();
    SetDlgItemDoubleText(dlg, 1227, t.value1);
    SetDlgItemDoubleText(dlg, 1228, t.shown2);
    // Relies on the four check boxes having consecutive ids, 1147 to 1150, in the order of the
    // switches array.
    for (int i = 0; i < 4; ++i) CheckDlgButton(dlg, 1147 + i, t.s[i] ? 1 : 0);
  };
  t.d.read = [](HWND dlg) {
    ToolpathDraw& t = tp_draw();
    const FieldSpec f[] = {RealField(1227, &t.value1, 0, kFloatMax), RealField(1228, &t.shown2, -kFloatMax, kFloatMax)};
    if (!ReadFields(dlg, f)) return false;
    for (int i = 0; i < 4; ++i) t.s[i] = IsDlgButtonChecked(dlg, 1147 + i) ? 1 : 0;
    return true;
  };
  t.d.click = nullptr;
  if (!run_small(t.d, "TPDRAW")) return 0;
  *value1 = t.value1;
  *value2 = -t.shown2;
  for (int i = 0; i < 4; ++i) *switches[i] = t.s[i];
  return 1;
}

int ToolpathStartDialog(int long_form, int* tool_int, double* n6, double* n2, double* n7, double* n1, double* n5,
                        double* n3, char* comment) {
  ToolpathStart& t = tp_start();
  // Sorts the parameters, which arrive in a different order, by their index in n. The null at
  // index 3 marks the unused slot and is skipped in both directions.
  double* given[7] = {n1, n2, n3, nullptr, n5, n6, n7};
  t.long_form = long_form ? 1 : 0;
  t.tool_int = *tool_int;
  for (int i = 0; i < 7; ++i) t.n[i] = given[i] ? *given[i] : 0;
  // A null comment becomes an empty text, and one that is too long is cut to the buffer with its
  // terminator kept.
  std::snprintf(t.comment, sizeof t.comment, "%s", comment ? comment : "");
  t.d.show = [](HWND dlg) {
    ToolpathStart& t = tp_start();
    FieldSpec f[7];
    start_fields(f);
    ShowFields(dlg, f);
    // The range matches the one start_fields gives to field 1058, so the arrows cannot step to a
    // number the reading would refuse.
    CreateUpDown(dlg, 1058, 1364, t.tool_int, 0, 1000);
    ShowName(dlg, 1059, t.comment);
    for (int id : kLongFormFields) EnableWindow(GetDlgItem(dlg, id), t.long_form ? TRUE : FALSE);
  };
  // A refused field holds its limit and ends the reading; the dialog
  // closes with what was read up to it.
  t.d.read = [](HWND dlg) {
    ToolpathStart& t = tp_start();
    FieldSpec f[7];
    // The comment is read only when no field was refused; otherwise it keeps its old text,
    // although the dialog still closes as accepted.
    if (ReadFieldsTakingLimits(dlg, f, start_fields(f))) ReadName(dlg, 1059, t.comment, sizeof t.comment);
    return true;
  };
  t.d.click = nullptr;
  if (!run_small(t.d, "PROHODPAR")) return 0;
  *tool_int = t.tool_int;
  // In the short form n5, n6 and n7 were never read, so the caller gets back the values it passed
  // in.
  for (int i = 0; i < 7; ++i)
    if (given[i]) *given[i] = t.n[i];
  // The caller's buffer must have room for kToolpathStartComment bytes, as that is the bound used
  // for the copy; a null comment is skipped.
  if (comment) plat::copy_bounded(t.comment, comment, kToolpathStartComment);
  return 1;
}

}  // extern "C"
