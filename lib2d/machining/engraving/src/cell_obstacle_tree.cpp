// The nearest-first search of the cells' obstacles: a tree over the
// segments of every contour, split at the median of the longer side, with
// a box and a hull per node.
#include "cell_obstacle_tree.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zor2d {

namespace {

// Items per leaf: a few, so that a leaf's box stays close to its segments.
constexpr int kLeafItems = 2;

// The capsule has radius 0, so it is the bare segment. Reading prev untested relies on the item
// list leaving out each contour's first element.
CellReachDisks::Capsule SegmentOf(const CellObstacleTree::Item& it) {
  return {it.x->prev->x, it.x->prev->y, it.x->x, it.x->y, 0};
}

// Fills node `slot` with the items [first, first + count).
void BuildNode(CellObstacleTree* t, int slot, int first, int count) {
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (int i = first; i < first + count; ++i) {
    const CellObstacleTree::Item& it = t->items[i];
    x0 = std::fmin(x0, it.xmin), x1 = std::fmax(x1, it.xmax);
    y0 = std::fmin(y0, it.ymin), y1 = std::fmax(y1, it.ymax);
  }
  if (count <= kLeafItems) {
    CellReachDisks::Capsule hull = SegmentOf(t->items[first]);
    for (int i = first + 1; i < first + count; ++i) hull = BoundingCapsule(hull, SegmentOf(t->items[i]));
    t->nodes[slot] = {x0, x1, y0, y1, first, count, 0, hull};
    return;
  }
  // The split runs across the longer side to keep the children compact. The key is twice the box's
  // centre, which orders items just as the centre would.
  const bool alongX = x1 - x0 >= y1 - y0;
  auto key = [alongX](const CellObstacleTree::Item& it) { return alongX ? it.xmin + it.xmax : it.ymin + it.ymax; };
  const int half = count / 2;
  // Only membership of the two halves matters, so a partition does instead of a full sort. Five
  // items give half = 2: two go left and three right, and those three split again into one and
  // two.
  std::nth_element(t->items.begin() + first, t->items.begin() + first + half, t->items.begin() + first + count,
                   [&](const CellObstacleTree::Item& a, const CellObstacleTree::Item& b) { return key(a) < key(b); });
  const int left = static_cast<int>(t->nodes.size());
  // Both children take neighbouring slots, so one index finds them. The resize may move the array,
  // hence access by index and no reference held across the recursion.
  t->nodes.resize(t->nodes.size() + 2);
  t->nodes[slot] = {x0, x1, y0, y1, first, 0, left, {}};
  BuildNode(t, left, first, half);
  BuildNode(t, left + 1, first + half, count - half);
  // The hull has to wait until both recursive calls have filled the children's hulls.
  t->nodes[slot].hull = BoundingCapsule(t->nodes[left].hull, t->nodes[left + 1].hull);
}

}  // namespace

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
  // The standard heap keeps its largest entry on top; std::greater turns that round so the nearest
  // comes first.
  const auto later = std::greater<std::pair<double, int>>();
  auto push = [&](double d, int what) {
    q.emplace_back(d, what);
    std::push_heap(q.begin(), q.end(), later);
  };
  auto pushNode = [&](int i) {
    const CellObstacleTree::Node& n = t.nodes[i];
    const double d = search.NodeDistance2(n);
    if (d >= 0 && d <= search.Bound2()) push(d, i);
  };
  pushNode(0);
  while (!q.empty()) {
    std::pop_heap(q.begin(), q.end(), later);
    const auto [d, what] = q.back();
    q.pop_back();
    if (d > search.Bound2()) break;  // every later entry lies farther still
    // Items are stored as ~i, so item 0 becomes -1 and cannot be confused with node 0.
    if (what < 0) {
      search.Offer(t.items[~what]);
      continue;
    }
    const CellObstacleTree::Node& n = t.nodes[what];
    if (!search.NodeMatters(n)) continue;
    if (n.count == 0) {
      pushNode(n.left);
      pushNode(n.left + 1);
      continue;
    }
    // Leaf items go back into the queue rather than straight to Offer, because a node still
    // waiting may hold something nearer.
    for (int i = n.first; i < n.first + n.count; ++i) {
      const double di = search.ItemDistance2(t.items[i]);
      if (di >= 0 && di <= search.Bound2()) push(di, ~i);
    }
  }
  q.clear();
}

}  // namespace zor2d
