/*
 * Stores a bicubic patch as a 4x4 net in one array, with i running along u and j along v, and
 * evaluates it as a tensor product. derivs() first sums the net along u into four points, then
 * sums these along v.
 */
#include "kernel/bezpatch.h"

#include <algorithm>
#include <new>

#include "kernel/bspl.h"

GI_IMPLEMENT_CLASS(giBeziePatch, giSurface)

giBeziePatch::giBeziePatch(const Vector3 points[16]) {
  for (int k = 0; k < 16; ++k) {
    GI_CHECK(!points[k].is_invalid(), "invalid vector");
    net[k] = points[k];
  }
}

giBeziePatch::~giBeziePatch() = default;

bool giBeziePatch::index_ok(int i, int j) const {
  bool ok = true;
  if (i < 0 || i > 3) {
    GI_FAIL("bad i");
    ok = false;
  }
  if (j < 0 || j > 3) {
    GI_FAIL("bad j");
    ok = false;
  }
  return ok;
}

// A reference has to name some point, so a bad index is reported and gives net[0]; writing through
// it changes that corner.
Vector3& giBeziePatch::point(int i, int j) { return index_ok(i, j) ? net[4 * i + j] : net[0]; }

void giBeziePatch::set_point(const Vector3& p, int i, int j) {
  const bool ok = index_ok(i, j);
  GI_CHECK(!p.is_invalid(), "bad point");
  if (ok) net[4 * i + j] = p;
}

// The caller owns the copy and must expect null when memory runs out.
giSurface* giBeziePatch::clone() const {
  auto* c = new (std::nothrow) giBeziePatch();
  if (c) std::copy(net, net + 16, c->net);
  return c;
}

void giBeziePatch::transform(const Xform3& x) {
  if (!is_valid()) GI_FAIL("invalid patch");
  for (Vector3& p : net)
    if (!p.is_invalid()) p = x.apply(p);
}

void giBeziePatch::derivs(Vector3 out[], int order, double u, double v) const {
  if (u < 0 || u > 1) GI_FAIL("bad u");
  if (v < 0 || v > 1) GI_FAIL("bad v");
  if (!out) {
    GI_FAIL("zero ptr");
    return;
  }
  if (order < 0) {
    GI_FAIL("negative order");
    return;
  }
  u = std::clamp(u, 0.0, 1.0);
  v = std::clamp(v, 0.0, 1.0);
  // A cubic has no nonzero derivative past the third, so the basis is asked for at most three and
  // higher orders are written as zeros.
  const int d = std::min(order, 3);
  double nu[4][4], nv[4][4];
  double* ru[4] = {nu[0], nu[1], nu[2], nu[3]};
  double* rv[4] = {nv[0], nv[1], nv[2], nv[3]};
  BsplBasis& basis = cubic_bezier_basis();
  basis.ders_basis_funs(3, u, d, ru);
  basis.ders_basis_funs(3, v, d, rv);
  double pts[16][3];
  for (int k = 0; k < 16; ++k) net[k].get(pts[k]);
  for (int a = 0; a <= order; ++a) {
    double C[4][3] = {};
    if (a <= d)
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
          for (int c = 0; c < 3; ++c) C[j][c] += nu[a][i] * pts[4 * i + j][c];
    for (int b = 0; b <= order - a; ++b) {
      double r[3] = {0, 0, 0};
      if (a <= d && b <= d)
        for (int j = 0; j < 4; ++j)
          for (int c = 0; c < 3; ++c) r[c] += nv[b][j] * C[j][c];
      // Entries are grouped by total order, then by the order in v: a = 1, b = 1 lands at 2 * 3 /
      // 2 + 1 = 4. out needs (order + 1) * (order + 2) / 2 places, six for order 2.
      out[(a + b) * (a + b + 1) / 2 + b] = Vector3(r);
    }
  }
}
