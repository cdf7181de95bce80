/*
 * Checks the calculator from single expressions up to its table dialog, and then the table of help
 * topics. Expression tests call the evaluator directly and compare the stopping position, the
 * value and any error shown. Table tests first queue the answers that the coming dialogs will
 * take, in order, and then call the table, so each queue must end with an answer that closes it.
 * The variable list is shared by the evaluator and the table, and tests that depend on its
 * contents clear it first.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "shown_errors.h"
#include "lib2d/param2d.h"
#include "selection_fixture.h"
#include "shell/context_help.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using Calculator = SelectionTest;

TEST_F(Calculator, ExpressionsEvaluateByPrecedenceLeftToRight) {
  struct Case {
    const char* text;
    int length;  // 0: fails
    double value;
  };
  // The length is the position, counted from 1, of the character where reading stops, the
  // terminator included: "2+3*4" has 5 characters and gives 6. "1 2" stops at the blank, position
  // 2, and "(1+2)*3,5" at the comma, position 8. Powers group from the left, so "2^3^2" is 8^2 =
  // 64 and not 512. Angles are in degrees, a trailing r turns radians into degrees, and 15 minutes
  // add 15/60 = 0.25. The degree sign may take one byte or two, hence 7 and 8.
  const Case cases[] = {
      {"2+3*4", 6, 14},
      {"2^3^2", 6, 64},
      {"-(2)", 5, -2},
      {"2*-3", 5, -6},
      {"sin(30)", 8, 0.5},
      {"cos(60)+tg(45)", 15, 1.5},
      {"ctg(0)", 7, 3.4028234663852886e38},
      {"30\xB0" "15'", 7, 30.25},
      {"30\xC2\xB0" "15'", 8, 30.25},
      {"1.5e3", 6, 1500},
      {"3.14159265358979r", 18, 180},
      {"1.2.3", 0, 0},
      {"1 2", 2, 1},
      {"(1+2)*3,5", 8, 9},
      {"2+", 0, 0},
      {"(2", 0, 0},
      {"abc", 0, 0},
  };
  for (const Case& k : cases) {
    double v = -7;
    EXPECT_EQ(EvalCalcExpression(k.text, &v), k.length) << k.text;
    if (k.length) {
      // The relative part of the tolerance serves huge results such as that of ctg(0), the
      // absolute part results near zero.
      EXPECT_NEAR(v, k.value, std::fabs(k.value) * 1e-12 + 1e-9) << k.text;
    }
    else EXPECT_EQ(v, -7) << "the value is written only on success: " << k.text;
  }
}

TEST_F(Calculator, DivisionByZeroAndNegativeRootsAreReported) {
  struct Case {
    const char* text;
    int message;
  };
  for (const Case& k : {Case{"1/0", 713}, Case{"sqrt(-1)", 715}}) {
    // The errors are cleared for each case, so a message left by the one before cannot satisfy the
    // check.
    plat::ui::reset();
    double v = 0;
    EXPECT_EQ(EvalCalcExpression(k.text, &v), 0) << k.text;
    EXPECT_TRUE(error_was_shown(k.message)) << k.text;
  }
}

TEST_F(Calculator, SeventyNineCharactersPassEightyFail) {
  std::string e79 = "1";
  while (e79.size() < 79) e79 += "+1";
  ASSERT_EQ(e79.size(), 79u);
  double v = 0;
  // 79 characters are a 1 and 39 times "+1", which adds up to 40; reading stops at the terminator,
  // position 80.
  EXPECT_EQ(EvalCalcExpression(e79.c_str(), &v), 80);
  EXPECT_EQ(v, 40);
  const std::string e80 = e79 + "0";  // 80 characters
  EXPECT_EQ(EvalCalcExpression(e80.c_str(), &v), 0);
}

TEST_F(Calculator, DeepNestingIsRefusedAndTheTableSays1100) {
  // The text is 51 characters long, well within the length limit, so it is the nesting that makes
  // it fail.
  std::string deep(25, '(');
  deep += "1" + std::string(25, ')');
  double v = 0;
  EXPECT_EQ(EvalCalcExpression(deep.c_str(), &v), 0) << "beyond the 19 pending operators";
  plat::ui::reset();
  plat::ui::push_dialog({"CALC", {{1252, plat::ui::FieldValue::Kind::Text, deep}}, 5});
  // The failed evaluation leaves the table open, so a second answer has to close it. Button 2
  // cancels, which gives the 0 below.
  plat::ui::push_dialog({"CALC", {}, 2});
  double value = 0;
  char text[256] = "";
  EXPECT_EQ(Zor_calc_tab(&value, text), 0);
  EXPECT_TRUE(error_was_shown(1100));
}

TEST_F(Calculator, VariablesComeBeforeFunctionNames) {
  ClearCalcVariables();
  SetCalcVariableValue("a1", 4);
  double v = 0;
  EXPECT_EQ(EvalCalcExpression("a1*2", &v), 5);
  EXPECT_EQ(v, 8);
  EXPECT_EQ(EvalCalcExpression("-a1", &v), 4);
  EXPECT_EQ(v, -4);
  SetCalcVariableValue("sin", 1);
  EXPECT_EQ(EvalCalcExpression("sin(30)", &v), 0) << "the variable is taken; a parenthesis cannot follow it";
  ClearCalcVariables();
}

TEST_F(Calculator, NumberTextsAndLists) {
  struct Case {
    const char* text;
    int valid;
  };
  for (const Case& k : {Case{"1.5", 1}, Case{"-2e3", 1}, Case{"30\xB0" "15'", 1}, Case{"1.5.2", 0}, Case{"abc", 0},
                        Case{"", 0}, Case{" -7", 1}})
    EXPECT_EQ(CheckCalcNumberText(k.text), k.valid) << k.text;
  // The list must be a writable array, since it is changed in place. Items between commas are
  // evaluated one by one, and one that is no expression, like "abc", is passed on as text.
  char text[] = "2*3,ABC,1+1";
  EXPECT_STREQ(calculator_v(text), "6,abc,2");
  EXPECT_STREQ(text, "2*3,abc,1+1") << "the text is lower-cased in place";
  std::string long_list;
  // Ten words of 6 characters and fifty of 7, commas included, make 410 characters, more than the
  // 255 that the result may hold.
  for (int i = 0; i < 60; ++i) long_list += "word" + std::to_string(i) + ",";
  plat::ui::reset();
  const char* r = calculator_v(long_list.data());
  EXPECT_LT(std::strlen(r), 256u);
  EXPECT_TRUE(error_was_shown(1100)) << "a result too long for the buffer is cut and reported";
}

TEST_F(Calculator, TheTableEvaluatesAndOkHandsTheValuesBack) {
  ClearCalcVariables();
  // Button 5 evaluates and keeps the table open; button 1 then accepts. The caller gets the value
  // 14 together with the expression as typed, not its result as text.
  plat::ui::DialogAnswer eval{"CALC", {{1252, plat::ui::FieldValue::Kind::Text, "2+3*4"}}, 5};
  plat::ui::push_dialog(eval);
  plat::ui::push_dialog({"CALC", {}, 1});
  double value = 1;
  char text[256] = "1";
  EXPECT_EQ(Zor_calc_tab(&value, text), 1);
  EXPECT_EQ(value, 14);
  EXPECT_STREQ(text, "2+3*4");

  plat::ui::push_dialog({"CALC", {{1252, plat::ui::FieldValue::Kind::Text, "9"}}, 2});
  EXPECT_EQ(Zor_calc_tab(&value, text), 0) << "Cancel is a cancel";
  EXPECT_EQ(value, 14);
  EXPECT_STREQ(text, "2+3*4");
}

TEST_F(Calculator, TheTableAddsAVariableThroughItsDialog) {
  ClearCalcVariables();
  SetCalcVariableValue("k", 2);
  // Row 1 is the empty row after "k".
  plat::ui::push_dialog({"CALC", {{1256, plat::ui::FieldValue::Kind::Select, "", 1}}, 4});
  plat::ui::push_dialog({"CALCVAL",
                         {{1350, plat::ui::FieldValue::Kind::Text, "w"}, {1351, plat::ui::FieldValue::Kind::Text, "1.5"}},
                         1});
  // The new variable can be used at once: w*k is 1.5 * 2 = 3.
  plat::ui::push_dialog({"CALC", {{1252, plat::ui::FieldValue::Kind::Text, "w*k"}}, 5});
  plat::ui::push_dialog({"CALC", {}, 1});
  double value = 0;
  char text[256] = "";
  EXPECT_EQ(Zor_calc_tab(&value, text), 1);
  EXPECT_EQ(CalcVariableCount(), 2);
  // These indexes count from 0, so "k" has 0 and "w" has 1.
  EXPECT_EQ(CalcVariableIndex("w"), 1);
  EXPECT_EQ(CalcVariableValue(1), 1.5);
  EXPECT_EQ(value, 3);
  ClearCalcVariables();
}

TEST_F(Calculator, HelpTableNumbersItsTopics) {
  EXPECT_EQ(HelpTableSize2D(), 115);
  struct Case {
    const char* name;
    unsigned control, topic;
  };
  const Case cases[] = {{"PARAM2D", 2, 10001},   {"PARAM2D", 1014, 10002}, {"PARAM2D", 3, 10017},
                        {"CALC", 1252, 10570},   {"CALC", 4, 10574},       {"PUANSPR", 1370, 11063},
                        {"PUANSPR", 1378, 11071}};
  for (const Case& k : cases) {
    const unsigned* p = HelpPairs2D(k.name);
    ASSERT_NE(p, nullptr) << k.name;
    unsigned topic = 0;
    // The table is a run of control and topic pairs that ends where both are 0. A control that is
    // not found leaves the topic at 0 and fails the comparison.
    for (; p[0] || p[1]; p += 2)
      if (p[0] == k.control) topic = p[1];
    EXPECT_EQ(topic, k.topic) << k.name << " " << k.control;
  }
  EXPECT_EQ(HelpPairs2D("DRILL")[1], 10877u);
  EXPECT_EQ(HelpPairs2D("_TYPELOM")[2 * 16 + 1], 10863u) << "the last topic before the gap";
  EXPECT_EQ(HelpPairs2D("param2d"), nullptr) << "names compare exactly";
}

}  // namespace

namespace {

using CalcTable = SelectionTest;

TEST_F(CalcTable, BadValueTextsAndNamesAreRefused) {
  using plat::ui::FieldValue;
  ClearCalcVariables();
  SetCalcVariableValue("k", 2);
  struct Case {
    const char* name;
    const char* value;
    int message;        // 0: none
    const char* first;  // the first variable's name afterwards
    double k_value;
  };
  // The cases build on each other and must stay in this order: the first renames "k" to "m", and
  // the later ones expect that name. The value stays 2 until the last case sets 7.
  const Case cases[] = {
      {"m", "1.5.2", 617, "m", 2},  // the row takes the new name, the value is refused
      {"1x", "3", 627, "m", 2},     // a name must begin with a Latin letter
      {"q", "m", 0, "m", 2},        // a value text naming a variable changes nothing
      {"m", "7", 0, "m", 7},
  };
  for (const Case& k : cases) {
    plat::ui::reset();
    plat::ui::push_dialog({"CALC", {{1256, FieldValue::Kind::Select, "", 0}}, 4});
    plat::ui::push_dialog({"CALCVAL", {{1350, FieldValue::Kind::Text, k.name}, {1351, FieldValue::Kind::Text, k.value}}, 1});
    plat::ui::push_dialog({"CALC", {}, 1});
    double value = 0;
    char text[256] = "";
    EXPECT_EQ(Zor_calc_tab(&value, text), 1);
    if (k.message) {
      EXPECT_TRUE(error_was_shown(k.message)) << k.name << " " << k.value;
    }
    else EXPECT_TRUE(error_numbers_shown().empty()) << k.name << " " << k.value;
    EXPECT_STREQ(CalcVariableName(0), k.first) << k.name << " " << k.value;
    EXPECT_EQ(CalcVariableValue(0), k.k_value) << k.name << " " << k.value;
  }
  // Deleting the row removes the variable; the empty last row deletes nothing.
  plat::ui::push_dialog({"CALC", {{1256, FieldValue::Kind::Select, "", 0}}, 3});
  // After the first deletion row 0 is the empty last row, so the same answer now has nothing to
  // remove.
  plat::ui::push_dialog({"CALC", {{1256, FieldValue::Kind::Select, "", 0}}, 3});
  plat::ui::push_dialog({"CALC", {}, 1});
  double value = 0;
  char text[256] = "";
  EXPECT_EQ(Zor_calc_tab(&value, text), 1);
  EXPECT_EQ(CalcVariableCount(), 0);
}

}  // namespace
