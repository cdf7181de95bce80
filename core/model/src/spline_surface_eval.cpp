// Evaluation of B-spline and NURBS surfaces (kind 6): the entity's unit
// parameters are mapped onto the surface's parameter intervals, the basis
// functions and their derivatives are computed on the knot span, and a
// rational surface is divided through by its weight function.
#include <algorithm>

#include "kernel/giassert.h"
#include "model/spline_surface.h"
#include "model/surface_eval.h"
#include "model/vec3.h"

using namespace zor::model;

namespace {

constexpr const char* gi_assert_unit = "NURBSURF";
constexpr int kMaxDegree = 15;

// Knot span index of x for degree p and count n control points.
int find_span(const double* U, int p, int n, double x) {
  if (x >= U[n]) return n - 1;
  if (x <= U[p]) return p;
  int lo = p, hi = n;
  int mid = (lo + hi) / 2;
  while (x < U[mid] || x >= U[mid + 1]) {
    if (x < U[mid])
      hi = mid;
    else
      lo = mid;
    mid = (lo + hi) / 2;
  }
  return mid;
}

// Basis functions of the span and their derivatives up to the order (at
// most 2): ders[k][j] is the k-th derivative of N_{span - p + j}.
void basis_ders(const double* U, int span, int p, double x, int order, double ders[3][kMaxDegree + 1]) {
  double ndu[kMaxDegree + 1][kMaxDegree + 1], left[kMaxDegree + 1], right[kMaxDegree + 1];
  ndu[0][0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = x - U[span + 1 - j];
    right[j] = U[span + j] - x;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[j][r] != 0 ? ndu[r][j - 1] / ndu[j][r] : 0;
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int j = 0; j <= p; ++j) {
    ders[0][j] = ndu[j][p];
    ders[1][j] = ders[2][j] = 0;
  }
  const int n = std::min(order, p);
  double a[2][kMaxDegree + 1];
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1;
    for (int k = 1; k <= n; ++k) {
      double d = 0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        a[s2][0] = ndu[pk + 1][rk] != 0 ? a[s1][0] / ndu[pk + 1][rk] : 0;
        d = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        a[s2][j] = ndu[pk + 1][rk + j] != 0 ? (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j] : 0;
        d += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        a[s2][k] = ndu[pk + 1][r] != 0 ? -a[s1][k - 1] / ndu[pk + 1][r] : 0;
        d += a[s2][k] * ndu[r][pk];
      }
      ders[k][r] = d;
      std::swap(s1, s2);
    }
  }
  double factor = p;
  for (int k = 1; k <= n; ++k) {
    for (int j = 0; j <= p; ++j) ders[k][j] *= factor;
    factor *= (p - k);
  }
}

struct Homogeneous {
  Point3d a{0, 0, 0};
  double w = 0;
};

}  // namespace

extern "C" void surface_eval_nurbs(const SurfaceData* s, double u, double v, double* P, double* Su, double* Sv,
                                   double* Suu, double* Svv, double* Suv) {
  // The patch-grid evaluator starts afresh after a spline surface.
  surface_cache_clear_thread();
  const SplinePart& part = s->h.spline;
  P[0] = P[1] = P[2] = 0;
  if (!part.surface) {
    GI_FAIL("zero ptr");
    return;
  }
  const double *Uk = nullptr, *Vk = nullptr;
  int p = 0, nu = 0, q = 0, nv = 0;
  spline_surface_info(part.surface, &Uk, &p, &nu, &Vk, &q, &nv);
  if (p > kMaxDegree || q > kMaxDegree || nu <= p || nv <= q) {
    GI_FAIL("invalid argument | unsupported degree");
    return;
  }
  const double lu = part.u_interval[1] - part.u_interval[0], lv = part.v_interval[1] - part.v_interval[0];
  const double x = std::clamp(part.u_interval[0] + u * lu, Uk[p], Uk[nu]);
  const double y = std::clamp(part.v_interval[0] + v * lv, Vk[q], Vk[nv]);
  const int su = find_span(Uk, p, nu, x), sv = find_span(Vk, q, nv, y);
  const int order = Suu ? 2 : (Su ? 1 : 0);
  double Nu[3][kMaxDegree + 1], Nv[3][kMaxDegree + 1];
  basis_ders(Uk, su, p, x, order, Nu);
  basis_ders(Vk, sv, q, y, order, Nv);
  // Homogeneous sums A(k, l) and weight sums for derivative orders k in u
  // and l in v, k + l <= order.
  Homogeneous H[3][3];
  const bool rational = spline_surface_is_rational(part.surface);
  for (int i = 0; i <= p; ++i) {
    for (int j = 0; j <= q; ++j) {
      double pt[3], w = 1;
      spline_surface_point(part.surface, pt, su - p + i, sv - q + j);
      if (rational) spline_surface_weight(part.surface, &w, su - p + i, sv - q + j);
      const Point3d wp = w * P3(pt);
      for (int k = 0; k <= order; ++k) {
        for (int l = 0; k + l <= order; ++l) {
          const double f = Nu[k][i] * Nv[l][j];
          H[k][l].a += f * wp;
          H[k][l].w += f * w;
        }
      }
    }
  }
  const double w = H[0][0].w != 0 ? H[0][0].w : 1;
  const Point3d S = (1 / w) * H[0][0].a;
  put(P, S);
  if (order == 0) return;
  const Point3d S_u = (1 / w) * (H[1][0].a - H[1][0].w * S);
  const Point3d S_v = (1 / w) * (H[0][1].a - H[0][1].w * S);
  put(Su, lu * S_u);
  put(Sv, lv * S_v);
  if (order < 2) return;
  const Point3d S_uu = (1 / w) * (H[2][0].a - (2 * H[1][0].w) * S_u - H[2][0].w * S);
  const Point3d S_vv = (1 / w) * (H[0][2].a - (2 * H[0][1].w) * S_v - H[0][2].w * S);
  const Point3d S_uv = (1 / w) * (H[1][1].a - H[1][1].w * S - H[1][0].w * S_v - H[0][1].w * S_u);
  put(Suu, (lu * lu) * S_uu);
  put(Svv, (lv * lv) * S_vv);
  put(Suv, (lu * lv) * S_uv);
}
