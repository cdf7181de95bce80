// A run of the 2D library makes pass module A measure its smallest step
// against the user's working tolerance.
#include <gtest/gtest.h>

#include "base/shell_state.h"
#include "lib2d/core_link.h"
#include "passes/pass_module_a.h"

namespace {

double StepAfterInit(double step) {
  PassModuleAInit(16, 2, 0, 6.0, 0.0, 12.0, 0, 0.0, 0, 0, 0, 0, step, 0.0, 6.0);
  int flags, entry, dir, pos;
  double d, r, l, angle, ex, ey, sx, sy, raised, allowance, ed;
  PassModuleAGetParams(&flags, &entry, &dir, &d, &r, &l, &pos, &angle, &ex, &ey, &sx, &sy,
                       &raised, &allowance, &ed);
  return raised;
}

TEST(PassModuleSetup, TheStepFollowsTheUsersTolerance) {
  ASSERT_EQ(Zor2DRegisterEntries(), 1);  // what the host does after loading the library
  double saved = 0;
  ZorGetTolerance(&saved);
  struct Case {
    double tolerance, step, expected;
  } cases[] = {{0.2, 0.1, 0.6}, {0.2, 0.7, 0.7}, {0.001, 0.1, 0.1}, {0.001, 0.002, 0.003}};
  for (const Case& c : cases) {
    ZorSetTolerance(c.tolerance);
    EXPECT_NEAR(StepAfterInit(c.step), c.expected, 1e-12) << c.tolerance << " " << c.step;
  }
  ZorSetTolerance(saved);
}

}  // namespace
