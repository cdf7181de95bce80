// The equidistant contour milling page and dialog, and the cone engraving
// strategy page.
#include "lib2d/machining/contour_pages.h"

#include <gtest/gtest.h>

#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

// Feeds scripted answers to the contour milling dialog and the cone engraving page, then checks
// what arrives in the parameter records. The corner angles also pass through OffsetCornerAngles,
// module state that outlives a dialog, so SetUp clears it to keep one test's angles out of the
// next.
class ContourPages : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    OffsetCornerAngles() = {};
  }
};

TEST_F(ContourPages, CornerAnglesGoThroughTheModule) {
  MillContEqwParams p = DefaultMillContEqwParams();
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  p.AngRolling = 10;  // the record's value is not shown
  answer("GR3_TAB", IDOK, {tab(1), text(1068, "120"), check(1250, 1)});
  ASSERT_EQ(EqwContourMillDialog(nullptr, &p, &cutter), 1);
  EXPECT_EQ(p.AngRolling, 120);
  EXPECT_EQ(p.AngCutting, 0);
  EXPECT_EQ(p.EntryType, 1);
  EXPECT_EQ(OffsetCornerAngles().rolling, 120);
  // Always opens on the cutter page; a refused allowance keeps the dialog.
  answer("GR3_TAB", IDOK, {tab(1), text(1248, "-200")});
  // The refused -200 leaves the dialog open, so it asks for a second answer; this one changes no
  // field and accepts what is shown.
  answer("GR3_TAB", IDOK);
  ASSERT_EQ(EqwContourMillDialog(nullptr, &p, &cutter), 1);
  EXPECT_EQ(p.Allowance, -100) << "the field showed its limit, which the next OK took";
}

TEST_F(ContourPages, ConeEngravingStrategy) {
  ConeEngravingStrategy s;
  s.RType = 1;
  SetTabParamsCongrStr(s);
  HWND page = CreateDlgCongrStr(nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1249)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1258)));
  plat::apply_dialog_answer(page, press("CONGR_STR", IDOK, {check(1255, 1), text(1258, "45"), check(1222, 1)}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1249)));
  // The save takes the fields from the page and is given no record; the get call after it fills s,
  // so the two must run in this order.
  ASSERT_EQ(TabSaveDlgCongrStr(page), 1);
  GetTabParamsCongrStr(&s);
  EXPECT_EQ(s.RType, 2);
  EXPECT_EQ(s.MaxAngle, 45);
  EXPECT_EQ(s.bDoCorn, 1);
  EXPECT_STREQ(CongrStrPicture(2), "CONGR_VAR");
  EXPECT_EQ(ConeEngravingTable(&s).size(), 9u);
  DestroyWindow(page);
}

}  // namespace
