#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/zlevel.h"
#include "mesh_models.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "platform/ui_driver.h"

namespace zor::mesh {
namespace {

constexpr double kPi = 3.14159265358979323846;

void SetPoints(PointArray& pts, const std::vector<MeshPoint>& v) {
  PointArrayResize(pts, static_cast<int>(v.size()));
  for (std::size_t k = 0; k < v.size(); ++k) pts[static_cast<int>(k)] = v[k];
}

std::vector<MeshPoint> Square(bool ccw) {
  std::vector<MeshPoint> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  if (!ccw) v = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}};
  return v;
}

TEST(SlopeLine, OrientationByTheExtremes) {
  struct Case {
    const char* what;
    std::vector<MeshPoint> pts;
    int expected;
  };
  std::vector<MeshPoint> circle, skewed;
  for (int k = 0; k <= 36; ++k) circle.push_back({std::cos(k * kPi / 18), std::sin(k * kPi / 18), 0});
  // A ring starting elsewhere and running clockwise.
  for (int k = 0; k <= 36; ++k) skewed.push_back({3 + 2 * std::cos(1 - k * kPi / 18), std::sin(1 - k * kPi / 18), 0});
  const Case cases[] = {
      {"counter-clockwise square", Square(true), 1},
      {"clockwise square", Square(false), 0},
      {"counter-clockwise circle", circle, 1},
      {"clockwise ellipse from an odd start", skewed, 0},
      {"back and forth on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}, -1},
      {"one point", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, -1},
  };
  for (const Case& c : cases) {
    PointArray pts;
    SetPoints(pts, c.pts);
    EXPECT_EQ(PolylineOrientation(static_cast<int>(c.pts.size()), pts), c.expected) << c.what;
  }
}

TEST(SlopeLine, RelaxDropsShortSteps) {
  // A closed hexagon with a point 1e-3 past each corner.
  std::vector<MeshPoint> v;
  for (int k = 0; k < 6; ++k) {
    const double a = -k * kPi / 3;
    v.push_back({std::cos(a), std::sin(a), 1});
    v.push_back({std::cos(a) + 1e-3, std::sin(a), 1});
  }
  v.push_back(v[0]);
  PointArray pts;
  SetPoints(pts, v);
  int n = static_cast<int>(v.size());
  ASSERT_EQ(RelaxSlopeLine(0.01, &n, &pts), 0);
  ASSERT_EQ(n, 7);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pts[k].x, v[static_cast<std::size_t>(2 * k)].x) << k;
  EXPECT_EQ(pts[6].x, pts[0].x);
  EXPECT_EQ(pts[6].y, pts[0].y);
  // Nothing but short steps: the line goes.
  std::vector<MeshPoint> tiny;
  for (int k = 0; k < 7; ++k) tiny.push_back({1e-4 * (k % 3), 0, 0});
  tiny.back() = tiny.front();
  SetPoints(pts, tiny);
  n = 7;
  ASSERT_EQ(RelaxSlopeLine(0.01, &n, &pts), 0);
  EXPECT_EQ(n, 0);
  // Fewer than 6 points stay.
  SetPoints(pts, Square(true));
  n = 5;
  ASSERT_EQ(RelaxSlopeLine(10, &n, &pts), 0);
  EXPECT_EQ(n, 5);
}

// A ball D 10 over a hemisphere R 20: the cutter tip runs on a sphere of
// radius 25 about (0, 0, -5), whose slope is the angle a at radius 25 sin a
// and height 25 cos a - 5.
TEST(SlopeLine, BallOverAHemisphereGivesTheCircleOfTheSlope) {
  const test::Triangles t = test::Hemisphere(20, 40, 160);
  EntMeshes& model = test::GlobalModelOf(t);
  model.Meshes[0]->ChordAccuracy = 0.02;
  model.Meshes[0]->TriangulationMode = 3;
  Zlevel z;
  ASSERT_EQ(z.Calculate_Setka(nullptr, &model, 0.05, 0, 10, 5, 0, 0, 40, 1), 0);
  for (double degrees : {20.0, 45.0}) {
    const double a = degrees * kPi / 180;
    int count = 0, error = 0;
    EntListNode* list = z.SlopeLines(a, &count, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(count, 1) << degrees;
    ASSERT_NE(list, nullptr);
    const CurveRecord* c = CurveOf(list->entity);
    ASSERT_GT(c->count, 20);
    EXPECT_EQ(c->points[0].x, c->points[c->count - 1].x);
    EXPECT_EQ(c->points[0].y, c->points[c->count - 1].y);
    // Clockwise: the signed area is negative.
    double area = 0;
    for (int k = 0; k + 1 < c->count; ++k)
      area += c->points[k].x * c->points[k + 1].y - c->points[k + 1].x * c->points[k].y;
    EXPECT_LT(area, 0) << degrees;
    // The slope values come from the grid's facets: within a cell's worth
    // of slope of the circle.
    const double cell = std::hypot(z.CellX, z.CellY);
    for (int k = 0; k < c->count; ++k) {
      const Point3d& p = c->points[k];
      EXPECT_NEAR(std::hypot(p.x, p.y), 25 * std::sin(a), 2 * cell) << degrees;
      EXPECT_NEAR(p.z, std::sqrt(625 - p.x * p.x - p.y * p.y) - 5, 0.05 + z.Tol) << degrees;
    }
    for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&list);
  }
  // The second slope values (the largest |nz| of the four triangles) lie
  // no further out than the first.
  z.SlopeTableSel = 1;
  int count = 0, error = 0;
  EntListNode* list = z.SlopeLines(45 * kPi / 180, &count, &error);
  // Off the model the samples have no slope, as the nodes there: no
  // line runs round the places where the cutter meets nothing.
  ASSERT_EQ(count, 1);
  int without = 0;
  for (int i = 0; i <= z.NX; ++i)
    for (int k = 0; k < z.XLineZ[i].count; ++k)
      if (z.XLineZ[i][k] < -1e20) {
        ++without;
        EXPECT_EQ(z.XLineF1[i][k], 0.0f);
        EXPECT_EQ(z.XLineF2[i][k], 0.0f);
      }
  EXPECT_GT(without, 0);
  const CurveRecord* c = CurveOf(list->entity);
  for (int k = 0; k < c->count; ++k)
    EXPECT_NEAR(std::hypot(c->points[k].x, c->points[k].y), 25 * std::sin(kPi / 4), 2 * std::hypot(z.CellX, z.CellY));
  for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(&list);
}

TEST(SlopeLine, WithoutAGridTheUserIsTold) {
  plat::ui::reset();
  Zlevel z;
  int count = 5, error = 5;
  EXPECT_EQ(z.SlopeLines(0.5, &count, &error), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(plat::ui::was_shown("Отсутствует сетка поверхности фрезы (Zlevel::Z_Level_Tab())"));
  plat::ui::reset();
}

}  // namespace
}  // namespace zor::mesh
