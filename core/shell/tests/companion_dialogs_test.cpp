#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/point_dialog.h"
#include "shell/progress_bar.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

TEST(ProgressBar, ShowsOnlyGrowthAndReportsAMissingBar) {
  plat::ui::reset();
  EndProgressBar();
  EXPECT_EQ(ProgressBar(0.5), 1);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 751");

  InitProgressBar(0);
  const struct {
    double fraction;
    double shown;
  } steps[] = {{0.5, 0.5}, {0.3, 0.5}, {0.5, 0.5}, {0.75, 0.75}, {1.7, 1.0}, {-1.0, 1.0}};
  for (const auto& s : steps) {
    EXPECT_EQ(ProgressBar(s.fraction), 0) << s.fraction;
    EXPECT_DOUBLE_EQ(GetProgressBarPos(), s.shown) << s.fraction;
  }
  EndProgressBar();
  InitProgressBar(0);
  EXPECT_DOUBLE_EQ(GetProgressBarPos(), 0.0);
  EndProgressBar();
}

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
  for (const auto& c : cases) {
    plat::ui::reset();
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
  EXPECT_THROW(InitGetPntDialog(0, 7, 0, 31, "X,Y:"), plat::ui::AnswerMismatch);
  EndGetPntDialog();

  plat::ui::reset();
  plat::ui::push_dialog(point_answer({{3060, FieldValue::Kind::Text, "5", 0}, {3061, FieldValue::Kind::Text, "-2", 0}}));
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
  EXPECT_EQ(GetPntPickMode(), 0);

  // The texts are kept for the next opening; an offset out of range is refused.
  plat::ui::reset();
  plat::ui::push_dialog(point_answer({{3061, FieldValue::Kind::Text, "20000", 0}}));
  InitGetPntDialog(0, 7, 1, 31, "X,Y:");
  EXPECT_EQ(GetPnt_D1D2(&d1, &d2), 0);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 767");
  x = y = z = 0;
  EXPECT_EQ(GetPnt_XYZ(&x, &y, &z), 3);
  EXPECT_DOUBLE_EQ(x, 1.5);
  EndGetPntDialog();
}

}  // namespace
