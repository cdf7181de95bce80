/*
 * Checks the calculator behind the numeric fields, mostly by giving it a typed list and comparing
 * the text that comes back. Items that can be evaluated are replaced by their values, while
 * refused ones keep their text. The fixture puts the test variable back after each test, because
 * its switch and value are shared by the whole program.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "utils/calculator.h"

using ::testing::ElementsAre;

namespace {

class CalculatorTest : public utils_test::UtilsTest {
 protected:
  // A variable left switched on would change later tests, where "tan(45)" would no longer be read
  // as a function.
  void TearDown() override {
    SetTestCurveOption(0);
    SetTestCurveRange(1.1111);
    UtilsTest::TearDown();
  }
  // Takes the text by value because the evaluator writes into the buffer it is given.
  static std::string eval(std::string text) { return EvalExpressionList(text.data()); }
};

struct Case {
  const char* typed;
  const char* shown;
};

// Some rows fix rules that differ from common usage: powers group from the left, so 2^3^2 is 8^2 =
// 64, and a leading minus binds before the power, so -2^2 is 4. A blank separates items, yet "2
// -3" goes on as a subtraction. 1 degree 30'36" is 1 + 30/60 + 36/3600 = 1.51. The degree literals
// are split because a hex escape would swallow the digits after it.
TEST_F(CalculatorTest, ListsOfExpressionsBecomeTheirValues) {
  const Case cases[] = {
      {"2*3+1", "7"},
      {"2+3*4", "14"},
      {"(2+3)*4", "20"},
      {"2^3^2", "64"},
      {"2*3^2", "18"},
      {"-2^2", "4"},
      {"-(2+3)", "-5"},
      {"10-2-3", "5"},
      {"12/2/3", "2"},
      {"sqrt(16)", "4"},
      {"SQRT(16)", "4"},
      {"sqrt(2)/2", "0.707107"},
      {"sin(30)", "0.5"},
      {"cos(60)", "0.5"},
      {"tg(45)", "1"},
      {"ctg(45)", "1"},
      {"ctan(0)", "3.40282e+38"},
      {"asin(0.5)", "30"},
      {"arctg(1)", "45"},
      {"lg(1000)", "3"},
      {"log10(100)+ln(1)", "2"},
      {"1.5707963267949r", "90"},
      {"10\xB0" "30'", "10.5"},
      {"10\xC2\xB0" "30'", "10.5"},
      {"-10\xB0" "30'", "-10.5"},
      {"1\xB0" "30'36\"", "1.51"},
      {"1e3", "1000"},
      {"1.5e-2", "0.015"},
      {"1/3", "0.333333"},
      {"1234567", "1234567"},
      {"12.3456789", "12.3456789"},
      {"1234.5678*2", "2469.1356"},
      {"1e-7", "1e-07"},
      {"1.25e+3,0.1", "1250,0.1"},
      {"10,2*3,abc", "10,6,abc"},
      {"1,,2", "1,2"},
      {"1 2", "1,2"},
      {"2 -3", "-1"},
      {" 7 ", "7"},
      {"-sqrt(4)", "-2"},
      {"((1+2)*(3+4))", "21"},
      {"2(3)", "2(3)"},
      {"1..2", "1..2"},
      {"3+", "3+"},
      {")", ")"},
      {"1e3r", "1e3r"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.typed), c.shown) << "typed: " << c.typed;
  // Items refused for their form, such as "3+" or "1..2", stay as typed without a message.
  EXPECT_TRUE(utils_test::fake_ui().messages.empty());
}

TEST_F(CalculatorTest, DivisionByZeroAndNegativeRootKeepTheItemAndSayWhy) {
  EXPECT_EQ(eval("1/0"), "1/0");
  EXPECT_EQ(eval("4,sqrt(-1),5"), "4,sqrt(-1),5");
  EXPECT_THAT(message_ids(), ElementsAre(713, 715));
}

// The texts grow by two characters from one, so the loops stop at 81 and 77 characters. The
// shorter holds (77 + 1) / 2 = 39 ones, which is also its sum. Nesting is accepted at 19 brackets
// and refused at 20.
TEST_F(CalculatorTest, LimitsOfItemLengthAndNestingRefuseTheItem) {
  std::string long_item = "1";
  while (long_item.size() < 80) long_item += "+1";
  EXPECT_EQ(eval(long_item), long_item);
  std::string ok_item = "1";
  while (ok_item.size() < 77) ok_item += "+1";
  EXPECT_EQ(eval(ok_item), std::to_string((ok_item.size() + 1) / 2));
  std::string deep = std::string(19, '(') + "1" + std::string(19, ')');
  EXPECT_EQ(eval(deep), "1");
  std::string deeper = std::string(20, '(') + "1" + std::string(20, ')');
  EXPECT_EQ(eval(deeper), deeper);
}

TEST_F(CalculatorTest, TestVariableStandsForItsValueOnlyWhenSwitchedOn) {
  EXPECT_EQ(eval("t^2+1"), "t^2+1");
  SetTestCurveOption(1);
  SetTestCurveRange(2);
  EXPECT_EQ(eval("t^2+1"), "5");
  // With t = 2 this is 16 - 8 + 4 - 2 = 10; the capital letter means the same variable.
  EXPECT_EQ(eval("T^4-t^3+t^2-t"), "10");
  EXPECT_EQ(eval("-t"), "-2");
  EXPECT_EQ(eval("tan(45)"), "tan(45)");  // its t is the variable now
  EXPECT_EQ(eval("tg(45)"), "tg(45)");
}

TEST_F(CalculatorTest, ItemEvaluationReportsConsumedCharacters) {
  double v = 0;
  // The count includes the separator: three characters of "2*3" and the comma make 4. Zero means
  // that no value was read.
  EXPECT_EQ(EvalExpression("2*3,4", &v), 4);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(EvalExpression("1 2", &v), 2);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(EvalExpression("0.1", &v), 3);
  EXPECT_EQ(v, 0.1);  // every digit kept
  EXPECT_EQ(EvalExpression("abc", &v), 0);
  std::string typed = "SIN(30)";
  EvalExpressionList(typed.data());
  EXPECT_EQ(typed, "sin(30)");  // lower-cased in place
}

}  // namespace
