// Box tree over polyline segments: its shape, the box search and the pair
// search.
#include "kernel/boxtree.h"

#include <gtest/gtest.h>

#include <vector>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// Segment i runs from x = i to x = i + 1 at height y, so the expected leaf indices can be read
// directly from the x ranges.
std::vector<double> line_points(int n, double y = 0) {
  std::vector<double> p;
  for (int i = 0; i < n; ++i) p.insert(p.end(), {double(i), y, 0});
  return p;
}

// Depth counts levels including the leaves, and n points make n - 1 segments. Four segments fit in
// 3 levels and eight in 4, while a ninth forces a fifth; a single segment is both root and leaf.
TEST(BoxTree, DepthFollowsTheSegmentCount) {
  const struct {
    int points, depth;
  } cases[] = {{2, 1}, {3, 2}, {4, 3}, {5, 3}, {9, 4}, {10, 5}};
  for (const auto& c : cases) {
    const std::vector<double> p = line_points(c.points);
    BoxTree t(p.data(), c.points);
    EXPECT_EQ(t.depth(), c.depth) << c.points;
    EXPECT_EQ(t.leaf_count(), c.points - 1);
  }
  const std::vector<double> p = line_points(2);
  BoxTree one(p.data(), 2);
  EXPECT_EQ(one.root(), one.leaf(0));
}

TEST(BoxTree, SearchFindsTouchingAndNearlyTouchingSegmentsInOrder) {
  take_checks();
  const std::vector<double> p = line_points(9);
  BoxTree t(p.data(), 9);
  BoxTreeSearch s(&t);
  const struct {
    double box[4];
    std::vector<int> found;
  } cases[] = {
      {{2.5, -1, 4.5, 1}, {2, 3, 4}},
      {{8, 0, 9, 1}, {7}},                      // touches the last segment's end
      {{-1, 1e-7, -1e-7, 1}, {0}},              // misses by less than 2^-22
      {{-1, 1e-6, -1e-6, 1}, {}},               // misses by more
      {{5.5, 1, 3.5, -1}, {3, 4, 5}},           // unordered query box
  };
  for (const auto& c : cases) {
    // One search object serves all the boxes, so each call must restart it after the previous
    // search has run to its end.
    s.init_search(c.box);
    std::vector<int> got;
    while (BoxTreeNode* leaf = s.next()) got.push_back(t.leaf_index(leaf));
    EXPECT_EQ(got, c.found) << c.box[0];
    EXPECT_EQ(s.next(), nullptr);  // stays at the end
  }
  EXPECT_TRUE(take_checks().empty());
  // Asking for a result before init_search gives null and a report, unlike a finished search,
  // which gives null silently.
  BoxTreeSearch fresh(&t);
  EXPECT_EQ(fresh.next(), nullptr);
  EXPECT_EQ(take_checks(), Texts{"init_search not called"});
  // A tree of one segment: its root is the only leaf, found once.
  const std::vector<double> two = line_points(2);
  BoxTree single(two.data(), 2);
  BoxTreeSearch s1(&single);
  const double all[4] = {-5, -5, 5, 5};
  s1.init_search(all);
  EXPECT_EQ(s1.next(), single.leaf(0));
  EXPECT_EQ(s1.next(), nullptr);
}

// Pairs come back with the leaf of the first tree first, and both pointers are null at the end,
// which is why the loop below tests only x.
TEST(BoxTree, PairSearch) {
  const std::vector<double> a = line_points(6), far = line_points(3, 100);
  BoxTree ta(a.data(), 6), tf(far.data(), 3);
  BoxTreePairSearch none(&ta, &tf);
  BoxTreeNode *x, *y;
  none.next_pair(&x, &y);
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(y, nullptr);
  EXPECT_EQ(none.count1(), 0);
  // A gate over the line: only its two legs cross it.
  const std::vector<double> c = {0.5, -1, 0, 0.5, 1, 0, 3.5, 1, 0, 3.5, -1, 0};
  BoxTree tc(c.data(), 4);
  BoxTreePairSearch pairs(&ta, &tc);
  std::vector<std::pair<int, int>> got;
  for (pairs.next_pair(&x, &y); x; pairs.next_pair(&x, &y)) got.push_back({ta.leaf_index(x), tc.leaf_index(y)});
  // The legs stand at x = 0.5 and x = 3.5 and so meet line segments 0 and 3. The top of the gate,
  // its segment 1, lies at y = 1 and misses the line.
  const std::vector<std::pair<int, int>> want = {{0, 0}, {3, 2}};
  EXPECT_EQ(got, want);
}

TEST(BoxTree, BoxOverlapReportsAnUnorderedFirstBox) {
  take_checks();
  // The first box is reversed in x and in y, and two reports are expected; the second box is
  // ordered and adds none.
  const double a[4] = {1, 1, 0, 0}, b[4] = {0.5, 0.5, 2, 2};
  boxes_overlap(a, b);
  EXPECT_EQ(take_checks(),
            (Texts{"invalid argument | box1 must be ordered", "invalid argument | box1 must be ordered"}));
}

}  // namespace
