// The engine's module state lives in its contexts (the engine's and the
// offsets'), which tests put back as they were at load.
#include <gtest/gtest.h>

#include "engine_context.h"
#include "offset_context.h"
#include "test_util.h"
#include "offset_selector.h"
#include "progress_internal.h"

namespace {

TEST(EngineContextTest, ResetPutsEveryModuleStateBackAsAtLoad) {
  SetEngineTolerances(0.01, 0.5);
  ProgressPush();
  ProgressPush();
  SetOffsetParams(3.0, 1.5, 2, 4, 30.0, 150.0);
  SetOffsetAlgorithm(0);
  gOffsetII.layerNumber = 7;
  gOffsetIICorner.endX = 5.0;
  ASSERT_EQ(ProgressTop(), 1);

  ResetContourEngine();

  double tiny, ninth, third, accuracy, far;
  GetAllEngineTolerances(&tiny, &ninth, &third, &accuracy, &far);
  EXPECT_EQ(tiny, 1e-8);
  EXPECT_EQ(ninth, 1e-7);
  EXPECT_EQ(third, 3e-7);
  EXPECT_EQ(accuracy, 9e-7);
  EXPECT_EQ(far, 3e-6);
  EXPECT_EQ(ProgressTop(), -1);
  EXPECT_EQ(ProgressSuppressCount(), 0);
  double distance = -1, step = -1, a = -1, b = -1;
  int mode = -1, levels = -1;
  GetOffsetParams(&distance, &step, &mode, &levels, &a, &b);
  EXPECT_EQ(distance, 0.0);
  EXPECT_EQ(levels, 0);
  EXPECT_EQ(GetOffsetAlgorithm(), 1);
  EXPECT_EQ(gOffsetII.layerNumber, 0);
  EXPECT_EQ(gOffsetIICorner.endX, 0.0);
  // The short names the modules use are the contexts' own fields.
  EXPECT_EQ(&gEngineTol, &gContourEngine.tolerances);
  EXPECT_EQ(&gOffsetII, &gOffsetContext.offset);
}

}  // namespace
