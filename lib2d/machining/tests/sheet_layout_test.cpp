// Placements on a sheet: the grid of equal parts and the nesting along a
// strip, checked for count, position, overlap and the sheet's bounds.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lib2d/machining/sheet_layout.h"
#include "platform/crt_random.h"

namespace {

using namespace zor2d;

// Parts that only share an edge must not count as overlapping, so each comparison gives way by
// 1e-9. With width 30 at x 0 and x 30, 30 < 0 + 30 - 1e-9 is false.
bool overlap(const NestPlacement& a, const NestPlacement& b) {
  const double e = 1e-9;
  return a.x < b.x + b.width - e && b.x < a.x + a.width - e && a.y < b.y + b.height - e && b.y < a.y + a.height - e;
}

TEST(GridLayout, PlainGridOfSix) {
  int n = 0;
  // The returned array belongs to the caller, and the unique_ptr of array type releases it with
  // delete[].
  std::unique_ptr<NestPlacement[]> p(GridLayout({30, 20}, 100, 50, 0, 0, 0, 0, 0, &n));
  ASSERT_EQ(n, 6);
  // Three parts of 30 fit into 100 and two of 20 into 50. The array runs along x first, hence j *
  // 3 + i.
  const double xs[3] = {0, 30, 60}, ys[2] = {0, 20};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(p[j * 3 + i].x, xs[i]);
      EXPECT_DOUBLE_EQ(p[j * 3 + i].y, ys[j]);
      EXPECT_DOUBLE_EQ(p[j * 3 + i].width, 30);
    }
}

TEST(GridLayout, TooLargeAndRefusedValuesPlaceNothing) {
  struct Case {
    NestRect r;
    double g, m;
    int mixed;
  };
  // A part too large in either orientation, with and without mixing, then a part of no size, a
  // negative gap and a negative margin.
  const Case cases[] = {{{120, 110}, 0, 0, 0}, {{120, 110}, 0, 0, 1}, {{0, 0}, 0, 0, 0}, {{10, 10}, -1, 0, 1},
                        {{10, 10}, 0, -2, 0}};
  for (const Case& c : cases) {
    // Starts at 7 so that the 0 expected below must have been written by the call.
    int n = 7;
    std::unique_ptr<NestPlacement[]> p(GridLayout(c.r, 100, 50, 0, 0, c.g, c.m, c.mixed, &n));
    EXPECT_EQ(n, 0) << c.r.width << " " << c.g << " " << c.m;
    EXPECT_EQ(p, nullptr);
  }
}

TEST(GridLayout, MixedGridKeepsItsOwnOrientationOnATieAndNeverOverlaps) {
  // A square part: both orientations count alike, the part's own is kept.
  int n = 0;
  std::unique_ptr<NestPlacement[]> p(GridLayout({20, 20}, 100, 50, 0, 0, 0, 0, 1, &n));
  ASSERT_EQ(n, 10);
  EXPECT_DOUBLE_EQ(p[0].width, 20);
  for (const NestRect r : {NestRect{30, 20}, NestRect{20, 30}, NestRect{17, 9}, NestRect{45, 12}}) {
    std::unique_ptr<NestPlacement[]> q(GridLayout(r, 100, 50, 5, 7, 2, 3, 1, &n));
    ASSERT_GT(n, 0);
    // The count function gets the same gap and margin but no origin, and its result is a lower
    // bound for what is placed.
    EXPECT_GE(n, MixedGridCount(r, 100, 50, 2, 3));
    for (int a = 0; a < n; ++a) {
      // Origin (5, 7) and margin 3 on a 100 by 50 sheet leave x from 8 to 102 and y from 10 to 54.
      EXPECT_GE(q[a].x, 5 + 3 - 1e-9);
      EXPECT_GE(q[a].y, 7 + 3 - 1e-9);
      EXPECT_LE(q[a].x + q[a].width, 5 + 100 - 3 + 1e-9);
      EXPECT_LE(q[a].y + q[a].height, 7 + 50 - 3 + 1e-9);
      for (int b = a + 1; b < n; ++b) EXPECT_FALSE(overlap(q[a], q[b])) << r.width << " " << a << " " << b;
    }
  }
  // Preset to 5 so that the zeros for a part that does not fit must come from the call.
  int k = 5, i = 5;
  BestBandSplit({200, 200}, 100, 50, 0, 0, &k, &i);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(i, 0);
}

TEST(Raskroy, EveryPartPlacedOnceOnTheStripWithoutOverlap) {
  plat::crt_srand(7);
  std::vector<NestRect> rects;
  for (int n = 0; n < 60; ++n)
    rects.push_back({5 + plat::crt_rand() % 40 * 1.0, 5 + plat::crt_rand() % 40 * 1.0});
  // The margin of 3 on both sides leaves 54 of the strip's 60, so the side of 90 has to lie along
  // x.
  rects.push_back({10, 90});  // fits across only turned
  std::vector<NestPlacement> p(rects.size());
  ASSERT_EQ(Raskroy(2, 3, 60, static_cast<int>(rects.size()), rects.data(), p.data()), 1);
  std::vector<NestPlacement> again(rects.size());
  Raskroy(2, 3, 60, static_cast<int>(rects.size()), rects.data(), again.data());
  for (size_t a = 0; a < p.size(); ++a) {
    // The index counts from 1 in the order of the input, and the next line requires p to keep that
    // order too.
    const NestRect& r = rects[p[a].index - 1];
    EXPECT_EQ(p[a].index, static_cast<int>(a) + 1);
    const bool turned = p[a].width != r.width;
    EXPECT_DOUBLE_EQ(p[a].width, turned ? r.height : r.width);
    EXPECT_GE(p[a].y, 3);
    EXPECT_LE(p[a].y + p[a].height, 57 + 1e-9);
    EXPECT_EQ(p[a].x, again[a].x) << "deterministic";
    for (size_t b = a + 1; b < p.size(); ++b) EXPECT_FALSE(overlap(p[a], p[b])) << a << " " << b;
  }
  EXPECT_EQ(p.back().width, 90) << "turned to fit across";
  EXPECT_EQ(p.back().height, 10);
  const NestRect wide[1] = {{100, 70}};
  NestPlacement none[1];
  EXPECT_EQ(Raskroy(0, 0, 60, 1, wide, none), 0) << "fits in neither orientation";
}

}  // namespace
