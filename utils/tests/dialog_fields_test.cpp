/*
 * Checks how dialog fields are read and written, with fake_ui() standing in for the window layer.
 * A test types text into a field, calls the function and then looks at the value, the text left in
 * the field, the messages and the focus. Messages and focus entries pile up within a test, so they
 * are cleared where a later check must see only its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include "utils/dialog_fields.h"

using utils_test::fake_ui;
using utils_test::ShownMessage;
using ::testing::ElementsAre;

namespace {

class DialogFieldsTest : public utils_test::UtilsTest {
 protected:
  void type(int id, const std::string& text) { fake_ui().fields[{dlg_, id}] = text; }
  // Indexing the map adds an empty text for a field that was never set.
  std::string shown(int id) { return fake_ui().fields[{dlg_, id}]; }
  // Only its address matters, as a dialog handle that is not null.
  int dlg_object_ = 0;
  utils::WindowRef dlg_ = &dlg_object_;
};

TEST_F(DialogFieldsTest, FieldsAreEvaluatedAndShowTheResult) {
  type(10, "2*3");
  int i = 0;
  EXPECT_EQ(GetDlgItemIntExpr(dlg_, 10, &i), 1);
  EXPECT_EQ(i, 6);
  EXPECT_EQ(shown(10), "6");
  type(11, "1000000");
  EXPECT_EQ(GetDlgItemIntExpr(dlg_, 11, &i), 1);
  EXPECT_EQ(i, 1000000);
  type(12, "10\xC2\xB0" "30'");
  double d = 0;
  EXPECT_EQ(GetDlgItemDoubleExpr(dlg_, 12, &d), 1);
  EXPECT_EQ(d, 10.5);
  EXPECT_EQ(shown(12), "10.5");
  EXPECT_TRUE(fake_ui().messages.empty());
}

// On failure the caller's variable keeps its old value, here -5, and the field keeps its text. For
// "1/0" the calculator's own message 713 comes first, then the field's 763.
TEST_F(DialogFieldsTest, NoNumberShowsMessageAndFocusesTheField) {
  struct Case {
    const char* typed;
    std::vector<int> messages;
  };
  const Case cases[] = {
      {"abc", {763}},
      {"", {763}},
      {"1/0", {713, 763}},    // the field keeps what was typed
      {"asin(2)", {763}},     // not a number, not accepted
      {"3e10", {763}},        // beyond an integer
      {"10,20", {763}},       // two values are not one number
  };
  for (const auto& c : cases) {
    fake_ui().messages.clear();
    fake_ui().focus.clear();
    type(20, c.typed);
    int i = -5;
    EXPECT_EQ(GetDlgItemIntExpr(dlg_, 20, &i), 0) << c.typed;
    EXPECT_EQ(i, -5);
    EXPECT_EQ(message_ids(), c.messages) << c.typed;
    EXPECT_THAT(fake_ui().focus, ElementsAre(std::make_pair(dlg_, 20)));
  }
  EXPECT_EQ(shown(20), "10,20");
  type(21, "1/0");
  double d;
  EXPECT_EQ(GetDlgItemDoubleExpr(dlg_, 21, &d), 0);
  EXPECT_EQ(shown(21), "1/0");
}

// A value out of range is refused with 0, but the nearest limit is still stored and shown: 12 in
// the range 1 to 10 gives i = 10, the text "10" and message 767. Below the range it is message 766
// with the lower limit. Callers must therefore go by the return value and not by the variable.
TEST_F(DialogFieldsTest, RangesClampShowTheLimitAndRefuse) {
  type(30, "12");
  int i = 0;
  EXPECT_EQ(GetDlgItemIntRange(dlg_, 30, &i, 1, 10), 0);
  EXPECT_THAT(fake_ui().messages, ElementsAre(ShownMessage{767, "10"}));
  EXPECT_EQ(shown(30), "10");
  EXPECT_EQ(i, 10);
  EXPECT_THAT(fake_ui().focus, ElementsAre(std::make_pair(dlg_, 30)));
  fake_ui().messages.clear();
  type(30, "0");
  EXPECT_EQ(GetDlgItemIntRange(dlg_, 30, &i, 1, 10), 0);
  EXPECT_THAT(fake_ui().messages, ElementsAre(ShownMessage{766, "1"}));
  EXPECT_EQ(shown(30), "1");
  type(30, "2+3");
  EXPECT_EQ(GetDlgItemIntRange(dlg_, 30, &i, 1, 10), 1);
  EXPECT_EQ(i, 5);
  fake_ui().messages.clear();
  type(31, "0.5*3");
  double d = 0;
  EXPECT_EQ(GetDlgItemDoubleRange(dlg_, 31, &d, 0.0, 1.0), 0);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(shown(31), "1");
  EXPECT_THAT(message_ids(), ElementsAre(767));
  // A limit of seven digits comes back whole, so the field it is put into
  // is accepted on the next reading.
  fake_ui().messages.clear();
  type(31, "2e6");
  EXPECT_EQ(GetDlgItemDoubleRange(dlg_, 31, &d, 0.0, 999999.9), 0);
  EXPECT_THAT(fake_ui().messages, ElementsAre(ShownMessage{767, "999999.9"}));
  // Six significant digits would show 1e+06, which is above the limit and would be refused again
  // on the next reading.
  EXPECT_EQ(shown(31), "999999.9");
  EXPECT_EQ(GetDlgItemDoubleRange(dlg_, 31, &d, 0.0, 999999.9), 1);
  EXPECT_EQ(d, 999999.9);
}

// Two values stand for words: -1 is shown as "RAPID" and -100000 as "-". Reading turns them back,
// and for the feed it ignores letter case and surrounding blanks.
TEST_F(DialogFieldsTest, FeedAndDashMarkers) {
  SetDlgItemFeed(dlg_, 40, -1.0);
  EXPECT_EQ(shown(40), "RAPID");
  SetDlgItemFeed(dlg_, 41, 250.5);
  EXPECT_EQ(shown(41), "250.5");
  SetDlgItemDoubleOrDash(dlg_, 42, -100000.0);
  EXPECT_EQ(shown(42), "-");
  SetDlgItemDoubleOrDash(dlg_, 43, 0.125);
  EXPECT_EQ(shown(43), "0.125");
  SetDlgItemIntText(dlg_, 44, -3);
  EXPECT_EQ(shown(44), "-3");
  SetDlgItemDoubleText(dlg_, 45, 1.0 / 3.0);
  EXPECT_EQ(shown(45), "0.333333");

  double d = 0;
  type(40, " rapid ");
  EXPECT_EQ(GetDlgItemFeed(dlg_, 40, &d), 1);
  EXPECT_EQ(d, -1.0);
  type(41, "100*2");
  EXPECT_EQ(GetDlgItemFeed(dlg_, 41, &d), 1);
  EXPECT_EQ(d, 200.0);
  type(41, "-5");
  EXPECT_EQ(GetDlgItemFeed(dlg_, 41, &d), 0);
  type(42, "-");
  EXPECT_EQ(GetDlgItemDoubleOrDash(dlg_, 42, &d), 1);
  EXPECT_EQ(d, -100000.0);
  type(42, "-200000");
  EXPECT_EQ(GetDlgItemDoubleOrDash(dlg_, 42, &d), 0);
  type(42, "x");
  EXPECT_EQ(GetDlgItemDoubleOrDash(dlg_, 42, &d), 0);
  // In order: the feed -5 and the value -200000 lie too low, and "x" is no number.
  EXPECT_THAT(message_ids(), ElementsAre(766, 766, 763));
}

TEST_F(DialogFieldsTest, RadioGroupsArraysAndMessageLines) {
  const int ids[] = {101, 102, 103};
  CheckRadioGroup(dlg_, ids, 3, 1);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((fake_ui().checks[{dlg_, 101}]), 0);
  EXPECT_EQ((fake_ui().checks[{dlg_, 102}]), 1);
  int index = -1;
  // Takes the id of a button and gives back its place in the array, counted from 0, whereas
  // CheckRadioGroup above takes the place itself.
  EXPECT_EQ(SetRadioGroupValue(dlg_, 103, ids, 3, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ((fake_ui().checks[{dlg_, 102}]), 0);
  EXPECT_EQ((fake_ui().checks[{dlg_, 103}]), 1);
  EXPECT_EQ(SetRadioGroupValue(dlg_, 104, ids, 3, &index), 0);
  EXPECT_EQ(FindInArray(104, ids, 3, &index), 0);
  // Neither failed search for 104 touched the index found before.
  EXPECT_EQ(index, 2);

  fake_ui().message_table[500] = "first\rsecond\r\nthird";
  char buf[8];
  EXPECT_EQ(GetMessageLine(500, 2, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "second");
  EXPECT_EQ(GetMessageLine(500, 3, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "third");
  EXPECT_EQ(GetMessageLine(500, 4, buf, sizeof buf), 0);
  EXPECT_EQ(GetMessageLine(501, 1, buf, sizeof buf), 0);
  char small[4];
  // Cutting the line to three characters and the closing zero still counts as success.
  EXPECT_EQ(GetMessageLine(500, 1, small, sizeof small), 1);
  EXPECT_STREQ(small, "fir");

}

// The value 12 asks for the next index: 10 becomes 11, then 11 wraps to 0. An index outside 0 to
// 11 also goes to 0, as -7 and 40 show. Other values are stored without a range check, even -2.
TEST(SetOrCycleIndex, TwelveCyclesThroughTheColoursAnyOtherValueIsStored) {
  // The 2D drafting's running colours start at -1, before the first object.
  struct Case {
    int index, value, expected;
  } cases[] = {{10, 12, 11}, {11, 12, 0}, {-1, 12, 0}, {-7, 12, 0}, {0, 12, 1},
               {12, 12, 0},  {40, 12, 0}, {3, 5, 5},   {-1, 0, 0},  {7, -2, -2}};
  for (const Case& c : cases) {
    int index = c.index;
    SetOrCycleIndex(&index, c.value);
    EXPECT_EQ(index, c.expected) << "index " << c.index << " value " << c.value;
  }
  SetOrCycleIndex(nullptr, 12);  // no index, nothing to do
}

// With an empty table the first hook the field needs throws, so a missing window layer is not
// mistaken for an empty field.
TEST_F(DialogFieldsTest, WithoutAWindowLayerFieldRequestsFailFast) {
  utils::set_ui_hooks(utils::UiHooks{});
  int i;
  EXPECT_THROW(GetDlgItemIntExpr(dlg_, 1, &i), std::logic_error);
}

}  // namespace
