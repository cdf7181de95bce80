/*
 * Tests the progress bar and the point, playback and object-pick dialogs through the UI driver,
 * without a user. For the point dialog the answer is queued first and consumed while the dialog
 * opens; the playback and pick dialogs are modeless, so the test opens them, finds the window by
 * template name and applies answers to it directly. Results are then read back through the
 * dialogs' own query functions. The dialogs keep state between calls, so the tests close what they
 * open and several steps build on the ones before.
 */
#include <gtest/gtest.h>

#include "model/gdi_layer.h"
#include "platform/dialog.h"
#include "platform/owner_draw.h"
#include "platform/ui_driver.h"
#include "base/dialog_framework.h"
#include "shell/object_pick_dialog.h"
#include "shell/playback_panel.h"
#include "shell/point_dialog.h"
#include "shell/progress_bar.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

TEST(ProgressBar, ShowsOnlyGrowthAndReportsAMissingBar) {
  plat::ui::reset();
  // Closes a bar that may still be open, so that the next call surely meets a missing one and
  // reports it with 1 and an error.
  EndProgressBar();
  EXPECT_EQ(ProgressBar(0.5), 1);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 751");

  InitProgressBar(0);
  const struct {
    double fraction;
    // The steps share one bar: 0.3 after 0.5 leaves 0.5, 1.7 is cut to 1.0, and -1.0 can no longer
    // lower it.
    double shown;
  } steps[] = {{0.5, 0.5}, {0.3, 0.5}, {0.5, 0.5}, {0.75, 0.75}, {1.7, 1.0}, {-1.0, 1.0}};
  for (const auto& s : steps) {
    EXPECT_EQ(ProgressBar(s.fraction), 0) << s.fraction;
    EXPECT_DOUBLE_EQ(GetProgressBarPos(), s.shown) << s.fraction;
  }
  EndProgressBar();
  // A new bar starts from 0 and does not inherit the 1.0 reached above.
  InitProgressBar(0);
  EXPECT_DOUBLE_EQ(GetProgressBarPos(), 0.0);
  EndProgressBar();
}

// Answer for the point dialog; OK is pressed unless a test names another button.
DialogAnswer point_answer(std::vector<FieldValue> fields, int button = IDOK) {
  DialogAnswer a;
  a.name = "GETPNTDLG";
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

TEST(PointDialog, CoordinatesAreEvaluatedAndCounted) {
  const struct {
    const char* typed;
    int count;
    double x, y, z;
  } cases[] = {
      {"1, 2", 2, 1, 2, 0},
      {"1 2 3", 3, 1, 2, 3},
      {"2*3,4,  5", 3, 6, 4, 5},
      {"", 0, 0, 0, 0},
      {"7", 1, 7, 0, 0},
  };
  // The result is the number of coordinates typed: "2*3,4,  5" gives 3 with x = 6, so commas and
  // spaces both separate and each part is an expression. "7" gives 1 and leaves y and z at 0.
  for (const auto& c : cases) {
    plat::ui::reset();
    // Queued before the dialog opens, because InitGetPntDialog itself applies the answer.
    plat::ui::push_dialog(point_answer({{3062, FieldValue::Kind::Text, c.typed, 0}}));
    InitGetPntDialog(0, 7, 0, 31, "X,Y,Z:");
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(GetPnt_XYZ(&x, &y, &z), c.count) << c.typed;
    EXPECT_DOUBLE_EQ(x, c.x) << c.typed;
    EXPECT_DOUBLE_EQ(y, c.y) << c.typed;
    EXPECT_DOUBLE_EQ(z, c.z) << c.typed;
    EndGetPntDialog();
  }
}

TEST(PointDialog, OffsetsFollowTheOffsetTypeAndTheirRange) {
  plat::ui::reset();
  // Offset type 0: the offset fields are disabled.
  plat::ui::push_dialog(point_answer({{3060, FieldValue::Kind::Text, "5", 0}}));
  // The mismatch comes out of the opening call: the driver refuses to type into a disabled field.
  EXPECT_THROW(InitGetPntDialog(0, 7, 0, 31, "X,Y:"), plat::ui::AnswerMismatch);
  EndGetPntDialog();

  plat::ui::reset();
  plat::ui::push_dialog(point_answer({{3060, FieldValue::Kind::Text, "5", 0}, {3061, FieldValue::Kind::Text, "-2", 0}}));
  // The first and third arguments come back as pick mode 1 and offset type 2; with this type both
  // offset fields accept text.
  InitGetPntDialog(1, 7, 2, 31, "X,Y:");
  EXPECT_EQ(GetPntPickMode(), 1);
  EXPECT_EQ(GetPntDType(), 2);
  double d1 = 0, d2 = 0;
  EXPECT_EQ(GetPnt_D1D2(&d1, &d2), 1);
  EXPECT_DOUBLE_EQ(d1, 5);
  EXPECT_DOUBLE_EQ(d2, -2);
  SetGetPntXYZ(3, 1.5, 2, 3);
  double x = 0, y = 0, z = 0;
  EXPECT_EQ(GetPnt_XYZ(&x, &y, &z), 3);
  EndGetPntDialog();
  // Closing resets the pick mode, though the texts typed stay for the next opening.
  EXPECT_EQ(GetPntPickMode(), 0);

  // The texts are kept for the next opening; an offset out of range is refused.
  plat::ui::reset();
  plat::ui::push_dialog(point_answer({{3061, FieldValue::Kind::Text, "20000", 0}}));
  InitGetPntDialog(0, 7, 1, 31, "X,Y:");
  EXPECT_EQ(GetPnt_D1D2(&d1, &d2), 0);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 767");
  // Cleared so that the 1.5 below must come from the kept text and not from the earlier read.
  x = y = z = 0;
  EXPECT_EQ(GetPnt_XYZ(&x, &y, &z), 3);
  EXPECT_DOUBLE_EQ(x, 1.5);
  EndGetPntDialog();
}

// Answer for a dialog of the given template; without fields it is a bare button press.
DialogAnswer named(const char* name, int button, std::vector<FieldValue> fields = {}) {
  DialogAnswer a;
  a.name = name;
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

TEST(PlaybackPanel, RequestsAreGivenOnceAndTheSpeedIsLimited) {
  plat::ui::reset();
  double speed = -1;
  EXPECT_EQ(DinPathGetParams(&speed), 0);  // not open
  const struct {
    double given;
    double kept;
  } speeds[] = {{-2, 0}, {0.25, 0.25}, {7, 1}};
  for (const auto& s : speeds) {
    InitDinPathDialog(s.given);
    HWND panel = zor::shell::modeless_window("DINPATH");
    ASSERT_NE(panel, nullptr);
    // The same button, 3380, alternates: the first press is reported as 2, the next as 3. Reading
    // a request clears it, so a second read returns 0.
    plat::apply_dialog_answer(panel, named("DINPATH", 3380));
    EXPECT_EQ(DinPathGetParams(&speed), 2);
    EXPECT_DOUBLE_EQ(speed, s.kept);
    EXPECT_EQ(DinPathGetParams(&speed), 0);
    plat::apply_dialog_answer(panel, named("DINPATH", 3380));
    EXPECT_EQ(DinPathGetParams(&speed), 3);
    EXPECT_EQ(DinPathGetParams(&speed), 0);
    plat::apply_dialog_answer(panel, named("DINPATH", 3380, {{3382, FieldValue::Kind::Pos, "", 64}}));
    EXPECT_EQ(DinPathGetParams(&speed), 2);  // the pause replaces the pending speed change
    DinPathContinuePlay();
    EXPECT_EQ(DinPathGetParams(&speed), 3);
    // The slider position 64 gives 0.25 whatever speed the panel opened with; the first and last
    // rows, opened at 0 and 1, prove that it was taken over.
    EXPECT_DOUBLE_EQ(speed, 0.25);
    EndDinPathDialog();
    EXPECT_EQ(zor::shell::modeless_window("DINPATH"), nullptr);
  }
}

// On the screen each colour button is its palette colour framed in black,
// with a black box inside while the colour is off.
TEST(ObjectPickDialog, ColourButtonsShowTheirColourAndWhetherItIsOff) {
  plat::ui::reset();
  // Creates the drawing pens before the buttons are painted; they are freed after the dialog has
  // closed.
  gks_init_pens();
  InitGetObjDialog(1, 0b0001, 0b1, 0b1, 0xFFE, 0);  // colour button 0 off
  HWND dlg = zor::shell::modeless_window("GETOBJDLG");
  ASSERT_NE(dlg, nullptr);
  // The buttons are painted into a bitmap in memory, whose pixels can be read back.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 20, 16);
  HGDIOBJ old = SelectObject(dc, bm);
  const struct {
    int id;
    int palette;
    // The palette number does not follow from the id by a fixed offset: 3049 is colour 2, but 3056
    // is 11 and 3062 is 14.
    bool off;
  } cases[] = {{3048, 1, true}, {3049, 2, false}, {3056, 11, false}, {3062, 14, false}};
  for (const auto& c : cases) {
    // The message Windows sends to the owner of an owner-drawn button, built by hand for a 20 by
    // 16 area. Pixel (0,0) then lies on the frame, (2,2) in the colour, and (10,8) in the middle
    // where the black box would be.
    DRAWITEMSTRUCT d{ODT_BUTTON, static_cast<UINT>(c.id), 0, ODA_DRAWENTIRE, 0, GetDlgItem(dlg, c.id), dc, RECT{0, 0, 20, 16}, 0};
    SendMessageA(dlg, WM_DRAWITEM, static_cast<WPARAM>(c.id), reinterpret_cast<LPARAM>(&d));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0)) << c.id;                 // the frame
    EXPECT_EQ(GetPixel(dc, 2, 2), gs_get_RGB(c.palette)) << c.id;        // the colour
    EXPECT_EQ(GetPixel(dc, 10, 8), c.off ? RGB(0, 0, 0) : gs_get_RGB(c.palette)) << c.id;
  }
  // Another control's drawing is not the colour buttons'.
  RECT all{0, 0, 20, 16};
  // Painted white first, so that a stray drawing for control 3044 would show.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DRAWITEMSTRUCT other{ODT_BUTTON, 3044, 0, ODA_DRAWENTIRE, 0, nullptr, dc, all, 0};
  SendMessageA(dlg, WM_DRAWITEM, 3044, reinterpret_cast<LPARAM>(&other));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  // A bitmap has to be out of the device context before DeleteObject can delete it.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
  EndGetObjDialog();
  gks_free_pens();
}

TEST(ObjectPickDialog, FiltersFollowTheButtonsAndEndOpensThemAgain) {
  plat::ui::reset();
  InitGetObjDialog(1, 0b0011, 0b101, 0b111, 0xFFF, 0);
  HWND dlg = zor::shell::modeless_window("GETOBJDLG");
  ASSERT_NE(dlg, nullptr);
  int elem = 0, colour = 0;
  const struct {
    int button;
    int elem_types;
    int colour_mask;
  } steps[] = {
      {3045, 0b010, 0xFFF},  // invert the allowed element types
      {3044, 0b111, 0xFFF},  // all allowed on
      {3048, 0b111, 0xFFE},  // colour button 0 off
      {3047, 0b111, 0x001},  // invert all colours
      {3046, 0b111, 0xFFF},
  };
  // Each press starts from the state the last one left. Inverting 0b101 within the allowed 0b111
  // gives 0b010; with colour 0 off, 0xFFE inverts to 0x001. The pick filters must agree with the
  // two getters after each press.
  for (const auto& s : steps) {
    plat::apply_dialog_answer(dlg, named("GETOBJDLG", s.button));
    EXPECT_EQ(GetObjElemType(), s.elem_types) << s.button;
    EXPECT_EQ(GetObjColorType(), s.colour_mask) << s.button;
    GetObjPickFilters(&elem, &colour);
    EXPECT_EQ(elem, s.elem_types & 0b111);
    EXPECT_EQ(colour, s.colour_mask);
  }
  // An element type outside the mask and a pick type outside its mask are out of reach.
  SetGetObjCtrls(1, 0b0011, 0b101, 0b011, 0xFFF);
  EXPECT_THROW(plat::apply_dialog_answer(dlg, named("GETOBJDLG", 3045, {{3040, FieldValue::Kind::Check, "", 0}})),
               plat::ui::AnswerMismatch);
  EXPECT_THROW(plat::apply_dialog_answer(dlg, named("GETOBJDLG", 3036)), plat::ui::AnswerMismatch);
  plat::apply_dialog_answer(dlg, named("GETOBJDLG", 3035));
  EXPECT_EQ(GetObjPickType(), 2);
  // Disables OK, so the driver refuses to press it.
  EnableEnterBut(0);
  EXPECT_EQ(IsEnterEnabled(), 0);
  EXPECT_THROW(plat::apply_dialog_answer(dlg, named("GETOBJDLG", IDOK)), plat::ui::AnswerMismatch);
  EndGetObjDialog();
  GetObjPickFilters(&elem, &colour);
  // With the dialog closed both filters are wide open, so later picks are not limited by its last
  // settings.
  EXPECT_EQ(elem, 0xFFFF);
  EXPECT_EQ(colour, 0xFFFF);
}

}  // namespace
