/*
 * Checks two ways of deriving geometry from a surface: a curve drawn along one parameter line, and
 * a copy displaced along the normals. Both start from the same cylinder patch of radius 50, so the
 * expected ends, lengths and radii follow from plain circle geometry.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "contour5x_fixture.h"
#include "fiveaxis/curve_samples5x.h"
#include "fiveaxis/surface_lines5x.h"
#include "model/curve_length.h"
#include "model/surface_eval.h"

namespace zor::fiveaxis {
namespace {

using model::test::ModelTest;

class SurfaceLines5x : public ModelTest {};

TEST_F(SurfaceLines5x, IsoCurveRunsAlongTheParameterLineAtTheStep) {
  Obj3D* patch = test::make_cylinder_patch();  // u along x (60), v round the axis
  struct Case {
    int direction;
    // Equal from and to, here 0 and 0, ask for the whole line; from above to runs the curve
    // backwards.
    double fixed, from, to, step;
    Point3d first, last;
    double length;
  } cases[] = {
      {0, 0.5, 0, 0, 5, {0, 0, 50}, {60, 0, 50}, 60},           // the whole line along x over the top
      {0, 0.5, 0.75, 0.25, 5, {45, 0, 50}, {15, 0, 50}, 30},    // backwards between two fractions
      {1, 0.5, 0, 0, 1, {30, 43.30127, 25}, {30, -43.30127, 25}, 50 * 2 * M_PI / 3},  // round the axis
  };
  for (const Case& c : cases) {
    Obj3D* e = surface_iso_curve(patch, c.direction, c.fixed, c.from, c.to, c.step);
    ASSERT_NE(e, nullptr);
    const CurveRecord* r = CurveOf(e);
    EXPECT_NEAR(r->points[0].x, c.first.x, 1e-4);
    EXPECT_NEAR(r->points[0].y, c.first.y, 1e-4);
    EXPECT_NEAR(r->points[r->count - 1].x, c.last.x, 1e-4);
    EXPECT_NEAR(r->points[r->count - 1].y, c.last.y, 1e-4);
    EXPECT_NEAR(CurveLength(e), c.length, c.length * 1e-3);
    // Points come three to a span plus one, so (count - 1) / 3 is the span count: a length of 60
    // at step 5 needs at least 12 - 1 = 11.
    EXPECT_GE((r->count - 1) / 3, int(std::ceil(c.length / c.step)) - 1);
  }
  EXPECT_EQ(surface_iso_curve(patch, 0, 0.5, 0, 0, 0), nullptr);
  EXPECT_EQ(surface_iso_curve(nullptr, 0, 0.5, 0, 0, 1), nullptr);
}

TEST_F(SurfaceLines5x, OffsetCopyEvaluatesAlongTheNormal) {
  Obj3D* patch = test::make_cylinder_patch();
  Obj3D* copy = offset_surface_copy(patch, -5.5);  // du x dv points in: outwards
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, patch);
  for (double u : {0.1, 0.5, 0.9})
    for (double v : {0.0, 0.3, 1.0}) {
      double P[3];
      GeomQuery(SurfaceOf(copy), u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      // The axis is x, so the distance in y and z is the radius: 50 + 5.5.
      EXPECT_NEAR(std::hypot(P[1], P[2]), 55.5, 1e-9);
    }
  // The patch the copy was made from is untouched.
  double P[3];
  GeomQuery(SurfaceOf(patch), 0.5, 0.5, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NEAR(P[2], 50, 1e-9);
}

}  // namespace
}  // namespace zor::fiveaxis
