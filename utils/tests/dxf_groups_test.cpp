#include "utils/dxf_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = utils::DxfGroupReader::Step;

struct ReadCase {
  const char* text;
  std::vector<Step> steps;  // up to the first step that is not a group
};

TEST(DxfGroupReader, StepsOfTexts) {
  const ReadCase cases[] = {
      {"0\nLINE\n8\nL1\n", {Step::group, Step::group, Step::end}},
      {"  0 \r\nLINE\r\n", {Step::group, Step::end}},            // blanks and CR LF
      {"0\nEOF\n\n  \r\n\n", {Step::group, Step::end}},          // blank lines at the end
      {"0\nA\n\n0\nB\n", {Step::group, Step::bad_code}},         // a blank line inside
      {"x\nLINE\n", {Step::bad_code}},                           // no number
      {"12a\nLINE\n", {Step::bad_code}},                         // trailing text
      {"40000\n1\n", {Step::bad_code}},                          // out of range
      {"-5\nv\n", {Step::group, Step::end}},                     // negative codes are codes
      {"10\n", {Step::no_value}},                                // code without value
      {"", {Step::end}},
  };
  for (const ReadCase& c : cases) {
    utils::DxfGroupReader r(c.text);
    std::vector<Step> got;
    for (;;) {
      got.push_back(r.next());
      if (got.back() != Step::group) break;
    }
    EXPECT_EQ(got, c.steps) << c.text;
  }
}

TEST(DxfGroupReader, KeywordsAreWholeValuesAndSeekComesBack) {
  utils::DxfGroupReader r("0\n LINE \n8\nLINEAR\n0\nEOF\n");
  ASSERT_EQ(r.next(), Step::group);
  EXPECT_TRUE(r.is(0, "LINE"));
  EXPECT_EQ(r.value(), " LINE ");
  const size_t after = r.position();
  ASSERT_EQ(r.next(), Step::group);
  EXPECT_FALSE(r.is(8, "LINE"));  // a value that begins with a keyword is no keyword
  EXPECT_EQ(r.word(), "LINEAR");
  EXPECT_EQ(r.line(), 4);
  r.seek(after);
  EXPECT_EQ(r.code(), -1);
  EXPECT_TRUE(r.value().empty());
  ASSERT_EQ(r.next(), Step::group);
  EXPECT_EQ(r.code(), 8);
}

TEST(DxfPlacement, FramesApplyInnermostFirst) {
  // Inner: the copy in column 1 of spacing 10, scaled 2; outer: turned
  // 90 degrees about the insertion point (100, 0).
  utils::DxfPlacement inner, outer;
  inner.column = 1, inner.column_spacing = 10, inner.scale[0] = inner.scale[1] = 2;
  outer.rotation = 90, outer.at[0] = 100;
  const std::vector<utils::DxfPlacement> frames{outer, inner};
  double x = 1, y = 1, z = 0;
  utils::dxf_place(utils::DxfAxes{}, frames, x, y, z);
  // inner: (10 + 2, 2) = (12, 2); outer: (-2, 12) + (100, 0)
  EXPECT_NEAR(x, 98, 1e-12);
  EXPECT_NEAR(y, 12, 1e-12);
  // An extrusion (0, 0, -1) turns the signs of x and z before the frames.
  x = 1, y = 1, z = 3;
  utils::dxf_place(utils::dxf_axes(0, 0, -1), std::vector<utils::DxfPlacement>{}, x, y, z);
  EXPECT_DOUBLE_EQ(x, -1);
  EXPECT_DOUBLE_EQ(y, 1);
  EXPECT_DOUBLE_EQ(z, -3);
}

}  // namespace
