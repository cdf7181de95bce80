// Nested progress steps fill consecutive stretches of one bar.
#include "modelling/percent_progress.h"

#include <gtest/gtest.h>

#include "model/model_services.h"

namespace {

TEST(PercentProgress, NestedStepsFillTheBarInOrder) {
  PercentProgress& outer = surface_fit_progress();
  PercentProgress& inner = curve_fit_progress();
  outer.open(129);
  outer.start(0.5);
  outer.set(0.0);
  // The inner step takes 0.33 of the outer step, which itself covers half the bar, so its full
  // position is 0.5 * 0.33 = 0.165.
  inner.start_sub(outer, 0.33);
  inner.set(1.0);
  EXPECT_NEAR(zor::model::progress_position(), 0.165, 1e-12);
  inner.active = 0;
  inner.set(0.5);  // an ended step shows nothing
  EXPECT_NEAR(zor::model::progress_position(), 0.165, 1e-12);
  outer.set(1.0);
  EXPECT_NEAR(zor::model::progress_position(), 0.5, 1e-12);
  outer.start(0.5);
  // The second step begins where the first ended, so its half runs from 0.5 to 1.0.
  EXPECT_EQ(outer.base, 0.5);
  EXPECT_EQ(outer.finish(), 0);
  EXPECT_NEAR(zor::model::progress_position(), 1.0, 1e-12);
  outer.active = 0;
  outer.close();
}

}  // namespace
