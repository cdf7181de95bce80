// The small modal dialogs of the 3D strategies.
#include "small_strategy_dialogs.h"

#include <cfloat>
#include <functional>
#include <map>
#include <string>

#include "base/dialog_framework.h"
#include "base/entry_table.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "cutter_picture.h"
#include "panel_fields.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "utils/dialog_params.h"

namespace zor::shell {
namespace {

// A dialog over a state record: placed where it was left, its fields filled
// on creation and read on OK (which may keep it open).
struct SmallDialog {
  // The dialog template's resource name, and also the key under which place_of remembers its
  // position.
  const char* name;
  std::function<void(HWND)> fill;
  // Returns false to refuse the input: small_proc then skips EndDialog and the dialog stays open
  // for correction.
  std::function<bool(HWND)> accept;
  std::function<void(HWND, int)> command;  // radio clicks, buttons; may be empty
  std::function<void(HWND)> paint;         // drawing of the dialog's own; may be empty
};

// Where the person left each dialog, by its template name, for the run.
struct SmallDialogPlaces {
  // An entry appears on first lookup, since operator[] builds a default DialogPlace for a new
  // name.
  std::map<std::string, DialogPlace> places;
};
// The returned reference stays valid when other dialogs are added, because std::map does not move
// its elements.
DialogPlace& place_of(const char* name) { return zor::model::session().state<SmallDialogPlaces>().places[name]; }

// One procedure serves all the dialogs. The SmallDialog pointer arrives as lp of WM_INITDIALOG and
// is kept in DWLP_USER. Messages sent before that find null there, so each case below
// WM_INITDIALOG tests d first.
INT_PTR small_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<SmallDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      d = reinterpret_cast<SmallDialog*>(lp);
      ZorSetDlgName(dlg, d->name);
      place_of(d->name).restore(dlg);
      d->fill(dlg);
      return TRUE;
    case WM_DESTROY:
      // Runs on OK and Cancel alike, so the place is kept even when the values are discarded.
      if (d) place_of(d->name).keep(dlg);
      return FALSE;
    case WM_PAINT:
      if (!d || !d->paint) return FALSE;
      {
        // The BeginPaint and EndPaint pair draws nothing itself; it validates the update region,
        // without which Windows would keep sending WM_PAINT. The hook then draws with a device
        // context of its own.
        PAINTSTRUCT ps;
        BeginPaint(dlg, &ps);
        EndPaint(dlg, &ps);
        d->paint(dlg);
      }
      return TRUE;
    case WM_COMMAND:
      if (!d) return FALSE;
      if (LOWORD(wp) == IDOK) {
        // The result 1 is what run tests for; Cancel ends with 0.
        if (d->accept(dlg)) EndDialog(dlg, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      // Only the control id is passed on, not the notification code, so a hook is called for every
      // notification of a control and must tolerate repeats.
      if (d->command) d->command(dlg, LOWORD(wp));
      return FALSE;
  }
  return FALSE;
}

// Binds typed handlers to the state s and shows the dialog modally. The lambdas hold references to
// s and the parameters, and d lives on this stack frame; that works because DialogBoxParamA
// returns only after the dialog has closed. Cancel (0) and a failure to create the dialog (-1)
// both give false.
template <class State>
bool run(const char* name, State& s, void (*fill)(HWND, State&), bool (*accept)(HWND, State&),
         void (*command)(HWND, int, State&) = nullptr, void (*paint)(HWND, State&) = nullptr) {
  SmallDialog d{name, [&](HWND h) { fill(h, s); }, [&](HWND h) { return accept(h, s); }, nullptr, nullptr};
  // Wrapped only when given: a lambda around a null pointer would make the std::function
  // non-empty, and the tests in small_proc would let the call through.
  if (command) d.command = [&](HWND h, int id) { command(h, id, s); };
  if (paint) d.paint = [&](HWND h) { paint(h, s); };
  return DialogBoxParamA(GetResInstance(), name, GethWndGW(), small_proc, reinterpret_cast<LPARAM>(&d)) == 1;
}


// ---- EDITCUTTER ----

constexpr int kCutterTeeth = 3025;
constexpr int kCutterTeethUpDown = 3318;
constexpr int kCutterRecheck = 3330;
constexpr int kCutterPicture = 3329;

// Both arrays use the order D, R, L, a, while the controls 3021 to 3024 run D, R, a, L.
struct Cutter {
  double v[4];  // D, R, L, a
  double shown[4];  // what the picture shows: the last values that passed
};

// Draws from shown, not from the edit fields, so half-typed or refused input never reaches the
// picture. Called for WM_PAINT and directly after a successful recheck.
void paint_cutter(HWND dlg, Cutter& c) {
  HWND picture = GetDlgItem(dlg, kCutterPicture);
  if (!picture) return;
  RECT area{};
  GetClientRect(picture, &area);
  HDC dc = GetDC(picture);
  if (!dc) return;
  DrawCutterPicture(dc, area, c.shown[0], c.shown[1], c.shown[2], c.shown[3]);
  ReleaseDC(picture, dc);
}

// D, R (up to D/2), a and L in this order; the new values only when all
// four pass.
bool read_cutter(HWND dlg, Cutter& c) {
  double D = 0, R = 0, a = 0, L = 0;
  if (!read_field(dlg, DoubleField{3021, 0, 10000}, &D)) return false;
  // D has to be read first because it sets the upper limit here: with D = 20, R may be 0 to 10.
  if (!read_field(dlg, DoubleField{3022, 0, D / 2.0}, &R)) return false;
  if (!read_field(dlg, DoubleField{3023, -89, 89}, &a)) return false;
  if (!read_field(dlg, DoubleField{3024, 0, 10000}, &L)) return false;
  c = Cutter{{D, R, L, a}, {D, R, L, a}};
  return true;
}

void fill_cutter(HWND dlg, Cutter& c) {
  show_field(dlg, DoubleField{3021, 0, 0}, c.v[0]);
  show_field(dlg, DoubleField{3022, 0, 0}, c.v[1]);
  show_field(dlg, DoubleField{3023, 0, 0}, c.v[3]);
  show_field(dlg, DoubleField{3024, 0, 0}, c.v[2]);
  SendDlgItemMessageA(dlg, kCutterTeethUpDown, UDM_SETRANGE32, 1, 256);
  show_field(dlg, IntField{kCutterTeeth, 0, 10000}, 1);
}

// Works on a copy because the teeth field is read after the cutter values: if it is refused, c
// must still be unchanged.
bool accept_cutter(HWND dlg, Cutter& c) {
  Cutter read = c;
  int teeth = 0;
  if (!read_cutter(dlg, read) || !read_field(dlg, IntField{kCutterTeeth, 0, 10000}, &teeth)) return false;
  c = read;
  return true;
}

void cutter_command(HWND dlg, int id, Cutter& c) {
  Cutter read = c;
  if (id == kCutterRecheck && read_cutter(dlg, read)) {
    // Only the picture's values are taken over; v changes on OK alone.
    for (int n = 0; n < 4; ++n) c.shown[n] = read.shown[n];
    paint_cutter(dlg, c);
  }
}

// ---- RM_HEIGHTS ----

struct Heights {
  // The table below points into this same object, so a copied Heights would still load and store
  // through the original's members. Pass it by reference.
  double step = 10.0;
  int step_type = 0;
  // Has no initial value: the caller must set all three before fill_heights shows them.
  double h[3];
  ZdpParam table[2] = {{"Sys/Mill/ZLevel/Step", ZDP_DOUBLE, &step}, {"Sys/Mill/ZLevel/nStepType", ZDP_INT, &step_type}};
};

void enable_heights(HWND dlg) {
  // Reads the radio button itself, so the group must be set before this is called, as fill_heights
  // does.
  const bool uniform = IsDlgButtonChecked(dlg, 3380) != BST_CHECKED;
  EnableWindow(GetDlgItem(dlg, 3123), uniform);
  EnableWindow(GetDlgItem(dlg, 3124), uniform);
}

void fill_heights(HWND dlg, Heights& s) {
  show_field(dlg, DoubleField{3121, 0, 0}, s.step);
  for (int n = 0; n < 3; ++n) show_field(dlg, DoubleField{3122 + n, 0, 0}, s.h[n]);
  check_radio_group(dlg, {3379, 3380}, s.step_type);
  enable_heights(dlg);
}

bool accept_heights(HWND dlg, Heights& s) {
  const int type = checked_radio_group(dlg, {3379, 3380});
  // Starts from the current heights so that those not read below are written back unchanged. With
  // type 1 and heights 5, 3, 0, entering 8 gives 8, 3, 0.
  double step = 0, h[3] = {s.h[0], s.h[1], s.h[2]};
  // The lower limit keeps a zero or negative step out.
  if (!read_field(dlg, DoubleField{3121, 1e-06, 1000000.0}, &step)) return false;
  if (!read_field(dlg, DoubleField{3122, -DBL_MAX, DBL_MAX}, &h[0])) return false;
  // Steps along a curve leave the second and third height as they were.
  if (type == 0) {
    if (!read_field(dlg, DoubleField{3124, -DBL_MAX, DBL_MAX}, &h[2])) return false;
    if (!read_field(dlg, DoubleField{3123, -DBL_MAX, DBL_MAX}, &h[1])) return false;
  }
  s.step = step;
  s.step_type = type;
  for (int n = 0; n < 3; ++n) s.h[n] = h[n];
  return true;
}

void heights_command(HWND dlg, int id, Heights&) {
  if (id == 3379 || id == 3380) enable_heights(dlg);
}

// ---- BND_TYPE ----

struct Boundary {
  // Index into the radio buttons 3333, 3335, 3338, so 0 to 2.
  int kind;
  int flag;
  // Non-zero disables the third radio button, 3338.
  int no_third;
};

// The check box 3337 can be changed only while the second kind (1) is chosen; disabling it does
// not clear its check mark.
void enable_boundary(HWND dlg, int kind) { EnableWindow(GetDlgItem(dlg, 3337), kind == 1); }

void fill_boundary(HWND dlg, Boundary& b) {
  check_radio_group(dlg, {3333, 3335, 3338}, b.kind);
  CheckDlgButton(dlg, 3337, b.flag ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dlg, 3338), !b.no_third);
  enable_boundary(dlg, b.kind);
}

// The kind is not read here, as boundary_command has already stored it. The flag is taken whatever
// the kind, even from a disabled check box.
bool accept_boundary(HWND dlg, Boundary& b) {
  b.flag = IsDlgButtonChecked(dlg, 3337) == BST_CHECKED ? 1 : 0;
  return true;
}

// A click on a kind takes it at once.
void boundary_command(HWND dlg, int id, Boundary& b) {
  // Ids outside this list, such as the check box, match nothing and leave the kind as it was.
  const int ids[] = {3333, 3335, 3338};
  for (int n = 0; n < 3; ++n)
    if (id == ids[n]) b.kind = n;
  enable_boundary(dlg, b.kind);
}

// ---- DLGMILUV ----

struct UvWindow {
  double v[4];
  // Both limit arrays belong to the caller and are indexed like v; they are not copied, so they
  // must outlive the dialog.
  const double* lower;
  const double* upper;
};
// The middle two are swapped against the control numbers: v[1] goes to 3034 and v[2] to 3033.
constexpr int kUvFields[4] = {3032, 3034, 3033, 3035};

void fill_uv(HWND dlg, UvWindow& w) {
  for (int n = 0; n < 4; ++n) show_field(dlg, DoubleField{kUvFields[n], 0, 0}, w.v[n]);
}

bool accept_uv(HWND dlg, UvWindow& w) {
  // Values are collected here first, so a refused field leaves the whole window as it was.
  double v[4];
  for (int n = 0; n < 4; ++n)
    if (!read_field(dlg, DoubleField{kUvFields[n], w.lower[n], w.upper[n]}, &v[n])) return false;
  for (int n = 0; n < 4; ++n) w.v[n] = v[n];
  return true;
}

// ---- DLGMILENTR ----

struct Entry {
  // Shown in the controls 3033 to 3036 in the order x, y, safe, top. The UV dialog uses some of
  // the same numbers, but in its own template.
  double v[4];
};

void fill_entry(HWND dlg, Entry& e) {
  for (int n = 0; n < 4; ++n) show_field(dlg, DoubleField{3033 + n, 0, 0}, e.v[n]);
}

bool accept_entry(HWND dlg, Entry& e) {
  double v[4];
  for (int n = 0; n < 4; ++n)
    if (!read_field(dlg, DoubleField{3033 + n, -DBL_MAX, DBL_MAX}, &v[n])) return false;
  for (int n = 0; n < 4; ++n) e.v[n] = v[n];
  return true;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

// Takes and returns the values in the order D, R, L, a. They also seed the picture, which
// therefore starts with the cutter passed in. On Cancel the array is not touched.
int EditReworkCutter(HWND, double values[4]) {
  Cutter c{{values[0], values[1], values[2], values[3]}, {values[0], values[1], values[2], values[3]}};
  if (!run("EDITCUTTER", c, fill_cutter, accept_cutter, cutter_command, paint_cutter)) return 0;
  for (int n = 0; n < 4; ++n) values[n] = c.v[n];
  return 1;
}

int ZLevelHeightsDialog(double* first, double* second, double* third) {
  Heights s;
  s.h[0] = *first;
  s.h[1] = *second;
  s.h[2] = *third;
  // Step and step type come from the stored parameters, the three heights from the caller. This
  // must precede run, which fills the fields from s.
  ZDP_Get(s.table, 2);
  if (!run("RM_HEIGHTS", s, fill_heights, accept_heights, heights_command)) return 0;
  // Reached only after OK, so a cancelled dialog leaves the stored step and type alone.
  ZDP_Set(s.table, 2);
  *first = s.h[0];
  *second = s.h[1];
  *third = s.h[2];
  return 1;
}

// Clicks change the local copy b at once, but the caller's kind and flag are written only after
// OK.
int BoundaryTypeDialog(int* kind, int* flag, int no_third) {
  Boundary b{*kind, *flag, no_third};
  if (!run("BND_TYPE", b, fill_boundary, accept_boundary, boundary_command)) return 0;
  *kind = b.kind;
  *flag = b.flag;
  return 1;
}

int UvWindowDialog(double values[4], const double lower[4], const double upper[4]) {
  UvWindow w{{values[0], values[1], values[2], values[3]}, lower, upper};
  if (!run("DLGMILUV", w, fill_uv, accept_uv)) return 0;
  for (int n = 0; n < 4; ++n) values[n] = w.v[n];
  return 1;
}

int EntryMoveDialog(double* x, double* y, double* safe, double* top) {
  Entry e{{*x, *y, *safe, *top}};
  if (!run("DLGMILENTR", e, fill_entry, accept_entry)) return 0;
  *x = e.v[0];
  *y = e.v[1];
  *safe = e.v[2];
  *top = e.v[3];
  return 1;
}

}  // extern "C"

namespace {

// The strategies of the machining layer find the dialogs by name.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("ZLevelHeightsDialog", reinterpret_cast<void*>(&ZLevelHeightsDialog)),
     ZorRegisterEntry("BoundaryTypeDialog", reinterpret_cast<void*>(&BoundaryTypeDialog)),
     ZorRegisterEntry("UvWindowDialog", reinterpret_cast<void*>(&UvWindowDialog)),
     ZorRegisterEntry("EntryMoveDialog", reinterpret_cast<void*>(&EntryMoveDialog)), true);

}  // namespace
