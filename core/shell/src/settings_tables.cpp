// The dialogs of radios, check boxes and numeric fields over keys of the
// parameter store.
#include "settings_tables.h"

#include <string>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "panel_fields.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "utils/dialog_params.h"
#include "utils/param_store.h"

namespace zor::shell {
namespace {

// The variable starts as the fallback, which is returned whenever the store writes nothing into
// it.
int stored_int(const char* key, int fallback) {
  int v = fallback;
  ZPRM_Get(key, ZPRM_INT, &v);
  return v;
}

double stored_double(const char* key, double fallback) {
  double v = fallback;
  ZPRM_Get(key, ZPRM_DOUBLE, &v);
  return v;
}

// The result is the button's position in the list. With no button checked it is 0, and
// store_settings then saves 0.
int checked_radio(HWND dlg, const RadioSetting& r) {
  for (size_t n = 0; n < r.ids.size(); ++n)
    if (IsDlgButtonChecked(dlg, r.ids[n]) == BST_CHECKED) return static_cast<int>(n);
  return 0;
}

// The radios that belong to one mill type follow the mill type chosen.
void enable_by_mill_type(HWND dlg, const SettingsDialog& d) {
  if (d.radios.empty()) return;
  // The first radio setting of the table is taken as the mill type, so its place in the table
  // matters.
  const int mill_type = checked_radio(dlg, d.radios.front());
  for (const RadioSetting& r : d.radios)
    if (r.enabled_by_mill_type >= 0)
      for (int id : r.ids) EnableWindow(GetDlgItem(dlg, id), r.enabled_by_mill_type == mill_type);
}

void show_settings(HWND dlg, const SettingsDialog& d) {
  for (const RadioSetting& r : d.radios) {
    // A stored value with no button, such as 3 in a group of three, leaves the whole group
    // unchecked.
    const int value = stored_int(r.key, r.fallback);
    for (size_t n = 0; n < r.ids.size(); ++n)
      CheckDlgButton(dlg, r.ids[n], static_cast<int>(n) == value ? BST_CHECKED : BST_UNCHECKED);
  }
  for (const CheckSetting& c : d.checks)
    CheckDlgButton(dlg, c.id, stored_int(c.key, 0) ? BST_CHECKED : BST_UNCHECKED);
  for (const DoubleSetting& f : d.doubles)
    show_field(dlg, DoubleField{f.id, f.min, f.max}, stored_double(f.key, f.fallback));
  enable_by_mill_type(dlg, d);
}

// The fields checked in order, then everything stored (and, for the
// defaults of a dialog that keeps them in the parameter file, written
// there); false (with the range message) when a field is out of its range.
bool store_settings(HWND dlg, const SettingsDialog& d, bool to_file) {
  // All numeric fields are read before anything is stored, so one bad field leaves the parameter
  // store untouched.
  std::vector<double> values;
  for (const DoubleSetting& f : d.doubles) {
    double v = 0.0;
    if (!read_field(dlg, DoubleField{f.id, f.min, f.max}, &v)) return false;
    values.push_back(v);
  }
  std::vector<int> ints;
  for (const RadioSetting& r : d.radios) ints.push_back(checked_radio(dlg, r));
  for (const CheckSetting& c : d.checks) ints.push_back(IsDlgButtonChecked(dlg, c.id) == BST_CHECKED ? 1 : 0);
  // The table holds pointers into values and ints. Both must be complete by now, since a later
  // push_back could move their elements.
  std::vector<ZdpParam> table;
  for (size_t n = 0; n < d.doubles.size(); ++n) table.push_back({d.doubles[n].key, ZDP_DOUBLE, &values[n]});
  for (size_t n = 0; n < d.radios.size(); ++n) table.push_back({d.radios[n].key, ZDP_INT, &ints[n]});
  // The check boxes follow the radios in ints: with two radios, the second check box is ints[3].
  for (size_t n = 0; n < d.checks.size(); ++n)
    table.push_back({d.checks[n].key, ZDP_INT, &ints[d.radios.size() + n]});
  ZDP_Set(table.data(), static_cast<int>(table.size()));
  if (to_file) ZDP_UpdateIni(table.data(), static_cast<int>(table.size()));
  return true;
}

INT_PTR settings_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<const SettingsDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // The description is kept by address only. It stays valid because run_settings does not
      // return before the modal dialog has closed.
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      d = reinterpret_cast<const SettingsDialog*>(lp);
      ZorSetDlgName(dlg, d->name);
      show_settings(dlg, *d);
      return TRUE;
    case WM_COMMAND:
      // Commands that arrive before WM_INITDIALOG find no description yet.
      if (!d) return FALSE;
      if (LOWORD(wp) == IDOK) {
        if (store_settings(dlg, *d, false)) EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if (LOWORD(wp) == d->defaults_button) {
        // The result is not needed: the dialog stays open whether or not the fields were accepted.
        store_settings(dlg, *d, d->defaults_to_file);
        return TRUE;
      }
      if (HIWORD(wp) == BN_CLICKED) enable_by_mill_type(dlg, *d);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

bool run_settings(HWND owner, const SettingsDialog& d) {
  return DialogBoxParamA(GetResInstance(), d.name, owner, settings_proc, reinterpret_cast<LPARAM>(&d)) == IDOK;
}

}  // namespace zor::shell
