#pragma once
// Non-rational tensor-product B-spline surface. Control point (i, j) has i
// along u (0..n) and j along v (0..m); every array passed in or out lays
// the grid out by u rows: point (i, j) is element i·(m + 1) + j.
//
// Evaluation reads each span's polynomial, made the first time a point of
// that span is asked for and kept until a control point of the span
// changes: bulk evaluation (tessellation, meshes, drop-cutter grids) sums
// the basis once per span instead of once per point. Spans are made under
// a lock per object and read without it, so a surface shared between
// threads (the display and a command) gives correct points to all of
// them. Degrees above kMaxSpanDegree are summed from the basis at every
// point, under the lock, with work rows allocated once by the constructor.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/bspl.h"
#include "kernel/vector3.h"

class BsplSurface {
 public:
  BsplSurface(const double* points, const double* knots_u, int p, int count_u, const double* knots_v, int q,
              int count_v);
  virtual double weight(int i, int j) const;
  virtual void set_control_point(const Vector3& P, int i, int j);
  virtual void eval(double out[3], double u, double v);
  // Suu may be null: then only first derivatives are computed.
  virtual void derivs(double S[3], double Su[3], double Sv[3], double Suu[3], double Svv[3], double Suv[3],
                      double u, double v);
  virtual ~BsplSurface();
  BsplSurface(const BsplSurface&) = delete;
  BsplSurface& operator=(const BsplSurface&) = delete;

  // 1 when the bases and every array were made.
  int is_complete() const { return complete; }
  // The highest degree whose spans are kept as polynomials.
  static constexpr int kMaxSpanDegree = 7;

  int last_u() const { return n; }
  int last_v() const { return m; }
  int degree_u() const { return p; }
  int degree_v() const { return q; }
  const double* knots_u() const { return u_basis.knots(); }
  const double* knots_v() const { return v_basis.knots(); }
  const BsplBasis& basis_u() const { return u_basis; }
  const BsplBasis& basis_v() const { return v_basis; }
  // P(i, j) after the index check of BsplSurfaceGetPoint.
  Vector3& control_point(int i, int j);
  // Index check shared by the accessors (i in 0..n, j in 0..m).
  bool index_ok(int i, int j) const;

 protected:
  static constexpr const char* gi_assert_unit = "BSPLSURF";

  // Sums of the control values (xyz in a[0..2], the weight in a[3]) against
  // the basis derivatives: H[k][l] for k derivatives in u and l in v,
  // k + l <= d. With `rational` the weighted grid and the weights are
  // summed, else the plain grid with weight 1.
  void homogeneous_sums(double u, double v, int d, bool rational, double H[3][3][4]);
  // The same sums from the polynomial of the span holding (u, v); false
  // (nothing written) where the degrees or the span do not allow one.
  bool span_sums(double u, double v, int d, double H[3][3][4]);
  // The sums of whichever kind serves (u, v).
  void sums(double u, double v, int d, double H[3][3][4]);
  // Spans (su, sv) whose polynomial reads control point (i, j) are made
  // anew at their next use. Called under the lock.
  void forget_spans(int i, int j);

  int n = 0, p = 0, m = 0, q = 0;
  Vector3** grid = nullptr;
  BsplBasis u_basis;
  BsplBasis v_basis;
  double* u_rows[3] = {nullptr, nullptr, nullptr};
  double* v_rows[3] = {nullptr, nullptr, nullptr};
  // Set by NurbsSurface: the weights and the weighted grid. With them,
  // eval and derivs divide by the weight function.
  double** weights = nullptr;
  Vector3** weighted = nullptr;
  int complete = 0;
  std::mutex lock;

 private:
  struct SpanPolynomial;
  const SpanPolynomial* span_polynomial(int su, int sv);

  // One slot per span (u-span major, indices from p and q); a span made
  // once stays readable until the surface goes, even after a control
  // point change has replaced it, since another thread may still read it.
  std::unique_ptr<std::atomic<const SpanPolynomial*>[]> spans_;
  std::vector<std::unique_ptr<SpanPolynomial>> made_spans_;
  // The spans of the last point read, a hint for the next (any span of
  // the net is a valid guess).
  std::atomic<int> last_span_u_{0}, last_span_v_{0};
};

// ---- Free functions the model uses ----
BsplSurface* giMakeBsplSurface(const double* points, const double* knots_u, int p, int count_u,
                               const double* knots_v, int q, int count_v);
void giDeleteBsplSurface(BsplSurface* s);
// The object's own knot arrays (valid while it lives), degrees and counts.
void BsplSurfaceGetInfo(const BsplSurface* s, const double** knots_u, int* p, int* count_u, const double** knots_v,
                        int* q, int* count_v);
// 0 (reported) for an index outside the net; nothing is written then.
int BsplSurfaceGetPoint(BsplSurface* s, double out[3], int i, int j);
void BsplSurfaceSetPoint(BsplSurface* s, const double in[3], int i, int j);
