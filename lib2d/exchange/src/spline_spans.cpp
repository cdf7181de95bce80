/*
 * Cuts the used parameter range of a spline into cubic Bezier spans, one for each pair of
 * neighbouring nodes, and hands them in order to a callback.
 */
#include "lib2d/exchange/spline_spans.h"

#include <algorithm>
#include <cmath>

#include "lib2d/bezier_numerics.h"
#include "lib2d/detail.h"

namespace zor2d {

int ForEachSplineSpan(const SplineData2D& spline, void (*span)(const double xs[4], const double ys[4], void* user),
                      void* user) {
  const double s = std::min(spline.first_param, spline.last_param);
  const double e = std::max(spline.first_param, spline.last_param);
  const SplineNode2D* n = spline.nodes;
  int k = 0;
  // Passes over segments that end at or before the range start, but never beyond the last segment.
  while (n && n->next && k + 1 <= s && k + 1 < spline.node_count - 1) {
    n = n->next;
    ++k;
  }
  int pieces = 0;
  for (; n && n->next; n = n->next, ++k) {
    const SplineNode2D* m = n->next;
    // Clips the range to this segment: for 0.5 to 2, segment 0 gives 0.5 to 1 and segment 1 gives
    // 0 to 1.
    const double t0 = std::max(s - k, 0.0), t1 = std::min(e - k, 1.0);
    const double px[4] = {n->x, n->out_x, m->in_x, m->x}, py[4] = {n->y, n->out_y, m->in_y, m->y};
    double x0, y0, x1, y1, dx0, dy0, dx1, dy1;
    x0 = bezier_value_deriv(t0, px[0], px[1], px[2], px[3], &dx0);
    y0 = bezier_value_deriv(t0, py[0], py[1], py[2], py[3], &dy0);
    x1 = bezier_value_deriv(t1, px[0], px[1], px[2], px[3], &dx1);
    y1 = bezier_value_deriv(t1, py[0], py[1], py[2], py[3], &dy1);
    // A cubic's inner control points lie a third of the derivative from its ends, scaled by the
    // piece's length.
    const double d = (t1 - t0) / 3;
    const double xs[4] = {x0, x0 + dx0 * d, x1 - dx1 * d, x1};
    const double ys[4] = {y0, y0 + dy0 * d, y1 - dy1 * d, y1};
    span(xs, ys, user);
    ++pieces;
    if (k + 1 >= e) break;
  }
  return pieces;
}

}  // namespace zor2d
