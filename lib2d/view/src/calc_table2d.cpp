// The calculator table "CALC": an expression and its value, and the list
// of the calculator's variables that the user edits, adds and deletes.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib2d/param2d.h"
#include "lib2d/calc_variables.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "base/resources.h"
#include "base/shell_state.h"
#include "lib2d/context2d.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kText = 1252, kValue = 1253, kList = 1256;
constexpr int kDelete = 3, kEdit = 4, kEvaluate = 5;
constexpr int kTitles = 627, kBadName = 627, kBadValue = 617, kCannotEvaluate = 1100;
constexpr int kExtraRows = 64;

struct Row {
  std::string name, value;
};

// Kept for the session, so the selected row, the column and the window place carry over to the
// next opening. The value, text and rows are set anew by Zor_calc_tab each time.
struct CalcTable2D {
  double value = 0;
  char text[256] = "                               ";  // 31 blanks
  std::vector<Row> rows;  // the variables, then one empty row
  // Upper limit for rows.size(), which includes the closing empty row. With 3 variables at opening
  // it is 67 while rows has 4 entries.
  size_t capacity = 0;
  int row = 0, column = 0;
  zor::shell::DialogPlace place;
  // The variable dialog's fields.
  std::string edit_name, edit_value;
};

CalcTable2D& T() {
  return session_context2d().parts.get<CalcTable2D>();
}

// Six significant digits, so 0.123456789 is shown as 0.123457. The variable keeps its full value
// as long as its row isn't edited.
std::string value_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

HWND list_of(HWND dlg) { return GetDlgItem(dlg, kList); }

// Rebuilds the whole list from rows. Deleting the items also drops the selection, so T().row is
// selected again at the end.
void fill_list(HWND dlg) {
  HWND list = list_of(dlg);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  for (size_t r = 0; r < T().rows.size(); ++r)
    for (int c = 0; c < 2; ++c) {
      LVITEMA item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = c;
      std::string& s = c == 0 ? T().rows[r].name : T().rows[r].value;
      item.pszText = s.data();
      // Column 0 has to come first: it inserts the item whose second column is then filled in.
      SendMessageA(list, c == 0 ? LVM_INSERTITEMA : LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
    }
  LVITEMA state{};
  state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
  // After a deletion the stored row may lie past the end; then nothing is selected.
  if (T().row >= 0 && T().row < static_cast<int>(T().rows.size()))
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(T().row), reinterpret_cast<LPARAM>(&state));
}

// Returns -1 when nothing is selected. The check against rows.size() lets callers index rows with
// the result directly.
int selected_row(HWND dlg) {
  const LRESULT r = SendMessageA(list_of(dlg), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  return r >= 0 && r < static_cast<LRESULT>(T().rows.size()) ? static_cast<int>(r) : -1;
}

// Both titles come from one message, split at the carriage return, with a following line feed
// dropped. A message without one gives a single title and an empty second one.
void add_columns(HWND dlg) {
  std::string titles = get_message2d(kTitles);
  const size_t cr = titles.find('\r');
  std::string first = titles.substr(0, cr), second = cr == std::string::npos ? "" : titles.substr(cr + 1);
  if (!second.empty() && second[0] == '\n') second.erase(0, 1);
  int cw = 8, ch = 16;
  zor_get_char_met(&cw, &ch);
  RECT rc{};
  GetClientRect(list_of(dlg), &rc);
  // The first column fits its title plus one character: a title of 4 characters at 8 pixels each
  // gives 40. The second takes the rest of the list less 16 pixels.
  const int w1 = static_cast<int>(first.size() + 1) * cw;
  const int widths[2] = {w1, (rc.right - rc.left) - w1 - 16};
  std::string* texts[2] = {&first, &second};
  for (int c = 0; c < 2; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    // A list too narrow for the second column would give a width of zero or less, so 60 is used
    // instead.
    col.cx = widths[c] > 0 ? widths[c] : 60;
    col.pszText = texts[c]->data();
    SendMessageA(list_of(dlg), LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
  }
  SendMessageA(list_of(dlg), LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

// Field 1253 as a double and then 1252 into the text; false leaves the
// dialog open.
bool read_fields(HWND dlg) {
  char buf[256];
  GetDlgItemTextA(dlg, kValue, buf, sizeof buf);
  char* end = nullptr;
  const double v = std::strtod(buf, &end);
  // Only a text that doesn't begin with a number is refused; "2.5 mm" is read as 2.5.
  if (end == buf) return false;
  T().value = v;
  GetDlgItemTextA(dlg, kText, T().text, sizeof T().text);
  return true;
}

bool latin(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Edits the selected row in local copies and then applies the name before the value. Each accepted
// change goes to the row and to the calculator's variable list together, because rows are matched
// to variables by name.
void edit_row(HWND dlg) {
  CalcTable2D& t = T();
  const int r = selected_row(dlg);
  if (r < 0) {
    MessageBeep(0);
    return;
  }
  // EditCalcVariableText can write back 49 characters and a terminating zero, so these buffers
  // must not be smaller than 50.
  char name[50] = {};
  char value[50] = {};
  std::snprintf(name, sizeof name, "%s", t.rows[r].name.c_str());
  std::snprintf(value, sizeof value, "%s", t.rows[r].value.c_str());
  if (EditCalcVariableText(dlg, name, value, t.column != 0) != 1) return;
  t.edit_name = name;
  t.edit_value = value;
  if (t.edit_name.empty() || !latin(t.edit_name[0])) {
    error_message2d(kBadName);
    return;
  }
  if (CalcVariableIndex(t.edit_value.c_str()) >= 0) return;
  // The last row is the empty one, so editing it means adding a variable.
  const bool empty_row = r + 1 == static_cast<int>(t.rows.size());
  if (empty_row) {
    if (t.rows.size() >= t.capacity) {
      error_message2d(kCannotEvaluate);  // the table holds the variables and 64 more
      return;
    }
    // The variable is created with 0 first, so it exists even if the value text is refused further
    // down.
    SetCalcVariableValue(t.edit_name.c_str(), 0);
    t.rows.back().name = t.edit_name;
    // A new empty row closes the table again. The edited row keeps its index r, but adding may
    // move the rows in memory, so the code below goes by index and holds no reference.
    t.rows.push_back(Row{});
  } else {
    // The variable is found by the old name, so this has to run before the row takes the new one.
    RenameCalcVariableAt(CalcVariableIndex(t.rows[r].name.c_str()), t.edit_name.c_str());
    t.rows[r].name = t.edit_name.substr(0, 31);
  }
  // A refused value leaves the old one in place, but the name change above stands, and the list is
  // redrawn to show it.
  if (!CheckCalcNumberText(t.edit_value.c_str())) {
    error_message2d(kBadValue);
    fill_list(dlg);
    return;
  }
  // The row shows the text as typed while the variable takes the parsed number. The next opening
  // builds the text anew from the number.
  t.rows[r].value = t.edit_value;
  double v = 0;
  ParseCalcNumber(t.edit_value.c_str(), &v);
  SetCalcVariableValue(t.rows[r].name.c_str(), v);
  // Set before the refill, which selects this row.
  t.row = r;
  fill_list(dlg);
  SetFocus(list_of(dlg));
}

void delete_row(HWND dlg) {
  CalcTable2D& t = T();
  const int r = selected_row(dlg);
  if (r < 0) {
    MessageBeep(0);
    return;
  }
  const int k = CalcVariableIndex(t.rows[r].name.c_str());
  // The closing empty row can't be deleted, nor a row whose name no longer matches a variable.
  if (k < 0 || r + 1 == static_cast<int>(t.rows.size())) return;
  RemoveCalcVariableAt(k);
  t.rows.erase(t.rows.begin() + r);
  fill_list(dlg);
}

INT_PTR calc_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  CalcTable2D& t = T();
  switch (msg) {
    case WM_INITDIALOG: {
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      t.place.restore(dlg);
      char b[64];
      std::snprintf(b, sizeof b, "%lg", t.value);
      SetDlgItemTextA(dlg, kValue, b);
      SetDlgItemTextA(dlg, kText, t.text);
      add_columns(dlg);
      fill_list(dlg);
      return TRUE;
    }
    case WM_DESTROY: {
      const int r = selected_row(dlg);
      // Read while the list still exists; with no selection the next opening starts at the first
      // row.
      t.row = r < 0 ? 0 : r;
      t.place.keep(dlg);
      return FALSE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr && hdr->idFrom == kList && hdr->code == NM_DBLCLK) {
        const auto* a = reinterpret_cast<NMITEMACTIVATE*>(lp);
        if (a->iSubItem == 0 || a->iSubItem == 1) {
          // The clicked column decides which field of the variable dialog gets the focus: 0 the
          // name, 1 the value.
          t.column = a->iSubItem;
          if (a->iItem >= 0) {
            t.row = a->iItem;
            LVITEMA state{};
            state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
            // edit_row works on the selected row, so the clicked one has to be selected first.
            SendMessageA(list_of(dlg), LVM_SETITEMSTATE, static_cast<WPARAM>(a->iItem), reinterpret_cast<LPARAM>(&state));
          }
          edit_row(dlg);
        }
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          if (read_fields(dlg)) EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          // Cancel and Esc leave the caller's value and text as they were.
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case kDelete: delete_row(dlg); return TRUE;
        case kEdit:
          t.column = 0;
          edit_row(dlg);
          return TRUE;
        case kEvaluate: {
          // Evaluating needs a number in the value field too, as read_fields refuses the pair
          // without one. The result goes only to the field and reaches the caller through a later
          // OK.
          if (!read_fields(dlg)) return TRUE;
          double v = 0;
          if (EvalCalcExpression(t.text, &v) > 0) {
            char b[64];
            std::snprintf(b, sizeof b, "%lg", v);
            SetDlgItemTextA(dlg, kValue, b);
          } else {
            error_message2d(kCannotEvaluate);
          }
          return TRUE;
        }
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// Runs the table with the caller's value and text, which change only on OK. Edits to the variables
// take effect as they are made, so Cancel does not undo them.
extern "C" int Zor_calc_tab(double* value, char* text) {
  if (!value || !text) return 0;
  CalcTable2D& t = T();
  t.value = *value;
  std::snprintf(t.text, sizeof t.text, "%s", text);
  t.rows.clear();
  for (int i = 0; i < CalcVariableCount(); ++i) t.rows.push_back(Row{CalcVariableName(i), value_text(CalcVariableValue(i))});
  t.rows.push_back(Row{});
  t.capacity = static_cast<size_t>(CalcVariableCount()) + kExtraRows;
  const INT_PTR r = ZorDialogBox(GetResInstance2D(), "CALC", GethWndGW(), calc_proc);
  t.rows.clear();
  if (r != IDOK) return 0;
  *value = t.value;
  // Copies up to 255 characters and the zero, so the caller's buffer must have room for 256 bytes.
  std::memcpy(text, t.text, std::strlen(t.text) + 1);
  return 1;
}
