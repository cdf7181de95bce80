/*
 * Lets a command open a small panel, read it while it is up and close it again; there is one panel
 * for four integers, one for five colours and one for a tolerance. Opening stores the caller's
 * values in the session's ParamPanels first, because the dialog procedures fill their controls
 * from there on WM_INITDIALOG. Reading goes to the controls of the live window, so it yields
 * nothing once the panel is closed. Colour and tolerance reads also update the stored values;
 * integer reads do not.
 */
#include "shell/param_panels.h"

#include "panel_fields.h"
#include "platform/dialog.h"
#include "shell/colour_lists.h"
#include "model/session.h"

namespace zor::shell {
namespace {

// ---- SETUV ----

const IntField kUv[4] = {{3003, 2, 1000}, {3004, 2, 1000}, {3001, 2, 1000}, {3002, 2, 1000}};

// The number read is dropped: this only runs read_field on the control that panel_message names,
// and ids outside kUv are ignored.
void check_uv(HWND dlg, int id) {
  int v = 0;
  for (const auto& f : kUv)
    if (f.id == id) read_field(dlg, f, &v);
}

// Declared early because the ParamPanels initialisers name these procedures, while their bodies
// need panels().
INT_PTR uv_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
INT_PTR colour_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
INT_PTR tol_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);

// The run's three panels and the values they show.
struct ParamPanels {
  int uv[4] = {};
  Panel uv_panel{{"SETUV", nullptr, -1, uv_proc, nullptr}, {}};
  int colours[5] = {};
  Panel colour_panel{{"SETCOLOR", nullptr, -1, colour_proc, nullptr}, {}};
  double tolerance = 0.1;
  Panel tol_panel{{"SETSHADETOL", nullptr, -1, tol_proc, nullptr}, {}};
};
ParamPanels& panels() { return zor::model::session().state<ParamPanels>(); }

INT_PTR uv_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(panels().uv_panel, dlg, msg, wp, check_uv)) return TRUE;
  if (msg == WM_INITDIALOG) {
    // The order of kUv ties uv[0] to control 3003 and uv[2] to 3001. SetUvPanelRead walks the same
    // table, so the values come back in the order they were given.
    for (int i = 0; i < 4; ++i) show_field(dlg, kUv[i], panels().uv[i]);
    return TRUE;
  }
  return FALSE;
}

// ---- SETCOLOR ----

constexpr int kLists[5] = {3012, 3015, 3014, 3013, 3016};
constexpr int kOneList = 3017;
constexpr int kOneForAll = 3383;

// Hidden lists keep their selection, so switching back shows the five earlier colours.
void show_lists(HWND dlg, bool one) {
  for (int id : kLists) ShowWindow(GetDlgItem(dlg, id), one ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(dlg, kOneList), one ? SW_SHOW : SW_HIDE);
}


INT_PTR colour_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(panels().colour_panel, dlg, msg, wp, nullptr)) return TRUE;
  if (msg == WM_INITDIALOG) {
    for (int i = 0; i < 5; ++i) InitColorList(dlg, kLists[i], panels().colours[i]);
    InitColorList(dlg, kOneList, 0);  // the single list starts on the first colour
    show_lists(dlg, IsDlgButtonChecked(dlg, kOneForAll) != 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kOneForAll) {
    show_lists(dlg, IsDlgButtonChecked(dlg, kOneForAll) != 0);
    return TRUE;
  }
  return FALSE;
}

// Read honours "one colour for all"; closing takes the five lists.
void read_colours(int colours[5], bool honour_one) {
  ParamPanels& p = panels();
  HWND dlg = p.colour_panel.window();
  // Without a window both the caller's array and the stored colours stay as they were.
  if (!dlg) return;
  const bool one = honour_one && IsDlgButtonChecked(dlg, kOneForAll) != 0;
  // With the box ticked all five entries come from list 3017 and are therefore equal.
  for (int i = 0; i < 5; ++i) p.colours[i] = GetColorList(dlg, one ? kOneList : kLists[i]);
  for (int i = 0; i < 5; ++i) colours[i] = p.colours[i];
}

// ---- SETSHADETOL ----

const DoubleField kTolerance{3391, 1e-5, 10000.0};

void check_tolerance(HWND dlg, int id) {
  double v = 0;
  if (id == kTolerance.id) read_field(dlg, kTolerance, &v);
}


INT_PTR tol_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(panels().tol_panel, dlg, msg, wp, check_tolerance)) return TRUE;
  if (msg == WM_INITDIALOG) {
    show_field(dlg, kTolerance, panels().tolerance);
    return TRUE;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void SetUvPanelOpen(int a, int b, int c, int d) {
  ParamPanels& p = panels();
  p.uv[0] = a, p.uv[1] = b, p.uv[2] = c, p.uv[3] = d;
  p.uv_panel.open();
}

int SetUvPanelRead(int* a, int* b, int* c, int* d) {
  HWND dlg = panels().uv_panel.window();
  // Collected locally so that a failure on, say, the third field leaves all four outputs
  // untouched.
  int v[4];
  for (int i = 0; i < 4; ++i)
    if (!dlg || !read_field(dlg, kUv[i], &v[i])) return 0;
  *a = v[0], *b = v[1], *c = v[2], *d = v[3];
  return 1;
}

void SetUvPanelClose() { panels().uv_panel.close(); }

void SetColorPanelOpen(const int colours[5]) {
  ParamPanels& p = panels();
  for (int i = 0; i < 5; ++i) p.colours[i] = colours[i];
  p.colour_panel.open();
}

void SetColorPanelRead(int colours[5]) { read_colours(colours, true); }

void SetColorPanelClose(int colours[5]) {
  // Must precede close(), since the lists are read from the window.
  read_colours(colours, false);
  panels().colour_panel.close();
}

void ShadeTolPanelOpen(double tolerance) {
  panels().tolerance = tolerance;
  panels().tol_panel.open();
}

int ShadeTolPanelRead(double* tolerance) {
  HWND dlg = panels().tol_panel.window();
  double v = 0;
  if (!dlg || !read_field(dlg, kTolerance, &v)) return 0;
  *tolerance = panels().tolerance = v;
  return 1;
}

void ShadeTolPanelClose() { panels().tol_panel.close(); }

}  // extern "C"
