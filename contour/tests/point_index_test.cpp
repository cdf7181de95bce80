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

// A point the index calls far from the chain has no nearest point within
// the tolerance; points off the chain are mostly called far.
TEST_F(PointIndexTest, FarPointsHaveNoNearPointWithinTheTolerance) {
  const double tol = 1e-3;
  for (bool arcs : {false, true}) {
    BCntElement* chain = Star(200, arcs, 0, 0);
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    int far = 0;
    std::vector<Pt> probes = Probes(chain);
    for (const BCntElement* e = chain; e; e = e->next)
      for (double d : {0.5 * tol, 0.99 * tol, 1.01 * tol, 3 * tol}) {
        probes.push_back({e->x + d, e->y});
        probes.push_back({e->x, e->y - d});
      }
    for (const Pt& q : probes) {
      double dist, nx, ny, pos;
      BCntElement* el;
      NearestPointOnContour(q.x, q.y, chain, &dist, &nx, &ny, &pos, &el);
      if (index.FarFrom(q.x, q.y, tol)) {
        ++far;
        EXPECT_GT(dist, tol) << q.x << " " << q.y;
      }
    }
    EXPECT_GT(far, arcs ? 100 : 3000) << arcs;  // an arc is boxed with its whole circle
    FreeBCntElements(&chain);
  }
}

// Points a few tolerances off the middle of every element, and for arcs
// points on their circles beyond their ends: a point the index calls far
// has no nearest point within the tolerance and one it calls near has one,
// and the index tells the arc from the rest of its circle.
TEST_F(PointIndexTest, NearAndFarAgreeWithTheNearestPoint) {
  const double tol = 1e-3;
  for (bool arcs : {false, true}) {
    BCntElement* chain = Star(200, arcs, 0, 0);
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    struct Probe {
      Pt q;
      double off;  // in tolerances from the element's middle; 0 elsewhere
    };
    std::vector<Probe> probes;
    for (const Pt& q : Probes(chain)) probes.push_back({q, 0});
    for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
      double mx = (p->x + e->x) / 2, my = (p->y + e->y) / 2;
      double ux = -(e->y - p->y), uy = e->x - p->x;
      if (e->arcDir) {
        // The arc's middle lies on its circle towards the chord's middle.
        ux = mx - e->cx;
        uy = my - e->cy;
        const double r = e->radius, k = r / std::hypot(ux, uy);
        mx = e->cx + ux * k;
        my = e->cy + uy * k;
        const double a0 = std::atan2(p->y - e->cy, p->x - e->cx);
        const double a1 = std::atan2(e->y - e->cy, e->x - e->cx);
        for (double a : {a0 - 0.05 * e->arcDir, a1 + 0.05 * e->arcDir})
          probes.push_back({{e->cx + r * std::cos(a), e->cy + r * std::sin(a)}, 0});
      }
      const double len = std::hypot(ux, uy);
      for (double off : {0.5, 0.99, 1.01, 1.9, 2.1, 4.0})
        for (int side : {-1, 1})
          probes.push_back(
              {{mx + side * off * tol * ux / len, my + side * off * tol * uy / len}, off});
    }
    int near = 0, far = 0;
    for (const Probe& pr : probes) {
      const Pt q = pr.q;
      double dist, nx, ny, pos, d2, pos2;
      BCntElement* el;
      NearestPointOnContour(q.x, q.y, chain, &dist, &nx, &ny, &pos, &el);
      index.Nearest(q.x, q.y, &d2, &nx, &ny, &pos2, &el);
      const bool isFar = index.FarFrom(q.x, q.y, tol), isNear = index.NearTo(q.x, q.y, tol);
      EXPECT_FALSE(isFar && isNear) << q.x << " " << q.y;
      if (isFar) EXPECT_GT(dist, tol) << q.x << " " << q.y;
      if (isNear) {
        EXPECT_LE(dist, tol) << q.x << " " << q.y;
        EXPECT_LE(d2, tol) << q.x << " " << q.y;
      }
      // Well off an element's middle is far from the chain, just off it near.
      if (pr.off == 4.0) EXPECT_TRUE(isFar) << arcs << " " << q.x << " " << q.y;
      if (pr.off == 0.5) EXPECT_TRUE(isNear) << arcs << " " << q.x << " " << q.y;
      near += isNear;
      far += isFar;
    }
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, 3000);
    FreeBCntElements(&chain);
  }
}

// The nearest point found through the index is the walk's, element and
// position alike, for points near and far.
TEST_F(PointIndexTest, NearestPointAsTheWalkFindsIt) {
  for (bool arcs : {false, true}) {
    BCntElement* chain = Star(300, arcs, 0, 0);
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    std::vector<Pt> probes = Probes(chain);
    probes.push_back({200, 3});
    probes.push_back({-3, -90});
    for (const Pt& q : probes) {
      double d1, x1, y1, p1, d2, x2, y2, p2;
      BCntElement* e1;
      BCntElement* e2;
      NearestPointOnContour(q.x, q.y, chain, &d1, &x1, &y1, &p1, &e1);
      index.Nearest(q.x, q.y, &d2, &x2, &y2, &p2, &e2);
      ASSERT_EQ(e2, e1) << q.x << " " << q.y;
      EXPECT_EQ(d2, d1);
      EXPECT_EQ(x2, x1);
      EXPECT_EQ(y2, y1);
      EXPECT_EQ(p2, p1);
    }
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
