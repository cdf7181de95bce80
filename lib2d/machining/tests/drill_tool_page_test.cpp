// The drilling tool page and the drilling dialog.
#include "lib2d/machining/drill_tool_page.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

class DrillPageTest : public CutterFolders {
 protected:
  // The page remembers values outside its window, so they would carry over into the next test
  // without the reset.
  void SetUp() override {
    CutterFolders::SetUp();
    ResetDrillPage();
  }
};

TEST_F(DrillPageTest, OutlinesByKind) {
  DrillTool t;
  t.Diametr = 0;
  EXPECT_TRUE(DrillToolOutline(t, 0).cross) << "no diameter: two diagonals";
  // With Length equal to Length_max nothing is left for a shank. The tip is 6 / (2 tan 45) = 3
  // high. Raising Length_max to 30 further down leaves 10 above the cutting length, and the shank
  // appears.
  t.Diametr = 6, t.Length = 20, t.Length_max = 20, t.Tip = 90;
  DrillOutline o = DrillToolOutline(t, 0);
  ASSERT_EQ(o.parts.size(), 1u) << "a drill without shank shows its tip only";
  EXPECT_DOUBLE_EQ(o.parts[0][0].second, 3.0) << "tip height D / (2 tan 45)";
  EXPECT_TRUE(DrillToolOutline(t, 3).parts.empty()) << "a reamer without shank shows nothing beside the axis";
  t.Length_max = 30;
  o = DrillToolOutline(t, 3);
  ASSERT_EQ(o.parts.size(), 2u);
  EXPECT_DOUBLE_EQ(o.parts[1][0].second, 0.0) << "the reamer's body starts at the tip";
  EXPECT_EQ(DrillToolOutline(t, 5).parts.size(), 3u);
}

// Switching drill -> tap -> drill brings back the drill's values, a point
// angle typed before included; the tap hides the angle and shows the step.
TEST_F(DrillPageTest, KindsKeepTheirValues) {
  // The angle 100 and diameter 7 typed for the drill must survive two switches, to the tap (1384)
  // and to the kind behind 1386, before 1383 brings the drill back. The tap shows its own 6
  // meanwhile, so the kinds do not share one set of values.
  DrillTool t;
  t.Type = 0, t.Tip = 118, t.Diametr = 8;
  SetTabParamsDrillInstr(t);
  HWND page = CreateDlgDrillInstr(nullptr);
  plat::apply_dialog_answer(page, press("DRILL_INSTR", IDOK, {text(1055, "100"), text(1054, "7")}));
  plat::apply_dialog_answer(page, press("DRILL_INSTR", IDOK, {check(1384, 1)}));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1055)));
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 1060)));
  EXPECT_EQ(DrillPage().tool.Diametr, 6) << "the tap's own remembered values";
  plat::apply_dialog_answer(page, press("DRILL_INSTR", IDOK, {check(1386, 1)}));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1055)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1060)));
  plat::apply_dialog_answer(page, press("DRILL_INSTR", IDOK, {check(1383, 1)}));
  EXPECT_EQ(DrillPage().tool.Tip, 100);
  EXPECT_EQ(DrillPage().tool.Diametr, 7);
  // The save has to come before GetTabParamsDrillInstr, which hands out the page's saved tool.
  ASSERT_EQ(TabSaveDlgDrillInstr(page), 1);
  DrillTool back;
  GetTabParamsDrillInstr(&back);
  EXPECT_EQ(back.Type, 0);
  EXPECT_EQ(back.Tip, 100);
  DestroyWindow(page);
}

TEST_F(DrillPageTest, StoreAndLoadThroughTheDatabase) {
  DrillTool t;
  t.Type = 1, t.Diametr = 5, t.Step = 0.8, t.Length = 30, t.Shank_diametr = 4, t.Length_max = 50;
  std::strcpy(t.Name, "M5");
  SetTabParamsDrillInstr(t);
  HWND page = CreateDlgDrillInstr(nullptr);
  plat::apply_dialog_answer(page, press("DRILL_INSTR", 1161));
  // The record runs kind code, number, diameter, length, step, shank diameter, full length. Type 1
  // is stored under code 20, whose layout has the step and no point angle.
  EXPECT_EQ(stored(20, "M5"), "20\n1\n5\n30\n0.8\n4\n50\n");
  DestroyWindow(page);
}

TEST_F(DrillPageTest, DrillingDialogRoundTrip) {
  DrillTool tool;
  DrillStrategy strategy;
  strategy.Rmax = 12;
  // The copy is taken before the dialog writes to tool. Both tabs are visited without an edit, so
  // the tool must come back equal to it and the strategy must keep its 12.
  const DrillTool before = tool;
  answer("GR3_TAB", IDOK, {tab(1), tab(2)});
  ASSERT_EQ(DrillingDialog(&tool, &strategy), 1);
  EXPECT_EQ(tool.Diametr, before.Diametr);
  EXPECT_EQ(tool.Tip, before.Tip);
  EXPECT_STREQ(tool.Name, before.Name);
  EXPECT_EQ(strategy.Rmax, 12);
  EXPECT_EQ(DrillToolTable(&tool).size(), 10u);
}

}  // namespace
