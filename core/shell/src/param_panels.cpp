#include "shell/param_panels.h"

#include "panel_fields.h"
#include "platform/dialog.h"
#include "shell/colour_lists.h"

namespace zor::shell {
namespace {

// ---- SETUV ----

const IntField kUv[4] = {{3003, 2, 1000}, {3004, 2, 1000}, {3001, 2, 1000}, {3002, 2, 1000}};
int g_uv[4] = {};

void check_uv(HWND dlg, int id) {
  int v = 0;
  for (const auto& f : kUv)
    if (f.id == id) read_field(dlg, f, &v);
}

INT_PTR uv_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
Panel g_uv_panel{{"SETUV", nullptr, -1, uv_proc, nullptr}, {}};

INT_PTR uv_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(g_uv_panel, dlg, msg, wp, check_uv)) return TRUE;
  if (msg == WM_INITDIALOG) {
    for (int i = 0; i < 4; ++i) show_field(dlg, kUv[i], g_uv[i]);
    return TRUE;
  }
  return FALSE;
}

// ---- SETCOLOR ----

constexpr int kLists[5] = {3012, 3015, 3014, 3013, 3016};
constexpr int kOneList = 3017;
constexpr int kOneForAll = 3383;
int g_colours[5] = {};

void show_lists(HWND dlg, bool one) {
  for (int id : kLists) ShowWindow(GetDlgItem(dlg, id), one ? SW_HIDE : SW_SHOW);
  ShowWindow(GetDlgItem(dlg, kOneList), one ? SW_SHOW : SW_HIDE);
}

INT_PTR colour_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
Panel g_colour_panel{{"SETCOLOR", nullptr, -1, colour_proc, nullptr}, {}};

INT_PTR colour_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(g_colour_panel, dlg, msg, wp, nullptr)) return TRUE;
  if (msg == WM_INITDIALOG) {
    for (int i = 0; i < 5; ++i) InitColorList(dlg, kLists[i], g_colours[i]);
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
  HWND dlg = g_colour_panel.window();
  if (!dlg) return;
  const bool one = honour_one && IsDlgButtonChecked(dlg, kOneForAll) != 0;
  for (int i = 0; i < 5; ++i) g_colours[i] = GetColorList(dlg, one ? kOneList : kLists[i]);
  for (int i = 0; i < 5; ++i) colours[i] = g_colours[i];
}

// ---- SETSHADETOL ----

const DoubleField kTolerance{3391, 1e-5, 10000.0};
double g_tolerance = 0.1;

void check_tolerance(HWND dlg, int id) {
  double v = 0;
  if (id == kTolerance.id) read_field(dlg, kTolerance, &v);
}

INT_PTR tol_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
Panel g_tol_panel{{"SETSHADETOL", nullptr, -1, tol_proc, nullptr}, {}};

INT_PTR tol_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(g_tol_panel, dlg, msg, wp, check_tolerance)) return TRUE;
  if (msg == WM_INITDIALOG) {
    show_field(dlg, kTolerance, g_tolerance);
    return TRUE;
  }
  return FALSE;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void SetUvPanelOpen(int a, int b, int c, int d) {
  g_uv[0] = a, g_uv[1] = b, g_uv[2] = c, g_uv[3] = d;
  g_uv_panel.open();
}

int SetUvPanelRead(int* a, int* b, int* c, int* d) {
  HWND dlg = g_uv_panel.window();
  int v[4];
  for (int i = 0; i < 4; ++i)
    if (!dlg || !read_field(dlg, kUv[i], &v[i])) return 0;
  *a = v[0], *b = v[1], *c = v[2], *d = v[3];
  return 1;
}

void SetUvPanelClose() { g_uv_panel.close(); }

void SetColorPanelOpen(const int colours[5]) {
  for (int i = 0; i < 5; ++i) g_colours[i] = colours[i];
  g_colour_panel.open();
}

void SetColorPanelRead(int colours[5]) { read_colours(colours, true); }

void SetColorPanelClose(int colours[5]) {
  read_colours(colours, false);
  g_colour_panel.close();
}

void ShadeTolPanelOpen(double tolerance) {
  g_tolerance = tolerance;
  g_tol_panel.open();
}

int ShadeTolPanelRead(double* tolerance) {
  HWND dlg = g_tol_panel.window();
  double v = 0;
  if (!dlg || !read_field(dlg, kTolerance, &v)) return 0;
  *tolerance = g_tolerance = v;
  return 1;
}

void ShadeTolPanelClose() { g_tol_panel.close(); }

}  // extern "C"
