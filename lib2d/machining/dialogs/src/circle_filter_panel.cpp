// The circle filter panel "T_DRILL": a radius R, or a range Rmin..Rmax, that
// the picking of circles applies while the panel is open. Every change the
// user makes wakes the waiting command, which reads the panel again.
#include <cmath>

#include "cutter_dialog_state.h"
#include "dialog_field_table.h"
#include "lib2d/context2d.h"
#include "lib2d/group_list2d.h"
#include "lib2d/settings2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/command_table.h"
#include "shell/command_thread.h"
#include "base/dialog_framework.h"
#include "utils/dialog_fields.h"
#include "lib2d/machining/cutter_dialogs.h"

namespace zor2d {
namespace {

constexpr int kR = 1375, kRmin = 1376, kRmax = 1317, kByRadius = 1377, kByRange = 1378;
// The position in this list is the value of kind: 0 filters by the radius, 1 by the range.
constexpr int kKinds[2] = {kByRadius, kByRange};

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The panel's state in the session context. The sizes and the kind outlive the window, while open
// says whether the picking should filter by them; sync_picking copies these five values into the
// filter the picking uses.
struct CircleFilter {
  double r = 0.0, rmin = 0.0, rmax = 0.0;
  int kind = 0;
  int open = 0;
  ModelessDialog record{"T_DRILL", nullptr, -1, panel_proc, nullptr, nullptr};
  zor::shell::DialogPlace place;
};

CircleFilter& P() {
  return session_context2d().parts.get<CircleFilter>();
}

// The picking filters circles by the panel's values while it is open.
void sync_picking() {
  const CircleFilter& p = P();
  circle_filter2d() = CircleFilter2D{p.open, p.kind, p.r, p.rmin, p.rmax};
}

void enable(HWND dlg) {
  EnableWindow(GetDlgItem(dlg, kR), P().kind == 0);
  EnableWindow(GetDlgItem(dlg, kRmin), P().kind == 1);
  EnableWindow(GetDlgItem(dlg, kRmax), P().kind == 1);
}

// Takes the three fields, limited to 0..10000, into the state and passes them on at once, so the
// picking doesn't lag behind what was read here.
void read_fields(HWND dlg) {
  CircleFilter& p = P();
  const FieldSpec f[] = {RealField(kR, &p.r, 0, 10000), RealField(kRmin, &p.rmin, 0, 10000),
                         RealField(kRmax, &p.rmax, 0, 10000)};
  ReadFields(dlg, f);
  sync_picking();
}

INT_PTR panel_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  CircleFilter& p = P();
  switch (msg) {
    case WM_INITDIALOG: {
      p.place.restore(dlg, zor::shell::FirstPlace::BottomLeft);
      enable(dlg);
      CheckRadioGroup(dlg, kKinds, 2, p.kind);
      const FieldSpec f[] = {RealField(kR, &p.r, 0, 0), RealField(kRmin, &p.rmin, 0, 0), RealField(kRmax, &p.rmax, 0, 0)};
      ShowFields(dlg, f);
      return TRUE;
    }
    case WM_DESTROY: p.place.keep(dlg); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == IDOK || id == IDCANCEL) return TRUE;  // the panel stays
      // A notification from an edit field wakes the command without reading the fields; their
      // values are taken over later, by ReadCircleFilterPanelFields.
      if (id == kR || id == kRmin || id == kRmax) {
        SetRetStat(kInputPoint);
        return TRUE;
      }
      // The kind must change before read_fields, whose sync_picking hands it on together with the
      // sizes.
      if (SetRadioGroupValue(dlg, id, kKinds, 2, &p.kind)) enable(dlg);
      read_fields(dlg);
      SetRetStat(kInputPoint);
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// With R = 5 and a tolerance of 0.01, radii from 4.99 to 5.01 pass; with a range of 2..4 and a
// tolerance of 0.1, those from 1.9 to 4.1. The open flag is not looked at here.
bool CircleFilterAccepts(double r, double tolerance) {
  const CircleFilter& p = P();
  if (p.kind == 0) return std::fabs(r - p.r) <= tolerance;
  return p.rmin - tolerance <= r && r <= p.rmax + tolerance;
}

void ResetCircleFilterPanel() {
  CircleFilter& p = P();
  if (p.record.window) zor::shell::modeless_request(1, &p.record);
  p.r = p.rmin = p.rmax = 0.0;
  p.kind = 0;
  p.open = 0;
  sync_picking();
}

}  // namespace zor2d

using zor2d::P;

extern "C" {

// The state is filled before the window is requested, because WM_INITDIALOG shows whatever it
// holds by then.
int ShowCircleFilterPanel(double* r, double* rmin, double* rmax, int* kind) {
  zor2d::CircleFilter& p = P();
  p.r = *r;
  p.rmin = *rmin;
  p.rmax = *rmax;
  p.kind = *kind;
  p.open = 1;
  zor2d::sync_picking();
  p.record.instance = GetResInstance2D();
  zor::shell::modeless_request(0, &p.record);
  return 1;
}

// Clears the flag and syncs before the window goes, so the picking has the closed state first. The
// sizes stay, and ReadCircleFilterPanel still returns them.
int CloseCircleFilterPanel() {
  zor2d::CircleFilter& p = P();
  p.open = 0;
  zor2d::sync_picking();
  zor::shell::modeless_request(1, &p.record);
  return 1;
}

int CircleFilterPanelOpen() { return P().open; }

// Without an open panel or a window the state stays as it is; the result is 1 either way.
int ReadCircleFilterPanelFields() {
  zor2d::CircleFilter& p = P();
  if (p.open && p.record.window) zor2d::read_fields(p.record.window);
  return 1;
}

int ReadCircleFilterPanel(double* r, double* rmin, double* rmax, int* kind) {
  ReadCircleFilterPanelFields();
  zor2d::CircleFilter& p = P();
  *r = p.r;
  *rmin = p.rmin;
  *rmax = p.rmax;
  *kind = p.kind;
  return 1;
}

}  // extern "C"
