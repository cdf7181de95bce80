// The conical-cutter dialog "INSTRFR" (tool kind 2): the cutting length and
// the diameter follow each other through the cone geometry; the profile is
// drawn to scale.
#include <cmath>
#include <cstdio>

#include "cutter_dialog_state.h"
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/settings2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/shell_state.h"
#include "tool_dialog.h"
#include "utils/dialog_fields.h"
#include "lib2d/machining/cone_geometry.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_dialogs.h"
#include "lib2d/machining/cutter_profile.h"

namespace zor2d {
namespace {

constexpr int kPosition = 1058, kUpDown = 1364, kKonus = 1055, kRadius = 1053, kMinDiametr = 1054, kDiametr = 1027,
              kLength = 1056, kLengthMax = 1057, kTeeth = 1135, kName = 1059, kProfile = 1363;
constexpr int kModeDiameter = 1150, kModeLength = 1148;
constexpr int kLoad = 1160, kStore = 1161, kDelete = 1162, kRecalculate = 1179;
// The position in this list is settings.mode: 0 when the diameter is typed and the length follows,
// 1 the other way round.
constexpr int kModes[2] = {kModeDiameter, kModeLength};

// Values the open dialog works on, kept in the detail context. EditConicalCutter overwrites the
// position and the sizes at each call, whereas the settings (mode, teeth, name) and the place
// carry over to the next one.
struct ConicalDialog {
  int position = 1;
  double konus = 10.0, radius = 10.0, min_diametr = 10.0, diametr = 10.0, length = 10.0, length_max = 10.0;
  ConicalCutterSettings settings;
  zor::shell::DialogPlace place;
};

ConicalDialog& G() {
  return detail_context2d().parts.get<ConicalDialog>();
}

ConeShape shape(const ConicalDialog& g) { return {g.min_diametr, g.radius, g.konus, g.length}; }
double tol() { return get_Zor_epsilon_2d(); }
// The cone functions work with radii, the dialog with diameters: hence the halving here and the
// doubling in diameter_at_length.
double length_at_diameter(const ConicalDialog& g) { return ConeLengthAt(shape(g), g.diametr / 2.0, tol()); }
double diameter_at_length(const ConicalDialog& g) { return 2.0 * ConeRadiusAt(shape(g), g.length, tol()); }

void redraw(HWND dlg);
void after_fill(HWND dlg);
void read_tool();
HandoverText tool_text();

// Describes this dialog to ToolDialogProc. The rows hold pointers into G(), so reading a field
// writes straight into the live values; the field count must stay equal to the number of rows.
ToolDialogSpec spec() {
  ConicalDialog& g = G();
  return {kKindConicalCutter, kLoad, kStore, kDelete,
          {RealField(kKonus, &g.konus, 0, kFloatMax), IntField(kPosition, &g.position, 0, 1000),
           RealField(kRadius, &g.radius, 0, kFloatMax), RealField(kMinDiametr, &g.min_diametr, 0, kFloatMax),
           RealField(kDiametr, &g.diametr, 0, kFloatMax), RealField(kLength, &g.length, 0, kFloatMax),
           RealField(kLengthMax, &g.length_max, 0, kFloatMax), IntField(kTeeth, &g.settings.numteeth, 0, 1000)},
          8, kName, g.settings.name, sizeof g.settings.name, &g.place, read_tool, tool_text, after_fill, redraw};
}

// Every field as OK reads them (the name apart).
bool read_sizes(HWND dlg) {
  const ToolDialogSpec s = spec();
  return ReadFields(dlg, s.fields, s.field_count);
}

void redraw(HWND dlg) {
  const ConicalDialog& g = G();
  DrawCutterProfile(GetDlgItem(dlg, kProfile), {g.diametr, g.radius, g.konus, g.length, 0.0});
}

// Keeps the dependent size greyed out, so that of the two only the one chosen by the mode can be
// typed.
void enable_mode(HWND dlg) {
  EnableWindow(GetDlgItem(dlg, kDiametr), G().settings.mode == 0);
  EnableWindow(GetDlgItem(dlg, kLength), G().settings.mode == 1);
}

void after_fill(HWND dlg) {
  CheckRadioGroup(dlg, kModes, 2, G().settings.mode);
  enable_mode(dlg);
}

// The diameter from the length (shown in its field), or the length from the diameter.
void show_dependent(HWND dlg, bool diameter_from_length) {
  ConicalDialog& g = G();
  if (diameter_from_length) {
    g.diametr = diameter_at_length(g);
    SetDlgItemDoubleText(dlg, kDiametr, g.diametr);
  } else {
    g.length = length_at_diameter(g);
    SetDlgItemDoubleText(dlg, kLength, g.length);
  }
}

// Runs when the field loses the focus. A refused entry leaves the length and the drawing alone;
// otherwise the length is recomputed, and the profile is redrawn only when the diameter moved by
// more than the tolerance.
void on_diameter(HWND dlg) {
  ConicalDialog& g = G();
  const double before = g.diametr;
  if (!ReadField(dlg, RealField(kDiametr, &g.diametr, 0, 10000))) return;
  show_dependent(dlg, false);
  if (std::fabs(g.diametr - before) > tol()) redraw(dlg);
}

void on_corner(HWND dlg) {
  ConicalDialog& g = G();
  // read_sizes overwrites these members, so the old values are needed first to tell whether the
  // shape changed.
  const double r0 = g.radius, t0 = g.min_diametr, k0 = g.konus;
  if (!read_sizes(dlg)) return;
  show_dependent(dlg, g.settings.mode == 1);
  if (std::fabs(g.radius - r0) + std::fabs(g.min_diametr - t0) + std::fabs(g.konus - k0) > tol()) redraw(dlg);
}

void on_length(HWND dlg) {
  ConicalDialog& g = G();
  const double before = g.length;
  if (!ReadField(dlg, RealField(kLength, &g.length, 0, 10000))) return;
  show_dependent(dlg, true);
  if (std::fabs(g.length - before) > tol()) redraw(dlg);
}

// The field just enabled is refilled from the one just disabled: on switching to mode 0 the
// diameter is computed from the length, on switching to mode 1 the length from the diameter.
// on_corner goes the opposite way, from the typed size to the greyed one.
void on_mode(HWND dlg, int id) {
  ConicalDialog& g = G();
  SetRadioGroupValue(dlg, id, kModes, 2, &g.settings.mode);
  enable_mode(dlg);
  if (!read_sizes(dlg)) return;
  // Switching the mode brings the other size in line with the one now entered.
  show_dependent(dlg, g.settings.mode != 1);
}

void recalculate(HWND dlg) {
  ConicalDialog& g = G();
  // The diameter is read first because it bounds two of the others: with 10, the radius may be at
  // most 5.001 and Min_diametr at most 10.
  if (!ReadField(dlg, RealField(kDiametr, &g.diametr, 0, 10000))) return;
  const FieldSpec rest[] = {RealField(kRadius, &g.radius, 0, g.diametr / 2.0 + 0.001),
                            RealField(kKonus, &g.konus, -89, 89), RealField(kMinDiametr, &g.min_diametr, 0, g.diametr),
                            RealField(kLength, &g.length, 0, 10000)};
  if (!ReadFields(dlg, rest)) return;
  ConeDependentSize(g.settings.mode, shape(g), tol(), &g.diametr, &g.length);
  redraw(dlg);
}

// Reads back the order that tool_text writes, skipping the leading tool kind. The chain stops at
// the first value that fails and reads nothing after it; when just the closing tooth count is
// missing, it becomes 1.
void read_tool() {
  ConicalDialog& g = G();
  HandoverLines in;
  if (in.open() && in.skip() && in.integer(&g.position) && in.real(&g.diametr) && in.real(&g.min_diametr) &&
      in.real(&g.radius) && in.real(&g.konus) && in.real(&g.length) && in.real(&g.length_max) &&
      !in.integer(&g.settings.numteeth))
    g.settings.numteeth = 1;
}

HandoverText tool_text() {
  ConicalDialog& g = G();
  // Settles the dependent size first, so that the text carries a diameter and a length that match.
  ConeDependentSize(g.settings.mode, shape(g), tol(), &g.diametr, &g.length);
  HandoverText t;
  t.integer(kKindConicalCutter).integer(g.position).real(g.diametr).real(g.min_diametr).real(g.radius);
  t.real(g.konus).real(g.length).real(g.length_max).integer(g.settings.numteeth);
  return t;
}

// Returns false for what this dialog doesn't handle itself, and conical_proc then passes the
// message to ToolDialogProc.
bool on_command(HWND dlg, int id, int code) {
  if (code == EN_KILLFOCUS) {
    switch (id) {
      case kDiametr: on_diameter(dlg); return true;
      case kRadius: case kMinDiametr: case kKonus: on_corner(dlg); return true;
      case kLength: on_length(dlg); return true;
    }
    return false;
  }
  switch (id) {
    case kModeDiameter: case kModeLength: on_mode(dlg, id); return true;
    case kRecalculate: recalculate(dlg); return true;
  }
  return false;
}

INT_PTR conical_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  const ToolDialogSpec s = spec();
  switch (msg) {
    case WM_INITDIALOG:
      ToolDialogProc(s, dlg, msg, wp, lp);
      CreateUpDown(dlg, kPosition, kUpDown, G().position, 1, 256);
      return TRUE;
    // FALSE leaves the message to the default dialog procedure, which validates the window;
    // answered with TRUE, WM_PAINT would keep coming back.
    case WM_PAINT: redraw(dlg); return FALSE;
    case WM_COMMAND:
      if (on_command(dlg, LOWORD(wp), HIWORD(wp))) return TRUE;
      break;
  }
  return ToolDialogProc(s, dlg, msg, wp, lp);
}

}  // namespace

ConicalCutterSettings& ConicalCutterDialogSettings() { return G().settings; }

void ResetCutterDialogs() {
  G() = ConicalDialog{};
  ResetDrillDialog();
  ResetCylindricalDialog();
  ResetCircleFilterPanel();
}

}  // namespace zor2d

// The seven values go in through the shared state and come back only when the dialog ended with 1;
// on any other result the caller's variables stay untouched.
extern "C" int EditConicalCutter(int* position, double* konus, double* radius, double* min_diametr, double* diametr,
                                 double* length, double* length_max) {
  zor2d::ConicalDialog& g = zor2d::G();
  g.position = *position;
  g.konus = *konus;
  g.radius = *radius;
  g.min_diametr = *min_diametr;
  g.diametr = *diametr;
  g.length = *length;
  g.length_max = *length_max;
  if (ZorDialogBox(GetResInstance2D(), "INSTRFR", GethWndGW(), zor2d::conical_proc) != 1) return 0;
  // Computes the size that isn't typed once more, so that the caller gets a matching pair.
  zor2d::ConeDependentSize(g.settings.mode, zor2d::shape(g), zor2d::tol(), &g.diametr, &g.length);
  *position = g.position;
  *konus = g.konus;
  *radius = g.radius;
  *min_diametr = g.min_diametr;
  *diametr = g.diametr;
  *length = g.length;
  *length_max = g.length_max;
  return 1;
}
