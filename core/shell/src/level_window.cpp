// The level dialogs ("LEVELS", "LEVELGET") as windows a person uses on the
// screen: the list view shows the dialog's rows, and the person's clicks,
// double clicks and buttons go to the level dialog, which the window shows
// again after each. Headless (or while a script still answers) the UI
// driver answers the dialog as before.
#include "shell/level_window.h"

#include <string>

#include "base/dialog_framework.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "model/level_dialog.h"
#include "model/model_services.h"
#include "model/session.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/screen.h"
#include "platform/ui_driver.h"

namespace zor::shell {
namespace {

using zor::model::LevelDialog;

constexpr int kColumnTitles = 400;
constexpr int kColumnWidths[5] = {44, 36, 28, 60, 160};

struct Window {
  LevelDialog* dialog = nullptr;
  bool filling = false;
};

// Where the person left each of the two dialogs, for the run.
struct LevelPlaces {
  DialogPlace table, choice;
};
DialogPlace& place_of(const Window& w) {
  LevelPlaces& p = zor::model::session().state<LevelPlaces>();
  return w.dialog->kind() == LevelDialog::kTable ? p.table : p.choice;
}

void show_rows(HWND dlg, Window& w) {
  HWND list = GetDlgItem(dlg, LevelDialog::kList);
  w.filling = true;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  const auto& rows = w.dialog->rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(i);
    item.pszText = const_cast<char*>(rows[i].cells[0].c_str());
    item.lParam = rows[i].level;
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    for (int c = 1; c < 5; ++c) {
      LVITEMA cell{};
      cell.iSubItem = c;
      cell.pszText = const_cast<char*>(rows[i].cells[c].c_str());
      SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&cell));
    }
    if (w.dialog->selected() && *w.dialog->selected() == rows[i].level) {
      LVITEMA sel{};
      sel.state = sel.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageA(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&sel));
    }
  }
  CheckDlgButton(dlg, LevelDialog::kUsedOnly, w.dialog->used_only() ? BST_CHECKED : BST_UNCHECKED);
  if (w.dialog->kind() == LevelDialog::kChoice) SetDlgItemInt(dlg, LevelDialog::kLevelField, static_cast<UINT>(w.dialog->field()), FALSE);
  w.filling = false;
}

void add_columns(HWND list) {
  const std::string titles = get_message(kColumnTitles);
  size_t start = 0;
  for (int c = 0; c < 5; ++c) {
    const size_t end = titles.find('\r', start);
    std::string t = start <= titles.size() ? titles.substr(start, end == std::string::npos ? std::string::npos : end - start) : "";
    start = end == std::string::npos ? titles.size() + 1 : end + 1;
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = kColumnWidths[c];
    col.pszText = t.data();
    SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

// After every action: the rows again, or the end of the dialog.
void after(HWND dlg, Window& w) {
  if (!w.dialog->open()) EndDialog(dlg, w.dialog->result());
  else show_rows(dlg, w);
}

INT_PTR level_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<Window*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      w = reinterpret_cast<Window*>(lp);
      add_columns(GetDlgItem(dlg, LevelDialog::kList));
      show_rows(dlg, *w);
      place_of(*w).restore(dlg);
      return TRUE;
    case WM_DESTROY:
      place_of(*w).keep(dlg);
      return FALSE;
    case WM_NOTIFY: {
      const auto* h = reinterpret_cast<const NMHDR*>(lp);
      if (!h || h->idFrom != static_cast<UINT_PTR>(LevelDialog::kList) || w->filling) return FALSE;
      if (h->code == NM_CLICK || h->code == NM_DBLCLK) {
        const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(lp);
        const auto& rows = w->dialog->rows();
        if (a->iItem < 0 || a->iItem >= static_cast<int>(rows.size())) return TRUE;
        const int level = rows[static_cast<size_t>(a->iItem)].level;
        if (h->code == NM_CLICK) w->dialog->click(level, a->iSubItem);
        else w->dialog->double_click(level, a->iSubItem);
        after(dlg, *w);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id == LevelDialog::kOk || id == LevelDialog::kCancel || (id >= LevelDialog::kMakeWorking && id <= LevelDialog::kAllToggle)) {
        w->dialog->press(id);
        after(dlg, *w);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      w->dialog->press(LevelDialog::kCancel);
      after(dlg, *w);
      return TRUE;
    default: return FALSE;
  }
}

int level_window(LevelDialog& dialog) {
  // While a script answers, its answers go to the dialog as they always did.
  if (!plat::ui::person_answers()) {
    dialog.answer_from_driver();
    return dialog.open() ? 0 : dialog.result();
  }
  Window w{&dialog, false};
  const char* name = dialog.kind() == LevelDialog::kTable ? "LEVELS" : "LEVELGET";
  DialogBoxParamA(GetResInstance(), name, GethWnd(), level_proc, reinterpret_cast<LPARAM>(&w));
  if (dialog.open()) dialog.press(LevelDialog::kCancel);
  return dialog.result();
}

}  // namespace

void use_level_windows() {
  if (!plat::screen::look()) return;
  zor::model::PersonEntries e = zor::model::person();
  if (e.level_dialog) return;  // another part of the system answers already
  e.level_dialog = level_window;
  zor::model::set_person_entries(e);
}

}  // namespace zor::shell
