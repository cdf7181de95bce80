/*
 * Shows a modal list dialog and returns the user's choice. The exported functions pack their
 * arguments into a ListDialog on the stack; run hands its address to list_proc, which fills the
 * controls, keeps the detail text in step with the selection and writes the outcome back before
 * the dialog ends. A null flags pointer means single choice in a list box, otherwise a list view
 * with check boxes is used. An optional ListDialogState carries position and last row between
 * calls.
 */
#include "shell/list_dialogs.h"

#include <algorithm>
#include <string>

#include "platform/dialog.h"
#include "shell/command_table.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace zor::shell {
namespace {

constexpr int kList = 3200;
constexpr int kDetail = 3201;
constexpr int kColumns = 3202;

struct ListDialog {
  int caption;
  int column;
  int n;
  char** rows;
  char** details;
  int* flags;  // null: single choice
  ListDialogState* state;
  // In the single form the chosen row counted from 1, in the check box form the number of ticks.
  int chosen = 0;
};

// Both messages answer -1 when no row is selected, so test the result before using it as an index.
int selected_row(HWND dlg, const ListDialog& d) {
  HWND list = GetDlgItem(dlg, kList);
  if (d.flags == nullptr) return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void show_detail(HWND dlg, const ListDialog& d) {
  int row = selected_row(dlg, d);
  SetDlgItemTextA(dlg, kDetail, row >= 0 && row < d.n && d.details ? d.details[row] : "");
}

void fill(HWND dlg, ListDialog& d) {
  SetWindowTextA(dlg, get_message(d.caption));
  SetDlgItemTextA(dlg, kColumns, get_message(d.column));
  HWND list = GetDlgItem(dlg, kList);
  // The remembered row may lie past a list that is now shorter: last 7 with 3 rows gives 2, and an
  // empty list gives 0.
  int last = std::clamp(d.state ? d.state->last : 0, 0, std::max(d.n - 1, 0));
  if (d.flags == nullptr) {
    for (int i = 0; i < d.n; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.rows[i]));
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(last), 0);
  } else {
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 400;
    std::string header = get_message(d.column);
    col.pszText = header.data();
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    for (int i = 0; i < d.n; ++i) {
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = d.rows[i];
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
  }
  // Until the dialog has been closed once the state holds no position, so the dialog stays where
  // it was created.
  if (d.state && d.state->closed_once)
    SetWindowPos(dlg, nullptr, d.state->x, d.state->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  show_detail(dlg, d);
}

// The position is kept for OK and cancel alike, and read while the window still exists; the last
// row is stored by OK alone.
void close(HWND dlg, ListDialog& d, int result) {
  if (d.state) {
    RECT r{};
    GetWindowRect(dlg, &r);
    d.state->closed_once = 1;
    d.state->x = r.left;
    d.state->y = r.top;
  }
  EndDialog(dlg, result);
}

INT_PTR list_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<ListDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      d = reinterpret_cast<ListDialog*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      fill(dlg, *d);
      return TRUE;
    case WM_NOTIFY:
      // The pointer is null until WM_INITDIALOG has stored it.
      if (d) show_detail(dlg, *d);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == kList && HIWORD(wp) == LBN_SELCHANGE) {
        show_detail(dlg, *d);
        return TRUE;
      }
      if (LOWORD(wp) == IDOK) {
        int row = selected_row(dlg, *d);
        if (d->flags == nullptr) {
          if (row < 0) return TRUE;  // nothing chosen yet
          d->chosen = row + 1;
          if (d->state) d->state->last = row;
        } else {
          HWND list = GetDlgItem(dlg, kList);
          d->chosen = 0;
          for (int i = 0; i < d->n; ++i) {
            auto state = static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
            // State image 2 is the ticked box. Ticks on rows 0 and 2 of three give flags 1, 0, 1
            // and chosen 2.
            d->flags[i] = state == INDEXTOSTATEIMAGEMASK(2) ? 1 : 0;
            d->chosen += d->flags[i];
          }
          if (d->state && row >= 0) d->state->last = row;
        }
        close(dlg, *d, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        close(dlg, *d, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// Gives -1 for a cancelled dialog and for one that could not be created, which leaves 0 free to
// mean OK without ticks.
int run(ListDialog& d, const char* name, HWND owner) {
  if (DialogBoxParamA(GetResInstance(), name, owner, list_proc, reinterpret_cast<LPARAM>(&d)) != 1) return -1;
  return d.chosen;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int GetListEx_pw(HWND owner, int caption, int column, int n, char** rows, char** details, ListDialogState* state) {
  ListDialog d{caption, column, n, rows, details, nullptr, state};
  int r = run(d, "GETLIST", owner);
  // Rows count from 1 here, so 0 can stand for no choice.
  return r < 0 ? 0 : r;
}

int GetListEx(int caption, int column, int n, char** rows, char** details, ListDialogState* state) {
  return GetListEx_pw(GethWndGW(), caption, column, n, rows, details, state);
}

int GetList(int caption, int column, int n, char** rows, ListDialogState* state) {
  return GetListEx_pw(GethWndGW(), caption, column, n, rows, nullptr, state);
}

int GetList_pw(HWND owner, int caption, int column, int n, char** rows, ListDialogState* state) {
  return GetListEx_pw(owner, caption, column, n, rows, nullptr, state);
}

int GetListExN_pw(HWND owner, int caption, int column, int n, char** rows, char** details, int* flags,
                  ListDialogState* state) {
  // Only OK writes the flags, so after a cancel the caller finds n zeros along with the -1.
  std::fill(flags, flags + n, 0);
  ListDialog d{caption, column, n, rows, details, flags, state};
  return run(d, "GETLISTN", owner);
}

int GetListExN(int caption, int column, int n, char** rows, char** details, int* flags, ListDialogState* state) {
  return GetListExN_pw(GethWndGW(), caption, column, n, rows, details, flags, state);
}

}  // extern "C"
