#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/shell_state.h"
#include "contour5x_fixture.h"
#include "fiveaxis/axis_laws5x.h"
#include "fiveaxis/contour5x.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/toolpath5x_file.h"
#include "model/curve_length.h"
#include "model/model_file.h"
#include "model/surface_eval.h"
#include "projection_fixture.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;
using model::test::make_spline;
using model::test::straight_points;
using namespace test;

double distance_from_x_axis(double y, double z) { return std::hypot(y, z); }

TEST(Contour5x, SampleCountIsLengthOverStepAtLeastThree) {
  struct Case {
    double length, step;
    size_t positions;  // n + 1, none for a refused step
  } cases[] = {{10, 2, 6}, {10, 3, 5}, {1, 2, 4}, {10, 0, 0}, {10, -1, 0}, {10, NAN, 0}};
  model::test::reset_model();
  for (const Case& c : cases) {
    Obj3D* line = make_spline(straight_points({0, 0, 0}, {c.length, 0, 0}));
    double L = 0;
    const std::vector<double> t = guide_positions(line, c.step, &L);
    EXPECT_EQ(t.size(), c.positions) << c.length << " / " << c.step;
    if (!t.empty()) {
      EXPECT_EQ(t.back(), 1.0);
    }
  }
  model::test::reset_model();
}

TEST(Contour5x, AxisTableInterpolatesBetweenKeysAndHoldsBeyond) {
  const std::vector<AxisKey5x> table = {{0.25, {1, 0, 0}}, {0.75, {0, 1, 0}}};
  struct Case {
    double t;
    Point3d d;
  } cases[] = {{0, {1, 0, 0}}, {0.25, {1, 0, 0}}, {0.5, {M_SQRT1_2, M_SQRT1_2, 0}}, {0.75, {0, 1, 0}}, {1, {0, 1, 0}}};
  for (const Case& c : cases) {
    const Point3d d = interpolate_axis_table(c.t, table);
    EXPECT_NEAR(d.x, c.d.x, 1e-12) << c.t;
    EXPECT_NEAR(d.y, c.d.y, 1e-12) << c.t;
  }
  const Point3d none = interpolate_axis_table(0.5, {});
  EXPECT_EQ(none.z, 1.0);
}

TEST(Contour5x, SyncMapInterpolatesFromTheOriginPair) {
  const std::vector<std::pair<double, double>> pairs = {{0.5, 0.25}, {1, 1}};
  EXPECT_DOUBLE_EQ(sync_map(0.25, pairs), 0.125);
  EXPECT_DOUBLE_EQ(sync_map(0.75, pairs), 0.625);
  EXPECT_DOUBLE_EQ(sync_map(0.4, {}), 0.4);  // no pairs: equal fractions
}

TEST(AxisLaws5x, LawAngleFindsTheGraphPointAndEndsOnGraphsItCannotMeet) {
  model::test::reset_model();
  Obj3D* law = make_spline(straight_points({0, 0, 0}, {100, 50, 0}, 2));
  EXPECT_NEAR(law_angle(law, 0.3), 15, 1e-3);
  EXPECT_NEAR(law_angle(law, 1.0), 50, 1e-3);
  // A graph that stops at x = 40 is never met beyond: the search ends at
  // its last point instead of running on or leaving the curve.
  Obj3D* short_law = make_spline(straight_points({0, 0, 0}, {40, 20, 0}));
  EXPECT_NEAR(law_angle(short_law, 0.9), 20, 1e-6);
  EXPECT_EQ(law_angle(nullptr, 0.5), 0.0);
  model::test::reset_model();
}

TEST(AxisLaws5x, FrameOfLinesTurnsAboutF2ByLawTwoThenAboutF3ByLawOne) {
  model::test::reset_model();
  Obj3D* flat30 = make_spline(straight_points({0, 30, 0}, {100, 30, 0}));
  // Z turned 30 degrees about Y leans towards +X.
  Point3d a = axis_by_laws(0.5, nullptr, flat30, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
  EXPECT_NEAR(a.x, 0.5, 1e-9);
  EXPECT_NEAR(a.z, std::sqrt(3.0) / 2, 1e-9);
  // Then 30 degrees about X leans it away from +Y.
  a = axis_by_laws(0.5, flat30, flat30, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
  EXPECT_NEAR(a.x, 0.5, 1e-9);
  EXPECT_NEAR(a.y, -std::sqrt(3.0) / 2 * 0.5, 1e-9);
  model::test::reset_model();
}

class Contour5xOnCylinder : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    surface_ = make_cylinder_patch();
    guide_ = make_guide(helix_knots());
    in_.surface = SurfaceOf(surface_);
    in_.guide = guide_;
    in_.side = -1;  // the patch's du x dv points in to the axis: the tool runs outside
    p_.radius = 5;
    p_.allowance = 0.5;
    p_.step = 2;
  }
  Obj3D* surface_ = nullptr;
  Obj3D* guide_ = nullptr;
  ContourInput5x in_;
  ContourParams5x p_;
};

TEST_F(Contour5xOnCylinder, PatchIsTheTopOfTheCylinder) {
  double P[3];
  GeomQuery(in_.surface, 0.5, 0.5, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NEAR(P[1], 0, 1e-9);
  EXPECT_NEAR(P[2], kCylinderRadius, 1e-9);
}

TEST_F(Contour5xOnCylinder, NormalRuleKeepsTheBallCentreOnTheOffsetSurface) {
  PointList list;
  ASSERT_EQ(contour_5x_points(in_, p_, &list.head), kDone5x);
  const auto cut = list.all(4);
  ASSERT_GE(cut.size(), 28u);  // the guide is about 70 long
  for (const Path5xPoint& q : cut) {
    const double cy = q.y + p_.radius * q.j, cz = q.z + p_.radius * q.k;
    EXPECT_NEAR(distance_from_x_axis(cy, cz), kCylinderRadius + p_.allowance + p_.radius, 1e-6);
    // The axis is the outward normal: radial, no x part.
    EXPECT_NEAR(q.i, 0, 1e-6);
    EXPECT_NEAR(q.j * cz - q.k * cy, 0, 1e-4);
    EXPECT_GT(q.j * cy + q.k * cz, 0);
  }
}

TEST_F(Contour5xOnCylinder, OtherSideAndRulesAimTheAxis) {
  // A fixed point above: every axis points at it.
  in_.has_point = true;
  in_.point = {30, 0, 200};
  p_.rule = kRuleFixedPoint;
  PointList list;
  ASSERT_EQ(contour_5x_points(in_, p_, &list.head), kDone5x);
  for (const Path5xPoint& q : list.all(4)) {
    // The tip lies R back from the centre along the axis; the surface
    // point lies under the centre along the normal.
    const double cx = q.x + p_.radius * q.i, cy = q.y + p_.radius * q.j, cz = q.z + p_.radius * q.k;
    const double r = distance_from_x_axis(cy, cz);
    const double sx = cx, sy = cy * kCylinderRadius / r, sz = cz * kCylinderRadius / r;
    const double d = std::hypot(in_.point.x - sx, in_.point.y - sy, in_.point.z - sz);
    EXPECT_NEAR(q.i, (in_.point.x - sx) / d, 1e-6);
    EXPECT_NEAR(q.k, (in_.point.z - sz) / d, 1e-6);
  }
  // No axis lines: the one vertical default line.
  in_.axis_lines.assign(1, AxisLine5x{{0, 0, 0}, {0, 0, 1}});
  p_.rule = kRuleAxisLines;
  PointList vertical;
  ASSERT_EQ(contour_5x_points(in_, p_, &vertical.head), kDone5x);
  for (const Path5xPoint& q : vertical.all(4)) EXPECT_EQ(q.k, 1.0);
}

TEST_F(Contour5xOnCylinder, ZeroLengthGuideAndCoincidentTips) {
  Obj3D* dot = make_spline(straight_points({30, 0, 50}, {30, 0, 50}));
  in_.guide = dot;
  PointList none;
  EXPECT_EQ(contour_5x_points(in_, p_, &none.head), kZeroLength5x);
  EXPECT_EQ(none.head, nullptr);
  // A guide shorter than a step: still n = 3, four tips.
  in_.guide = make_spline(straight_points({30, 0, 50}, {30.5, 0, 50}));
  PointList few;
  ASSERT_EQ(contour_5x_points(in_, p_, &few.head), kDone5x);
  EXPECT_EQ(few.all(4).size(), 4u);
  // Tips closer than 1e-05 to the last one written give no point of
  // their own: the four samples of a guide 2e-05 long give one point.
  in_.surface = SurfaceOf(model::test::make_flat_sheet(1, 1, 100, 100));
  in_.guide = make_spline(straight_points({30, 30, 0}, {30.00002, 30, 0}));
  PointList close;
  ASSERT_EQ(contour_5x_points(in_, p_, &close.head), kDone5x);
  EXPECT_EQ(close.all(4).size(), 1u);
}

TEST_F(Contour5xOnCylinder, LeadsAddTheirPointsAroundTheCut) {
  p_.lead_in_clearance = 10;   // d1 = d2 = d3 = 0: one point above the first
  p_.lead_out_clearance = 10;
  PointList list;
  ASSERT_EQ(contour_5x_points(in_, p_, &list.head), kDone5x);
  const auto all = list.all();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all.front().code, 6);
  EXPECT_EQ(all.back().code, 6);
  EXPECT_NEAR(all.front().z - all[1].z, 10 * all[1].k, 1e-9);
}

// The toolpath the host test expects of the real run (rule 4, ball R 5,
// allowance 0.5, the tool outside): every cutting point's axis is the
// cylinder's outward normal and its ball centre lies on the surface
// offset by allowance + R, to the file's six decimals.
TEST(Contour5xHostData, ExpectedToolpathLiesOnTheOffsetCylinder) {
  std::FILE* f = std::fopen(FIVEAXIS_DATA "/cylinder_contour.1", "r");
  ASSERT_NE(f, nullptr);
  Toolpath5x path;
  const std::string why = read_toolpath5x(f, path);
  std::fclose(f);
  ASSERT_EQ(why, "");
  EXPECT_EQ(path.start.x, 10.0);  // diameter 2R
  ASSERT_GE(path.points.size(), 30u);
  for (const Toolpath5xPoint& q : path.points) {
    ASSERT_EQ(q.code, 4);
    const double cy = q.y + 5 * q.j, cz = q.z + 5 * q.k, r = std::hypot(cy, cz);
    EXPECT_NEAR(r, kCylinderRadius + 0.5 + 5, 2e-5);
    EXPECT_NEAR(q.i, 0, 1e-6);
    // Parallel to the radius through the centre, pointing out.
    EXPECT_NEAR(q.j * cz - q.k * cy, 0, 1e-4);
    EXPECT_NEAR(q.j * cy / r + q.k * cz / r, 1, 1e-5);
  }
}

// Writes the model of the host test (the patch and its guide) when
// ZOR_WRITE_5X_MODEL names the file; the test data is made so.
TEST_F(Contour5xOnCylinder, WritesTheHostModelOnRequest) {
  const char* path = std::getenv("ZOR_WRITE_5X_MODEL");
  if (!path) GTEST_SKIP() << "ZOR_WRITE_5X_MODEL not set";
  // Beside the guide a second curve 8 along the axis, for the curves
  // between two curves and the bridge.
  std::vector<Point3d> knots = helix_knots();
  for (Point3d& k : knots) k.x += 8;
  Obj3D* second = make_guide(knots);
  // A point on the guide three quarters along it, for the tool vectors.
  const Point3d at = helix_knots()[6];
  Obj3D* point = Obj3D_CreatePoint(at.x, at.y, at.z);
  model::build_surface_display(surface_);
  for (Obj3D* e : {surface_, guide_, second, point}) {
    e->state |= kStateVisible | kStatePickable;
    e->colour = e == surface_ ? 12 : 8;
    Obj3D_Commit(e);
    model::update_extent(e);
  }
  ASSERT_EQ(SaveModel3D(path), 1);
}

}  // namespace
}  // namespace zor::fiveaxis
