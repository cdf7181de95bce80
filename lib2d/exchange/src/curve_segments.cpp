/*
 * Writes Bezier curves and splines to a stdio stream as a run of lines and arcs that follow them
 * within the 2D tolerance. Both entry points reduce the curve to tables of control points and a
 * parameter range; the approximation then calls back for each piece, and the caller's
 * CurvePieceWriter puts it in the wanted format.
 */
#include "lib2d/exchange/curve_segments.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"

namespace zor2d {
namespace {

// Each piece starts where the one before ended.
struct Pieces {
  std::FILE* f;
  const CurvePieceWriter& w;
  double x, y;
  // Combined bitwise with each writer result, so success has to be reported as 1. One failure
  // holds to the end, though later pieces are still passed on.
  int ok = 1;
};

int Write(std::FILE* f, const double* xs, const double* ys, double t0, double t1, double x0, double y0,
          const CurvePieceWriter& w) {
  Pieces p{f, w, x0, y0};
  const LineArcSink sink{[](double x, double y, void* u) {
                           auto* p = static_cast<Pieces*>(u);
                           p->ok &= p->w.line(p->f, p->x, p->y, x, y);
                           p->x = x, p->y = y;
                         },
                         [](double xm, double ym, double xe, double ye, double, double, double, void* u) {
                           auto* p = static_cast<Pieces*>(u);
                           p->ok &= p->w.arc(p->f, p->x, p->y, xm, ym, xe, ye);
                           p->x = xe, p->y = ye;
                         },
                         &p};
  approximate_lines_arcs(xs, ys, t0, t1, get_Zor_epsilon_2d(), sink);
  return p.ok;
}

// The point of a control table at parameter t (span trunc(t)).
void TablePoint(const double* xs, const double* ys, int spans, double t, double* x, double* y) {
  // The end of the range belongs to the last span: with 2 spans, t = 2 gives k = 1 and u = 1, not
  // a third span.
  const int k = std::clamp(static_cast<int>(std::floor(t)), 0, std::max(spans - 1, 0));
  const double u = t - k;
  *x = bezier_value(u, xs[3 * k], xs[3 * k + 1], xs[3 * k + 2], xs[3 * k + 3]);
  *y = bezier_value(u, ys[3 * k], ys[3 * k + 1], ys[3 * k + 2], ys[3 * k + 3]);
}

}  // namespace

int WriteBezierPieces(std::FILE* f, const double xs[4], const double ys[4], const CurvePieceWriter& w) {
  return Write(f, xs, ys, 0, 1, xs[0], ys[0], w);
}

int WriteSplinePieces(std::FILE* f, const SplineData2D& spline, const CurvePieceWriter& w, double* ex,
                      double* ey) {
  const int n = spline.node_count;
  // A spline without a span counts as written, and ex and ey keep their values.
  if (n < 2 || !spline.nodes) return 1;
  // The n - 1 spans use 3(n - 1) + 1 entries, 7 of 9 for three nodes.
  std::vector<double> xs(3 * n), ys(3 * n);
  GetSplineBezierPoints(spline, xs.data(), ys.data(), 0);
  double x0, y0, x1, y1;
  // The spline may begin and end inside a span, so its end points are evaluated from the
  // parameters, not taken from the table.
  TablePoint(xs.data(), ys.data(), n - 1, spline.first_param, &x0, &y0);
  TablePoint(xs.data(), ys.data(), n - 1, spline.last_param, &x1, &y1);
  if (ex) *ex = x1;
  if (ey) *ey = y1;
  return Write(f, xs.data(), ys.data(), spline.first_param, spline.last_param, x0, y0, w);
}

}  // namespace zor2d
