// Offsets of contours: pieces, caps, corner joins, modes, layers, and the
// properties every inward offset must have.
#include <cmath>
#include <random>
#include <vector>

#include "contour/offset.h"
#include "contour/offset_stages.h"
#include "test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Pt> Points(const BCnt* c) {
  std::vector<Pt> v;
  for (const BCntElement* e = c->first; e; e = e->next) v.push_back({e->x, e->y});
  return v;
}

void ExpectPoints(const BCnt* c, const std::vector<Pt>& want, double tol = 1e-5) {
  std::vector<Pt> got = Points(c);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

double Area(const BCnt* c) {
  double a, cx, cy, ix, iy;
  ContourAreaCentroid(c, &a, &cx, &cy, &iy, &ix);
  return a;
}

double Length(const BCnt* c) { return c->last->cumLength; }

class OffsetTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeBCntList(&source_);
    FreeBCntList(&result_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }

  // Sets the piece stage up as a run would for one layer.
  void PieceStage(double distance, int cornerFlags, double angleMin, double angleMax,
                  int layerMode = 0) {
    gOffsetII = OffsetIIState{};
    gOffsetII.layerDistance = distance;
    gOffsetII.stepLength = distance;
    gOffsetII.cornerFlags = cornerFlags;
    gOffsetII.cornerAngleMin = angleMin;
    gOffsetII.cornerAngleMax = angleMax;
    gOffsetII.accuracy = 1e-6;
    gOffsetII.layerMode = layerMode;
    SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  }

  int Run(int mode, double distance, double step, int extra, double amin, double amax,
          int flags = 0, int keepReversed = 0) {
    return OffsetContoursAlt(keepReversed, 1e-6, mode, flags, extra, distance, step, amin, amax,
                             &source_, &result_);
  }

  BCnt* source_ = nullptr;
  BCnt* result_ = nullptr;
};

// The open line (0,0)-(10,0) offset by 1: square caps, or half circles.
TEST_F(OffsetTest, OpenLineCapsSquareOrRound) {
  for (int flags : {0, 2}) {
    SCOPED_TRACE(flags);
    source_ = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
    PieceStage(1.0, flags, 0.0, 0.0);
    gOffsetII.cycleFlags = 0;
    BCnt* first = nullptr;
    BCnt* second = nullptr;
    ASSERT_EQ(OffsetIIContour(source_, &first, &second), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(CountContours(first), 1);
    if (flags == 0) {
      ExpectPoints(first, {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {10, -1}, {11, -1}, {11, 1},
                           {10, 1}});
    } else {
      ExpectPoints(first, {{0, 1}, {0, -1}, {10, -1}, {10, 1}});
      const BCntElement* head = first->first->next;
      EXPECT_EQ(head->arcDir, 1);
      EXPECT_NEAR(head->cx, 0, 1e-9);
      EXPECT_NEAR(head->radius, 1, 1e-9);
      const BCntElement* tail = first->last;
      EXPECT_EQ(tail->arcDir, 1);
      EXPECT_NEAR(tail->cx, 10, 1e-9);
      EXPECT_NEAR(Length(first), 10 + 2 * kPi, 1e-6);
    }
    FreeBCntList(&first);
    FreeBCntList(&source_);
  }
}

// The corner at (10, 0) of (0,0) -> (10,0) -> (10,10) offset by 1.
TEST_F(OffsetTest, CornerJoinShapes) {
  struct Case {
    const char* name;
    double amin, amax;
    std::vector<Pt> corner;  // points between (10,-1) and (11,0)
  } cases[] = {
      {"round", 2.0, 3.0, {}},
      {"sharp", 0.0, 1.0, {{11, -1}}},
      {"chamfer", 0.0, kPi, {{10.41421, -1}, {11, -0.41421}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* chain = MakePolyline({{0, 0}, {10, 0}, {10, 10}});
    PieceStage(1.0, 0, c.amin, c.amax);
    OffsetIIElement(chain, chain->next, nullptr, 1, nullptr, nullptr);
    // previous end fields from the first segment, start fields from the second
    gOffsetIICorner.prevEndX = gOffsetIICorner.endX;
    gOffsetIICorner.prevEndY = gOffsetIICorner.endY;
    gOffsetIICorner.prevTanX = gOffsetIICorner.endTanX;
    gOffsetIICorner.prevTanY = gOffsetIICorner.endTanY;
    gOffsetIICorner.prevSrcX = gOffsetIICorner.srcEndX;
    gOffsetIICorner.prevSrcY = gOffsetIICorner.srcEndY;
    OffsetIIElement(chain->next, chain->next->next, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(OffsetIICornerClass(chain->next), 1);
    BCntElement* join = nullptr;
    ASSERT_EQ(OffsetIICornerJoin(chain->next, &join), 0);
    BCnt* j = MakeContour(join);
    std::vector<Pt> want{{10, -1}};
    for (Pt p : c.corner) want.push_back(p);
    want.push_back({11, 0});
    ExpectPoints(j, want);
    if (c.corner.empty()) {
      EXPECT_EQ(j->last->arcDir, 1);
      EXPECT_NEAR(j->last->cx, 10, 1e-9);
      EXPECT_NEAR(j->last->cy, 0, 1e-9);
      EXPECT_NEAR(j->last->radius, 1, 1e-9);
    }
    FreeBCnt(j);
    FreeBCntElements(&chain);
  }
}

TEST_F(OffsetTest, Mode2SquareOutwardRoundAndInward) {
  source_ = MakeRect(0, 0, 10, 10, /*ccw=*/false);
  ASSERT_EQ(Run(2, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(Length(result_), 40 + 2 * kPi, 1e-5);
  EXPECT_NEAR(Area(result_), 140 + kPi, 1e-4);
  FreeBCntList(&result_);
  FreeBCntList(&source_);

  source_ = MakeRect(0, 0, 10, 10, /*ccw=*/true);
  ASSERT_EQ(Run(2, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(Length(result_), 32, 1e-5);
  EXPECT_NEAR(Area(result_), 64, 1e-5);
}

TEST_F(OffsetTest, Mode1LayersOfASquare) {
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(Run(1, 1.0, 1.0, 3, kPi - 0.001, 0.0), kOffsetDone);
  std::vector<double> areas;
  int layer = 1;
  for (BCnt* c = result_; c; c = c->next) {
    EXPECT_EQ(c->id, layer++);
    areas.push_back(Area(c));
  }
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_NEAR(areas[0], 64, 1e-5);
  EXPECT_NEAR(areas[1], 36, 1e-5);
  EXPECT_NEAR(areas[2], 16, 1e-5);
  EXPECT_NEAR(areas[3], 4, 1e-5);
}

TEST_F(OffsetTest, NothingLeftGivesStatus3AndKeepsTheInput) {
  source_ = MakeRect(0, 0, 20, 4, true);
  double acc0, far0;
  GetEngineTolerances(&acc0, &far0);
  EXPECT_EQ(Run(1, 2.5, 0.0, 0, kPi - 0.001, 0.0), kOffsetNoResult);
  EXPECT_EQ(result_, nullptr);
  ASSERT_NE(source_, nullptr);
  // The caller's contour survives, in its own direction.
  EXPECT_NEAR(Area(source_), 80, 1e-9);
  EXPECT_EQ(ContourOrientation(source_->first), 1);
  double acc, far;
  GetEngineTolerances(&acc, &far);
  EXPECT_EQ(acc, acc0);
  EXPECT_EQ(far, far0);
}

}  // namespace
