#include "shell/table_dialog.h"

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform/ui_driver.h"
#include "base/error_window.h"
#include "shell/about_box.h"
#include "base/list_dialogs.h"
#include "shell/rubber_band.h"
#include "base/text_extent.h"

namespace {

TEST(TableDialog, CaptionRowsAndWideCells) {
  plat::ui::reset();
  plat::ui::push_dialog({"SHOWMES", {}, IDOK});
  EXPECT_EQ(ZorShowBox(nullptr, "Totals\rTool\tLength\r!Everything"), 1);
  auto shown = plat::ui::last_shown(plat::ui::ShownKind::Dialog);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->title, "SHOWMES");
  // The cells are what the table shows.
  EXPECT_NE(shown->text.find("\"Tool\" 0=\"Length\""), std::string::npos) << shown->text;
  plat::ui::push_dialog({"SHOWMES", {}, IDCANCEL});
  EXPECT_EQ(ZorShowBox(nullptr, "no caption"), 0);

  const auto l = zor::shell::table_layout("Totals\rTool\tLength\r!Everything");
  EXPECT_EQ(l.caption, "Totals");
  EXPECT_EQ(l.rows, 2);
  EXPECT_GE(l.wide, l.other);
  const int avg = zor::shell::char_width();
  EXPECT_EQ(l.first, 5 * avg + 10);  // "Tool" plus one, and the cell's frame
  EXPECT_EQ(l.other, 7 * avg + 10);  // "Length" plus one, and the frame
  EXPECT_EQ(l.wide, 10 * avg + 10);  // "Everything": wider than a cell of the second column
  EXPECT_EQ(l.table_width, std::max(l.first + l.other, l.wide) + 3);
  EXPECT_EQ(l.dialog_height, 6 * l.row_height);
  // Without a carriage return the whole text is the body.
  EXPECT_EQ(zor::shell::table_layout("a\tb").caption, "");
  EXPECT_EQ(zor::shell::table_layout("a\tb").rows, 1);
}

// On the screen a value cell holds its number as the cell's font draws it,
// besides the cell's border and margins: "10" shows whole, not as "1(".
TEST(TableDialog, ValueCellsHoldTheirNumbersOnTheScreen) {
  plat::screen::set_look(true);
  const auto l = zor::shell::table_layout("Размеры\rДлина\t10\rШирина\t100.25");
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE widest{};
  GetTextExtentPoint32A(dc, "100.25", 6, &widest);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  plat::screen::set_look(false);
  EXPECT_GE(l.other, widest.cx + 10);
}

TEST(ErrorDialog, GrowsToItsWidestLine) {
  plat::ui::reset();
  // Three lines, the second the widest: 30 characters plus ten.
  const std::string text = "short\r" + std::string(30, 'x') + "\rmid line";
  EXPECT_EQ(zor::shell::error_dialog_width(text), zor::shell::error_dialog_width(std::string(30, 'y')));
  EXPECT_EQ(zor::shell::error_dialog_width("\t"), zor::shell::error_dialog_width(std::string(8, 'y')));
  ShowErrorDialog(nullptr, text.c_str(), "Ошибка 1");
  auto shown = plat::ui::last_shown(plat::ui::ShownKind::Dialog);
  ASSERT_TRUE(shown);
  EXPECT_NE(shown->text.find(std::string(30, 'x')), std::string::npos);
}

TEST(ListDialogs, OwnerFormsChooseLikeTheOthers) {
  plat::ui::reset();
  char a[] = "first", b[] = "second";
  char* rows[] = {a, b};
  ListDialogState state;
  plat::ui::push_dialog({"GETLIST", {{3200, plat::ui::FieldValue::Kind::Select, "", 1}}, IDOK});
  EXPECT_EQ(GetList_pw(nullptr, 0, 0, 2, rows, &state), 2);
  EXPECT_EQ(state.last, 1);
  plat::ui::push_dialog({"GETLIST", {}, IDCANCEL});
  EXPECT_EQ(GetList(0, 0, 2, rows, &state), 0);
}

TEST(RubberBand, TwoRectanglesLeaveOneOnTheScreen) {
  const struct {
    int mode;
    bool visible;
    int rect;
  } steps[] = {{1, true, 1}, {1, true, 1}, {2, true, 0}, {0, false, 0}, {7, false, 0}};
  for (const auto& s : steps) {
    SetRCursor(s.mode, 10, 20);
    EXPECT_EQ(zor::shell::rubber_band_visible(), s.visible) << s.mode;
    EXPECT_EQ(IsRubberBandRect(), s.rect) << s.mode;
  }
  SetRCursor(1, 5, 6);
  MoveRubberBand(40, 50);
  MoveRubberBand(45, 55);
  EXPECT_TRUE(zor::shell::rubber_band_visible());
  DrawRubberBand();  // drawing it again erases it
  EXPECT_FALSE(zor::shell::rubber_band_visible());
  int mode = 0, x = 0, y = 0;
  GetRCursor(&mode, &x, &y);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  SetRCursor(0, 0, 0);
}

TEST(AboutBox, InformsAndPrintingIsAStub) {
  plat::ui::reset();
  EXPECT_EQ(AboutBox(1), 1);  // closes itself when nothing is queued
  EXPECT_TRUE(plat::ui::was_shown("ABOUT"));
  int w = -1, h = -1;
  plat::ui::push_file_cancel();
  EXPECT_EQ(ZorStartPrinter(&w, &h), nullptr);
  EXPECT_TRUE(plat::ui::was_shown("Print1: Printing"));
  EXPECT_EQ(ZorStopPrinter(nullptr), 0);
}

}  // namespace
