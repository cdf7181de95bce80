// Dense matrix: products, transposition, checked access and the singular
// value decomposition with its fixed signs.
#include "kernel/gimatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Takes the values row by row. The list must hold at least rows · cols of them, since the iterator
// isn't compared with its end.
void fill(giMatrix& m, std::initializer_list<double> by_rows) {
  auto it = by_rows.begin();
  for (int r = 0; r < m.rows(); ++r)
    for (int c = 0; c < m.cols(); ++c) m.at(r, c) = *it++;
}

TEST(giMatrix, ProductsTranspositionAndChecks) {
  take_checks();
  giMatrix a(2, 3), b(3, 2), c;
  fill(a, {1, 2, 3, 4, 5, 6});
  fill(b, {7, 8, 9, 10, 11, 12});
  // The result starts without a size and takes 2 by 2 from the factors. Its corners are 1·7 + 2·9
  // + 3·11 = 58 and 4·8 + 5·10 + 6·12 = 154.
  c.multiply(a, b);
  ASSERT_EQ(c.rows(), 2);
  ASSERT_EQ(c.cols(), 2);
  EXPECT_EQ(c.at(0, 0), 58);
  EXPECT_EQ(c.at(1, 1), 154);
  a.transpose();
  EXPECT_EQ(a.rows(), 3);
  EXPECT_EQ(a.at(2, 1), 6);
  EXPECT_EQ(a.at(1, 0), 2);
  EXPECT_TRUE(take_checks().empty());
  giMatrix d(2, 3), e(2, 3), f;
  // Three columns meet two rows, so the product is refused and f stays without valid contents.
  f.multiply(d, e);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | matrices not compatible"});
  EXPECT_EQ(f.is_valid(), 0);
  d.at(2, 0) = 5;  // must not write outside the storage
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid row"});
  giMatrix bad(0, 3);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid cols/rows"});
}

TEST(giMatrix, SvdOfADiagonalGivesSortedValuesAndPermutations) {
  take_checks();
  giMatrix a(3, 3), U, V;
  fill(a, {1, 0, 0, 0, 3, 0, 0, 0, 2});
  // In both decompositions e has one slot per column and work one per row.
  double s[4], e[3], work[3];
  int info = -1;
  a.svd(s, e, U, V, work, 11, &info);
  EXPECT_EQ(info, 0);
  EXPECT_NEAR(s[0], 3, 1e-14);
  EXPECT_NEAR(s[1], 2, 1e-14);
  EXPECT_NEAR(s[2], 1, 1e-14);
  // Signs are fixed: each left vector's largest entry is +1.
  EXPECT_EQ(U.at(1, 0), 1.0);
  // The values are sorted downwards, so the columns of U tell where each came from: 3 stood in row
  // 1, 2 in row 2 and 1 in row 0.
  EXPECT_EQ(U.at(2, 1), 1.0);
  EXPECT_EQ(U.at(0, 2), 1.0);
  EXPECT_EQ(V.at(1, 0), 1.0);
  EXPECT_EQ(a.at(1, 1), 3.0);  // the matrix itself is left alone
  EXPECT_TRUE(take_checks().empty());
}

TEST(giMatrix, SvdOfOnesAndReconstruction) {
  giMatrix a(4, 2), U, V;
  fill(a, {1, 1, 1, 1, 1, 1, 1, 1});
  double s[3], e[2], work[4];
  int info = -1;
  a.svd(s, e, U, V, work, 11, &info);
  EXPECT_EQ(info, 0);
  // All rows are equal, so the rank is one: the single nonzero value is the root of the sum of
  // squares, √8, and the other vanishes.
  EXPECT_NEAR(s[0], 2 * std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(s[1], 0.0, 1e-14);
  EXPECT_EQ(U.rows(), 4);
  EXPECT_EQ(V.rows(), 2);
  // A = U·diag(s)·Vᵀ, and every column's largest entry is positive.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) {
      double x = 0;
      for (int k = 0; k < 2; ++k) x += U.at(r, k) * s[k] * V.at(c, k);
      EXPECT_NEAR(x, 1.0, 1e-13);
    }
  // U has four columns but there are only two singular values. The loop covers all four, because
  // the sign rule also holds for the columns that the reconstruction leaves out. Magnitudes are
  // compared, but big keeps its sign.
  for (int k = 0; k < 4; ++k) {
    double big = 0;
    for (int r = 0; r < 4; ++r)
      if (std::fabs(U.at(r, k)) > std::fabs(big)) big = U.at(r, k);
    EXPECT_GT(big, 0) << k;
  }
}

}  // namespace
