// Orientation, location, containment and mass properties of machining
// contours.
#include <cmath>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_orientation.h"
#include "lib2d/pick_state2d.h"
#include "test_util.h"

namespace {

using zor2d::bcnt_builder;

// Builds small contours from point lists and checks the geometry queries made on them: turning
// direction, area, point location, containment, segment crossings and mass properties. Tests that
// query single contours hold them directly and free them with FreeBCnt. The nesting and mass
// property tests instead link theirs through Install into the builder's list, which is state
// shared by the whole program. For that reason TearDown empties the builder before the base
// fixture is taken down, and a test that installs a second list calls FreeBCntBuilder first.
class ContourOrientationTest : public DetailTest {
 protected:
  void TearDown() override {
    zor2d::FreeBCntBuilder();
    DetailTest::TearDown();
  }
  // Installs the contours as the builder's list, numbered.
  static BCnt* Install(std::vector<BCnt*> contours) {
    // Writing the bound as i + 1 keeps an empty vector from wrapping size() - 1 round to a huge
    // count. The last contour's next is not touched, so it must already be null when passed in.
    for (size_t i = 0; i + 1 < contours.size(); ++i) contours[i]->next = contours[i + 1];
    bcnt_builder().head = contours.empty() ? nullptr : contours[0];
    zor2d::NumberBCntList(bcnt_builder().head);
    return bcnt_builder().head;
  }
  static BCnt* Open(const std::vector<Pt>& pts) { return MakeContour(MakePolyline(pts)); }
};

TEST_F(ContourOrientationTest, OrientationBySignOfTheChordArea) {
  struct Case {
    BCnt* c;
    int orientation;
    double area;
  } cases[] = {
      {MakeRect(0, 0, 1, 1, true), 1, 1.0},
      {MakeRect(0, 0, 1, 1, false), -1, 1.0},
      {MakeContour(MakePolyline({{3, 4}})), 0, 0.0},
  };
  for (auto& k : cases) {
    EXPECT_EQ(zor2d::BCntOrientation(k.c), k.orientation);
    // The area is unsigned: the clockwise unit square also gives 1.0, and only the orientation
    // tells the two directions apart.
    EXPECT_DOUBLE_EQ(zor2d::BCntChordArea(k.c), k.area);
    FreeBCnt(k.c);
  }
  // A contour without elements is told apart from a single point: both have orientation 0, but the
  // area is -1 here and 0 for the point.
  BCnt empty{};
  EXPECT_EQ(zor2d::BCntOrientation(&empty), 0);
  EXPECT_EQ(zor2d::BCntChordArea(&empty), -1.0);
}

// The result is 1 inside, 0 on the boundary and -1 outside, and the boundary is a band rather than
// a line. (10.005, 5) lies 0.005 beyond the right edge and still counts as on it, while (10.5, 5)
// is outside.
TEST_F(ContourOrientationTest, LocatesPointsInsideOnAndOutside) {
  BCnt* sq = MakeRect(0, 0, 10, 10, true);
  struct Case {
    double x, y;
    int where;
  } cases[] = {
      {5, 5, 1},      {10, 5, 0},   {10.005, 5, 0}, {0, 0, 0}, {5, 0.004, 0},
      {10.5, 5, -1},  {-3, 5, -1},  {5, 20, -1},
  };
  for (auto& k : cases) EXPECT_EQ(zor2d::LocatePointInBCnt(k.x, k.y, sq), k.where) << k.x << "," << k.y;
  BCnt* cw = MakeRect(0, 0, 10, 10, false);
  EXPECT_EQ(zor2d::LocatePointInBCnt(5, 5, cw), 1);
  EXPECT_EQ(zor2d::PointInElementChain(5, 5, sq->first), 1);
  EXPECT_EQ(zor2d::PointInElementChain(15, 5, sq->first), 0);
  FreeBCnt(sq);
  FreeBCnt(cw);
}

// Outer counter-clockwise, the contour inside it clockwise, the island
// inside that counter-clockwise again, whatever their directions were.
TEST_F(ContourOrientationTest, OutersAndIslandsByNestingDepth) {
  // Each rectangle is given the direction opposite to the one expected, so all four have to be
  // turned. The fourth lies apart from the others at depth 0 and is therefore an outer contour
  // again.
  BCnt* list = Install({MakeRect(0, 0, 100, 100, false), MakeRect(10, 10, 90, 90, true),
                        MakeRect(20, 20, 80, 80, false), MakeRect(200, 0, 210, 10, false)});
  ASSERT_EQ(zor2d::OrientOutersAndIslands(list), 1);
  std::vector<int> got;
  for (BCnt* c = list; c; c = c->next) got.push_back(zor2d::BCntOrientation(c));
  EXPECT_EQ(got, (std::vector<int>{1, -1, 1, 1}));
  // Element ids keep each contour's range.
  EXPECT_EQ(list->first->id, 0);
  // A rectangle is a chain of five nodes with the start repeated at the end, so the first contour
  // holds ids 0 to 4 and the second begins at 5, even after both were reversed.
  EXPECT_EQ(list->next->first->id, 5);
  EXPECT_EQ(zor2d::OrientOutersAndIslands(nullptr), 0);
}

TEST_F(ContourOrientationTest, InsideTestLeavesTheOuterContourAsItWas) {
  // Made clockwise on purpose: if the inside test turned the outer contour round for its own work
  // and did not restore it, the checks on the first element and the orientation would fail.
  BCnt* outer = MakeRect(0, 0, 10, 10, false);
  BCnt* inner = MakeRect(2, 2, 4, 4, true);
  // Its corner (8, 8) is inside the outer square and (12, 12) is not; a partial overlap does not
  // count as inside.
  BCnt* across = MakeRect(8, 8, 12, 12, true);
  const BCntElement* first = outer->first;
  const double x1 = outer->first->next->x, y1 = outer->first->next->y;
  EXPECT_EQ(zor2d::BCntInsideBCnt(inner, outer), 1);
  EXPECT_EQ(zor2d::BCntInsideBCnt(across, outer), 0);
  EXPECT_EQ(zor2d::BCntInsideBCnt(nullptr, outer), 0);
  EXPECT_EQ(outer->first, first);
  EXPECT_EQ(outer->first->next->x, x1);
  EXPECT_EQ(outer->first->next->y, y1);
  EXPECT_EQ(zor2d::BCntOrientation(outer), -1);
  FreeBCnt(outer);
  FreeBCnt(inner);
  FreeBCnt(across);
}

TEST_F(ContourOrientationTest, PassQuadAndSector) {
  const double qx[5] = {0, 10, 10, 0, 0}, qy[5] = {0, 0, 5, 5, 0};
  EXPECT_EQ(zor2d::LocatePointInPassQuad(5, 2, qx, qy), 1);
  EXPECT_EQ(zor2d::LocatePointInPassQuad(5, 0, qx, qy), 0);
  EXPECT_EQ(zor2d::LocatePointInPassQuad(5, 9, qx, qy), -1);
  // Sector about (0, 0) from (10, 0) to (0, 10).
  const double sx[4] = {10, 0, 0, 0}, sy[4] = {0, 10, 0, 0};
  EXPECT_EQ(zor2d::LocatePointInPassSector(4, 4, sx, sy), 1);
  // (9, 9) is between the two radii by angle but about 12.7 from the centre, beyond the radius of
  // 10. (4, 4) is at about 5.7, and (5, 0) lies on a straight side.
  EXPECT_EQ(zor2d::LocatePointInPassSector(9, 9, sx, sy), -1);
  EXPECT_EQ(zor2d::LocatePointInPassSector(5, 0, sx, sy), 0);
}

TEST_F(ContourOrientationTest, SegmentCrossingsOfAChain) {
  BCnt* sq = MakeRect(0, 0, 10, 10, true);
  EXPECT_EQ(zor2d::SegmentCrossesElements(5, 5, 15, 5, sq->first), 1);
  EXPECT_EQ(zor2d::SegmentCrossesElements(2, 2, 8, 8, sq->first), 0);
  // Along an edge, and touching a corner from outside.
  EXPECT_EQ(zor2d::SegmentCrossesElements(2, 0, 8, 0, sq->first), 1);
  EXPECT_EQ(zor2d::SegmentCrossesElements(10, 10, 15, 15, sq->first), 1);
  // Collinear with the bottom edge but starting one unit past its end, so being on the same line
  // is not enough.
  EXPECT_EQ(zor2d::SegmentCrossesElements(11, 0, 15, 0, sq->first), 0);
  BCnt* circle = MakeCircle(0, 0, 5, 1);
  EXPECT_EQ(zor2d::SegmentCrossesElements(0, 0, 0, 9, circle->first), 1);
  EXPECT_EQ(zor2d::SegmentCrossesElements(0, 0, 1, 1, circle->first), 0);
  // A tangent touch counts, and leaves the touching point as the nearest point.
  EXPECT_EQ(zor2d::SegmentCrossesElements(-3, 5, 3, 5, circle->first), 1);
  double x, y, t;
  // The point is left behind by the last crossing test rather than returned, so it has to be read
  // before the next call.
  get_nearest_point(&x, &y, &t);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 5, 1e-9);
  EXPECT_EQ(zor2d::SegmentCrossesElements(-3, 5.01, 3, 5.01, circle->first), 0);
  FreeBCnt(sq);
  FreeBCnt(circle);
}

TEST_F(ContourOrientationTest, MassPropertiesOfClosedAndOpenLists) {
  // The moments are second moments about the axes. The triangle with legs 4 and 3 gives 4*27/12 =
  // 9 and 3*64/12 = 16. An open list is weighted by length instead: the segment from 0 to 2 gives
  // 8/3 about the y axis.
  struct Case {
    std::vector<Pt> pts;
    bool closed;
    double area, perimeter, mx, my, cx, cy;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, true, 1, 4, 1.0 / 3, 1.0 / 3, 0.5, 0.5},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, true, 1, 4, 1.0 / 3, 1.0 / 3, 0.5, 0.5},
      {{{0, 0}, {4, 0}, {0, 3}, {0, 0}}, true, 6, 12, 9, 16, 4.0 / 3, 1},
      {{{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}, true, 2, 6, 2.0 / 3, 8.0 / 3, 1, 0.5},
      {{{0, 0}, {2, 0}}, false, 0, 2, 0, 8.0 / 3, 1, 0},
  };
  for (auto& k : cases) {
    Install({Open(k.pts)});
    zor2d::MassProperties2D m{};
    ASSERT_EQ(zor2d::ContourListMassProperties(&m), 1);
    EXPECT_NEAR(m.area, k.area, 1e-12);
    EXPECT_NEAR(m.perimeter, k.perimeter, 1e-12);
    EXPECT_NEAR(m.momentX, k.mx, 1e-12);
    EXPECT_NEAR(m.momentY, k.my, 1e-12);
    EXPECT_NEAR(m.centroidX, k.cx, 1e-12);
    EXPECT_NEAR(m.centroidY, k.cy, 1e-12);
    // Install overwrites the builder's head, so this case's contour must be released before the
    // next one is installed.
    zor2d::FreeBCntBuilder();
  }
}

TEST_F(ContourOrientationTest, MixedOpenAndClosedIsRefusedWith815) {
  Install({MakeRect(0, 0, 1, 1), Open({{5, 5}, {6, 6}})});
  // The sevens are marks: a refused call must leave the caller's record unwritten.
  zor2d::MassProperties2D m{7, 7, 7, 7, 7, 7};
  EXPECT_EQ(zor2d::ContourListMassProperties(&m), 0);
  EXPECT_TRUE(error_was_shown(815));
  EXPECT_EQ(m.area, 7);
  zor2d::FreeBCntBuilder();
  plat::ui::reset();
  // An open list of no length has no centroid.
  Install({Open({{5, 5}})});
  EXPECT_EQ(zor2d::ContourListMassProperties(&m), 0);
}

}  // namespace
