/*
 * Checks two constructions along a guide curve. In the first, axis lines placed on the guide
 * become two graphs of tilt angle against position, which are then committed to the model as one
 * undo step. In the second, lines are raised from a surface at points on a curve, turned about the
 * tangent and returned as pairs of end points. The questions that construction asks are passed in
 * as functions, so these tests answer them without any user input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contour5x_fixture.h"
#include "fiveaxis/construction5x.h"
#include "fiveaxis/dialogs5x.h"
#include "model/undo.h"
#include "projection_fixture.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::test::make_spline;
using model::test::straight_points;

class Case10Test : public ModelTest {};

TEST_F(Case10Test, TheDefaultVerticalAxisGraphsFlatZeroOverTheWholeGuide) {
  Obj3D* guide = make_spline(straight_points({0, 0, 0}, {100, 0, 0}, 3));
  const TiltGraphs g = case10_graphs(guide, {AxisLine5x{{0, 0, 0}, {0, 0, 1}}});
  ASSERT_GE(g.first.size(), 2u);
  EXPECT_EQ(g.first.front().x, 0);
  EXPECT_EQ(g.first.back().x, 100);
  for (const auto* graph : {&g.first, &g.second})
    for (const Point3d& p : *graph) EXPECT_EQ(p.y, 0);
  // Committed as two splines and four marker lines in one undo step.
  Undo_NewStep();
  ASSERT_TRUE(commit_case10_graphs(g));
  int added = 0;
  // The step before the current one holds what the commit added; walking its list counts the
  // entities.
  for (EntListNode* n = Undo_Step(Undo_Current() - 1)->added; n; n = n->next) ++added;
  EXPECT_EQ(added, 6);
}

TEST_F(Case10Test, LinesAtOnePositionGiveOnePointTakenFromTheFirst) {
  Obj3D* guide = make_spline(straight_points({0, 0, 0}, {100, 0, 0}, 3));
  const double s = std::sqrt(0.5);
  // The direction (s, 0, s) has equal x and z parts, which makes the tilt 45 degrees.
  const std::vector<AxisLine5x> lines = {{{25, 0, 0}, {25 + s, 0, s}},  // leans 45 degrees to +x
                                         {{25, 0, 0}, {25, 0, 1}},
                                         {{75, 0, 0}, {75, 0, 1}}};
  const TiltGraphs g = case10_graphs(guide, lines);
  ASSERT_EQ(g.first.size(), 4u);  // x = 0, 25, 75, 100
  EXPECT_NEAR(g.first[1].x, 25, 1e-6);
  // The second line at x = 25 is vertical and would give 0, so 45 shows that the first one counts.
  EXPECT_NEAR(g.first[1].y, 45, 1e-9);
  EXPECT_NEAR(g.first[0].y, 45, 1e-9);  // held out to the start
  EXPECT_NEAR(g.first[2].y, 0, 1e-9);
}

class ConvecTest : public ModelTest {
 protected:
  // Both answer 1 to whatever is offered, which accepts the direction of travel and the normal as
  // they come.
  static int forward(const Point3d&, const Point3d&) { return 1; }
  static int normal(const Point3d&, const std::vector<Point3d>&) { return 1; }
};

TEST_F(ConvecTest, OneLineAlongTheNormalTurnedAboutTheTangent) {
  Obj3D* sheet = model::test::make_flat_sheet(2, 2, 100, 100);
  ConvecInput5x in;
  in.surface = SurfaceOf(sheet);
  in.curve = make_spline(straight_points({10, 50, 0}, {90, 50, 0}));
  // Without has_p2 there is one point to work from, hence the single line expected below.
  in.p1 = {50, 50, 0};
  ConvecParams5x p;
  p.length = 20;
  std::vector<std::pair<Point3d, Point3d>> lines;
  ASSERT_EQ(convec_lines(in, p, {forward, normal}, lines), kDone5x);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].first.x, 50, 1e-6);
  EXPECT_NEAR(lines[0].second.z, 20, 1e-9);
  p.a1 = 90;  // a quarter turn about the tangent (+x) lays it along -y
  // The same vector is passed again and lines[0] holds the new line afterwards, so earlier results
  // aren't kept in front.
  ASSERT_EQ(convec_lines(in, p, {forward, normal}, lines), kDone5x);
  EXPECT_NEAR(lines[0].second.y - lines[0].first.y, -20, 1e-9);
  EXPECT_NEAR(lines[0].second.z, 0, 1e-9);
  // Cancelling the direction of travel ends it as Esc does.
  auto cancel = [](const Point3d&, const Point3d&) { return 0; };
  EXPECT_EQ(convec_lines(in, p, {cancel, normal}, lines), kEsc5x);
}

TEST_F(ConvecTest, ClosedCurveWithBothPointsAtOnePlaceSpreadsRoundTheLoop) {
  Obj3D* sheet = model::test::make_flat_sheet(2, 2, 100, 100);
  std::vector<Point3d> knots;
  for (int i = 0; i <= 8; ++i) knots.push_back({50 + 30 * std::cos(i * M_PI / 4), 50 + 30 * std::sin(i * M_PI / 4), 0});
  ConvecInput5x in;
  in.surface = SurfaceOf(sheet);
  in.curve = test::make_guide(knots);
  // Both points are the knot at angle 0, where the loop also closes, since knot 8 comes back to
  // the place of knot 0.
  in.p1 = in.p2 = knots[0];
  in.has_p2 = true;
  ConvecParams5x p;
  p.lines = 5;
  p.a1 = 0, p.a2 = 40;
  std::vector<std::pair<Point3d, Point3d>> lines;
  ASSERT_EQ(convec_lines(in, p, {forward, normal}, lines), kDone5x);
  ASSERT_EQ(lines.size(), 4u);  // n - 1: the fifth would repeat the first
  // Four lines share the loop at quarter turns, so index 2 stands at 180 degrees: x = 50 - 30 =
  // 20.
  EXPECT_NEAR(lines[2].first.x, 20, 0.5);  // half way round
}

}  // namespace
}  // namespace zor::fiveaxis
