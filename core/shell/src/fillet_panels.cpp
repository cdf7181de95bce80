/*
 * Runs four fillet panels, with one or two radii for bounds and for surfaces, and moves their
 * values between the parameter store, the session and the dialog windows. Open loads the session
 * values from the store and then shows the window, whose procedure fills the fields from them.
 * Read checks the fields, keeps the good values and hands them to the caller, while the Save
 * button passes them on to the ini file. Close shuts the window and puts the kept values back in
 * the store, so a Read belongs between Open and Close.
 */
#include "shell/fillet_panels.h"

#include "panel_fields.h"
#include "platform/dialog.h"
#include "utils/dialog_fields.h"
#include "utils/dialog_params.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kR1 = 3402, kR2 = 3403, kD = 3404;
constexpr int kMakeCurves = 3405, kTrimBase = 3397, kExtend = 3398, kTrimExt = 3399;
constexpr int kSave = 3406;
constexpr double kRadiusMin = 1e-5, kRadiusMax = 10000.0;

// Also the only radius of the one-radius panels, which use control kR1 for it.
const DoubleField kRadius1{kR1, kRadiusMin, kRadiusMax};
const DoubleField kRadius2{kR2, kRadiusMin, kRadiusMax};
const DoubleField kDistance{kD, 0.0, 1.0};

// The values of the four panels, as the parameter store keeps them.
struct FilletValues {
  double rr_r1 = 10.0, rr_r2 = 20.0, rr_d = 0.0;
  double srr_r1 = 10.0, srr_r2 = 20.0, srr_d = 0.0;
  // One value behind the check box of both surface panels, so a Read or Save in either replaces it
  // for both. A window already open keeps its own check mark.
  int srf_make_curves = 1;
  double r_r = 10.0;
  int r_extend = 1;
  double sr_r = 10.0;
  int sr_trim_base = 1, sr_extend = 1, sr_trim_ext = 1;
};

// One object for each session. The key lists hold pointers into it, so they are built anew for
// each call and not kept.
FilletValues& V() { return zor::model::session().state<FilletValues>(); }

// Both surface panels share "MakeCrvs" under "Sys/Surfaces/Fillet/".
std::vector<ZdpParam> keys_rr() {
  return {{"Sys/Bounds/FilletRr/R1", ZDP_DOUBLE, &V().rr_r1},
          {"Sys/Bounds/FilletRr/R2", ZDP_DOUBLE, &V().rr_r2},
          {"Sys/Bounds/FilletRr/D", ZDP_DOUBLE, &V().rr_d}};
}
std::vector<ZdpParam> keys_srr() {
  return {{"Sys/Surfaces/Fillet/R1", ZDP_DOUBLE, &V().srr_r1},
          {"Sys/Surfaces/Fillet/R2", ZDP_DOUBLE, &V().srr_r2},
          {"Sys/Surfaces/Fillet/D", ZDP_DOUBLE, &V().srr_d},
          {"Sys/Surfaces/Fillet/MakeCrvs", ZDP_INT, &V().srf_make_curves}};
}
std::vector<ZdpParam> keys_r() {
  return {{"Sys/Bounds/FilletR/R", ZDP_DOUBLE, &V().r_r}, {"Sys/Bounds/FilletR/Extend", ZDP_INT, &V().r_extend}};
}
std::vector<ZdpParam> keys_sr() {
  return {{"Sys/Surfaces/Fillet/R", ZDP_DOUBLE, &V().sr_r},
          {"Sys/Surfaces/Fillet/MakeCrvs", ZDP_INT, &V().srf_make_curves},
          {"Sys/Surfaces/Fillet/TrimBase", ZDP_INT, &V().sr_trim_base},
          {"Sys/Surfaces/Fillet/Extend", ZDP_INT, &V().sr_extend},
          {"Sys/Surfaces/Fillet/TrimExt", ZDP_INT, &V().sr_trim_ext}};
}

// Fills V() through the pointers in the list, although the list itself is const.
void get(const std::vector<ZdpParam>& k) { ZDP_Get(k.data(), static_cast<int>(k.size())); }
void set(const std::vector<ZdpParam>& k) { ZDP_Set(k.data(), static_cast<int>(k.size())); }
void save(const std::vector<ZdpParam>& k) { ZDP_UpdateIni(k.data(), static_cast<int>(k.size())); }

// Handed to panel_message to check a single control. The number read is dropped, so V() stays as
// it was until a Read or Save.
void check_field(HWND dlg, int id) {
  double v = 0;
  if (id == kR1) read_field(dlg, kRadius1, &v);
  if (id == kR2) read_field(dlg, kRadius2, &v);
  if (id == kD) read_field(dlg, kDistance, &v);
}

// ---- The reads: every field checked, stored only when all are good ----

bool read_rr(HWND dlg, double* r1, double* r2, double* d) {
  // Locals hold the numbers until all three pass. With radii 5 and 8 but a distance of 2, outside
  // 0 to 1, the stored 10, 20 and 0 all stay. The first bad field ends the check, so later ones
  // are not looked at.
  double a = 0, b = 0, c = 0;
  if (!dlg || !read_field(dlg, kRadius1, &a) || !read_field(dlg, kRadius2, &b) || !read_field(dlg, kDistance, &c)) return false;
  *r1 = a, *r2 = b, *d = c;
  return true;
}

bool read_r(HWND dlg, double* r) {
  double a = 0;
  if (!dlg || !read_field(dlg, kRadius1, &a)) return false;
  *r = a;
  return true;
}

// A box in the indeterminate state reports 2, which also becomes 1, so the stored flags are 0 or
// 1.
int checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) ? 1 : 0; }

// Declared ahead because FilletPanels names these procedures and they in turn call panels().
INT_PTR rr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
INT_PTR srr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
INT_PTR r_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);
INT_PTR sr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM);

// The four panels of the run: their windows and places.
struct FilletPanels {
  Panel rr{{"SET_BNDRR", nullptr, -1, rr_proc, nullptr}, {}};
  Panel srr{{"SET_SRFRR", nullptr, -1, srr_proc, nullptr}, {}};
  Panel r{{"SET_BNDR", nullptr, -1, r_proc, nullptr}, {}};
  Panel sr{{"SET_SRFR", nullptr, -1, sr_proc, nullptr}, {}};
};
FilletPanels& panels() { return zor::model::session().state<FilletPanels>(); }

INT_PTR rr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  // The shared panel handling sees each message first, and what it takes does not reach the code
  // below.
  if (panel_message(panels().rr, dlg, msg, wp, check_field)) return TRUE;
  FilletValues& v = V();
  if (msg == WM_INITDIALOG) {
    show_field(dlg, kRadius1, v.rr_r1);
    show_field(dlg, kRadius2, v.rr_r2);
    show_field(dlg, kDistance, v.rr_d);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kSave) {
    // A bad field leaves both the values and the ini file alone, yet the command still counts as
    // handled.
    if (read_rr(dlg, &v.rr_r1, &v.rr_r2, &v.rr_d)) save(keys_rr());
    return TRUE;
  }
  return FALSE;
}

INT_PTR srr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(panels().srr, dlg, msg, wp, check_field)) return TRUE;
  FilletValues& v = V();
  if (msg == WM_INITDIALOG) {
    show_field(dlg, kRadius1, v.srr_r1);
    show_field(dlg, kRadius2, v.srr_r2);
    show_field(dlg, kDistance, v.srr_d);
    CheckDlgButton(dlg, kMakeCurves, v.srf_make_curves ? 1 : 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kSave) {
    if (read_rr(dlg, &v.srr_r1, &v.srr_r2, &v.srr_d)) {
      // Taken only after the number fields pass, so a failed Save changes nothing in V().
      v.srf_make_curves = checked(dlg, kMakeCurves);
      save(keys_srr());
    }
    return TRUE;
  }
  return FALSE;
}

INT_PTR r_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(panels().r, dlg, msg, wp, check_field)) return TRUE;
  FilletValues& v = V();
  if (msg == WM_INITDIALOG) {
    show_field(dlg, kRadius1, v.r_r);
    CheckDlgButton(dlg, kExtend, v.r_extend ? 1 : 0);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == kSave) {
    if (read_r(dlg, &v.r_r)) {
      v.r_extend = checked(dlg, kExtend);
      save(keys_r());
    }
    return TRUE;
  }
  return FALSE;
}

INT_PTR sr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (panel_message(panels().sr, dlg, msg, wp, check_field)) return TRUE;
  FilletValues& v = V();
  if (msg == WM_INITDIALOG) {
    show_field(dlg, kRadius1, v.sr_r);
    CheckDlgButton(dlg, kMakeCurves, v.srf_make_curves ? 1 : 0);
    CheckDlgButton(dlg, kTrimBase, v.sr_trim_base ? 1 : 0);
    CheckDlgButton(dlg, kExtend, v.sr_extend ? 1 : 0);
    CheckDlgButton(dlg, kTrimExt, v.sr_trim_ext ? 1 : 0);
    EnableWindow(GetDlgItem(dlg, kTrimExt), v.sr_extend);
    return TRUE;
  }
  if (msg != WM_COMMAND) return FALSE;
  if (LOWORD(wp) == kExtend) {
    // Stored on the click itself, because kTrimExt is enabled by it at once. Save therefore does
    // not read this box again.
    v.sr_extend = checked(dlg, kExtend);
    // Disabling the box keeps its check mark, so trim_ext can still be 1 while extend is 0.
    EnableWindow(GetDlgItem(dlg, kTrimExt), v.sr_extend);
    return TRUE;
  }
  if (LOWORD(wp) == kSave) {
    if (read_r(dlg, &v.sr_r)) {
      v.srf_make_curves = checked(dlg, kMakeCurves);
      v.sr_trim_base = checked(dlg, kTrimBase);
      v.sr_trim_ext = checked(dlg, kTrimExt);
      save(keys_sr());
    }
    return TRUE;
  }
  return FALSE;
}


}  // namespace

// Assigns the defaults in place. Neither the store nor an open window is touched, and the next
// Open loads from the store over them.
void reset_fillet_panels() { V() = FilletValues{}; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

void FilletRrPanelOpen() {
  get(keys_rr());
  // The load has to come first: the procedure fills the fields from V() when the window is
  // created, and would otherwise show the earlier numbers.
  panels().rr.open();
}

int FilletRrPanelRead(double* r1, double* r2, double* d) {
  FilletValues& v = V();
  // A null window or a bad field gives 0 and leaves the caller's variables unwritten.
  if (!read_rr(panels().rr.window(), &v.rr_r1, &v.rr_r2, &v.rr_d)) return 0;
  *r1 = v.rr_r1, *r2 = v.rr_r2, *d = v.rr_d;
  return 1;
}

// The window is not read here, so edits made since the last good Read or Save are lost.
void FilletRrPanelClose() {
  panels().rr.close();
  set(keys_rr());
}

void SrfFilletRrPanelOpen() {
  get(keys_srr());
  panels().srr.open();
}

int SrfFilletRrPanelRead(double* r1, double* r2, double* d, int* make_curves) {
  FilletValues& v = V();
  HWND dlg = panels().srr.window();
  if (!read_rr(dlg, &v.srr_r1, &v.srr_r2, &v.srr_d)) return 0;
  v.srf_make_curves = checked(dlg, kMakeCurves);
  *r1 = v.srr_r1, *r2 = v.srr_r2, *d = v.srr_d, *make_curves = v.srf_make_curves;
  return 1;
}

// The shared MakeCrvs key goes back too, so the one-radius surface panel starts from it when next
// opened.
void SrfFilletRrPanelClose() {
  panels().srr.close();
  set(keys_srr());
}

void FilletRPanelOpen() {
  get(keys_r());
  panels().r.open();
}

int FilletRPanelRead(double* r, int* extend) {
  FilletValues& v = V();
  HWND dlg = panels().r.window();
  if (!read_r(dlg, &v.r_r)) return 0;
  // Goes to V() as well as to the caller, so that Close can put it in the store.
  v.r_extend = checked(dlg, kExtend);
  *r = v.r_r, *extend = v.r_extend;
  return 1;
}

void FilletRPanelClose() {
  panels().r.close();
  set(keys_r());
}

void SrfFilletRPanelOpen() {
  get(keys_sr());
  panels().sr.open();
}

int SrfFilletRPanelRead(double* r, int* make_curves, int* trim_base, int* extend, int* trim_extension) {
  FilletValues& v = V();
  HWND dlg = panels().sr.window();
  if (!read_r(dlg, &v.sr_r)) return 0;
  v.srf_make_curves = checked(dlg, kMakeCurves);
  v.sr_trim_base = checked(dlg, kTrimBase);
  v.sr_extend = checked(dlg, kExtend);
  v.sr_trim_ext = checked(dlg, kTrimExt);
  *r = v.sr_r, *make_curves = v.srf_make_curves, *trim_base = v.sr_trim_base, *extend = v.sr_extend,
  *trim_extension = v.sr_trim_ext;
  return 1;
}

// Also stores an Extend click that no Read or Save followed, since sr_proc has already put it in
// V().
void SrfFilletRPanelClose() {
  panels().sr.close();
  set(keys_sr());
}

}  // extern "C"
