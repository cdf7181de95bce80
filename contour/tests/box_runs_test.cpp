// Runs of boxed items visit, in order, exactly the items whose boxes come
// within reach of a query, and test each box once: a run of one item (a
// single-element piece, the tail of a longer one) takes its run's test for
// its item's. A caller that found the query near every run's box already
// has the runs' tests left out.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "box_runs.h"

namespace {

TEST(BoxRuns, VisitsTheNearItemsTestingEachBoxOnce) {
  struct Case {
    const char* what;
    int items;           // unit boxes at x = 2i
    double queryX;       // a unit box there
    std::vector<size_t> near;
    int tests;           // box tests the query makes
    bool runsNear;       // the query found near every run's box already
  } cases[] = {
      {"one item, near", 1, 0.5, {0}, 1, false},
      {"one item, far", 1, 5, {}, 1, false},
      // a run of sixteen and a run of one: the first run's boxes each
      // tested, the last run's once
      {"the long run's end and a tail of one", 17, 31.4, {15, 16}, 1 + 16 + 1, false},
      {"inside the long run", 17, 10, {5}, 1 + 16 + 1, false},
      {"nowhere near", 17, 100, {}, 2, false},
      // near the runs already: a run of one visited untested, a longer
      // run's items each tested
      {"one item, known near", 1, 0.5, {0}, 0, true},
      {"inside one run, known near", 16, 10, {5}, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxRuns<size_t> runs;
    for (int i = 0; i < c.items; ++i) runs.Add(i, {2.0 * i, 0, 2.0 * i + 1, 1});
    runs.Close();
    int tests = 0;
    auto apart = [&tests](const RunBox& a, const RunBox& b) {
      ++tests;
      return RunBoxesApart(a, b, 0.5);
    };
    std::vector<size_t> seen;
    runs.ForNear({c.queryX, 0, c.queryX + 1, 1}, apart, [&](size_t at) {
      seen.push_back(at);
      return true;
    }, c.runsNear);
    EXPECT_EQ(seen, c.near);
    EXPECT_EQ(tests, c.tests);
  }
}

// The boxes built the plain way where no coordinate is a NaN are those the
// careful cgeom::Min and cgeom::Max build, bit for bit, for every mix of
// NaNs (of either sign), infinities of either sign (both in one box send it
// the careful way), zeros of either sign (the first of two that compare
// equal is kept) and numbers in every coordinate. The values pass through
// volatile copies, out of the compiler's folding.
const double kBoxValues[] = {std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             0.0,
                             -0.0,
                             1.5,
                             -2.25};
constexpr int kValues = sizeof kBoxValues / sizeof kBoxValues[0];

bool SameBox(const RunBox& a, const RunBox& b) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  return bits(a.xmin) == bits(b.xmin) && bits(a.ymin) == bits(b.ymin) &&
         bits(a.xmax) == bits(b.xmax) && bits(a.ymax) == bits(b.ymax);
}

TEST(BoxRuns, PointsBoxIsTheCarefulBoxBitForBit) {
  for (int i = 0; i < kValues * kValues * kValues * kValues; ++i) {
    volatile double sx = kBoxValues[i % kValues], sy = kBoxValues[i / kValues % kValues],
                    ex = kBoxValues[i / (kValues * kValues) % kValues],
                    ey = kBoxValues[i / (kValues * kValues * kValues)];
    const RunBox careful{cgeom::Min(sx, ex), cgeom::Min(sy, ey), cgeom::Max(sx, ex),
                         cgeom::Max(sy, ey)};
    EXPECT_TRUE(SameBox(PointsBox(sx, sy, ex, ey), careful))
        << sx << " " << sy << " " << ex << " " << ey;
  }
}

TEST(BoxRuns, HullOfIsTheWidenedBoxBitForBit) {
  // Runs of one to four boxes, each coordinate drawn from the values (a
  // fixed sequence that reaches every value in every place).
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return kBoxValues[(state >> 33) % kValues];
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const int n = 1 + trial % 4;
    // Mostly numbers, so that runs with no NaN come as often as runs with one.
    const bool numbers = trial % 3 != 0;
    std::vector<RunBox> boxes;
    for (int k = 0; k < n; ++k) {
      volatile double c[4];
      for (int j = 0; j < 4; ++j) {
        double v = next();
        if (numbers && std::isnan(v)) v = 4.0 * (trial % 7) - 11;
        c[j] = v;
      }
      boxes.push_back({c[0], c[1], c[2], c[3]});
    }
    RunBox widened = boxes[0];
    for (int k = 1; k < n; ++k) widened.Widen(boxes[k]);
    const RunBox hull =
        HullOf(&boxes[0], &boxes[n - 1], [](const RunBox& b) -> const RunBox& { return b; });
    EXPECT_TRUE(SameBox(hull, widened)) << "trial " << trial;
  }
}

}  // namespace
