// Runs of boxed items visit, in order, exactly the items whose boxes come
// within reach of a query, and test each box once: a run of one item (a
// single-element piece, the tail of a longer one) takes its run's test for
// its item's. A caller that found the query near every run's box already
// has the runs' tests left out.
#include <gtest/gtest.h>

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

}  // namespace
