#pragma once
// Report-style list views: a wrapper that keeps the last click and a
// colour per cell, and its check-box form whose marks are the check boxes.
#include <string>
#include <vector>

#include "platform/controls.h"

namespace postzor {

struct CellColour {
  int row;
  int column;
  COLORREF colour;  // never black (0): a cell without entry is drawn black
};

class ReportListView {
 public:
  virtual ~ReportListView() = default;
  virtual void attach(HWND window);
  virtual void attach(HWND window, int id);
  virtual void bind(HWND window, int id, DWORD extended_style);
  virtual bool isMarked(int row) const;
  virtual bool hitTest(int x, int y, int* row, int* column) const;
  virtual bool subItemHitTest(int x, int y, int* row, int* column) const;
  virtual LRESULT customDraw(NMLVCUSTOMDRAW* draw);
  virtual void setMarked(int row, bool on);

  HWND window() const { return window_; }
  int id() const { return id_; }
  int itemCount() const;
  void insertColumn(int index, const std::string& text, double percent);
  void insertItem(int row, const std::string& text);
  void setSubItemText(int row, int column, const std::string& text);
  std::string subItemText(int row, int column) const;  // at most 100 characters
  void deleteAllItems();                               // also empties the colour table
  int countMarked() const;
  void markAll();
  void unmarkAll();
  void invertMarks();
  COLORREF colour(int row, int column) const;
  void setColour(int row, int column, COLORREF colour);
  // Hit test at a point of the control's client area; stores the row and
  // column of the last click.
  bool clickAt(int x, int y);
  int clickedRow() const { return clicked_row_; }
  int clickedColumn() const { return clicked_column_; }

 protected:
  HWND window_ = nullptr;
  int id_ = 0;
  int clicked_row_ = -1;
  int clicked_column_ = -1;
  std::vector<CellColour> colours_;
};

class CheckListView : public ReportListView {
 public:
  using ReportListView::attach;
  void attach(HWND window, int id) override;
  bool isMarked(int row) const override;
  void setMarked(int row, bool on) override;
};

}  // namespace postzor
