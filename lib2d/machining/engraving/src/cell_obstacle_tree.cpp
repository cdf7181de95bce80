// The nearest-first search of the cells' obstacles: a box tree over the
// segments of every contour, split at the median of the longer side.
#include "cell_obstacle_tree.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zor2d {

namespace {

// Items per leaf: a few, so that a leaf's box stays close to its segments.
constexpr int kLeafItems = 2;

// Fills node `slot` with the items [first, first + count).
void BuildNode(CellObstacleTree* t, int slot, int first, int count) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (int i = first; i < first + count; ++i) {
    const CellObstacleTree::Item& it = t->items[i];
    x0 = std::fmin(x0, it.xmin), x1 = std::fmax(x1, it.xmax);
    y0 = std::fmin(y0, it.ymin), y1 = std::fmax(y1, it.ymax);
  }
  if (count <= kLeafItems) {
    t->nodes[slot] = {x0, x1, y0, y1, first, count, 0};
    return;
  }
  const bool alongX = x1 - x0 >= y1 - y0;
  auto key = [alongX](const CellObstacleTree::Item& it) { return alongX ? it.xmin + it.xmax : it.ymin + it.ymax; };
  const int half = count / 2;
  std::nth_element(t->items.begin() + first, t->items.begin() + first + half, t->items.begin() + first + count,
                   [&](const CellObstacleTree::Item& a, const CellObstacleTree::Item& b) { return key(a) < key(b); });
  const int left = static_cast<int>(t->nodes.size());
  t->nodes.resize(t->nodes.size() + 2);
  t->nodes[slot] = {x0, x1, y0, y1, first, 0, left};
  BuildNode(t, left, first, half);
  BuildNode(t, left + 1, first + half, count - half);
}

}  // namespace

double PointBoxDistance2(double px, double py, double xmin, double xmax, double ymin, double ymax) {
  const double dx = std::fmax(0.0, std::fmax(xmin - px, px - xmax));
  const double dy = std::fmax(0.0, std::fmax(ymin - py, py - ymax));
  return dx * dx + dy * dy;
}

double PointSegmentDistance2(double px, double py, double ax, double ay, double bx, double by) {
  const double ex = bx - ax, ey = by - ay, l2 = ex * ex + ey * ey;
  const double t = l2 > 0 ? std::clamp(((px - ax) * ex + (py - ay) * ey) / l2, 0.0, 1.0) : 0.0;
  const double dx = px - ax - t * ex, dy = py - ay - t * ey;
  return dx * dx + dy * dy;
}

double SegmentBoxDistance2(double ax, double ay, double bx, double by, double xmin, double xmax, double ymin,
                           double ymax) {
  // Crossing the box (Liang-Barsky clipping): no distance.
  double t0 = 0, t1 = 1;
  const double dx = bx - ax, dy = by - ay;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {ax - xmin, xmax - ax, ay - ymin, ymax - ay};
  bool crosses = true;
  for (int i = 0; i < 4 && crosses; ++i) {
    if (p[i] == 0) {
      crosses = q[i] >= 0;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::fmax(t0, r);
    else
      t1 = std::fmin(t1, r);
    crosses = t0 <= t1;
  }
  if (crosses) return 0;
  // Apart, a segment and a box are nearest at an end of the segment or at
  // a corner of the box.
  double d = std::fmin(PointBoxDistance2(ax, ay, xmin, xmax, ymin, ymax), PointBoxDistance2(bx, by, xmin, xmax, ymin, ymax));
  d = std::fmin(d, PointSegmentDistance2(xmin, ymin, ax, ay, bx, by));
  d = std::fmin(d, PointSegmentDistance2(xmax, ymin, ax, ay, bx, by));
  d = std::fmin(d, PointSegmentDistance2(xmax, ymax, ax, ay, bx, by));
  return std::fmin(d, PointSegmentDistance2(xmin, ymax, ax, ay, bx, by));
}

double SegmentSegmentDistance2(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
  const double ex = bx - ax, ey = by - ay, fx = dx - cx, fy = dy - cy;
  const double d1 = ex * (cy - ay) - ey * (cx - ax), d2 = ex * (dy - ay) - ey * (dx - ax);
  const double d3 = fx * (ay - cy) - fy * (ax - cx), d4 = fx * (by - cy) - fy * (bx - cx);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
  return std::fmin(std::fmin(PointSegmentDistance2(ax, ay, cx, cy, dx, dy), PointSegmentDistance2(bx, by, cx, cy, dx, dy)),
                   std::fmin(PointSegmentDistance2(cx, cy, ax, ay, bx, by), PointSegmentDistance2(dx, dy, ax, ay, bx, by)));
}

void BuildCellObstacleTree(CellObstacleTree* t, const std::vector<BCnt*>& list) {
  t->items.clear();
  t->nodes.clear();
  for (BCnt* c : list) {
    BCntElement* start = c->first;
    if (!start) continue;
    for (BCntElement* x = start->next; x; x = x->next) {
      const BCntElement* p = x->prev;
      t->items.push_back({x, c, std::fmin(p->x, x->x), std::fmax(p->x, x->x), std::fmin(p->y, x->y),
                          std::fmax(p->y, x->y)});
    }
  }
  if (t->items.empty()) return;
  t->nodes.resize(1);
  BuildNode(t, 0, 0, static_cast<int>(t->items.size()));
}

void SearchCellObstacles(CellObstacleTree& t, CellObstacleSearch& search) {
  if (t.nodes.empty()) return;
  auto& q = t.queue;
  q.clear();
  const auto later = std::greater<std::pair<double, int>>();
  auto push = [&](double d, int what) {
    q.emplace_back(d, what);
    std::push_heap(q.begin(), q.end(), later);
  };
  auto pushNode = [&](int i) {
    const CellObstacleTree::Node& n = t.nodes[i];
    const double d = search.BoxDistance2(n.xmin, n.xmax, n.ymin, n.ymax);
    if (d >= 0 && d <= search.Bound2()) push(d, i);
  };
  pushNode(0);
  while (!q.empty()) {
    std::pop_heap(q.begin(), q.end(), later);
    const auto [d, what] = q.back();
    q.pop_back();
    if (d > search.Bound2()) break;  // every later entry lies farther still
    if (what < 0) {
      search.Offer(t.items[~what]);
      continue;
    }
    const CellObstacleTree::Node& n = t.nodes[what];
    if (n.count == 0) {
      pushNode(n.left);
      pushNode(n.left + 1);
      continue;
    }
    for (int i = n.first; i < n.first + n.count; ++i) {
      const double di = search.ItemDistance2(t.items[i]);
      if (di >= 0 && di <= search.Bound2()) push(di, ~i);
    }
  }
  q.clear();
}

}  // namespace zor2d
