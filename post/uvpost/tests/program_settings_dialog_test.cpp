/*
 * Checks how typed texts become numbers and titles, and how the program settings and APT rewrite
 * dialogs store them. Each dialog run takes its prepared answers from a queue: the edited fields,
 * and the reason the dialog closes with, where 2 cancels. A refused field keeps the dialog open,
 * so such a run needs a second answer. Confirmed values land in the shared settings and program,
 * and some tests also read them back from the rows of mode.stg.
 */
#include <cstring>
#include <string>

#include "dialog_answers.h"
#include "shown_errors.h"
#include "uvpost/program_settings_dialogs.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;
using namespace uvpost_test;

TEST(AngleNumber, ReadsDegreesMinutesSecondsAndRefusesMalformedOnes) {
  // The returned pointer shows how much was read: null for a malformed number, the start of the
  // text when there is none. Minutes and seconds are parts of a degree, so 10 degrees 30'36" gives
  // 10 + 0.5 + 0.01 = 10.51. The literals are split after \xF8 because the digits that follow
  // would otherwise be read as part of the escape.
  const struct {
    const char* text;
    double value;
    int taken;  // -1: malformed
  } cases[] = {
      {"30\xF8" "15'", 30.25, 6},  {"12,Housing", 12, 2}, {"-1.5e2x", -150, 6}, {"1.5.2", 0, -1},
      {"10\xF8" "30'36\"z", 10.51, 9}, {"-", 0, 0},      {"abc", 0, 0},        {"1e.5", 0, -1},
      {"5'3'", 0, -1},             {"+7", 7, 2},
  };
  for (const auto& c : cases) {
    double v = -9;
    const char* end = ParseAngleNumber(c.text, &v);
    if (c.taken < 0) {
      EXPECT_EQ(end, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(end - c.text, c.taken) << c.text;
    if (c.taken) {
      EXPECT_NEAR(v, c.value, 1e-9) << c.text;
    }
  }
}

TEST(AngleNumber, LeadingIntegerSplitsAtTheComma) {
  char title[] = "12 Housing";
  int n = -1;
  // The parser works in the caller's buffer: it puts a comma in place of the blank and returns a
  // pointer to the rest. That is why the texts are arrays and not literals.
  char* rest = ParseLeadingInteger(title, &n);
  EXPECT_EQ(n, 12);
  EXPECT_STREQ(rest, "Housing");
  EXPECT_STREQ(title, "12,Housing");
  char bare[] = "Housing";
  // Without a number in front the text itself comes back and the number is set to 0, which differs
  // from the null returned for a malformed one.
  EXPECT_EQ(ParseLeadingInteger(bare, &n), bare);
  EXPECT_EQ(n, 0);
  char only[] = "7";
  EXPECT_STREQ(ParseLeadingInteger(only, &n), "");
  EXPECT_EQ(n, 7);
  char bad[] = "1.5.2 x";
  EXPECT_EQ(ParseLeadingInteger(bad, &n), nullptr);
}

// A title without a usable number gets number 1. In "1.5.2,Bracket" the part before the comma is
// malformed, so the whole title is kept as the comment. Confirming without edits writes the title
// back in the form number, comma, comment.
TEST_F(UvpostTest, ProgramTitleSplitsIntoNumberAndComment) {
  const struct {
    const char* title;
    const char* number;
    const char* comment;
    const char* after_ok;  // the title after confirming unchanged
  } cases[] = {
      {"12,Housing", "12", "Housing", "12,Housing"},
      {",Housing", "1", "Housing", "1,Housing"},
      {"1.5.2,Bracket", "1", "1.5.2,Bracket", "1,1.5.2,Bracket"},
      {"", "1", "", "1,"},
  };
  for (const auto& c : cases) {
    char number[64], comment[256];
    SplitProgramTitle(c.title, number, sizeof number, comment, sizeof comment);
    EXPECT_STREQ(number, c.number) << c.title;
    EXPECT_STREQ(comment, c.comment) << c.title;
    program().title = c.title;
    answer("APTSETTINGS", {});
    EXPECT_EQ(APT_Settings(nullptr), 1) << c.title;
    EXPECT_EQ(program().title, c.after_ok) << c.title;
  }
  // Clearing both keeps the title.
  answer("APTSETTINGS", {text(3079, ""), text(3176, "")});
  EXPECT_EQ(APT_Settings(nullptr), 1);
  // This is still the title left by the last case of the table, so two empty fields have not
  // replaced it.
  EXPECT_EQ(program().title, "1,");
  answer("APTSETTINGS", {text(3079, "44"), text(3176, "Cover")});
  EXPECT_EQ(APT_Settings(nullptr), 1);
  EXPECT_EQ(program().title, "44,Cover");
  EXPECT_TRUE(program().modified);
}

// Cancelling keeps the heights 3 and 4 although the machine is already a wire one. Confirming the
// switch from milling sets the height of three points to 10 and that of the start point to 0, and
// saves the choice in row 12 of mode.stg.
TEST_F(UvpostTest, WireEdmHeightsChangeOnlyWhenConfirmed) {
  settings().machine_kind = kWireEdm;
  settings().program_point_1[2] = 3, settings().start_point[2] = 4;
  answer("APTSETTINGS", {}, 2);
  EXPECT_EQ(APT_Settings(nullptr), 0);
  EXPECT_EQ(settings().program_point_1[2], 3);
  EXPECT_EQ(settings().start_point[2], 4);
  settings().machine_kind = kMilling;
  answer("APTSETTINGS", {check(3256, 1)});
  EXPECT_EQ(APT_Settings(nullptr), 1);
  EXPECT_EQ(settings().machine_kind, kWireEdm);
  EXPECT_EQ(settings().program_point_1[2], 10);
  EXPECT_EQ(settings().program_point_2[2], 10);
  EXPECT_EQ(settings().operation_point[2], 10);
  EXPECT_EQ(settings().start_point[2], 0);
  EXPECT_EQ(line(slurp(path("mode.stg")), 12).substr(0, 2), "2 ");
}

TEST_F(UvpostTest, PointFlagsCopyProgramPointA) {
  // Point A is typed as 1, 2, 3, so the 2 and the 3 found in the other two points can only be
  // copies of it.
  answer("APTSETTINGS", {text(3067, "1"), text(3068, "2"), text(3069, "3"), check(3180, 1), check(3178, 1)});
  EXPECT_EQ(APT_Settings(nullptr), 1);
  EXPECT_EQ(settings().program_point_2[1], 2);
  EXPECT_EQ(settings().operation_point[2], 3);
  EXPECT_EQ(settings().apply_program_point, 1);
  // The start-point button confirms with reason 2; a refused field first
  // keeps the dialog open.
  answer("APTSETTINGS", {text(1314, "2000")}, 1326);
  // Meant for the same dialog, which is still open after 2000 was refused with 767. The setting
  // keeps its 1000, and the call returns 2 only after this second confirmation.
  answer("APTSETTINGS", {}, 1326);
  EXPECT_EQ(APT_Settings(nullptr), 2);
  EXPECT_EQ(settings().settings_switches[0], 1000);
  EXPECT_NE(errors_shown().at(0).title.find("767"), std::string::npos);
}

TEST_F(UvpostTest, RewriteOptionsKeepOneChoice) {
  settings().apt_rewrite_choice[0] = 2;
  settings().apt_rewrite_params[0] = 0.2, settings().apt_rewrite_params[2] = 500;
  // Ticking this box clears the earlier choice, so both numbers are saved as -1. The parameters
  // are kept all the same, and the 0.1 between them is the value this test did not set.
  answer("TRANSAPT", {check(3256, 1)});
  EXPECT_EQ(AptRewriteDialog(nullptr), 1);
  ASSERT_EQ(ModeStgWrite(), 0);
  const std::string stg = slurp(path("mode.stg"));
  EXPECT_EQ(line(stg, 19), "-1 -1");
  EXPECT_EQ(line(stg, 20), "0.2 0.1 500");
}

// The two choices exclude each other: storing one sets the other to -1. The cancelled run at the
// end must leave the 3 in place.
TEST_F(UvpostTest, RewriteOptionsStoreTheChosenMode) {
  answer("TRANSAPT", {check(3258, 1), check(3266, 1)});
  EXPECT_EQ(AptRewriteDialog(nullptr), 1);
  EXPECT_EQ(settings().apt_rewrite_choice[0], -1);
  EXPECT_EQ(settings().apt_rewrite_choice[1], 1);
  answer("TRANSAPT", {check(3257, 1), check(3261, 1)});
  EXPECT_EQ(AptRewriteDialog(nullptr), 1);
  EXPECT_EQ(settings().apt_rewrite_choice[0], 3);
  EXPECT_EQ(settings().apt_rewrite_choice[1], -1);
  answer("TRANSAPT", {check(3256, 1)}, 2);
  EXPECT_EQ(AptRewriteDialog(nullptr), 0);
  EXPECT_EQ(settings().apt_rewrite_choice[0], 3);
}

}  // namespace
