// The cheap proof that two lines do not cross says so only where crossing
// them finds nothing, and passes over most pairs that lie apart.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "crossings.h"
#include "lines_apart.h"
#include "test_util.h"

namespace {

using LinesApartTest = EngineTest;

// Segment pairs about the tolerance: touching at or near an end, one end on
// or just off the other's line, collinear and overlapping or just apart,
// crossing at a small angle, and random pairs at several scales.
struct Pair {
  double ax, ay, bx, by, cx, cy, dx, dy;
};

std::vector<Pair> SegmentPairs(double tn) {
  std::vector<Pair> p;
  for (double f : {0.0, 0.3, 0.9, 1.0, 1.1, 3.0, 20.0}) {
    const double e = f * tn;
    p.push_back({0, 0, 1, 0, 0.5, e, 0.5, 1});         // an end just above the line
    p.push_back({0, 0, 1, 0, 0.5, -e, 0.5, -1});       // just below it
    p.push_back({0, 0, 1, 0, 1 + e, 0, 1 + e, 1});     // just beyond b
    p.push_back({0, 0, 1, 0, -e, 0.5, -e, -0.5});      // just before a
    p.push_back({0, 0, 1, 0, 1 + e, 0, 2, 0});         // collinear, just apart
    p.push_back({0, 0, 1, 0, 0.5, e, 2, e});           // parallel, overlapping
    p.push_back({0, 0, 1, 0, 1 + e, e, 2, 1e-3});      // at a small angle off the end
    p.push_back({100, 100, 100.001, 100, 100.0005, 100 + e, 90, 110});  // short by long
    p.push_back({3, 4, 3 + 1e-3, 4 + 2e-3, 3 - e, 4, 3 - e, 5});
  }
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (double scale : {1e-3, 1.0, 100.0, 1e5})
    for (int k = 0; k < 4000; ++k) {
      const double ox = 3 * scale * u(rng), oy = 3 * scale * u(rng);
      const double s = k % 2 ? scale : scale * 1e-2;
      p.push_back({ox, oy, ox + s * u(rng), oy + s * u(rng), ox + scale * u(rng),
                   oy + scale * u(rng), ox + scale * u(rng), oy + scale * u(rng)});
    }
  return p;
}

TEST_F(LinesApartTest, SaysApartOnlyWhereCrossingFindsNothing) {
  const double tn = gEngineTol.tolNinth;
  int apart = 0, crossing = 0, all = 0;
  for (const Pair& q : SegmentPairs(tn)) {
    if (std::hypot(q.bx - q.ax, q.by - q.ay) < tn || std::hypot(q.dx - q.cx, q.dy - q.cy) < tn)
      continue;  // shorter ones cross as points
    ++all;
    double x1, y1, x2, y2;
    const int code = CrossLines(q.ax, q.ay, q.bx, q.by, q.cx, q.cy, q.dx, q.dy, &x1, &y1, &x2, &y2);
    const bool sure = LinesClearlyApart(q.ax, q.ay, q.bx, q.by, q.cx, q.cy, q.dx, q.dy, tn);
    if (code > 0) {
      ++crossing;
      EXPECT_FALSE(sure) << q.ax << " " << q.ay << " " << q.bx << " " << q.by << " " << q.cx
                         << " " << q.cy << " " << q.dx << " " << q.dy;
    }
    apart += sure;
  }
  // Both answers come up often: the proof passes over most pairs apart.
  EXPECT_GT(crossing, 1000);
  EXPECT_GT(apart, all / 3);
}

}  // namespace
