#pragma once
// Root of a function of one variable inside a bracketing interval: Newton
// steps where they stay in the bracket and converge fast enough, bisection
// otherwise. The caller supplies the function with its derivative and the
// two convergence tests.

// Writes f(x) and f'(x).
using giNewtonEval = void (*)(double x, void* data, double* f, double* df);
// Nonzero when the last step dx is small enough.
using giNewtonXTest = int (*)(double x, double dx, void* data, double x_tol);
// Nonzero when the value f is small enough.
using giNewtonFTest = int (*)(double x, double f, void* data, double func_tol);

class giNewton {
 public:
  giNewton(giNewtonEval evaluate, void* data, double x_tol, double func_tol,
           giNewtonXTest x_test, giNewtonFTest f_test);

  // Writes the root found between x1 and x2 into *root. Without a sign
  // change the interval is reported and searched all the same.
  void solve(double x1, double x2, double* root) const;

 private:
  giNewtonEval evaluate_;
  giNewtonXTest x_test_;
  giNewtonFTest f_test_;
  void* data_;
  double x_tol_;
  double func_tol_;
};

// 1 when |value| < tol: the standard step test and value test.
int giNewtonAbsBelow(double x, double value, void* data, double tol);
