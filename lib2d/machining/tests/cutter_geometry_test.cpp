/*
 * Checks the cutter profile functions against flat, V and ball shapes with known values.
 * SetCutterProfile puts diameter, corner radius, taper, tip diameter and length into shared state
 * that the later queries read, so a profile is set before it is measured. The stepper keeps state
 * of its own, started by SetProfileStepper after the profile and then advanced by
 * NextProfileBreakPoint.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "lib2d/machining/cutter_geometry.h"
#include "lib2d/settings2d.h"

namespace {

using namespace zor2d;

constexpr double kE = 1.1920928955078125e-07;

TEST(CutterGeometry, ProfileTable) {
  struct Case {
    const char* what;
    CutterGeometry g;
    bool depth;  // false: radius at height
    double at;
    double expected;
  };
  // A depth is the surface height with its sign turned. Ball of radius 3: at height 1 the radius
  // is sqrt(9 - 2 * 2) = sqrt(5), and at distance 2 the depth is -(3 - sqrt(5)).
  const Case cases[] = {
      {"flat D6 radius at 0", {6, 0, 0, 6, 20}, false, 0, 3},
      {"flat D6 radius at 15", {6, 0, 0, 6, 20}, false, 15, 3},
      {"flat D6 depth inside the tip", {6, 0, 0, 6, 20}, true, 2, kE},
      {"flat D6 depth at its edge", {6, 0, 0, 6, 20}, true, 3, -20},
      {"90 degree V depth", {10, 0, 45, 0, 20}, true, 2, -2},
      {"90 degree V radius", {10, 0, 45, 0, 20}, false, 1.5, 1.5},
      {"ball radius at 1", {6, 3, 0, 0, 20}, false, 1, std::sqrt(5.0)},
      {"ball radius above 3", {6, 3, 0, 0, 20}, false, 4, 3},
      {"ball depth at 3", {6, 3, 0, 0, 20}, true, 2, -(3 - std::sqrt(5.0))},
      {"below the tip", {6, 3, 0, 0, 20}, false, -1, 0},
  };
  for (const Case& k : cases) {
    SetCutterProfile(k.g.D, k.g.R, k.g.konus, k.g.d, k.g.L);
    const double v = k.depth ? CutterDepthAtDistance(k.at) : CutterRadiusAtHeight(k.at);
    EXPECT_NEAR(v, k.expected, 1e-12) << k.what;
  }
  SetCutterProfile(6, 0, 0, 6, 20);
  EXPECT_EQ(CutterIsFlat(), 1);
  SetCutterProfile(10, 0, 45, 0, 20);
  EXPECT_EQ(CutterIsFlat(), 0);
  EXPECT_NEAR(HeightAtCutterRadius(2), 2, 1e-12);
  SetCutterProfile(6, 3, 0, 0, 20);
  EXPECT_NEAR(HeightAtCutterRadius(std::sqrt(5.0)), 1, 1e-12);
}

TEST(CutterGeometry, StepsAlongTheCornerRadius) {
  SetCutterProfile(6, 3, 0, 0, 20);
  SetProfileStepper(0, 0, 0.5, 1);
  double x, y, r;
  EXPECT_EQ(NextProfileBreakPoint(0, 0, 0.5, &x, &y, &r), 0) << "a start gives the target";
  int steps = 0;
  double last = 0.5;
  while (NextProfileBreakPoint(10, 0, 2.9, &x, &y, &r) == 1) {
    EXPECT_GT(r, last) << "the distances rise along the corner";
    // The point moves in proportion to the distance, from 0 at 0.5 to 10 at 2.9: r = 1.7 gives x =
    // 5.
    EXPECT_NEAR(x, 10 * (r - 0.5) / 2.4, 1e-9);
    last = r;
    // Ends the test if the stepper never reports the target.
    ASSERT_LT(++steps, 1000);
  }
  EXPECT_GT(steps, 3);
  EXPECT_EQ(r, 2.9) << "the last output is the target";
  SetCutterProfile(6, 0, 0, 6, 20);
  SetProfileStepper(0, 0, 1, 0);
  EXPECT_EQ(NextProfileBreakPoint(5, 0, 2, &x, &y, &r), 0) << "a flat cutter has no corner to follow";
  ResetProfileStepper();
}

}  // namespace
