// The start and bridge lists of the cutting from picked points and lines.
#include <gtest/gtest.h>

#include "contour/chain_edit.h"
#include "detail_fixture.h"
#include "lib2d/machining/cutting_command.h"
#include "lib2d/undo2d.h"

namespace {

using namespace zor2d;

// The square (0,0)-(10,10) as a machining contour.
BCnt* square() {
  // Five points give four sides, the last point repeating the first. AddBCntElement moves e on to
  // the newest element, so the first one is kept aside for AddBCnt, which takes both ends of the
  // chain.
  BCntElement* e = nullptr;
  BCntElement* first = nullptr;
  const double pts[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (const auto& p : pts) {
    AddBCntElement(&e, 0, first ? 1 : 0, 0, p[0], p[1], 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = e;
  }
  BCnt* c = nullptr;
  AddBCnt(&c, 1, first, e, 1);
  UpdateBCnt(c);
  return c;
}

// An open contour of two points, built like the square but with 0 where that passes 1 to AddBCnt.
// Callers may chain several through next.
BCnt* segment(double x1, double y1, double x2, double y2) {
  BCntElement* e = nullptr;
  AddBCntElement(&e, 0, 0, 0, x1, y1, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = e;
  AddBCntElement(&e, 0, 1, 0, x2, y2, 0, 0, 0, 0, 0, 0, 0, 0);
  BCnt* c = nullptr;
  AddBCnt(&c, 0, first, e, 0);
  UpdateBCnt(c);
  return c;
}

class CuttingPicks : public DetailTest {};

// The point (10,5) lies on the right side of the square and (20,5) lies clear of it. Mode 0 keeps
// only the clear one as a start, mode 1 only the one on the contour as a bridge. The picked list
// lives on the stack, so only the result lists are freed.
TEST_F(CuttingPicks, PiercingPointsOnAContourAreLeftOutAndBridgePointsOffItToo) {
  BCnt* contours = square();
  ObjectRef2D on{kKindElement, marker(10, 5), nullptr, 1, 0, 0, 0};
  ObjectRef2D off{kKindElement, marker(20, 5), nullptr, 1, 0, 0, 0};
  ObjectList2D second{nullptr, &off, 0};
  ObjectList2D first{&second, &on, 0};
  BCntElement* starts = nullptr;
  ASSERT_EQ(PointsToCuttingList(&first, contours, 0, &starts), 0);
  ASSERT_NE(starts, nullptr);
  EXPECT_EQ(starts->next, nullptr);
  EXPECT_DOUBLE_EQ(starts->x, 20);
  EXPECT_DOUBLE_EQ(starts->param, 20);
  BCntElement* bridges = nullptr;
  ASSERT_EQ(PointsToCuttingList(&first, contours, 1, &bridges), 0);
  ASSERT_NE(bridges, nullptr);
  EXPECT_EQ(bridges->next, nullptr);
  EXPECT_DOUBLE_EQ(bridges->x, 10);
  FreeBCntElements(&starts);
  FreeBCntElements(&bridges);
  FreeBCntList(&contours);
}

// Mode 0 keeps lines that miss the square and reach the minimum length: of the two that miss, the
// one 4 long passes 0.5 and the one 0.2 long does not. Mode 1 keeps the line that enters through
// the left side at (0,2).
TEST_F(CuttingPicks, LeadInLinesMustMissTheContoursAndJumpsMustCrossThem) {
  BCnt* contours = square();
  BCnt* lines = segment(-5, 5, -1, 5);   // misses, 4 long
  lines->next = segment(-5, 2, 5, 2);    // crosses
  lines->next->next = segment(-5, 8, -4.8, 8);  // misses, too short
  BCntElement* starts = nullptr;
  ASSERT_EQ(LinesToCuttingList(lines, contours, 0, 0.5, &starts), 0);
  ASSERT_NE(starts, nullptr);
  EXPECT_EQ(starts->next, nullptr);
  EXPECT_DOUBLE_EQ(starts->x, -5);
  // For a line, x is the start and param the x of its other end; a single point has the same value
  // in both.
  EXPECT_DOUBLE_EQ(starts->param, -1);
  BCntElement* jumps = nullptr;
  ASSERT_EQ(LinesToCuttingList(lines, contours, 1, 0, &jumps), 0);
  ASSERT_NE(jumps, nullptr);
  EXPECT_EQ(jumps->next, nullptr);
  EXPECT_DOUBLE_EQ(jumps->y, 2);
  FreeBCntElements(&starts);
  FreeBCntElements(&jumps);
  // The three segments hang together through next, so one call frees them.
  FreeBCntList(&lines);
  FreeBCntList(&contours);
}

}  // namespace
