/*
 * Checks vector arithmetic together with the reports that misuse leaves behind. Every test first
 * empties the captured reports with take_checks, then acts and compares what was gathered since,
 * so leftovers of one test cannot fail another. A report does not stop the operation: the tests go
 * on to use the result.
 */
#include "kernel/vector3.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

TEST(Vector3, DefaultIsInvalidAndReadingItReports) {
  take_checks();
  Vector3 v;
  EXPECT_TRUE(v.is_invalid());
  EXPECT_EQ(v.x(), -DBL_MAX);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid vector"});
}

// The sum has one unset operand and reports once; a.dot(a) reads the unset vector as both operands
// and reports twice.
TEST(Vector3, DefaultUsedAsValueReportsPerOperand) {
  take_checks();
  Vector3 a, b(1, 2, 3);
  (void)(a + b);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid vector"});
  (void)a.dot(a);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | invalid vector", "invalid argument | invalid vector"}));
}

// One coordinate equal to -DBL_MAX is enough to make the whole vector invalid.
TEST(Vector3, ConstructingTheUnsetValueReportsAndYieldsInvalid) {
  take_checks();
  Vector3 v(-DBL_MAX, 0, 0);
  EXPECT_TRUE(v.is_invalid());
  EXPECT_EQ(take_checks(), Texts{"invalid argument | created invalid vector"});
}

TEST(Vector3, ArithmeticWithoutReports) {
  take_checks();
  Vector3 s = Vector3(1, 2, 3) + Vector3(4, 5, 6);
  EXPECT_EQ(s.x(), 5);
  EXPECT_EQ(s.y(), 7);
  EXPECT_EQ(s.z(), 9);
  Vector3 c = Vector3(1, 0, 0).cross(Vector3(0, 1, 0));
  EXPECT_EQ(c.x(), 0);
  EXPECT_EQ(c.y(), 0);
  EXPECT_EQ(c.z(), 1);
  Vector3 d = Vector3(3, 4, 0);
  EXPECT_EQ(d.length(), 5);
  d.normalize();
  EXPECT_DOUBLE_EQ(d.x(), 0.6);
  Vector3 n = -Vector3(1, -2, 3);
  EXPECT_EQ(n.y(), 2);
  Vector3 h = Vector3(2, 4, 6) / 2.0;
  EXPECT_EQ(h.z(), 3);
  double raw[3];
  EXPECT_EQ(h.get(raw), raw);
  EXPECT_EQ(raw[1], 2);
  EXPECT_TRUE(take_checks().empty());
}

TEST(Vector3, DivisionByZeroReportsAndStillDivides) {
  take_checks();
  Vector3 z(0, 0, 0);
  z.normalize();
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero division"});
  // The quotient is still computed, so x becomes infinite after the report.
  Vector3 q = Vector3(1, 1, 1) / 0.0;
  EXPECT_TRUE(std::isinf(q.x()));
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero division"});
}

TEST(Vector3, SettersNeverCheckAndCanValidateOrInvalidate) {
  take_checks();
  Vector3 v;
  v.set(1, 2, 3);
  EXPECT_FALSE(v.is_invalid());
  // Storing the unset value through a setter invalidates silently, unlike the constructor.
  v.set_x(-DBL_MAX);
  EXPECT_TRUE(v.is_invalid());
  v.invalidate();
  EXPECT_TRUE(v.is_invalid());
  const double p[3] = {7, 8, 9};
  v = p;
  EXPECT_EQ(v.z(), 9);
  EXPECT_TRUE(take_checks().empty());
}

}  // namespace
