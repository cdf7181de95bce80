// The points panel's operations driven through the UI driver.
#include "modelling/point_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "model/undo.h"
#include "modelling/panel_handlers.h"

namespace {

using zor::model::model_list;
using zor::model::test::make_polyline;
using zor::model::test::make_spline;
using namespace zor::model;

class PointPanel : public modelling_test::CommandTest {
 protected:
  static std::vector<Point3d> points() {
    std::vector<Point3d> out;
    for (Obj3D* e : of_type(model_list(), kTypePoint)) out.push_back(PointOf(e)->point);
    return out;
  }
};

// Operation 1: each point given is one undo step; Esc ends.
TEST_F(PointPanel, PointsFromInput) {
  // Clicks and inputs are queued before the operation starts and are used up in order while it
  // runs, so the closing -1 must come last.
  click(30, 40);
  click(50, 60);
  input(-1);
  EXPECT_EQ(M3D_Points(1), -1);
  const auto p = points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].x, 50);
  EXPECT_EQ(p[1].y, 60);
  EXPECT_EQ(Undo_Current(), 2);
}

// Operation 3: the ends of every span or segment, in one undo step each.
TEST_F(PointPanel, PointsAtSpanEnds) {
  struct Case {
    const char* name;
    // The table holds functions rather than entities because each round clears the model first and
    // then makes its own curve.
    Obj3D* (*make)();
    int points;
  } cases[] = {
      {"a polyline of 4 vertices", [] { return make_polyline({{20, 20, 0}, {60, 20, 0}, {60, 60, 0}, {100, 60, 0}}); },
       4},
      {"a spline of 4 spans", [] {
         // Thirteen control points are 3 * 4 + 1, so four spans and five span ends, with the inner
         // ones shared by neighbours and marked once.
         return make_spline({{20, 100, 0}, {30, 110, 0}, {40, 110, 0}, {50, 100, 0}, {60, 90, 0}, {70, 90, 0},
                             {80, 100, 0}, {90, 110, 0}, {100, 110, 0}, {110, 100, 0}, {120, 90, 0}, {130, 90, 0},
                             {140, 100, 0}});
       }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the undo record in each round lets the count checked at the end stand for this
    // round's operation alone.
    Undo_Clear();
    ClearModel();
    Obj3D* e = shown(c.make());
    const Point3d first = CurveOf(e)->points[0];
    click(first.x, first.y), input(1);
    input(-1);
    EXPECT_EQ(M3D_Points(3), 0);
    const auto p = points();
    ASSERT_EQ(static_cast<int>(p.size()), c.points);
    // The points follow the order of the curve, so the last one made lies on its last control
    // point.
    EXPECT_EQ(p.back().x, CurveOf(e)->points[CurveOf(e)->count - 1].x);
    EXPECT_EQ(Undo_Current(), 1);
  }
}

// Operation 4: the count asked for, equally spaced along the curve's
// length, the count kept for the next time; a cancelled count makes none.
TEST_F(PointPanel, PointsAlongCurve) {
  // These are static because the replacement dialog below is a plain function pointer made from a
  // lambda without captures, which can reach only static variables.
  static int answer = 0, shown_count = 0;
  ZorRegisterEntry("EditIntInRange", reinterpret_cast<void*>(+[](int, int, int* value, int, int) {
                     shown_count = *value;
                     // A negative answer plays the cancelled dialog: it returns 0 and leaves the
                     // value untouched.
                     if (answer < 0) return 0;
                     *value = answer;
                     return 1;
                   }));
  struct Case {
    const char* name;
    int count, status;
    std::vector<Point3d> expected;
  } cases[] = {
      {"five along two legs", 5, 0, {{20, 20, 0}, {35, 20, 0}, {50, 20, 0}, {50, 35, 0}, {50, 50, 0}}},
      {"the two ends", 2, 0, {{20, 20, 0}, {50, 50, 0}}},
      {"count cancelled", -1, 0, {}},
  };
  // The last accepted count, which the next dialog must offer as its start value: the second round
  // is shown 5 and the third 2. Zero marks the first round, which has nothing to compare with.
  int last = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Undo_Clear();
    ClearModel();
    shown(make_polyline({{20, 20, 0}, {50, 20, 0}, {50, 50, 0}}));
    answer = c.count;
    click(20, 20), input(1);
    if (c.count > 0) input(-1);  // the operation repeats until Esc
    EXPECT_EQ(M3D_Points(4), c.status);
    if (last) { EXPECT_EQ(shown_count, last); }
    if (c.count > 0) last = c.count;
    auto p = points();
    ASSERT_EQ(p.size(), c.expected.size());
    // The sum x + y grows steadily along both legs, so it puts the points in curve order. The
    // length is 60, and five points stand 15 apart with sums 40, 55, 70, 85 and 100.
    std::sort(p.begin(), p.end(), [](Point3d a, Point3d b) { return a.x + a.y < b.x + b.y; });
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_NEAR(p[i].x, c.expected[i].x, 1e-9);
      EXPECT_NEAR(p[i].y, c.expected[i].y, 1e-9);
    }
  }
  // The replacement refers to this test's variables, so it is taken out of the table before other
  // tests run.
  ZorRegisterEntry("EditIntInRange", nullptr);
}

// Operation 7: two crossings marked on the first curve; curves apart show
// error 319 and ask again.
TEST_F(PointPanel, PointsAtCurveCrossings) {
  shown(make_polyline({{20, 50, 0}, {180, 50, 0}}));
  // The two upright legs cross y = 50 at x = 40 and x = 80. The curve is picked on its top leg at
  // (60, 80), away from the first line.
  shown(make_polyline({{40, 20, 0}, {40, 80, 0}, {80, 80, 0}, {80, 20, 0}}));
  shown(make_polyline({{20, 150, 0}, {180, 150, 0}}));
  click(100, 50), input(1);
  click(60, 80), input(1);
  // The second pair reuses the first line with one parallel to it, 100 units away, so nothing
  // crosses and the operation asks again until the -1 ends it.
  click(100, 50), input(1);
  click(100, 150), input(1);
  input(-1);
  zor::model::clear_errors();
  EXPECT_EQ(M3D_Points(7), 0);
  EXPECT_EQ(zor::model::last_error(), 319);
  const auto p = points();
  ASSERT_EQ(p.size(), 2u);
  // The crossings may come in either order, so their sum 40 + 80 is compared.
  EXPECT_NEAR(p[0].x + p[1].x, 120, 1e-9);
  EXPECT_EQ(p[0].y, 50);
  // Only the pair that crossed adds an undo step.
  EXPECT_EQ(Undo_Current(), 1);
}

}  // namespace

namespace {

using zor::model::model_list;
using zor::model::test::make_polyline;
using zor::model::test::make_spline;
using namespace zor::model;

class LinePlanePoints : public modelling_test::GroupSelectionTest {};

// Operation 6: the plane on the line x = 100 across the XY view; each
// curve of the selection marked where it crosses.
TEST_F(LinePlanePoints, Crossings) {
  struct Case {
    const char* name;
    Obj3D* (*make)();
    std::vector<double> ys;  // the points' y, all at x = 100
  } cases[] = {
      {"a polyline across", [] { return make_polyline({{20, 30, 4}, {180, 50, 4}}); }, {40}},
      {"an S spline across at its joint",
       [] {
         return make_spline({{40, 100, 0}, {60, 140, 0}, {80, 140, 0}, {100, 100, 0}, {120, 60, 0}, {140, 60, 0},
                             {160, 100, 0}});
       },
       {100}},
      {"a polyline apart", [] { return make_polyline({{120, 30, 0}, {180, 50, 0}}); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Undo_Clear();
    ClearModel();
    // The line covers only y = 150 to 190 and touches none of the curves, so a crossing can be
    // found only if its plane reaches beyond its ends.
    const double p[3] = {100, 150, 0}, q[3] = {100, 190, 0};
    shown(Obj3D_CreateLine(p, q));
    selection = {shown(c.make())};
    click(100, 170), input(1);
    EXPECT_EQ(PointsAtLinePlaneCrossings(), 1);
    std::vector<double> ys;
    for (Obj3D* e : of_type(model_list(), kTypePoint)) {
      EXPECT_NEAR(PointOf(e)->point.x, 100, 0.02);
      ys.push_back(PointOf(e)->point.y);
    }
    std::sort(ys.begin(), ys.end());
    ASSERT_EQ(ys.size(), c.ys.size());
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], c.ys[i], 0.05);
    // The operation returns 1 in the round without crossings too, but that round must not leave an
    // empty undo step.
    EXPECT_EQ(Undo_Current(), c.ys.empty() ? 0 : 1);
    EXPECT_EQ(of_type(zor::model::pending_list(), kTypeSpline).size(), 0u) << "no temporary spline left";
  }
}

}  // namespace
