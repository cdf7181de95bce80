// The tree of boxes finds what the plain scan over all boxes finds, item
// for item and in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "box_tree.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The items of the plain scan: each box not apart from `q`, in order.
std::vector<size_t> ScanNear(const std::vector<RunBox>& boxes, const RunBox& q, double reach) {
  std::vector<size_t> v;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (!RunBoxesApart(q, boxes[i], reach)) v.push_back(i);
  return v;
}

// Boxes of the segments of an n-gon, of random boxes large and small, and
// of lists with boxes holding NaNs.
std::vector<std::vector<RunBox>> BoxLists() {
  std::vector<std::vector<RunBox>> lists{{}, {{0, 0, 1, 1}}};
  for (int n : {7, 9, 100, 2000}) {
    std::vector<RunBox> b;
    for (int i = 0; i < n; ++i) {
      const double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
      const double x0 = 50 * std::cos(a0), y0 = 50 * std::sin(a0);
      const double x1 = 50 * std::cos(a1), y1 = 50 * std::sin(a1);
      b.push_back({std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)});
    }
    lists.push_back(b);
  }
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> u(-60, 60), w(0, 1);
  for (double size : {0.5, 30.0}) {
    std::vector<RunBox> b;
    for (int i = 0; i < 500; ++i) {
      const double x = u(rng), y = u(rng);
      b.push_back({x, y, x + size * w(rng), y + size * w(rng)});
    }
    lists.push_back(b);
  }
  std::vector<RunBox> withNaN = lists[4];
  withNaN[17].xmax = NAN;
  withNaN[40].ymin = NAN;
  withNaN[41] = {NAN, NAN, NAN, NAN};
  lists.push_back(withNaN);
  return lists;
}

TEST(BoxTreeTest, FindsWhatTheScanFindsInItsOrder) {
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> u(-70, 70), w(0, 1);
  int found = 0;
  for (const std::vector<RunBox>& boxes : BoxLists()) {
    BoxTree<> tree;
    tree.Build(boxes);
    std::vector<RunBox> queries;
    for (const RunBox& b : boxes) queries.push_back(b);
    for (int k = 0; k < 300; ++k) {
      const double x = u(rng), y = u(rng), s = k % 3 == 0 ? 40 * w(rng) : w(rng);
      queries.push_back({x, y, x + s, y + s});
    }
    queries.push_back({NAN, 0, 1, 1});
    queries.push_back({-1e300, -1e300, 1e300, 1e300});
    for (const RunBox& q : queries)
      for (double reach : {0.0, 1e-6, 2.0}) {
        std::vector<size_t> got;
        EXPECT_TRUE(tree.ForNear(q, reach, [&](size_t i) {
          got.push_back(i);
          return true;
        }));
        const std::vector<size_t> want = ScanNear(boxes, q, reach);
        ASSERT_EQ(got, want) << boxes.size() << " " << q.xmin << " " << q.ymin << " " << reach;
        found += static_cast<int>(got.size());
        // A search stopped at its third item has found the scan's first three.
        got.clear();
        const bool whole = tree.ForNear(q, reach, [&](size_t i) {
          got.push_back(i);
          return got.size() < 3;
        });
        EXPECT_EQ(whole, want.size() < 3);
        const size_t first = std::min<size_t>(3, want.size());
        EXPECT_EQ(got, std::vector<size_t>(want.begin(), want.begin() + first));
      }
    // The hull holds every box, or is apart from none when a box has a NaN.
    const RunBox h = tree.Hull();
    for (const RunBox& b : boxes) {
      EXPECT_FALSE(RunBoxesApart(b, h, 0));
      if (!std::isnan(h.xmin)) {
        EXPECT_LE(h.xmin, b.xmin);
        EXPECT_GE(h.ymax, b.ymax);
      }
    }
  }
  EXPECT_GT(found, 100000);  // the queries meet many boxes, not just a few
}

}  // namespace
