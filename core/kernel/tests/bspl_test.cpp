// Knot spans, basis functions and knot searches of one knot vector.
#include "kernel/bspl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Four equal knots at each end and degree 3 leave two non-empty spans, [0, 1] at index 3 and [1,
// 2] at index 4. Nine knots give 9 - 3 - 1 = 5 basis functions, so the last index is 4.
const double kKnots[] = {0, 0, 0, 0, 1, 2, 2, 2, 2};

TEST(BsplBasis, SpansOfAClampedCubic) {
  take_checks();
  BsplBasis b(kKnots, 3, 9);
  ASSERT_TRUE(b.is_valid());
  EXPECT_EQ(b.last_index(), 4);
  const struct {
    double u;
    int span;
  } cases[] = {{0, 3}, {0.5, 3}, {1, 4}, {1.5, 4}, {2, 4}};
  // The inner knot 1 belongs to the span that starts there. The end 2 starts no span, so it falls
  // back to the last one.
  for (const auto& c : cases) EXPECT_EQ(b.find_span(c.u), c.span) << c.u;
  EXPECT_TRUE(take_checks().empty());
}

TEST(BsplBasis, ParameterOutsideTheRangeIsClampedToAnEndSpan) {
  take_checks();
  BsplBasis b(kKnots, 3, 9);
  EXPECT_EQ(b.find_span(-1.0), 3);
  EXPECT_EQ(b.find_span(7.0), 4);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | u beyond range", "invalid argument | u beyond range"}));
  // Unclamped knots: u below knots[p] still gets the first span.
  const double open[] = {0, 1, 2, 3, 4, 5, 6, 7};
  BsplBasis o(open, 3, 8);
  // Here knots[3] is 3, so the first span is [3, 4] and 0.5 lies below it although it is inside
  // the knot list.
  EXPECT_EQ(o.find_span(0.5), 3);
}

TEST(BsplBasis, KnotSearches) {
  take_checks();
  BsplBasis b(kKnots, 3, 9);
  const struct {
    double u, prev, next;
  } cases[] = {{1.5, 1, 2}, {1, 0, 2}, {0, 0, 1}, {0.5, 0, 1}, {2, 1, 2}};
  // On a knot the searches step past it: u = 1 gives 0 and 2. At the ends there is nothing
  // further, so u = 0 gives 0 as previous and u = 2 gives 2 as next.
  for (const auto& c : cases) {
    EXPECT_EQ(b.prev_knot(c.u), c.prev) << c.u;
    EXPECT_EQ(b.next_knot(c.u), c.next) << c.u;
  }
  EXPECT_TRUE(take_checks().empty());
}

TEST(BsplBasis, BasisFunctionsSumToOneAndDerivativesMatchDifferences) {
  BsplBasis b(kKnots, 3, 9);
  double N[4];
  b.basis_funs(3, 0.0, N);
  EXPECT_EQ(N[0], 1.0);
  EXPECT_EQ(N[1] + N[2] + N[3], 0.0);
  for (double u : {0.1, 0.7, 1.0, 1.3, 1.99}) {
    const int i = b.find_span(u);
    double r0[4], r1[4], r2[4], r3[4];
    double* D[4] = {r0, r1, r2, r3};
    b.ders_basis_funs(i, u, 3, D);
    double sum = 0;
    for (double x : r0) sum += x;
    EXPECT_NEAR(sum, 1.0, 1e-14);
    const double h = 1e-6;
    double up[4], dn[4];
    // Both neighbours use the span i of u. At u = 1.0 the point u - h lies in the span before, and
    // its own index would select four different functions.
    b.basis_funs(i, u + h, up);
    b.basis_funs(i, u - h, dn);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(r1[j], (up[j] - dn[j]) / (2 * h), 1e-6) << u;
  }
}

TEST(BsplBasis, RefusedKnotVectors) {
  take_checks();
  const struct {
    const double* knots;
    int p, m;
    const char* text;
  } cases[] = {{kKnots, 3, 7, "invalid argument | too few knot points"},
               {nullptr, 3, 9, "invalid argument | zero ptr"},
               {kKnots, 0, 9, "invalid argument | degree too small"}};
  for (const auto& c : cases) {
    BsplBasis b(c.knots, c.p, c.m);
    EXPECT_FALSE(b.is_valid());
    EXPECT_EQ(take_checks(), Texts{c.text});
    // An invalid basis reports and never reads the missing knots.
    double N[4];
    b.basis_funs(3, 0.5, N);
    EXPECT_EQ(b.find_span(0.5), 0);
    EXPECT_EQ(take_checks(), (Texts{"invalid bspline", "invalid bspline"}));
  }
}

}  // namespace
