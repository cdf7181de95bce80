#include <cmath>

#include "band_overlap.h"
#include "test_util.h"

namespace {

using BandOverlapTest = EngineTest;

TEST_F(BandOverlapTest, LineInLineBand) {
  double ra[2], rb[2];
  // Wholly inside: its projection and its full length.
  ASSERT_EQ(BandOverlapLineLine(0, 0, 10, 0, 2, 0.5, 6, -0.5, 1, ra, rb), 1);
  EXPECT_NEAR(ra[0], 2, 1e-9);
  EXPECT_NEAR(ra[1], 6, 1e-9);
  EXPECT_NEAR(rb[0], 0, 1e-9);
  EXPECT_NEAR(rb[1], std::hypot(4, 1), 1e-9);
  // Touching the side only: outside.
  EXPECT_EQ(BandOverlapLineLine(0, 0, 10, 0, 2, 1, 6, 1, 1, ra, rb), 0);
  // Half-width 0 behaves as tolAccuracy.
  EXPECT_EQ(BandOverlapLineLine(0, 0, 10, 0, 2, 0, 6, 0, 0, ra, rb), 1);
  // Crossing the band: the part between the two sides.
  ASSERT_EQ(BandOverlapLineLine(0, 0, 10, 0, 5, -3, 5, 3, 1, ra, rb), 1);
  EXPECT_NEAR(rb[0], 2, 1e-9);
  EXPECT_NEAR(rb[1], 4, 1e-9);
  EXPECT_NEAR(ra[0], 5, 1e-9);
}

TEST_F(BandOverlapTest, ArcMembers) {
  double ra[2], rb[2];
  BCntElement arc = ArcElement(-1, 0, 0, 0, 1);  // upper half circle from (1, 0)
  // A line through the top of the arc within the band.
  ASSERT_EQ(BandOverlapArcLine(1, 0, -1, 0, &arc, -0.5, 1.05, 0.5, 1.05, 0.1, ra, rb), 1);
  const double half = std::sqrt(1.1 * 1.1 - 1.05 * 1.05);  // inside the outer circle
  EXPECT_NEAR(rb[0], 0.5 - half, 1e-9);
  EXPECT_NEAR(rb[1], 0.5 + half, 1e-9);
  // A concentric arc in the band of a line: only near the line.
  BCntElement big = ArcElement(-10, 0, 0, 0, 1);
  ASSERT_EQ(BandOverlapLineArc(-1, 10, 1, 10, 10, 0, -10, 0, &big, 0.5, ra, rb), 1);
  EXPECT_GT(rb[0], 0);
  EXPECT_LT(rb[1], 10 * M_PI);
  BCntElement arc2 = ArcElement(-1.05, 0, 0, 0, 1);
  ASSERT_EQ(BandOverlapArcArc(1, 0, -1, 0, &arc, 1.05, 0, -1.05, 0, &arc2, 0.1, ra, rb), 1);
  EXPECT_NEAR(rb[1] - rb[0], 1.05 * M_PI, 1e-6);
}

TEST_F(BandOverlapTest, CutShortElementsMeetsNeighbours) {
  BCntElement* c = MakePolyline({{0, 0}, {10, 0}, {10.01, 0.01}, {10.01, 10}});
  CutShortElements(c, 0.1);
  ASSERT_EQ(CountElements(c), 3);
  EXPECT_NEAR(c->next->x, 10.01, 1e-9);
  EXPECT_NEAR(c->next->y, 0, 1e-9);
  FreeBCntElements(&c);
  double acc, far;
  GetEngineTolerances(&acc, &far);
  EXPECT_EQ(acc, 1e-6);
  // Below 2^-23 * 10 only a normalisation happens.
  BCntElement* d = MakePolyline({{0, 0}, {1, 0}, {1, 1e-8}, {1, 1}});
  CutShortElements(d, 1e-7);
  EXPECT_EQ(CountElements(d), 3);
  FreeBCntElements(&d);
  GetEngineTolerances(&acc, &far);
  EXPECT_EQ(acc, 1e-6);
}

}  // namespace
