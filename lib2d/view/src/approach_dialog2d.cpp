// The dialog "PDOTH": the kind and sizes of a lead-in or lead-out element.
#include "lib2d/approach_dialog2d.h"

#include "lib2d/core_link.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "base/dialog_framework.h"
#include "base/resources.h"
#include "utils/dialog_fields.h"

namespace {

// Upper limit for a, b and r alike; in practice only the lower limit 0 restricts what can be
// typed.
constexpr double kFar = 3.4028234663852886e38;
// The kind buttons in kind order. The field ids 1143 to 1147 lie between them, so a kind has to be
// looked up by position and can't be had by subtracting from the id.
constexpr int kKinds[7] = {1139, 1140, 1141, 1142, 1148, 1149, 1150};
constexpr int kFirst = 1143, kSecond = 1144, kRadius = 1145, kAngle = 1146, kBoth = 1147;

struct ApproachDialogState {
  ApproachValues2D values;
  zor::shell::DialogPlace place;
};
// Built on first use and kept until the program ends, so the window place outlasts one opening.
// The dialog procedure and ApproachDialog work on this same object.
ApproachDialogState& S() {
  static ApproachDialogState s;
  return s;
}

// Which of A, B, R, D and the both-leads box each kind uses; the others
// keep their values and are still handed back.
void enable_for_kind(HWND dlg, int kind) {
  // One row for each kind, with columns in the order of ids below. Kind 1, for example, enables A,
  // B and the both-leads box and greys R and D.
  static const bool kUses[7][5] = {
      {true, false, false, false, false}, {true, true, false, false, true}, {true, false, true, true, true},
      {true, false, true, true, true},    {false, false, false, true, true}, {true, false, true, false, true},
      {true, false, false, true, true}};
  const int ids[5] = {kFirst, kSecond, kRadius, kAngle, kBoth};
  // A kind outside 0 to 6 falls back to row 0, which keeps the table index in bounds.
  const int k = kind >= 0 && kind < 7 ? kind : 0;
  for (int i = 0; i < 5; ++i) EnableWindow(GetDlgItem(dlg, ids[i]), kUses[k][i]);
}

// Stops at the first field that is refused, with the earlier ones already stored in v, so the
// caller has to pass a copy. Greyed fields are read as well.
bool read_fields(HWND dlg, ApproachValues2D* v) {
  if (!GetDlgItemDoubleRange(dlg, kFirst, &v->a, 0, kFar)) return false;
  if (!GetDlgItemDoubleRange(dlg, kSecond, &v->b, 0, kFar)) return false;
  if (!GetDlgItemDoubleRange(dlg, kRadius, &v->r, 0, kFar)) return false;
  if (!GetDlgItemDoubleRange(dlg, kAngle, &v->d, -360, 360)) return false;
  v->both = IsDlgButtonChecked(dlg, kBoth) == 1 ? 1 : 0;
  return true;
}

INT_PTR approach_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  ApproachDialogState& s = S();
  (void)lp;
  switch (msg) {
    case WM_INITDIALOG:
      s.place.restore(dlg);
      SetDlgItemDoubleText(dlg, kFirst, s.values.a);
      SetDlgItemDoubleText(dlg, kSecond, s.values.b);
      SetDlgItemDoubleText(dlg, kRadius, s.values.r);
      SetDlgItemDoubleText(dlg, kAngle, s.values.d);
      CheckRadioGroup(dlg, kKinds, 7, s.values.kind);
      CheckDlgButton(dlg, kBoth, s.values.both ? 1 : 0);
      enable_for_kind(dlg, s.values.kind);
      return TRUE;
    case WM_DESTROY: s.place.keep(dlg); return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      // A click stores the new kind in the shared state at once, before OK, so the copy made under
      // IDOK already carries it.
      if (SetRadioGroupValue(dlg, id, kKinds, 7, &s.values.kind)) {
        enable_for_kind(dlg, s.values.kind);
        return TRUE;
      }
      if (id == IDOK) {
        // Fields go into a copy first: if one is refused, the stored values stay whole and the
        // dialog stays open.
        ApproachValues2D v = s.values;
        if (read_fields(dlg, &v)) {
          s.values = v;
          EndDialog(dlg, IDOK);
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

ApproachValues2D& approach_values2d() { return S().values; }

// All six pointers are read without a check and must be valid. They are written only after OK,
// which returns 1; any other ending returns 0.
int ApproachDialog(double* a, double* b, double* r, double* d, int* kind, int* both) {
  ApproachValues2D& v = S().values;
  v.a = *a, v.b = *b, v.r = *r, v.d = *d, v.kind = *kind, v.both = *both;
  if (DialogBoxParam(GetResInstance2D(), "PDOTH", GethWndGW(), approach_proc, 0) != IDOK) return 0;
  *a = v.a, *b = v.b, *r = v.r, *d = v.d, *kind = v.kind, *both = v.both;
  return 1;
}
