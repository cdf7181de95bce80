// Dimensions made from picked points: their values, texts and geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "detail_fixture.h"
#include "lib2d/dimension_build2d.h"

namespace {

class DimensionBuild : public DetailTest {
 protected:
  void TearDown() override {
    // The orientation is set back here so that it does not carry over into the next test.
    set_dimension_orientation(0);
    DetailTest::TearDown();
  }
};

TEST_F(DimensionBuild, AlignedValuesRoundToTheDraftingTolerance) {
  settings2d().draft_tolerance = 0.1;
  struct Case {
    double x2;
    const char* text;
  } cases[] = {{10.04, "10"}, {10.06, "10.1"}, {25, "25"}};
  for (const Case& c : cases) {
    Dimension2D* d = create_aligned_dimension({0, 0}, {c.x2, 0}, {5, 8});
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->text.string, c.text) << c.x2;
    EXPECT_EQ(d->dim_kind, kDimAligned);
  }
  EXPECT_DOUBLE_EQ(get_Zor_epsilon_2d(), 0.01) << "the 2D tolerance comes back";
  // Points 0.001 apart lie within the 2D tolerance of 0.01, so no dimension is made and the result
  // is null.
  EXPECT_EQ(create_aligned_dimension({0, 0}, {0.001, 0}, {5, 8}), nullptr);
}

TEST_F(DimensionBuild, AnglesAreWrittenInDegreesAndMinutes) {
  // Dividing by the degrees in a radian gives 45.5 degrees, which is 45 degrees and 30 minutes.
  const double a = 45.5 / 57.29577951308232;
  struct Case {
    double drafting;
    // The literal is split after \x80 because the digits 3 and 0 would otherwise be read as part
    // of the hex escape. The coarser tolerance of 0.2 drops the minutes.
    std::string text;
  } cases[] = {{0.01, std::string("45\x80") + "30'"}, {0.2, "45\x80"}};
  for (const Case& c : cases) {
    settings2d().draft_tolerance = c.drafting;
    Dimension2D* d = create_angular_dimension({0, 0}, {10, 0}, {10 * std::cos(a), 10 * std::sin(a)}, {8, 3});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(d->text.string), c.text) << c.drafting;
    EXPECT_EQ(d->dim_kind, kDimAngular);
  }
  // Three equal points span no angle, so the result is null.
  EXPECT_EQ(create_angular_dimension({0, 0}, {0, 0}, {0, 0}, {8, 3}), nullptr);
}

TEST_F(DimensionBuild, HorizontalVerticalRadiusAndDiameterKinds) {
  settings2d().draft_tolerance = 0.1;
  settings2d().dim_text_height = 10;
  Dimension2D* h = create_horizontal_dimension({0, 0}, {30, 20}, {15, 40});
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->dim_kind, kDimHorizontal);
  EXPECT_STREQ(h->text.string, "30");
  // The line lies 0.3 text heights under the picked point: 40 - 0.3 * 10 = 37.
  EXPECT_DOUBLE_EQ(h->pts[2].y, 37);
  Dimension2D* v = create_vertical_dimension({0, 0}, {30, 20}, {40, 10});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->dim_kind, kDimVertical);
  // The vertical dimension measures only the difference in y, 20, as the horizontal one measured
  // only the 30 in x. Its text is turned by 90 degrees.
  EXPECT_STREQ(v->text.string, "20");
  EXPECT_EQ(v->text.angle, 90);
  Dimension2D* r = create_radius_dimension({0, 0}, {10, 0}, {5, 5}, 10);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->text.string, "R10");
  EXPECT_EQ(r->pts[3].x, 10);
  Dimension2D* dia = create_diameter_dimension({0, 0}, {10, 0}, {5, 5}, 10);
  ASSERT_NE(dia, nullptr);
  // The radius of 10 is doubled to 20. The two literals are kept apart so that the digits do not
  // join the hex escape.
  EXPECT_EQ(std::string(dia->text.string), "\x82" "20");
  Dimension2D* leader = create_leader_dimension({0, 0}, {-10, 5}, "NOTE");
  ASSERT_NE(leader, nullptr);
  EXPECT_STREQ(leader->text.string, "NOTE");
  EXPECT_EQ(leader->text.alignment, 1);
}

TEST_F(DimensionBuild, AlignedGeometryPutsTheLineUnderTheTextAtThePositionPoint) {
  settings2d().dim_text_height = 10;
  const DimensionGeometry2D g = aligned_dimension_geometry({0, 0}, {10, 0}, {5, 7});
  EXPECT_NEAR(g.g[2].y, 4, 1e-12);  // 7 less 0.3 text heights
  // The line ends straight above the second measured point, and its text point is at the middle, x
  // = 5.
  EXPECT_NEAR(g.g[3].x, 10, 1e-12);
  EXPECT_NEAR(g.g[4].x, 5, 1e-12);
  EXPECT_NEAR(g.angle, 0, 1e-12);
  EXPECT_FALSE(g.below);
}

}  // namespace
