// The drafting dialogs: range checks, the checks of OK, the computed and
// coupled fields, and the values kept between calls.
#include <cmath>
#include <string>

#include "lib2d/drafting_dialogs2d.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

using FV = plat::ui::FieldValue;

class DraftingDialogs : public SelectionTest {
 protected:
  // The dialogs keep their values between calls, so without the reset a test would start from what
  // an earlier one typed.
  void SetUp() override {
    SelectionTest::SetUp();
    reset_drafting_dialogs2d();
  }
  static FV text(int id, const std::string& t) { return {id, FV::Kind::Text, t}; }
  static FV click(int id) { return {id, FV::Kind::Check, "", 1}; }
};

TEST_F(DraftingDialogs, AFieldOutOfRangeIsSetToItsLimitAndTheDialogStaysOpen) {
  struct Case {
    const char* typed;
    int message;
    const char* second;  // what the second OK finds typed ("": what the field shows)
    double taken;
  };
  // A number beyond a limit is replaced by that limit, and a second OK accepts it: -5 becomes 0.
  // "abc" gives no number to limit, so the second answer has to type one.
  const Case cases[] = {{"-5", 766, "", 0}, {"1e40", 767, "", 3.4028234663852886e38}, {"abc", 763, "12", 12}};
  for (const Case& c : cases) {
    plat::ui::reset();
    reset_drafting_dialogs2d();
    double v[4] = {10, 5, 0, 360};
    plat::ui::push_dialog({"SPIRAL", {text(1113, c.typed)}, 1});
    if (*c.second) plat::ui::push_dialog({"SPIRAL", {text(1113, c.second)}, 1});
    else plat::ui::push_dialog({"SPIRAL", {}, 1});  // OK again over the limit the field shows
    EXPECT_EQ(SpiralCurveDialog(v), 1) << c.typed;
    EXPECT_TRUE(error_was_shown(c.message)) << c.typed;
    EXPECT_EQ(v[0], c.taken) << c.typed;
  }
  double a[4] = {10, 10, 20, 0};
  int kind = 2, check = 0;  // an arc approach: its angle is asked
  // 400 is above the limit of 360, and the second OK takes 360 without any typing.
  plat::ui::push_dialog({"PDOTH", {text(1146, "400")}, 1});
  plat::ui::push_dialog({"PDOTH", {}, 1});
  EXPECT_EQ(ApproachDialog(a, &kind, &check), 1);
  EXPECT_TRUE(error_was_shown(767));
  EXPECT_EQ(a[3], 360);
}

TEST_F(DraftingDialogs, TheCurveStepMustLeadFromTheStartToTheEnd) {
  double from = 0, to = 10, step = 0;
  char x[256] = "sin(t)*cos(t)", y[256] = "cos(t)";
  // Three tries in one call: a step of 0 never gets from 0 to 10 and gives 713, a step of -1 leads
  // away from the end and gives 104, and 0.5 is accepted. The errors add up over the tries, so
  // both can be checked afterwards.
  plat::ui::push_dialog({"PARCRV2D", {}, 1});
  plat::ui::push_dialog({"PARCRV2D", {text(1086, "-1")}, 1});
  plat::ui::push_dialog({"PARCRV2D", {text(1086, "0.5"), text(1087, "t")}, 1});
  EXPECT_EQ(ParamCurveDialog(&from, &to, &step, x, y), 1);
  EXPECT_TRUE(error_was_shown(713));
  EXPECT_TRUE(error_was_shown(104));
  EXPECT_EQ(step, 0.5);
  EXPECT_STREQ(x, "t");
  EXPECT_STREQ(y, "cos(t)");
}

TEST_F(DraftingDialogs, ToleranceGivesTheLargerDeviationFirst) {
  // Both orders of typing must end in the same result, so the second pair shows that the values
  // are exchanged.
  for (const auto& [first, second] : {std::pair{"0.1", "-0.2"}, {"-0.2", "0.1"}}) {
    double upper = 0, lower = 0;
    plat::ui::push_dialog({"ADMIT", {text(1057, first), text(1060, second)}, 1});
    EXPECT_EQ(ToleranceDialog(&upper, &lower), 1);
    EXPECT_EQ(upper, 0.1);
    EXPECT_EQ(lower, -0.2);
  }
}

TEST_F(DraftingDialogs, ACircleTypedByItsDiameter) {
  double r = 10, d = 20;
  int input = 0, size = 0;
  // The click changes the entry to the diameter, and the radius follows from it: 30 / 2 = 15.
  plat::ui::push_dialog({"CIRC", {click(1241), text(1238, "30")}, 1});
  EXPECT_EQ(CircleDialog(&r, &d, &input, &size), 1);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(r, 15);
  EXPECT_EQ(d, 30);
}

TEST_F(DraftingDialogs, ConeOfLengthZeroGetsARightAngleOrNone) {
  struct Case {
    const char* d2;
    double angle;
  };
  // With no length the sign of the step decides. From d1 = 10, a d2 of 30 is larger and gives 90,
  // -10 is smaller and gives -90, and an equal d2 leaves no step and gives 0.
  for (const Case& c : {Case{"30", 90}, Case{"-10", -90}, Case{"10", 0}}) {
    double p = 0, d1 = 10, length = 0, d2 = 20;
    int kind = 0;
    plat::ui::push_dialog({"KONUS", {click(1230), text(1042, c.d2), text(1044, "0")}, 1});
    EXPECT_EQ(ConeDialog(&p, &d1, &length, &d2, &kind), 1) << c.d2;
    // The angle is not among the arguments, so it is read from the values that the dialog keeps.
    EXPECT_NEAR(DraftingDialogValues2D("KONUS").reals[4], c.angle, 1e-9) << c.d2;
  }
}

TEST_F(DraftingDialogs, AReopenedDialogShowsItsLastValuesAndCancelChangesNothing) {
  double v[3] = {10, 0, 360};
  plat::ui::push_dialog({"EVOLV", {text(1117, "25")}, 1});
  EXPECT_EQ(EvolventDialog(v), 1);
  EXPECT_EQ(v[0], 25);
  double e[4] = {0, 0, 0, 0};
  int i1 = 0, i2 = 0, check = 0;
  plat::ui::push_dialog({"DIM", {text(1061, "7"), click(1064), click(1065)}, 1});
  EXPECT_EQ(DimensionDialog(&e[0], &e[1], &i1, &check), 1);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(check, 1);
  // The cancelled 99 must reach neither the variables nor the kept values, which both still hold
  // 7.
  plat::ui::push_dialog({"DIM", {text(1061, "99")}, 2});
  EXPECT_EQ(DimensionDialog(&e[0], &e[1], &i1, &check), 0);
  EXPECT_EQ(e[0], 7) << "Cancel leaves the variables";
  EXPECT_EQ(DraftingDialogValues2D("DIM").reals[0], 7);
  int start = 1, step = 1;
  // The buffer has room for all 40 characters, so the cut to 31 comes from the dialog and not from
  // the array's size.
  char format[300] = "";
  plat::ui::push_dialog({"ENUMERATION", {text(1062, std::string(40, 'N'))}, 1});
  EXPECT_EQ(EnumerationDialog(&start, &step, format), 1);
  EXPECT_EQ(std::string(format), std::string(31, 'N')) << "the format is cut to 31 characters";
  (void)i2;
}

}  // namespace
