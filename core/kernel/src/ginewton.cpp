/*
 * Finds a root of a caller's function inside a bracket, taking Newton steps and halving the
 * bracket instead when a step would leave it or shrink too slowly. The caller supplies the
 * function with its slope and two stop tests, and the data pointer goes to all three. The values
 * at the two ends must not share a sign.
 */
#include "kernel/ginewton.h"

#include <cmath>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GINEWTON";
constexpr int kMaxPasses = 100;
}  // namespace

giNewton::giNewton(giNewtonEval evaluate, void* data, double x_tol, double func_tol,
                   giNewtonXTest x_test, giNewtonFTest f_test)
    : evaluate_(evaluate), x_test_(x_test), f_test_(f_test), data_(data),
      x_tol_(x_tol), func_tol_(func_tol) {
  GI_CHECK(evaluate && x_test && f_test, "invalid argument | zero ptr");
  GI_CHECK(x_tol >= 0.0, "invalid argument | x_tol negative");
  GI_CHECK(func_tol >= 0.0, "invalid argument | func_tol negative");
}

// Strictly below: a tol of 0 is never met, not even by a value of 0.
int giNewtonAbsBelow(double, double value, void*, double tol) {
  return std::fabs(value) < tol ? 1 : 0;
}

void giNewton::solve(double x1, double x2, double* root) const {
  // Without the function nothing can be searched: the midpoint stands in.
  GI_CHECK(root != nullptr, "invalid argument | zero ptr");
  if (!evaluate_) {
    if (root) *root = 0.5 * (x1 + x2);
    return;
  }
  double fl, dfl, fh, dfh;
  evaluate_(x1, data_, &fl, &dfl);
  evaluate_(x2, data_, &fh, &dfh);
  GI_CHECK(!(fl * fh > 0.0), "Root must be bracketed");
  if (fl == 0.0) {
    if (root) *root = x1;
    return;
  }
  if (fh == 0.0) {
    if (root) *root = x2;
    return;
  }
  double xl, xh;
  // From here on f is below zero at xl and not below zero at xh, so xl may be the larger number.
  if (fl < 0.0) {
    xl = x1;
    xh = x2;
  } else {
    xl = x2;
    xh = x1;
  }
  double rts = 0.5 * (xl + xh);
  double dxold = xh - xl;
  double dx = dxold;
  double f, df;
  evaluate_(rts, data_, &f, &df);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // A zero slope makes the product f * f, so it halves and never reaches the division. For x*x -
    // 2 on [1, 2], rts = 1.5 gives f = 0.25, df = 3 and the product -1.75 * 1.25, so a Newton step
    // moves to about 1.4167.
    if (((rts - xh) * df - f) * ((rts - xl) * df - f) >= 0.0 ||
        std::fabs(2.0 * f) > std::fabs(dxold * df)) {
      dxold = dx;
      dx = 0.5 * (xh - xl);
      rts = xl + dx;
      if (rts == xl) break;
    } else {
      dxold = dx;
      GI_CHECK(df != 0.0, "zero division");
      dx = f / df;
      double before = rts;
      rts -= dx;
      if (rts == before) break;
    }
    if (x_test_ && x_test_(rts, dx, data_, x_tol_)) break;
    evaluate_(rts, data_, &f, &df);
    if (f_test_ && f_test_(rts, f, data_, func_tol_)) break;
    if (f < 0.0) xl = rts; else xh = rts;
  }
  if (root) *root = rts;
}
