// The indexed point classification answers as the walk over the whole chain
// does, for every point: inside, on and outside, at and near the heights of
// vertices and arc extremes, where the ray's height is stepped off the nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "contour/chain_ops.h"
#include "contour/element_distance.h"
#include "contour/point_relations.h"
#include "contour/regions.h"
#include "platform/fault_injection.h"
#include "point_index.h"
#include "point_tests.h"
#include "trace.h"
#include "test_util.h"
#include "cut.h"
#include "point_relations_internal.h"

namespace {

using PointIndexTest = EngineTest;

constexpr double kPi = 3.14159265358979323846;

// A star of `n` vertices whose radius alternates, with repeated heights
// (a flat top and bottom) and, when `arcs`, every second edge from vertex
// `arcsFrom` on a bulge.
BCntElement* Star(int n, bool arcs, double cx, double cy, int arcsFrom = 0) {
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
    } else if (arcs && i % 2 == 0 && i >= arcsFrom) {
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
  // Points on the chain within the accuracy, but beside the box of the
  // element they lie on: its ends, and an arc's leftmost and rightmost
  // points, moved out across.
  const double ta = gEngineTol.tolAccuracy;
  for (const BCntElement* e = chain; e; e = e->next) {
    p.push_back({e->x, e->y});
    for (double dx : {0.9 * ta, -0.9 * ta}) p.push_back({e->x + dx, e->y});
    if (e->arcDir)
      for (double dx : {e->radius + 0.9 * ta, -e->radius - 0.9 * ta})
        p.push_back({e->cx + dx, e->cy});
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

// The index's nearest point to q is the walk's, element and position
// alike; returns the distance.
double ExpectNearestAsTheWalk(const ContourPointIndex& index, const BCntElement* chain, Pt q) {
  double d1, x1, y1, p1, d2, x2, y2, p2;
  BCntElement* e1;
  BCntElement* e2;
  NearestPointOnContour(q.x, q.y, chain, &d1, &x1, &y1, &p1, &e1);
  index.Nearest(q.x, q.y, &d2, &x2, &y2, &p2, &e2);
  EXPECT_EQ(e2, e1) << q.x << " " << q.y;
  EXPECT_EQ(d2, d1);
  EXPECT_EQ(x2, x1);
  EXPECT_EQ(y2, y1);
  EXPECT_EQ(p2, p1);
  return d1;
}

// Every range that holds a height is among those given for it, in order;
// also for tall ranges that thin the buckets out. The buckets are as fine
// as the ranges' heights allow: one per range for short ranges, and for
// tall ones no coarser than the summed heights need while each range is
// filed in a few buckets at most.
TEST(HeightBucketsTest, GivesEveryRangeThatHoldsTheHeight) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (double tall : {0.01, 0.1, 5.0, 20.0, 200.0}) {
    std::vector<double> lo, hi;
    double summed = 0;
    for (int i = 0; i < 300; ++i) {
      const double a = u(rng), b = a + tall * (u(rng) + 10) / 20;
      lo.push_back(a);
      hi.push_back(b);
      summed += b - a;
    }
    HeightBuckets buckets;
    buckets.Build(lo, hi);
    const double span = *std::max_element(hi.begin(), hi.end()) - *std::min_element(lo.begin(), lo.end());
    EXPECT_GE(buckets.Count(), std::min(300.0, std::floor(300 * span / summed))) << tall;
    if (tall <= 0.01) {
      EXPECT_EQ(buckets.Count(), 300);
    }
    EXPECT_LE(buckets.Crowding() * buckets.Count(), 4 * 300 + 16) << tall;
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

// A few ranges, whose buckets are filed in place, and a rebuild of the same
// buckets with more ranges, which no longer fit there: every range that
// holds a height is given for it, in order, each once.
TEST(HeightBucketsTest, FewRangesInPlaceAndMoreAfterThem) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-10, 10);
  HeightBuckets buckets;
  for (int n : {1, 2, 5, 9, 12, 40, 3}) {
    std::vector<double> lo, hi;
    for (int i = 0; i < n; ++i) {
      const double a = u(rng);
      lo.push_back(a);
      hi.push_back(a + (i % 3 ? 0.5 : 15.0) * (u(rng) + 10) / 20);
    }
    buckets.Build(lo, hi);
    for (int q = 0; q < 400; ++q) {
      const double y = q < 2 * n ? (q % 2 ? lo[q / 2] : hi[q / 2]) : u(rng) * 1.5;
      auto [b, e] = buckets.At(y);
      EXPECT_TRUE(std::adjacent_find(b, e, std::greater_equal<int>()) == e) << n;
      for (int i = 0; i < n; ++i)
        if (lo[i] <= y && y <= hi[i]) {
          EXPECT_TRUE(std::binary_search(b, e, i)) << n << " " << y << " " << i;
        }
    }
  }
}

// Buckets rebuilt with no ranges give none at any height, where the last
// build's heights were too; ranges all of one height, or one not finite,
// share a single bucket, which every height they hold gets.
TEST(HeightBucketsTest, NoRangesGiveNoneAndOneBucketGivesAll) {
  HeightBuckets buckets;
  const std::vector<double> heights = {-20, -3, -1, -0.5, 0, 0.25, 1, 2.5, 7, 20};
  const std::vector<double> lo = {-3, 0, 2}, hi = {1, 2.5, 7};
  buckets.Build(lo, hi);
  ASSERT_GT(buckets.Count(), 1);
  buckets.Build({}, {});
  for (const double y : heights) {
    const auto [b, e] = buckets.At(y);
    EXPECT_EQ(b, e) << y;
  }
  const std::vector<double> flat = {2, 2, 2};
  buckets.Build(flat, flat);
  EXPECT_EQ(buckets.Count(), 1);
  const auto [fb, fe] = buckets.At(2);
  EXPECT_EQ(std::vector<int>(fb, fe), (std::vector<int>{0, 1, 2}));
  const std::vector<double> open = {0, -HUGE_VAL, 1}, shut = {1, 5, 3};
  buckets.Build(open, shut);
  EXPECT_EQ(buckets.Count(), 1);
  for (const double y : heights) {
    const auto [b, e] = buckets.At(y);
    EXPECT_EQ(std::vector<int>(b, e), (std::vector<int>{0, 1, 2})) << y;
  }
}

TEST_F(PointIndexTest, ClassifiesAsTheWalkOverTheChain) {
  // Arcs from the start, none, and arcs only after a run of lines, whose
  // boxes the index keeps with the arcs'.
  for (int arcsFrom : {0, -1, 9})
    for (int n : {8, 37, 400}) {
      const bool arcs = arcsFrom >= 0;
      BCntElement* chain = Star(n, arcs, 0, 0, arcsFrom);
      ContourPointIndex index;
      ASSERT_EQ(index.Build(chain), 0);
      std::vector<const BCntElement*> elements;
      for (const BCntElement* e = chain; e; e = e->next) elements.push_back(e);
      int inside = 0, on = 0, onElement = 0;
      for (const Pt& q : Probes(chain)) {
        const int want = ClassifyPointContour(q.x, q.y, chain);
        int at = -1;
        ASSERT_EQ(index.Classify(q.x, q.y, &at), want)
            << n << " " << arcs << " " << q.x << " " << q.y;
        // An element reported for the point is one that measures it on.
        if (at >= 0) {
          EXPECT_EQ(want, 0);
          ASSERT_LT(at + 1, static_cast<int>(elements.size()));
          EXPECT_TRUE(PointOnElement(q.x, q.y, elements[at], elements[at + 1],
                                     gEngineTol.tolAccuracy))
              << q.x << " " << q.y << " " << at;
          ++onElement;
        }
        inside += want > 0;
        on += want == 0;
      }
      EXPECT_GT(inside, 100);  // the probes reach all three answers
      EXPECT_GT(on, n);
      EXPECT_GT(onElement, n);
      FreeBCntElements(&chain);
    }
}

// A chain of a few monotone pieces is classified by a ray that takes every
// piece in chain order, the first and last continuing each other or not:
// circles of quarter arcs starting at each quarter and between them, a
// rectangle, a triangle and a kite, either way round.
TEST_F(PointIndexTest, ClassifiesChainsOfFewPiecesAsTheWalk) {
  std::vector<BCntElement*> chains;
  // `gap`: the last point stands that far above the first, within the
  // closing tolerance, so that the first and last piece share heights.
  const auto polygon = [&](std::vector<Pt> pts, double gap = 0) {
    BCntElement* cur = nullptr;
    pts.push_back({pts.front().x, pts.front().y + gap});
    for (size_t i = 0; i < pts.size(); ++i)
      AddBCntElement(&cur, static_cast<int>(i), i ? 1 : 0, 0, pts[i].x, pts[i].y, 0, 0, 0, 0, 0,
                     0, 0, 0);
    while (cur->prev) cur = cur->prev;
    MeasureElements(cur);
    chains.push_back(cur);
  };
  for (int dir : {1, -1})
    for (double a0 : {0.0, kPi / 2, kPi, 1.5 * kPi, 0.3, 2.0}) {
      const double R = 30;
      BCntElement* cur = nullptr;
      AddBCntElement(&cur, 0, 0, 0, R * std::cos(a0), R * std::sin(a0), 0, 0, 0, 0, 0, 0, 0, 0);
      for (int i = 1; i <= 4; ++i) {
        const double a = a0 + dir * i * kPi / 2;
        AddBCntElement(&cur, i, 2, dir, R * std::cos(a), R * std::sin(a), 0, 0, 0, R, 0, 0, 0, 0);
      }
      while (cur->prev) cur = cur->prev;
      MeasureElements(cur);
      chains.push_back(cur);
    }
  for (bool turn : {false, true}) {
    std::vector<std::vector<Pt>> shapes = {{{-20, -10}, {20, -10}, {20, 10}, {-20, 10}},
                                           {{0, -20}, {25, 15}, {-25, 5}},
                                           {{-10, 0}, {0, -20}, {10, 0}, {0, 20}}};
    for (auto& pts : shapes) {
      if (turn) std::reverse(pts.begin(), pts.end());
      polygon(pts);
    }
    // Starting halfway up an edge, the closing point a little above.
    std::vector<Pt> mid = {{20, 0}, {0, 20}, {-20, 0}, {0, -20}};
    if (turn) std::reverse(mid.begin() + 1, mid.end());
    polygon(mid, (turn ? -0.5 : 0.5) * gEngineTol.tolFar);
  }
  for (BCntElement* chain : chains) {
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    int inside = 0;
    for (const Pt& q : Probes(chain)) {
      const int want = ClassifyPointContour(q.x, q.y, chain);
      ASSERT_EQ(index.Classify(q.x, q.y), want) << chain->x << " " << q.x << " " << q.y;
      inside += want > 0;
    }
    EXPECT_GT(inside, 100);
    FreeBCntElements(&chain);
  }
}

// A piece that begins where an element ends takes that element, and any
// after it that stays at the node, as a stretch of no length, which the ray
// count passes over. The pieces here begin at nodes after repeated points,
// and inside arcs whose far end keeps one coordinate of the node bit for
// bit: a three-quarter arc past its circle's top or bottom ending straight
// below or above the centre.
TEST_F(PointIndexTest, ClassifiesPiecesBeginningAtTheirNodesAsTheWalk) {
  std::vector<BCntElement*> chains;
  struct Step {
    double x, y;
    int arcDir;  // 0 a line; else an arc about the origin
  };
  const auto chain = [&](const std::vector<Step>& steps) {
    BCntElement* cur = nullptr;
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      const int kind = i == 0 ? 0 : s.arcDir ? 2 : 1;
      AddBCntElement(&cur, static_cast<int>(i), kind, i ? s.arcDir : 0, s.x, s.y, 0, 0, 0,
                     s.arcDir ? 30.0 : 0.0, 0, 0, 0, 0);
    }
    while (cur->prev) cur = cur->prev;
    MeasureElements(cur);
    chains.push_back(cur);
  };
  for (double side : {1.0, -1.0})
    for (int dir : {1, -1}) {
      // From the right (left) extreme three quarters round to the bottom or
      // top, then a quarter back; or on down (up) along a line, the piece
      // from the top (bottom) running on past the arc, and round a corner.
      const double endY = -30.0 * dir * side;
      chain({{30 * side, 0, 0}, {0, endY, dir}, {30 * side, 0, dir}});
      chain({{30 * side, 0, 0}, {0, endY, dir}, {0, endY * 5 / 3, 0},
             {30 * side, endY * 5 / 3, 0}, {30 * side, 0, 0}});
      // The same, each end repeated once or twice.
      chain({{30 * side, 0, 0}, {0, endY, dir}, {0, endY, 0}, {0, endY, 0}, {30 * side, 0, dir},
             {30 * side, 0, 0}});
    }
  for (bool turn : {false, true}) {
    // A kite whose top and bottom are repeated, and one with an arc ending
    // at a repeated top.
    std::vector<Step> kite = {{0, -20, 0}, {10, 0, 0},  {0, 20, 0},   {0, 20, 0},
                              {0, 20, 0},  {-10, 0, 0}, {0, -20, 0}, {0, -20, 0}};
    std::vector<Step> bulge = {{30, 0, 0}, {0, 30, 1}, {0, 30, 0}, {-10, 0, 0}, {0, -20, 0},
                               {0, -20, 0}, {30, 0, 0}};
    for (auto* steps : {&kite, &bulge}) {
      if (turn) {
        // The same points the other way round, each arc turned with them.
        const size_t n = steps->size();
        std::vector<Step> back(n);
        for (size_t j = 0; j < n; ++j)
          back[j] = {(*steps)[n - 1 - j].x, (*steps)[n - 1 - j].y, j ? -(*steps)[n - j].arcDir : 0};
        *steps = back;
      }
      chain(*steps);
    }
  }
  for (BCntElement* c : chains) {
    ContourPointIndex index;
    ASSERT_EQ(index.Build(c), 0);
    std::vector<Pt> probes = Probes(c);
    // Across the whole chain at the heights just off its nodes.
    const double tt = gEngineTol.tolThird;
    for (double y : {30.0, 20.0, 0.0, -20.0, -30.0})
      for (double dy : {tt / 2, -tt / 2, 1.5 * tt, -1.5 * tt, 1.0, -1.0})
        for (int i = 0; i <= 40; ++i) probes.push_back({-40 + 2.0 * i, y + dy});
    int inside = 0;
    for (const Pt& q : probes) {
      const int want = ClassifyPointContour(q.x, q.y, c);
      ASSERT_EQ(index.Classify(q.x, q.y), want) << c->x << " " << q.x << " " << q.y;
      inside += want > 0;
    }
    EXPECT_GT(inside, 50);
    FreeBCntElements(&c);
  }
}

// The index finds the chain's monotone pieces on its own walk over the
// chain: memory running out at any of its nodes leaves no node behind, and
// the index built in full answers as the walk over the chain does. The
// star turns often enough that nodes past those made on the stack are
// allocated.
TEST_F(PointIndexTest, BuildOutOfMemoryLeavesNoMonotoneNodes) {
  BCntElement* chain = Star(73, true, 0, 0);
  const long live = ContourLiveBlocks();
  int failed = 0;
  for (long n = 0; n < 64; ++n) {
    ContourPointIndex index;
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    const int r = index.Build(chain);
    plat::fault::stop(plat::fault::Point::allocation);
    failed += plat::fault::injected(plat::fault::Point::allocation) > 0;
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
    if (plat::fault::injected(plat::fault::Point::allocation) > 0) continue;
    ASSERT_EQ(r, 0);
    for (const Pt& q : Probes(chain))
      ASSERT_EQ(index.Classify(q.x, q.y), ClassifyPointContour(q.x, q.y, chain)) << n;
    break;
  }
  EXPECT_GT(failed, 2);  // the nodes' allocations were made to fail
  FreeBCntElements(&chain);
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

// An arc whose ends lie well off its circle is near a point at its ends:
// the ends count as well as the circle, so the far test must not settle on
// the circle alone. Four such quarter arcs make a circle; their shared ends
// are the only parts within reach of a point there.
TEST_F(PointIndexTest, FarFromCountsArcEndsOffTheirCircle) {
  const double tol = 1e-3, R = 10, off = 10 * tol;
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, R, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* chain = cur;
  const Pt ends[] = {{0, R}, {-R, 0}, {0, -R}, {R, 0}};
  for (int i = 0; i < 4; ++i)
    AddBCntElement(&cur, i + 1, 2, 1, ends[i].x, ends[i].y, 0, 0, 0, R + off, 0, 0, 0, 0);
  MeasureElements(chain);
  ContourPointIndex index;
  ASSERT_EQ(index.Build(chain), 0);
  for (const Pt& q : ends)
    for (double d : {0.0, 0.5 * tol, -0.5 * tol}) {
      EXPECT_FALSE(index.FarFrom(q.x + d, q.y + d, tol)) << q.x << " " << q.y << " " << d;
    }
  // On the circle between the ends, and well off both circle and ends.
  const double h = (R + off) / std::sqrt(2.0);
  EXPECT_FALSE(index.FarFrom(h, h, tol));
  EXPECT_TRUE(index.FarFrom(0.5 * R, 0.5 * R, tol));
  EXPECT_TRUE(index.FarFrom(R - 0.1, 0, tol));
  FreeBCntElements(&chain);
}

// Points about a star of long slanted edges, which crowd every cell of the
// index, from well within to well beyond the far test's reach off an edge
// (beside it and past its ends): the answer is that of measuring every
// edge, whether or not the point lies far off the edge's line.
TEST_F(PointIndexTest, FarFromOffCrowdedSlantedLinesAsEveryEdgeMeasures) {
  const double tol = 1e-6, pi = 4 * std::atan(1.0);
  std::vector<Pt> star;
  for (int k = 0; k < 800; ++k) {
    const double a = pi * k / 400 + 0.3 * pi / 400, r = k % 2 ? 90.0 : 110.0;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  star.push_back(star.front());
  BCntElement* chain = MakePolyline(star);
  ContourPointIndex index;
  ASSERT_EQ(index.Build(chain), 0);
  int far = 0, near = 0;
  for (size_t k = 0; k + 1 < star.size(); k += 7) {
    const Pt a = star[k], b = star[k + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    for (double along : {-0.01, 0.0, 0.3, 0.5, 1.0, 1.01})
      for (double off : {0.5, 0.99, 1.01, 1.9, 2.1, 3.0, 40.0})
        for (double side : {1.0, -1.0}) {
          const double px = a.x + along * (b.x - a.x), py = a.y + along * (b.y - a.y);
          const double reach = 2 * tol + 1e-9 * (1 + std::fabs(px) + std::fabs(py));
          const double x = px - side * uy * off * reach, y = py + side * ux * off * reach;
          const double here = 2 * tol + 1e-9 * (1 + std::fabs(x) + std::fabs(y));
          bool isFar = true;
          for (size_t i = 0; i + 1 < star.size() && isFar; ++i) {
            double nx, ny, d;
            ProjectPointOnLine(x, y, star[i].x, star[i].y, star[i + 1].x, star[i + 1].y, &nx, &ny,
                               &d);
            isFar = d > here;
          }
          (isFar ? far : near) += 1;
          EXPECT_EQ(index.FarFrom(x, y, tol), isFar) << k << " " << along << " " << off;
        }
  }
  EXPECT_GT(far, 100);
  EXPECT_GT(near, 100);
  FreeBCntElements(&chain);
}

// Points within the last bits of the far test's reach off a circle of four
// quarter arcs, away from their ends: the answer is that of the library's
// distance to the centre, which the plain root, a bit or two apart, does not
// decide there.
TEST_F(PointIndexTest, FarFromAtTheReachByTheLibraryDistance) {
  const double tol = 1e-6, R = 10, cx = 0.25, cy = 3;
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, cx + R, cy, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* chain = cur;
  const Pt ends[] = {{cx, cy + R}, {cx - R, cy}, {cx, cy - R}, {cx + R, cy}};
  for (int i = 0; i < 4; ++i)
    AddBCntElement(&cur, i + 1, 2, 1, ends[i].x, ends[i].y, 0, cx, cy, R, 0, 0, 0, 0);
  MeasureElements(chain);
  ContourPointIndex index;
  ASSERT_EQ(index.Build(chain), 0);
  const double ulp = std::nextafter(R, 20.0) - R;
  int rootDiffers = 0;
  for (int i = 0; i < 200; ++i) {
    const double a = 0.2 + i * (1.1 / 200);  // clear of the ends at 0 and a quarter turn
    const double c = std::cos(a), s = std::sin(a);
    // The reach at the circle's points there, as the index takes it.
    const double reach = 2 * tol + 1e-9 * (1 + std::fabs(cx + R * c) + std::fabs(cy + R * s));
    for (double side : {1.0, -1.0})
      for (int j = -24; j <= 24; ++j) {
        const double at = R + side * reach + j * ulp;
        const double x = cx + at * c, y = cy + at * s;
        const double exact = std::fabs(std::hypot(cx - x, cy - y) - R);
        const double root = std::fabs(std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y)) - R);
        const double here = 2 * tol + 1e-9 * (1 + std::fabs(x) + std::fabs(y));
        rootDiffers += (root > here) != (exact > here);
        EXPECT_EQ(index.FarFrom(x, y, tol), exact > here) << i << " " << side << " " << j;
      }
  }
  EXPECT_GT(rootDiffers, 0);
  FreeBCntElements(&chain);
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
      if (isFar) {
        EXPECT_GT(dist, tol) << q.x << " " << q.y;
      }
      if (isNear) {
        EXPECT_LE(dist, tol) << q.x << " " << q.y;
        EXPECT_LE(d2, tol) << q.x << " " << q.y;
      }
      // Well off an element's middle is far from the chain, just off it near.
      if (pr.off == 4.0) {
        EXPECT_TRUE(isFar) << arcs << " " << q.x << " " << q.y;
      }
      if (pr.off == 0.5) {
        EXPECT_TRUE(isNear) << arcs << " " << q.x << " " << q.y;
      }
      near += isNear;
      far += isFar;
    }
    EXPECT_GT(near, 1000);
    EXPECT_GT(far, 3000);
    FreeBCntElements(&chain);
  }
}

// A point the index finds far from the chain by a tolerance of at least the
// accuracy lies on none of its elements: classified without measuring
// them, it gets the walk's answer. Points off the elements' middles and
// ends by a few accuracies, where the far test's reach ends, and off arcs'
// circles beyond their ends; lines and arcs, among them quarter arcs whose
// ends lie off their circles at its extremes, so that each arc keeps within
// its box. Below the accuracy the far test proves
// nothing of the sort, and a point on the chain is found on it.
TEST_F(PointIndexTest, ClassifiesAPointFoundFarWithoutMeasuringTheElements) {
  const double ta = gEngineTol.tolAccuracy;
  std::vector<BCntElement*> chains = {Star(37, false, 0, 0), Star(200, true, 0, 0),
                                      Star(8, true, 0, 0)};
  {
    // Quarter arcs whose shared ends lie a few accuracies off their circle,
    // inside it, at its extremes.
    const double R = 10, off = 3 * ta;
    BCntElement* cur = nullptr;
    AddBCntElement(&cur, 0, 0, 0, R, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    chains.push_back(cur);
    const Pt ends[] = {{0, R}, {-R, 0}, {0, -R}, {R, 0}};
    for (int i = 0; i < 4; ++i)
      AddBCntElement(&cur, i + 1, 2, 1, ends[i].x, ends[i].y, 0, 0, 0, R + off, 0, 0, 0, 0);
    MeasureElements(chains.back());
  }
  for (BCntElement* chain : chains) {
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    std::vector<Pt> probes = Probes(chain), on;
    for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
      const double mx = (p->x + e->x) / 2, my = (p->y + e->y) / 2;
      on.push_back({e->x, e->y});
      if (!e->arcDir) on.push_back({mx, my});
      for (double k : {0.5, 1.0, 1.5, 1.9, 2.1, 2.5, 3.0, 5.0})
        for (const Pt& c : {Pt{mx, my}, Pt{e->x, e->y}})
          for (int side : {-1, 1}) {
            probes.push_back({c.x + side * k * ta, c.y});
            probes.push_back({c.x, c.y + side * k * ta});
            probes.push_back({c.x + side * k * ta * 0.7, c.y + k * ta * 0.7});
          }
      if (e->arcDir) {
        const double a1 = std::atan2(e->y - e->cy, e->x - e->cx);
        for (double k : {0.5, 1.0, 1.5, 2.5})
          for (double dr : {-ta, 0.0, ta}) {
            const double a = a1 + e->arcDir * k * ta / e->radius, r = e->radius + dr;
            probes.push_back({e->cx + r * std::cos(a), e->cy + r * std::sin(a)});
          }
      }
    }
    int far = 0;
    for (double tol : {ta, 1.5 * ta, 1e-3})
      for (const Pt& q : probes) {
        if (!index.FarFrom(q.x, q.y, tol)) continue;
        ++far;
        ASSERT_EQ(index.ClassifyFar(q.x, q.y, tol), ClassifyPointContour(q.x, q.y, chain))
            << tol << " " << q.x << " " << q.y;
      }
    EXPECT_GT(far, 1000);
    int onChain = 0;  // the vertices of arcs off their circle are not on them
    for (const Pt& q : on) {
      if (ClassifyPointContour(q.x, q.y, chain) != 0) continue;
      ++onChain;
      ASSERT_EQ(index.ClassifyFar(q.x, q.y, 0.5 * ta), 0) << q.x << " " << q.y;
    }
    EXPECT_GT(onChain, 0);
    FreeBCntElements(&chain);
  }
}

// Within the accuracy the index tells a point near the chain exactly when
// some element measures within the tolerance of it: the elements whose
// boxes keep beyond reach are left unmeasured, never one that measures
// within it. Points a fraction of the tolerance either side of it off the
// elements' middles and ends, and on arcs' circles just beyond their ends.
TEST_F(PointIndexTest, NearToAsTheMeasureOfEveryElement) {
  const double tol = gEngineTol.tolAccuracy;
  for (int n : {12, 200}) {
    BCntElement* chain = Star(n, true, 0, 0);
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    std::vector<Pt> probes;
    for (const BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
      const double mx = (p->x + e->x) / 2, my = (p->y + e->y) / 2;
      for (double off : {0.0, 0.5, 0.99, 1.01, 1.5, 3.0})
        for (const Pt& at : {Pt{mx, my}, Pt{e->x, e->y}})
          for (int k = 0; k < 8; ++k)
            probes.push_back({at.x + off * tol * std::cos(k * kPi / 4),
                              at.y + off * tol * std::sin(k * kPi / 4)});
      if (e->arcDir) {
        const double a1 = std::atan2(e->y - e->cy, e->x - e->cx);
        for (double da : {1e-9, 1e-8, 3e-8, 1e-7})
          for (double dr : {0.0, 0.9 * tol, 1.1 * tol})
            probes.push_back({e->cx + (e->radius + dr) * std::cos(a1 + da * e->arcDir),
                              e->cy + (e->radius + dr) * std::sin(a1 + da * e->arcDir)});
      }
    }
    int near = 0, apart = 0, count = 0;
    for (const BCntElement* e = chain->next; e; e = e->next) ++count;
    for (const Pt& q : probes) {
      bool measured = false;
      int nearest = -1;  // the first element within tol
      int k = 0;
      for (const BCntElement *p = chain, *e = chain->next; e && !measured; p = e, e = e->next, ++k)
        if (ElementDistance(q.x, q.y, p, e) <= tol) {
          measured = true;
          nearest = k;
        }
      // The element named to be measured first, near or not, leaves the
      // answer as it is.
      for (int first : {-1, 0, count / 2, count - 1, nearest, (nearest + 1) % count})
        ASSERT_EQ(index.NearTo(q.x, q.y, tol, first), measured)
            << n << " " << q.x << " " << q.y << " " << first;
      near += measured;
      apart += !measured;
    }
    EXPECT_GT(near, 100);
    EXPECT_GT(apart, 100);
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
    for (const Pt& q : probes) ExpectNearestAsTheWalk(index, chain, q);
    FreeBCntElements(&chain);
  }
}

// Shapes whose rays at most heights cross many elements, or whose elements
// span many heights: spikes that stand nearly upright, a comb of tall thin
// teeth with flat tops, and a rim of arcs around thin spikes.
struct TallShape {
  const char* name;
  BCntElement* (*make)();
};

// A star of 2k points between radii 90 and 110 (closed).
BCntElement* SpikeStar(int k) {
  std::vector<Pt> p;
  for (int i = 0; i <= 2 * k; ++i) {
    const double a = kPi * (i % (2 * k)) / k + 0.3 * kPi / k, r = i % 2 ? 90.0 : 110.0;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return MakePolyline(p);
}

// Teeth 0.02 wide and 40 tall, 0.05 apart, their tops and the gaps flat.
BCntElement* Comb() {
  std::vector<Pt> p{{0, -10}};
  for (int i = 0; i < 200; ++i) {
    const double x = 0.05 * i;
    p.push_back({x, 0});
    p.push_back({x + 0.001, 40});
    p.push_back({x + 0.021, 40});
    p.push_back({x + 0.02, 0});
  }
  p.push_back({10, 0});
  p.push_back({10, -10});
  p.push_back({0, -10});
  return MakePolyline(p);
}

// Thin spikes up from a base whose sides and bottom are arcs.
BCntElement* ArcRimSpikes() {
  std::vector<Step> s;
  for (int i = 0; i < 60; ++i) {
    const double x = -30 + i;
    s.push_back(L(x + 0.45, 60 - (i % 7)));
    s.push_back(L(x + 0.5, 0));
    s.push_back(L(x + 1, 0));
  }
  s.push_back(A(30, -20, 30, -10, -1));
  s.push_back(A(-30, -20, 0, -20, -1));
  s.push_back(A(-30, 0, -30, -10, -1));
  return MakeChain(-30, 0, s);
}

const TallShape kTallShapes[] = {
    {"spike star", [] { return SpikeStar(400); }},
    {"comb", Comb},
    {"arc rim spikes", ArcRimSpikes},
};

// Points of a circle through the shape, the vertices, points on and just
// off every element, and points at the vertices' heights.
std::vector<Pt> TallProbes(const BCntElement* chain) {
  std::vector<Pt> p = Probes(chain);
  double xmin, ymin, xmax, ymax;
  ElementsExtents(chain, &xmin, &ymin, &xmax, &ymax);
  const double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2;
  const double rx = (xmax - xmin) * 0.46, ry = (ymax - ymin) * 0.46;
  for (int i = 0; i < 3000; ++i) {
    const double a = 2 * kPi * i / 3000;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  const double ta = gEngineTol.tolAccuracy;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(xmin, xmax);
  for (const BCntElement *q = chain, *e = chain->next; e; q = e, e = e->next) {
    for (double f : {0.25, 0.5, 0.999}) {
      const double x = q->x + f * (e->x - q->x), y = q->y + f * (e->y - q->y);
      for (double d : {0.0, ta / 2, 2 * ta}) {
        p.push_back({x + d, y});
        p.push_back({x - d, y - d});
      }
    }
    p.push_back({ux(rng), e->y});
  }
  return p;
}

// Every item that comes within the margin of a point is among those the
// grid gives for it, lines steep, flat and slanted.
TEST(ElementGridTest, GivesEveryItemWithinTheMarginOfAPoint) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-50, 50), t(0, 1);
  std::vector<double> segs;
  std::vector<bool> line;
  for (int i = 0; i < 400; ++i) {
    const double x = u(rng), y = u(rng);
    const int shape = i % 4;
    const double dx = shape == 0 ? 1e-7 : shape == 1 ? 30 : u(rng) / 2, dy = shape == 1 ? 0 : u(rng);
    segs.insert(segs.end(), {x, y, x + dx, y + dy});
    line.push_back(shape != 3);
    if (shape == 3) {  // a box
      segs.resize(segs.size() - 4);
      segs.insert(segs.end(), {x, x + std::fabs(dx), y, y + std::fabs(dy)});
    }
  }
  const double margin = 0.01;
  ElementGrid grid;
  ASSERT_TRUE(grid.Build(segs, line, margin));
  for (int i = 0; i < 400; ++i) {
    const double* s = &segs[4 * i];
    for (int k = 0; k < 20; ++k) {
      // A point of the item, moved by up to the margin.
      const double f = t(rng), a = 2 * kPi * t(rng), d = margin * t(rng);
      const double x = line[i] ? s[0] + f * (s[2] - s[0]) : s[0] + f * (s[1] - s[0]);
      const double y = line[i] ? s[1] + f * (s[3] - s[1]) : s[2] + t(rng) * (s[3] - s[2]);
      const double qx = x + d * std::cos(a), qy = y + d * std::sin(a);
      auto [b, e] = grid.At(qx, qy);
      EXPECT_NE(std::find(b, e, i), e) << i << " " << qx << " " << qy;
      bool seen = false;
      EXPECT_TRUE(grid.ForSquare(x + 0.3, y - 0.2, 0.4, 1 << 20, [&](int j) { seen |= j == i; }));
      EXPECT_TRUE(seen) << i;
    }
  }
}

// On shapes with tall and thin parts the index answers as the walks over
// the chain do: the classification, the nearest point, far and near.
TEST_F(PointIndexTest, AnswersAsTheWalksOnTallThinShapes) {
  const double tol = 1e-3;
  for (const TallShape& shape : kTallShapes) {
    SCOPED_TRACE(shape.name);
    BCntElement* chain = shape.make();
    ContourPointIndex index;
    ASSERT_EQ(index.Build(chain), 0);
    int inside = 0, on = 0, outside = 0;
    for (const Pt& q : TallProbes(chain)) {
      const int want = ClassifyPointContour(q.x, q.y, chain);
      ASSERT_EQ(index.Classify(q.x, q.y), want) << q.x << " " << q.y;
      inside += want > 0;
      on += want == 0;
      outside += want < 0;
      const double d1 = ExpectNearestAsTheWalk(index, chain, q);
      if (index.FarFrom(q.x, q.y, tol)) {
        EXPECT_GT(d1, tol) << q.x << " " << q.y;
      }
      if (index.NearTo(q.x, q.y, tol)) {
        EXPECT_LE(d1, tol) << q.x << " " << q.y;
      }
    }
    EXPECT_GT(inside, 500);  // the probes reach all three answers
    EXPECT_GT(on, 500);
    EXPECT_GT(outside, 500);
    FreeBCntElements(&chain);
  }
}

// A trace along a chain through its index ends where the plain trace ends,
// bit for bit, with the same flag: traces that run along the chain (the
// chain itself, copies shifted within and beyond the tolerance), that leave
// it at once or after a while, and that never come near it.
TEST_F(PointIndexTest, TracesAlongTheChainAsThePlainTrace) {
  const double ta = gEngineTol.tolAccuracy, tf = gEngineTol.tolFar;
  int along = 0, off = 0, farFound = 0;
  for (bool arcs : {false, true})
    for (int n : {37, 400}) {
      SCOPED_TRACE(n * 10 + arcs);
      BCntElement* b = Star(n, arcs, 0, 0);
      ContourPointIndex index;
      ASSERT_EQ(index.Build(b), 0);
      std::vector<BCntElement*> traced;
      for (double shift : {0.0, 0.3 * ta, 1.5 * ta, 3 * ta, 0.5, 50.0})
        traced.push_back(Star(n, arcs, shift, shift / 2));
      traced.push_back(Star(n / 2 + 3, !arcs, 0, 0));  // crossing b many times
      BCnt* inside = MakeRect(-5, -5, 5, 5);
      BCnt* across = MakeRect(20, -3, 60, 3);
      traced.push_back(inside->first);
      traced.push_back(across->first);
      double yref = 0;
      for (const BCntElement* e = b; e; e = e->next) yref = std::fmin(yref, e->y);
      // One arc angle kept over all the traces, along one chain after another.
      ArcAngleKept kept;
      for (const BCntElement* a : traced) {
        const double len = ChainLength(a);
        for (auto [from, to] : {std::pair{0.0, len}, {len / 3, len / 2}, {0.0, tf / 2}}) {
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
          int f1 = 0, f2 = 0, f3 = 0;
          bool farByIndex = false;
          ASSERT_EQ(TraceAlongContour(a, from, to, b, 3, ta, tf, yref, &x1, &y1, &f1), 0);
          ASSERT_EQ(TraceAlongContour(a, from, to, b, 3, ta, tf, yref, &x2, &y2, &f2, &index), 0);
          ASSERT_EQ(TraceAlongContour(a, from, to, b, 3, ta, tf, yref, &x3, &y3, &f3, &index,
                                      nullptr, &kept, &farByIndex),
                    0);
          // A point reported found far by the index is one it finds far.
          if (farByIndex) {
            EXPECT_EQ(f3, 0);
            EXPECT_TRUE(index.FarFrom(x3, y3, ta)) << x3 << " " << y3;
          }
          farFound += farByIndex;
          EXPECT_EQ(f2, f1) << from << " " << to;
          EXPECT_EQ(f3, f1) << from << " " << to;
          if (f1 == 0) {
            EXPECT_EQ(x2, x1);
            EXPECT_EQ(y2, y1);
            EXPECT_EQ(x3, x1);
            EXPECT_EQ(y3, y1);
          }
          along += f1 > 0;
          off += f1 == 0;
        }
      }
      for (size_t k = 0; k + 2 < traced.size(); ++k) FreeBCntElements(&traced[k]);
      FreeBCntList(&inside);
      FreeBCntList(&across);
      FreeBCntElements(&b);
    }
  EXPECT_GT(along, 8);  // both ends of a trace come up
  EXPECT_GT(off, 20);
  EXPECT_GT(farFound, 10);
}

// A trace takes a point known for its start where the start is that point's
// position on that arc, and only there: not one bit on, nor at a sample
// further along. The known points are stand-ins the trace could never place,
// so that taking one shows in the point the trace ends at, which keeps off B
// (the start itself, or the first sample where the start lies on B).
TEST_F(PointIndexTest, TraceTakesAKnownPointOnlyForItsStart) {
  const double ta = gEngineTol.tolAccuracy, tf = gEngineTol.tolFar;
  BCntElement* a = MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), L(0, 4)});
  BCntElement* b = MakeChain(0, 0, {L(4, 0)});  // a's first line: a trace starting there is on B
  const BCntElement* arc = a->next->next;
  const double len = ChainLength(a), onArc = arc->prev->cumLength + 1.3;
  const double sample = 1.0 + (len - 1.0) / 3;  // a trace from 1.0 samples first here, on the arc
  ContourPointIndex index;
  ASSERT_EQ(index.Build(b), 0);
  struct Case {
    const char* name;
    double from, knownAt;
    bool taken;
  };
  const Case cases[] = {
      {"the start, inside the arc", onArc, onArc, true},
      {"one bit past the start", onArc, std::nextafter(onArc, len), false},
      {"the first sample, the start lying on B", 1.0, sample, false},
  };
  const ContourPointIndex* const withAndWithout[] = {nullptr, &index};
  for (const Case& c : cases)
    for (const ContourPointIndex* with : withAndWithout) {
      SCOPED_TRACE(testing::Message() << c.name << (with ? ", indexed" : ""));
      double x0 = 0, y0 = 0;
      int f0 = 0;
      ASSERT_EQ(TraceAlongContour(a, c.from, len, b, 3, ta, tf, -1, &x0, &y0, &f0, with), 0);
      ASSERT_EQ(f0, 0);  // the trace ends at a point off B
      double px, py;
      PointAtLengthFrom(a, nullptr, c.knownAt, &px, &py, nullptr);
      ArcPointsKnown known;
      known.Add(arc, c.knownAt, px + 0.25, py);
      double x = 0, y = 0;
      int flag = 0;
      ASSERT_EQ(TraceAlongContour(a, c.from, len, b, 3, ta, tf, -1, &x, &y, &flag, with, nullptr,
                                  nullptr, nullptr, -1, &known),
                0);
      EXPECT_EQ(flag, 0);
      EXPECT_EQ(x, c.taken ? x0 + 0.25 : x0);
      EXPECT_EQ(y, y0);
    }
  FreeBCntElements(&a);
  FreeBCntElements(&b);
}

// A trace along a closed chain, from a point other than the chain's start
// round to it again, measures the chain's stretch across its start the
// short way round, as the traced stretch runs: every sample settles at
// once, in one interval, traced through the index or not.
TEST_F(PointIndexTest, TraceAcrossTheStartOfAClosedChainSettlesInOneInterval) {
  const double ta = gEngineTol.tolAccuracy, tf = gEngineTol.tolFar;
  BCntElement* b = MakeChain(10, 0, {A(0, 10, 0, 0, 1), A(-10, 0, 0, 0, 1), A(0, -10, 0, 0, 1),
                                     A(10, 0, 0, 0, 1)});
  BCntElement* a = MakeChain(0, 10, {A(-10, 0, 0, 0, 1), A(0, -10, 0, 0, 1), A(10, 0, 0, 0, 1),
                                     A(0, 10, 0, 0, 1)});
  ContourPointIndex index;
  ASSERT_EQ(index.Build(b), 0);
  const double len = ChainLength(a);
  const ContourPointIndex* const ways[] = {nullptr, &index};
  for (const ContourPointIndex* with : ways) {
    double x = 0, y = 0;
    int flag = 0;
    ASSERT_EQ(TraceAlongContour(a, 0, len, b, 3, ta, tf, -10, &x, &y, &flag, with), 0);
    EXPECT_EQ(flag, 1) << (with != nullptr);
  }
  FreeBCntElements(&a);
  FreeBCntElements(&b);
}

// Two regions: a square with a star island of arcs, and a circle.
BCntRegion* SquareWithStarAndCircle(BCnt** island) {
  *island = MakeContour(Star(50, true, 0, 0));
  ReverseElements(&(*island)->first);
  UpdateBCnt(*island);
  BCntRegion* regions = RegionOf(MakeRect(-60, -60, 60, 60), *island);
  BCntRegion* cursor = regions;
  AddBCntRegion(&cursor, 1, MakeCircle(100, 0, 20, 1), nullptr, nullptr, nullptr);
  return regions;
}

// The same two regions, each a list of its own: the square with the star
// island (returned) and the circle.
BCntRegion* SquareWithStarApartFromCircle(BCnt** island, BCntRegion** circle) {
  BCntRegion* regions = SquareWithStarAndCircle(island);
  *circle = regions->next;
  regions->next = nullptr;
  return regions;
}

// Whether the index finds the region (and contour) of every probe about the
// island as the walk over the regions does.
void ExpectRegionsAsTheWalk(const RegionPointIndex& index, BCntRegion* regions,
                            const BCnt* island) {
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
}

TEST_F(PointIndexTest, FindsTheRegionAsTheWalkDoes) {
  BCnt* island = nullptr;
  BCntRegion* regions = SquareWithStarAndCircle(&island);
  ASSERT_NE(regions->next, nullptr);
  RegionPointIndex index;
  ASSERT_EQ(index.Build(regions), 0);
  ExpectRegionsAsTheWalk(index, regions, island);
  FreeBCntRegions(&regions);
}

// The index of a contour is found for every contour filed and for no other:
// a lone region's outer contour, each contour of a list with islands, and
// neither list's contours in the other's index.
TEST_F(PointIndexTest, GivesTheIndexOfEveryContourFiledAndOfNoOther) {
  BCnt* island = nullptr;
  BCntRegion* circle = nullptr;
  BCntRegion* regions = SquareWithStarApartFromCircle(&island, &circle);
  RegionPointIndex lone, many;
  ASSERT_EQ(lone.Build(circle), 0);
  ASSERT_EQ(many.Build(regions), 0);
  for (const BCnt* k : {circle->outer, regions->outer, island}) {
    const bool inLone = k == circle->outer;
    const RegionPointIndex& own = inLone ? lone : many;
    const RegionPointIndex& other = inLone ? many : lone;
    const ContourPointIndex* index = own.Of(k);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(other.Of(k), nullptr);
    // It is that contour's: a point on its first element is on it.
    const BCntElement* e = k->first->next;
    EXPECT_EQ(index->Classify(e->x, e->y), 0);
  }
  EXPECT_NE(lone.Of(circle->outer), many.Of(regions->outer));
  EXPECT_NE(many.Of(regions->outer), many.Of(island));
  EXPECT_EQ(lone.Of(nullptr), nullptr);
  FreeBCntRegions(&regions);
  FreeBCntRegions(&circle);
}

// A list of one region is classified by its outer contour alone only where
// the region has no islands: a point inside an island lies outside the
// list, on the island on it. Each list on its own: the square with the star
// island, then the circle.
TEST_F(PointIndexTest, FindsTheRegionOfALoneRegionAsTheWalkDoes) {
  BCnt* island = nullptr;
  BCntRegion* circle = nullptr;
  BCntRegion* regions = SquareWithStarApartFromCircle(&island, &circle);
  const struct {
    BCntRegion* list;
    const BCnt* probed;
  } cases[] = {{regions, island}, {circle, circle->outer}};
  for (const auto& c : cases) {
    RegionPointIndex index;
    ASSERT_EQ(index.Build(c.list), 0);
    ExpectRegionsAsTheWalk(index, c.list, c.probed);
    const double tol = gEngineTol.tolAccuracy;
    for (const Pt& q : Probes(c.probed->first)) {
      if (!index.Of(c.list->outer)->FarFrom(q.x, q.y, tol)) continue;
      BCntRegion* r = nullptr;
      BCnt* k = nullptr;
      EXPECT_EQ(index.FindRegionOfPoint(q.x, q.y, &r, &k, c.list->outer, tol),
                FindRegionOfPoint(q.x, q.y, c.list, &r, &k))
          << q.x << " " << q.y;
    }
  }
  // Inside the star island: outside the list; on it: on the island.
  RegionPointIndex index;
  ASSERT_EQ(index.Build(regions), 0);
  EXPECT_EQ(index.FindRegionOfPoint(0, 0, nullptr, nullptr), -1);
  const BCntElement* e = island->first->next;
  BCnt* on = nullptr;
  EXPECT_EQ(index.FindRegionOfPoint(e->x, e->y, nullptr, &on), 0);
  EXPECT_EQ(on, island);
  FreeBCntRegions(&regions);
  FreeBCntRegions(&circle);
}

// The region of a point found far from one contour of the regions is found
// as the walk finds it, that contour's elements unmeasured; the others'
// elements are measured still: a point on the island is on it, whichever
// other contour is named.
TEST_F(PointIndexTest, FindsTheRegionOfAPointFarFromOneContour) {
  BCnt* island = nullptr;
  BCntRegion* regions = SquareWithStarAndCircle(&island);
  RegionPointIndex index;
  ASSERT_EQ(index.Build(regions), 0);
  const double tol = gEngineTol.tolAccuracy;
  std::vector<Pt> probes = Probes(island->first);
  for (int i = 0; i <= 40; ++i) probes.push_back({-70.0 + 5 * i, 0.5 * i - 10});
  int far = 0;
  for (BCnt* c : {regions->outer, island, regions->next->outer})
    for (const Pt& q : probes) {
      if (!index.Of(c)->FarFrom(q.x, q.y, tol)) continue;
      ++far;
      BCntRegion* r1 = nullptr;
      BCntRegion* r2 = nullptr;
      BCnt* c1 = nullptr;
      BCnt* c2 = nullptr;
      ASSERT_EQ(index.FindRegionOfPoint(q.x, q.y, &r1, &c1, c, tol),
                FindRegionOfPoint(q.x, q.y, regions, &r2, &c2))
          << q.x << " " << q.y;
      EXPECT_EQ(r1, r2);
      EXPECT_EQ(c1, c2);
    }
  EXPECT_GT(far, 1000);
  const BCntElement* e = island->first->next;
  BCnt* c = nullptr;
  int at = -1;
  EXPECT_EQ(index.FindRegionOfPoint(e->x, e->y, nullptr, &c, regions->outer, tol, &at), 0);
  EXPECT_EQ(c, island);
  // The element reported is the island's that measures the point on it.
  const BCntElement* p = island->first;
  for (int k = 0; k < at && p->next; ++k) p = p->next;
  ASSERT_GE(at, 0);
  ASSERT_NE(p->next, nullptr);
  EXPECT_TRUE(PointOnElement(e->x, e->y, p, p->next, gEngineTol.tolAccuracy));
  FreeBCntRegions(&regions);
}

// A contour named current lends the index its stored extents (its chain of
// arcs is not walked again for them); any other is filed from its chain
// alone, whatever extents it keeps.
TEST_F(PointIndexTest, TakesStoredExtentsOnlyOfContoursNamedCurrent) {
  BCnt* island = nullptr;
  BCntRegion* regions = SquareWithStarAndCircle(&island);
  RegionPointIndex index;
  ASSERT_EQ(index.Build(regions, [&](const BCnt* c) { return c == island; }), 0);
  ExpectRegionsAsTheWalk(index, regions, island);
  // Extents gone stale, as a contour changed since its update keeps them.
  island->xmin = island->ymin = -1;
  island->xmax = island->ymax = 1;
  ASSERT_EQ(index.Build(regions), 0);
  ExpectRegionsAsTheWalk(index, regions, island);
  // Named current, the stale box is what the index reads: a point inside
  // the star but outside that box counts as outside it.
  ContourPointIndex own;
  ASSERT_EQ(own.BuildKnowingExtents(island), 0);
  ASSERT_EQ(ClassifyPointContour(5, 0, island->first), 1);
  EXPECT_EQ(own.Classify(5, 0), -1);
  FreeBCntRegions(&regions);
}

}  // namespace
