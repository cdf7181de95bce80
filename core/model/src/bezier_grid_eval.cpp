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

// The sums over the 16 control points of a patch (rows `stride` apart) for
// the derivative orders up to Orders - 1 in all: each row is summed once
// per v order and shared by the u orders that need it (term for term the
// sums of the plain formula). r[du][dv].
template <int Orders>
void patch_sums(const Point3d* rows, int stride, const double bu[3][4], const double bv[3][4], Point3d r[3][3]) {
  for (int a = 0; a < 4; ++a) {
    const Point3d* p = rows + a * stride;
    for (int dv = 0; dv < Orders; ++dv) {
      Point3d row{0, 0, 0};
      for (int b = 0; b < 4; ++b) row += bv[dv][b] * p[b];
      for (int du = 0; du < Orders - dv; ++du) r[du][dv] += bu[du][a] * row;
    }
  }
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
  Point3d r[3][3] = {};  // r[du][dv]
  const Point3d* rows = g.points + 3 * iu * g.m + 3 * iv;
  if (Suu)
    patch_sums<3>(rows, g.m, bu, bv, r);
  else if (Su)
    patch_sums<2>(rows, g.m, bu, bv, r);
  else
    patch_sums<1>(rows, g.m, bu, bv, r);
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
