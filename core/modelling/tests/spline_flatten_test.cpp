// Splines flattened into polylines within a tolerance.
#include "modelling/spline_flatten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "model/curve_eval.h"
#include "model/vec3.h"
#include "platform/fault_injection.h"

namespace {

using zor::model::test::ModelTest;
using namespace zor::model;

// These tests flatten chains of cubic Bezier spans with FlattenSpline and check the polyline it
// returns through an output pointer and a count. Straight and nearly straight spans, curved spans
// at several tolerances, and failing allocations each have a test. A successful result belongs to
// the caller, so every test that gets one releases it with model_free before the pointer is used
// again.
class Flatten : public ModelTest {};

// Takes the smallest distance over all segments, with the foot of the perpendicular clamped to the
// segment's ends. A segment of zero length counts as its start point, which avoids a division by
// zero. With fewer than two points the result stays 1e300, so a comparison with a tolerance fails.
double distance_to_polyline(Point3d p, const Point3d* pts, int n) {
  double best = 1e300;
  for (int i = 0; i + 1 < n; ++i) {
    const Point3d e = pts[i + 1] - pts[i];
    const double ee = vec3_dot(e, e);
    const double f = ee > 0 ? std::fmin(1.0, std::fmax(0.0, vec3_dot(p - pts[i], e) / ee)) : 0;
    best = std::fmin(best, len(p - (pts[i] + f * e)));
  }
  return best;
}

TEST_F(Flatten, StraightSpansGiveTheirEndsOnly) {
  const Point3d row[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {9, 0, 0}};
  Point3d* out = nullptr;
  int n = 0;
  ASSERT_EQ(FlattenSpline(row, 4, &out, &n, 0.05), 1);
  EXPECT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(out[1].x, 3);
  model_free(out);
  // Seven control points make two spans sharing point 3, so the ends are points 0, 3 and 6 and
  // three points come back. The uneven spacing up to x = 9 adds none.
  ASSERT_EQ(FlattenSpline(row, 7, &out, &n, 0.05), 1);
  EXPECT_EQ(n, 3);
  model_free(out);
  // No complete span: nothing.
  EXPECT_EQ(FlattenSpline(row, 3, &out, &n, 0.05), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(n, 0);
}

// In every tolerance band the polyline starts at the first control point,
// passes every span end and stays within the tolerance of the curve.
TEST_F(Flatten, CurvedSplinesStayWithinTheTolerance) {
  // Two spans: a quarter circle of radius 10 and an S-bend.
  const Point3d ctrl[] = {{10, 0, 0}, {10, 5.52, 0}, {5.52, 10, 0}, {0, 10, 0}, {-5, 10, 3}, {-5, 20, -3}, {-10, 20, 0}};
  for (double tol : {0.1, 0.04, 0.01, 0.004, 0.001}) {
    SCOPED_TRACE(tol);
    Point3d* out = nullptr;
    int n = 0;
    ASSERT_EQ(FlattenSpline(ctrl, 7, &out, &n, tol), 1);
    ASSERT_GE(n, 4);
    EXPECT_DOUBLE_EQ(out[0].x, 10);
    EXPECT_DOUBLE_EQ(out[n - 1].x, -10);
    bool span_end = false;
    // The comparison is exact because the joint is a control point of both spans and has to be
    // copied, not evaluated with rounding.
    for (int i = 0; i < n; ++i) span_end |= out[i].x == 0 && out[i].y == 10;
    EXPECT_TRUE(span_end);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i <= 400; ++i) {
        Point3d p;
        bezier_point(i / 400.0, ctrl + 3 * k, &p.x);
        // The bound leaves a fifth above the tolerance, for example 0.12 at a tolerance of 0.1.
        ASSERT_LE(distance_to_polyline(p, out, n), 1.2 * tol) << k << " " << i;
      }
    model_free(out);
  }
}

TEST_F(Flatten, NearlyStraightSpansKeepChordsShort) {
  const Point3d ctrl[] = {{0, 0, 0}, {100, 0.0001, 0}, {200, 0, 0}, {300, 0, 0}};
  Point3d* out = nullptr;
  int n = 0;
  ASSERT_EQ(FlattenSpline(ctrl, 4, &out, &n, 0.1), 1);
  // Chords are limited to 500 times the tolerance, here 50, so this span of length 300 needs at
  // least six of them although it hardly bends.
  for (int i = 0; i + 1 < n; ++i) EXPECT_LE(len(out[i + 1] - out[i]), 500 * 0.1 + 1e-9);
  model_free(out);
}

TEST_F(Flatten, NoMemoryGivesNothing) {
  const Point3d ctrl[] = {{10, 0, 0}, {10, 5.52, 0}, {5.52, 10, 0}, {0, 10, 0}};
  // With 0 the first allocation already fails; with 1 the first succeeds and the later ones fail,
  // so a result begun must be given up too.
  for (long after : {0L, 1L}) {
    Point3d* out = nullptr;
    int n = 0;
    clear_errors();
    plat::fault::fail_after(plat::fault::Point::allocation, after, plat::fault::Repeat::always);
    EXPECT_EQ(FlattenSpline(ctrl, 4, &out, &n, 0.0001), 0);
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(last_error(), 201);
  }
}

}  // namespace
