/*
 * Lets the user edit the main settings of the model in a modal dialog and puts them into effect. A
 * copy of the settings is gathered from the parameter store, the tolerance, the grid and the
 * colours, edited in the dialog and, after OK, spread back to those places. Apply takes another
 * way: it checks the fields and writes them to the parameter file, while the copy held by the
 * caller stays as it was. The accuracies and the choice are stored as soon as a whole reading
 * succeeds, so after Apply they hold even if the dialog is then cancelled.
 */
#include "shell/model_settings_dialog.h"

#include <numbers>

#include "model/obj3d.h"
#include "model/session.h"
#include "model/views.h"
#include "panel_fields.h"
#include "platform/dialog.h"
#include "shell/colour_lists.h"
#include "shell/command_table.h"
#include "base/shell_state.h"
#include "shell/status_bar.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"
#include "utils/param_store.h"

namespace zor::shell {
namespace {

// The angle is kept in radians and shown in degrees: 0.785398 appears as about 45.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kSmall = 1e-5, kLarge = 10000.0;
constexpr int kApply = 3;
// The position of a button is the stored value: 3017 stands for 0, 3020 for 3.
constexpr int kChoice[4] = {3017, 3018, 3019, 3020};
// Here too the position is the value, so 3425 stands for 0 and 3424 for 1.
constexpr int kPlgAppr[2] = {3425, 3424};
// Colour lists in the order of the entity categories point, line,
// spline, surface, polyline.
constexpr int kColourLists[5] = {3012, 3015, 3013, 3016, 3014};

// The main settings as the dialog edits them.
struct MainSettings {
  int n_points = 16, nu_lines = 5, nv_lines = 5, nu_points = 10, nv_points = 10;
  double tolerance = 0.01;
  double accuracy[3] = {0.01, 0.01, 0.01};
  double tol_angle = 0.785398;  // radians
  double grid_dx = 20.0, grid_dy = 20.0, grid_sens = 0.2;
  int colour[5] = {};  // point, line, spline, surface, polyline
  int choice = 0;      // 0..3
  int plg_appr = 1;
};

constexpr const char* kAccuracyKeys[3] = {"Sys/Main/Accuracy1", "Sys/Main/Accuracy2", "Sys/Main/Accuracy3"};
constexpr const char* kChoiceKey = "Sys/Main/SelectMode";

// Tolerance, grid and colours come from their own getters, the other values from the parameter
// store by key. Colour i belongs to category i, in the order of kColourLists.
MainSettings current() {
  MainSettings m;
  ZPRM_Get("Sys/Main/nPoints", ZPRM_INT, &m.n_points);
  ZPRM_Get("Sys/Main/NU_Lines", ZPRM_INT, &m.nu_lines);
  ZPRM_Get("Sys/Main/NV_Lines", ZPRM_INT, &m.nv_lines);
  ZPRM_Get("Sys/Main/NU_Points", ZPRM_INT, &m.nu_points);
  ZPRM_Get("Sys/Main/NV_Points", ZPRM_INT, &m.nv_points);
  ZorGetTolerance(&m.tolerance);
  for (int i = 0; i < 3; ++i) ZPRM_Get(kAccuracyKeys[i], ZPRM_DOUBLE, &m.accuracy[i]);
  ZPRM_Get("Sys/Main/TolAngle", ZPRM_DOUBLE, &m.tol_angle);
  // Whether the grid is on is no setting of this dialog, so it is not asked for here; take fetches
  // it when it needs it.
  GetGridParams(&m.grid_dx, &m.grid_dy, &m.grid_sens, nullptr);
  for (int i = 0; i < 5; ++i) m.colour[i] = GetCategoryColorSetting(i);
  ZPRM_Get(kChoiceKey, ZPRM_INT, &m.choice);
  ZPRM_Get("Sys/Main/PlgAppr", ZPRM_INT, &m.plg_appr);
  return m;
}

// The values that go straight to the main settings as they are read.
void store_immediate(const MainSettings& m) {
  for (int i = 0; i < 3; ++i) ZPRM_Set(kAccuracyKeys[i], ZPRM_DOUBLE, m.accuracy[i]);
  ZPRM_Set(kChoiceKey, ZPRM_INT, m.choice);
}

void show(HWND dlg, const MainSettings& m) {
  SetDlgItemIntText(dlg, 3000, m.n_points);
  SetDlgItemIntText(dlg, 3001, m.nu_lines);
  SetDlgItemIntText(dlg, 3002, m.nv_lines);
  SetDlgItemIntText(dlg, 3003, m.nu_points);
  SetDlgItemIntText(dlg, 3004, m.nv_points);
  SetDlgItemDoubleText(dlg, 3008, m.tolerance);
  for (int i = 0; i < 3; ++i) SetDlgItemDoubleText(dlg, 3009 + i, m.accuracy[i]);
  SetDlgItemDoubleText(dlg, 3021, m.tol_angle * kDegreesPerRadian);
  SetDlgItemDoubleText(dlg, 3006, m.grid_dx);
  SetDlgItemDoubleText(dlg, 3005, m.grid_dy);
  SetDlgItemDoubleText(dlg, 3007, m.grid_sens);
  for (int i = 0; i < 5; ++i) InitColorList(dlg, kColourLists[i], m.colour[i]);
  // A stored choice outside 0..3 would match no button, so it falls back to the first: 7 is shown
  // as 0.
  CheckRadioGroup(dlg, kChoice, 4, m.choice >= 0 && m.choice < 4 ? m.choice : 0);
  CheckRadioGroup(dlg, kPlgAppr, 2, m.plg_appr ? 1 : 0);
}

// Reads every field in the dialog's order; false at the first failure.
bool read(HWND dlg, MainSettings* out) {
  // The fields are read into a copy that replaces the caller's values only when all have passed;
  // the accuracies alone are handed over at once.
  MainSettings m = *out;
  // The ranges and the targets below are paired by position, so a new field must be added at the
  // same place in both.
  const IntField ints[] = {{3000, 2, 2000}, {3001, 2, 1000}, {3002, 2, 1000}, {3003, 2, 1000}, {3004, 2, 1000}};
  int* int_values[] = {&m.n_points, &m.nu_lines, &m.nv_lines, &m.nu_points, &m.nv_points};
  for (int i = 0; i < 5; ++i)
    if (!read_field(dlg, ints[i], int_values[i])) return false;
  if (!read_field(dlg, DoubleField{3008, kSmall, kLarge}, &m.tolerance)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!read_field(dlg, DoubleField{3009 + i, kSmall, kLarge}, &m.accuracy[i])) return false;
    out->accuracy[i] = m.accuracy[i];
  }
  double degrees = 0;
  if (!read_field(dlg, DoubleField{3021, 0.0, 180.0}, &degrees)) return false;
  m.tol_angle = degrees * kRadiansPerDegree;
  // The tests stop at the first field that fails, so the user gets one message and the focus stays
  // on that field.
  if (!read_field(dlg, DoubleField{3006, kSmall, kLarge}, &m.grid_dx) ||
      !read_field(dlg, DoubleField{3005, kSmall, kLarge}, &m.grid_dy) ||
      !read_field(dlg, DoubleField{3007, 0.05, 0.49}, &m.grid_sens))
    return false;
  for (int i = 0; i < 5; ++i) m.colour[i] = GetColorList(dlg, kColourLists[i]);
  // When no button is checked the choice keeps the value it came with.
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(dlg, kChoice[i])) m.choice = i;
  m.plg_appr = IsDlgButtonChecked(dlg, kPlgAppr[1]) ? 1 : 0;
  *out = m;
  // Reached only after every field has passed, so a bad field keeps the store unchanged.
  store_immediate(m);
  return true;
}

// Works on its own copy, because the table holds pointers to the members. The angle is written in
// radians, and the colours are picked by category, for example index 3 for surfaces. The
// accuracies and the choice are not in the table, so they do not go to the file from here.
int write_parameter_file(MainSettings m) {
  const ZdpParam keys[] = {
      {"Sys/Main/NU_Lines", ZDP_INT, &m.nu_lines},   {"Sys/Main/NV_Lines", ZDP_INT, &m.nv_lines},
      {"Sys/Main/NU_Points", ZDP_INT, &m.nu_points}, {"Sys/Main/NV_Points", ZDP_INT, &m.nv_points},
      {"Sys/Main/nPoints", ZDP_INT, &m.n_points},    {"Sys/Main/Tolerance", ZDP_DOUBLE, &m.tolerance},
      {"Sys/Main/GridDX", ZDP_DOUBLE, &m.grid_dx},   {"Sys/Main/GridDY", ZDP_DOUBLE, &m.grid_dy},
      {"Sys/Main/GridSens", ZDP_DOUBLE, &m.grid_sens}, {"Sys/Main/TolAngle", ZDP_DOUBLE, &m.tol_angle},
      {"Sys/Main/SrfColor", ZDP_INT, &m.colour[3]},  {"Sys/Main/SplColor", ZDP_INT, &m.colour[2]},
      {"Sys/Main/PlgColor", ZDP_INT, &m.colour[4]},  {"Sys/Main/LinColor", ZDP_INT, &m.colour[1]},
      {"Sys/Main/PntColor", ZDP_INT, &m.colour[0]},  {"Sys/Main/PlgAppr", ZDP_INT, &m.plg_appr},
  };
  return ZDP_UpdateIni(keys, static_cast<int>(std::size(keys)));
}

// Puts confirmed values into effect. The accuracies and the choice are missing here because read
// has already stored them; before holds the settings from ahead of the dialog and serves only to
// tell whether the grid step changed.
void take(const MainSettings& m, const MainSettings& before) {
  ZPRM_Set("Sys/Main/nPoints", ZPRM_INT, m.n_points);
  ZPRM_Set("Sys/Main/NU_Lines", ZPRM_INT, m.nu_lines);
  ZPRM_Set("Sys/Main/NV_Lines", ZPRM_INT, m.nv_lines);
  ZPRM_Set("Sys/Main/NU_Points", ZPRM_INT, m.nu_points);
  ZPRM_Set("Sys/Main/NV_Points", ZPRM_INT, m.nv_points);
  ZorSetTolerance(m.tolerance);
  ZPRM_Set("Sys/Main/Tolerance", ZPRM_DOUBLE, m.tolerance);
  ZPRM_Set("Sys/Main/TolAngle", ZPRM_DOUBLE, m.tol_angle);
  // The on state is fetched and passed back unchanged, since SetGridParams takes it together with
  // the steps; otherwise confirming the dialog could switch the grid on or off.
  int on = 0;
  GetGridParams(nullptr, nullptr, nullptr, &on);
  SetGridParams(m.grid_dx, m.grid_dy, m.grid_sens, on);
  ZPRM_Set("Sys/Main/GridDX", ZPRM_DOUBLE, m.grid_dx);
  ZPRM_Set("Sys/Main/GridDY", ZPRM_DOUBLE, m.grid_dy);
  ZPRM_Set("Sys/Main/GridSens", ZPRM_DOUBLE, m.grid_sens);
  for (int i = 0; i < 5; ++i) SetCategoryColorSetting(i, m.colour[i]);
  WriteAttributeSettings();
  ZPRM_Set("Sys/Main/PlgAppr", ZPRM_INT, m.plg_appr);
  // The view is rebuilt only for a visible grid whose step changed: 20 to 10 with the grid on does
  // it, a new sensitivity alone does not.
  if (on && (m.grid_dx != before.grid_dx || m.grid_dy != before.grid_dy)) RegenerateView();
}

struct Call {
  MainSettings values;
};

// A type of its own gives this dialog its own place in the session state, which is looked up by
// type.
struct SettingsPlace : DialogPlace {};
DialogPlace& place() { return zor::model::session().state<SettingsPlace>(); }

INT_PTR proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored it, so only later messages may use call.
  auto* call = reinterpret_cast<Call*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      ZorSetDlgName(dlg, "PARAMDLG");
      place().restore(dlg);
      show(dlg, reinterpret_cast<Call*>(lp)->values);
      return TRUE;
    case WM_DESTROY:
      place().keep(dlg);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          // A field that fails leaves the dialog open with the values still in it.
          if (read(dlg, &call->values)) EndDialog(dlg, IDOK);
          return TRUE;
        case kApply: {
          // Apply reads into a copy, so a later Cancel leaves the caller's values alone.
          MainSettings m = call->values;
          if (read(dlg, &m)) write_parameter_file(m);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int ModelSettingsDialog() {
  Call call{current()};
  const MainSettings before = call.values;
  // Any result but IDOK, a dialog that could not be created included, counts as cancelled.
  const bool ok = DialogBoxParamA(GetResInstance(), "PARAMDLG", GethWndGW(), proc, reinterpret_cast<LPARAM>(&call)) == IDOK;
  if (ok) take(call.values, before);
  int choice = 0;
  // Read again from the store rather than from call, because Apply may have changed it before a
  // Cancel. The status bar counts from 1, so a stored 0 shows as 1.
  ZPRM_Get("Sys/Main/SelectMode", ZPRM_INT, &choice);
  StatusBarShowNumber(choice + 1);
  return ok ? 1 : 0;
}

// Regenerates the view whatever the answer was, unlike ModelSettingsDialog, which does so only for
// a changed grid.
int PlgApprDialog() {
  const int r = ModelSettingsDialog();
  RegenerateView();
  return r;
}

}  // extern "C"
