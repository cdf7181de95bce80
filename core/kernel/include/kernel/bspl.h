#pragma once
// One knot vector with its degree, and the B-spline basis functions over it:
// span search, the non-zero basis functions at a parameter, their
// derivatives, and the knots that bound a parameter. The work rows are
// allocated once and reused by every evaluation, so one basis must not be
// evaluated from two threads at once.
class BsplBasis {
 public:
  // Copies m knots; degree p at least 1 and m at least 2p + 2.
  BsplBasis(const double* knots, int p, int m);
  ~BsplBasis();
  BsplBasis(const BsplBasis&) = delete;
  BsplBasis& operator=(const BsplBasis&) = delete;

  int is_valid() const { return the_knots != nullptr; }
  const double* knots() const;
  int last_index() const { return n; }  // last control point index
  int degree() const { return p; }
  double first() const { return the_knots ? the_knots[0] : 0.0; }
  double last() const { return the_knots ? the_knots[n + 1] : 0.0; }

  // Span i with knots[i] <= u < knots[i + 1], clamped into [p, n] so that
  // u outside the range (reported) still yields a usable span.
  int find_span(double u) const;
  // N[0..p]: the basis functions i - p .. i at u.
  void basis_funs(int i, double u, double* N);
  // D[d][j], d = 0..k: the d-th derivatives of the basis functions at u.
  void ders_basis_funs(int i, double u, int k, double** D);
  // Largest knot strictly below u (u itself at the first knot).
  double prev_knot(double u) const;
  // End of the span that holds u (the last knot at the end of the range).
  double next_knot(double u) const;

 private:
  void release();
  // The triangle of basis values (above the diagonal) and knot differences
  // (below it) at u in span i.
  void fill_table(int i, double u, const char* zero_text);

  double* the_knots = nullptr;
  int n = 0;
  int p = 0;
  double* left = nullptr;
  double* right = nullptr;
  double* a0 = nullptr;
  double* a1 = nullptr;
  double** table = nullptr;
};

// Degree 3 over the knots 0 0 0 0 1 1 1 1, whose four basis functions on
// [0, 1] are the cubic Bernstein polynomials. One per thread, as a basis
// reuses its work rows.
BsplBasis& cubic_bezier_basis();
