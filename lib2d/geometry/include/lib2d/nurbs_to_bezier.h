#pragma once
// Rational B-spline curves (knots, control points, weights, order) turned
// into chains of cubic Bezier spans within a tolerance, knot span by knot
// span, for the drawing importers. B-spline functions and their
// derivatives are evaluated by de Boor's algorithm.
#include <vector>

// The curve to convert; one process-wide instance that the caller fills.
struct NurbsCurveInput {
  std::vector<double> knots;     // count + order values, non-decreasing
  std::vector<double> weights;   // count values
  std::vector<double> x, y, z;   // control points (not multiplied by the weights)
  int order = 0;                 // degree + 1, at most kMaxNurbsOrder
  int count = 0;
  double u0 = 0, u1 = 0;         // the parameter range to convert
  // Kept between calls: where the last knot search ended and whether a
  // parameter on a knot belongs to the interval on its right (1) or left.
  int lastInterval = 0;
  int rightSide = 1;
};

inline constexpr int kMaxNurbsOrder = 20;

NurbsCurveInput& nurbs_curve_input();

// Converts the input's curve over [u0, u1] (clamped to the knots) into
// malloc'ed x, y, z tables of 1 + 3m values for m spans (the caller frees
// them) and returns 1 + 3m; 0 when the curve cannot be evaluated (a weight
// sum of 0, an order above kMaxNurbsOrder or inconsistent array sizes),
// -1 when memory runs out; no tables then.
int nurbs_to_bezier(double** x, double** y, double** z, double tolerance);

// Value of the j-th derivative at x of the B-spline function with the n
// coefficients of order k over the knots t (n + k values); 0 when j >= k,
// k is above kMaxNurbsOrder or x lies outside the knots.
double bspline_value(const double* t, const double* coefficients, int n, int k, double x, int j);

// The knot interval of x among `count` knots, by the input's side mode:
// 0 with t[index] and t[index + 1] bounding x; 1 when x lies at or beyond
// the last knot (index count - 1); -1 before the first (index 0).
int knot_interval(const double* t, int count, double x, int* index);
