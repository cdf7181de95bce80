// The dialogs of the dialog library answered by the UI driver: a cancelled
// dialog returns word 0 = 0, an accepted one its fields at their words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiveaxis/dialog_records5x.h"
#include "platform/ui_driver.h"

namespace fa = zor::fiveaxis;

extern "C" {
// These declarations have C linkage, so the linker matches them by name alone. The word count in
// each return type must be kept equal to the one in the library by hand, because a mismatch would
// still link and the record returned by value would be read with the wrong size.
fa::DialogRecord5x<52> GetTwoLinesDialog();
fa::DialogRecord5x<44> GetSpiralDialog();
fa::DialogRecord5x<42> GetRoughDialog();
fa::DialogRecord5x<40> GetSingleDialog();
fa::DialogRecord5x<10> GetUVSpiralDialog();
const char* get_row_text_5d();
}

namespace {

using plat::ui::FieldValue;

// Copies the fixed-size record into the general one, whose get_int, get_double and answer
// accessors the checks use. N must not exceed the capacity of p.words, since the loop has no bound
// of its own.
template <int N>
fa::Mill5xDialogParams params(const fa::DialogRecord5x<N>& r) {
  fa::Mill5xDialogParams p;
  for (int w = 0; w < N; ++w) p.words[w] = r.words[w];
  p.count = N;
  return p;
}

// A value typed into the field of a word.
struct Typed {
  int word;
  std::string text;
  // Ignored by answer, which only types the text; entries meant to be refused can carry any number
  // here.
  double want;
  bool is_int;
};

// Answers are queued first and consumed when a dialog opens. The library keeps the values accepted
// last in statics that last as long as the process, so a test can find a dialog already filled by
// an earlier test that used the same one.
class Zor5dDialogs : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  void TearDown() override {
    // A leftover answer shows that a dialog closed sooner than expected, for example because it
    // accepted an entry it should have refused.
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    plat::ui::reset();
  }
  // Fields not listed keep what the dialog shows on opening. The button is a control id: 1
  // accepts, 2 cancels and 3 applies.
  static void answer(const char* name, const std::vector<Typed>& typed, std::vector<int> checks, int button) {
    plat::ui::DialogAnswer d{name, {}, button};
    // The 1000 repeats the library's control id base and must change with it.
    for (const Typed& t : typed) d.fields.push_back({1000 + t.word, FieldValue::Kind::Text, t.text});
    for (int w : checks) d.fields.push_back({1000 + w, FieldValue::Kind::Check, "", 1});
    plat::ui::push_dialog(d);
  }
  static void expect_values(const fa::Mill5xDialogParams& p, const std::vector<Typed>& typed,
                            const std::vector<int>& checks) {
    for (const Typed& t : typed) {
      if (t.is_int)
        EXPECT_EQ(p.get_int(t.word), int(t.want)) << "word " << t.word;
      else
        EXPECT_DOUBLE_EQ(p.get_double(t.word), t.want) << "word " << t.word;
    }
    // Only the ticked boxes are compared; a box ticked by mistake needs its own check in the test.
    for (int w : checks) EXPECT_EQ(p.get_int(w), 1) << "word " << w;
  }
};

TEST_F(Zor5dDialogs, TwoLinesRecord) {
  namespace w = fa::twolines_words;
  // The corner radius 2 has to stay within half the diameter, 12.5 / 2 = 6.25, or the dialog would
  // refuse the whole form.
  const std::vector<Typed> typed = {{w::kDiameter, "12.5", 12.5, false},    {w::kCornerRadius, "2", 2, false},
                                    {w::kCutterType, "3", 3, true},         {w::kPasses, "4", 4, true},
                                    {w::kPassStep, "1.25", 1.25, false},    {w::kSideAllowance, "-0.5", -0.5, false},
                                    {w::kLeadIn + 2, "7", 7, false},        {w::kLeadOutKind, "1", 1, true},
                                    {w::kLeadOutClearance, "9", 9, false},  {w::kStep, "0.75", 0.75, false}};
  answer("D5_TWOLINES", typed, {w::kZigzag, w::kOnLines}, 1);
  const auto p = params(GetTwoLinesDialog());
  EXPECT_EQ(p.answer(), 1);
  expect_values(p, typed, {w::kZigzag, w::kOnLines});
  // A cancel returns before the library stores anything, so the values accepted above must survive
  // it.
  answer("D5_TWOLINES", {}, {}, 2);
  EXPECT_EQ(params(GetTwoLinesDialog()).answer(), 0);
  // The values accepted last are offered again.
  answer("D5_TWOLINES", {}, {}, 1);
  // Nothing is typed this time, so each value has gone through the dialog's text and back. Doubles
  // are shown with 10 significant digits, so test values need to fit in that.
  expect_values(params(GetTwoLinesDialog()), typed, {w::kZigzag, w::kOnLines});
}

TEST_F(Zor5dDialogs, SpiralRecord) {
  namespace w = fa::spiral_words;
  const std::vector<Typed> typed = {{w::kRadius, "4", 4, false},          {w::kPasses, "6", 6, true},
                                    {w::kAllowance, "0.2", 0.2, false},   {w::kLeadIn + 4, "-3", -3, false},
                                    {w::kLeadOutClearance, "8", 8, false}, {w::kSpacing, "0.5", 0.5, false},
                                    {w::kStartAxis, "2", 2, true},         {w::kEndAxis, "4", 4, true}};
  answer("D5_SPIRAL", typed, {w::kUV, w::kEndOnly}, 1);
  const auto p = params(GetSpiralDialog());
  EXPECT_EQ(p.answer(), 1);
  expect_values(p, typed, {w::kUV, w::kEndOnly});
  // Not ticked above, so it still has its initial 0.
  EXPECT_EQ(p.get_int(w::kStartOnly), 0);
  answer("D5_SPIRAL", {}, {}, 2);
  EXPECT_EQ(params(GetSpiralDialog()).answer(), 0);
}

TEST_F(Zor5dDialogs, RoughRecord) {
  namespace w = fa::rough_words;
  const std::vector<Typed> typed = {{w::kRadius, "3", 3, false},           {w::kRows, "9", 9, true},
                                    {w::kLeadInKind, "2", 2, true},        {w::kStep, "1.5", 1.5, false},
                                    {w::kLaw1, "1", 1, true},              {w::kLaw2, "3", 3, true},
                                    {w::kLayers, "2", 2, true},            {w::kSpacingFirst, "0.5", 0.5, false},
                                    {w::kSpacingLast, "1.5", 1.5, false}};
  answer("D5_ROUGH", typed, {w::kZigzag}, 1);
  const auto p = params(GetRoughDialog());
  EXPECT_EQ(p.answer(), 1);
  expect_values(p, typed, {w::kZigzag});
  EXPECT_EQ(p.get_int(w::kRowText), 0) << "no row selection: all rows";
  EXPECT_STREQ(get_row_text_5d(), "");
  answer("D5_ROUGH", {}, {}, 2);
  EXPECT_EQ(params(GetRoughDialog()).answer(), 0);
  // A row selection is kept by the library; its word says there is one. A
  // text with other characters keeps the dialog open.
  answer("D5_ROUGH", {{w::kRowText, "2>4x", 0, true}}, {}, 1);
  // The step is parsed from the text after the slash: "0;" reads as 0 and is refused, while "2;"
  // in the next answer reads as 2 and passes. The single call below consumes the refused answers
  // and the accepted one.
  answer("D5_ROUGH", {{w::kRowText, "2>4/0;", 0, true}}, {}, 1);  // a step of 0: stays open
  answer("D5_ROUGH", {{w::kRowText, "2>4/2;", 1, true}}, {}, 1);
  const auto rows = params(GetRoughDialog());
  EXPECT_EQ(rows.get_int(w::kRowText), 1);
  EXPECT_STREQ(get_row_text_5d(), "2>4/2;");
  // The dialog reopens with the kept selection, so it has to be cleared explicitly. An empty text
  // is valid and replaces the stored one.
  answer("D5_ROUGH", {{w::kRowText, "", 0, true}}, {}, 1);
  EXPECT_EQ(params(GetRoughDialog()).get_int(w::kRowText), 0);
  EXPECT_STREQ(get_row_text_5d(), "");
}

TEST_F(Zor5dDialogs, SingleRecordAndARejectedValue) {
  namespace w = fa::single_words;
  const std::vector<Typed> typed = {{w::kDiameter, "8", 8, false},      {w::kRows, "5", 5, true},
                                    {w::kLeadAngle, "-1", -1, false},   {w::kTilt1, "10", 10, false},
                                    {w::kTilt2, "-15", -15, false},     {w::kLeadOut, "2.5", 2.5, false},
                                    {w::kLeadInClearance, "6", 6, false}, {w::kStep, "0.4", 0.4, false}};
  answer("D5_SINGLE", typed, {}, 1);
  const auto p = params(GetSingleDialog());
  EXPECT_EQ(p.answer(), 1);
  expect_values(p, typed, {});
  // A row count that is no whole number keeps the dialog open; the cancel
  // that follows returns nothing.
  answer("D5_SINGLE", {{w::kRows, "2.5", 0, true}}, {}, 1);
  // 2.5 lies within the row count's range and fails only the whole-number test. Had it been
  // accepted, the answer would be 1 and this cancel would stay queued.
  answer("D5_SINGLE", {}, {}, 2);
  EXPECT_EQ(params(GetSingleDialog()).answer(), 0);
}

TEST_F(Zor5dDialogs, ACornerRadiusBeyondHalfTheDiameterKeepsTheDialogOpen) {
  // Diameter 10, corner 6: refused; corner 5 (a ball) is taken.
  answer("D5_TWOLINES", {{2, "10", 0, false}, {4, "6", 0, false}}, {}, 1);
  // Both radii are within the field's own range, so only the rule between the fields decides: 6 >
  // 10 / 2 is refused, 5 > 5 is false and passes. The diameter is typed in the first answer
  // because an earlier test may have left another one.
  answer("D5_TWOLINES", {{4, "5", 5, false}}, {}, 1);
  auto two = params(GetTwoLinesDialog());
  EXPECT_EQ(two.answer(), 1);
  EXPECT_EQ(two.get_double(fa::twolines_words::kCornerRadius), 5);
}

TEST_F(Zor5dDialogs, UVSpiralShowsTheBandOnApply) {
  namespace w = fa::uvspiral_words;
  const std::vector<Typed> typed = {{w::kSeam, "0.25", 0.25, false}, {w::kStart, "0.1", 0.1, false},
                                    {w::kEnd, "0.9", 0.9, false}};
  // Apply closes the dialog and stores the values just as accepting does; only word 0 differs, so
  // the caller can tell the two apart.
  answer("D5_UVSPIRAL", typed, {w::kKeepLines}, 3);
  auto p = params(GetUVSpiralDialog());
  EXPECT_EQ(p.answer(), fa::kAnswerApply);
  expect_values(p, typed, {w::kKeepLines});
  answer("D5_UVSPIRAL", {}, {}, 1);
  EXPECT_EQ(params(GetUVSpiralDialog()).answer(), 1);
  answer("D5_UVSPIRAL", {{w::kEnd, "1.5", 0, false}}, {}, 1);  // beyond the range: stays open
  answer("D5_UVSPIRAL", {}, {}, 2);
  EXPECT_EQ(params(GetUVSpiralDialog()).answer(), 0);
}

}  // namespace
