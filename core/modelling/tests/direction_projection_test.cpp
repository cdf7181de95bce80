// Projection along a direction: the shadow of a line on a plate, corners
// that split the band, flattening onto a plane and the zero direction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/direction_projection.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class DirectionProjection : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.01);
  }
  static Obj3D* plate() {
    Obj3D* e = make_flat_sheet(2, 2, 20, 20, 1.5);
    build_surface_display(e);
    Obj3D_UpdateExtent(e);
    return e;
  }
  static int count(EntListNode* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
  }
};

TEST_F(DirectionProjection, LineAlongThePlateNormalGivesItsShadow) {
  Obj3D* target = plate();
  Obj3D* curve = make_spline(straight_points({3, 4, 9}, {15, 12, 9}, 1));
  const double down[3] = {0, 0, -1};
  EntListNode* list = ProjectCurveAlongDirection(target, curve, down);
  ASSERT_EQ(count(list), 1);
  const CurveRecord* c = CurveOf(list->entity);
  ASSERT_NE(c, nullptr);
  ASSERT_GE(c->count, 2);
  double x_min = 1e9, x_max = -1e9;
  for (int i = 0; i < c->count; ++i) {
    const Point3d p = c->points[i];
    EXPECT_NEAR(p.z, 1.5, 1e-6);
    // On the plan of the line: y - 4 = (x - 3) 8 / 12.
    EXPECT_NEAR(p.y - 4, (p.x - 3) * 8.0 / 12.0, 0.01);
    x_min = std::min(x_min, p.x), x_max = std::max(x_max, p.x);
  }
  EXPECT_NEAR(x_min, 3, 0.01);
  EXPECT_NEAR(x_max, 15, 0.01);
  EXPECT_DOUBLE_EQ(global_tolerance(), 0.01);
  EntList_Free(&list);
}

TEST_F(DirectionProjection, ZeroDirectionIsRefused) {
  const double zero[3] = {0, 0, 0};
  Obj3D* curve = make_spline(straight_points({3, 4, 9}, {15, 12, 9}, 1));
  const int pending = list_size(pending_list());
  EXPECT_EQ(ProjectCurveAlongDirection(plate(), curve, zero), nullptr);
  EXPECT_EQ(list_size(pending_list()), pending + 1);  // the plate only
  double out[3];
  const double A[3] = {0, 0, 0}, P[3] = {1, 2, 3};
  ProjectPointToPlane(out, zero, A, P);
  EXPECT_EQ(out[2], 3);
}

TEST_F(DirectionProjection, CornersSplitSmoothJointsDoNot) {
  struct Case {
    std::vector<Point3d> points;
    int pieces;
  } cases[] = {
      // Two straight spans at a right angle.
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {3, 2, 0}, {3, 3, 0}}, 2},
      // Handles turning by 0.05 rad at the joint.
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0.05, 0}, {5, 0.1, 0}, {6, 0.15, 0}}, 1},
      // Handles turning by 0.2 rad.
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0.2027, 0}, {5, 0.4, 0}, {6, 0.6, 0}}, 2},
  };
  for (const Case& k : cases) {
    EntListNode* list = SplitSplineAtCorners(make_spline(k.points), 3.041592653589793);
    EXPECT_EQ(count(list), k.pieces);
    // The last piece first: it ends where the spline ends.
    const CurveRecord* last = CurveOf(list->entity);
    EXPECT_EQ(last->points[last->count - 1].x, k.points.back().x);
    EXPECT_TRUE(list->entity->type & kTypeSpline);
    EntList_Free(&list);
  }
}

TEST_F(DirectionProjection, EntitiesFlattenOntoThePlane) {
  const double A[3] = {0, 0, 2}, n[3] = {0, 0, 5};
  Obj3D* curve = make_polyline({{1, 1, 7}, {2, 3, -4}});
  Obj3D* flat = ProjectEntityToPlane(curve, A, n);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(CurveOf(flat)->points[1].z, 2);
  EXPECT_EQ(CurveOf(flat)->points[1].y, 3);
  EXPECT_EQ(CurveOf(curve)->points[1].z, -4);
  EXPECT_EQ(ProjectEntityToPlane(plate(), A, n), nullptr);
}

}  // namespace
}  // namespace zor::model::test
