// Services on machining contour lists: outlines from numbers, moves,
// numbering, joins and punch hits.
#include <cmath>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "lib2d/machining/contour_orientation.h"
#include "test_util.h"

namespace {

using namespace zor2d;

// Contours passed to Own are freed after the test, even when an ASSERT ends it early. The builder
// is emptied separately, so a contour must not belong to both.
class ContourListUtilitiesTest : public DetailTest {
 protected:
  void TearDown() override {
    for (BCnt*& c : owned_) FreeBCntList(&c);
    FreeBCntBuilder();
    DetailTest::TearDown();
  }
  // Takes the head of a list, and null is accepted, since some builders return it. Contours linked
  // behind the head must not be registered again, or they would be freed twice.
  BCnt* Own(BCnt* c) {
    owned_.push_back(c);
    return c;
  }
  // A null contour gives an empty vector, so a size check fails cleanly instead of crashing.
  static std::vector<Pt> Points(const BCnt* c) {
    std::vector<Pt> out;
    for (const BCntElement* e = c ? c->first : nullptr; e; e = e->next) out.push_back({e->x, e->y});
    return out;
  }
  std::vector<BCnt*> owned_;
};

TEST_F(ContourListUtilitiesTest, RectangleNeedsRoomForItsCorners) {
  // Two corners must fit into the height of 4: radius 2 just does, while 2.5 would need 5 and
  // gives null. A radius of 0.005 is below its tolerance of 0.01, and five elements leave no room
  // for corner arcs.
  struct Case {
    double r, tolerance;
    bool built;
    int elements;  // -1: not counted
  } cases[] = {{2, 0.001, true, -1}, {2.5, 0.001, false, 0}, {0.005, 0.01, true, 5}};
  set_bcnt_exact_join(1);
  for (const Case& c : cases) {
    set_Zor_epsilon_2d(c.tolerance);
    BCnt* rect = Own(BuildRectangleBCnt(0, 0, 10, 4, c.r));
    EXPECT_EQ(rect != nullptr, c.built) << c.r;
    // The finished contour is handed to the caller and the builder keeps nothing, also when the
    // build is refused.
    EXPECT_EQ(bcnt_builder().head, nullptr);
    if (!rect) continue;
    EXPECT_EQ(rect->closed, 1);
    if (c.elements >= 0) {
      EXPECT_EQ(CountElements(rect->first), c.elements);
    }
    double xmin, xmax, ymin, ymax;
    BCntListExtents(rect, &xmin, &xmax, &ymin, &ymax);
    EXPECT_NEAR(xmin, -5, 1e-9);
    EXPECT_NEAR(ymax, 2, 1e-9);
    // Clockwise, from the middle of the left side.
    EXPECT_EQ(BCntOrientation(rect), -1);
    EXPECT_NEAR(rect->first->x, -5, 1e-9);
  }
}

TEST_F(ContourListUtilitiesTest, NumberingRunsOnAcrossContours) {
  BCnt* a = MakeContour(MakePolyline({{0, 0}, {1, 0}, {1, 1}}));
  a->next = MakeContour(MakePolyline({{5, 5}, {6, 5}, {6, 6}, {5, 5}}));
  // Registered once both contours are linked, so freeing a also frees the second one.
  Own(a);
  NumberBCntList(a);
  std::vector<int> ids;
  for (BCnt* c = a; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next) ids.push_back(e->id);
  // The first contour has 3 points and the second 4, numbered 0 to 6 without restarting. The
  // second repeats its first point at the end and is therefore marked closed.
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(a->closed, 0);
  EXPECT_EQ(a->next->closed, 1);
  // The counter goes in as the first number and comes out as the next free one: 10, 11 and 12 are
  // used, leaving 13.
  int counter = 10;
  NumberElementChain(&counter, a->first, a);
  EXPECT_EQ(counter, 13);
  EXPECT_EQ(a->last->id, 12);
}

TEST_F(ContourListUtilitiesTest, MirrorTurnsArcsRotateKeepsThem) {
  BCnt* c = Own(MakeCircle(0, 0, 2, 1));
  // The mirror line is the x axis. A reflection reverses the sense of travel, so counter-clockwise
  // arcs must turn clockwise or they would bulge to the wrong side.
  MirrorBCntList(c, 0, 0, 1, 0);
  for (BCntElement* e = c->first->next; e; e = e->next) EXPECT_EQ(e->arcDir, -1);
  EXPECT_NEAR(c->first->next->y, 0, 1e-12);
  // A quarter turn about (1, 0) takes the centre from (0, 0) to (1, -1). The move by (1, 2) then
  // puts it at (2, 1), and with radius 2 the box runs from 0 to 4 in x.
  RotateBCntList(c, 1, 0, std::numbers::pi / 2);
  for (BCntElement* e = c->first->next; e; e = e->next) EXPECT_EQ(e->arcDir, -1);
  EXPECT_NEAR(c->first->next->cx, 1, 1e-12);
  EXPECT_NEAR(c->first->next->cy, -1, 1e-12);
  TranslateBCntListXY(c, 1, 2);
  EXPECT_NEAR(c->first->next->cy, 1, 1e-12);
  UpdateBCntListBoxes(c);
  EXPECT_NEAR(c->xmin, 0, 1e-9);
  EXPECT_NEAR(c->xmax, 4, 1e-9);
}

TEST_F(ContourListUtilitiesTest, JoinGoesIntoTheContourWhoseEndMeetsTheOthersStart) {
  // The gaps of 0.001 lie within the join tolerance of 0.01. In the third case the far ends meet
  // as well, so the result is closed. In the fourth, a ends at its own start: it is closed by
  // itself and takes no partner.
  struct Case {
    std::vector<Pt> a, b;
    int joined;
    bool intoA, aClosed;
  } cases[] = {
      {{{0, 0}, {5, 0}}, {{5, 0.001}, {5, 5}}, 1, true, false},
      {{{5, 0}, {5, 5}}, {{0, 0}, {5, 0.001}}, 1, false, false},
      {{{0, 0}, {5, 0}, {5, 5}}, {{5, 5}, {0, 0.001}}, 1, true, true},
      {{{0, 0}, {5, 0}, {0, 0.001}}, {{5, 0}, {5, 5}}, 0, false, true},
      {{{0, 0}, {5, 0}}, {{9, 9}, {5, 5}}, 0, false, false},
  };
  for (const Case& c : cases) {
    BCnt* a = Own(MakeContour(MakePolyline(c.a)));
    BCnt* b = Own(MakeContour(MakePolyline(c.b)));
    // Every case starts from open contours, whatever flag MakeContour has set.
    a->closed = b->closed = 0;
    const int total = CountElements(a->first) + CountElements(b->first);
    EXPECT_EQ(JoinOpenBCnts(a, b, 0.01), c.joined);
    EXPECT_EQ(a->closed, c.aClosed ? 1 : 0);
    if (!c.joined) continue;
    BCnt* into = c.intoA ? a : b;
    BCnt* empty = c.intoA ? b : a;
    // The contour that was joined in keeps its head but loses its elements, so both heads can
    // still be freed. No element is dropped, not even the doubled point at the joint.
    EXPECT_EQ(empty->first, nullptr);
    EXPECT_EQ(CountElements(into->first), total);
    EXPECT_EQ(into->last, LastElement(into->first));
  }
}

TEST_F(ContourListUtilitiesTest, AppendAndCloseKeepTheLastElementLink) {
  BCnt* a = MakeContour(MakePolyline({{0, 0}, {5, 0}}));
  BCnt* b = MakeContour(MakePolyline({{5, 0}, {5, 5}}));
  b->next = MakeContour(MakePolyline({{9, 9}, {8, 8}}));
  // Elements of b's first contour move into a, whose end they meet, giving 2 + 2 = 4. The append
  // takes b over and sets it to null, so only a is registered.
  AppendBCntChain(&a, &b);
  Own(a);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(CountElements(a->first), 4);
  EXPECT_EQ(a->last, LastElement(a->first));
  a->closed = 0;
  a->last->x = 0.001;
  a->last->y = 0.001;
  set_Zor_epsilon_2d(0.01);
  // The end now lies within the tolerance of 0.01 from the start, which is enough to close the
  // contour.
  CloseBCntByPoints(a);
  EXPECT_EQ(a->closed, 1);
  EXPECT_EQ(a->last, LastElement(a->first));
  EXPECT_EQ(bcnt_builder().current, a);
  // Closing made a the builder's current contour. Without this the builder would still refer to it
  // when the fixture frees it.
  DetachBCntBuilder();
  // An empty head stays as it is.
  BCnt empty{};
  CloseBCntByPoints(&empty);
  UpdateBCntClosedFlag(&empty);
  UpdateBCntBox(&empty);
  EXPECT_EQ(empty.closed, 0);
  EXPECT_EQ(empty.last, nullptr);
}

TEST_F(ContourListUtilitiesTest, HitsAreSpacedAlongTheContourWithCornersKept) {
  BCnt* path = Own(MakeContour(MakePolyline({{0, 0}, {25, 0}, {25, 25}})));
  BCnt* hits = Own(SpacePointsAlongContour(path, 10));
  ASSERT_NE(hits, nullptr);
  // Distance is measured along the whole path and not restarted at the corner. The corner at 25 is
  // an extra hit, and the next regular one at 30 falls on (25, 5).
  const std::vector<Pt> expected = {{0, 0}, {10, 0}, {20, 0}, {25, 0}, {25, 5}, {25, 15}, {25, 25}};
  const std::vector<Pt> got = Points(hits);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k].x, expected[k].x, 1e-9) << k;
    EXPECT_NEAR(got[k].y, expected[k].y, 1e-9) << k;
    EXPECT_EQ(hits->first->kind, 0);
  }
  EXPECT_EQ(PointNearBCnt(hits, 1, 1, 12, 0.5), 1);
  EXPECT_EQ(PointNearBCnt(hits, 1, 1, 12, 9), 0);
  // A single point has no length to space hits along, so the result is null. The nearness check
  // answers -1 here, apart from its 1 and 0 for near and not near.
  BCnt* one = Own(MakeContour(MakePolyline({{1, 1}})));
  EXPECT_EQ(SpacePointsAlongContour(one, 10), nullptr);
  EXPECT_EQ(PointNearBCnt(one, 1, 1, 0, 0), -1);
}

TEST_F(ContourListUtilitiesTest, PunchCountsTheHitsOnItsOutline) {
  set_Zor_epsilon_2d(0.001);
  BCnt* hits = Own(MakeContour(MakePolyline({{0, 0}, {10, 0}, {20, 0}, {30, 0}})));
  // The id serves as the mark, so the ids are cleared before counting.
  for (BCntElement* e = hits->first; e; e = e->next) e->id = 0;
  // A 10 x 4 punch centred at (15, 0): its sides pass through 10 and 20.
  EXPECT_EQ(MarkHitsInsideRect(1, hits, 1, 10, 4, 0, 15, 0), 2);
  // Hits lying exactly on the punch's sides, at 15 - 5 and 15 + 5, are counted and marked, while
  // those outside keep 0.
  EXPECT_EQ(hits->first->next->id, 1);
  EXPECT_EQ(hits->first->next->next->id, 1);
  EXPECT_EQ(hits->first->id, 0);
  // Centred on a hit, the punch holds it.
  EXPECT_EQ(MarkHitsInsideRect(0, hits, 1, 10, 4, 0, 10, 0), -1);
  EXPECT_EQ(MarkHitsInsideRect(0, hits, 2, 10, 4, 0, 10, 0), 0);
}

TEST_F(ContourListUtilitiesTest, CutterProfileAndInsertPreview) {
  BCnt* flat = Own(BuildCutterProfileBCnt(20, 5, 5, 0, 0));
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(CountElements(flat->first), 6);
  EXPECT_EQ(bcnt_builder().head, nullptr);
  BCnt* insert = Own(BuildLatheInsertPreviewBCnt(0.4, 10, 30, 30, 1, 2, 0, 0));
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(insert->closed, 1);
  // The two values are the radius of 0.4 plus the arguments 1 and 2.
  EXPECT_NEAR(insert->value1, 1.4, 1e-12);
  EXPECT_NEAR(insert->value2, 2.4, 1e-12);
  BCnt* none = Own(BuildLatheInsertPreviewBCnt(0.4, 10, 30, 30, 0, 0, 5, 0));
  ASSERT_NE(none, nullptr);
  // These arguments still give a contour head, but one without elements, so callers have to check
  // first as well as the returned pointer.
  EXPECT_EQ(none->first, nullptr);
}

}  // namespace
