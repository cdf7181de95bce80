// The crossing merges found through the grid of crossings leave what the
// walks over every pair of crossings left: the same nodes, in the same order
// and with the same links, the same groups at the same crossings, also where
// crossings coincide, lie exactly the accuracy apart, form chains each
// within the accuracy of the next, or lie far out or at no finite point.
#include <cmath>
#include <limits>
#include <vector>

#include "contour/cross_list.h"
#include "crossing_grid.h"
#include "test_util.h"

namespace {

using CrossingGridTest = EngineTest;

constexpr double kTa = 1e-6;  // the accuracy the fixture sets
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Where {
  double x, y;
};

// The layouts: each a list of crossing points in list order.
const std::vector<std::vector<Where>> kLayouts = {
    // Coincident, within, exactly at and beyond the accuracy.
    {{0, 0}, {0, 0}, {0.5 * kTa, 0}, {1.4 * kTa, 0}, {0, 0}, {3, 3}, {3 + kTa, 3},
     {3 + 2 * kTa, 3}},
    // A chain, each point within the accuracy of the next only.
    {{20, 20}, {20 + 0.8 * kTa, 20}, {20 + 1.6 * kTa, 20}, {20 + 2.4 * kTa, 20}, {20, 20}},
    // Later nodes first in the chain; diagonal neighbours; a cell boundary.
    {{5, 5 + 0.9 * kTa},
     {5 + 0.7 * kTa, 5 + 0.7 * kTa},
     {5, 5},
     {2 * kTa, 2 * kTa},
     {kTa, 2 * kTa},
     {2 * kTa - 1e-12, 2 * kTa}},
    // Far out, not finite, doubled far out.
    {{1e300, 0},
     {1e300, 0},
     {kNaN, 0},
     {0, 0},
     {kNaN, 0},
     {std::numeric_limits<double>::infinity(), 1},
     {0, 1e-7}},
    // Many nodes on few points, the list order mixed.
    {{1, 1}, {2, 2}, {1, 1}, {2, 2 + 0.3 * kTa}, {1 + kTa, 1}, {2, 2}, {1, 1 - 0.6 * kTa}, {2, 2}},
    // All apart, just beyond the accuracy and at points not finite.
    {{7, 7}, {7 + 1.01 * kTa, 7}, {7, 7 + 1.01 * kTa}, {kNaN, 7}, {7 - 0.8 * kTa, 7 - 0.8 * kTa}},
    // All apart but the last, within the accuracy of the first only.
    {{9, 9}, {9 + 1.5 * kTa, 9}, {9, 9 - 1.5 * kTa}, {9 + 0.6 * kTa, 9 + 0.6 * kTa}},
    // Pairs the accuracy apart across the cells' edges (cells of twice the
    // accuracy), from points near the middle of their cells and near the
    // edges, straight and diagonal: a search looks into the neighbours on
    // one side only where the point lies well off the middle.
    {{100 + 0.875 * kTa, 50},
     {100 - 0.125 * kTa, 50},
     {100 + 1.125 * kTa, 50 + 1.125 * kTa},
     {100 + 2.125 * kTa, 50 + 0.125 * kTa},
     {100 - 0.875 * kTa, 50 - 0.875 * kTa},
     {100 - 0.175 * kTa, 50 - 1.575 * kTa},
     {100 + 0.01 * kTa, 50 + 1.99 * kTa},
     {100 - 0.99 * kTa, 50 + 1.99 * kTa},
     {100 + 0.01 * kTa, 50 + 2.99 * kTa}}};

// The layouts as they are, short lists the grid leaves unfiled, and each
// with distinct points far off after its own, long enough to be filed.
std::vector<std::vector<Where>> Layouts() {
  std::vector<std::vector<Where>> all = kLayouts;
  for (std::vector<Where> at : kLayouts) {
    for (int i = 0; i < 34; ++i) at.push_back({1000.0 + i, -1000.0});
    all.push_back(at);
  }
  return all;
}

// A list of crossings at the points and a group from every crossing to every
// crossing (both sides 1); the old walks and the new ones run on twins.
struct Graph {
  CrossNode* crossings = nullptr;
  PieceGroup* groups = nullptr;
  std::vector<CrossNode*> nodes;  // in their first order

  explicit Graph(const std::vector<Where>& at) {
    CrossNode* tail = nullptr;
    for (const Where& w : at) {
      AddCrossNode(&tail, -1, w.x, w.y, 0, nullptr, -1, w.x, w.y, 0, nullptr);
      if (!crossings) crossings = tail;
      nodes.push_back(tail);
    }
    PieceGroup* cursor = nullptr;
    for (CrossNode* a : nodes)
      for (CrossNode* b : nodes) {
        InsertPieceGroup(&cursor, 0, 1, 1, nullptr, nullptr, a, b);
        if (!groups) groups = cursor;
      }
  }
  ~Graph() {
    FreePieceGroups(&groups);
    FreeCrossNodeList(&crossings);
  }
  int Index(const CrossNode* c) const {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == c) return static_cast<int>(i);
    return -1;
  }
  // The list by first-order numbers, with each node's prev.
  std::vector<int> List() const {
    std::vector<int> v;
    for (const CrossNode* c = crossings; c; c = c->next) {
      v.push_back(Index(c));
      v.push_back(Index(c->prev));
    }
    return v;
  }
  // Each group's crossings and sides.
  std::vector<int> Ends() const {
    std::vector<int> v;
    for (const PieceGroup* g = groups; g; g = g->next) {
      v.push_back(Index(g->startCross));
      v.push_back(Index(g->endCross));
      v.push_back(g->startSide);
      v.push_back(g->endSide);
    }
    return v;
  }
};

// The walk over every pair that the result cycles used.
void OldPointGroups(PieceGroup* groups, CrossNode* crossings) {
  for (CrossNode* c = crossings; c; c = c->next)
    for (CrossNode* d = c->next; d; d = d->next)
      if (std::hypot(d->xA - c->xA, d->yA - c->yA) <= kTa)
        for (PieceGroup* g = groups; g; g = g->next) {
          if (g->startCross == d) {
            g->startCross = c;
            g->startSide = 0;
          }
          if (g->endCross == d) {
            g->endCross = c;
            g->endSide = 0;
          }
        }
}

// The walk over every pair that the merge of coincident crossings used.
void OldMerge(CrossNode** crossings, PieceGroup* groups) {
  for (CrossNode* c = *crossings; c; c = c->next)
    for (CrossNode* d = c->next; d;) {
      CrossNode* dn = d->next;
      if (std::hypot(d->xA - c->xA, d->yA - c->yA) <= kTa) {
        for (PieceGroup* g = groups; g; g = g->next) {
          if (g->startCross == d) g->startCross = c;
          if (g->endCross == d) g->endCross = c;
        }
        RemoveCrossNode(d, crossings);
        ContourFree(d);
      }
      d = dn;
    }
}

TEST_F(CrossingGridTest, GroupsTakeTheFirstCoincidentCrossingAsThePairWalkDid) {
  const std::vector<std::vector<Where>> layouts = Layouts();
  for (size_t k = 0; k < layouts.size(); ++k) {
    SCOPED_TRACE(k);
    Graph old(layouts[k]), now(layouts[k]);
    OldPointGroups(old.groups, old.crossings);
    ASSERT_EQ(PointGroupsAtFirstCoincident(now.groups, now.crossings), 0);
    EXPECT_EQ(now.Ends(), old.Ends());
    EXPECT_EQ(now.List(), old.List());
  }
}

TEST_F(CrossingGridTest, CoincidentCrossingsMergeAsThePairWalkMergedThem) {
  const std::vector<std::vector<Where>> layouts = Layouts();
  for (size_t k = 0; k < layouts.size(); ++k) {
    SCOPED_TRACE(k);
    Graph old(layouts[k]), now(layouts[k]);
    // The group list is the same before the doubled groups are dropped.
    OldMerge(&old.crossings, old.groups);
    std::vector<int> oldList = old.List(), oldEnds = old.Ends();
    // The twin's nodes by the same numbers once the merge freed some.
    ASSERT_EQ(MergeCrossingsDropDoubled(&now.crossings, &now.groups), 0);
    EXPECT_EQ(now.List(), oldList);
    // Groups without pieces enclose nothing: every pair of groups that runs
    // between two crossings there and back is dropped, the loops stay.
    std::vector<int> kept;
    for (size_t i = 0; i < oldEnds.size(); i += 4) {
      const int s = oldEnds[i], e = oldEnds[i + 1];
      bool back = false;
      for (size_t j = 0; j < oldEnds.size(); j += 4)
        back = back || (j != i && oldEnds[j] == e && oldEnds[j + 1] == s);
      if (s == e || !back) kept.insert(kept.end(), oldEnds.begin() + i, oldEnds.begin() + i + 4);
    }
    EXPECT_EQ(now.Ends(), kept);
  }
}

// Two stretches from P to Q and back: along one line (doubled, dropped) and
// round a corner (kept), with coincident twins of P and Q in the list.
TEST_F(CrossingGridTest, DoubledStretchesBetweenMergedCrossingsDrop) {
  CrossNode* x = nullptr;
  CrossNode* tail = nullptr;
  for (Where w : std::vector<Where>{{0, 0}, {10, 0}, {0, 0.5 * kTa}, {10, -0.5 * kTa}}) {
    AddCrossNode(&tail, -1, w.x, w.y, 0, nullptr, -1, w.x, w.y, 0, nullptr);
    if (!x) x = tail;
  }
  CrossNode* p = x;
  CrossNode* q = x->next;
  CrossNode* p2 = q->next;
  CrossNode* q2 = p2->next;
  BCnt* contours = nullptr;
  PieceGroup* groups = nullptr;
  auto stretch = [&](std::vector<Pt> pts, CrossNode* from, CrossNode* to) {
    BCnt* c = MakeContour(MakePolyline(pts));
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourToLevelItems(c, nullptr, &g), 0);
    g->startCross = from;
    g->endCross = to;
    c->next = contours;
    contours = c;
    g->next = groups;
    groups = g;
  };
  stretch({{0, 0}, {10, 0}}, p, q);
  stretch({{10, 0}, {0, 0}}, q2, p2);
  stretch({{0, 0}, {10, 0}}, p2, q);
  stretch({{10, 0}, {10, 5}, {0, 0}}, q, p);
  ASSERT_EQ(MergeCrossingsDropDoubled(&x, &groups), 0);
  ASSERT_EQ(x, p);
  ASSERT_EQ(x->next, q);
  EXPECT_EQ(x->next->next, nullptr);
  EXPECT_EQ(q->prev, p);
  // The round-the-corner stretch encloses area with each straight one: kept;
  // the straight ones there and back: dropped.
  int n = 0;
  for (PieceGroup* g = groups; g; g = g->next, ++n) {
    EXPECT_EQ(g->startCross, q);
    EXPECT_EQ(g->endCross, p);
  }
  EXPECT_EQ(n, 1);
  FreePieceGroups(&groups);
  FreeCrossNodeList(&x);
  FreeBCntList(&contours);
}

// The open ends of groups take the first crossing in the list within the
// accuracy of them, as the walk over the list gave them; ends that have a
// crossing keep it.
TEST_F(CrossingGridTest, OpenEndsTakeTheFirstCrossingNearThem) {
  BCnt* c = MakeContour(MakePolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  BCnt* other = MakeRect(50, 50, 60, 60);
  const std::vector<std::vector<Where>> layouts = Layouts();
  for (size_t k = 0; k < layouts.size(); ++k) {
    SCOPED_TRACE(k);
    // Crossings at the layout's points moved to the square's corners, none
    // on a group's own contour, so that nothing is split.
    std::vector<Where> at = layouts[k];
    for (size_t i = 0; i < at.size(); ++i) {
      if (i % 3 == 1) at[i].x += 1;
      if (i % 3 == 2) at[i].y += 1;
    }
    CrossNode* x = nullptr;
    CrossNode* tail = nullptr;
    for (const Where& w : at) {
      AddCrossNode(&tail, -1, w.x, w.y, 5, other, -1, w.x, w.y, 5, other);
      if (!x) x = tail;
    }
    PieceGroup* g = nullptr;
    for (double from : {0.0, 1.0, 2.0, 3.0}) {
      PieceGroup* one = nullptr;
      ASSERT_EQ(ContourPieceToGroup(c, from, from + 1, &one), 0);
      one->next = g;
      g = one;
    }
    g->endCross = x;  // set ends stay
    std::vector<CrossNode*> want;
    for (PieceGroup* h = g; h; h = h->next)
      for (int end = 0; end < 2; ++end) {
        CrossNode* set = end ? h->endCross : h->startCross;
        const PieceItem* it = h->items;
        while (end && it->next) it = it->next;
        const double px = end ? it->endX : it->startX, py = end ? it->endY : it->startY;
        CrossNode* first = nullptr;
        for (CrossNode* n = x; n && !set && !first; n = n->next)
          if (std::hypot(px - n->xA, py - n->yA) < kTa) first = n;
        want.push_back(set ? set : first);
      }
    ASSERT_EQ(SplitGroupsAtCrossings(x, &g), 0);
    std::vector<CrossNode*> got;
    for (PieceGroup* h = g; h; h = h->next) {
      got.push_back(h->startCross);
      got.push_back(h->endCross);
    }
    EXPECT_EQ(got, want);
    FreePieceGroups(&g);
    FreeCrossNodeList(&x);
  }
  FreeBCntList(&other);
  FreeBCntList(&c);
}

// The grid numbers the nodes in list order and finds each one's number,
// whether it holds a few itself or files a longer list: around the count
// where it starts filing, and a node of another list has none.
TEST_F(CrossingGridTest, NodesAreNumberedInListOrderShortOrLong) {
  CrossNode* stranger = nullptr;
  AddCrossNode(&stranger, -1, 0, 0, 0, nullptr, -1, 0, 0, 0, nullptr);
  for (int count : {1, 2, 31, 32, 33, 34, 70}) {
    std::vector<Where> at;
    for (int i = 0; i < count; ++i) at.push_back({3.0 * (i % 5), -2.0 * i});
    Graph g(at);
    const CrossingGrid grid(g.crossings, kTa);
    ASSERT_EQ(grid.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < g.nodes.size(); ++i) {
      EXPECT_EQ(grid.node(i), g.nodes[i]) << count << " nodes, node " << i;
      EXPECT_EQ(grid.IndexOf(g.nodes[i]), i) << count << " nodes, node " << i;
      const Where w = at[i];
      EXPECT_EQ(grid.First(w.x, w.y,
                           [&](const CrossNode* n) {
                             return std::hypot(n->xA - w.x, n->yA - w.y) < kTa;
                           }),
                g.nodes[i])
          << count << " nodes, node " << i;
    }
    EXPECT_EQ(grid.IndexOf(stranger), grid.size()) << count << " nodes";
  }
  FreeCrossNodeList(&stranger);
}

}  // namespace
