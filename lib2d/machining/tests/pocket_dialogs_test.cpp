// The pocketing dialogs and their pages.
#include "lib2d/machining/pocket_pages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "cutter_fixture.h"
#include "lib2d/machining/plunge_page.h"
#include "lib2d/machining/processing_page.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

// Runs the offset and zigzag pocketing dialogs with prepared answers and checks the records they
// fill, then drives two zigzag pages as separate windows. An answer has to be queued before its
// dialog is called, because the call returns only when the dialog has closed. The pages keep their
// values in shared states, so the fixture clears them before each test and nothing carries over
// from the one before.
class Pocketing : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    EqwStrPage() = {};
    EqwParPage() = {};
    ShStrPage() = {};
    ShParPage() = {};
    zor2d::PlungePage() = {};
    zor2d::ProcessingPage() = {};
  }
};

// Stored defaults read back and shown again through every page come back
// as they were.
TEST_F(Pocketing, DefaultsComeBackThroughEveryPage) {
  {
    PocketEqwParams stored, p;
    Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
    ASSERT_EQ(ParamRowsSet(PocketEqwTable(&stored)), 1);
    // Spoils two values first; otherwise p would equal the stored record from its construction,
    // and the read would prove nothing.
    p.Mill = 7, p.Overlap = 9;
    ParamRowsGet(PocketEqwTable(&p));
    // Turning through the four tabs before IDOK sends the values through the pages, so one that a
    // page drops or changes shows in the comparison.
    answer("GR3_TAB", IDOK, {tab(1), tab(2), tab(3), tab(4)});
    ASSERT_EQ(OffsetPocketDialog(&p, &cutter), 1);
    EXPECT_EQ(values_of(PocketEqwTable(&p)), values_of(PocketEqwTable(&stored)));
  }
  {
    PocketShadingParams stored, p;
    Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
    ASSERT_EQ(ParamRowsSet(PocketShadingTable(&stored)), 1);
    p.Order = 2, p.Out = 9;
    ParamRowsGet(PocketShadingTable(&p));
    answer("GR3_TAB", IDOK, {tab(1), tab(2), tab(3), tab(4)});
    ASSERT_EQ(ZigzagPocketDialog(&p, &cutter), 1);
    EXPECT_EQ(values_of(PocketShadingTable(&p)), values_of(PocketShadingTable(&stored)));
  }
}

TEST_F(Pocketing, PagesOfOffsetPocketing) {
  PocketEqwParams p;
  Freza5Record cutter = DefaultFreza5Record(CutterDefaults::Milling);
  // Code 5 is the third plunge kind with the second variant, so the 0 expected below shows that
  // the clicks on the third tab arrived.
  p.Cutting = 5;
  answer("GR3_TAB", IDOK,
         {tab(1), check(1094, 1), check(1108, 1), text(1110, "2.5"), tab(2), text(1089, "0.7"), tab(3),
          check(1094, 1), check(1096, 1)});
  ASSERT_EQ(OffsetPocketDialog(&p, &cutter), 1);
  EXPECT_EQ(p.Mill, 0);
  EXPECT_EQ(p.SpeedW, 1);
  EXPECT_EQ(p.RCirc, 2.5);
  EXPECT_EQ(p.Overlap, 0.7);
  EXPECT_EQ(p.Cutting, 0) << "vertical plunge, first variant";
  // Cancel keeps the record.
  answer("GR3_TAB", IDCANCEL, {tab(2), text(1089, "0.9")});  // reopened on the plunge page
  EXPECT_EQ(OffsetPocketDialog(&p, &cutter), 0);
  EXPECT_EQ(p.Overlap, 0.7);
}

TEST_F(Pocketing, ZigzagStrategyRules) {
  PocketShadingParams p;
  p.OrCont = 1;
  p.Cont = 1;
  SetTabParamsShStr(p);
  EXPECT_EQ(ShStrPage().OrCont, 0) << "contours first rule out the other order";
  // The order picks SH_SH, SH_C or SH_CNO, hatching 0 gives the 2 and hatching 1 the 1, and mill 0
  // gives RIGHT and 1 LEFT. Order 3 is past the last one and gives the same name as order 0.
  const struct {
    int order, mill, hatching;
    const char* picture;
  } cases[] = {{0, 0, 0, "SH_SH_2_RIGHT"}, {0, 1, 1, "SH_SH_1_LEFT"}, {1, 0, 1, "SH_C_1_RIGHT"},
               {2, 1, 0, "SH_CNO_2_LEFT"}, {3, 0, 0, "SH_SH_2_RIGHT"}};
  for (const auto& c : cases) {
    ShStrValues v;
    v.Order = c.order, v.Mill = c.mill, v.Hatching = c.hatching;
    EXPECT_STREQ(ShStrPicture(v), c.picture);
  }
  HWND page = CreateDlgShStr(nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1096)));
  // The order counts: clearing 1109 switches the contours off, which frees 1096, greyed until
  // then, for the tick that sets OrCont.
  plat::apply_dialog_answer(page, press("SH_STR", IDOK, {check(1109, 0), check(1096, 1), check(1156, 1)}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1102))) << "no transfer without hatching";
  ASSERT_EQ(TabSaveDlgShStr(page), 1);
  EXPECT_EQ(ShStrPage().Cont, 0);
  EXPECT_EQ(ShStrPage().OrCont, 1);
  EXPECT_EQ(ShStrPage().Hatching, 0);
  DestroyWindow(page);
  // The parameters page offers the outside step only with contours.
  page = CreateDlgShPar(nullptr);
  // Cont was saved as 0 by the strategy page above, so that save has to come before this page is
  // built.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1103)));
  plat::apply_dialog_answer(page, press("SH_PAR", IDOK, {text(1098, "400")}));
  EXPECT_EQ(TabSaveDlgShPar(page), 0) << "a refused angle keeps the page";
  DestroyWindow(page);
}

}  // namespace
