// Lathe roughing passes: the levels, the allowance and overrun, the
// failures, and on random profiles the path's cuts inside the zone and its
// positioning moves clear of the part and of the material left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "lib2d/machining/lathe_rough_passes.h"

namespace {

using zor2d::LatheRoughInput;
using Points = std::vector<std::pair<double, double>>;

BCntElement* Chain(const Points& pts) {
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  for (const auto& p : pts) {
    AddBCntElement(&last, 0, first ? 1 : 0, 0, p.first, p.second, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = last;
  }
  return first;
}

double SegmentDistance(double x, double y, std::pair<double, double> u, std::pair<double, double> v) {
  const double dx = v.first - u.first, dy = v.second - u.second;
  const double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((x - u.first) * dx + (y - u.second) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - u.first - t * dx, y - u.second - t * dy);
}

double PolylineDistance(double x, double y, const Points& pts) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < pts.size(); ++i) best = std::min(best, SegmentDistance(x, y, pts[i], pts[i + 1]));
  return best;
}

bool InPolygon(double x, double y, const Points& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto& a = poly[i];
    const auto& b = poly[j];
    if ((a.second > y) != (b.second > y) &&
        x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
      in = !in;
  }
  return in;
}

bool SegmentsCross(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c,
                   std::pair<double, double> d) {
  auto side = [](std::pair<double, double> p, std::pair<double, double> q, std::pair<double, double> r) {
    return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
  };
  const double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 1e-12 && d2 < -1e-12) || (d1 < -1e-12 && d2 > 1e-12)) &&
         ((d3 > 1e-12 && d4 < -1e-12) || (d3 < -1e-12 && d4 > 1e-12));
}

struct Move {
  double x, y;
  int code;
};

class LatheRoughTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeBCntElements(&result_); }
  int Run(const Points& part, const Points& stock) {
    FreeBCntElements(&result_);
    in_.part = Chain(part);
    in_.stock = Chain(stock);
    in_.result = &result_;
    return zor2d::LatheRoughPasses(in_);
  }
  std::vector<Move> Moves() const {
    std::vector<Move> out;
    for (const BCntElement* e = result_; e; e = e->next) out.push_back({e->x, e->y, e->id});
    return out;
  }
  std::set<double> CutLevels() const {
    std::set<double> ys;
    const auto m = Moves();
    for (size_t i = 1; i < m.size(); ++i)
      if (m[i].code == 2) ys.insert(std::round(m[i].y * 1e9) / 1e9);
    return ys;
  }
  LatheRoughInput in_;
  BCntElement* result_ = nullptr;

  // The path of a run over a part under the stock whose top is at 10.
  void CheckPath(const Points& part, const Points& stock, int round) {
    const double allowance = std::max(in_.allowance, 0.002);
    Points zone = part;
    zone.insert(zone.end(), stock.rbegin() + 1, stock.rend() - 1);
    double ymin = 10;
    for (const auto& p : part) ymin = std::min(ymin, p.second);
    const double H = 10 - ymin;
    const int n = static_cast<int>(H / in_.depth) + 1;
    const double step = (H - 0.01) / n;
    const auto m = Moves();
    EXPECT_EQ(m.front().code, 0);
    EXPECT_EQ(m.front().x, in_.startX);
    EXPECT_EQ(m.front().y, in_.startY);
    struct Cut {
      double y, xa, xb;
    };
    std::vector<Cut> cuts;
    for (size_t i = 1; i < m.size(); ++i) {
      const Move& a = m[i - 1];
      const Move& b = m[i];
      const int samples = 1 + static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 0.02);
      if (b.code == 1 || b.code == 2) {
        for (int s = 0; s <= samples; ++s) {
          const double px = a.x + (b.x - a.x) * s / samples, py = a.y + (b.y - a.y) * s / samples;
          ASSERT_GE(PolylineDistance(px, py, part), allowance - 1e-3) << round << " " << i;
          ASSERT_TRUE(InPolygon(px, py, zone) || PolylineDistance(px, py, stock) <= 0.5 + 1e-3)
              << round << " " << i;
        }
        if (b.code == 2) cuts.push_back({b.y, std::min(a.x, b.x), std::max(a.x, b.x)});
        continue;
      }
      for (size_t j = 0; j + 1 < part.size(); ++j)
        ASSERT_FALSE(SegmentsCross({a.x, a.y}, {b.x, b.y}, part[j], part[j + 1])) << round << " " << i;
      for (int s = 0; s <= samples; ++s) {
        const double px = a.x + (b.x - a.x) * s / samples, py = a.y + (b.y - a.y) * s / samples;
        if (!InPolygon(px, py, zone) || py > 10 - 0.0011) continue;
        bool cleared = false;
        for (const Cut& c : cuts)
          cleared = cleared || (py >= c.y - 1e-6 && py <= c.y + step + 1e-6 && px >= c.xa - 1e-6 &&
                                px <= c.xb + 1e-6);
        ASSERT_TRUE(cleared) << round << " move " << i << " at " << px << " " << py;
      }
    }
    ASSERT_FALSE(cuts.empty()) << round;
  }
};

TEST_F(LatheRoughTest, LevelsAreSpacedEvenlyAndTheFirstIsNeverCut) {
  in_.depth = 0.005;  // taken as 0.05
  in_.direction = 2;
  in_.startX = -2, in_.startY = 3;
  ASSERT_EQ(Run({{0, 0}, {10, 0}}, {{0, 0}, {0, 1}, {10, 1}, {10, 0}}), 0);
  const std::set<double> ys = CutLevels();
  const int n = static_cast<int>(1 / 0.05) + 1;
  ASSERT_EQ(static_cast<int>(ys.size()), n);
  const double step = (1 - 0.01) / n;
  int k = n;
  for (double y : ys) EXPECT_NEAR(y, 1 - 0.001 - k-- * step, 1e-9);
  EXPECT_LT(*ys.rbegin(), 1 - 0.001 - step / 2);
  // Allowance and overrun 0 are taken as 0.002: the cuts run 0.002 past
  // the stock's ends.
  const auto m = Moves();
  double lo = 1e9, hi = -1e9;
  for (const Move& v : m)
    if (v.code == 2 || v.code == 1) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
  EXPECT_NEAR(lo, -0.002, 1e-9);
  EXPECT_NEAR(hi, 10.002, 1e-9);
  EXPECT_EQ(m.front().code, 0);
  EXPECT_EQ(m.front().x, -2);
  EXPECT_EQ(m.front().y, 3);
}

TEST_F(LatheRoughTest, Failures) {
  // The contours touch in one point only.
  EXPECT_EQ(Run({{0, 0}, {10, 0}}, {{10, 0}, {10, 1}, {20, 1}}), 3);
  EXPECT_EQ(result_, nullptr);
  // A zone lower than 0.01.
  EXPECT_EQ(Run({{0, 0}, {10, 0}}, {{0, 0}, {0, 0.005}, {10, 0.005}, {10, 0}}), 4);
  // No part.
  in_.stock = Chain({{0, 0}, {1, 1}});
  in_.part = nullptr;
  in_.result = &result_;
  EXPECT_EQ(zor2d::LatheRoughPasses(in_), 11);
  // The pass angle above the lift-off angle.
  in_.passAngle = 30, in_.liftAngle = 20;
  EXPECT_EQ(Run({{0, 0}, {10, 0}}, {{0, 0}, {0, 1}, {10, 1}, {10, 0}}), 12);
  EXPECT_EQ(result_, nullptr);
}

TEST_F(LatheRoughTest, AGrooveNarrowerThanTwiceTheAllowanceStaysUncut) {
  in_.depth = 0.5, in_.allowance = 0.002, in_.direction = 2;
  in_.startX = -1, in_.startY = 10;
  ASSERT_EQ(Run({{0, 5}, {4, 5}, {4, 2}, {4.003, 2}, {4.003, 5}, {10, 5}},
                {{0, 5}, {0, 8}, {10, 8}, {10, 5}}),
            0);
  for (const Move& m : Moves()) {
    if (m.code == 1 || m.code == 2) {
      EXPECT_GE(m.y, 5.002 - 1e-9);
    }
  }
}

TEST_F(LatheRoughTest, RotatedRunsAlongTheOtherAxis) {
  in_.rotated = 1, in_.depth = 0.3, in_.direction = 2;
  // The start point is given turned: (x, y) -> (-y, x).
  in_.startX = -3, in_.startY = -1;
  ASSERT_EQ(Run({{0, 0}, {0, 10}}, {{0, 0}, {-1, 0}, {-1, 10}, {0, 10}}), 0);
  const auto m = Moves();
  EXPECT_NEAR(m.front().x, -1, 1e-12);
  EXPECT_NEAR(m.front().y, 3, 1e-12);
  int cuts = 0;
  for (size_t i = 1; i < m.size(); ++i) {
    if (m[i].code != 2) continue;
    ++cuts;
    EXPECT_NEAR(m[i].x, m[i - 1].x, 1e-9);  // along y in the drawing
    EXPECT_LE(m[i].x, -0.002 + 1e-9);
    EXPECT_GE(m[i].x, -1);
  }
  EXPECT_GT(cuts, 0);
}

// On seeded random stepped profiles under a rectangular stock: the path
// starts at the start position, every cut stays in the zone (or the
// overrun past the stock) and the allowance off the part, and every
// positioning move keeps off the part and runs only where earlier cuts
// removed the material.
TEST_F(LatheRoughTest, RandomProfilesKeepTheZoneAndTheMaterial) {
  std::mt19937 rng(151);
  std::uniform_real_distribution<double> height(1, 8), width(0.3, 3);
  for (int round = 0; round < 30; ++round) {
    Points part{{0, height(rng)}};
    double x = 0;
    while (x < 16) {
      x += width(rng);
      const double y = height(rng);
      if (rng() % 3 == 0) part.push_back({x, part.back().second});  // a vertical step
      part.push_back({x + (rng() % 2 ? 0.0 : 0.7), y});
      x = part.back().first;
    }
    const double L = part.back().first;
    const Points stock{part.front(), {0, 10}, {L, 10}, part.back()};
    in_ = LatheRoughInput{};
    in_.depth = 0.4 + 0.1 * (round % 5);
    in_.allowance = 0.1 * (round % 3);
    in_.overrun = 0.5;
    in_.direction = round % 2 ? 1 : 2;
    in_.startX = L + 2, in_.startY = 12;
    ASSERT_EQ(Run(part, stock), 0) << round;
    CheckPath(part, stock, round);
  }
}

// The same with the end options, following modes 0 to 2 and links 0 and 1:
// the order and the links change, the zone and the material are kept.
TEST_F(LatheRoughTest, RandomProfilesKeepTheZoneAndTheMaterialWithEveryOption) {
  std::mt19937 rng(1512);
  std::uniform_real_distribution<double> height(1, 8), width(0.3, 3);
  for (int round = 0; round < 48; ++round) {
    Points part{{0, height(rng)}};
    double x = 0;
    while (x < 16) {
      x += width(rng);
      const double y = height(rng);
      if (rng() % 3 == 0) part.push_back({x, part.back().second});
      part.push_back({x + (rng() % 2 ? 0.0 : 0.7), y});
      x = part.back().first;
    }
    const double L = part.back().first;
    const Points stock{part.front(), {0, 10}, {L, 10}, part.back()};
    in_ = LatheRoughInput{};
    in_.depth = 0.4 + 0.1 * (round % 5);
    in_.allowance = 0.1 * (round % 3);
    in_.overrun = 0.5;
    in_.direction = round % 2 ? 1 : 2;
    in_.endOption = (round / 2) % 2;
    in_.followMode = (round / 4) % 3;
    in_.linkOption = (round / 12) % 2;
    in_.liftAngle = round % 7 == 0 ? 45 : 90;
    in_.startX = L + 2, in_.startY = 12;
    ASSERT_EQ(Run(part, stock), 0) << round;
    CheckPath(part, stock, round);
  }
}

// Under an overhang the passes come in from the open side and go back
// the way they came.
TEST_F(LatheRoughTest, PassesUnderAnOverhangLeaveTheWayTheyCame) {
  const Points part{{0, 2}, {5, 2}, {5, 6}, {3, 6}, {3, 7}, {8, 7}, {8, 2}, {12, 2}};
  const Points stock{{0, 2}, {0, 10}, {12, 10}, {12, 2}};
  in_.depth = 0.5, in_.allowance = 0.1, in_.overrun = 0.5, in_.direction = 2;
  in_.startX = -3, in_.startY = 12;
  ASSERT_EQ(Run(part, stock), 0);
  CheckPath(part, stock, 0);
  bool under = false;
  for (const Move& m : Moves()) under = under || (m.code == 2 && m.y < 6 && m.x > 3.5);
  EXPECT_TRUE(under);
}

}  // namespace
