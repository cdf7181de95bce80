// Arcs and circles in space as splines.
#include "modelling/arc_commands.h"

#include <gtest/gtest.h>

#include <cmath>

#include "command_fixture.h"
#include "model/curve_eval.h"
#include "model/undo.h"
#include "modelling/panel_handlers.h"

namespace {

using zor::model::model_list;
using namespace zor::model;

class Arcs : public modelling_test::CommandTest {};

double dist(Point3d a, Point3d b) { return len(a - b); }

TEST_F(Arcs, ThroughThreePointsInSpace) {
  struct Case {
    const char* name;
    Point3d p[3];
    bool full;
  } cases[] = {
      {"an arc in XZ", {{0, 5, 0}, {10, 5, 10}, {20, 5, 0}}, false},
      {"a circle in XZ", {{0, 5, 0}, {10, 5, 10}, {20, 5, 0}}, true},
      {"an arc in a slanted plane", {{1, 2, 3}, {4, 0, 7}, {-2, 5, 6}}, false},
      {"an arc in XY the other way round", {{10, 0, 2}, {0, 10, 2}, {-10, 0, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point3d kept[3] = {c.p[0], c.p[1], c.p[2]};
    Obj3D* e = c.full ? Circle3DThrough3Points(&c.p[0].x, &c.p[1].x, &c.p[2].x)
                      : Arc3DThrough3Points(&c.p[0].x, &c.p[1].x, &c.p[2].x);
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dist(c.p[i], kept[i]), 0) << "the caller's points stay";
    const CurveRecord* r = CurveOf(e);
    EXPECT_EQ(e->type & kTypeBits, kTypeSpline);
    EXPECT_LE((r->count - 1) / 3, 12);
    EXPECT_LT(dist(r->points[0], c.p[0]), 1e-9);
    if (c.full)
      EXPECT_LT(dist(r->points[r->count - 1], c.p[0]), 1e-9);
    else
      EXPECT_LT(dist(r->points[r->count - 1], c.p[2]), 1e-9);
    // Every control point lies in the points' plane, and the curve passes
    // through the middle point.
    Point3d n = vec3_cross(c.p[1] - c.p[0], c.p[2] - c.p[0]);
    vec3_normalize(&n);
    for (int i = 0; i < r->count; ++i) EXPECT_NEAR(vec3_dot(r->points[i] - c.p[0], n), 0, 1e-9);
    double best = 1e9;
    for (int i = 0; i <= 2000; ++i) {
      Point3d q;
      Obj3D_EvalPoint(e, i / 2000.0, &q.x, nullptr, nullptr);
      best = std::min(best, dist(q, c.p[1]));
    }
    EXPECT_LT(best, 0.01);
  }
  const Point3d line[3] = {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}};
  EXPECT_EQ(Arc3DThrough3Points(&line[0].x, &line[1].x, &line[2].x), nullptr) << "collinear";
  const double record[9] = {10, 0, 4, 0, 10, 4, -10, 0, 4};
  Obj3D* half = ArcFrom3PointRecord(record);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(CurveOf(half)->points[CurveOf(half)->count - 1].z, 4);
}

// A circle in YZ about (5, 1, 2) of radius 10: in the plane x = 5 from
// (5, 11, 2), closed, at most 12 spans.
TEST_F(Arcs, CircleInTheYzPlane) {
  const double centre[2] = {1, 2}, start[2] = {11, 2};
  Obj3D* e = ArcSplineEntity(centre, start, 2 * M_PI, 2, 5);
  ASSERT_NE(e, nullptr);
  const CurveRecord* r = CurveOf(e);
  EXPECT_LE((r->count - 1) / 3, 12);
  for (int i = 0; i < r->count; ++i) EXPECT_EQ(r->points[i].x, 5);
  EXPECT_LT(dist(r->points[0], {5, 11, 2}), 1e-12);
  EXPECT_LT(dist(r->points[r->count - 1], {5, 11, 2}), 1e-9);
  Point3d q;
  Obj3D_EvalPoint(e, 0.3, &q.x, nullptr, nullptr);
  EXPECT_NEAR(dist(q, {5, 1, 2}), 10, 1e-3);
  EXPECT_EQ(ArcSplineEntity(centre, start, 1e-9, 0, 0), nullptr) << "no sweep";
}

// The arc command: a collinear triple gives nothing; take back right after
// an arc removes it and its third point; each arc commits in its own step.
TEST_F(Arcs, ArcsThroughPointsCommand) {
  click(10, 10), click(20, 20), click(30, 30);  // collinear: dropped
  click(10, 50), click(50, 90), click(90, 50);  // an arc
  input(-5);                                    // the arc and (90, 50) gone
  click(90, 40);                                // the third point again
  click(100, 100), click(120, 120), click(140, 100);  // a second arc
  input(-1);
  EXPECT_EQ(M3D_Arcs(1), 0);
  auto arcs = of_type(model_list(), kTypeSpline);
  ASSERT_EQ(arcs.size(), 2u);
  const CurveRecord* r = CurveOf(arcs[0]);
  EXPECT_LT(dist(r->points[r->count - 1], {90, 40, 0}), 1e-9);
  EXPECT_EQ(of_type(model_list(), kTypePoint).size(), 0u) << "the points stay markers";
  EXPECT_EQ(Undo_Current(), 2);
}

// The circle command about a clicked centre with the radius given.
TEST_F(Arcs, CircleCentreRadiusCommand) {
  click(50, 60);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, "20"}}, 1});
  click(100, 100);
  plat::ui::push_dialog({"EDITSTR_BOX", {}, 2});
  EXPECT_EQ(M3D_Circles(2), 0);
  auto circles = of_type(model_list(), kTypeSpline);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_LT(dist(CurveOf(circles[0])->points[0], {70, 60, 0}), 1e-9);
  EXPECT_EQ(Undo_Current(), 1);
}

}  // namespace
