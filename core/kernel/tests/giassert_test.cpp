/*
 * Checks the reports that failed kernel checks leave: message number, text, unit and line, one
 * report for each failure, with execution going on afterwards. AssertFormat prepares the text and
 * AssertReport then issues it, so they are called in that order; GI_CHECK gives the same kind of
 * report from a condition. Each test first calls take_reports to discard what earlier code left.
 */
#include "kernel/giassert.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/report_sink.h"

namespace {
// GI_CHECK finds this name in the enclosing scope, and the expected texts below repeat it.
constexpr const char* gi_assert_unit = "TESTUNIT";

TEST(KernelAssert, FormatsTextFileAndLineAsMessage19575) {
  plat::take_reports();
  AssertFormat("VECTOR3", 42, "invalid argument | invalid vector");
  AssertReport();
  auto reports = plat::take_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].message_id, -19575);
  EXPECT_EQ(reports[0].text,
            "Assertion: invalid argument | invalid vector\n in file VECTOR3, line 42\nTerminate?");
}

TEST(KernelAssert, TwoFailedChecksGiveTwoReportsEachWithItsOwnLine) {
  plat::take_reports();
  // The check must stay on the very next line, or the expected number no longer matches.
  int line_a = __LINE__ + 1;
  GI_CHECK(1 == 2, "first");
  int line_b = __LINE__ + 1;
  GI_CHECK(false, "second");
  GI_CHECK(true, "never");
  auto reports = plat::take_reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].text, "Assertion: first\n in file TESTUNIT, line " + std::to_string(line_a) +
                                 "\nTerminate?");
  EXPECT_EQ(reports[1].text, "Assertion: second\n in file TESTUNIT, line " +
                                 std::to_string(line_b) + "\nTerminate?");
}

TEST(KernelAssert, ACheckInALoopReportsOncePerPassAndTheLoopGoesOn) {
  plat::take_reports();
  int passes = 0;
  for (int i = 0; i < 3; ++i) {
    GI_CHECK(i > 5, "zero division");
    ++passes;
  }
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(plat::take_reports().size(), 3u);
}

TEST(KernelAssert, OverlongTextIsCutToTheBuffer) {
  plat::take_reports();
  std::string text(400, 'x');
  AssertFormat("UNIT", 1, text.c_str());
  AssertReport();
  auto reports = plat::take_reports();
  ASSERT_EQ(reports.size(), 1u);
  // The prefix takes 11 of the 155 characters, so at most 144 of the 400 remain.
  EXPECT_EQ(reports[0].text.size(), 155u);
  EXPECT_EQ(reports[0].text.rfind("Assertion: xxx", 0), 0u);
}
}  // namespace
