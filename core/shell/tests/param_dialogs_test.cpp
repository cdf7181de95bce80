/*
 * Checks dialogs built from a printf-like template: the text before the first percent sign is the
 * prompt, and the conversions after it say which kinds of value one typed line must hold. The
 * parser and the line reader are tested alone first, then through whole dialogs, along with the
 * alternatives and confirmation boxes. Answers are queued before the call that opens a dialog, and
 * that call consumes them in order. An answer the dialog refuses leaves it open, so such a test
 * queues a second one.
 */
#include "shell/param_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"
#include "base/messages.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;
using zor::shell::ParamTemplate;

constexpr int kWidthCount = 99101;
constexpr int kPercent = 99102;
constexpr int kLabelText = 99103;
constexpr int kNoField = 99104;
constexpr int kTitle = 99105;
constexpr int kChoices = 99106;

class ParamDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    // SetUp runs before each test, but the string script needs adding once per process. The flag
    // is set after the ASSERT, so a failed add is tried again by the next test.
    static bool added = false;
    if (!added) {
      // add_script returns an error text, and an empty one means success.
      ASSERT_TRUE(plat::res::add_script("library zorres\n"
                                        "string 99101 \"Width %lg, count %d\"\n"
                                        "string 99102 \"100%%%d\"\n"
                                        "string 99103 \"Name: %s\"\n"
                                        "string 99104 \"No fields here\"\n"
                                        "string 99105 \"Which side?\"\n"
                                        "string 99106 \"Left\\rRight\\rBoth\"\n",
                                        "param_dialogs_test")
                      .empty());
      added = true;
    }
  }
};

// Answers a dialog with one text in field 1003. A null text leaves the field list empty, so the
// dialog keeps the line it already shows.
DialogAnswer line(const char* name, const char* text, int button = IDOK) {
  DialogAnswer a;
  a.name = name;
  if (text) a.fields = {{1003, FieldValue::Kind::Text, text, 0}};
  a.button = button;
  return a;
}

TEST(ParamTemplate, ParsesPromptAndFields) {
  using F = ParamTemplate::Field;
  // The prompt stops at the first percent sign even when it is doubled: "100%%%d" gives "100" and
  // one Int. A %s takes the rest of the line, so the %d after it in "Name: %s and %d" yields no
  // field. A template without fields, or with seven, is invalid.
  const struct {
    const char* text;
    const char* prompt;
    std::vector<F> fields;
    bool valid;
  } cases[] = {
      {"Width %lg, count %d", "Width ", {F::Double, F::Int}, true},
      {"100%%%d", "100", {F::Int}, true},
      {"a %e b %g c %ld", "a ", {F::Double, F::Double, F::Int}, true},
      {"Name: %s and %d", "Name: ", {F::Text}, true},
      {"No fields", "No fields", {}, false},
      {"Bad %", "Bad ", {}, false},
      {"Only %%", "Only ", {}, false},
      {"%d%d%d%d%d%d%d", "", {F::Int, F::Int, F::Int, F::Int, F::Int, F::Int, F::Int}, false},
  };
  for (const auto& c : cases) {
    ParamTemplate t = zor::shell::parse_param_template(c.text);
    EXPECT_EQ(t.prompt, c.prompt) << c.text;
    EXPECT_EQ(t.valid, c.valid) << c.text;
    // The field lists of invalid rows are not compared, so the seven Ints in the last row serve as
    // illustration.
    if (c.valid) {
      EXPECT_EQ(t.fields, c.fields) << c.text;
    }
  }
}

TEST(ParamTemplate, ReadsLinesWithErrorsAndFieldNumbers) {
  ParamTemplate t = zor::shell::parse_param_template("Width %lg, count %d");
  // Comma, blank and tab separate values, and each value is evaluated: "2*3,4" gives 6 and 4.
  // Field numbers in errors count from 1. A line that ends early is 758, as "5" is for field 2,
  // while an empty line or an unreadable value is 757.
  const struct {
    const char* line;
    int error;
    int field;
    double width;
    int count;
  } cases[] = {
      {"2*3,4", 0, 0, 6, 4},
      {"2.5 3", 0, 0, 2.5, 3},
      {" 1.5 ,\t7", 0, 0, 1.5, 7},
      {"5", 758, 2, 0, 0},
      {"", 757, 1, 0, 0},
      {"x,4", 757, 1, 0, 0},
      {"1,y", 757, 2, 0, 0},
  };
  for (const auto& c : cases) {
    zor::shell::ParamValues v;
    int field = 0;
    EXPECT_EQ(zor::shell::read_param_line(t, c.line, &v, &field), c.error) << c.line;
    // Rows with an error leave width and count at 0 as fillers; the field number is checked
    // instead.
    if (c.error) {
      EXPECT_EQ(field, c.field) << c.line;
    } else {
      EXPECT_DOUBLE_EQ(v.doubles[0], c.width) << c.line;
      // Values are stored by field position, not by kind. The count is the second field, so it
      // sits in ints[1] although it is the first integer.
      EXPECT_EQ(v.ints[1], c.count) << c.line;
    }
  }
}

TEST_F(ParamDialogs, LineIsEvaluatedAndMissingValueKeepsTheDialogOpen) {
  double width = 2.5;
  int count = 3;
  // The expression is evaluated before it is stored: 2*3 arrives in width as 6.
  plat::ui::push_dialog(line("EDITSTR_BOX", "2*3,4"));
  EXPECT_EQ(zor_edit_params(0, kWidthCount, &width, &count), 1);
  EXPECT_DOUBLE_EQ(width, 6.0);
  EXPECT_EQ(count, 4);

  // A value missing: error 758 naming field 2, and the next answer is for
  // the same, still open dialog.
  plat::ui::push_dialog(line("EDITSTR_BOX", "7"));
  plat::ui::push_dialog(line("EDITSTR_BOX", "7 8"));
  EXPECT_EQ(zor_edit_params(1, kWidthCount, &width, &count), 1);
  EXPECT_DOUBLE_EQ(width, 7.0);
  EXPECT_EQ(count, 8);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 758");
  // The field number has to appear in the message text, since the title carries just the error
  // number.
  EXPECT_NE(err->text.find('2'), std::string::npos);
  // Nothing left in the queue shows that the one call used both answers.
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(ParamDialogs, ModeZeroShowsTheValuesAndCancelKeepsThem) {
  double width = 2.5;
  int count = 3;
  // OK without typing reads back the line the dialog showed.
  plat::ui::push_dialog(line("EDITSTR_BOX", nullptr));
  EXPECT_EQ(zor_edit_params(0, kWidthCount, &width, &count), 1);
  EXPECT_DOUBLE_EQ(width, 2.5);
  EXPECT_EQ(count, 3);
  // The typed 9,9 is dropped on Cancel: the result is 0 and both variables keep their values.
  plat::ui::push_dialog(line("EDITSTR_BOX", "9,9", IDCANCEL));
  EXPECT_EQ(zor_edit_params(0, kWidthCount, &width, &count), 0);
  EXPECT_DOUBLE_EQ(width, 2.5);
  EXPECT_EQ(count, 3);
}

TEST_F(ParamDialogs, PercentTextAndTemplatesWithoutFields) {
  int value = 0;
  // The template "100%%%d" has a single integer, so a line with one value is complete.
  plat::ui::push_dialog(line("EDITSTR_BOX", "12"));
  EXPECT_EQ(zor_edit_params(1, kPercent, &value), 1);
  EXPECT_EQ(value, 12);
  // A text field takes the line unchanged: no evaluation.
  char name[256] = "old";
  plat::ui::push_dialog(line("EDITSTR_BOX", "2*3, Plate"));
  EXPECT_EQ(zor_edit_params(0, kLabelText, name), 1);
  EXPECT_STREQ(name, "2*3, Plate");
  // No field: error 754 and no dialog.
  EXPECT_EQ(zor_edit_params(0, kNoField, &value), 0);
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 754");
}

// A text parameter is kept in the program's code page and shown and typed
// in UTF-8: the dialog shows the Cyrillic letters, a typed Cyrillic text
// arrives in Windows-1251, and a character that code page lacks is refused
// with the dialog left open.
TEST_F(ParamDialogs, TextParametersAreKeptInTheCodePage) {
  char name[256];
  std::snprintf(name, sizeof name, "%s", plat::utf8_to_cp1251("Деталь").c_str());
  plat::ui::push_dialog(line("EDITSTR_BOX", nullptr));
  EXPECT_EQ(zor_edit_params(0, kLabelText, name), 1);
  // Reading back the shown line converts to UTF-8 and back again without loss.
  EXPECT_EQ(plat::cp1251_to_utf8(name), "Деталь");
  plat::ui::push_dialog(line("EDITSTR_BOX", "Фреза №2"));
  EXPECT_EQ(zor_edit_params(0, kLabelText, name), 1);
  EXPECT_EQ(std::string(name), plat::utf8_to_cp1251("Фреза №2"));
  plat::ui::push_dialog(line("EDITSTR_BOX", "Фреза 中"));
  // Second answer for the dialog that refused the line before; this text replaces the name.
  plat::ui::push_dialog(line("EDITSTR_BOX", "Сверло"));
  EXPECT_EQ(zor_edit_params(0, kLabelText, name), 1);
  EXPECT_EQ(std::string(name), plat::utf8_to_cp1251("Сверло"));
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 945");
}

// The alternatives are numbered from 1 and the radio ids run in step with them: 3081 gives 3.
// Cancel gives -1 whatever is checked, the same result as a refused call.
TEST_F(ParamDialogs, AlternativesCheckTheirNumbers) {
  const struct {
    int n;
    int def;
    int pick;  // radio id to check, 0 none
    // A button of 0 marks a row where no dialog may open: no answer is queued and error 761 is
    // expected instead.
    int button;
    int result;
  } cases[] = {
      {5, 1, 0, 0, -1},          // too many: 761
      {3, 4, 0, 0, -1},          // default outside: 761
      {0, 1, 0, 0, -1},
      {3, 2, 0, IDOK, 2},        // the default
      {3, 1, 3081, IDOK, 3},
      {2, 1, 3080, IDCANCEL, -1},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    if (c.button) {
      DialogAnswer a;
      a.name = "GET_ALT4";
      // Without a pick the default stays checked, so OK in the row {3, 2} returns 2.
      if (c.pick) a.fields = {{c.pick, FieldValue::Kind::Check, "", 1}};
      a.button = c.button;
      plat::ui::push_dialog(a);
    }
    EXPECT_EQ(zor_get_alternative(kTitle, kChoices, c.n, c.def), c.result) << c.n << " " << c.def;
    if (!c.button) {
      auto err = last_error_shown();
      ASSERT_TRUE(err);
      EXPECT_EQ(err->title, "Ошибка 761");
    }
  }
  // With two alternatives the third and fourth buttons are out of reach.
  plat::ui::reset();
  DialogAnswer a;
  a.name = "GET_ALT4";
  // 3081 is the third radio button, which this call with two alternatives does not offer, so the
  // driver refuses the answer by throwing.
  a.fields = {{3081, FieldValue::Kind::Check, "", 1}};
  a.button = IDOK;
  plat::ui::push_dialog(a);
  EXPECT_THROW(zor_get_alternative(kTitle, kChoices, 2, 1), plat::ui::AnswerMismatch);
}

TEST_F(ParamDialogs, ConfirmationAnswers) {
  // Three outcomes are kept apart: 1 for OK, 0 for button 3182 and -1 for Cancel, so a caller must
  // not treat the result as a plain truth value.
  const struct {
    int button;
    int result;
  } cases[] = {{IDOK, 1}, {3182, 0}, {IDCANCEL, -1}};
  for (const auto& c : cases) {
    DialogAnswer a;
    a.name = "GETCONFIRM";
    a.button = c.button;
    plat::ui::push_dialog(a);
    EXPECT_EQ(zor_confirm(kTitle), c.result);
  }
}

}  // namespace
