// The blended (Coons) surface of one cell of a curve net, both directions
// measured in relative arc length along the cell's boundary pieces, and
// its derivatives at the pieces' joints.
#include <cmath>

#include "kernel/giassert.h"
#include "kernel/net_surf_builder.h"

namespace {
// Named by the checks below, which only read its value: clang counts that
// as no use.
[[maybe_unused]] constexpr const char* gi_assert_unit = "BEZ_SURF";

Vector3 mul(const Vector3& v, double k) {
  Vector3 r = v;
  r *= k;
  return r;
}

// The share of the curve's length lying before t, where t counts in segments. A curve without
// length gives 0 instead of a division by zero.
double rel(const giCompBez& c, double t, double tol) {
  double L = c.length(tol);
  return L > 0.0 ? c.arc_length(0.0, t, tol) / L : 0.0;
}

// The relative length of the segment at joint k: the first segment at 0,
// otherwise the one before the joint.
double segment_share(const giCompBez& c, int k, double tol) {
  // Segments of length 2, 3 and 5 give 0.2 at joints 0 and 1, 0.3 at joint 2 and 0.5 at joint 3.
  double L = c.length(tol);
  if (L <= 0.0) return 0.0;
  if (k == 0) return (c.arc_length(0.0, 1.0, tol) - c.arc_length(0.0, 0.0, tol)) / L;
  return (c.arc_length(0.0, k, tol) - c.arc_length(0.0, k - 1, tol)) / L;
}

Vector3 unit_or_zero(Vector3 v) {
  if (v.length() > 0.0) v.normalize();
  return v;
}

// The unit tangent of C at joint t of its n segments: at the piece's ends
// averaged with the neighbouring piece's (before at t = 0, after at t = n),
// at an inner joint with the segment before it.
Vector3 joint_tangent(const giCompBez& C, int t, int n, const giCompBez* before, const giCompBez* after) {
  const Vector3 a = C.deriv1(t);
  Vector3 b;
  if (t == 0 && before) {
    b = before->deriv1(before->num_segs());
  } else if (t == n && after) {
    b = after->deriv1(0);
  } else if (t > 0 && t < n) {
    // A hair before the joint the derivative still belongs to the previous segment.
    b = C.deriv1(t - 0.000001);
  }
  // The average is taken before normalising, so the longer derivative weighs more: (2, 0, 0) and
  // (0, 1, 0) give the direction of (1, 0.5, 0). Without a neighbour b is still invalid and a
  // stands alone.
  return unit_or_zero(b.is_invalid() ? a : mul(a + b, 0.5));
}

}  // namespace

bool giNetSurfBuilder::check_cell(int i, int j, double x0, double x1, double y0, double y1) const {
  GI_CHECK(0 <= i && i < nx - 1, "invalid argument | invalid i");
  GI_CHECK(0 <= j && j < ny - 1, "invalid argument | invalid j");
  // nsx() and nsy() below take j and i, so bad ones must be refused first. Parameters out of range
  // are reported, but the result is still true.
  if (i < 0 || i >= nx - 1 || j < 0 || j >= ny - 1) return false;
  const double ex = nsx(j), ey = nsy(i);
  GI_CHECK(0.0 <= x0 && x0 <= ex && 0.0 <= x1 && x1 <= ex, "invalid argument | invalid k");
  GI_CHECK(0.0 <= y0 && y0 <= ey && 0.0 <= y1 && y1 <= ey, "invalid argument | invalid l");
  return true;
}

// Adds the blend between the two Y pieces to the blend between the two X pieces, then takes off
// the blend of the four corners, which is contained in both. At l = 0 this leaves the point on X0,
// provided the pieces meet at the corners.
Vector3 giNetSurfBuilder::cell_node(int i, int j, int k, int l) const {
  if (!check_cell(i, j, k, k, l, l)) return Vector3();
  const giCompBez &X0 = *x_pieces[j][i], &X1 = *x_pieces[j][i + 1];
  const giCompBez &Y0 = *y_pieces[i][j], &Y1 = *y_pieces[i][j + 1];
  const Vector3 P00 = X0.value(0), Q01 = Y1.value(0), Q10 = Y0.value(nsy(i)), Q11 = X1.value(nsx(j));
  double A0 = rel(X0, k, tol), A1 = rel(X1, k, tol), B0 = rel(Y0, l, tol), B1 = rel(Y1, l, tol);
  // s comes first and t builds on it: A0 = 0.4, A1 = 0.6, B0 = 0.5 and B1 = 0.7 give s = 0.5 and t
  // = 0.6.
  double s = (1 - B0) * A0 + B0 * A1;
  double t = (1 - s) * B0 + s * B1;
  Vector3 r = mul(Y0.value(l), 1 - s) + mul(Y1.value(l), s) + mul(X0.value(k), 1 - t) + mul(X1.value(k), t);
  return r - (mul(P00, (1 - A0) * (1 - B0)) + mul(Q10, (1 - A1) * B0) + mul(Q01, A0 * (1 - B1)) +
              mul(Q11, A1 * B1));
}

// Works like cell_node(), but with a separate parameter on each of the four boundary pieces.
Vector3 giNetSurfBuilder::cell_point(int i, int j, double tx0, double tx1, double ty0, double ty1) const {
  if (!check_cell(i, j, tx0, tx1, ty0, ty1)) return Vector3();
  const giCompBez &X0 = *x_pieces[j][i], &X1 = *x_pieces[j][i + 1];
  const giCompBez &Y0 = *y_pieces[i][j], &Y1 = *y_pieces[i][j + 1];
  const Vector3 P00 = X0.value(0), Q01 = Y1.value(0), Q10 = Y0.value(nsy(i)), Q11 = X1.value(nsx(j));
  double a0 = rel(X0, tx0, tol), a1 = rel(X1, tx1, tol), b0 = rel(Y0, ty0, tol), b1 = rel(Y1, ty1, tol);
  // Here t comes first and s builds on it, the reverse of cell_node(). The shares 0.4, 0.6, 0.5
  // and 0.7 now give t = 0.58 and s = 0.516, so the two methods can differ at the same place.
  double t = (1 - a0) * b0 + a0 * b1;
  double s = (1 - t) * a0 + t * a1;
  Vector3 r =
      mul(X0.value(tx0), 1 - t) + mul(X1.value(tx1), t) + mul(Y0.value(ty0), 1 - s) + mul(Y1.value(ty1), s);
  return r - (mul(P00, (1 - a0) * (1 - b0)) + mul(Q10, (1 - a1) * b0) + mul(Q01, a0 * (1 - b1)) +
              mul(Q11, a1 * b1));
}

// Differentiates the formula of cell_node() by A0, the length share along X0, and not by the
// segment parameter k.
Vector3 giNetSurfBuilder::cell_deriv_x(int i, int j, int k, int l) const {
  if (!check_cell(i, j, k, k, l, l)) return Vector3();
  const giCompBez &X0 = *x_pieces[j][i], &X1 = *x_pieces[j][i + 1];
  const giCompBez &Y0 = *y_pieces[i][j], &Y1 = *y_pieces[i][j + 1];
  const Vector3 P00 = X0.value(0), Q01 = Y1.value(0), Q10 = Y0.value(nsy(i)), Q11 = X1.value(nsx(j));
  double A0 = rel(X0, k, tol), A1 = rel(X1, k, tol), B0 = rel(Y0, l, tol), B1 = rel(Y1, l, tol);
  double s = (1 - B0) * A0 + B0 * A1;
  double t = (1 - s) * B0 + s * B1;
  double v0 = segment_share(X0, k, tol), v1 = segment_share(X1, k, tol);
  GI_CHECK(v0 != 0.0, "zero division");
  // How fast A1 grows with A0: segment shares of 0.2 and 0.3 give 1.5.
  double rA = v1 / v0;
  GI_CHECK(rA > 0.0, "defect");
  // The derivatives of s and t by A0. With rA = 1.5, B0 = 0.5 and B1 = 0.7, g is 1.25 and h is
  // 0.25.
  double g = (1 - B0) + rA * B0, h = (B1 - B0) * g;
  Vector3 D = mul(Y1.value(l) - Y0.value(l), g) + mul(X1.value(k) - X0.value(k), h) -
              (mul(P00, -(1 - B0)) + mul(Q10, -rA * B0) + mul(Q01, 1 - B1) + mul(Q11, rA * B1));
  // The neighbours are the same curve's pieces in the intervals before and after; the net's first
  // and last interval lack one, closed or not.
  auto tangent = [&](const giCompBez& C, int curve) {
    return joint_tangent(C, k, nsx(j), j > 0 ? x_pieces[j - 1][curve].get() : nullptr,
                         j < ny - 2 ? x_pieces[j + 1][curve].get() : nullptr);
  };
  // A unit tangent times the piece's length is the derivative by length share.
  return D + mul(tangent(X0, i), (1 - t) * X0.length(tol)) + mul(tangent(X1, i + 1), t * X1.length(tol));
}

Vector3 giNetSurfBuilder::cell_deriv_y(int i, int j, int k, int l) const {
  if (!check_cell(i, j, k, k, l, l)) return Vector3();
  const giCompBez &X0 = *x_pieces[j][i], &X1 = *x_pieces[j][i + 1];
  const giCompBez &Y0 = *y_pieces[i][j], &Y1 = *y_pieces[i][j + 1];
  const Vector3 P00 = X0.value(0), Q01 = Y1.value(0), Q10 = Y0.value(nsy(i)), Q11 = X1.value(nsx(j));
  double A0 = rel(X0, k, tol), A1 = rel(X1, k, tol), B0 = rel(Y0, l, tol), B1 = rel(Y1, l, tol);
  double s = (1 - B0) * A0 + B0 * A1;
  double v0 = segment_share(Y0, l, tol), v1 = segment_share(Y1, l, tol);
  GI_CHECK(v0 != 0.0, "zero division");
  double rB = v1 / v0;
  GI_CHECK(rB > 0.0, "defect");
  // The derivatives of s and t by B0. t contains s, B0 and B1, hence the three parts of gt: A0 =
  // 0.4, A1 = 0.6, B1 - B0 = 0.2, s = 0.5 and rB = 1.5 give gs = 0.2 and gt = 0.04 + 1 + 0.25 =
  // 1.29.
  double gs = A1 - A0, gt = (A1 - A0) * (B1 - B0) + 1 + s * (rB - 1);
  Vector3 D = mul(Y1.value(l) - Y0.value(l), gs) + mul(X1.value(k) - X0.value(k), gt) -
              (mul(P00, -(1 - A0)) + mul(Q10, 1 - A1) + mul(Q01, -rB * A0) + mul(Q11, rB * A1));
  auto tangent = [&](const giCompBez& C, int curve) {
    return joint_tangent(C, l, nsy(i), i > 0 ? y_pieces[i - 1][curve].get() : nullptr,
                         i < nx - 2 ? y_pieces[i + 1][curve].get() : nullptr);
  };
  return D + mul(tangent(Y0, j), (1 - s) * Y0.length(tol)) + mul(tangent(Y1, j + 1), s * Y1.length(tol));
}

// On the edge between two cells the derivatives from both sides are averaged, so that either cell
// gives the same direction there. With closed_y the first and last interval count as neighbours.
Vector3 giNetSurfBuilder::iso_dir_x(int i, int j, int k, int l) const {
  Vector3 D = cell_deriv_x(i, j, k, l);
  // cell_deriv_x() has already refused a bad j, but nsx(j) below would still use it.
  if (j < 0 || j >= ny - 1) return D;
  Vector3 D2;
  if (k == nsx(j)) {
    if (j < ny - 2)
      D2 = cell_deriv_x(i, j + 1, 0, l);
    else if (closed_y)
      D2 = cell_deriv_x(i, 0, 0, l);
  } else if (k == 0) {
    if (j > 0)
      D2 = cell_deriv_x(i, j - 1, nsx(j - 1), l);
    else if (closed_y)
      D2 = cell_deriv_x(i, ny - 2, nsx(ny - 2), l);
  }
  return D2.is_invalid() || D.is_invalid() ? D : mul(D + D2, 0.5);
}

// The counterpart of iso_dir_x(): i and l take the places of j and k, and closed_x joins the last
// interval to the first.
Vector3 giNetSurfBuilder::iso_dir_y(int i, int j, int k, int l) const {
  Vector3 D = cell_deriv_y(i, j, k, l);
  if (i < 0 || i >= nx - 1) return D;
  Vector3 D2;
  if (l == nsy(i)) {
    if (i < nx - 2)
      D2 = cell_deriv_y(i + 1, j, k, 0);
    else if (closed_x)
      D2 = cell_deriv_y(0, j, k, 0);
  } else if (l == 0) {
    if (i > 0)
      D2 = cell_deriv_y(i - 1, j, k, nsy(i - 1));
    else if (closed_x)
      D2 = cell_deriv_y(nx - 2, j, k, nsy(nx - 2));
  }
  // D2 is still invalid at an inner joint and at an open border, and D is then returned alone.
  return D2.is_invalid() || D.is_invalid() ? D : mul(D + D2, 0.5);
}
