// Spiral milling: the turns between the rails, the passes the switches
// leave, the refusal of a zero spacing, and the tool-axis rules at the
// rails.
#include <gtest/gtest.h>

#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/axis_rules5x.h"
#include "fiveaxis/dialogs5x.h"
#include "fiveaxis/spiral5x.h"
#include "model/eval_services.h"
#include "model/vec3.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using test::PointList;

class Spiral5x : public ModelTest {
 protected:
  model::ToleranceScope tolerance{0.05};
  // A tube of radius 20 round the x axis (closed across u), rings round it
  // at x = 15 and 45, the axis on the normal outside it.
  SpiralInput5x tube() {
    SpiralInput5x in;
    in.surface = SurfaceOf(test::make_tube(8, 2, 60, [](double, double) { return 20.0; }));
    in.loop_u = true;
    in.side = -1;
    in.guide1 = test::make_ring(20, 15);
    in.guide2 = test::make_ring(20, 45);
    for (ContourInput5x* def : {&in.start_axis, &in.end_axis}) def->surface = in.surface, def->side = in.side;
    return in;
  }
  SpiralParams5x ball() {
    SpiralParams5x p;
    p.radius = 3, p.spacing = 2, p.no_refine = true;
    return p;
  }
};

TEST_F(Spiral5x, EachTurnStartsOneStepFurther) {
  SpiralRails5x r;
  r.loop_u = true;
  r.loop_range = 1;
  const int M = 4;
  for (int k = 0; k < M; ++k) {
    r.uv1.push_back({0.25 * k, 0, 0}), r.uv2.push_back({0.25 * k, 1, 0});
    r.a1.push_back({0, 0, 1}), r.a2.push_back({0, 1, 0});
  }
  const auto s = spiral_samples(r, 2);
  ASSERT_EQ(s.size(), size_t(M + 2 * (M - 1) + (M - 1)));
  // Turn 0 is samples M .. 2M - 2, turn 1 the next M - 1.
  EXPECT_DOUBLE_EQ(s[M].f, 1.0 / M);
  EXPECT_DOUBLE_EQ(s[2 * M - 2].f, (M - 1.0) / M);
  EXPECT_DOUBLE_EQ(s[2 * M - 1].f, 1 + 1.0 / M);
  EXPECT_DOUBLE_EQ(s[2 * M - 1].v, (1 + 1.0 / M) / 2);
  for (size_t k = M; k < s.size() - (M - 1); ++k) EXPECT_NEAR(model::len(s[k].axis), 1, 1e-12);
}

TEST_F(Spiral5x, ARailPairAcrossTheSeamTakesTheShortWay) {
  SpiralRails5x r;
  r.loop_u = true;
  r.loop_range = 1;
  for (int k = 0; k < 3; ++k) {
    r.uv1.push_back({0.95, 0.2 * k, 0}), r.uv2.push_back({0.05, 0.2 * k + 1, 0});
    r.a1.push_back({0, 0, 1}), r.a2.push_back({0, 0, 1});
  }
  for (const SpiralSample5x& q : spiral_samples(r, 4)) {
    EXPECT_TRUE(q.u >= 0.95 - 1e-12 || q.u <= 0.05 + 1e-12) << q.u;
    EXPECT_TRUE(q.u >= 0 && q.u <= 1) << q.u;
  }
}

TEST_F(Spiral5x, PassesAndSwitchesDecideWhatIsOutput) {
  // 2 pi 20 / 2: 63 steps, rails of 64 points.
  const struct {
    int passes;
    bool start_only, end_only;
    size_t points;
  } cases[] = {{2, false, false, 64 + 63},      {1, false, false, 64 + 63}, {4, false, false, 64 + 2 * 63 + 63},
               {4, false, true, 63},            {4, true, false, 64},       {4, true, true, 0}};
  for (const auto& c : cases) {
    model::test::reset_model();
    SpiralInput5x in = tube();
    SpiralParams5x p = ball();
    p.passes = c.passes, p.start_only = c.start_only, p.end_only = c.end_only;
    p.lead_in_clearance = 5, p.lead_out_clearance = 5;  // no leads with either switch
    PointList list;
    ASSERT_EQ(spiral_5x_points(in, p, &list.head), kDone5x) << c.passes;
    const size_t leads = c.start_only || c.end_only ? 0 : 2;
    EXPECT_EQ(list.all().size(), c.points + leads) << c.passes << c.start_only << c.end_only;
    EXPECT_EQ(list.all(4).size(), c.points);
  }
}

TEST_F(Spiral5x, RefusalsAndOpenGuides) {
  SpiralInput5x in = tube();
  SpiralParams5x p = ball();
  PointList list;
  p.spacing = 0;  // the rails would never end
  EXPECT_EQ(spiral_5x_points(in, p, &list.head), kNoPoints5x);
  p.spacing = 2;
  in.guide2 = model::test::make_spline({{45, 0, 20}, {45, 11, 20}, {45, 20, 11}, {45, 20, 0}});
  EXPECT_EQ(spiral_5x_points(in, p, &list.head), kNotClosed5x);
  EXPECT_TRUE(list.all().empty());
}

TEST_F(Spiral5x, AxisLinesBlendRoundAClosedGuide) {
  // Lines at 0.2 and 0.6 of a ring: before 0.2 the first direction, at
  // 0.9 three quarters of the way from the second back to the first
  // (which the table repeats at 1).
  Obj3D* ring = test::make_ring(20, 0);
  CurveSamples5x guide;
  ASSERT_TRUE(guide.sample(ring, 1));
  const Point3d d1{0, 0, 1}, d2{0, 1, 0};
  ContourInput5x def;
  const Point3d at1 = guide.point_at(0.2), at2 = guide.point_at(0.6);
  def.axis_lines = {{at1, model::operator+(at1, d1)}, {at2, model::operator+(at2, d2)}};
  AxisRules5x rules(def, kRuleAxisLines);
  ASSERT_TRUE(rules.prepare(&guide, 1));
  const SurfaceFrame5x f{{0, 0, 0}, {1, 0, 0}};
  const Point3d early = rules.axis(0.1, f), late = rules.axis(0.9, f);
  EXPECT_NEAR(model::len(model::operator-(early, d1)), 0, 1e-9);
  Point3d blend = model::operator+(d2, model::operator*(0.75, model::operator-(d1, d2)));
  vec3_normalize(&blend);
  EXPECT_NEAR(model::len(model::operator-(late, blend)), 0, 1e-5);
  // The surface frame without a reference surface: the normal on the machining side.
  def.side = -1;
  AxisRules5x normal(def, kRuleSurfaceFrame);
  ASSERT_TRUE(normal.prepare(&guide, 1));
  const Point3d n = normal.axis(0.5, f);
  EXPECT_NEAR(n.x, -1, 1e-12);
}

}  // namespace
}  // namespace zor::fiveaxis
