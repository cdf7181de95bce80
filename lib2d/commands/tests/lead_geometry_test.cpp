// The candidates of the lead constructions on a contour running along +x
// through P = (0, 0).
#include <gtest/gtest.h>

#include <cmath>

#include "lib2d/lead_geometry2d.h"

namespace {

constexpr double kNear = 1e-9;

LeadFrame2D frame(Point2D w) { return {{0, 0}, {1, 0}, {1, 0}, w, 0.01}; }

void expect_point(const Point2D& p, double x, double y) {
  EXPECT_NEAR(p.x, x, kNear);
  EXPECT_NEAR(p.y, y, kNear);
}

TEST(LeadGeometry, NormalLineTowardTheCursorFirst) {
  const auto left = lead_normal_lines(frame({3, 4}), 10);
  ASSERT_EQ(left.size(), 4u);
  expect_point(left[0].lead[0].e, 0, 10);  // the left normal
  expect_point(left[1].lead[0].e, 0, -10);
  EXPECT_TRUE(left[0].partner.empty());
  const auto right = lead_normal_lines(frame({3, -4}), 10);
  expect_point(right[0].lead[0].e, 0, -10);
  // Below the tolerance nothing is offered.
  EXPECT_TRUE(lead_normal_lines(frame({3, 4}), 0.001).empty());
}

TEST(LeadGeometry, TangentArcsWithBothLeadsMeetAtP) {
  const auto arcs = lead_tangent_arcs(frame({0, 1}), 10, 90);
  ASSERT_EQ(arcs.size(), 4u);
  const LeadCandidate2D& first = arcs[0];
  ASSERT_EQ(first.lead.size(), 1u);
  ASSERT_EQ(first.partner.size(), 1u);
  // Candidate 1: about P + R N1, leaving forward; the partner arrives
  // backward on the same side.
  expect_point(first.lead[0].c, 0, 10);
  expect_point(first.lead[0].s, 0, 0);
  expect_point(first.lead[0].e, 10, 10);
  expect_point(first.partner[0].s, 0, 0);
  expect_point(first.partner[0].e, -10, 10);
  EXPECT_NEAR(std::hypot(first.lead[0].m.x, first.lead[0].m.y - 10), 10, kNear);
  const auto lines = lead_radial_lines(first, 4);
  ASSERT_EQ(lines.size(), 2u);
  expect_point(lines[0].lead[0].s, 6, 10);  // toward the centre
  expect_point(lines[0].lead[0].e, 10, 10);
  expect_point(lines[0].partner[0].s, -6, 10);
  expect_point(lines[1].lead[0].s, 14, 10);  // away from it
  EXPECT_TRUE(lead_tangent_arcs(frame({0, 1}), 10, 0).empty());
}

TEST(LeadGeometry, ArcTangentToANearPointShrinksTheRadius) {
  double r = 10;
  int message = 0;
  // |P - Q| = 6 < 2R - A = 18.
  const auto c = lead_arc_tangent_to_point(frame({0, 1}), {0, 6}, 2, &r, &message);
  EXPECT_EQ(message, 271);
  EXPECT_DOUBLE_EQ(r, 2);
  ASSERT_FALSE(c.empty());
  const LeadPart2D& first = c[0].lead.front();
  EXPECT_EQ(first.type, kElemArc);
  expect_point(first.c, 0, 2);  // on the side of Q
  // The last part ends at the picked point.
  expect_point(c[0].lead.back().e, 0, 6);
  r = 1;
  lead_arc_tangent_to_point(frame({0, 1}), {0, 6}, 2, &r, &message);
  EXPECT_EQ(message, 0);
}

TEST(LeadGeometry, TangentLinesThenNormals) {
  LeadFrame2D f = frame({0, 1});
  f.t2 = {0, 1};  // a corner: arriving along +x, leaving along +y
  const auto first = lead_tangent_lines(f, 5);
  ASSERT_EQ(first.size(), 2u);
  expect_point(first[0].lead[0].e, 5, 0);
  expect_point(first[0].partner[0].e, 0, -5);
  expect_point(first[1].lead[0].e, 0, -5);
  const auto second = lead_tangent_normals(first[0], 3);
  ASSERT_EQ(second.size(), 2u);
  expect_point(second[0].lead[0].s, 5, -3);  // E + A (Ty, -Tx)
  expect_point(second[0].lead[0].e, 5, 0);
  expect_point(second[0].partner[0].s, 3, -5);
  EXPECT_TRUE(lead_tangent_lines(f, 0.001).empty());
}

TEST(LeadGeometry, InclinedLinesMakeTheAngleWithTheContour) {
  const auto lines = lead_inclined_lines(frame({0, 1}), 10, 30);
  ASSERT_EQ(lines.size(), 8u);
  for (const LeadCandidate2D& c : lines) {
    const Point2D e = c.lead[0].e;
    EXPECT_NEAR(std::fabs(e.x) / 10, std::cos(30 * M_PI / 180), 1e-9);
    EXPECT_NEAR(std::hypot(c.partner[0].e.x, c.partner[0].e.y), 10, kNear);
  }
  EXPECT_GT(lines[0].lead[0].e.y, 0);  // toward the cursor
}

TEST(LeadGeometry, PointLeadsEndAtThePoint) {
  const auto toward = lead_to_point(frame({0, 1}), {5, 5}, 1, 90);
  ASSERT_EQ(toward.size(), 2u);
  expect_point(toward[0].lead[0].e, 5, 0);  // foot on the tangent
  expect_point(toward[0].lead.back().e, 5, 5);
  const auto arcs = lead_arcs_to_point(frame({0, 1}), {0, 20}, 5, 90, 3);
  ASSERT_FALSE(arcs.empty());
  expect_point(arcs[0].lead.back().e, 0, 20);
  EXPECT_EQ(arcs[0].lead.front().type, kElemArc);  // K = (0, 5) lies on the normal
  EXPECT_TRUE(lead_arcs_to_point(frame({0, 1}), {0, 0.001}, 5, 90, 3).empty());
}

}  // namespace
