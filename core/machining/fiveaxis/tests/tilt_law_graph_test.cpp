#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fiveaxis/tilt_law_graph.h"

namespace zor::fiveaxis {
namespace {

TEST(TiltLawGraph, AnglesOfAxisDirections) {
  const double h = std::sqrt(0.5);
  struct Case {
    Point3d d;
    double about_y, about_x;
  };
  const Case cases[] = {
      {{0, 0, 1}, 0, 0},      {{h, 0, h}, 45, 0},   {{0, h, h}, 0, -45},  {{0, -h, h}, 0, 45},
      {{0, 1, 0}, 0, -90},    {{0, -1, 0}, 0, 90},  {{1, 0, 0}, 90, 0},   {{0, h, -h}, 0, 45},
      {{1 + 1e-15, 0, 0}, 90, 0},  // rounding just past 1 stays defined
  };
  for (const Case& c : cases) {
    const TiltAngles a = tilt_angles(c.d);
    EXPECT_NEAR(a.about_y, c.about_y, 1e-9) << c.d.x << " " << c.d.y << " " << c.d.z;
    EXPECT_NEAR(a.about_x, c.about_x, 1e-9) << c.d.x << " " << c.d.y << " " << c.d.z;
  }
}

std::vector<double> xs(const std::vector<Point3d>& g) {
  std::vector<double> out;
  for (const auto& p : g) out.push_back(p.x);
  return out;
}

TEST(TiltLawGraph, GraphsSpanTheWholeGuide) {
  const double h = std::sqrt(0.5);
  // Out of order, two at one position: the first met of them counts.
  const std::vector<AxisAtPosition> entries = {{0.6, {0, h, h}}, {0.2, {h, 0, h}}, {0.6, {0, 0, 1}}};
  const TiltGraphs g = tilt_law_graphs(entries);
  EXPECT_EQ(xs(g.first), (std::vector<double>{0, 20, 60, 100}));
  EXPECT_EQ(xs(g.second), xs(g.first));
  EXPECT_NEAR(g.first[0].y, 45, 1e-9);   // the first entry held out to 0
  EXPECT_NEAR(g.second[2].y, -45, 1e-9);
  EXPECT_NEAR(g.second[3].y, -45, 1e-9);  // the last held out to 100

  // Entries at both ends need no extra points; a vertical axis alone is flat.
  EXPECT_EQ(xs(tilt_law_graphs({{0, {0, 0, 1}}, {1, {0, 0, 1}}}).first), (std::vector<double>{0, 100}));
  const TiltGraphs flat = tilt_law_graphs({{0, {0, 0, 1}}});
  EXPECT_EQ(xs(flat.second), (std::vector<double>{0, 100}));
  for (const auto& p : flat.second) EXPECT_EQ(p.y, 0);
  EXPECT_TRUE(tilt_law_graphs({}).first.empty());
}

}  // namespace
}  // namespace zor::fiveaxis
