/*
 * Runs the dialog where the user chooses how a point is given, what offset moves it, and may type
 * coordinates. Radio choices are copied into the session's PointDialog under its mutex as they are
 * clicked, while typed text is fetched from the controls on request. The buttons do not close the
 * window; they hand a status to the waiting command, which then calls the getters.
 * InitGetPntDialog comes first and EndGetPntDialog last, as the latter keeps the texts for the
 * next opening and restores the pick mode.
 */
#include "shell/point_dialog.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/dialog.h"
#include "shell/command_thread.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "utils/calculator.h"
#include "utils/dialog_fields.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kLabel = 3136;
// The array index is the type value, and CheckRadioButton needs the ids to be consecutive.
constexpr int kPointTypes[] = {3049, 3050, 3051};
constexpr int kOffsetTypes[] = {3053, 3054, 3055, 3056, 3057};
constexpr int kOffsetLabel1 = 3058;
constexpr int kOffsetLabel2 = 3059;
constexpr int kOffset1 = 3060;
constexpr int kOffset2 = 3061;
constexpr int kCoordinates = 3062;
constexpr int kFinish = 3229;
constexpr double kOffsetLimit = 10000.0;

// Indexed by offset type, so the rows must stay in step with the cases of point_offset, which
// takes the DF value in degrees.
const char* const kOffsetLabels[5][2] = {{"DX:", "DY:"}, {"DX:", "DY:"}, {"DR:", "DF:"}, {"DX:", "DF:"}, {"DY:", "DF:"}};

INT_PTR point_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The dialog's values: written by the window thread's dialog procedure,
// read by the command after the dialog answered.
struct PointDialog {
  std::mutex mutex;
  // Bit i of a mask enables radio button i; a mask of 1 leaves only the first usable.
  int point_type = 0, point_mask = 1, offset_type = 0, offset_mask = 1;
  std::string label;
  std::string offset1 = "0", offset2 = "0", coordinates;
  int pick_mode = 0, previous_pick_mode = 0;
  DialogPlace place;
  ModelessDialog dialog{"GETPNTDLG", nullptr, -1, point_proc, nullptr};
};

PointDialog& pd() { return zor::model::session().state<PointDialog>(); }

void show_offsets(HWND dlg, int type) {
  const bool on = type != 0;
  for (int id : {kOffsetLabel1, kOffsetLabel2, kOffset1, kOffset2}) EnableWindow(GetDlgItem(dlg, id), on);
  SetDlgItemTextA(dlg, kOffsetLabel1, kOffsetLabels[type][0]);
  SetDlgItemTextA(dlg, kOffsetLabel2, kOffsetLabels[type][1]);
}

void init(HWND dlg) {
  PointDialog& d = pd();
  // Held to the end of init, so nothing called from here may take the mutex again.
  std::lock_guard lock(d.mutex);
  d.place.restore(dlg, FirstPlace::LowerRight);
  SetDlgItemTextA(dlg, kLabel, d.label.c_str());
  // A mask of 5 (binary 101) enables types 0 and 2 and greys out type 1.
  for (int i = 0; i < 3; ++i) EnableWindow(GetDlgItem(dlg, kPointTypes[i]), (d.point_mask >> i) & 1);
  for (int i = 0; i < 5; ++i) EnableWindow(GetDlgItem(dlg, kOffsetTypes[i]), (d.offset_mask >> i) & 1);
  CheckRadioButton(dlg, kPointTypes[0], kPointTypes[2], kPointTypes[d.point_type]);
  CheckRadioButton(dlg, kOffsetTypes[0], kOffsetTypes[4], kOffsetTypes[d.offset_type]);
  SetDlgItemTextA(dlg, kOffset1, d.offset1.c_str());
  SetDlgItemTextA(dlg, kOffset2, d.offset2.c_str());
  SetDlgItemTextA(dlg, kCoordinates, d.coordinates.c_str());
  show_offsets(dlg, d.offset_type);
}

bool on_button(HWND dlg, int id) {
  PointDialog& d = pd();
  switch (id) {
    case IDOK: hand_dialog_status(kInputTyped); return true;
    case IDCANCEL: hand_dialog_status(kInputEsc); return true;
    case kFinish: hand_dialog_status(kInputEnd); return true;
  }
  for (int i = 0; i < 3; ++i)
    if (id == kPointTypes[i]) {
      std::lock_guard lock(d.mutex);
      d.point_type = i;
      d.pick_mode = i != 0 ? 1 : 0;
      return true;
    }
  for (int i = 0; i < 5; ++i)
    if (id == kOffsetTypes[i]) {
      {
        // Released before show_offsets, which sends messages to the controls.
        std::lock_guard lock(d.mutex);
        d.offset_type = i;
      }
      show_offsets(dlg, i);
      return true;
    }
  return false;
}

INT_PTR point_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      init(dlg);
      return TRUE;
    case WM_DESTROY: {
      std::lock_guard lock(pd().mutex);
      pd().place.keep(dlg);
      return FALSE;
    }
    case WM_COMMAND:
      // Setting an edit field's text sends EN_CHANGE here. The BN_CLICKED test drops it, which
      // matters because init sets the texts while holding the mutex that on_button may take.
      if (HIWORD(wp) == BN_CLICKED && on_button(dlg, LOWORD(wp))) return TRUE;
      break;
  }
  return FALSE;
}


// The open dialog's window; null when it is closed.
HWND dialog_window() { return pd().dialog.window; }

// Gives an empty string when the dialog is closed; text beyond the buffer is cut off.
std::string field_text(int id) {
  char buf[kMessageSize] = "";
  if (HWND dlg = dialog_window()) GetDlgItemTextA(dlg, id, buf, sizeof buf);
  return buf;
}

}  // namespace

// Returns how many numbers were read, 0 to 3, and leaves the remaining entries of out untouched.
// For "10, 20" it reads 10, steps past the comma and the blank, reads 20, finds no further
// separator and returns 2. For "5,,7" it stops at the second comma and returns 1.
int read_coordinates(const char* text, double out[3]) {
  int n = 0;
  const char* p = text;
  while (n < 3) {
    if (std::sscanf(p, "%lg", &out[n]) != 1) break;
    ++n;
    p = std::strpbrk(p, " ,");
    if (!p) break;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
  }
  return n;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void InitGetPntDialog(int point_type, int point_mask, int offset_type, int offset_mask, const char* label) {
  PointDialog& d = pd();
  {
    std::lock_guard lock(d.mutex);
    d.point_type = point_type >= 0 && point_type <= 2 ? point_type : 0;
    d.point_mask = point_mask;
    d.offset_type = offset_type >= 0 && offset_type <= 4 ? offset_type : 0;
    d.offset_mask = offset_mask;
    // A null label counts as empty, and at most 15 characters are kept.
    d.label = std::string(label ? label : "").substr(0, 15);
    d.previous_pick_mode = d.pick_mode;
    d.pick_mode = d.point_type != 0 ? 1 : 0;
  }
  // The mutex must be free by now, because init takes it when the window is created.
  modeless_request(0, &d.dialog);
  take_queued_answer(d.dialog.window, "GETPNTDLG");
}

int GetPntPType() {
  std::lock_guard lock(pd().mutex);
  return pd().point_type;
}

int GetPntDType() {
  std::lock_guard lock(pd().mutex);
  return pd().offset_type;
}

HWND GetPntDialogWindow() { return dialog_window(); }

int GetPntPickMode() {
  std::lock_guard lock(pd().mutex);
  return pd().pick_mode;
}

int GetPnt_XYZ(double* x, double* y, double* z) {
  std::string typed = field_text(kCoordinates);
  const std::string evaluated = EvalExpressionList(typed.data());
  // Expressions are replaced on screen by their results, so the user sees the numbers actually
  // used.
  if (HWND dlg = dialog_window()) SetDlgItemTextA(dlg, kCoordinates, evaluated.c_str());
  double v[3] = {0, 0, 0};
  const int n = read_coordinates(evaluated.c_str(), v);
  // Only coordinates that were present are written: after two numbers *z keeps the caller's value.
  if (x && n > 0) *x = v[0];
  if (y && n > 1) *y = v[1];
  if (z && n > 2) *z = v[2];
  return n;
}

int GetPnt_D1D2(double* d1, double* d2) {
  HWND dlg = dialog_window();
  if (!dlg) return 0;
  double a = 0, b = 0;
  // Both fields share the limit of ±10000, the angle included. If either is rejected, neither
  // output is written.
  if (!GetDlgItemDoubleRange(dlg, kOffset1, &a, -kOffsetLimit, kOffsetLimit)) return 0;
  if (!GetDlgItemDoubleRange(dlg, kOffset2, &b, -kOffsetLimit, kOffsetLimit)) return 0;
  if (d1) *d1 = a;
  if (d2) *d2 = b;
  return 1;
}

void SetGetPntXYZ(int count, double x, double y, double z) {
  char buf[kMessageSize];
  // %g shows six significant digits, so 1234.5678 appears as 1234.57; any count other than 3 shows
  // x and y only.
  if (count == 3)
    std::snprintf(buf, sizeof buf, "%g,%g,%g", x, y, z);
  else
    std::snprintf(buf, sizeof buf, "%g,%g", x, y);
  if (HWND dlg = dialog_window()) SetDlgItemTextA(dlg, kCoordinates, buf);
}

void EndGetPntDialog() {
  PointDialog& d = pd();
  // With no window field_text returns empty strings, which would wipe the kept texts.
  if (d.dialog.window) {
    std::string o1 = field_text(kOffset1), o2 = field_text(kOffset2), c = field_text(kCoordinates);
    std::lock_guard lock(d.mutex);
    d.offset1 = o1;
    d.offset2 = o2;
    d.coordinates = c;
  }
  // Called without the lock, since the WM_DESTROY handler needs the mutex to keep the window's
  // place.
  modeless_request(1, &d.dialog);
  std::lock_guard lock(d.mutex);
  d.pick_mode = d.previous_pick_mode;
}

}  // extern "C"
