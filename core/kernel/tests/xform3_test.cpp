/*
 * Checks transforms by sending simple points through them and comparing the images, then the free
 * vector helpers for distances, products and closest points of lines. Wrong arguments are judged
 * by the reports they leave: take_checks hands over what was gathered and empties it, so a test
 * that expects an exact list clears it first or reads it after each step.
 */
#include "kernel/xform3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_capture.h"
#include "vector_expect.h"

using kernel_test::take_checks;
using kernel_test::Texts;
using kernel_test::expect_point;

namespace {

const Vector3 kZ(0, 0, 1);

// Fixes the sign of angles: a quarter turn about +z takes +x to +y, not to -y.
TEST(Xform3, RotationTurnsCounterClockwiseAboutTheAxisTip) {
  Xform3 r = Xform3::rotation(kZ, Angle(M_PI / 2));
  expect_point(r.apply(Vector3(1, 0, 0)), 0, 1, 0);
}

// The order shows in the results: turning (1, 0, 0) gives (0, 1, 0) and the shift then (1, 1, 0),
// while shifting first gives (2, 0, 0), which turns into (0, 2, 0).
TEST(Xform3, CompositionAppliesTheNewStepLast) {
  // Rotate then translate.
  Xform3 a = Xform3::rotation(kZ, Angle(M_PI / 2));
  a.translate(Vector3(1, 0, 0));
  expect_point(a.apply(Vector3(1, 0, 0)), 1, 1, 0);
  // Translate then rotate.
  Xform3 b = Xform3::translation(Vector3(1, 0, 0));
  b.append(Xform3::rotation(kZ, Angle(M_PI / 2)));
  expect_point(b.apply(Vector3(1, 0, 0)), 0, 2, 0);
  // The same through rotate_about with the origin as point.
  Xform3 c = Xform3::translation(Vector3(1, 0, 0));
  c.rotate_about(Vector3(0, 0, 0), kZ, Angle(M_PI / 2));
  expect_point(c.apply(Vector3(1, 0, 0)), 0, 2, 0);
}

TEST(Xform3, Constructions) {
  // Directions ignore the translation part, so the vector comes back unchanged.
  expect_point(Xform3::translation(Vector3(1, 2, 3)).apply_vector(Vector3(4, 5, 6)), 4, 5, 6);
  // The length 2 of the direction does not count: z grows by the factor 3 alone.
  expect_point(Xform3::stretch(Vector3(0, 0, 2), 3).apply(Vector3(1, 1, 1)), 1, 1, 3);
  // With a fixed point at z = 5 the distance from it is stretched: 5 + 3 * (1 - 5) = -7.
  expect_point(Xform3::stretch(Vector3(0, 0, 5), Vector3(0, 0, 2), 3).apply(Vector3(1, 1, 1)), 1,
               1, -7);
  expect_point(Xform3::scaling(2).apply(Vector3(1, 2, 3)), 2, 4, 6);
  expect_point(Xform3::scaling(1, 2, 3).apply(Vector3(1, 1, 1)), 1, 2, 3);
  // Scaling about (1, 1, 1) gives 1 + 2 * (2 - 1) = 3 in each coordinate.
  expect_point(Xform3::scaling(Vector3(1, 1, 1), 2).apply(Vector3(2, 2, 2)), 3, 3, 3);
  // Half a turn about the vertical line through x = 1 takes the origin to x = 2.
  expect_point(Xform3::rotation(Vector3(1, 0, 0), kZ, Angle(M_PI)).apply(Vector3(0, 0, 0)), 2,
               0, 0);
  Xform3 s;
  s.scale_about(Vector3(1, 0, 0), 3);
  expect_point(s.apply(Vector3(2, 0, 0)), 4, 0, 0);
  // Three rows of four, the translation in the last column; the fourth row 0, 0, 0, 1 is filled in
  // by the constructor.
  const double rows[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
  Xform3 m(rows);
  expect_point(m.apply(Vector3(0, 0, 0)), 5, 6, 7);
  EXPECT_EQ(m.at(3, 3), 1.0);
  EXPECT_EQ(m.at(3, 0), 0.0);
}

TEST(Xform3, InvalidArgumentsReport) {
  take_checks();
  Xform3 t = Xform3::translation(Vector3(1, 0, 0));
  (void)t.apply(Vector3());
  // Looks at the first report alone, so the test does not depend on how often the invalid vector
  // is read.
  EXPECT_EQ(take_checks().front(), "invalid argument | invalid vector");
  (void)Xform3::stretch(Vector3(0, 0, 0), 2);
  EXPECT_EQ(take_checks(), Texts{"zero length"});
  (void)Xform3::rotation(kZ, Angle());
  EXPECT_EQ(take_checks().front(), "invalid argument | invalid angle");
}

// The first two arguments give the line and the third is the point. Equal first two leave no
// direction, which is reported.
TEST(VectorHelpers, DistanceFromLine) {
  EXPECT_DOUBLE_EQ(DistPointLine(Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 1, 0)), 1.0);
  EXPECT_DOUBLE_EQ(dot3(Vector3(1, 2, 3), Vector3(1, 1, 1)), 6.0);
  expect_point(cross3(Vector3(0, 1, 0), Vector3(0, 0, 1)), 1, 0, 0);
  expect_point(scale3(2, Vector3(1, 2, 3)), 2, 4, 6);
  take_checks();
  (void)DistPointLine(Vector3(0, 0, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
  EXPECT_EQ(take_checks(), Texts{"invalid argument | direction undefined"});
}

TEST(VectorHelpers, LinesClosestPoints) {
  struct Case {
    Vector3 p1, d1, p2, d2;
    int result;
    double t1, t2;
  };
  // In the third case the lines come closest at (3, 0, 0) and (3, 0, 1): t1 = 3, and 5 + t2 = 0
  // gives t2 = -5. Parameters of 2e7 in size are refused with result 0, as parallel lines are.
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 0, 0, 0},          // parallel
      {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 0, 0},          // skew, crossing over 0
      {{0, 0, 0}, {1, 0, 0}, {3, 5, 1}, {0, 1, 0}, 1, 3, -5},
      {{-2e7, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 0},       // t1 = 2e7: too far
      {{2e7, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 0},        // t1 = -2e7: too far too
      {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 0, 0},          // no direction: den 0
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that an expected 0 was really written.
    double t1 = -1, t2 = -1;
    int r = LinesClosestPoints(c.p1, c.d1, c.p2, c.d2, &t1, &t2);
    EXPECT_EQ(r, c.result);
    // With result 0 the parameters mean nothing and are not compared.
    if (r) {
      EXPECT_NEAR(t1, c.t1, 1e-9);
      EXPECT_NEAR(t2, c.t2, 1e-9);
    }
  }
}

// One missing output must leave the other alone too: t2 keeps its 42, so a caller sees no
// half-written answer.
TEST(VectorHelpers, LinesClosestPointsWithMissingOutputWritesNothing) {
  take_checks();
  double t2 = 42;
  EXPECT_EQ(LinesClosestPoints(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1),
                               Vector3(0, 1, 0), nullptr, &t2),
            0);
  EXPECT_EQ(t2, 42);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
}

}  // namespace
