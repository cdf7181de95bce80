// R-tree: settings, the root split, queries against a brute-force scan, the
// split policies and the failure of a broken tree.
#include "kernel/rtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

using Box = RT_BOX<float, 3>;
using Tree = RT_RTREE<float, 3>;

// The corners are stored as given, without sorting, so callers pass the lower one first. vol is
// set to -1, not to the box's real volume.
Box box(float x0, float y0, float z0, float x1, float y1, float z1) {
  Box b;
  b.min[0] = x0, b.min[1] = y0, b.min[2] = z0;
  b.max[0] = x1, b.max[1] = y1, b.max[2] = z1;
  b.vol = -1;
  return b;
}

// Grows from its lower corner, not around a centre; an edge of 0 gives a point.
Box cube(float x, float y, float z, float s) { return box(x, y, z, x + s, y + s, z + s); }

struct Collect : RT_VISITOR<float, 3> {
  std::vector<int> ids;
  void visitNode(const RT_ABSTRACTNODE<float, 3>&) override {}
  void visitData(const Box&, int id) override { ids.push_back(id); }
};

// Ids arrive in the order the tree is walked, which depends on its shape, so they are sorted
// before comparison. Duplicates are kept, so an entry reported twice makes a comparison fail.
std::vector<int> hits(Tree& t, const Box& q) {
  Collect c;
  EXPECT_TRUE(t.query(q, c));
  std::sort(c.ids.begin(), c.ids.end());
  return c.ids;
}

TEST(RTree, SettingsFollowLoadAndCapacity) {
  const struct {
    float load;
    // The first two rows differ only in load, and only fill changes with it. In these rows fill is
    // load times capacity, cut to a whole number and at least 2: 0.5 * 11 = 5.5 gives 5, while 0.1
    // * 10 = 1 gives 2.
    int capacity, m, d, p, fill;
  } cases[] = {{0.5f, 10, 4, 5, 3, 5}, {0.1f, 10, 4, 5, 3, 2}, {0.5f, 11, 5, 4, 4, 5}};
  for (const auto& c : cases) {
    Tree t(c.load, c.capacity, RTREE_RSTAR);
    EXPECT_EQ(t.splitMinimum(), c.m) << c.capacity;
    EXPECT_EQ(t.splitDistributions(), c.d);
    EXPECT_EQ(t.reinsertCount(), c.p);
    EXPECT_EQ(t.minimumFill(), c.fill);
    EXPECT_FALSE(t.failed());
  }
}

TEST(RTree, EleventhEntrySplitsTheRootIntoTwoLeaves) {
  Tree t(0.5f, 10, RTREE_RSTAR);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(t.insertData(cube(float(i), 0, 0, 0.5f), i));
  EXPECT_TRUE(t.getPage(0)->isLeaf());
  EXPECT_EQ(t.getPage(0)->getUsedSpace(), 10);
  ASSERT_TRUE(t.insertData(cube(10, 0, 0, 0.5f), 10));
  // Page 0 is read again because the split turns it from a leaf into an index: the root keeps its
  // page number while the entries move to two other pages.
  const RT_ABSTRACTNODE<float, 3>* root = t.getPage(0);
  ASSERT_TRUE(root->isIndex());
  EXPECT_EQ(root->getLevel(), 1);
  ASSERT_EQ(root->getUsedSpace(), 2);
  int total = 0;
  for (int i = 0; i < 2; ++i) {
    const auto* leaf = t.getPage(root->getBranch(i));
    EXPECT_TRUE(leaf->isLeaf());
    EXPECT_GT(leaf->getUsedSpace(), 0);
    // Fewer than 10 of the 11 entries in each leaf means that the other one holds at least two.
    EXPECT_LT(leaf->getUsedSpace(), 10);
    total += leaf->getUsedSpace();
  }
  EXPECT_EQ(total, 11);
  EXPECT_EQ(t.statistics().reinserts, 0);  // the root is never reinserted
  EXPECT_TRUE(t.validateTree());
}

TEST(RTree, QueriesReportTouchingBoxesAndNothingOnAnEmptyTree) {
  Tree t(0.5f, 10, RTREE_RSTAR);
  EXPECT_TRUE(hits(t, cube(0, 0, 0, 100)).empty());
  t.insertData(cube(0, 0, 0, 1), 7);
  t.insertData(cube(5, 5, 5, 1), 8);
  // Boxes are closed: the query starts exactly where box 7 ends, at (1, 1, 1), and still meets it.
  // A gap of 0.001 below is enough to miss.
  EXPECT_EQ(hits(t, cube(1, 1, 1, 1)), std::vector<int>{7});         // a corner
  EXPECT_EQ(hits(t, box(1, 0.2f, 0.2f, 2, 0.8f, 0.8f)), std::vector<int>{7});  // a face
  EXPECT_TRUE(hits(t, cube(1.001f, 1.001f, 1.001f, 1)).empty());
  EXPECT_EQ(hits(t, cube(0, 0, 0, 6)), (std::vector<int>{7, 8}));
}

TEST(RTree, AnInsertFromAVisitorChangesNothing) {
  Tree t(0.5f, 10, RTREE_RSTAR);
  for (int i = 0; i < 30; ++i) t.insertData(cube(float(i), 0, 0, 1), i);
  struct Inserter : RT_VISITOR<float, 3> {
    Tree* tree;
    int refused = 0;
    void visitNode(const RT_ABSTRACTNODE<float, 3>&) override {}
    // insertData returns false while a query is running, and each refusal is counted. Had one been
    // accepted, its id of 100 or more would raise the data count and the number of hits checked
    // below.
    void visitData(const Box& b, int id) override { refused += !tree->insertData(b, id + 100); }
  } v;
  v.tree = &t;
  ASSERT_TRUE(t.query(cube(0, 0, 0, 100), v));
  EXPECT_EQ(v.refused, 30);
  EXPECT_EQ(t.statistics().data, 30);
  EXPECT_EQ(hits(t, cube(0, 0, 0, 100)).size(), 30u);
  EXPECT_TRUE(t.validateTree());
}

// Seeded random boxes of varied sizes: the tree stays consistent and every
// query equals a scan over all boxes, for each policy.
TEST(RTree, SeededInsertsMatchABruteForceScan) {
  const struct {
    int policy, count;
  } cases[] = {{RTREE_RSTAR, 100000}, {RTREE_QUADRATIC, 5000}, {RTREE_LINEAR, 5000}};
  for (const auto& c : cases) {
    // A fixed seed for each policy makes a failure repeatable.
    std::mt19937 rng(1234 + c.policy);
    std::uniform_real_distribution<float> pos(0, 1000), size(0, 8);
    std::vector<Box> boxes;
    Tree t(0.5f, 10, c.policy);
    for (int i = 0; i < c.count; ++i) {
      const float x = pos(rng), y = pos(rng), z = pos(rng) * 0.1f;
      // C++ leaves the order of the three size() calls open, so another compiler may give the
      // sizes to other axes. The scan reads the stored boxes, so the comparison holds either way.
      boxes.push_back(box(x, y, z, x + size(rng), y + size(rng), z + size(rng)));
      ASSERT_TRUE(t.insertData(boxes.back(), i));
    }
    EXPECT_TRUE(t.validateTree()) << c.policy;
    EXPECT_EQ(t.statistics().data, c.count);
    if (c.policy == RTREE_RSTAR) {
      EXPECT_GT(t.statistics().reinserts, 0);
    }
    for (int q = 0; q < 200; ++q) {
      const float x = pos(rng), y = pos(rng), z = pos(rng) * 0.1f, s = size(rng) * 4;
      const Box qb = box(x, y, z, x + s, y + s, z + s);
      std::vector<int> expect;
      // Ids are gathered in rising order, which matches the sorted list from hits().
      for (int i = 0; i < c.count; ++i)
        if (qb.overlaps(boxes[i])) expect.push_back(i);
      ASSERT_EQ(hits(t, qb), expect) << c.policy << " query " << q;
    }
  }
  EXPECT_EQ(take_checks(), Texts{});
}

TEST(RTree, LeastGrowthBreaksTiesBySmallerVolumeThenIndex) {
  const Box big = cube(0, 0, 0, 10), small = cube(0, 0, 0, 2), twin = cube(0, 0, 0, 2);
  const Box entries[] = {big, small, twin};
  // The new cube lies inside all three entries, so each grows by 0. Volume 8 beats 1000, and of
  // the two equal cubes index 1 comes before 2.
  EXPECT_EQ(rtree_policy::least_growth(entries, 3, cube(0.5f, 0.5f, 0.5f, 1)), 1);
  // Level 1 of R*: no enlarged box meets another entry, so the least growth wins.
  const Box apart[] = {cube(0, 0, 0, 1), cube(10, 0, 0, 1), cube(20, 0, 0, 1)};
  RtSplitSettings s;
  // Along x the entries would grow by 10.7, 0.7 and 8.5, with y and z unchanged, so entry 1 wins.
  EXPECT_EQ(rtree_policy::choose_entry(apart, 3, 1, cube(11.5f, 0, 0, 0.2f), s), 1);
}

TEST(RTree, SplitsHonourTheirGroupSizes) {
  RtSplitSettings s;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(0, 100);
  for (int trial = 0; trial < 50; ++trial) {
    Box e[11];
    for (Box& b : e) b = cube(pos(rng), pos(rng), pos(rng), 1);
    for (int policy : {RTREE_LINEAR, RTREE_QUADRATIC, RTREE_RSTAR}) {
      s.policy = policy;
      int g1[11], g2[11], n1 = 0, n2 = 0;
      if (policy == RTREE_RSTAR) {
        rtree_policy::rstar_split(e, 11, s, g1, n1, g2, n2);
        // These bounds fit a split minimum of 4 with 5 distributions: first groups of 4, 5, 6, 7
        // or 8 entries.
        EXPECT_GE(n1, 4);
        EXPECT_LE(n1, 8);
      } else {
        ASSERT_TRUE(rtree_policy::classic_split(e, 11, s, g1, n1, g2, n2));
        EXPECT_GE(std::min(n1, n2), 5);
      }
      // Joined and sorted, the two groups must give 0 to 10 exactly, so no entry is lost or placed
      // twice.
      std::vector<int> all(g1, g1 + n1);
      all.insert(all.end(), g2, g2 + n2);
      std::sort(all.begin(), all.end());
      for (int i = 0; i < 11; ++i) ASSERT_EQ(all[i], i);
    }
  }
  // Equal points: every separation is 0, so the seeds are entries 0 and 1.
  Box same[11];
  for (Box& b : same) b = cube(1, 1, 1, 0);
  int a = -1, b = -1;
  rtree_policy::linear_seeds(same, 11, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // R*: two clusters apart on x split between them without overlap.
  Box clusters[11];
  // Entries 0 to 4 start at x = 0 to 4 and entries 5 to 10 at x = 105 to 110, so the gap falls
  // after five entries, a group size the split may choose.
  for (int i = 0; i < 11; ++i) clusters[i] = cube(i < 5 ? float(i) : 100.0f + i, 0, 0, 0.5f);
  s.policy = RTREE_RSTAR;
  int g1[11], g2[11], n1 = 0, n2 = 0;
  rtree_policy::rstar_split(clusters, 11, s, g1, n1, g2, n2);
  EXPECT_EQ(n1, 5);
  for (int i = 0; i < n1; ++i) EXPECT_LT(g1[i], 5);
}

TEST(RTree, BadSettingsFailTheTreeWithoutEndingTheProcess) {
  take_checks();
  Tree t(0.9f, 10, RTREE_RSTAR);
  EXPECT_TRUE(t.failed());
  // A failed tree refuses inserts and queries through its return values and adds no further
  // reports: the sink holds only the constructor's one.
  EXPECT_FALSE(t.insertData(cube(0, 0, 0, 1), 1));
  Collect c;
  EXPECT_FALSE(t.query(cube(0, 0, 0, 1), c));
  EXPECT_EQ(take_checks(), Texts{"minimum_load >= 0 && minimum_load <=0.5"});
  // 7 is none of the three policies used above. The sink was emptied just before, so the single
  // report belongs to this tree.
  Tree u(0.5f, 10, 7);
  EXPECT_TRUE(u.failed());
  EXPECT_EQ(take_checks().size(), 1u);
}

}  // namespace
