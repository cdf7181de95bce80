/*
 * Checks the outline that OutlineBuilder draws round a triangle model: its distance from the
 * model, its direction, its height and its behaviour on Esc. Each case resets the global machining
 * state, puts a mesh and its box there, calls BuildEntMeshes and then OutlineAtLevel. The list
 * that comes back belongs to the test, which deletes the entities before the list nodes.
 */
#include "mesh/outline_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh_models.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The square [0, side]^2 at height z (two triangles) as the global model.
EntMeshes& Square(double side, double z) {
  // The model is global, so the reset comes first: a loop that calls this again must not add to
  // the previous square.
  ResetMeshMachining();
  test::AddTriangleMesh(test::Rectangle(0, side, 0, side, z));
  EntMeshes& model = MeshMachining().Model;
  model.BoxMin = {0, 0, z};
  model.BoxMax = {side, side, z};
  return model;
}

std::vector<Point3d> PointsOf(EntListNode* list) {
  std::vector<Point3d> pts;
  // Reads only the first entity of the list; a null list or an entity without a curve record gives
  // no points.
  const CurveRecord* c = list ? CurveOf(list->entity) : nullptr;
  for (int i = 0; c && i < c->count; ++i) pts.push_back(c->points[i]);
  return pts;
}

double SquareDistance(double side, double x, double y) {
  // Each term is 0 within the side's range, so a point inside the square has distance 0: for side
  // 10, (11, 5) gives dx = 1, dy = 0.
  const double dx = std::max({0.0 - x, 0.0, x - side}), dy = std::max({0.0 - y, 0.0, y - side});
  return std::hypot(dx, dy);
}

class OutlineBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  void TearDown() override {
    model::set_esc_probe(nullptr);
    for (EntListNode* n = list_; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&list_);
    ResetMeshMachining();
    plat::ui::reset();
  }
  // A member, so that TearDown still deletes the outline when an ASSERT leaves the test early.
  EntListNode* list_ = nullptr;
};

TEST_F(OutlineBuilderTest, FlatSquareGrownByTheCuttersRadius) {
  struct Case {
    double side, D, a;
  };
  for (const Case c : {Case{10, 2, 0.05}, Case{6, 0.01, 0.1}, Case{20, 5, 0.5}}) {
    EntMeshes& model = Square(c.side, 3);
    OutlineBuilder b;
    ASSERT_EQ(b.BuildEntMeshes(nullptr, &model, c.D, c.a, 0, 7), 0);
    int result = -5;
    list_ = b.OutlineAtLevel(&result);
    ASSERT_EQ(result, 0);
    const std::vector<Point3d> p = PointsOf(list_);
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(p.front().x, p.back().x);
    EXPECT_EQ(p.front().y, p.back().y);
    // Expected distance from the square: for D = 2, a = 0.05 it is 1 + 0.0125 = 1.0125; for D =
    // 0.01, a = 0.1 the accuracy replaces the smaller diameter, 0.05 + 0.025 = 0.075.
    const double r = std::max(c.D, c.a) / 2 + std::min(c.a / 2, 0.2) / 2;
    double area2 = 0, perimeter = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      EXPECT_NEAR(SquareDistance(c.side, p[i].x, p[i].y), r, c.a / 2) << "side " << c.side << " point " << i;
      EXPECT_EQ(p[i].z, 7);  // level mode 0: the offset itself
      if (i + 1 < p.size()) {
        // Shoelace sum, twice the signed area and negative for a clockwise loop. It needs the
        // repeated end point checked above, or the closing edge would be left out.
        area2 += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
        perimeter += std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
      }
    }
    EXPECT_LT(area2, 0) << "clockwise";
    // A square grown by r with rounded corners: the square, four side strips and four quarter
    // circles.
    const double expected = c.side * c.side + 4 * c.side * r + kPi * r * r;
    EXPECT_NEAR(-area2 / 2, expected, perimeter * c.a) << "side " << c.side;
    for (EntListNode* n = list_; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&list_);
  }
}

TEST_F(OutlineBuilderTest, LevelModesPlaceTheOutline) {
  // A tilted square: bottom 1, top 4.
  ResetMeshMachining();
  test::AddTriangleMesh(test::Quad({0, 0, 1}, {10, 0, 1}, {10, 10, 4}, {0, 10, 4}));
  EntMeshes& model = MeshMachining().Model;
  model.BoxMin = {0, 0, 1};
  model.BoxMax = {10, 10, 4};
  struct Case {
    int mode;
    double offset, z;
  };
  // With the box from 1 to 4, mode 1 gives top plus offset, 4 + 0.5; mode 3 the bottom, 1; mode 2
  // the middle, 2.5.
  for (const Case c : {Case{1, 0.5, 4.5}, Case{3, 0, 1}, Case{2, 0, 2.5}}) {
    OutlineBuilder b;
    ASSERT_EQ(b.BuildEntMeshes(nullptr, &model, 2, 0.1, c.mode, c.offset), 0);
    int result = -5;
    list_ = b.OutlineAtLevel(&result);
    ASSERT_EQ(result, 0);
    const std::vector<Point3d> p = PointsOf(list_);
    ASSERT_FALSE(p.empty());
    for (const Point3d& q : p) EXPECT_EQ(q.z, c.z) << "mode " << c.mode;
    for (EntListNode* n = list_; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&list_);
  }
}

TEST_F(OutlineBuilderTest, EscMakesNoPolyline) {
  EntMeshes& model = Square(10, 0);
  OutlineBuilder b;
  ASSERT_EQ(b.BuildEntMeshes(nullptr, &model, 2, 0.1, 0, 0), 0);
  // Set only after the build, so the interruption falls into OutlineAtLevel.
  model::set_esc_probe([] { return 1; });
  int result = 0;
  list_ = b.OutlineAtLevel(&result);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(list_, nullptr);
  EXPECT_TRUE(plat::ui::was_shown("Прервано по Esc"));
  EXPECT_EQ(b.Model, nullptr);
}

}  // namespace
}  // namespace zor::mesh
