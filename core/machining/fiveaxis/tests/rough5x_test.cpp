// Roughing between two guides: the row selection, rows across the band,
// layers, the links between rows, the repeated tips and the default axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/rough5x.h"
#include "model/eval_services.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::test::make_plane;
using model::test::make_spline;
using model::test::straight_points;
using test::PointList;

TEST(RoughRows5x, SelectionTextGivesTheRowsInOrder) {
  const struct {
    const char* text;
    std::vector<double> rows;
  } cases[] = {{"", {1, 2, 3, 4, 5}},  {"2>4/2;", {2, 4}}, {"3;", {3}},          {"1,3", {1}},
               {"1>3,5;", {1, 2, 3, 5}}, {"4>2;", {4, 3, 2}}, {"2>4/0;", {}},   {"1/3;", {1, 3}}};
  for (const auto& c : cases) {
    std::vector<double> got;
    for (const RowRange5x& r : parse_rows(c.text, 5))
      for (double v : rows_of(r)) got.push_back(v);
    EXPECT_EQ(got, c.rows) << c.text;
  }
}

class Rough5x : public ModelTest {
 protected:
  model::ToleranceScope tolerance{0.05};
  // Guides along x from 10 to 90 at y = 20 and y = 80, 5 above the plane z = 0.
  RoughInput5x band() {
    RoughInput5x in;
    in.surface = SurfaceOf(make_plane(100, 100));
    in.guide1 = make_spline(straight_points({10, 20, 5}, {90, 20, 5}));
    in.guide2 = make_spline(straight_points({10, 80, 5}, {90, 80, 5}));
    for (ContourInput5x* def : {&in.axis1, &in.axis2}) def->surface = in.surface, def->side = 1;
    return in;
  }
  RoughParams5x ball() {
    RoughParams5x p;
    p.radius = 3, p.allowance = 0.5, p.step = 10, p.rows = 3;
    return p;
  }
  // The points of the ball's one-way rows over the band in `layers` layers
  // above the last, 1 apart.
  std::vector<Path5xPoint> layered(int layers) {
    RoughInput5x in = band();
    RoughParams5x p = ball();
    p.layers = layers, p.spacing_first = 1, p.spacing_last = 1;
    PointList list;
    EXPECT_EQ(rough_5x_points(in, p, &list.head), kDone5x);
    return list.all();
  }
};

TEST_F(Rough5x, RowsAcrossTheBandInLayersDownToTheAllowance) {
  const auto all = layered(2);
  // 9 stations a row, 3 rows a layer, layers 2, 1, 0; between two rows a
  // link of two points.
  ASSERT_EQ(all.size(), 81u + 8 * 2);
  for (size_t k = 0, cut = 0; k < all.size(); ++k) {
    EXPECT_NEAR(all[k].k, 1, 1e-12);
    if (all[k].code != 4) continue;
    const int layer = 2 - int(cut / 27), row = int(cut % 27) / 9;
    EXPECT_NEAR(all[k].z, 0.5 + layer, 1e-9) << k;
    EXPECT_NEAR(all[k].y, 20 + 30 * row, 1e-4) << k;
    ++cut;
  }
}

// One-way rows without a lead: the tool leaves each row's end up its axis
// (a rapid move), crosses a tool diameter above the highest tip of the
// layers, and comes down onto the next row's start; never straight across
// the floor.
TEST_F(Rough5x, OneWayRowsWithoutALeadAreLinkedAboveThePart) {
  const auto all = layered(1);
  ASSERT_EQ(all.size(), 54u + 5 * 2);
  EXPECT_EQ(all.front().code, 4);
  EXPECT_EQ(all.back().code, 4);
  int links = 0;
  for (size_t k = 1; k + 2 < all.size(); ++k) {
    if (all[k].code != 6) continue;
    ++links;
    // up from the row's end, over, down onto the next row's start
    ASSERT_EQ(all[k + 1].code, 6) << k;
    EXPECT_EQ(all[k - 1].code, 4);
    EXPECT_EQ(all[k + 2].code, 4);
    EXPECT_NEAR(all[k].x, all[k - 1].x, 1e-9);
    EXPECT_NEAR(all[k].y, all[k - 1].y, 1e-9);
    EXPECT_NEAR(all[k + 1].x, all[k + 2].x, 1e-9);
    EXPECT_NEAR(all[k + 1].y, all[k + 2].y, 1e-9);
    // both ends raised alike, the lower a diameter above the highest tip
    // (1.5, layer 1)
    EXPECT_NEAR(all[k].z - all[k - 1].z, all[k + 1].z - all[k + 2].z, 1e-9);
    EXPECT_NEAR(std::min(all[k].z, all[k + 1].z), 1.5 + 6, 1e-9);
    ++k;
  }
  EXPECT_EQ(links, 5);
}

TEST_F(Rough5x, OneRowRunsMidwayWhateverItsNumber) {
  for (const char* text : {"", "3;"}) {
    model::test::reset_model();
    RoughInput5x in = band();
    RoughParams5x p = ball();
    p.rows = 1, p.row_text = text;
    PointList list;
    ASSERT_EQ(rough_5x_points(in, p, &list.head), kDone5x);
    ASSERT_EQ(list.all().size(), 9u);
    for (const auto& q : list.all()) EXPECT_NEAR(q.y, 50, 1e-4) << text;
  }
}

TEST_F(Rough5x, ZigzagRowsTurnBackAndKeepEachStationsStandOff) {
  RoughInput5x in = band();
  RoughParams5x p = ball();
  p.zigzag = true, p.spacing_first = 0, p.spacing_last = 4, p.layers = 1;
  p.lead_in_clearance = 5, p.lead_out_clearance = 5;
  PointList list;
  ASSERT_EQ(rough_5x_points(in, p, &list.head), kDone5x);
  const auto all = list.all();
  // Each layer: a clear point, three rows of 9, a clear point.
  ASSERT_EQ(all.size(), 2u * (1 + 27 + 1));
  EXPECT_EQ(all[0].code, 6);
  EXPECT_EQ(all[28].code, 6);
  // Layer 1: the stand-off grows from 0 at x = 10 to 4 at x = 90 in every row.
  for (int k = 1; k <= 27; ++k) EXPECT_NEAR(all[k].z - 0.5, (all[k].x - 10) / 80 * 4, 1e-4) << k;
  EXPECT_NEAR(all[10].x, 90, 1e-4);  // the second row starts where the first ended
}

TEST_F(Rough5x, TipsCloserThanAThousandthAreWrittenOnce) {
  RoughInput5x in = band();
  in.guide2 = make_spline(straight_points({50, 80, 5}, {50.01, 80, 5}));
  RoughParams5x p = ball();
  p.step = 1, p.rows = 2, p.row_text = "2;";
  PointList list;
  ASSERT_EQ(rough_5x_points(in, p, &list.head), kDone5x);
  const auto all = list.all();
  ASSERT_GE(all.size(), 9u);
  EXPECT_LE(all.size(), 12u);
  for (size_t k = 1; k < all.size(); ++k)
    EXPECT_GT(std::hypot(all[k].x - all[k - 1].x, all[k].y - all[k - 1].y, all[k].z - all[k - 1].z), 0.001);
}

TEST_F(Rough5x, AxisLinesWithoutALineGiveTheVerticalAxis) {
  RoughInput5x in = band();
  in.surface = SurfaceOf(test::make_cylinder_patch());
  in.guide1 = make_spline(straight_points({10, -20, 46}, {50, -20, 46}));
  in.guide2 = make_spline(straight_points({10, 20, 46}, {50, 20, 46}));
  in.axis1.axis_lines = in.axis2.axis_lines = {{{0, 0, 0}, {0, 0, 1}}};
  RoughParams5x p = ball();
  p.rule1 = p.rule2 = kRuleAxisLines;
  PointList list;
  ASSERT_EQ(rough_5x_points(in, p, &list.head), kDone5x);
  ASSERT_FALSE(list.all().empty());
  for (const auto& q : list.all()) EXPECT_NEAR(q.k, 1, 1e-12);
}

}  // namespace
}  // namespace zor::fiveaxis
