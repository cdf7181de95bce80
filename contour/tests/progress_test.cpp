/*
 * Tests how nested progress reports become one text line and how an escape request gets back to
 * the caller. The fixture installs hooks that read plain globals, so a test steers time and escape
 * by assigning gNow and gEsc, and reads the resulting lines from gLines. Tests push levels, report
 * on them, and advance the clock whenever a new line is expected, because reports within the same
 * second are only stored.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"
#include "progress_internal.h"

namespace {

std::vector<std::string> gLines;
int gEsc = 0;
long long gNow = 100;

int CaptureLine(const char* line) {
  // Copies the text, so earlier lines stay comparable after the caller reuses its buffer.
  gLines.emplace_back(line);
  return 0;
}
int Esc() { return gEsc; }
long long Clock() { return gNow; }
const char* Texts(int n) {
  switch (n) {
    case 425: return "%s";
    case 1: return "A";
    case 2: return "B%d ";
    case 3: return "C%d/%d ";
    case 5: return "%.1f";
    case 6: return "%s";
    default: return "";
  }
}

class ProgressTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gLines.clear();
    gEsc = 0;
    // Far enough from the last shown time of 0 that a test's first report is shown at once.
    gNow = 100;
    ContourHostHooks h{Esc, Texts, CaptureLine};
    SetContourHostHooks(&h);
    SetProgressClock(Clock);
    ResetEngineState();  // last shown time 0
  }
};

TEST_F(ProgressTest, EmptyStackShowsNothingButStillAnswersEsc) {
  EXPECT_EQ(ProgressStep(1, 0, 0, 0, 0), 0);
  EXPECT_TRUE(gLines.empty());
  gEsc = 1;
  EXPECT_EQ(ProgressStep(1, 0, 0, 0, 0), 10);
}

TEST_F(ProgressTest, LineJoinsLevelsUpToTheFirstRenewedOne) {
  ProgressPush();
  ProgressPush();
  ProgressPush();
  // Reports within one second: only stored.
  ProgressStepAt(2, 1, 0, 0, 0, 0);
  // The first argument counts down from the top: with three levels pushed, 1 addresses level 1 and
  // 2 addresses level 0.
  ProgressStepAt(1, 2, 1, 7, 0, 0);
  ProgressStepAt(0, 3, 3, 1, 9, 0);
  // The first report showed level 0 only (it was renewed); the rest waited.
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0], "A");
  gNow = 101;
  ProgressStepAt(0, 3, 3, 2, 9, 0);  // levels 1 and 2 are renewed: stops after level 1
  ASSERT_EQ(gLines.size(), 2u);
  EXPECT_EQ(gLines[1], "AB7 ");
  gNow = 102;
  // Only level 2 is renewed since the last line, so levels 0 and 1 are joined in front of it.
  ProgressStepAt(0, 3, 3, 3, 9, 0);
  EXPECT_EQ(gLines.back(), "AB7 C3/9 ");
}

TEST_F(ProgressTest, KindFiveShowsWholeNumberWhenTheIntegerPartMoves) {
  ProgressPush();
  // 3.7 moves the integer part to 3 and shows 3.0; 3.9 stays within 3 and shows in full; 4.2 moves
  // it to 4.
  const struct { double v; const char* shown; } steps[] = {{3.7, "3.0"}, {3.9, "3.9"}, {4.2, "4.0"}};
  for (const auto& s : steps) {
    ++gNow;
    ProgressStep(5, 5, 0, 0, s.v);
    EXPECT_EQ(gLines.back(), s.shown);
  }
}

TEST_F(ProgressTest, KindFiveUnchangedValueMarksTheLevel) {
  ProgressPush();
  ProgressStep(5, 5, 0, 0, 2.0);
  ProgressPush();
  ProgressStep(1, 0, 0, 0, 0);
  ++gNow;
  ProgressStepAt(1, 5, 5, 0, 0, 2.0);  // same value: renewed, the line ends there
  EXPECT_EQ(gLines.back(), "2.0");
}

TEST_F(ProgressTest, SuppressedLineStoresReportsAndEscStillWorks) {
  ProgressPush();
  SuppressProgressText();
  ProgressStep(2, 1, 4, 0, 0);
  EXPECT_TRUE(gLines.empty());
  EXPECT_EQ(ProgressLevelAt(0)->a, 4);
  gEsc = 1;
  // Escape returns 10 before the report is stored, so the level keeps 4, not 5.
  EXPECT_EQ(ProgressStep(2, 1, 5, 0, 0), 10);
  EXPECT_EQ(ProgressLevelAt(0)->a, 4);
  gEsc = 0;
  ResumeProgressText();
  // An unmatched resume must leave the count at 0, not below.
  ResumeProgressText();
  EXPECT_EQ(ProgressSuppressCount(), 0);
}

TEST_F(ProgressTest, DeepPushesAreCountedNotStored) {
  for (int i = 0; i < 31; ++i) ProgressPush();
  EXPECT_EQ(ProgressTop(), 30);
  ProgressStep(2, 1, 1, 0, 0);  // top beyond the array: nothing stored
  for (int i = 0; i < 31; ++i) ProgressPop();
  EXPECT_EQ(ProgressTop(), -1);
  ProgressPop();
  EXPECT_EQ(ProgressTop(), -1);
}

TEST_F(ProgressTest, LongLineIsCutAt127) {
  // Static, because a lambda that converts to a plain function pointer cannot capture a local.
  static std::string longText(200, 'x');
  ContourHostHooks h{Esc, [](int n) -> const char* { return n == 425 ? "%s" : longText.c_str(); },
                     CaptureLine};
  SetContourHostHooks(&h);
  ProgressPush();
  ProgressStep(6, 0, 0, 0, 0);
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0].size(), 127u);
}

TEST_F(ProgressTest, ClearAndResetEngineState) {
  ClearProgressText();
  EXPECT_EQ(gLines.back(), "");
  SetEngineTolerances(0.01, 0.05);
  // Read after the tolerances are set: the reset must keep this one while the other four return to
  // 1e-6.
  double tiny = gEngineTol.tolTiny;
  EXPECT_EQ(ResetEngineState(), 0);
  EXPECT_EQ(gEngineTol.tolTiny, tiny);
  EXPECT_EQ(gEngineTol.tolFine, 1e-6);
  EXPECT_EQ(gEngineTol.tolNear, 1e-6);
  EXPECT_EQ(gEngineTol.tolAccuracy, 1e-6);
  EXPECT_EQ(gEngineTol.tolFar, 1e-6);
}

TEST_F(ProgressTest, DefaultHooksHaveNoEscAndDiscardText) {
  SetContourHostHooks(nullptr);
  ProgressPush();
  EXPECT_EQ(ProgressStep(951, 0, 0, 0, 0), 0);
  EXPECT_EQ(ContourEscHit(), 0);
  EXPECT_STREQ(ContourMessageText(123456), "");
}

}  // namespace
