/*
 * Checks a straight segment, parametrised from 0 to 1, mostly on one sample that is 10 long, so
 * that lengths and parameters convert by a factor of ten. The cases cover the way from length to
 * parameter and back, evaluation, the cached length and the closest point. Bad arguments only
 * cause a report and the call still returns, so the tests empty the captured texts before
 * provoking new ones.
 */
#include "kernel/giline.h"

#include <gtest/gtest.h>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

giLineSeg ten() { return giLineSeg(Vector3(1, 2, 3), Vector3(11, 2, 3)); }

TEST(giLineSeg, LengthToParameter) {
  struct Case {
    double t0, len, expect;
  };
  // The result is t0 + len / 10, held at 1: from 0.5 a length of 2 gives 0.7, while 10.5 from 0
  // would give 1.05 and stops at the end.
  const Case cases[] = {
      {0, 0, 0}, {0, 2.5, 0.25}, {0, 10, 1.0}, {0, 10.5, 1.0}, {0, 100, 1.0},
      {0.5, 2, 0.7}, {0.5, 5, 1.0}, {0.5, 6, 1.0}, {0.3, 0, 0.3},
  };
  take_checks();
  giLineSeg line = ten();
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(line.len2param(c.t0, c.len, 1e-6), c.expect) << c.t0 << " " << c.len;
  EXPECT_TRUE(take_checks().empty());
  (void)line.len2param(1.0, 1, 1e-6);
  (void)line.len2param(0.0, -1, 1e-6);
  (void)line.len2param(0.0, 1, 0);
  // A start of 1.0 is refused, although evaluation accepts that parameter; the three texts follow
  // the order of the calls.
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | wrong t0", "invalid argument | wrong len",
                                  "invalid argument | wrong tol"}));
}

TEST(giLineSeg, ArcLengthAndItsChecks) {
  take_checks();
  giLineSeg line = ten();
  EXPECT_DOUBLE_EQ(line.arc_length(0.2, 0.7, 1e-6), 5.0);
  EXPECT_EQ(line.arc_length(0.5, 0.5, 1e-6), 0.0);
  EXPECT_TRUE(take_checks().empty());
  (void)line.arc_length(0.2, 0.1, 1e-6);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid t0, t1"});
}

TEST(giLineSeg, EvaluationAndPoints) {
  take_checks();
  giLineSeg line = ten();
  Vector3 p = line.value(0.25);
  EXPECT_DOUBLE_EQ(p.x(), 3.5);
  Vector3 d[4];
  line.derivs(d, 3, 0.5);
  EXPECT_DOUBLE_EQ(d[1].x(), 10);
  EXPECT_EQ(d[2].length(), 0);
  EXPECT_EQ(d[3].length(), 0);
  double xyz[3], d1[3];
  line.get_derivs(xyz, d1, nullptr, 1.0);
  EXPECT_EQ(xyz[0], 11);
  EXPECT_EQ(d1[0], 10);
  EXPECT_DOUBLE_EQ(line.tangent(0.3).x(), 1.0);
  EXPECT_TRUE(take_checks().empty());
  // An index out of range is reported and answered with the end point.
  EXPECT_EQ(line.point(5).x(), 11);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid index"});
  (void)line.value(1.5);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | u too large"});
}

TEST(giLineSeg, CachedLengthSurvivesTransformAndCloneStartsFresh) {
  giLineSeg line = ten();
  EXPECT_DOUBLE_EQ(line.length(1e-6), 10);
  line.transform(Xform3::scaling(2));
  // The transform moves the points, to x = 2 and 22, but leaves the length measured before it. The
  // clone measures its own points and finds 20.
  EXPECT_DOUBLE_EQ(line.length(1e-6), 10);
  EXPECT_DOUBLE_EQ(line.point(1).x(), 22);
  giCurve* copy = line.clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_DOUBLE_EQ(copy->length(1e-6), 20);
  delete copy;
  const double x[2] = {0, 1}, y[2] = {0, 0}, z[2] = {0, 0};
  // The arrays hold one coordinate each for both ends, and the transform is applied while the
  // segment is built.
  giLineSeg moved(x, y, z, Xform3::translation(Vector3(0, 5, 0)));
  EXPECT_DOUBLE_EQ(moved.point(0).y(), 5);
}

TEST(giLineSeg, DefaultSegmentIsValid) {
  giLineSeg line;
  EXPECT_EQ(line.is_valid(), 1);
  take_checks();
  // A default Vector3 counts as invalid, so it can't stand for the origin here.
  giLineSeg bad(Vector3(), Vector3(1, 0, 0));
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid vector"});
}

TEST(giLineSeg, ClosestPointFromTheBaseClass) {
  giLineSeg line = ten();
  double u = -1;
  // The foot of the point is at x = 4, so u = (4 - 1) / 10 = 0.3. For x = -4 it would be -0.5, and
  // the search range holds it at 0.
  EXPECT_EQ(line.closest_point(&u, 0, 1, Vector3(4, 7, -1), 1e-9), 1);
  EXPECT_NEAR(u, 0.3, 1e-9);
  EXPECT_EQ(line.closest_point(&u, 0, 1, Vector3(-4, 0, 0), 1e-9), 1);
  EXPECT_EQ(u, 0.0);
}

}  // namespace
