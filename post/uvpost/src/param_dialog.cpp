// The shared dialog procedure of the technology and operation dialogs.
#include "param_dialog.h"

#include <cstring>

#include "base/resources.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "shell/context_help.h"
#include "utils/dialog_fields.h"

namespace uvpost {

ParamField feed_field(int id, double* v) { return ParamField{id, FieldKind::Feed, v}; }
ParamField real_field(int id, double* v) { return ParamField{id, FieldKind::Real, v}; }
// The nullptr fills the slot of the int pointer, which stands between the real pointer and the
// limits in ParamField.
ParamField real_range(int id, double* v, double min, double max) {
  return ParamField{id, FieldKind::RealRange, v, nullptr, min, max};
}
ParamField optional_field(int id, double* v) { return ParamField{id, FieldKind::OptionalReal, v}; }
ParamField int_field(int id, int* v) { return ParamField{id, FieldKind::Int, nullptr, v}; }
// The limits travel as doubles because ParamField has one pair for both kinds. A double holds each
// 32-bit int exactly, so the casts back in read_field give the same limits.
ParamField int_range(int id, int* v, int min, int max) {
  return ParamField{id, FieldKind::IntRange, nullptr, v, static_cast<double>(min), static_cast<double>(max)};
}
// The size counts the terminating NUL: a buffer of 64 bytes takes at most 63 characters. The
// buffer has to outlive the dialog, since the field keeps only the pointer.
ParamField text_field(int id, char* buffer, int size) {
  ParamField f{id, FieldKind::Text};
  f.text = buffer, f.text_size = size;
  return f;
}
ParamField check_field(int id, int* v) { return ParamField{id, FieldKind::Check, nullptr, v}; }

void enable_items(HWND dlg, std::initializer_list<int> ids, bool on) {
  for (int id : ids) EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE);
}

namespace {

// Which pointer is followed depends on the kind, so a field must be built with the pointer that
// suits it: real, whole or text.
void show_field(HWND dlg, const ParamField& f) {
  switch (f.kind) {
    case FieldKind::Feed: SetDlgItemFeed(dlg, f.id, *f.real); break;
    case FieldKind::Real:
    case FieldKind::RealRange: SetDlgItemDoubleText(dlg, f.id, *f.real); break;
    case FieldKind::OptionalReal: SetDlgItemDoubleOrDash(dlg, f.id, *f.real); break;
    case FieldKind::Int:
    case FieldKind::IntRange: SetDlgItemIntText(dlg, f.id, *f.whole); break;
    case FieldKind::Text: SetDlgItemTextA(dlg, f.id, f.text); break;
    case FieldKind::Check: CheckDlgButton(dlg, f.id, *f.whole ? BST_CHECKED : BST_UNCHECKED); break;
  }
}

// The value goes straight into the variable behind the field. Text and Check have nothing to
// refuse and return true.
bool read_field(HWND dlg, const ParamField& f) {
  switch (f.kind) {
    case FieldKind::Feed: return GetDlgItemFeed(dlg, f.id, f.real) != 0;
    case FieldKind::Real: return GetDlgItemDoubleExpr(dlg, f.id, f.real) != 0;
    case FieldKind::RealRange: return GetDlgItemDoubleRange(dlg, f.id, f.real, f.min, f.max) != 0;
    case FieldKind::OptionalReal: return GetDlgItemDoubleOrDash(dlg, f.id, f.real) != 0;
    case FieldKind::Int: return GetDlgItemIntExpr(dlg, f.id, f.whole) != 0;
    case FieldKind::IntRange:
      return GetDlgItemIntRange(dlg, f.id, f.whole, static_cast<int>(f.min), static_cast<int>(f.max)) != 0;
    case FieldKind::Text: GetDlgItemTextA(dlg, f.id, f.text, f.text_size); return true;
    case FieldKind::Check: *f.whole = IsDlgButtonChecked(dlg, f.id) == BST_CHECKED; return true;
  }
  // Each enumerator returns above; this serves only a kind outside the enumeration.
  return true;
}

void apply_enabling(HWND dlg, const ParamDialog& d) {
  if (d.enable) d.enable(dlg);
}

// A click on a radio button of a group or on a check box of the fields.
bool store_click(HWND dlg, const ParamDialog& d, int id) {
  // The position in ids is the stored value: with ids {501, 502, 503}, a click on 502 stores 1.
  // Groups are searched before the check boxes.
  for (const RadioGroup& g : d.groups) {
    for (size_t k = 0; k < g.ids.size(); ++k) {
      if (g.ids[k] != id) continue;
      *g.value = static_cast<int>(k);
      CheckRadioGroup(dlg, g.ids.data(), static_cast<int>(g.ids.size()), *g.value);
      apply_enabling(dlg, d);
      return true;
    }
  }
  for (const ParamField& f : d.fields) {
    if (f.kind == FieldKind::Check && f.id == id) {
      *f.whole = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
      apply_enabling(dlg, d);
      return true;
    }
  }
  return false;
}

// Carries the description from RunParamDialog to WM_INITDIALOG, because the call to ZorDialogBox
// passes no creation parameter.
thread_local ParamDialog* g_opening = nullptr;

INT_PTR param_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer. Windows sends some messages, such as
  // WM_SETFONT, before that, hence the null checks below.
  auto* d = reinterpret_cast<ParamDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      d = g_opening;
      // Stored before anything else is done, as the calls below can send messages that come back
      // to this procedure.
      SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      if (d->place) d->place->restore(dlg);
      if (d->framework) ZorSetDlgName(dlg, d->name);
      for (const ParamField& f : d->fields) show_field(dlg, f);
      for (const RadioGroup& g : d->groups)
        CheckRadioGroup(dlg, g.ids.data(), static_cast<int>(g.ids.size()), *g.value);
      if (d->init) d->init(dlg);
      // Comes after init, so the enabling rules see the values and controls as init left them.
      apply_enabling(dlg, *d);
      return TRUE;
    case WM_DESTROY:
      if (d && d->place) d->place->keep(dlg);
      return FALSE;
    case WM_HELP:
      if (d && d->framework) return ShowDialogHelpCore(reinterpret_cast<const HELPINFO*>(lp));
      return FALSE;
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wp);
      // OK and Cancel come first, then the dialog's own command, then the stored clicks. A command
      // that returns true for a check box or radio button therefore keeps store_click from
      // running.
      if (EndOnOkCancel(dlg, id, [&] { return read_fields(dlg, *d); })) return TRUE;
      if (d->command && d->command(dlg, id)) return TRUE;
      return store_click(dlg, *d, id) ? TRUE : FALSE;
    }
  }
  return FALSE;
}

}  // namespace

// Fields before the refused one have already been written to their variables, so a false result
// can leave the set partly updated. The caller must use the values only after the dialog was
// accepted.
bool read_fields(HWND dlg, const ParamDialog& d) {
  for (const ParamField& f : d.fields)
    if (!read_field(dlg, f)) return false;
  return true;
}

int RunParamDialog(HWND owner, ParamDialog& d, bool core) {
  // A command may open another dialog from inside this one. Each opening restores the previous
  // pointer, and a running dialog no longer needs it because it has its own in DWLP_USER.
  ParamDialog* outer = g_opening;
  g_opening = &d;
  HINSTANCE res = core ? GetResInstance() : GetResInstance2D();
  const INT_PTR r = d.framework ? ZorDialogBox(res, d.name, owner, param_proc)
                                : DialogBoxParamA(res, d.name, owner, param_proc, 0);
  g_opening = outer;
  // A dialog that cannot be shown is a cancel.
  return r < 0 ? 0 : static_cast<int>(r);
}

}  // namespace uvpost
