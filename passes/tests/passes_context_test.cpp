// The pass modules' state lives in one context that tests put back as it
// was at load, together with the engine's.
#include <gtest/gtest.h>

#include "passes/passes.h"
#include "test_util.h"

namespace {

TEST(PassesContextTest, ResetPutsTheAccumulatorAndPassModuleBackAsAtLoad) {
  SetPathTitle("pocket");
  SetPathHeaderMode(3);
  SetPathModuleOptions(1.0, 2.0);
  SetPathPointFilter(1, 0.5);
  PassModuleBInit(7, 1, 1, 6.0, 0.0, 12.0, 0, 4.0, 0, 0, 0, 0, 0.0, 2.0);
  SetEngineTolerances(0.01, 0.5);

  ResetPassModules();

  const PathAccumulatorState& s = GetPathAccumulatorState();
  EXPECT_EQ(s.path, nullptr);
  EXPECT_EQ(s.lastCode, 100);
  EXPECT_EQ(s.filterOn, 1);
  EXPECT_EQ(s.headerMode, -1);
  EXPECT_EQ(s.optionA, -100000000.0);
  EXPECT_EQ(s.frameGiven, -1);
  EXPECT_STREQ(s.title, "");
  int tag = -1, mode = -1, sense = -1, spare = -1;
  double d[10];
  PassModuleBGetParams(&tag, &mode, &sense, &d[0], &d[1], &d[2], &spare, &d[3], &d[4], &d[5],
                       &d[6], &d[7], &d[8], &d[9]);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(mode, 0);
  double accuracy, far;
  GetEngineTolerances(&accuracy, &far);
  EXPECT_EQ(accuracy, 9e-7);
  EXPECT_EQ(far, 3e-6);
}

}  // namespace
