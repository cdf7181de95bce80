/*
 * Shows a message text as a table of read-only cells in a modal box. The text is split into
 * caption, rows and cells by parse, sized by measure and turned into child windows by lay_out when
 * the dialog starts. The variadic entries fetch and format a message and pass through show_table
 * to ZorShowBox, while table_layout gives the same measurements without opening a window.
 */
#include "shell/table_dialog.h"

#include <algorithm>
#include <cstdarg>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform/messages.h"
#include "platform/ui_driver.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "shell/dialog_utils.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "base/text_extent.h"
#include "base/text_format.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kTable = 3273;
constexpr size_t kCaptionLimit = 255;
constexpr size_t kCellLimit = 255;
// Edit styles of the cells: text at the left or centred.
constexpr DWORD kLeft = 0x0, kCentred = 0x1;
// What a cell's border and the edit's inner margins take of its width.
constexpr int kCellFrame = 10;

struct Cell {
  std::string text;
  bool wide;
};

struct Table {
  std::string caption;
  std::vector<std::vector<Cell>> rows;
};

// The first '\r' ends the caption, further ones separate rows and tabs separate cells; a leading
// '!' marks a wide cell and is removed. "T\rA\t!5" gives caption "T" and one row with "A" and a
// wide "5". Without any '\r' the caption is empty and the whole text is rows. A trailing '\r' adds
// a row with one empty cell, because split_lines returns at least one piece.
Table parse(const std::string& text) {
  Table t;
  const size_t cr = text.find('\r');
  std::string body = text;
  if (cr != std::string::npos) {
    t.caption = text.substr(0, std::min(cr, kCaptionLimit));
    body = text.substr(cr + 1);
  }
  for (std::string_view row : split_lines(body)) {
    std::vector<Cell> cells;
    for (std::string_view cell : split_lines(row, '\t')) {
      const bool wide = !cell.empty() && cell.front() == '!';
      if (wide) cell.remove_prefix(1);
      cells.push_back({std::string(cell.substr(0, kCellLimit)), wide});
    }
    t.rows.push_back(std::move(cells));
  }
  return t;
}

struct TablePlace : DialogPlace {};
DialogPlace& place() { return zor::model::session().state<TablePlace>(); }

// A cell's text width: by the average character, and on the screen no less
// than the cell's font draws it (digits are wider than the average).
int cell_text_width(const std::string& text) {
  int w = tabbed_text_width(text);
  // GetTextExtentPoint32A does not expand tabs, so a text with tabs keeps the column-based width.
  if (!plat::screen::look() || text.find('\t') != std::string::npos) return w;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  if (GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size)) w = std::max<int>(w, size.cx);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return w;
}

// Cells fall into three width classes shared by all rows: wide, first column and other. The widest
// text of a class sets its width, and lay_out must choose the class by the same test as here or
// the cells will not fit the table width.
TableLayout measure(const Table& t) {
  TableLayout l;
  l.row_height = char_height() + 7;
  const int avg = char_width();
  for (const auto& row : t.rows)
    for (size_t c = 0; c < row.size(); ++c) {
      const int w = cell_text_width(row[c].text);
      if (row[c].wide) l.wide = std::max(l.wide, w);
      else if (c == 0) l.first = std::max(l.first, w);
      else l.other = std::max(l.other, w);
    }
  // One average character and the frame are added: with characters 8 wide, a widest text of 40
  // gives a cell of 58.
  l.first += avg + kCellFrame;
  l.other += avg + kCellFrame;
  // Wide cells get the frame but no spare character, and are at least as wide as the other cells:
  // a text of 30 gives 40, which is raised to 58 if the others need 58.
  l.wide = std::max(l.wide + kCellFrame, l.other);
  for (const auto& row : t.rows) {
    int w = 0;
    for (size_t c = 0; c < row.size(); ++c) w += row[c].wide ? l.wide : c == 0 ? l.first : l.other;
    l.table_width = std::max(l.table_width, w);
  }
  l.table_width += 3;
  l.rows = static_cast<int>(t.rows.size());
  l.dialog_width = l.table_width + 2 * avg;
  // Four row heights beyond the table leave room for the title bar, the margins and the button: 3
  // rows of height 23 give 7 * 23 = 161.
  l.dialog_height = (l.rows + 4) * l.row_height;
  return l;
}

// Lays the table out as read-only cells of control 3273 and sizes the dialog.
void lay_out(HWND dlg, const Table& t) {
  const TableLayout l = measure(t);
  const int h = l.row_height;
  const int rows = static_cast<int>(t.rows.size());
  const int table_w = l.table_width, dlg_w = l.dialog_width, dlg_h = l.dialog_height;
  SetWindowPos(dlg, nullptr, 0, 0, dlg_w, dlg_h, SWP_NOMOVE | SWP_NOZORDER);
  HWND table = GetDlgItem(dlg, kTable);
  SetControlParent(table);
  MoveWindow(table, (dlg_w - table_w) / 2, h / 2, table_w, rows * h + 3, TRUE);
  for (int r = 0; r < rows; ++r) {
    int x = 0;
    for (size_t c = 0; c < t.rows[r].size(); ++c) {
      const Cell& cell = t.rows[r][c];
      const int w = cell.wide ? l.wide : c == 0 ? l.first : l.other;
      // The conditional covers the tab stop too: first-column cells are left-aligned and skipped
      // by the Tab key, the others are centred and reachable.
      const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY | (c == 0 ? kLeft : kCentred | WS_TABSTOP);
      CreateWindowExA(0, WC_EDIT, cell.text.c_str(), style, x, r * h, w, h, table, nullptr, nullptr, nullptr);
      x += w;
    }
  }
  RECT client{};
  GetClientRect(dlg, &client);
  RECT button{};
  GetWindowRect(GetDlgItem(dlg, IDOK), &button);
  const int bw = button.right - button.left, bh = button.bottom - button.top;
  // Centres the button between the table's lower edge and the client bottom. With h 23, 3 rows, a
  // client bottom of 133 and a button 25 high, the table ends at 83 and the button starts at (11 -
  // 25 + 69 + 133 + 3) / 2 = 95.
  MoveWindow(GetDlgItem(dlg, IDOK), (client.right - bw) / 2, (h / 2 - bh + rows * h + client.bottom + 3) / 2, bw, bh, TRUE);
}

INT_PTR table_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      ZorSetDlgName(dlg, "SHOWMES");
      const auto* t = reinterpret_cast<const Table*>(lp);
      SetWindowTextA(dlg, t->caption.c_str());
      lay_out(dlg, *t);
      // Comes after lay_out, which gives the dialog its size but leaves its position alone.
      place().restore(dlg);
      return TRUE;
    }
    case WM_DESTROY:
      place().keep(dlg);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, LOWORD(wp) == IDOK ? 1 : 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// A given library is tested first, and its text is always formatted. Without one, a negative
// message number takes the text as it is, so percent signs in it stay literal and args go unread.
// The caller owns args and ends it after the return.
int show_table(HWND owner, int message, va_list args, const char* library = nullptr) {
  const std::string text = library                 ? vformat(plat::get_message(message, library).c_str(), args)
                           : message < 0 ? std::string(get_message(message))
                                         : vformat(get_message(message), args);
  // The cells are no fields of the box, so the answer is noted as its own
  // line: a script and a test can see what was measured.
  const std::string name = "table " + std::to_string(plat::res::plain_number(message));
  plat::ui::record({plat::ui::ShownKind::Status, name, text, {}});
  return ZorShowBox(owner, text.c_str());
}

}  // namespace

TableLayout table_layout(std::string_view text) {
  TableLayout l = measure(parse(std::string(text)));
  l.caption = parse(std::string(text)).caption;
  return l;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

// A null text is treated as empty and shows a single empty cell. Running out of memory while
// parsing gives 0, the same answer as Cancel.
int ZorShowBox(HWND owner, const char* text) {
  Table t;
  try {
    t = parse(text ? text : "");
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The dialog is modal, so the table on this stack outlives each use of its pointer.
  // DialogBoxParamA gives -1 or 0 on failure, which also becomes 0 here.
  return DialogBoxParamA(GetResInstance(), "SHOWMES", owner, table_proc, reinterpret_cast<LPARAM>(&t)) == 1 ? 1 : 0;
}

int zor_show_table(int message, ...) {
  va_list args;
  va_start(args, message);
  const int r = show_table(GethWnd(), message, args);
  va_end(args);
  return r;
}

int zor_show_table_from(const char* library, int message, ...) {
  va_list args;
  va_start(args, message);
  const int r = show_table(GethWnd(), message, args, library);
  va_end(args);
  return r;
}

int zor_show_table_pw(HWND owner, int message, ...) {
  va_list args;
  va_start(args, message);
  const int r = show_table(owner, message, args);
  va_end(args);
  return r;
}

}  // extern "C"
