// An arc through three points as Bezier spline nodes, one segment per 30
// degrees of sweep.
#include <cmath>

#include "lib2d/bezier_nodes.h"
#include "lib2d/detail.h"
#include "lib2d/geometry2d.h"

namespace {
// Builds the spline nodes of a circular arc through three points, where the second point decides
// which way round the arc goes. The centre comes from dug, or directly from the first two points
// when start and end coincide; collinear points become one straight segment. The nodes live in the
// caller's array and are linked there, so the array must outlive the spline data and have room for
// 13.
constexpr double kEps = 1.1920929e-7;
constexpr double kPi = 3.14159265358979323846;

void link_nodes(SplineData2D* out, SplineNode2D* nodes, int count) {
  for (int i = 0; i < count; ++i) nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
  out->first_param = 0.0;
  out->last_param = count - 1;
  out->node_count = count;
  out->nodes = &nodes[0];
}
}  // namespace

void arc_to_bezier(double x1, double y1, double x2, double y2, double x3, double y3,
                   SplineData2D* out, SplineNode2D* nodes) {
  double cx, cy, r;
  // Equal ends mean a full circle, and the second point is taken as diametrically opposite.
  if (x1 == x3 && y1 == y3) {
    cx = (x1 + x2) / 2;
    cy = (y1 + y2) / 2;
    r = Hypot2D(x2 - x1, y2 - y1) / 2;
  } else {
    int direction = 0, collinear = 0;
    dug(x1, y1, x2, y2, x3, y3, &cx, &cy, &r, &direction, &collinear);
    if (collinear) {
      nodes[0] = SplineNode2D{};
      nodes[1] = SplineNode2D{};
      nodes[0].x = x1, nodes[0].y = y1;
      nodes[0].out_x = 0.7 * x1 + 0.3 * x3, nodes[0].out_y = 0.7 * y1 + 0.3 * y3;
      nodes[1].x = x3, nodes[1].y = y3;
      nodes[1].in_x = 0.3 * x1 + 0.7 * x3, nodes[1].in_y = 0.3 * y1 + 0.7 * y3;
      link_nodes(out, nodes, 2);
      return;
    }
  }

  double a0 = std::atan2(y1 - cy, x1 - cx);
  double am = std::atan2(y2 - cy, x2 - cx);
  double a1 = std::atan2(y3 - cy, x3 - cx);
  // Gives a full circle a sweep of one counter-clockwise turn instead of zero.
  if (std::fabs(a0 - a1) < kEps) {
    a1 = a0 + 2 * kPi;
    am = a0 + kPi;
  }
  // Sweep from a0 to a1 in the direction that passes am.
  if ((a1 < am && a0 < a1) || (am < a0 && a0 < a1))
    a0 += 2 * kPi;
  else if ((am < a1 && a1 < a0) || (a0 < am && a1 < a0))
    a1 += 2 * kPi;
  const double sweep = a1 - a0;
  const double dir = sweep < 0 ? -1.0 : 1.0;

  // The 0.01 keeps exact multiples of 30 degrees from gaining a segment: 90 degrees gives 1 +
  // int(2.98) = 3.
  int n = 1 + static_cast<int>((std::fabs(sweep) - 0.01) * 6 / kPi);
  if (n > 12) n = 12;
  if (n < 1) n = 1;
  const double theta = sweep / n;
  const double st = std::sin(theta);
  // Length of the control arms; for 30 degrees it is about 0.1755 r.
  const double k = r * (std::sqrt(6 * (1 - std::cos(theta)) + st * st) - std::fabs(st)) / 3;

  for (int i = 0; i <= n; ++i) {
    const double a = a0 + i * theta;
    SplineNode2D& node = nodes[i];
    node = SplineNode2D{};
    // The ends take the given coordinates, not recomputed ones, so that they meet their neighbours
    // exactly.
    if (i == 0) {
      node.x = x1, node.y = y1;
    } else if (i == n) {
      node.x = x3, node.y = y3;
    } else {
      node.x = cx + r * std::cos(a);
      node.y = cy + r * std::sin(a);
    }
    const double tx = -std::sin(a) * k * dir, ty = std::cos(a) * k * dir;
    if (i < n) node.out_x = node.x + tx, node.out_y = node.y + ty;
    if (i > 0) node.in_x = node.x - tx, node.in_y = node.y - ty;
  }
  link_nodes(out, nodes, n + 1);
}
