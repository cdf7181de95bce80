// The indexed point classification answers as the walk over the whole chain
// does, for every point: inside, on and outside, at and near the heights of
// vertices and arc extremes, where the ray's height is stepped off the nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "contour/point_relations.h"
#include "contour/regions.h"
#include "point_index.h"
#include "test_util.h"

namespace {

using PointIndexTest = EngineTest;

constexpr double kPi = 3.14159265358979323846;

// A star of `n` vertices whose radius alternates, with repeated heights
// (a flat top and bottom) and, when `arcs`, every second edge a bulge.
BCntElement* Star(int n, bool arcs, double cx, double cy) {
  BCntElement* cur = nullptr;
  BCntElement* first = nullptr;
  double px = 0, py = 0;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * kPi * (i % n) / n;
    const double r = i % 3 == 0 ? 40.0 : 25.0 + (i % 5);
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i % n == n / 4 || i % n == n / 4 + 1) y = cy + 30;  // a flat run at one height
    if (i == 0) {
      AddBCntElement(&cur, 0, 0, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
      first = cur;
    } else if (arcs && i % 2 == 0) {
      const double mx = (px + x) / 2, my = (py + y) / 2, dx = x - px, dy = y - py;
      const double ox = mx - dy * 1.5, oy = my + dx * 1.5;
      AddBCntElement(&cur, i, 2, 1, x, y, 0, ox, oy, std::hypot(x - ox, y - oy), 0, 0, 0, 0);
    } else {
      AddBCntElement(&cur, i, 1, 0, x, y, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    px = x;
    py = y;
  }
  MeasureElements(first);
  return first;
}

// Grid points, the vertices, points along the elements and points at the
// heights of the vertices and slightly above and below them.
std::vector<Pt> Probes(const BCntElement* chain) {
  std::vector<Pt> p;
  for (int i = 0; i <= 60; ++i)
    for (int j = 0; j <= 60; ++j) p.push_back({-45 + 1.5 * i, -45 + 1.5 * j});
  const double tt = gEngineTol.tolThird;
  std::mt19937 rng(26);
  std::uniform_real_distribution<double> u(-45, 45);
  for (const BCntElement* e = chain; e; e = e->next) {
    p.push_back({e->x, e->y});
    if (e->prev) p.push_back({(e->x + e->prev->x) / 2, (e->y + e->prev->y) / 2});
    for (double dy : {0.0, tt / 2, -tt / 2, 2 * tt, -2 * tt})
      for (int k = 0; k < 4; ++k) p.push_back({u(rng), e->y + dy});
    if (e->arcDir) {
      p.push_back({e->cx, e->cy + e->radius});
      p.push_back({e->cx, e->cy - e->radius});
      p.push_back({u(rng), e->cy + e->radius});
      p.push_back({u(rng), e->cy - e->radius});
    }
  }
  return p;
}

// Every range that holds a height is among those given for it, in order;
// also for tall ranges that thin the buckets out.
TEST(HeightBucketsTest, GivesEveryRangeThatHoldsTheHeight) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (double tall : {0.1, 5.0, 20.0}) {
    std::vector<double> lo, hi;
    for (int i = 0; i < 300; ++i) {
      const double a = u(rng), b = a + tall * (u(rng) + 10) / 20;
      lo.push_back(a);
      hi.push_back(b);
    }
    HeightBuckets buckets;
    buckets.Build(lo, hi);
    for (int q = 0; q < 2000; ++q) {
      const double y = q < 300 ? (q % 2 ? lo[q] : hi[q]) : u(rng) * 1.5;
      auto [b, e] = buckets.At(y);
      EXPECT_TRUE(std::is_sorted(b, e));
      for (int i = 0; i < 300; ++i)
        if (lo[i] <= y && y <= hi[i]) {
          EXPECT_TRUE(std::binary_search(b, e, i)) << y << " " << i;
        }
    }
  }
}

TEST_F(PointIndexTest, ClassifiesAsTheWalkOverTheChain) {
  for (bool arcs : {false, true})
    for (int n : {8, 37, 400}) {
      BCntElement* chain = Star(n, arcs, 0, 0);
      ContourPointIndex index;
      ASSERT_EQ(index.Build(chain), 0);
      int inside = 0, on = 0;
      for (const Pt& q : Probes(chain)) {
        const int want = ClassifyPointContour(q.x, q.y, chain);
        ASSERT_EQ(index.Classify(q.x, q.y), want) << n << " " << arcs << " " << q.x << " " << q.y;
        inside += want > 0;
        on += want == 0;
      }
      EXPECT_GT(inside, 100);  // the probes reach all three answers
      EXPECT_GT(on, n);
      FreeBCntElements(&chain);
    }
}

TEST_F(PointIndexTest, FindsTheRegionAsTheWalkDoes) {
  BCnt* island = MakeContour(Star(50, true, 0, 0));
  ReverseElements(&island->first);
  UpdateBCnt(island);
  BCntRegion* regions = RegionOf(MakeRect(-60, -60, 60, 60), island);
  BCntRegion* cursor = regions;
  AddBCntRegion(&cursor, 1, MakeCircle(100, 0, 20, 1), nullptr, nullptr, nullptr);
  ASSERT_EQ(regions->next, cursor);
  RegionPointIndex index;
  ASSERT_EQ(index.Build(regions), 0);
  std::vector<Pt> probes = Probes(island->first);
  for (int i = 0; i <= 40; ++i) probes.push_back({-70.0 + 5 * i, 0.5 * i - 10});
  probes.push_back({120, 0});
  probes.push_back({60, 10});
  for (const Pt& q : probes) {
    BCntRegion* r1 = nullptr;
    BCntRegion* r2 = nullptr;
    BCnt* c1 = nullptr;
    BCnt* c2 = nullptr;
    ASSERT_EQ(index.FindRegionOfPoint(q.x, q.y, &r1, &c1),
              FindRegionOfPoint(q.x, q.y, regions, &r2, &c2))
        << q.x << " " << q.y;
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(c1, c2);
  }
  FreeBCntRegions(&regions);
}

}  // namespace
