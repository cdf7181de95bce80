// Milling between two lines: the stations along the lines, the tool tip
// on the floor for ball and flat cutters, the passes, leads and zigzag.
#include <gtest/gtest.h>

#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/middle5x.h"
#include "fiveaxis/two_lines5x.h"
#include "model/eval_services.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::test::make_plane;
using model::test::make_spline;
using model::test::straight_points;
using test::PointList;

class TwoLines5x : public ModelTest {
 protected:
  model::ToleranceScope tolerance{0.05};
  // Two straight lines over the plane z = 0: line 1 at z = 50, line 2 at
  // z = 20, both along x from 10 to 90 at y = 50 (line 1 shifted by dy).
  TwoLinesInput5x straight(double dy = 0) {
    TwoLinesInput5x in;
    in.line1 = make_spline(straight_points({10, 50 + dy, 50}, {90, 50 + dy, 50}));
    in.line2 = make_spline(straight_points({10, 50, 20}, {90, 50, 20}));
    in.floor = make_plane(100, 100);
    return in;
  }
};

// A circle of radius r round the z axis at height z, four spans.
Obj3D* circle(double r, double z) {
  const double k = 0.5522847498 * r;
  return make_spline({{r, 0, z}, {r, k, z}, {k, r, z}, {0, r, z}, {-k, r, z}, {-r, k, z}, {-r, 0, z},
                      {-r, -k, z}, {-k, -r, z}, {0, -r, z}, {k, -r, z}, {r, -k, z}, {r, 0, z}});
}

TEST_F(TwoLines5x, TipsRestOnTheFloorForBallAndFlatCutters) {
  struct Case {
    const char* name;
    double D, R, dy, floor_allowance, side_allowance;
    bool on_lines;
    int side;
    double tip_y, tip_z;
  } cases[] = {
      // Ball on the lines: Q on the floor raised by R + allowance, tip R below it.
      {"ball on lines", 10, 5, 0, 0.5, 0, true, 1, 50, 0.5},
      // Ball stood off the ruled surface (normal (0, 1, 0)) by D/2 + 1.
      {"ball stood off", 10, 5, 0, 0, 1, false, 1, 56, 0},
      {"ball other side", 10, 5, 0, 0, 1, false, -1, 44, 0},
      // Flat end, axis 45 degrees off the floor's normal, meeting the
      // floor at y = 30: the rim's low point rests on the floor, the face
      // centre 5 sin 45 up the axis.
      {"flat tilted", 10, 0, 30, 0, 0, true, 1, 30 + 5 / std::sqrt(2.0), 5 / std::sqrt(2.0)},
      // Torus: corner radius 2, the centre circle of radius 3 on the floor raised by 2.
      {"torus level", 10, 2, 0, 0, 0, true, 1, 50, 0},
  };
  for (const Case& c : cases) {
    model::test::reset_model();
    TwoLinesInput5x in = straight(c.dy);
    in.side = c.side;
    TwoLinesParams5x p;
    p.diameter = c.D, p.corner_radius = c.R, p.floor_allowance = c.floor_allowance;
    p.side_allowance = c.side_allowance, p.on_lines = c.on_lines, p.step = 5;
    PointList list;
    ASSERT_EQ(two_lines_5x_points(in, p, &list.head), kDone5x) << c.name;
    const auto pts = list.all();
    ASSERT_GE(pts.size(), 17u) << c.name;
    for (const Path5xPoint& q : pts) {
      EXPECT_EQ(q.code, 4) << c.name;
      EXPECT_NEAR(q.y, c.tip_y, 1e-6) << c.name;
      EXPECT_NEAR(q.z, c.tip_z, 1e-6) << c.name;
    }
    EXPECT_NEAR(pts.front().x, 10, 1e-6) << c.name;
    EXPECT_NEAR(pts.back().x, 90, 1e-6) << c.name;
  }
}

TEST_F(TwoLines5x, PassCountStepsUpperSurfaceAndRefusals) {
  TwoLinesInput5x in = straight();
  TwoLinesParams5x p;
  p.on_lines = true, p.step = 10, p.diameter = 10, p.corner_radius = 5;
  {
    p.passes = 0;  // no pass: no point and no toolpath
    PointList list;
    EXPECT_EQ(two_lines_5x_points(in, p, &list.head), kDone5x);
    EXPECT_TRUE(list.all().empty());
  }
  {
    p.passes = 3, p.pass_step = 2;  // farthest from the floor first
    PointList list;
    ASSERT_EQ(two_lines_5x_points(in, p, &list.head), kDone5x);
    const auto pts = list.all();
    ASSERT_EQ(pts.size(), 27u);
    EXPECT_NEAR(pts[0].z, 4, 1e-9);
    EXPECT_NEAR(pts[9].z, 2, 1e-9);
    EXPECT_NEAR(pts[26].z, 0, 1e-9);
  }
  {
    // The way up to an upper surface at z = 40 divided into 4: step 10.
    p.passes = 4, p.pass_step = 0;
    in.upper = make_plane(100, 100, 40);
    PointList list;
    ASSERT_EQ(two_lines_5x_points(in, p, &list.head), kDone5x);
    const auto pts = list.all();
    ASSERT_EQ(pts.size(), 36u);
    EXPECT_NEAR(pts[0].z, 30, 1e-6);
    in.upper = nullptr;
  }
  // A corner radius beyond half the diameter and a step of 0 are refused.
  p.passes = 1, p.corner_radius = 6;
  PointList list;
  EXPECT_EQ(two_lines_5x_points(in, p, &list.head), kNoPoints5x);
  p.corner_radius = 5, p.step = 0;
  EXPECT_EQ(two_lines_5x_points(in, p, &list.head), kNoPoints5x);
  EXPECT_TRUE(list.all().empty());
}

TEST_F(TwoLines5x, ZigzagAlternatesWithoutLeadsBetweenPassesUnlessTheLinesClose) {
  struct Case {
    bool closed, zigzag;
    int flag0_points, reversed_passes;
  } cases[] = {{false, true, 2, 1}, {false, false, 6, 0}, {true, true, 2, 0}};
  for (const Case& c : cases) {
    model::test::reset_model();
    TwoLinesInput5x in = straight();
    if (c.closed) in.line1 = circle(20, 50), in.line2 = circle(20, 20);
    TwoLinesParams5x p;
    p.on_lines = true, p.step = 10, p.diameter = 10, p.corner_radius = 5, p.passes = 3, p.pass_step = 1;
    p.zigzag = c.zigzag;
    p.lead_in[0] = 3, p.lead_in_clearance = 5, p.lead_out[0] = 3, p.lead_out_clearance = 5;
    PointList list;
    ASSERT_EQ(two_lines_5x_points(in, p, &list.head), kDone5x);
    const auto all = list.all();
    int leads = 0;
    for (const auto& q : all) leads += q.code != 4;
    EXPECT_EQ(leads, 2 * c.flag0_points) << c.closed << c.zigzag;  // a clear point with each lead point
    const auto cut = list.all(4);
    const size_t n = cut.size() / 3;
    // The middle pass runs backwards in a zigzag over open lines: its
    // second point lies over the first pass's last but one.
    const bool middle_reversed =
        std::fabs(cut[n + 1].x - cut[n - 2].x) < 1e-9 && std::fabs(cut[n + 1].y - cut[n - 2].y) < 1e-9;
    EXPECT_EQ(middle_reversed ? 1 : 0, c.reversed_passes) << c.closed << c.zigzag;
  }
}

TEST_F(TwoLines5x, ChordsThatLeaveTheirLineGainStations) {
  // A quarter circle of radius 8.8 in three steps of 30 degrees: each
  // chord's middle lies 0.2999 off it, which at tolerance 0.05 gains
  // ceil(0.2999 / 0.05 x 5/17) = 2 stations.
  const double r = 8.8, k = 0.5522847498 * r;
  TwoLinesInput5x in;
  in.line1 = make_spline({{r, 0, 50}, {r, k, 50}, {k, r, 50}, {0, r, 50}});
  in.line2 = make_spline(straight_points({r, 0, 20}, {0, r, 20}));
  int result = -1;
  const auto stations = two_lines_stations(in, 1000, &result);
  ASSERT_EQ(result, kDone5x);
  EXPECT_EQ(stations.size(), 4u + 3u * 2u);
  EXPECT_NEAR(stations[1].t1, 1.0 / 9, 1e-12);
  EXPECT_NEAR(stations[3].t1, 1.0 / 3, 1e-12);
}

TEST_F(TwoLines5x, APairAtTheStartOfAClosedLineEndsItsSectionAtOne) {
  TwoLinesInput5x in;
  in.line1 = circle(20, 50);
  in.line2 = make_spline(straight_points({-20, 0, 20}, {20, 0, 20}));
  in.pairs = {{20, 0, 50}, {0, 0, 20}};  // line 1's start with line 2's middle
  int result = -1;
  const auto stations = two_lines_stations(in, 5, &result);
  ASSERT_EQ(result, kDone5x);
  size_t middle = 0;
  while (middle < stations.size() && std::fabs(stations[middle].t2 - 0.5) > 1e-9) ++middle;
  ASSERT_LT(middle, stations.size());
  EXPECT_NEAR(stations[middle].t1, 1.0, 1e-9);
  EXPECT_NEAR(stations.back().t1, 1.0, 1e-9);
  EXPECT_NEAR(stations.back().t2, 1.0, 1e-9);
}

}  // namespace
}  // namespace zor::fiveaxis
