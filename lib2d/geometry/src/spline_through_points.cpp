// Control points of a smooth spline through its nodes: each node's handles
// follow the tangent of the parabola through it and its neighbours, a third
// of the neighbouring chord long.
#include <cmath>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"
#include "lib2d/settings2d.h"

namespace {

// Derivative at s of the parabola through (s0, v0), (0, v1), (s2, v2).
double parabola_slope(double s, double s0, double v0, double v1, double s2, double v2) {
  if (s0 == 0) return (v2 - v1) / s2;
  const double m1 = (v1 - v0) / (0 - s0);
  if (s2 == 0) return m1;
  const double m2 = (v2 - v1) / s2;
  return m1 + (m2 - m1) * (2 * s - s0) / (s2 - s0);
}

}  // namespace

void parabola_tangent_vectors(int mode, double x0, double x1, double x2, double y0, double y1,
                              double y2, double* in_x, double* in_y, double* out_x, double* out_y) {
  const double l0 = Hypot2D(x1 - x0, y1 - y0), l2 = Hypot2D(x2 - x1, y2 - y1);
  const double s0 = -l0, s2 = l2;
  const double s = mode == -1 ? s0 : mode == 0 ? 0.0 : s2;
  const double dx = parabola_slope(s, s0, x0, x1, s2, x2);
  const double dy = parabola_slope(s, s0, y0, y1, s2, y2);
  *in_x = l0 * dx, *in_y = l0 * dy;
  *out_x = l2 * dx, *out_y = l2 * dy;
}

SplineData2D* spline_through_points(SplineData2D* spline, double start_angle, int start_flag,
                                    double end_angle, int end_flag) {
  std::vector<SplineNode2D*> p;
  for (SplineNode2D* n = spline->nodes; n; n = n->next) p.push_back(n);
  const int count = static_cast<int>(p.size());
  if (count < 3) return spline;
  const int last = count - 1;
  double ix, iy, ox, oy;

  if (start_flag) {
    const double l = Hypot2D(p[1]->x - p[0]->x, p[1]->y - p[0]->y);
    p[0]->out_x = p[0]->x + l * std::cos(start_angle) / 3;
    p[0]->out_y = p[0]->y + l * std::sin(start_angle) / 3;
  } else {
    parabola_tangent_vectors(-1, p[0]->x, p[1]->x, p[2]->x, p[0]->y, p[1]->y, p[2]->y, &ix, &iy, &ox, &oy);
    p[0]->out_x = p[0]->x + ix / 3;
    p[0]->out_y = p[0]->y + iy / 3;
  }
  for (int i = 1; i < last; ++i) {
    parabola_tangent_vectors(0, p[i - 1]->x, p[i]->x, p[i + 1]->x, p[i - 1]->y, p[i]->y, p[i + 1]->y,
                             &ix, &iy, &ox, &oy);
    p[i]->in_x = p[i]->x - ix / 3, p[i]->in_y = p[i]->y - iy / 3;
    p[i]->out_x = p[i]->x + ox / 3, p[i]->out_y = p[i]->y + oy / 3;
  }
  if (end_flag) {
    const double l = Hypot2D(p[last]->x - p[last - 1]->x, p[last]->y - p[last - 1]->y);
    p[last]->in_x = p[last]->x - l * std::cos(end_angle) / 3;
    p[last]->in_y = p[last]->y - l * std::sin(end_angle) / 3;
  } else {
    parabola_tangent_vectors(1, p[last - 2]->x, p[last - 1]->x, p[last]->x, p[last - 2]->y,
                             p[last - 1]->y, p[last]->y, &ix, &iy, &ox, &oy);
    p[last]->in_x = p[last]->x - ox / 3;
    p[last]->in_y = p[last]->y - oy / 3;
  }
  // A closed spline gets one tangent at its closing node, seen from both
  // sides, unless an end direction was given.
  if (Hypot2D(p[last]->x - p[0]->x, p[last]->y - p[0]->y) < get_Zor_epsilon_2d()) {
    parabola_tangent_vectors(0, p[1]->x, p[0]->x, p[last - 1]->x, p[1]->y, p[0]->y, p[last - 1]->y,
                             &ix, &iy, &ox, &oy);
    if (!start_flag) p[0]->out_x = p[0]->x - ix / 3, p[0]->out_y = p[0]->y - iy / 3;
    if (!end_flag) p[last]->in_x = p[last]->x + ox / 3, p[last]->in_y = p[last]->y + oy / 3;
  }
  spline->node_count = count;
  spline->first_param = 0.0;
  spline->last_param = count - 1;
  return spline;
}
