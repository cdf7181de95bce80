// The path accumulator: adders, the repeat filter, arcs, take-back, the
// filter switch and the engine reset.
#include <string>
#include <vector>

#include "passes/path_accumulator.h"
#include "path_test_util.h"
#include "platform/fault_injection.h"

namespace {

using PathAccumulatorTest = PathTest;

// An adder that lacks a coordinate reuses the one from the previous element, so the table follows
// a running point. M2 repeats (1, 2, 0), M7 replaces only z and gives (5, 6, 9), and the marker
// inherits that whole point while its kind becomes 1000.
TEST_F(PathAccumulatorTest, AddersStoreCodePointAndKind) {
  ASSERT_EQ(PathAddM1(1, 2), 0);
  ASSERT_EQ(PathAddM2(), 0);
  ASSERT_EQ(PathAddXY(3, 4, 1), 0);
  ASSERT_EQ(PathAddM6(5, 6, 7), 0);
  ASSERT_EQ(PathAddM7(9), 0);
  ASSERT_EQ(PathAddMarker(707), 0);
  struct Want {
    int code, kind;
    double x, y, z;
  } want[] = {{-1, 2, 1, 2, 0}, {-2, 0, 1, 2, 0}, {0, 1, 3, 4, 0},
              {-6, 6, 5, 6, 7}, {-7, 0, 5, 6, 9}, {707, 1000, 5, 6, 9}};
  const BCntElement* e = path_->first;
  for (const Want& w : want) {
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, w.code);
    EXPECT_EQ(e->kind, w.kind);
    EXPECT_EQ(e->x, w.x);
    EXPECT_EQ(e->y, w.y);
    EXPECT_EQ(e->z, w.z);
    e = e->next;
  }
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(path_->last->id, 707);
}

TEST_F(PathAccumulatorTest, RepeatsAreDroppedOnlyWithTheSameCode) {
  // The first move is kept even at the origin (the last code starts at 100).
  PathAddXY(0, 0, 1);
  PathAddXY(0, 0, 1);                         // repeat: dropped
  PathAddM1(0, 0);                            // other code: kept
  PathAddM2();                                // differs from -1: kept
  PathAddM2();                                // repeat: dropped
  PathAddM4(kPathRepeatDistance, 0);          // -4 after -2: kept
  // The last kept point is at one repeat distance, so the gap is exactly that distance. The limit
  // itself therefore still counts as a repeat.
  PathAddM4(2 * kPathRepeatDistance, 0);      // 2^-22 away, same code: dropped
  // The gap is measured from the last kept point, not from the dropped one. From the kept point it
  // is about 3.4e-7, above the limit of about 2.4e-7. From the dropped point it would be only
  // 1e-7, and this move would vanish too.
  PathAddM4(2 * kPathRepeatDistance + 1e-7, 0);  // farther: kept
  PathAddMarker(-4);                          // same code as the last move: dropped
  EXPECT_EQ(Codes(), (std::vector<int>{0, -1, -2, -4, -4}));
  // A new path is begun so that the filter compares against its start state again and not against
  // the -4 move.
  PathPointsFree(&path_);
  ASSERT_EQ(PathPointsBegin(&path_), 0);
  PathAddPoint(100, 0, 0, 0, 1);  // code 100 at the origin repeats the start state
  EXPECT_EQ(path_->first, nullptr);
}

TEST_F(PathAccumulatorTest, ArcsNeedAStartARadiusAndASense) {
  // A skipped arc also returns 0, so the return value does not tell a caller whether an element
  // was added.
  EXPECT_EQ(PathAddArc(0, 0, 5, 1, 1), 0);  // no start point yet
  EXPECT_EQ(path_->first, nullptr);
  PathAddXY(5, 0, 1);
  PathAddArc(0, 0, 1e-9, 1, 1);  // below tolAccuracy
  PathAddArc(0, 0, 5, 1, 0);     // no sense
  EXPECT_EQ(Codes(), (std::vector<int>{0}));
  ASSERT_EQ(PathAddArc(0, 0, 5, 2.5, -1), 0);
  const BCntElement* a = path_->last;
  EXPECT_EQ(a->id, kPathArcCode);
  EXPECT_EQ(a->kind, -1);
  // The element keeps the x of the start point (5, 0), not that of the centre (0, 0). Only z comes
  // from the arc call.
  EXPECT_EQ(a->x, 5);
  EXPECT_EQ(a->z, 2.5);
  EXPECT_EQ(a->radius, 5);
  EXPECT_EQ(GetPathAccumulatorState().lastCode, kPathArcCode);
  EXPECT_EQ(GetPathAccumulatorState().lastZ, 2.5);
}

TEST_F(PathAccumulatorTest, ElementAddersCopyGeometryOnly) {
  BCntElement arc = ArcElement(0, 5, 0, 0, 1);
  // Values other than zero are set here so that an unwanted copy of param or cumLength would show
  // up below.
  arc.z = 3;
  arc.param = 42;
  arc.cumLength = 7;
  PathAddElementM10(&arc);
  PathAddElement(&arc, 1);
  const BCntElement* m = path_->first;
  EXPECT_EQ(m->id, -10);
  EXPECT_EQ(m->kind, 0);
  const BCntElement* p = m->next;
  EXPECT_EQ(p->id, 0);
  EXPECT_EQ(p->arcDir, 1);
  EXPECT_EQ(p->radius, arc.radius);
  EXPECT_EQ(p->z, 3);
  EXPECT_EQ(p->param, 0);
  EXPECT_EQ(p->cumLength, 0);
}

TEST_F(PathAccumulatorTest, TakeBack) {
  double x, y, z;
  PathAddXYZ(1, 2, 3, 1);
  PathAddXY(4, 5, 1);
  // The coordinates handed back are those of the point that is now last, (1, 2, 3), not those of
  // the removed one.
  EXPECT_EQ(PathTakeBackPoint(&x, &y, &z), 1);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(z, 3);
  EXPECT_EQ(Codes(), (std::vector<int>{0}));
  EXPECT_EQ(path_->last, path_->first);
  // Removing the only element returns 0, the same as calling on an empty path, because no point
  // remains to report.
  EXPECT_EQ(PathTakeBackPoint(&x, &y, &z), 0);
  EXPECT_EQ(path_->first, nullptr);
  EXPECT_EQ(PathTakeBackPoint(&x, &y, &z), 0);
  // The path grows again after a take-back.
  PathAddXY(7, 7, 1);
  EXPECT_EQ(Codes(), (std::vector<int>{0}));
}

TEST_F(PathAccumulatorTest, OutOfMemoryLeavesThePathAsItWas) {
  PathAddXY(1, 1, 1);
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(PathAddXY(2, 2, 1), kPathOutOfMemory);
  // Radius 1, a sense of 1 and an existing start point get this arc past the early exits, so it
  // reaches the allocation.
  EXPECT_EQ(PathAddArc(0, 0, 1, 0, 1), kPathOutOfMemory);
  plat::fault::stop(plat::fault::Point::allocation);
  // Two injected failures for two calls show that each adder gives up after one failed allocation.
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 2);
  EXPECT_EQ(Codes(), (std::vector<int>{0}));
  PathAddXY(2, 2, 1);  // the failed point was not remembered as the last one
  EXPECT_EQ(Codes(), (std::vector<int>{0, 0}));
  BCnt* other = nullptr;
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(PathPointsBegin(&other), kPathOutOfMemory);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(other, nullptr);
}

TEST_F(PathAccumulatorTest, FilterSwitchAndHeaderValues) {
  SetEngineTolerances(1e-6, 1e-5);
  // The distance 1e-6 does not exceed either engine tolerance set above, so the filter stays off
  // although the distance is stored. With 0.5, which is larger than both, it switches on.
  SetPathPointFilter(1, 1e-6);
  int on;
  double d;
  GetPathPointFilter(&on, &d);
  EXPECT_EQ(on, 0);
  EXPECT_EQ(d, 1e-6);
  SetPathPointFilter(1, 0.5);
  GetPathPointFilter(&on, &d);
  EXPECT_EQ(on, 1);
  SetPathPointFilter(0, 0.0);
  std::string longTitle(300, 'x');
  SetPathTitle(longTitle.c_str());
  EXPECT_EQ(std::string(GetPathAccumulatorState().title), std::string(250, 'x'));
  EXPECT_EQ(SetPathHeaderMode(3), 3);
  SetPathFramePoints(1, 2, 3, 4, 5, 6, 7, 8, 9);
  EXPECT_EQ(GetPathAccumulatorState().frameGiven, 1);
  EXPECT_EQ(GetPathAccumulatorState().framePoints[8], 9);
}

TEST_F(PathAccumulatorTest, EngineResetClearsTheLastMoveButKeepsThePath) {
  PathAddXY(1, 1, 1);
  ResetEngineState();
  // The engine reset leaves 0 here, while a newly begun path starts at 100.
  EXPECT_EQ(GetPathAccumulatorState().lastCode, 0);
  EXPECT_EQ(GetPathAccumulatorState().cursor, nullptr);
  EXPECT_EQ(GetPathAccumulatorState().path, path_);
  EXPECT_NE(path_->first, nullptr);
  SetEngineTolerances(1e-6, 0);
}

}  // namespace
