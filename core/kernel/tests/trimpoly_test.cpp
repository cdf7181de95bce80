// Trimming polygons: the breaks of parameter-plane polylines against an
// outer loop with a hole.
#include "kernel/trimpoly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_capture.h"

using kernel_test::take_checks;

namespace {

using Pts = std::vector<double>;

// Flattens the pairs to triples with z = 0, the layout the polygon code reads, so a point count is
// size / 3.
Pts pts(std::initializer_list<std::pair<double, double>> uv) {
  Pts p;
  for (auto [u, v] : uv) p.insert(p.end(), {u, v, 0});
  return p;
}

// Each loop repeats its first point at the end, which is why four corners are passed with a count
// of 5.
const Pts kSquare = pts({{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});          // counterclockwise
const Pts kSquareCw = pts({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});        // clockwise
const Pts kHole = pts({{1.5, 1.5}, {1.5, 2.5}, {2.5, 2.5}, {2.5, 1.5}, {1.5, 1.5}});  // clockwise
const Pts kHoleCcw = pts({{1.5, 1.5}, {2.5, 1.5}, {2.5, 2.5}, {1.5, 2.5}, {1.5, 1.5}});

// Breaks are parameters of the polyline last split, where vertex k has parameter k.
std::vector<double> breaks_of(const TrimPolygon& t) {
  std::vector<double> b;
  for (int k = 0; k < t.break_count(); ++k) b.push_back(t.break_value(k));
  return b;
}

// The size check must be an ASSERT: it leaves this helper before the loop can index past a shorter
// result. The calling test still goes on.
void expect_breaks(const std::vector<double>& got, const std::vector<double>& want, const char* name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << name << " " << k;
}

// Breaks come in pairs, entry and exit of a stretch inside. In "leaves and re-enters" the first
// segment runs from x = 1 to 6 and meets x = 4 at 3/5, giving 0.6; the third runs back from 6 and
// meets it at 2/5, giving 2.4. Parts beyond the square lie between the pairs.
TEST(TrimPolygon, BreaksOfPolylinesAgainstTheOuterLoop) {
  take_checks();
  const struct {
    const char* name;
    Pts polyline;
    std::vector<double> breaks;
  } cases[] = {
      {"inside", pts({{0.5, 0.5}, {1, 0.5}, {1, 1}}), {0, 2}},
      {"outside", pts({{5, 5}, {6, 5}, {7, 7}}), {}},
      {"leaves once", pts({{1, 1}, {3, 1}, {5, 1}}), {0, 1.5}},
      {"through a vertex", pts({{3, 3}, {5, 5}}), {0, 0.5}},
      {"touching from inside", pts({{3, 1}, {4, 1}, {3, 2}}), {0, 2}},
      {"crosses twice", pts({{-1, 1}, {5, 1}}), {1.0 / 6, 5.0 / 6}},
      {"leaves and re-enters", pts({{1, 1}, {6, 1}, {6, 3}, {1, 3}}), {0, 0.6, 2.4, 3}},
  };
  for (const auto& c : cases) {
    // A new polygon for each case keeps the breaks of one polyline out of the next.
    TrimPolygon t(1);
    EXPECT_EQ(t.add_loop(0, kSquare.data(), 5), 0);
    t.split(c.polyline.data(), static_cast<int>(c.polyline.size() / 3));
    expect_breaks(breaks_of(t), c.breaks, c.name);
    // A touch gives crossings but no break: the merge says so and goes on.
    const kernel_test::Texts checks = take_checks();
    // The middle vertex (4, 1) lies on the edge x = 4, but both segments stay inside, so the range
    // 0 to 2 remains whole.
    if (std::string(c.name) == "touching from inside")
      EXPECT_EQ(checks, kernel_test::Texts{"empty contour"});
    else
      EXPECT_TRUE(checks.empty()) << c.name;
  }
}

// The line is 3 long and the hole covers x from 1.5 to 2.5, so the gap runs from (1.5 - 0.5) / 3 =
// 1/3 to 2/3. All four pairings of loop directions must agree: callers need not orient loops.
TEST(TrimPolygon, HolesAndOrientationsGiveTheSameBreaks) {
  const Pts line = pts({{0.5, 2}, {3.5, 2}});
  const std::vector<double> want = {0, 1.0 / 3, 2.0 / 3, 1};
  for (const Pts* outer : {&kSquare, &kSquareCw})
    for (const Pts* hole : {&kHole, &kHoleCcw}) {
      TrimPolygon t(2);
      t.add_loop(0, outer->data(), 5);
      t.add_loop(1, hole->data(), 5);
      t.split(line.data(), 2);
      expect_breaks(breaks_of(t), want, "hole");
    }
  // Wholly inside the hole: nothing.
  TrimPolygon t(2);
  t.add_loop(0, kSquare.data(), 5);
  t.add_loop(1, kHole.data(), 5);
  const Pts in_hole = pts({{1.8, 2}, {2.2, 2}});
  t.split(in_hole.data(), 2);
  EXPECT_EQ(t.break_count(), 0);
}

TEST(TrimPolygon, RunningAlongTheLoopAndIntersection) {
  // Along the bottom edge from inside the region's corner.
  TrimPolygon t(1);
  t.add_loop(0, kSquare.data(), 5);
  // A segment lying on the boundary counts as inside, so it joins the segment going up into the
  // square as one range.
  const Pts along = pts({{1, 0}, {3, 0}, {3, 1}});
  t.split(along.data(), 3);
  expect_breaks(breaks_of(t), {0, 2}, "along");

  const Pts line = pts({{-1, 1}, {5, 1}});
  TrimPolygon a(1), b(1);
  // This region ends at x = 2, which the line from x = -1 to 5 reaches at 3/6 = 0.5.
  const Pts left = pts({{-2, 0}, {2, 0}, {2, 2}, {-2, 2}, {-2, 0}});
  a.add_loop(0, kSquare.data(), 5);
  b.add_loop(0, left.data(), 5);
  a.split(line.data(), 2);
  b.split(line.data(), 2);
  // Both polygons must have split the same line, or their parameters could not be compared. Ranges
  // 1/6 to 5/6 and 0 to 0.5 leave 1/6 to 0.5, stored in a.
  a.intersect(b);
  expect_breaks(breaks_of(a), {1.0 / 6, 0.5}, "intersect");
}

// The answer is 1 inside, -1 outside and 0 on the boundary, corners included, for either loop
// direction. The tested point has two coordinates, while the loop's points are triples.
TEST(TrimPolygon, PointInLoop) {
  const double inside[2] = {1, 1}, outside[2] = {5, 1}, on_edge[2] = {4, 2}, on_vertex[2] = {4, 4};
  EXPECT_EQ(trim_detail::PointInLoop(inside, kSquare.data(), 5), 1);
  EXPECT_EQ(trim_detail::PointInLoop(inside, kSquareCw.data(), 5), 1);
  EXPECT_EQ(trim_detail::PointInLoop(outside, kSquare.data(), 5), -1);
  EXPECT_EQ(trim_detail::PointInLoop(on_edge, kSquare.data(), 5), 0);
  EXPECT_EQ(trim_detail::PointInLoop(on_vertex, kSquare.data(), 5), 0);
}

}  // namespace
