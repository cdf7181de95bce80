// APPRPATH: the fitted cubic segments as polynomial coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "script_host.h"
#include "splfit/splfit.h"

using namespace zsltest;

namespace {

// Horner evaluation of one segment: s = 1 gives the sum of its four coefficients, s = 0 the last
// one alone.
double cubic(const std::vector<double>& c, size_t seg, double s) {
  return ((c[4 * seg] * s + c[4 * seg + 1]) * s + c[4 * seg + 2]) * s + c[4 * seg + 3];
}

TEST(Splfit, SegmentsRunFromStartAtOneToEndAtZero) {
  std::vector<double> x, y, z;
  // 21 points on a helix of radius 10, the angle running from 0 to 3 radians and z equal to the
  // angle.
  for (int i = 0; i <= 20; ++i) {
    const double t = i * 0.15;
    x.push_back(10 * std::cos(t));
    y.push_back(10 * std::sin(t));
    z.push_back(t);
  }
  auto fit = splfit::FitPathByBezier(x.data(), y.data(), z.data(), int(x.size()), 0.01);
  ASSERT_TRUE(fit);
  const auto& c = *fit;
  ASSERT_GT(c[0].size(), 0u);
  ASSERT_EQ(c[0].size() % 4, 0u);
  const size_t segs = c[0].size() / 4;
  EXPECT_NEAR(cubic(c[0], 0, 1), x.front(), 1e-9);
  EXPECT_NEAR(cubic(c[1], 0, 1), y.front(), 1e-9);
  EXPECT_NEAR(cubic(c[0], segs - 1, 0), x.back(), 1e-9);
  EXPECT_NEAR(cubic(c[2], segs - 1, 0), z.back(), 1e-9);
  // Neighbours must meet: the end of a segment, at s = 0, is the start of the next, at s = 1. The
  // joints are compared in x.
  for (size_t s = 0; s + 1 < segs; ++s) EXPECT_NEAR(cubic(c[0], s, 0), cubic(c[0], s + 1, 1), 1e-9);
}

TEST(Splfit, TwoPointsGiveAStraightSegment) {
  const double x[] = {0, 3}, y[] = {0, 6}, z[] = {1, 1};
  auto fit = splfit::FitPathByBezier(x, y, z, 2, 0.001);
  ASSERT_TRUE(fit);
  ASSERT_EQ((*fit)[0].size(), 4u);
  // y is twice x at both given points, so on a straight segment the ratio must hold at every s,
  // not just at the ends.
  for (double s : {0.0, 0.25, 0.5, 1.0}) EXPECT_NEAR(cubic((*fit)[1], 0, s), 2 * cubic((*fit)[0], 0, s), 1e-9);
  EXPECT_NEAR((*fit)[0][0], 0, 1e-9);  // no cubic term on a straight segment
}

TEST(Splfit, RefusesTooFewPointsAndNegativeTolerance) {
  // Valid input for two points, so that each call below is refused for the single argument it
  // spoils.
  const double x[] = {0, 1}, y[] = {0, 1}, z[] = {0, 1};
  EXPECT_FALSE(splfit::FitPathByBezier(x, y, z, 1, 0.1));
  EXPECT_FALSE(splfit::FitPathByBezier(x, y, z, 2, -0.1));
  EXPECT_FALSE(splfit::FitPathByBezier(nullptr, y, z, 2, 0.1));
}

TEST(Splfit, ApprPathFromAScript) {
  ScriptHost host;
  host.prepare = [] { RegisterSplfit(); };
  // Five points on the parabola y = x * x, from (0, 0) to (4, 16), in the plane z = 0.
  const std::string fill = "DIM X[5]\nDIM Y[5]\nDIM Z[5]\nFOR I# = 0 TO 4\nX[I#] = I#\nY[I#] = I# * I#\nZ[I#] = 0\nNEXT\n";
  // M# starts at -5, which the check m > 0 below would reject, so the first call must have set it.
  RunResult r = host.run(fill + "DIM A[2]\nDIM B[2]\nDIM C[2]\nM# = -5\n"
                                "CALL APPRPATH(X, Y, Z, 5, 0.001, A, B, C, M#, E#)\n"
                                "PRINT E#\nPRINT M#\n"
                                "PRINT ABS(A[0] + A[1] + A[2] + A[3]) < 1E-9\nPRINT ABS(B[0] + B[1] + B[2] + B[3]) < 1E-9\n"
                                "CALL APPRPATH(X, Y, Z, 1, 0.001, A, B, C, M#, E#)\nPRINT E#\n"
                                "CALL APPRPATH(X, Y, Z, 5, -1.0, A, B, C, M#, E#)\nPRINT E#\n");
  ASSERT_TRUE(r.errors.empty()) << r.errors[0].text << " " << r.errors[0].message;
  // Error flag 0, whole segments, and the first segment's cubic at s = 1 is the first point (0, 0);
  // a failed call leaves M# as it was.
  int m = 0;
  // The count is read from the output because it depends on how many segments the fit needs.
  ASSERT_EQ(std::sscanf(r.out.c_str(), "0\n%d\n", &m), 1) << r.out;
  EXPECT_GT(m, 0);
  EXPECT_EQ(m % 4, 0);
  // After the flag and the count come two true comparisons, printed as 1, then error flag 1 from
  // the one-point call and again from the negative tolerance.
  EXPECT_EQ(r.out, "0\n" + std::to_string(m) + "\n1\n1\n1\n1\n");
}

TEST(Splfit, ShortInputArraysStopTheRunSilently) {
  ScriptHost host;
  host.prepare = [] { RegisterSplfit(); };
  // Asks for 40 points from arrays dimensioned with 5; the PRINT after the call must not be
  // reached.
  RunResult r = host.run("DIM X[5]\nDIM Y[5]\nDIM Z[5]\nDIM A[2]\nDIM B[2]\nDIM C[2]\n"
                         "CALL APPRPATH(X, Y, Z, 40, 0.1, A, B, C, M#, E#)\nPRINT \"after\"\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.errors.empty());  // no message
}

}  // namespace
