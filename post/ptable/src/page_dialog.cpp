// The editor's dialog procedure for its pages.
#include "page_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/dialog_framework.h"
#include "base/messages.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "platform/resources.h"
#include "platform/window.h"
#include "ptable/table_post_script.h"
#include "shell/context_help.h"
#include "utils/dialog_fields.h"

namespace ptable {
namespace {

// Interprets a Page as a working dialog: fill() shows the settings in the controls, and accept()
// reads the controls into a copy that replaces the settings only as a whole. Radio choices and
// at-once boxes bypass that copy and go straight to the settings. RunEditorDialog() passes a
// context through a thread-local slot, which the dialog procedure picks up by calling
// editor_dialog_opened() in WM_INITDIALOG. The small builders at the end produce the field and
// group descriptions that this code works on.
constexpr int kUnwritableTextError = 1608;

PageField field(int id, PageFieldKind kind) {
  PageField f;
  f.id = id;
  f.kind = kind;
  return f;
}

// The screen places the editor's dialogs keep while the library is loaded.
std::map<std::string, zor::shell::DialogPlace>& places() {
  static std::map<std::string, zor::shell::DialogPlace> kept;
  return kept;
}

// The context of the dialog being opened on this thread. DLGPROC has no room for one, so it waits
// here until WM_INITDIALOG.
thread_local void* g_opening = nullptr;

std::string field_text(HWND dlg, int id) {
  std::string buf(4096, '\0');
  GetDlgItemTextA(dlg, id, buf.data(), static_cast<int>(buf.size()));
  // Cuts the zero filling off; without it the string would stay 4096 bytes long.
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

void refuse(HWND dlg, int id, int message, const std::string& arg) {
  zor_error_message_wnd(dlg, message, arg.c_str());
  SetFocus(GetDlgItem(dlg, id));
}

void show(HWND dlg, const PageField& f, TablePostSettings& s) {
  switch (f.kind) {
    case PageFieldKind::Text: SetDlgItemTextA(dlg, f.id, f.text(s).c_str()); break;
    case PageFieldKind::Int: SetDlgItemIntText(dlg, f.id, f.whole(s)); break;
    case PageFieldKind::Real: show_real(dlg, f.id, f.real(s)); break;
    // Any value other than f.on shows as clear, so a setting need not hold exactly f.off.
    case PageFieldKind::Check: CheckDlgButton(dlg, f.id, f.whole(s) == f.on ? BST_CHECKED : BST_UNCHECKED); break;
  }
}

// A real in its range; outside it the limit goes into the field (with
// every digit, so that accepting again takes it) and 766 or 767 is shown.
bool read_real(HWND dlg, const PageField& f, double* out) {
  double v = 0;
  if (!GetDlgItemDoubleExpr(dlg, f.id, &v)) return false;
  if (v >= f.min && v <= f.max) {
    *out = v;
    return true;
  }
  // For a range of 0 to 10, an entry of -5 puts 0 into the field with message 766, and 12 puts 10
  // there with 767. The value is not stored even so: the user has to accept again.
  const double limit = v < f.min ? f.min : f.max;
  show_real(dlg, f.id, limit);
  refuse(dlg, f.id, v < f.min ? 766 : 767, script_real(limit));
  return false;
}

// One field into the copy; false (the message shown, the focus on the
// field) when it is refused.
bool read(HWND dlg, const PageField& f, TablePostSettings& copy) {
  switch (f.kind) {
    case PageFieldKind::Text: {
      // Cut before the quote check, so a quote beyond f.chars is dropped and does not refuse the
      // field.
      std::string t = cut_to_chars(field_text(dlg, f.id), f.chars);
      // The script writes every text between double quotes.
      if (t.find('"') != std::string::npos) {
        refuse(dlg, f.id, kUnwritableTextError, t);
        return false;
      }
      f.text(copy) = std::move(t);
      return true;
    }
    case PageFieldKind::Int: {
      int v = 0;
      // The limits are kept as doubles but came from ints in int_field(), so the casts give them
      // back exactly.
      if (!GetDlgItemIntRange(dlg, f.id, &v, static_cast<int>(f.min), static_cast<int>(f.max))) return false;
      f.whole(copy) = v;
      return true;
    }
    case PageFieldKind::Real: return read_real(dlg, f, &f.real(copy));
    case PageFieldKind::Check:
      // Only BST_CHECKED counts as on; any other state stores f.off.
      f.whole(copy) = IsDlgButtonChecked(dlg, f.id) == BST_CHECKED ? f.on : f.off;
      return true;
  }
  return true;
}

struct OpenPage {
  const Page* page;
};

void apply_enabling(HWND dlg, const Page& p) {
  if (p.enable) p.enable(dlg, table_post_settings());
}

void store_at_once(HWND dlg, const Page& p) {
  TablePostSettings& s = table_post_settings();
  // Reads straight into the settings, without a copy. That suits check boxes, whose reading cannot
  // be refused; a field that can fail would be stored beside others that were not.
  for (const PageField& f : p.fields)
    if (f.at_once) read(dlg, f, s);
  // Has to follow the loop, because the rules look at the values just stored.
  apply_enabling(dlg, p);
}

// A click on a radio button: the choice is the settings' at once.
bool radio_click(HWND dlg, const Page& p, int id) {
  for (const PageRadio& g : p.groups) {
    for (size_t k = 0; k < g.ids.size(); ++k) {
      if (g.ids[k] != id) continue;
      int index = 0;
      SetRadioGroupValue(dlg, id, g.ids.data(), static_cast<int>(g.ids.size()), &index);
      // The index of the button selects the value, so ids and values must be equally long. With
      // ids 1311, 1312 and values 1, 2, a click on 1312 gives index 1 and stores 2.
      g.value(table_post_settings()) = g.values[static_cast<size_t>(index)];
      return true;
    }
  }
  return false;
}

void fill(HWND dlg, const Page& p) {
  TablePostSettings& s = table_post_settings();
  for (const PageField& f : p.fields) show(dlg, f, s);
  for (const PageRadio& g : p.groups) {
    // A value no button stands for (read from a script) checks none.
    int index = -1;
    for (size_t k = 0; k < g.values.size(); ++k)
      if (g.values[k] == g.value(s)) index = static_cast<int>(k);
    for (size_t k = 0; k < g.ids.size(); ++k)
      CheckDlgButton(dlg, g.ids[k], static_cast<int>(k) == index ? BST_CHECKED : BST_UNCHECKED);
  }
  apply_enabling(dlg, p);
}

bool accept(HWND dlg, const Page& p) {
  // Starts from the current settings, so members this page does not show, and choices already
  // stored by clicks, are carried over. When a field is refused the copy is dropped together with
  // the fields read before it.
  TablePostSettings copy = table_post_settings();
  for (const PageField& f : p.fields)
    if (!read(dlg, f, copy)) return false;
  table_post_settings() = std::move(copy);
  return true;
}

INT_PTR page_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* page = static_cast<const Page*>(reinterpret_cast<void*>(GetWindowLongPtrA(dlg, DWLP_USER)));
  switch (msg) {
    case WM_INITDIALOG:
      page = static_cast<const Page*>(editor_dialog_opened(dlg));
      // Kept with the window for its later messages, as the opening slot is meant only for
      // WM_INITDIALOG.
      SetWindowLongPtrA(dlg, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
      fill(dlg, *page);
      return TRUE;
    case WM_DESTROY:
      editor_dialog_closing(dlg);
      return FALSE;
    case WM_HELP: return ShowDialogHelpCore(reinterpret_cast<const HELPINFO*>(lp));
    case WM_COMMAND: {
      // Commands can arrive before WM_INITDIALOG has set the page; there is nothing to store them
      // in yet.
      if (!page) return FALSE;
      const int id = LOWORD(wp);
      if (EndOnOkCancel(dlg, id, [&] { return accept(dlg, *page); })) return TRUE;
      const bool radio = radio_click(dlg, *page, id);
      // The radio choice is already in the settings here, so an enabling rule run from this call
      // sees it.
      if (radio || !page->at_once_on_radio_only) store_at_once(dlg, *page);
      return radio ? TRUE : FALSE;
    }
  }
  return FALSE;
}

}  // namespace

PageField text_field(int id, std::string S::*m, int chars) {
  return text_field(id, [m](S& s) -> std::string& { return s.*m; }, chars);
}
PageField text_field(int id, std::function<std::string&(S&)> m, int chars) {
  PageField f = field(id, PageFieldKind::Text);
  f.text = std::move(m);
  f.chars = chars;
  return f;
}
PageField int_field(int id, int S::*m, int min, int max) {
  PageField f = field(id, PageFieldKind::Int);
  f.whole = [m](S& s) -> int& { return s.*m; };
  f.min = min, f.max = max;
  return f;
}
PageField real_field(int id, double S::*m, double min, double max) {
  PageField f = field(id, PageFieldKind::Real);
  f.real = [m](S& s) -> double& { return s.*m; };
  f.min = min, f.max = max;
  return f;
}
PageField check_field(int id, int S::*m, int on, int off) {
  return check_field(id, [m](S& s) -> int& { return s.*m; }, on, off);
}
PageField check_field(int id, std::function<int&(S&)> m, int on, int off) {
  PageField f = field(id, PageFieldKind::Check);
  f.whole = std::move(m);
  f.on = on, f.off = off;
  return f;
}
PageField at_once(PageField f) {
  // Works on its by-value copy, so it can be wrapped around any builder's result inside a field
  // list.
  f.at_once = true;
  return f;
}

PageRadio radio(std::vector<int> ids, std::vector<int> values, int S::*m) {
  return radio(std::move(ids), std::move(values), [m](S& s) -> int& { return s.*m; });
}
PageRadio radio(std::vector<int> ids, std::vector<int> values, std::function<int&(S&)> m) {
  return PageRadio{std::move(ids), std::move(values), std::move(m)};
}

void show_real(HWND dlg, int id, double v) { SetDlgItemTextA(dlg, id, script_real(v).c_str()); }

HINSTANCE ptable_resources() { return plat::res::instance("ptableres"); }

INT_PTR RunEditorDialog(HWND owner, const char* name, DLGPROC proc, void* context, HINSTANCE resources) {
  // Dialogs nest: a page runs while the main dialog is still open. Putting the outer context back
  // keeps the slot right for whatever the outer dialog opens next.
  void* outer = g_opening;
  g_opening = context;
  const INT_PTR r = ZorDialogBox(resources ? resources : ptable_resources(), name, owner, proc);
  g_opening = outer;
  return r;
}

void* editor_dialog_opened(HWND dlg) {
  // Places are keyed by template name, so each template keeps its own; the first opening creates
  // the entry.
  places()[plat::dialog_template_name(dlg)].restore(dlg);
  return g_opening;
}

// Called while the window still exists, in WM_DESTROY, since its place could not be asked for
// afterwards.
void editor_dialog_closing(HWND dlg) { places()[plat::dialog_template_name(dlg)].keep(dlg); }

int RunPage(HWND owner, const Page& page) {
  // The cast only fits the page through the void pointer; page_proc() turns it back into a pointer
  // to const.
  const INT_PTR r = RunEditorDialog(owner, page.name, page_proc, const_cast<Page*>(&page));
  // Cancel and a dialog that could not be shown both come out as 0.
  return r == 1 ? 1 : 0;
}

}  // namespace ptable
