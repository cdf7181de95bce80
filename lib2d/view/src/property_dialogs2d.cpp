// The four property dialogs: one procedure, a mode per template.
#include "lib2d/property_dialogs2d.h"

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/colour_lists.h"
#include "utils/dialog_fields.h"
#include "lib2d/context2d.h"

namespace {

// Lets the user edit the level, the colour and up to three numbers of a 2D object in a modal
// dialog. The exported functions pass a mode number and their values to run(), which copies them
// into the session's PropertyState and starts the dialog. The procedure works on that shared
// state, and the caller's variables are written back only after OK. The mode must be stored before
// the dialog is created, since each message looks it up.
constexpr double kAny = 3.4028234663852886e38;
constexpr int kLevelCombo = 3253, kColourList = 3265, kDimensionCheck = 1367;

struct Field {
  int id;
  double min;
};
struct Mode {
  const char* name;
  Field fields[3];
  int count;
  bool check;
};
// Indexed by the mode number that run() receives. A control id counts only within its own
// template: 1367 is a number field in the third row and the check box in the fourth.
const Mode kModes[4] = {
    {"EPROPERTY1", {}, 0, false},
    {"EPROPERTYC", {{1359, 0}, {1360, -kAny}}, 2, false},
    {"EPROPERTYTXT", {{1365, 0}, {1366, 0}, {1367, 0}}, 3, false},
    {"EPROPERTYDIM", {{1368, 0}, {1369, 0}}, 2, true},
};

struct PropertyState {
  zor::shell::DialogPlace places[4];
  int mode = 0;
  int colour = 0, level = 1, flag = 0;
  double values[3] = {};
};
PropertyState& S() {
  return session_context2d().parts.get<PropertyState>();
}

void show(HWND dlg) {
  const PropertyState& s = S();
  const Mode& m = kModes[s.mode];
  InitLevelList(dlg, kLevelCombo, s.level);
  InitColorList(dlg, kColourList, s.colour);
  for (int i = 0; i < m.count; ++i) SetDlgItemDoubleText(dlg, m.fields[i].id, s.values[i]);
  if (m.check) CheckDlgButton(dlg, kDimensionCheck, s.flag ? 1 : 0);
}

// Level and colour first, then the mode's fields; false at a refused one.
bool accept(HWND dlg) {
  PropertyState& s = S();
  const Mode& m = kModes[s.mode];
  // CB_GETCURSEL gives a zero-based index, so the first entry is level 1; with nothing selected it
  // is negative and the old level stays.
  const int sel = static_cast<int>(SendDlgItemMessageA(dlg, kLevelCombo, CB_GETCURSEL, 0, 0));
  if (sel >= 0) s.level = sel + 1;
  s.colour = GetColorList(dlg, kColourList);
  // Numbers are read into a copy, so one refused field leaves all stored values as they were.
  // Entries beyond the mode's count pass through unchanged.
  double read[3] = {s.values[0], s.values[1], s.values[2]};
  for (int i = 0; i < m.count; ++i)
    if (!GetDlgItemDoubleRange(dlg, m.fields[i].id, &read[i], m.fields[i].min, kAny)) return false;
  for (int i = 0; i < 3; ++i) s.values[i] = read[i];
  if (m.check) s.flag = IsDlgButtonChecked(dlg, kDimensionCheck) == 1 ? 1 : 0;
  return true;
}

INT_PTR proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  zor::shell::DialogPlace& place = S().places[S().mode];
  switch (msg) {
    case WM_INITDIALOG:
      place.restore(dlg);
      show(dlg);
      return TRUE;
    case WM_DESTROY: place.keep(dlg); return FALSE;
    case WM_DRAWITEM:
      return DrawColorItem(kColourList, static_cast<int>(wp), reinterpret_cast<const void*>(lp)) ? TRUE : FALSE;
    case WM_COMMAND:
      // A refused field leaves the dialog open, because EndDialog runs only when accept() returns
      // true.
      if (LOWORD(wp) == IDOK && accept(dlg)) EndDialog(dlg, IDOK);
      if (LOWORD(wp) == IDCANCEL) EndDialog(dlg, IDCANCEL);
      return TRUE;
  }
  return FALSE;
}

// Runs the mode's dialog over the values; true on OK.
bool run(int mode, int* colour, int* level, const double* values, int flag) {
  PropertyState& s = S();
  s.mode = mode;
  s.colour = *colour, s.level = *level < 1 ? 1 : *level, s.flag = flag;
  // Only the mode's own count is read, which lets the element dialog pass a null pointer: its
  // count is 0.
  for (int i = 0; i < kModes[mode].count; ++i) s.values[i] = values[i];
  // A dialog that could not be created also returns something other than IDOK and counts as
  // cancelled.
  if (DialogBoxParamA(GetResInstance2D(), kModes[mode].name, GethWndGW(), proc, 0) != IDOK) return false;
  *colour = s.colour, *level = s.level;
  return true;
}

}  // namespace

void reset_property_dialogs2d() { S() = PropertyState{}; }

extern "C" {

int ElementPropertyDialog(int* colour, int* level) { return run(0, colour, level, nullptr, 0) ? 1 : 0; }

int ContourPropertyDialog(int* colour, int* level, double* value1, double* value2) {
  const double v[2] = {*value1, *value2};
  if (!run(1, colour, level, v, 0)) return 0;
  *value1 = S().values[0], *value2 = S().values[1];
  return 1;
}

int TextPropertyDialog(int* colour, int* level, double* height, double* width, double* slant) {
  const double v[3] = {*height, *width, *slant};
  if (!run(2, colour, level, v, 0)) return 0;
  *height = S().values[0], *width = S().values[1], *slant = S().values[2];
  return 1;
}

int DimensionPropertyDialog(int* colour, int* level, double* value1, double* value2, int* flag) {
  const double v[2] = {*value1, *value2};
  if (!run(3, colour, level, v, *flag)) return 0;
  *value1 = S().values[0], *value2 = S().values[1], *flag = S().flag;
  return 1;
}

}  // extern "C"
