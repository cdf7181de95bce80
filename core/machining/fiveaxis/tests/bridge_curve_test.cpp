#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fiveaxis/bridge_curve.h"

namespace zor::fiveaxis {
namespace {

void expect_points(const std::vector<Point3d>& got, const std::vector<Point3d>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-12) << i;
  }
}

// Two ends 30 apart on x, leaving upwards (derivatives of length 2).
const BridgeEnds kEnds{{0, 0, 0}, {0, 0, 2}, {30, 0, 0}, {0, 0, 2}};

TEST(BridgeCurve, FourOrSevenControlPoints) {
  struct Case {
    double k1, k2;
    bool through;
    std::vector<Point3d> points;
  };
  const Point3d M{15, 0, 12};
  const double d = std::hypot(15, 12) / 3;
  const Case cases[] = {
      // k1 = k2 = 0: the straight line E1 E2 as one cubic span.
      {0, 0, false, {{0, 0, 0}, {0, 0, 0}, {30, 0, 0}, {30, 0, 0}}},
      {5, 2.5, false, {{0, 0, 0}, {0, 0, 10}, {30, 0, 5}, {30, 0, 0}}},
      // Through M: one step d for both halves, the tangent at M along E2 - E1.
      {5, 2.5, true, {{0, 0, 0}, {0, 0, d}, {15 - d, 0, 12}, M, {15 + d, 0, 12}, {30, 0, d}, {30, 0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<Point3d> out;
    EXPECT_EQ(bridge_control_points(kEnds, c.k1, c.k2, c.through ? &M : nullptr, 1e-6, out), 0);
    expect_points(out, c.points);
  }
}

TEST(BridgeCurve, CoincidentPointsBuildNothing) {
  struct Case {
    BridgeEnds ends;
    Point3d through;
    bool with_through;
    int result;
  };
  const Case cases[] = {
      {{{1, 2, 3}, {0, 0, 1}, {1, 2, 3 + 1e-7}, {0, 0, 1}}, {}, false, kBridgeEndsMeet},
      {kEnds, {0, 0, 1e-7}, true, kBridgeThroughAtEnd},
      {kEnds, {30, 0, 0}, true, kBridgeThroughAtEnd},
  };
  for (const Case& c : cases) {
    std::vector<Point3d> out{{9, 9, 9}};
    EXPECT_EQ(bridge_control_points(c.ends, 1, 1, c.with_through ? &c.through : nullptr, 1e-6, out), c.result);
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
}  // namespace zor::fiveaxis
