/*
 * Checks a root finder that works on a bracket and calls back for value and derivative together.
 * The callbacks count their calls through the data pointer, which lets the tests pin down how many
 * evaluations a solve spends as well as the root it finds. Faulty input is reported, and solve
 * still returns.
 */
#include "kernel/ginewton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

struct Calls {
  int count = 0;
};

void square_minus_two(double x, void* data, double* f, double* df) {
  ++static_cast<Calls*>(data)->count;
  *f = x * x - 2.0;
  *df = 2.0 * x;
}

void x_minus_one(double x, void* data, double* f, double* df) {
  ++static_cast<Calls*>(data)->count;
  *f = x - 1.0;
  *df = 1.0;
}

TEST(giNewton, FindsSquareRootOfTwo) {
  take_checks();
  Calls calls;
  // Both tolerances are paired with a stop test, the first for x and the second for the function
  // value.
  giNewton n(square_minus_two, &calls, 1e-12, 1e-12, giNewtonAbsBelow, giNewtonAbsBelow);
  double root = 0;
  n.solve(0.0, 2.0, &root);
  EXPECT_NEAR(root, std::sqrt(2.0), 1e-12);
  n.solve(2.0, 0.0, &root);  // either orientation of the bracket
  EXPECT_NEAR(root, std::sqrt(2.0), 1e-12);
  EXPECT_TRUE(take_checks().empty());
}

TEST(giNewton, RootAtTheLowerEndEvaluatesNothingElse) {
  Calls calls;
  giNewton n(x_minus_one, &calls, 1e-12, 1e-12, giNewtonAbsBelow, giNewtonAbsBelow);
  double root = 0;
  n.solve(1.0, 3.0, &root);
  EXPECT_EQ(root, 1.0);
  // Both ends are evaluated before the root at the lower one is accepted.
  EXPECT_EQ(calls.count, 2);
}

TEST(giNewton, FirstNewtonStepLandsOnTheRootAndTheValueTestStops) {
  Calls calls;
  // With an x tolerance of 0, the value test has to end the search. The midpoint of 0 to 4 is 2,
  // where f = 1 and the slope is 1, so the step lands on 1.
  giNewton n(x_minus_one, &calls, 0.0, 1e-9, giNewtonAbsBelow, giNewtonAbsBelow);
  double root = 0;
  n.solve(0.0, 4.0, &root);
  EXPECT_EQ(root, 1.0);
  EXPECT_EQ(calls.count, 4);  // both ends, the midpoint, the landing point
}

TEST(giNewton, UnbracketedIntervalReportsOnceAndStillAnswers) {
  take_checks();
  Calls calls;
  giNewton n(square_minus_two, &calls, 1e-12, 1e-12, giNewtonAbsBelow, giNewtonAbsBelow);
  double root = -99;
  // The values at the ends are 2 and 7, without a change of sign. The root is only required to be
  // finite and written.
  n.solve(2.0, 3.0, &root);
  EXPECT_EQ(take_checks(), Texts{"Root must be bracketed"});
  EXPECT_TRUE(std::isfinite(root));
  EXPECT_NE(root, -99);
}

TEST(giNewton, ConstructorChecks) {
  take_checks();
  Calls calls;
  giNewton a(nullptr, &calls, -1, -1, giNewtonAbsBelow, nullptr);
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | zero ptr", "invalid argument | x_tol negative",
                                  "invalid argument | func_tol negative"}));
  double root = -1;
  a.solve(0, 2, &root);  // must not call the missing function
  // Without a function the answer is the middle of the bracket.
  EXPECT_EQ(root, 1.0);
  giNewton b(square_minus_two, &calls, 1e-12, 1e-12, nullptr, nullptr);
  b.solve(0, 2, nullptr);  // nothing to write to
  // Covers everything since the last take_checks, a.solve included.
  EXPECT_EQ(take_checks(), (Texts{"invalid argument | zero ptr", "invalid argument | zero ptr"}));
  b.solve(0, 2, &root);  // without tests it runs on its other stops
  EXPECT_NEAR(root, std::sqrt(2.0), 1e-12);
}

}  // namespace
