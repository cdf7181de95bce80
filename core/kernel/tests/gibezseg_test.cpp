/*
 * Tests a single cubic Bezier segment against independent calculations: de Casteljau evaluation,
 * finite differences, a brute-force nearest-point search and hand-made hulls. The random tests
 * draw their segments from generators with fixed seeds, so a failing case number can be
 * reproduced. Other tests cover degenerate hulls, validity, cloning and the cached length. Where
 * reports matter, take_checks is called first to drop old ones and again to compare the new ones.
 */
#include "kernel/gibezseg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bezier_fixture.h"
#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;
using kernel_test::make_bez;

namespace {

// Advances the caller's generator by twelve coordinates, so successive calls give different
// segments, and changing the draws shifts the later cases of a test.
giBezSeg random_segment(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-10.0, 10.0);
  Vector3 h[4];
  for (Vector3& p : h) p = Vector3(u(rng), u(rng), u(rng));
  return giBezSeg(h);
}

double dist(const Vector3& a, const Vector3& b) { return (a - b).length(); }

// Independent evaluation by de Casteljau.
Vector3 casteljau(const giBezSeg& s, double t) {
  Vector3 p[4];
  for (int i = 0; i < 4; ++i) p[i] = s.hull(i);
  // Each pass blends neighbours and leaves one point fewer. Working in place is possible because
  // p[i + 1] still holds the value of the previous pass when p[i] is overwritten.
  for (int r = 3; r > 0; --r)
    for (int i = 0; i < r; ++i) p[i] = scale3(1 - t, p[i]) + scale3(t, p[i + 1]);
  return p[0];
}

TEST(giBezSeg, EvaluationAgreesWithDeCasteljauAndDerivsAreBitExact) {
  std::mt19937 rng(7);
  for (int n = 0; n < 20; ++n) {
    giBezSeg s = random_segment(rng);
    // The step 0.125 is exact in binary, so the loop really reaches t = 1.
    for (double t = 0; t <= 1.0; t += 0.125) {
      EXPECT_LT(dist(s.value(t), casteljau(s, t)), 1e-12);
      Vector3 d[6];
      s.derivs(d, 5, t);
      // Compared for equality, without a tolerance: derivs and the single-order calls must round
      // alike, so a change to one formula has to be made in the other too.
      EXPECT_EQ(d[0].x(), s.value(t).x());
      EXPECT_EQ(d[1].y(), s.deriv1(t).y());
      EXPECT_EQ(d[2].z(), s.deriv2(t).z());
      // Finite-difference check of the first derivative.
      double h = 1e-6, a = std::max(0.0, t - h), b = std::min(1.0, t + h);
      // The window is cut to [0, 1], so at the ends the difference is one-sided and must be
      // divided by the actual width b - a, not by 2h.
      Vector3 fd = scale3(1.0 / (b - a), s.value(b) - s.value(a));
      EXPECT_LT(dist(fd, d[1]), 1e-4 * (1 + d[1].length()));
      // The third derivative of a cubic is constant, so one expression from the hull serves for
      // each t, and orders 4 and 5 are zero.
      Vector3 third = scale3(6.0, s.hull(3) - scale3(3, s.hull(2)) + scale3(3, s.hull(1)) - s.hull(0));
      EXPECT_LT(dist(d[3], third), 1e-9);
      EXPECT_EQ(d[4].length(), 0.0);
      EXPECT_EQ(d[5].length(), 0.0);
    }
  }
}

TEST(giBezSeg, ClosestPointAgreesWithBruteForce) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> u(-12.0, 12.0);
  take_checks();
  for (int n = 0; n < 200; ++n) {
    giBezSeg s = random_segment(rng);
    Vector3 p(u(rng), u(rng), u(rng));
    double found = -1;
    ASSERT_EQ(s.closest_point(&found, 0, 1, p, 1e-10), 1);
    ASSERT_GE(found, 0.0);
    ASSERT_LE(found, 1.0);
    // Brute force: dense samples, then a golden-section polish around the best.
    const int kSamples = 4000;
    int best = 0;
    double best_d = dist(s.value(0), p);
    for (int i = 1; i <= kSamples; ++i) {
      double d = dist(s.value(double(i) / kSamples), p);
      if (d < best_d) best_d = d, best = i;
    }
    // One sample step to each side of the best sample, cut to the curve's range.
    double lo = std::max(0.0, (best - 1.0) / kSamples), hi = std::min(1.0, (best + 1.0) / kSamples);
    // Each round keeps about 0.618 of the interval, so 100 rounds shrink it to rounding level.
    for (int it = 0; it < 100; ++it) {
      double m1 = lo + (hi - lo) * 0.382, m2 = lo + (hi - lo) * 0.618;
      if (dist(s.value(m1), p) < dist(s.value(m2), p)) hi = m2; else lo = m1;
    }
    double brute = std::min(best_d, dist(s.value(0.5 * (lo + hi)), p));
    // Distances are compared, not parameters, since two places on a curve can be equally near to
    // the point.
    EXPECT_LE(dist(s.value(found), p), brute + 1e-7) << "case " << n;
  }
  EXPECT_TRUE(take_checks().empty());
}

TEST(giBezSeg, SubSegmentReproducesThePartAndReverses) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> u01(0.0, 1.0);
  for (int n = 0; n < 100; ++n) {
    giBezSeg s = random_segment(rng);
    double t0 = u01(rng), t1 = u01(rng);
    giBezSeg part;
    // t0 may be larger than t1; the part then runs backwards, and the same linear map from w
    // describes both directions.
    s.sub_segment(part, t0, t1);
    for (double w = 0; w <= 1.0; w += 0.1)
      EXPECT_LT(dist(part.value(w), s.value(t0 + w * (t1 - t0))), 1e-9) << "case " << n;
    giBezSeg rev;
    s.sub_segment(rev, 1, 0);
    for (int i = 0; i < 4; ++i) EXPECT_LT(dist(rev.hull(i), s.hull(3 - i)), 1e-12);
    giBezSeg same;
    s.sub_segment(same, 0, 1);
    for (int i = 0; i < 4; ++i) EXPECT_LT(dist(same.hull(i), s.hull(i)), 1e-12);
  }
}

TEST(giBezSeg, ValidityFollowsTheFirstHullPoint) {
  take_checks();
  giBezSeg s;
  EXPECT_EQ(s.is_valid(), 0);
  s.set_hull(0, Vector3(1, 2, 3));
  // One point makes the segment valid while hull(2) is still unset, and reading that unset point
  // gives no report.
  EXPECT_EQ(s.is_valid(), 1);
  EXPECT_TRUE(s.hull(2).is_invalid());
  EXPECT_TRUE(take_checks().empty());
  s.invalidate();
  EXPECT_EQ(s.is_valid(), 0);
  (void)s.hull(7);
  // The bad index and the uninitialized segment are reported separately, the index first.
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | Wrong hull index",
                                  "Bezie segment must be initialized before use"}));
  s.set_hull(4, Vector3(0, 0, 0));
  EXPECT_EQ(take_checks(), Texts{"invalid argument | Wrong hull index"});
  // Default-built vectors are invalid, which gives one report for each of the four points.
  Vector3 bad[4];
  giBezSeg b(bad);
  EXPECT_EQ(take_checks().size(), 4u);
}

TEST(giBezSeg, TangentAtDegenerateEnds) {
  take_checks();
  giBezSeg a = make_bez({0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {3, 3, 0});
  // The first leg is zero, so the direction comes from the next hull point, (0, 2, 0).
  EXPECT_NEAR(a.tangent(0).y(), 1.0, 1e-15);
  giBezSeg b = make_bez({0, 0, 0}, {0, 0, 0}, {3, 0, 4}, {3, 0, 4});
  // The last leg is zero, so the direction is (3, 0, 4) / 5.
  Vector3 t = b.tangent(1);
  EXPECT_NEAR(t.x(), 0.6, 1e-15);
  EXPECT_NEAR(t.z(), 0.8, 1e-15);
  EXPECT_TRUE(take_checks().empty());
  // A cusp inside: the hull folds back on itself symmetrically.
  giBezSeg cusp = make_bez({0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0});
  // The x derivative is 3(1 - 2t)^2, so the first and second derivatives both vanish at 0.5. A
  // unit vector still comes back, along with the report.
  Vector3 c = cusp.tangent(0.5);
  EXPECT_EQ(take_checks(), Texts{"tangent undefined"});
  EXPECT_NEAR(c.x(), 1.0, 1e-15);
}

TEST(giBezSeg, HullMeasuresAndDirection) {
  giBezSeg s = make_bez({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0});
  EXPECT_DOUBLE_EQ(s.hull_length(), 3.0);
  EXPECT_DOUBLE_EQ(s.first_leg_length(), 1.0);
  EXPECT_DOUBLE_EQ(s.last_leg_length(), 1.0);
  EXPECT_EQ(s.is_hull_forward(), 1);
  // The middle leg goes from x = 2 back to x = -1, against the direction from start to end.
  giBezSeg z = make_bez({0, 0, 0}, {2, 1, 0}, {-1, 1, 0}, {1, 0, 0});
  EXPECT_EQ(z.is_hull_forward(), 0);
}

TEST(giBezSeg, PowerBasisReproducesTheCubic) {
  const double x[4] = {1, 2, 3, 4}, y[4] = {0, 1, 0, -1}, z[4] = {5, 0, 0, 0};
  const double h = 2.0;
  giBezSeg s(x, y, z, h);
  for (double t = 0; t <= h; t += 0.25) {
    // The coefficients are in ascending powers of t over [0, h], while the segment runs over [0,
    // 1]. At t = 2, x is 1 + 4 + 12 + 32 = 49, reached at parameter 1.
    Vector3 p = s.value(t / h);
    EXPECT_NEAR(p.x(), 1 + 2 * t + 3 * t * t + 4 * t * t * t, 1e-12);
    EXPECT_NEAR(p.y(), t - t * t * t, 1e-12);
    EXPECT_NEAR(p.z(), 5, 1e-12);
  }
}

TEST(giBezSeg, CloneTransformAndLengthCache) {
  giBezSeg s = make_bez({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
  EXPECT_NEAR(s.length(1e-9), 3.0, 1e-12);
  // Cloned before the hull changes, the copy must keep its end at x = 3 while the original's end
  // moves. The caller deletes it.
  giCurve* c = s.clone();
  s.transform(Xform3::scaling(2));
  EXPECT_NEAR(s.length(1e-9), 3.0, 1e-12);  // kept through transform
  s.set_hull(3, Vector3(7, 0, 0));
  EXPECT_NEAR(s.length(1e-9), 7.0, 1e-9);  // reset by a hull change
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->class_info(), GI_CLASS(giBezSeg));
  EXPECT_NEAR(c->value(1).x(), 3.0, 1e-15);
  delete c;
  giBezSeg invalid;
  // Cloning an invalid segment still gives an object, which is invalid as well.
  giCurve* ic = invalid.clone();
  EXPECT_EQ(ic->is_valid(), 0);
  delete ic;
}

}  // namespace
