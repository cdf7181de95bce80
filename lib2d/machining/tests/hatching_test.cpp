// Hatch lines and boundary widths.
#include <cmath>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/hatching.h"
#include "test_util.h"

namespace {

class HatchingTest : public DetailTest {
 protected:
  struct Seg {
    double x1, y1, x2, y2;
  };
  // Each element of the chain carries a whole hatch line, from (x, y) to (cx, cy), so one element
  // gives one segment.
  static std::vector<Seg> Segments(BCntElement* chain) {
    std::vector<Seg> v;
    for (const BCntElement* e = chain; e; e = e->next) v.push_back({e->x, e->y, e->cx, e->cy});
    return v;
  }
};

TEST_F(HatchingTest, UnitSquareAtZeroDegrees) {
  struct Case {
    double spacing;
    // The heights of the expected lines; when left empty, the case checks the number of lines and
    // their pitch instead.
    std::vector<double> ys;
  } cases[] = {
      {0.25, {0.1, 0.35, 0.6, 0.85}},
      {0.005, {}},  // becomes 0.05: 20 lines
  };
  for (auto& k : cases) {
    BCnt* list = MakeRect(0, 0, 1, 1);
    BCntElement* out = nullptr;
    ASSERT_EQ(zor2d::HatchBCnts(&list, 0, 0.1, 0, k.spacing, &out, 0.01), zor2d::kHatchDone);
    // The hatching empties the caller's list, so the test frees the segments but not the
    // rectangle.
    EXPECT_EQ(list, nullptr);
    auto segs = Segments(out);
    if (k.ys.empty()) {
      EXPECT_EQ(segs.size(), 20u);
      EXPECT_NEAR(segs[1].y1 - segs[0].y1, 0.05, 1e-12);
    } else {
      ASSERT_EQ(segs.size(), k.ys.size());
      for (size_t i = 0; i < segs.size(); ++i) {
        EXPECT_NEAR(segs[i].y1, k.ys[i], 1e-12);
        EXPECT_NEAR(segs[i].y2, k.ys[i], 1e-12);
        // The ends are compared by smaller and larger x, so a line may run either way.
        EXPECT_NEAR(std::fmin(segs[i].x1, segs[i].x2), 0, 1e-12);
        EXPECT_NEAR(std::fmax(segs[i].x1, segs[i].x2), 1, 1e-12);
      }
    }
    FreeBCntElements(&out);
  }
}

TEST_F(HatchingTest, IslandsSplitLinesAndVerticesCountOnce) {
  BCnt* list = MakeRect(0, 0, 10, 10);
  list->next = MakeRect(4, 4, 6, 6, false);
  BCntElement* out = nullptr;
  ASSERT_EQ(zor2d::HatchBCnts(&list, 0, 5, 0, 1, &out, 0.01), zor2d::kHatchDone);
  // The line at y = 5 meets the island from x = 4 to 6, which leaves two pieces, 0 to 4 and 6 to
  // 10.
  int across = 0;
  for (auto& s : Segments(out))
    if (std::fabs(s.y1 - 5) < 1e-9) ++across;
  EXPECT_EQ(across, 2);
  FreeBCntElements(&out);
  // A diamond hatched through its side vertices: each line one segment.
  list = MakeContour(MakePolyline({{0, -5}, {5, 0}, {0, 5}, {-5, 0}, {0, -5}}));
  ASSERT_EQ(zor2d::HatchBCnts(&list, 0, 0, 0, 1, &out, 0.01), zor2d::kHatchDone);
  // At height y the diamond is 2 * (5 - |y|) wide: 4 at y = 3, and the full 10 at y = 0, where the
  // line runs through two vertices.
  for (auto& s : Segments(out)) EXPECT_NEAR(std::fabs(s.x2 - s.x1), 2 * (5 - std::fabs(s.y1)), 0.001);
  FreeBCntElements(&out);
}

TEST_F(HatchingTest, TurnedHatchAndNothingToHatch) {
  BCnt* list = MakeRect(0, 0, 10, 10);
  BCntElement* out = nullptr;
  ASSERT_EQ(zor2d::HatchBCnts(&list, 0, 0, 90, 2, &out, 0.01), zor2d::kHatchDone);
  // The hatch turns by the single-precision degree, as stored toolpaths
  // were hatched: 90 degrees is a hair off vertical.
  for (auto& s : Segments(out)) EXPECT_NEAR(s.x1, s.x2, 1e-6);
  FreeBCntElements(&out);
  BCnt* none = nullptr;
  EXPECT_EQ(zor2d::HatchBCnts(&none, 0, 0, 0, 1, &out, 0.01), zor2d::kHatchNothing);
  // Segments no longer than the minimal length are dropped.
  list = MakeRect(0, 0, 1, 1);
  // A line across the unit square is 1 long, below the minimal 2, so none is left.
  EXPECT_EQ(zor2d::HatchBCnts(&list, 0, 0.5, 0, 1, &out, 2.0), zor2d::kHatchNothing);
  EXPECT_EQ(out, nullptr);
  list = MakeRect(0, 0, 1, 1);
  BCnt* contours = nullptr;
  ASSERT_EQ(zor2d::HatchSegmentsToBCnts(&list, 0, 0.1, 0, 0.25, &contours, 0.01), 0);
  // The lines lie at 0.1, 0.35, 0.6 and 0.85 as in the first case, each now a contour whose second
  // element holds the length 1.
  EXPECT_EQ(CountContours(contours), 4);
  EXPECT_NEAR(contours->first->next->cumLength, 1, 1e-12);
  FreeBCntList(&contours);
}

TEST_F(HatchingTest, WidthsAlongACentreLine) {
  BCnt* centre = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
  BCnt* boundary = MakeRect(-5, -1, 15, 1);
  ASSERT_EQ(zor2d::MeasureWidthsAlongBCnt(centre, 1, boundary), 0);
  // The ten points split the length 10 into 11 parts of about 0.909, under the step of 1; the two
  // ends make 12.
  EXPECT_EQ(CountElements(centre->first), 12);  // 10 inserted points
  int k = 0;
  for (const BCntElement* e = centre->first; e; e = e->next, ++k) {
    EXPECT_NEAR(e->x, k * 10.0 / 11, 1e-9);
    EXPECT_NEAR(e->paramIn, 2, 1e-9) << k;
    EXPECT_NEAR(e->paramOut, 2, 1e-9) << k;
  }
  // Off centre: the left and right widths differ.
  BCnt* off = MakeContour(MakePolyline({{0, 0.5}, {10, 0.5}}));
  ASSERT_EQ(zor2d::MeasureWidthsAlongBCnt(off, 5, boundary), 0);
  // A width is twice the distance to the boundary on its side: 0.5 up to y = 1 gives 1, and 1.5
  // down to y = -1 gives 3.
  EXPECT_NEAR(off->first->next->paramIn, 1, 1e-9);
  EXPECT_NEAR(off->first->next->paramOut, 3, 1e-9);
  EXPECT_EQ(zor2d::MeasureWidthsAlongBCnt(off, 5, nullptr), 0);
  // Measuring leaves the contours with the caller: one boundary serves several calls, and the test
  // frees all three.
  FreeBCnt(centre);
  FreeBCnt(off);
  FreeBCnt(boundary);
}

}  // namespace
