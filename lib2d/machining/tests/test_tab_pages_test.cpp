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

}  // namespace
