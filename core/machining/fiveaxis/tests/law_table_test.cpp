#include <gtest/gtest.h>

#include <vector>

#include "fiveaxis/law_table.h"

namespace zor::fiveaxis {
namespace {

TEST(LawTable, ValueBetweenKeys) {
  const std::vector<LawPoint> table = {{50, 1.7}, {10, 0.5}, {100, 0.2}};  // given out of order
  struct Case {
    double x, y;
  };
  const Case cases[] = {
      {10, 0.5},                 // at a key, its value
      {50, 1},                   // a key above 1 is limited
      {100, 0.2},                // the last key
      {5, 0.25},                 // before the first key, from (0, 0)
      {0, 0},                    // the point standing before the first key
      {30, 1},                   // interpolated 1.1: limited
      {75, 0.2 + (1.7 - 0.2) * 0.5},  // interpolated 0.95
      {100.5, 0},                // beyond the last key
      {-1, 0},                   // before (0, 0)
  };
  for (const Case& c : cases) EXPECT_NEAR(law_value(c.x, table), c.y, 1e-12) << c.x;
}

TEST(LawTable, EmptyNegativeAndRepeatedKeys) {
  EXPECT_EQ(law_value(10, {}), 0);
  EXPECT_EQ(law_value(5, {{10, -4}}), 0);         // negative values are limited to 0
  EXPECT_EQ(law_value(10, {{10, 0.3}, {10, 0.8}}), 0.3);  // the first key reaching x holds
  EXPECT_EQ(law_point_less({1, 0}, {2, 0}), 1);
  EXPECT_EQ(law_point_less({2, 0}, {2, 5}), 0);
}

}  // namespace
}  // namespace zor::fiveaxis
