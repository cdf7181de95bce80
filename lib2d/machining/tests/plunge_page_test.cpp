// The plunge page "EQW_CUT" of the pocketing dialogs.
#include "lib2d/machining/plunge_page.h"

#include <gtest/gtest.h>

#include <string>

#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;

// Sets a code and a radius, builds the page window from them, works its controls and checks what
// comes back. Values go from SetTabParamsEqwCut through the shared PlungePage() state into the
// window; TabSaveDlgEqwCut reads the window back, and only then does GetTabParamsEqwCut give the
// new code. The state outlives a test, so the fixture clears it before each one.
const char* const kPictures[5] = {"EQW_CUT_VERT_H", "EQW_CUT_VERT_A", "EQW_CUT_INCL_H", "EQW_CUT_INCL_A",
                                  "EQW_CUT_SCREW"};

class PlungePage : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    // The qualifier is needed: inside the fixture the plain name means the fixture class itself,
    // not the function.
    zor2d::PlungePage() = {};
  }
  void TearDown() override {
    // A failed ASSERT leaves the test early with the window still open; IsWindow skips a handle
    // already destroyed.
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    CutterFolders::TearDown();
  }
  std::string picture() {
    char buf[64] = {};
    GetDlgItemTextA(page_, 1389, buf, sizeof buf);
    return buf;
  }
  HWND page_ = nullptr;
};

TEST_F(PlungePage, CodesKindsVariantsAndPictures) {
  // The code is twice the kind plus the variant: 3 is kind 1 (button 1095) with variant 1 (button
  // 1097).
  const struct {
    int code;
    int kind_button, variant_button;
    bool radius;
    const char* picture;
  } cases[] = {{0, 1094, 1096, false, "EQW_CUT_VERT_H"}, {1, 1094, 1097, false, "EQW_CUT_VERT_A"},
               {2, 1095, 1096, false, "EQW_CUT_INCL_H"}, {3, 1095, 1097, false, "EQW_CUT_INCL_A"},
               {4, 1105, 1096, true, "EQW_CUT_SCREW"},   {5, 1105, 1097, true, "EQW_CUT_SCREW"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    zor2d::SetTabParamsEqwCut(c.code, 2.5, kPictures);
    page_ = zor2d::CreateDlgEqwCut(nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page_, c.kind_button), 1u);
    EXPECT_EQ(IsDlgButtonChecked(page_, c.variant_button), 1u);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, 1107)) != 0, c.radius);
    EXPECT_EQ(picture(), c.picture);
    int code = -1;
    double radius = 0;
    ASSERT_EQ(zor2d::TabSaveDlgEqwCut(page_), 1);
    zor2d::GetTabParamsEqwCut(&code, &radius);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(radius, 2.5);
    DestroyWindow(page_);
  }
  page_ = nullptr;
  // A code out of range keeps the kind and variant.
  zor2d::SetTabParamsEqwCut(9, 1, kPictures);
  // Kind 2 and variant 1 are left over from code 5, the last case of the loop.
  EXPECT_EQ(zor2d::PlungePage().kind, 2);
  EXPECT_EQ(zor2d::PlungePage().variant, 1);
}

TEST_F(PlungePage, ClicksChangeTheCodeAndARefusedRadiusKeepsThePage) {
  zor2d::SetTabParamsEqwCut(5, 1.0, kPictures);
  page_ = zor2d::CreateDlgEqwCut(nullptr);
  plat::apply_dialog_answer(page_, press("EQW_CUT", IDOK, {check(1094, 1), check(1096, 1)}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 1107)));
  EXPECT_EQ(picture(), "EQW_CUT_VERT_H");
  ASSERT_EQ(zor2d::TabSaveDlgEqwCut(page_), 1);
  int code = -1;
  double radius = 0;
  zor2d::GetTabParamsEqwCut(&code, &radius);
  EXPECT_EQ(code, 0);
  plat::apply_dialog_answer(page_, press("EQW_CUT", IDOK, {check(1105, 1), text(1107, "-1")}));
  EXPECT_EQ(zor2d::TabSaveDlgEqwCut(page_), 0);
  // The refused -1 replaces the 1.0 set at the start with 0, so a refusal still changes the stored
  // radius.
  EXPECT_EQ(zor2d::PlungePage().radius, 0) << "the field shows the limit";
}

}  // namespace
