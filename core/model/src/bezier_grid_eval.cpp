// Bezier patch grids: n x m control points (n = 3M + 1 rows along u,
// m = 3N + 1 points per row along v) make M x N bicubic patches; u runs over
// [0, M] and v over [0, N], the integer part selecting the patch.
#include <cmath>

#include "model/curve_eval.h"
#include "model/surface_eval.h"

using namespace zor::model;

namespace {

// Cubic Bernstein values and their first and second derivatives at x.
void bernstein(double x, double b[3][4]) {
  const double y = 1 - x;
  b[0][0] = y * y * y;
  b[0][1] = 3 * y * y * x;
  b[0][2] = 3 * y * x * x;
  b[0][3] = x * x * x;
  b[1][0] = -3 * y * y;
  b[1][1] = 3 * y * y - 6 * x * y;
  b[1][2] = 6 * x * y - 3 * x * x;
  b[1][3] = 3 * x * x;
  b[2][0] = 6 * y;
  b[2][1] = 18 * x - 12;
  b[2][2] = 6 - 18 * x;
  b[2][3] = 6 * x;
}

}  // namespace

extern "C" void surface_eval_bezier_grid(const SurfaceData* s, double u, double v, double* P, double* Su,
                                         double* Sv, double* Suu, double* Svv, double* Suv) {
  const BezierGridPart& g = s->h.bezier;
  const int M = (g.n - 1) / 3, N = (g.m - 1) / 3;
  if (M < 1 || N < 1 || !g.points) {
    put(P, g.points && g.n > 0 && g.m > 0 ? g.points[0] : Point3d{0, 0, 0});
    return;
  }
  double fu = 0, fv = 0;
  const int iu = curve_param_split(u, M, &fu) - 1, iv = curve_param_split(v, N, &fv) - 1;
  double bu[3][4], bv[3][4];
  bernstein(fu, bu);
  bernstein(fv, bv);
  // Each row of the patch is summed once per v order and shared by the u
  // orders that need it (the sums are those of the plain formula, term for
  // term).
  const int v_orders = Suu ? 3 : (Su ? 2 : 1);
  Point3d r[3][3] = {};  // r[du][dv]
  for (int a = 0; a < 4; ++a) {
    const Point3d* p = g.points + (3 * iu + a) * g.m + 3 * iv;
    for (int dv = 0; dv < v_orders; ++dv) {
      Point3d row{0, 0, 0};
      for (int b = 0; b < 4; ++b) row += bv[dv][b] * p[b];
      // The u orders this row feeds: 0 always; 1 for dv <= 1; 2 for dv = 0.
      const int du_last = v_orders - 1 - dv;
      for (int du = 0; du <= du_last; ++du) r[du][dv] += bu[du][a] * row;
    }
  }
  put(P, r[0][0]);
  if (Su) {
    put(Su, r[1][0]);
    put(Sv, r[0][1]);
  }
  if (Suu) {
    put(Suu, r[2][0]);
    put(Svv, r[0][2]);
    put(Suv, r[1][1]);
  }
}
