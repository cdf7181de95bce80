/*
 * Runs the two engraving property pages through their own controls and checks what they hand back
 * to a strategy. Data passes from an Engraving3dParams through a Load call into the shared page
 * values, from there into a newly made window, back through a Read call, and into a strategy again
 * through an Apply call. The order matters: page values have to be set before the window is made,
 * and a window has to be read before its values are applied. Those page values are shared by all
 * pages, so the fixture clears them before each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "shown_errors.h"
#include "cutter_fixture.h"
#include "lib2d/settings2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "lib2d/machining/engraving_pages.h"
#include "lib2d/machining/machining_params.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

// Separ depends on Order: it is 0 for order 2 and 1 for the other orders. The remaining fields are
// fixed, mostly to distinct values, so a field that is lost or swapped on its way through the
// pages shows up in the byte comparison.
Engraving3dParams strategy(int closed, int order, int hatch, int sweep) {
  Engraving3dParams p = DefaultEngraving3dParams();
  p.Closed = closed;
  p.Order = order;
  p.Hatch = hatch;
  p.Sweep = sweep;
  p.Hclr = 12.5, p.Intool = -2, p.Depth = 3, p.Sloy = 1, p.Step = 0.25, p.Ang = 45, p.Intool2 = 0.5;
  p.DownPlus = 0.01, p.DeltaH = 0.2, p.Hbeg = 7, p.Dz = -1;
  p.Inclin = 3, p.Finishing = 0, p.DP = 1.5, p.PP = 2.5, p.UsePrevGeom = 1;
  p.OutC = 1, p.RL = 1, p.Separ = order == 2 ? 0 : 1, p.ArcInterp = 1;
  return p;
}

class EngravingPages : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    MillPage() = MillPageValues{};
    PassPage() = PassPageValues{};
  }
  void TearDown() override {
    // The windows must go before the base fixture is taken down. IsWindow skips handles that are
    // null or already destroyed.
    for (HWND w : pages_)
      if (IsWindow(w)) DestroyWindow(w);
    CutterFolders::TearDown();
  }
  // emplace_back returns the stored element, so one expression both records the handle for
  // TearDown and gives it to the test.
  HWND pass_page() { return pages_.emplace_back(CreatePassPage(nullptr)); }
  HWND depth_page() { return pages_.emplace_back(CreateMillPage(nullptr)); }
  std::vector<HWND> pages_;
};

TEST_F(EngravingPages, StrategiesThatKeepThePagesRulesComeBackByteForByte) {
  const Engraving3dParams cases[] = {
      strategy(-1, 2, 0, 0),  // closed outside, sign kept
      strategy(1, 0, 1, 0), strategy(1, 1, 3, 1), strategy(0, 3, 2, 0), strategy(1, 4, 1, 1), strategy(-1, 3, 1, 0),
  };
  for (const auto& p : cases) {
    std::uint8_t before[kStrategyBlockSize], after[kStrategyBlockSize];
    PackEngraving3dParams(p, before);
    Engraving3dParams q = UnpackEngraving3dParams(before);
    LoadPassPageFrom(q);
    LoadMillPageFrom(q);
    // Through the pages as a person leaves them untouched.
    HWND pass = pass_page();
    HWND depth = depth_page();
    ASSERT_TRUE(pass && depth);
    // The depth page limits Depth to the cutter's length; give it room.
    EXPECT_EQ(ReadPassPage(pass), 1);
    EXPECT_EQ(ReadMillPage(depth), 1);
    // The result starts from the original block, so fields that neither page writes are equal from
    // the outset and a difference can only come from the two Apply calls.
    Engraving3dParams r = UnpackEngraving3dParams(before);
    ApplyPassPageTo(&r);
    ApplyMillPageTo(&r);
    PackEngraving3dParams(r, after);
    EXPECT_EQ(std::memcmp(before, after, kStrategyBlockSize), 0) << "Closed " << p.Closed << " Order " << p.Order;
  }
}

TEST_F(EngravingPages, ClosedMinusOneWithOrderTwoShowsTheInnerSign) {
  LoadPassPageFrom(strategy(-1, 2, 0, 0));
  HWND page = pass_page();
  EXPECT_EQ(IsDlgButtonChecked(page, 1075), 1u);
  EXPECT_EQ(IsDlgButtonChecked(page, 1274), 1u);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1274)));
  ReadPassPage(page);
  // The target starts zeroed, so the -1 can only have come from the page.
  Engraving3dParams p{};
  ApplyPassPageTo(&p);
  EXPECT_EQ(p.Closed, -1);
}

// Odd codes select 1157 and even ones 1156, while box 1078 is checked for codes 0 and 1 and clear
// for 2 and 3. Code 3, for example, shows 1157 with the box clear, and reading the page has to put
// 3 together again from those two controls.
TEST_F(EngravingPages, HatchCodesSideAndOffset) {
  const struct {
    int hatch, side, offset_box;
  } cases[] = {{3, 1, 0}, {0, 0, 1}, {2, 0, 0}, {1, 1, 1}};
  for (const auto& c : cases) {
    LoadPassPageFrom(strategy(1, 0, c.hatch, 0));
    HWND page = pass_page();
    EXPECT_EQ(IsDlgButtonChecked(page, c.side ? 1157 : 1156), 1u) << c.hatch;
    EXPECT_EQ(IsDlgButtonChecked(page, 1078), static_cast<unsigned>(c.offset_box)) << c.hatch;
    ReadPassPage(page);
    Engraving3dParams p{};
    ApplyPassPageTo(&p);
    EXPECT_EQ(p.Hatch, c.hatch);
  }
}

// The page starts at order 2 with Closed -1. Choosing order 1 has to turn the sign to 1 and lock
// box 1075 in its checked state, and both changes must reach the strategy.
TEST_F(EngravingPages, OrderOneClosesTheContoursAndFixesTheSign) {
  LoadPassPageFrom(strategy(-1, 2, 0, 0));
  HWND page = pass_page();
  plat::apply_dialog_answer(page, press("GR3_STR", IDOK, {check(1152, 1)}));
  EXPECT_EQ(IsDlgButtonChecked(page, 1075), 1u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1075)));
  EXPECT_EQ(IsDlgButtonChecked(page, 1273), 1u);
  ReadPassPage(page);
  Engraving3dParams p{};
  ApplyPassPageTo(&p);
  EXPECT_EQ(p.Order, 1);
  EXPECT_EQ(p.Closed, 1);
}

TEST_F(EngravingPages, PictureAndArcInterpolationFollowOrderAndSweep) {
  // Arc interpolation is enabled only in the rows with sweep 1 and order 0 or 4; order 2 with
  // sweep 1 leaves it disabled. For order 4 the picture also depends on the hatch: without sweep,
  // hatch 1 shows Gr3_11 and hatch 0 shows Gr3_10.
  const struct {
    int order, sweep, hatch;
    const char* picture;
    bool arcs;
  } cases[] = {
      {4, 1, 1, "Gr3_9", true}, {4, 0, 1, "Gr3_11", false}, {4, 0, 0, "Gr3_10", false}, {0, 1, 0, "Gr3_3", true},
      {1, 0, 1, "Gr3_6", false}, {2, 1, 0, "Gr3_4", false}, {3, 0, 0, "Gr3_8", false},
  };
  for (const auto& c : cases) {
    LoadPassPageFrom(strategy(1, c.order, c.hatch, c.sweep));
    HWND page = pass_page();
    char picture[32] = {};
    GetDlgItemTextA(page, 1360, picture, sizeof picture);
    EXPECT_STREQ(picture, c.picture) << c.order << " " << c.sweep;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 1081)) != 0, c.arcs) << c.order << " " << c.sweep;
  }
  // A click in the sweep group renews the picture.
  LoadPassPageFrom(strategy(1, 4, 1, 1));
  HWND page = pass_page();
  plat::apply_dialog_answer(page, press("GR3_STR", IDOK, {check(1154, 1)}));
  char picture[32] = {};
  GetDlgItemTextA(page, 1360, picture, sizeof picture);
  EXPECT_STREQ(picture, "Gr3_11");
}

TEST_F(EngravingPages, DepthFollowsTheCuttersLengthWhenThePageIsMade) {
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  cutter.Type = 0;
  cutter.Length = 8;
  SetTabParamsGr3Freza5(&cutter);
  // With a cutter length of 8, a depth of 12 is cut to 8, a depth of 0 is replaced by 8, and 5 is
  // kept. Making the page corrects the stored value as well as the text shown.
  const struct {
    double depth, shown;
  } cases[] = {{12, 8}, {0, 8}, {5, 5}};
  for (const auto& c : cases) {
    MillPage().Depth = c.depth;
    HWND page = depth_page();
    // No case expects -1, so text that cannot be parsed fails the comparison.
    double shown = -1;
    char t[64] = {};
    GetDlgItemTextA(page, 1063, t, sizeof t);
    std::sscanf(t, "%lg", &shown);
    EXPECT_EQ(shown, c.shown) << c.depth;
    EXPECT_EQ(MillPage().Depth, c.shown);
  }
}

TEST_F(EngravingPages, RefusedDepthFieldsKeepThePageOnThem) {
  set_Zor_epsilon_2d(0.01);
  MillPage().Depth = 4;
  MillPage().DownPlus = 0.01;
  MillPage().Sloy = 1;
  HWND page = depth_page();
  const struct {
    int field;
    const char* value;
  } cases[] = {{1070, "0.03"}, {1069, "5"}, {1062, "-11"}};
  for (const auto& c : cases) {
    plat::ui::reset();
    plat::apply_dialog_answer(page, press("GR3_PARAM", IDOK, {text(c.field, c.value)}));
    EXPECT_EQ(ReadMillPage(page), 0) << c.field;
    EXPECT_TRUE(error_was_shown(767) || error_was_shown(766)) << c.field;
    EXPECT_EQ(GetFocus(), GetDlgItem(page, c.field)) << c.field;
    // Mends the refused field so that the next case has a single bad value. After the loop all
    // three fields hold 0.02, which is why the final read succeeds and gives 0.02 for both
    // DownPlus and Sloy.
    plat::apply_dialog_answer(page, press("GR3_PARAM", IDOK, {text(c.field, "0.02")}));
  }
  EXPECT_EQ(ReadMillPage(page), 1);
  EXPECT_EQ(MillPage().DownPlus, 0.02);
  EXPECT_EQ(MillPage().Sloy, 0.02);
}

TEST_F(EngravingPages, StepFromTheStrategyOnlyAboveZeroAndFromTheTip) {
  MillPage().Step = 0.7;
  Engraving3dParams p = strategy(1, 0, 1, 0);
  p.Step = 0;
  LoadMillPageFrom(p);
  EXPECT_EQ(MillPage().Step, 0.7);
  // A step this small counts as no step, just like 0, and the page keeps its 0.7.
  p.Step = 1e-8;
  LoadMillPageFrom(p);
  EXPECT_EQ(MillPage().Step, 0.7);
  // The page stores half of the value passed in, so 0.4 becomes 0.2.
  SetMillPageStep(0.4);
  EXPECT_EQ(MillPage().Step, 0.2);
  // The module's strategy variables are the pages' source and target.
  Engraving3dModuleVariables().strategy = strategy(-1, 3, 2, 0);
  LoadPassPage();
  LoadMillPage();
  // Wiping the strategy between loading and applying proves that the values checked below come
  // from the pages and were not simply left in place.
  Engraving3dModuleVariables().strategy = Engraving3dParams{};
  ApplyPassPageParams();
  ApplyMillPageParams();
  EXPECT_EQ(Engraving3dModuleVariables().strategy.Closed, -1);
  EXPECT_EQ(Engraving3dModuleVariables().strategy.Hclr, 12.5);
  // The fixture does not reset the module's variables, so the test has to do it itself.
  Engraving3dModuleVariables() = Engraving3dVariables{};
}

}  // namespace
