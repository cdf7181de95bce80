// The pages of the tab test dialog.
#include "lib2d/machining/test_tab_pages.h"

#include <gtest/gtest.h>

#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;

class TestTabPages : public CutterFolders {};

TEST_F(TestTabPages, ValuesShownAndReadAsExpressions) {
  zor2d::SetTab1Value(2.5);
  zor2d::SetTab2Value(7);
  HWND one = zor2d::CreateDlgTab1(nullptr);
  HWND two = zor2d::CreateDlgTab2(nullptr);
  ASSERT_TRUE(one && two);
  char buf[32] = {};
  GetDlgItemTextA(one, 3313, buf, sizeof buf);
  EXPECT_STREQ(buf, "2.5");
  GetDlgItemTextA(two, 3314, buf, sizeof buf);
  EXPECT_STREQ(buf, "7");
  plat::apply_dialog_answer(one, press("TAB1", IDOK, {text(3313, "1+2*3")}));
  plat::apply_dialog_answer(two, press("TAB2", IDOK, {text(3314, "4*5")}));
  EXPECT_EQ(zor2d::TabSaveDlgTab1(one), 1);
  EXPECT_EQ(zor2d::TabSaveDlgTab2(two), 1);
  EXPECT_EQ(zor2d::GetTab1Value(), 7);
  EXPECT_EQ(zor2d::GetTab2Value(), 20);
  plat::apply_dialog_answer(one, press("TAB1", IDOK, {text(3313, "abc")}));
  EXPECT_EQ(zor2d::TabSaveDlgTab1(one), 0);
  EXPECT_EQ(zor2d::GetTab1Value(), 7);
  DestroyWindow(one);
  DestroyWindow(two);
}

// The test dialog starts with 7 and 2; a field that is no number keeps the
// dialog open on its page; the values are taken on OK only, and the dialog
// reopens on the page last shown.
TEST_F(TestTabPages, TabTestDialogKeepsItsValuesAndItsPage) {
  const FieldValue to_second{3312, FieldValue::Kind::Tab, "", 1};
  EXPECT_EQ(zor2d::TabTestReal(), 7.0);
  EXPECT_EQ(zor2d::TabTestInteger(), 2);
  answer("TABTEST", IDOK, {text(3313, "abc")});
  answer("TABTEST", IDOK, {text(3313, "2*4"), to_second, text(3314, "5")});
  EXPECT_EQ(zor2d::TabTestDialog(), 1);
  EXPECT_EQ(zor2d::TabTestReal(), 8.0);
  EXPECT_EQ(zor2d::TabTestInteger(), 5);
  answer("TABTEST", IDCANCEL, {text(3314, "9")});
  EXPECT_EQ(zor2d::TabTestDialog(), 0);
  EXPECT_EQ(zor2d::TabTestInteger(), 5);
  EXPECT_EQ(zor2d::TabTestReal(), 8.0);
}

}  // namespace
