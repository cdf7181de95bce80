// The lines of dimensions as the core's line twins: extension lines past
// the dimension line, arrowheads inside or outside.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/exchange/core_objects.h"

namespace {

struct Segment {
  double x1, y1, x2, y2;
};
std::vector<Segment>& lines() {
  static std::vector<Segment> l;
  return l;
}
Obj3D* RecordLine(const double p[3], const double q[3], void*, Obj3D*) {
  lines().push_back({p[0], p[1], q[0], q[1]});
  return nullptr;
}
Obj3D* Ignore(const double*, int, void*, Obj3D*) { return nullptr; }
const zor2d::CoreTwinSink kRecorder{nullptr, &RecordLine, &Ignore};

class DimensionTwins : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    lines().clear();
    zor2d::set_core_twin_sink(&kRecorder);
    set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
  }
  void TearDown() override {
    zor2d::set_core_twin_sink(nullptr);
    DetailTest::TearDown();
  }
  // A horizontal dimension of the points (0, 0) and (width, 0) with its line
  // at y = 10 and the text at height 2 (the arrow length) above its middle.
  Dimension2D dimension(double width) {
    Dimension2D d{};
    d.kind = kKindDimension;
    d.dim_kind = kDimHorizontal;
    d.pts[0] = {0, 0}, d.pts[1] = {width, 0}, d.pts[2] = {0, 10}, d.pts[3] = {width, 10};
    d.pts[4] = {width / 2, 12};
    d.text.height = 2;
    d.text.arc_r = -1;
    return d;
  }
  // A line between the two points, in either direction.
  static bool has(double x1, double y1, double x2, double y2) {
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    for (const Segment& s : lines())
      if ((near(s.x1, x1) && near(s.y1, y1) && near(s.x2, x2) && near(s.y2, y2)) ||
          (near(s.x1, x2) && near(s.y1, y2) && near(s.x2, x1) && near(s.y2, y1)))
        return true;
    return false;
  }
};

TEST_F(DimensionTwins, ExtensionLinesEndBeyondTheDimensionLine) {
  Dimension2D d = dimension(40);
  zor2d::convert_dimension_to_core(&d, nullptr);
  EXPECT_TRUE(has(0, 0, 0, 10.6)) << "0.3 arrow lengths beyond P3";
  EXPECT_TRUE(has(40, 0, 40, 10.6));
  EXPECT_TRUE(has(0, 10, 40, 10)) << "the dimension line";
  EXPECT_TRUE(has(0, 10, 2, 10 + 0.174)) << "the arrowhead at P3 points inwards";
  EXPECT_FALSE(has(0, 10, 2, 10)) << "no base-middle line inside";
  EXPECT_EQ(lines().size(), 2u + 3u + 3u + 1u);
}

TEST_F(DimensionTwins, AShortDimensionLineGetsOutsideArrowsWithBaseMiddleLines) {
  Dimension2D d = dimension(3);
  zor2d::convert_dimension_to_core(&d, nullptr);
  EXPECT_TRUE(has(0, 10, -2, 10)) << "outside, with the line to its base's middle";
  EXPECT_TRUE(has(3, 10, 5, 10));
  EXPECT_EQ(lines().size(), 2u + 4u + 4u + 1u);
}

}  // namespace
