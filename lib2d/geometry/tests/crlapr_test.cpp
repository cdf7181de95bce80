/*
 * Checks crlapr, which replaces a stretch of joined cubic Bezier segments by a chain of lines and
 * arcs within a tolerance. Tables holds the control points, Chain holds the output buffers, and
 * Chain::run passes both to crlapr. The parameters t0 and t1 are read and written: a call that
 * stops at the buffer capacity leaves t0 where the chain ended, and a finished call leaves the two
 * equal, so a caller repeats the call until they meet. The result is 1 for a chain, 0 for a
 * refused tolerance and -1 after Esc.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "lib2d/bezier_nodes.h"
#include "lib2d/bezier_numerics.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/crlapr.h"
#include "lib2d/detail.h"
#include "shell/command_handlers.h"
#include "shell/command_thread.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Chain {
  // Members are initialised in the order of declaration, so px must come first for the others to
  // copy its size.
  std::vector<double> px = std::vector<double>(kCrlaprCapacity), py = px, r = px, cx = px, cy = px;
  std::vector<int> codes = std::vector<int>(kCrlaprCapacity);
  int count = 0;
  // The tolerance is taken by value because crlapr wants its address; the caller's own variable
  // stays out of reach.
  int run(const std::vector<double>& x, const std::vector<double>& y, double* t0, double* t1, double tol) {
    return crlapr(x.data(), y.data(), t0, t1, &tol, px.data(), py.data(), codes.data(), &count,
                  r.data(), cx.data(), cy.data());
  }
  int arcs() const {
    int n = 0;
    // A negative code marks an arc, and the comparison adds 1 for it.
    for (int i = 0; i < count; ++i) n += codes[i] < 0;
    return n;
  }
};

struct Tables {
  std::vector<double> x, y;
  // Neighbouring segments share their joint, so n segments take 3n + 1 entries: 7 entries give (7
  // - 1) / 3 = 2.
  int segments() const { return static_cast<int>(x.size() - 1) / 3; }
};

Tables from_nodes(const SplineData2D& s) {
  Tables t;
  // The tables get three entries per node for the call and are then cut after the last node: 3
  // nodes give 9 entries, of which 7 stay.
  t.x.resize(3 * s.node_count);
  t.y.resize(3 * s.node_count);
  spline_tables(s, t.x.data(), t.y.data());
  t.x.resize(3 * (s.node_count - 1) + 1);
  t.y.resize(3 * (s.node_count - 1) + 1);
  return t;
}

Tables arc_tables(double r, double degrees) {
  const double a = degrees * kPi / 180;
  SplineData2D s{};
  SplineNode2D nodes[13];
  // The arc is given by its start, the point at half the angle and its end; for 200 degrees these
  // lie at 0, 100 and 200.
  arc_to_bezier(r, 0, r * std::cos(a / 2), r * std::sin(a / 2), r * std::cos(a), r * std::sin(a), &s, nodes);
  return from_nodes(s);
}

TEST(Crlapr, AnArcMadeOfBezierSegmentsBecomesOneArc) {
  for (double r : {5.0, 100.0, 1000.0}) {
    const Tables t = arc_tables(r, 200);
    Chain c;
    double t0 = 0, t1 = t.segments();
    ASSERT_EQ(c.run(t.x, t.y, &t0, &t1, 0.01), 1);
    ASSERT_EQ(c.count, 3) << "r " << r;
    EXPECT_EQ(c.codes[1], -1);
    EXPECT_EQ(c.codes[2], 0);
    EXPECT_NEAR(c.r[0], r, 0.01);
    EXPECT_NEAR(c.cx[0], 0, 0.01);
    EXPECT_NEAR(c.cy[0], 0, 0.01);
    // Equal parameters show that the single call used up the whole range.
    EXPECT_EQ(t0, t1);
  }
}

TEST(Crlapr, AStraightRunBecomesOneLine) {
  // Four collinear straight segments from (0,0) to (20,0).
  Tables t;
  // Thirteen points, 3 * 4 + 1, make four segments of length 5.
  for (int i = 0; i <= 12; ++i) t.x.push_back(i * 20.0 / 12), t.y.push_back(0);
  Chain c;
  double t0 = 0, t1 = 4;
  ASSERT_EQ(c.run(t.x, t.y, &t0, &t1, 0.01), 1);
  ASSERT_EQ(c.count, 2);
  EXPECT_DOUBLE_EQ(c.px[1], 20);
  EXPECT_EQ(c.codes[1], 0);
}

TEST(Crlapr, AReversedCallGivesTheReversedChain) {
  Tables t;
  // An S: two arcs of opposite turn.
  t.x = {0, 5, 10, 10, 10, 15, 20};
  t.y = {0, 0, 5, 10, 15, 20, 20};
  Chain f, b;
  double t0 = 0, t1 = 2;
  ASSERT_EQ(f.run(t.x, t.y, &t0, &t1, 0.05), 1);
  double r0 = 2, r1 = 0;
  ASSERT_EQ(b.run(t.x, t.y, &r0, &r1, 0.05), 1);
  // A finished reversed call brings t1 to the starting value and leaves t0 there, so the end of
  // the curve can't be read from the parameters afterwards.
  EXPECT_EQ(r0, 2);
  EXPECT_EQ(r1, 2);
  ASSERT_EQ(f.count, b.count);
  for (int i = 0; i < f.count; ++i) {
    EXPECT_DOUBLE_EQ(f.px[i], b.px[b.count - 1 - i]);
    EXPECT_DOUBLE_EQ(f.py[i], b.py[b.count - 1 - i]);
  }
}

TEST(Crlapr, BadToleranceIsRefused) {
  const Tables t = arc_tables(10, 90);
  Chain c;
  // A NaN compares false with everything, so a test for tol <= 0 alone would let it through.
  for (double tol : {0.0, -1.0, std::nan("")}) {
    double t0 = 0, t1 = t.segments();
    EXPECT_EQ(c.run(t.x, t.y, &t0, &t1, tol), 0);
    EXPECT_EQ(t0, 0);
  }
}

TEST(Crlapr, EscLeavesTheParametersAsPassedIn) {
  const Tables t = arc_tables(10, 90);
  Chain c;
  zor::shell::give_input(kInputEsc);
  // The range runs backwards, so parameters swapped for the work and not swapped back would show
  // here.
  double t0 = 3, t1 = 0;
  EXPECT_EQ(c.run(t.x, t.y, &t0, &t1, 1e-4), -1);
  EXPECT_EQ(t0, 3);
  EXPECT_EQ(t1, 0);
  zor::shell::give_input(kInputPoint);
}

// A wavy curve of many segments, more than one chain at a fine tolerance.
Tables wave(int segments) {
  Tables t;
  for (int i = 0; i <= 3 * segments; ++i) {
    const double s = i / 3.0;
    t.x.push_back(s * 2);
    // The joints lie on the sine, while the two inner control points are moved 0.4 up and 0.4
    // down.
    t.y.push_back(std::sin(s * 1.3) * 3 + (i % 3 == 1 ? 0.4 : i % 3 == 2 ? -0.4 : 0));
  }
  return t;
}

// Largest distance from an output point to the curve piece.
double chain_deviation(const Chain& c, const Tables& t, double from, double to) {
  double worst = 0;
  // A reversed piece comes with from above to, so the range is put in rising order first.
  const double lo = std::min(from, to), hi = std::max(from, to);
  for (int i = 0; i < c.count; ++i) {
    double n, f, sn, sf;
    spline_nearest_farthest(&c.px[i], &c.py[i], t.x.data(), t.y.data(), &lo, &hi, &n, &f, &sn, &sf);
    worst = std::max(worst, n);
  }
  return worst;
}

TEST(Crlapr, ResumesAfterTheCapacityStopInBothDirections) {
  const Tables t = wave(300);
  for (bool reversed : {false, true}) {
    double t0 = reversed ? 300 : 0, t1 = reversed ? 0 : 300;
    // Kept apart because a finished reversed call overwrites t1.
    const double target = t1;
    int calls = 0;
    double last_x = std::nan(""), last_y = 0;
    while (std::fabs(t0 - t1) > 1.1920929e-7) {
      Chain c;
      const double start = t0;
      ASSERT_EQ(c.run(t.x, t.y, &t0, &t1, 0.0005), 1);
      ASSERT_LE(c.count, kCrlaprCapacity);
      if (!std::isnan(last_x)) {
        // The next chain starts where the last one ended (its last point
        // lies within the tolerance of the curve).
        EXPECT_LT(std::hypot(c.px[0] - last_x, c.py[0] - last_y), 0.0005);
      }
      last_x = c.px[c.count - 1], last_y = c.py[c.count - 1];
      // Equal parameters mean the piece reached the target; otherwise it ended at the new t0.
      EXPECT_LT(chain_deviation(c, t, start, t0 == t1 ? target : t0), 0.0005 * 1.01);
      // Ends the test if the calls stop making progress.
      ASSERT_LT(++calls, 50);
      if (t0 == t1 && reversed) break;
    }
    EXPECT_GT(calls, 1) << "the wave must need more than one chain";
    const double end_x = reversed ? t.x.front() : t.x.back();
    EXPECT_NEAR(last_x, end_x, 1e-6);
  }
}

// Distance of (x, y) from the chain of lines.
double distance_to_lines(const Chain& c, double x, double y) {
  double best = 1e300;
  for (int i = 0; i + 1 < c.count; ++i) {
    const double ax = c.px[i], ay = c.py[i], dx = c.px[i + 1] - ax, dy = c.py[i + 1] - ay;
    const double l2 = dx * dx + dy * dy;
    // The foot of the perpendicular is held within the line, and a line of no length counts as its
    // start point. For (13, 4) and the line (0, 0) to (10, 0), s is 1.3, cut to 1, and the
    // distance is 5.
    const double s = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - s * dx, y - ay - s * dy));
  }
  return best;
}

// Straight segments through points of a parabola: each join of two lines
// moves the middle point less than the tolerance, but the points dropped
// earlier drift farther from the line that replaces them all. Every point
// of the curve stays within the tolerance of the joined chain.
TEST(Crlapr, JoinedLinesKeepEveryPointTheyReplaceWithinTheTolerance) {
  // One line from node 0 to node 5 would pass node 4 at about 4 * 0.00245 = 0.0098, under the
  // tolerance, but nodes 2 and 3 at 6 * 0.00245 = 0.0147, over it. A check of the last dropped
  // point alone would accept that line.
  const double tol = 0.01, h = 10, a = 0.00245 / (h * h);
  Tables t;
  for (int k = 0; k <= 5; ++k) {
    const double x = k * h, y = -a * x * x;
    if (k > 0) {
      const double px = t.x.back(), py = t.y.back();
      for (int third = 1; third <= 2; ++third)
        t.x.push_back(px + (x - px) * third / 3), t.y.push_back(py + (y - py) * third / 3);
    }
    t.x.push_back(x), t.y.push_back(y);
  }
  Chain c;
  double t0 = 0, t1 = t.segments();
  ASSERT_EQ(c.run(t.x, t.y, &t0, &t1, tol), 1);
  EXPECT_EQ(c.arcs(), 0);
  EXPECT_GT(c.count, 2);
  for (size_t k = 0; k < t.x.size(); k += 3)
    EXPECT_LE(distance_to_lines(c, t.x[k], t.y[k]), tol * (1 + 1e-9)) << "node " << k / 3;
}

TEST(Crlapr, RandomSegmentsStayWithinTheTolerance) {
  // The fixed seed repeats the same curves from run to run, so a reported round can be found
  // again.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-20, 20);
  for (int round = 0; round < 60; ++round) {
    Tables t;
    for (int i = 0; i < 4; ++i) t.x.push_back(u(rng)), t.y.push_back(u(rng));
    for (double tol : {0.05, 0.005}) {
      Chain c;
      double t0 = 0, t1 = 1;
      ASSERT_EQ(c.run(t.x, t.y, &t0, &t1, tol), 1);
      EXPECT_EQ(t0, 1);
      EXPECT_LT(chain_deviation(c, t, 0, 1), tol * 1.01) << "round " << round << " tol " << tol;
      // The chain starts and ends on the curve.
      EXPECT_NEAR(c.px[0], t.x[0], 1e-9);
      EXPECT_LT(std::hypot(c.px[c.count - 1] - t.x[3], c.py[c.count - 1] - t.y[3]), tol);
    }
  }
}

}  // namespace

namespace {
extern "C" int Zor2DRegisterEntries();
TEST(Crlapr, TheCoreReachesItThroughTheEntryTable) {
  // The entries must be registered before the lookup by name can find crlapr.
  ASSERT_EQ(Zor2DRegisterEntries(), 1);
  EXPECT_EQ(zor::shell::find_entry("crlapr"), reinterpret_cast<void*>(&crlapr));
}
}  // namespace
