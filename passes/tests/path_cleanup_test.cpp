// Clean-up and conversion of finished paths.
#include <cmath>
#include <vector>

#include "passes/path_accumulator.h"
#include "passes/path_cleanup.h"
#include "path_test_util.h"

namespace {

// One element to add by hand: its raw element code and its point in the plane. Build fixes the
// other arguments, height 0 and a last value of 1.
struct Move {
  int code;
  double x, y;
};

class PathCleanupTest : public PathTest {
 protected:
  // Adds go to the path begun last, so path_ must be begun before the call. A failed ASSERT here
  // leaves only Build, and the calling test runs on.
  void Build(const std::vector<Move>& moves) {
    for (const Move& m : moves) ASSERT_EQ(PathAddPoint(m.code, m.x, m.y, 0, 1), 0);
  }
};

TEST_F(PathCleanupTest, SimplifyLinkRuns) {
  // want holds element codes alone, so a case can't tell which point a surviving move kept; the x
  // check after the loop does that.
  struct Case {
    const char* name;
    std::vector<Move> moves;
    std::vector<int> want;
  } cases[] = {
      {"rapid run keeps its last move as the rapid",
       {{0, 0, 0}, {-1, 5, 0}, {-3, 6, 0}, {-4, 7, 0}, {0, 8, 0}}, {0, -1, 0}},
      {"plain run keeps its last move",
       {{0, 0, 0}, {-2, 0, 0}, {-3, 6, 0}, {-4, 7, 0}, {0, 8, 0}}, {0, -4, 0}},
      {"run back where it started goes whole",
       {{0, 0, 0}, {-3, 5, 0}, {-4, 0, 0}, {0, 8, 0}}, {0, 0}},
      {"single rapid stays", {{0, 0, 0}, {-1, 5, 0}, {0, 8, 0}}, {0, -1, 0}},
      {"open rapid run at the end keeps its rapid", {{0, 0, 0}, {-1, 5, 0}, {-3, 6, 0}}, {0, -1}},
      {"open plain run at the end goes", {{0, 0, 0}, {-2, 0, 0}, {-3, 6, 0}}, {0}},
      {"a level mark ends a run",
       {{0, 0, 0}, {-3, 5, 0}, {-4, 6, 0}, {-10, 6, 0}, {-3, 9, 0}, {0, 1, 1}},
       {0, -4, -10, -3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp has already begun a path and the case before left its elements in it, so each case
    // frees it and begins an empty one.
    PathPointsFree(&path_);
    ASSERT_EQ(PathPointsBegin(&path_), 0);
    Build(c.moves);
    SimplifyPathLinks(path_);
    EXPECT_EQ(Codes(), c.want);
    // Dropping elements at either end must leave the list ends right: no prev on the head, and
    // last on the final element.
    if (path_->first) {
      EXPECT_EQ(path_->first->prev, nullptr);
      EXPECT_EQ(path_->last, LastElement(path_->first));
    }
  }
  // The rapid that survives is the run's last move, at its point.
  PathPointsFree(&path_);
  ASSERT_EQ(PathPointsBegin(&path_), 0);
  Build({{0, 0, 0}, {-1, 5, 0}, {-3, 6, 0}, {-4, 7, 0}, {0, 8, 0}});
  SimplifyPathLinks(path_);
  // 7 is the x of the -4 move; the rapid itself was added at 5.
  EXPECT_EQ(path_->first->next->x, 7);
}

TEST_F(PathCleanupTest, ConvertMarksGivesHeightsAndThreeDimensionalCodes) {
  PathAddM1(0, 0);
  PathAddXY(1, 0, 1);
  PathAddM5(2, 0);
  PathAddM5(3, 0);
  PathAddXY(4, 0, 2);
  PathAddM5(5, 0);
  PathConvertMarks(path_, 50, 10);
  std::vector<int> codes, kinds;
  std::vector<double> zs;
  for (const BCntElement* e = path_->first; e; e = e->next) {
    codes.push_back(e->id);
    kinds.push_back(e->kind);
    zs.push_back(e->z);
  }
  // The first of the two adjacent marks gets 50 and the second 10, while the lone mark at the end
  // gets 10.
  EXPECT_EQ(codes, (std::vector<int>{-6, 0, -10, -10, 0, -10}));
  EXPECT_EQ(zs, (std::vector<double>{50, 10, 50, 10, 10, 10}));
  EXPECT_EQ(kinds, (std::vector<int>{6, 4, 1, 1, 6, 1}));
  // The third element is the first of kind 1, since the kinds run 6, 4, 1.
  ReplaceElementKind(path_, 1, 9);
  EXPECT_EQ(path_->first->next->next->kind, 9);
}

TEST_F(PathCleanupTest, AppendPathMovesTheMoves) {
  PathAddXY(1, 1, 1);
  BCnt* p = path_;
  // p now holds the first path, so beginning q can't touch it and the adds below go to q.
  path_ = nullptr;
  BCnt* q = nullptr;
  ASSERT_EQ(PathPointsBegin(&q), 0);
  PathAddXY(2, 2, 1);
  PathAddXY(3, 3, 1);
  AppendPath(&p, &q);
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(CountElements(p->first), 3);
  EXPECT_EQ(p->last->x, 3);
  BCnt* none = nullptr;
  AppendPath(&none, &p);  // into nothing: the path moves over
  EXPECT_EQ(p, nullptr);
  ASSERT_NE(none, nullptr);
  // Handed back to the fixture, whose TearDown frees path_ and then compares the count of live
  // blocks.
  path_ = none;
}

TEST_F(PathCleanupTest, RunsAreReplacedByTheirOffsets) {
  // A rapid to a square pass; the run becomes the pass with its corners
  // rounded by the filter distance, the rapid kept in front.
  PathAddM1(0, 0);
  PathAddXY(10, 0, 1);
  PathAddXY(10, 10, 1);
  PathAddXY(0, 10, 1);
  PathAddXY(0, 0, 1);
  ASSERT_EQ(ReplacePathRunsByOffset(path_, 1.0), 0);
  ASSERT_NE(path_->first, nullptr);
  EXPECT_EQ(path_->first->id, -1);
  int moves = 0;
  bool rounded = false;
  for (const BCntElement* e = path_->first->next; e; e = e->next) {
    EXPECT_TRUE(e->id == 1 || e->id == -4) << e->id;
    if (e->arcDir != 0) rounded = true;
    ++moves;
    // Every point of the result stays near the square's outline.
    double d = std::fmin(std::fmin(std::fabs(e->x), std::fabs(e->x - 10)),
                         std::fmin(std::fabs(e->y), std::fabs(e->y - 10)));
    // The distance is to the nearest of x=0, x=10, y=0 and y=10: a point at (9, 9) gives 1, and
    // 1e-6 allows for rounding.
    EXPECT_LT(d, 1.0 + 1e-6);
  }
  EXPECT_GT(moves, 3);
  EXPECT_TRUE(rounded);
  EXPECT_EQ(path_->last, LastElement(path_->first));
}

TEST_F(PathCleanupTest, TheElementAfterARecordIsNeverRewritten) {
  PathAddM1(0, 0);
  PathAddXY(5, 0, 1);
  PathAddArc(5, 5, 5, 0, 1);
  PathAddXY(10, 5, 1);
  EXPECT_EQ(ReplacePathRunsByOffset(path_, 1.0), 0);
  std::vector<int> codes = Codes();
  // Needed before size() - 2, which is unsigned and would wrap on a shorter list.
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[codes.size() - 2], kPathArcCode);
  EXPECT_EQ(path_->last->x, 10);
  // Still 0, not the 1 or -4 that replaced runs carry.
  EXPECT_EQ(path_->last->id, 0);
}

}  // namespace
