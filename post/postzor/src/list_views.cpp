/*
 * Wraps a report-style list view, sending messages to the control and keeping only the last click
 * and a table of cell colours on its own side. A window has to be attached first; bind then resets
 * that state and stores the object's address in the window. Marks live in the control: the base
 * class uses row selection, the check-box class the state image. Counting, marking all and
 * inverting go through the virtual isMarked and setMarked, so they work for both. setColour fills
 * the colour table and asks for a repaint, during which customDraw reads it back.
 */
#include "list_views.h"

#include <algorithm>

#include "platform/dialog.h"

namespace postzor {

void ReportListView::attach(HWND window) { attach(window, GetDlgCtrlID(window)); }

void ReportListView::attach(HWND window, int id) { bind(window, id, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT); }

void ReportListView::bind(HWND window, int id, DWORD extended_style) {
  window_ = window;
  id_ = id;
  clicked_row_ = clicked_column_ = -1;
  colours_.clear();
  if (!window_) return;
  // A mask of 0 makes the given extended styles replace all the current ones.
  SendMessageA(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(extended_style));
  // The window keeps a plain pointer to this object, so the object must not move while it is
  // attached.
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

bool ReportListView::isMarked(int row) const {
  return window_ && (SendMessageA(window_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED);
}

bool ReportListView::hitTest(int x, int y, int* row, int* column) const { return subItemHitTest(x, y, row, column); }

// On a miss, or without a window, both row and column are set to -1, so clickAt never keeps an
// older click.
bool ReportListView::subItemHitTest(int x, int y, int* row, int* column) const {
  LVHITTESTINFO hit{};
  hit.pt = POINT{x, y};
  const bool on = window_ && SendMessageA(window_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)) >= 0 &&
                  (hit.flags & LVHT_ONITEM);
  *row = on ? hit.iItem : -1;
  *column = on ? hit.iSubItem : -1;
  return on;
}

// The control asks in stages, and each answer requests the next finer one: whole list, row, then
// cell. Without the first two answers the cell stage, where the colour is set, would not arrive.
LRESULT ReportListView::customDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int row = static_cast<int>(draw->nmcd.dwItemSpec);
      // The row being converted keeps the default colour.
      if (SendMessageA(window_, LVM_GETHOTITEM, 0, 0) != row) draw->clrText = colour(row, draw->iSubItem);
      return CDRF_DODEFAULT;
    }
  }
  return CDRF_DODEFAULT;
}

void ReportListView::setMarked(int row, bool on) {
  LVITEMA item{};
  // The mask names more bits than are ever set, so marking or unmarking a row also clears its
  // focus, cut and drop highlight.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED | 0x4 /* cut */ | 0x8 /* drop-highlighted */;
  item.state = on ? LVIS_SELECTED : 0;
  SendMessageA(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int ReportListView::itemCount() const {
  return window_ ? static_cast<int>(SendMessageA(window_, LVM_GETITEMCOUNT, 0, 0)) : -1;
}

void ReportListView::insertColumn(int index, const std::string& text, double percent) {
  RECT r{};
  GetWindowRect(window_, &r);
  LVCOLUMNA col{};
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  // percent is a share of the whole window width: 25 in a window 400 pixels wide gives a column of
  // 100.
  col.cx = static_cast<int>((r.right - r.left) * percent * 0.01);
  col.pszText = const_cast<char*>(text.c_str());
  col.iSubItem = index;
  SendMessageA(window_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&col));
}

void ReportListView::insertItem(int row, const std::string& text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(window_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void ReportListView::setSubItemText(int row, int column, const std::string& text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(window_, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::string ReportListView::subItemText(int row, int column) const {
  char buf[101] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  SendMessageA(window_, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buf;
}

void ReportListView::deleteAllItems() {
  if (window_) SendMessageA(window_, LVM_DELETEALLITEMS, 0, 0);
  // Colours are keyed by row number, so old entries would otherwise tint the new rows put in their
  // place.
  colours_.clear();
}

int ReportListView::countMarked() const {
  int n = 0;
  // itemCount is -1 without a window, so the loop does not run and the count is 0.
  for (int i = 0, count = itemCount(); i < count; ++i) n += isMarked(i) ? 1 : 0;
  return n;
}

void ReportListView::markAll() {
  for (int i = 0, count = itemCount(); i < count; ++i) setMarked(i, true);
}

void ReportListView::unmarkAll() {
  for (int i = 0, count = itemCount(); i < count; ++i) setMarked(i, false);
}

void ReportListView::invertMarks() {
  for (int i = 0, count = itemCount(); i < count; ++i) setMarked(i, !isMarked(i));
}

COLORREF ReportListView::colour(int row, int column) const {
  for (const auto& c : colours_)
    if (c.row == row && c.column == column) return c.colour;
  return 0;
}

void ReportListView::setColour(int row, int column, COLORREF value) {
  // Skips the repaint when nothing changes. A cell without an entry reads as 0, so setting it to 0
  // also ends here.
  if (value == colour(row, column)) return;
  // Dropping the old entry first keeps at most one per cell; a value of 0 just removes it.
  colours_.erase(std::remove_if(colours_.begin(), colours_.end(),
                                [&](const CellColour& c) { return c.row == row && c.column == column; }),
                 colours_.end());
  if (value != 0) colours_.push_back(CellColour{row, column, value});
  if (window_) InvalidateRect(window_, nullptr, FALSE);
}

bool ReportListView::clickAt(int x, int y) { return hitTest(x, y, &clicked_row_, &clicked_column_); }

// Marks are check boxes here, so row selection is limited to one row and has no part in marking.
void CheckListView::attach(HWND window, int id) {
  constexpr LONG_PTR kSingleSelection = 0x4;
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | kSingleSelection);
  bind(window, id, LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
}

// State image 1 is an empty box and 2 a ticked one; 0 means that the row has no box and counts as
// unmarked.
bool CheckListView::isMarked(int row) const {
  const LRESULT state = SendMessageA(window_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
  return state != 0 && static_cast<UINT>(state) != INDEXTOSTATEIMAGEMASK(1);
}

void CheckListView::setMarked(int row, bool on) {
  LVITEMA item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(on ? 2 : 1);
  SendMessageA(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace postzor
