// Strategy pages of the tabbed operation dialogs.
#include "lib2d/machining/strategy_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

// Collects the page windows a test creates and destroys them before the base fixture takes its
// folders down, even when an assertion ends the test early.
class StrategyPages : public CutterFolders {
 protected:
  void TearDown() override {
    // A page may already be gone by now, so the handle is tested first.
    for (HWND w : pages_)
      if (IsWindow(w)) DestroyWindow(w);
    CutterFolders::TearDown();
  }
  // emplace_back returns the stored element, so the call can wrap the creation of a page and pass
  // the handle on.
  HWND keep(HWND w) { return pages_.emplace_back(w); }
  static std::string field(HWND page, int id) {
    // Zeroed, so a control without text reads as an empty string; longer text is cut to 63
    // characters.
    char buf[64] = {};
    GetDlgItemTextA(page, id, buf, sizeof buf);
    return buf;
  }
  std::vector<HWND> pages_;
};

// The check box needs all three flags, while the picture follows approach and retreat alone:
// without correction it is still +P+O.
TEST_F(StrategyPages, CentreContourCheckNeedsCorrectionApproachAndRetreat) {
  const struct {
    int correction, approach, retreat;
    bool enabled;
    const char* picture;
  } cases[] = {{0, 1, 1, false, "+P+O"}, {1, 1, 1, true, "+P+O"}, {1, 0, 1, false, "-P+O"}, {1, 1, 0, false, "+P-O"}};
  for (const auto& c : cases) {
    CentreContourStrategy r;
    r.Correction = c.correction, r.Approach = c.approach, r.Retreat = c.retreat;
    // The parameters go in before the page is created, because the page takes its fields from
    // them.
    SetTabParamsObrcon1(r);
    HWND page = keep(CreateDlgObrcon1(nullptr));
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 1361)) != 0, c.enabled);
    EXPECT_EQ(field(page, 1387), c.picture);
  }
}

TEST_F(StrategyPages, PicturesOfEngravingAndDrilling) {
  EXPECT_STREQ(Gr2StrPicture(2, 1), "Gr2_6");
  EXPECT_STREQ(Gr2StrPicture(0, 0), "Gr2_1");
  DrillStrategy d;
  // The hand point outranks the colour: both are set here, and the colour picture appears only
  // once the hand point is cleared.
  d.HandPoint = 1, d.Drill = 1, d.Color = 1;
  EXPECT_STREQ(DrillStrPicture(d), "DR_STR_HAND");
  d = {};
  d.Color = 1;
  EXPECT_STREQ(DrillStrPicture(d), "DR_STR_CLR");
  d = {};
  d.AddType = 1, d.CirclePoint = 1, d.MarkerPoint = 0;
  EXPECT_STREQ(DrillStrPicture(d), "DR_STR_P_C");
  // Unchecking the markers turns the circles on.
  SetTabParamsDrillStr(DrillStrategy{});
  HWND page = keep(CreateDlgDrillStr(nullptr));
  // The answer changes only the controls; the save then moves them to the stored parameters, where
  // the getter finds them.
  plat::apply_dialog_answer(page, press("DRILL_STR", IDOK, {check(1392, 0)}));
  ASSERT_EQ(TabSaveDlgDrillStr(page), 1);
  GetTabParamsDrillStr(&d);
  EXPECT_EQ(d.MarkerPoint, 0);
  EXPECT_EQ(d.CirclePoint, 1);
}

TEST_F(StrategyPages, SpiderFeedsAndHeights) {
  SpiderFeeds f;
  // A safe feed of -1 is shown as the word RAPID, and saving must turn that word back into -1.
  f.F_Safe = -1;
  SetTabParamsSpFeed(f);
  HWND page = keep(CreateDlgSpFeed(nullptr));
  EXPECT_EQ(field(page, 3144), "RAPID");
  ASSERT_EQ(TabSaveDlgSpFeed(page), 1);
  GetTabParamsSpFeed(&f);
  EXPECT_EQ(f.F_Safe, -1);
  EXPECT_EQ(f.OptFdr, 1);
  EXPECT_EQ(f.OptPath, 1);

  SpiderHeights h;
  // The refused save still corrects the layer: 5 against a depth of 3 comes back as 3, in the
  // parameters and in the field.
  h.Depth = 3, h.Sloy = 5;
  SetTabParamsSpParam(h);
  page = keep(CreateDlgSpParam(nullptr));
  EXPECT_EQ(TabSaveDlgSpParam(page), 0) << "a layer below the depth is refused";
  GetTabParamsSpParam(&h);
  EXPECT_EQ(h.Sloy, 3) << "the field shows the depth";
  EXPECT_EQ(field(page, 1069), "3");
}

TEST_F(StrategyPages, EngravingFinishing) {
  EngravingFinish r;
  r.Finishing = 1;
  SetTabParamsGr3Rev(r);
  HWND page = keep(CreateDlgGr3Rev(nullptr));
  plat::apply_dialog_answer(page, press("GR3_REV", IDOK, {check(1076, 1), check(1079, 1)}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1076)));
  ASSERT_EQ(TabSaveDlgGr3Rev(page), 1);
  GetTabParamsGr3Rev(&r);
  EXPECT_EQ(r.Inclin, 0) << "both checked";
  EXPECT_EQ(r.Finishing, 0) << "DP and PP both 0";
  // One nonzero depth is enough for Finishing to survive; this time no page lies between setting
  // and getting.
  r.Inclin = 2, r.DP = 0.5, r.Finishing = 1;
  SetTabParamsGr3Rev(r);
  EngravingFinish back;
  GetTabParamsGr3Rev(&back);
  EXPECT_EQ(back.Inclin, 2);
  EXPECT_EQ(back.Finishing, 1);
}

TEST_F(StrategyPages, TablesRoundTripThroughTheStore) {
  // Separate structs for writing and reading, so that the values can reach m2 only through the
  // store, and m3 only through the page.
  MarkingStrategy m, m2;
  m.Num = 7, m.Color = 1;
  ASSERT_EQ(ParamRowsSet(MarkingTable(&m)), 1);
  ParamRowsGet(MarkingTable(&m2));
  EXPECT_EQ(m2.Num, 7);
  EXPECT_EQ(m2.Color, 1);
  SetTabParamsMrkStr(m2);
  HWND page = keep(CreateDlgMrkStr(nullptr));
  ASSERT_EQ(TabSaveDlgMrkStr(page), 1);
  MarkingStrategy m3;
  GetTabParamsMrkStr(&m3);
  EXPECT_EQ(m3.Num, 7);
  EXPECT_EQ(m3.Color, 1);
  DrillStrategy d;
  EXPECT_EQ(DrillStrategyTable(&d).size(), 10u);
  SpiderHeights h;
  SpiderFeeds f;
  EXPECT_EQ(SpiderTable(&h, &f).size(), 13u);
  CentreContourStrategy c;
  EXPECT_EQ(CentreContourTable(&c).size(), 5u);
}

}  // namespace
