// Line and arc fitting of contour points.
#include <cmath>
#include <vector>

#include "contour/records.h"
#include "detail_fixture.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_fitting.h"
#include "test_util.h"

namespace {

// Fits go into the builder shared by the whole process, while the fixture owns only the source
// contour. Both must be released between fits.
class ContourFittingTest : public DetailTest {
 protected:
  void TearDown() override {
    FreeBCntList(&source_);
    zor2d::FreeBCntBuilder();
    DetailTest::TearDown();
  }
  // Fits the polyline with tol 0.01 and the radius bounds of the callers;
  // returns the fitted contour's elements after its start.
  std::vector<BCntElement> Fit(const std::vector<Pt>& pts) {
    // Lets a test call Fit repeatedly: the old source is freed, and the builder is emptied below
    // so that its head is the new result. On the first call source_ is still null.
    FreeBCntList(&source_);
    source_ = MakeContour(MakePolyline(pts));
    zor2d::FreeBCntBuilder();
    zor2d::FitArcsInBCnts(source_, 0, 0.01, 1000.0, 0.1);
    std::vector<BCntElement> out;
    BCnt* fitted = zor2d::bcnt_builder().head;
    EXPECT_NE(fitted, nullptr);
    if (!fitted) return out;
    // Elements are copied by value and so outlive the next fit, but their links still point into
    // the builder's list and must not be followed. The start is skipped because it only gives a
    // position.
    for (const BCntElement* e = fitted->first ? fitted->first->next : nullptr; e; e = e->next)
      out.push_back(*e);
    return out;
  }
  // Gives steps + 1 points, both ends included. When toDeg is smaller than fromDeg the points run
  // clockwise.
  static std::vector<Pt> Arc(double r, double fromDeg, double toDeg, int steps) {
    std::vector<Pt> pts;
    for (int k = 0; k <= steps; ++k) {
      const double a = (fromDeg + (toDeg - fromDeg) * k / steps) * M_PI / 180;
      pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return pts;
  }
  static int Arcs(const std::vector<BCntElement>& v) {
    int n = 0;
    // Either direction counts, as arcDir is 1 or -1 for arcs and 0 for lines.
    for (auto& e : v) n += e.arcDir != 0;
    return n;
  }
  BCnt* source_ = nullptr;
};

TEST_F(ContourFittingTest, RunsOnACircleBecomeArcs) {
  // An element count of -1 means the number is not checked, only that no arc appears. The sag of a
  // chord is r * (1 - cos(half step)): at radius 10, 7 steps have a half step of 6.43 degrees and
  // sag 0.063, above the tolerance of 0.01, while 90 steps sag only 0.0004.
  struct Case {
    double r, from, to;
    int steps;
    int elements, arcs, direction;
  } cases[] = {
      {10, 0, 90, 90, 1, 1, 1},    // one counter-clockwise arc
      {10, 90, 0, 90, 1, 1, -1},   // the same clockwise
      {10, 0, 90, 7, 7, 0, 0},     // 8 points: chords sag 0.063 inside
      {0.05, 0, 90, 90, -1, 0, 0},  // below the smallest radius
      {2000, 0, 0.9, 90, -1, 0, 0},  // above the largest radius
  };
  for (auto& k : cases) {
    auto v = Fit(Arc(k.r, k.from, k.to, k.steps));
    if (k.elements > 0) {
      EXPECT_EQ(static_cast<int>(v.size()), k.elements) << k.r << " " << k.steps;
    }
    EXPECT_EQ(Arcs(v), k.arcs) << k.r << " " << k.steps;
    if (k.arcs == 1) {
      EXPECT_EQ(v[0].arcDir, k.direction);
      EXPECT_NEAR(v[0].radius, k.r, 1e-6);
      EXPECT_NEAR(v[0].cx, 0, 1e-6);
      EXPECT_NEAR(v[0].cy, 0, 1e-6);
    }
    if (!v.empty()) {
      // However the points were fitted, the last element must end on the last input point itself,
      // not merely within the fitting tolerance.
      const Pt end = Arc(k.r, k.from, k.to, k.steps).back();
      EXPECT_NEAR(v.back().x, end.x, 1e-9);
      EXPECT_NEAR(v.back().y, end.y, 1e-9);
    }
  }
}

TEST_F(ContourFittingTest, MoreThanHalfACircleGivesTwoArcsOrMore) {
  auto v = Fit(Arc(10, 0, 300, 300));
  EXPECT_GE(Arcs(v), 2);
  // No line may fill the gap between the arcs.
  EXPECT_EQ(Arcs(v), static_cast<int>(v.size()));
}

TEST_F(ContourFittingTest, CollinearPointsOneLineAndABackStepBreaksIt) {
  // The point at y = 0.001 is off the line by less than the tolerance of 0.01, so it is absorbed.
  auto v = Fit({{0, 0}, {1, 0}, {2, 0}, {3, 0.001}, {4, 0}});
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].arcDir, 0);
  EXPECT_EQ(v[0].x, 4);
  // All points are collinear, but one line from 0 to 1 would lose the travel out to 4.
  v = Fit({{0, 0}, {2, 0}, {4, 0}, {1, 0}});
  EXPECT_EQ(v.size(), 2u);
  // A repeated point is ignored.
  v = Fit({{0, 0}, {1, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(v.size(), 1u);
}

TEST_F(ContourFittingTest, ClosedContoursGetAClosingLineAndArcsPassThrough) {
  FreeBCntList(&source_);
  source_ = MakeRect(0, 0, 10, 10);
  zor2d::FitArcsInBCnts(source_, 0, 0.01, 0.1, 1000.0);
  BCnt* fitted = zor2d::bcnt_builder().head;
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(CountElements(fitted->first), 6);  // start, 4 sides, closing line
  zor2d::FreeBCntBuilder();
  FreeBCntList(&source_);
  // The two lines after the arc both run along x = 10 and merge into one, while the arc keeps its
  // direction.
  source_ = MakeContour(MakeChain(0, 0, {L(5, 0), A(10, 5, 5, 5, 1), L(10, 8), L(10, 10)}));
  zor2d::FitArcsInBCnts(source_, 0, 0.01, 0.1, 1000.0);
  fitted = zor2d::bcnt_builder().head;
  std::vector<int> dirs;
  for (const BCntElement* e = fitted->first->next; e; e = e->next) dirs.push_back(e->arcDir);
  EXPECT_EQ(dirs, (std::vector<int>{0, 1, 0}));
}

TEST_F(ContourFittingTest, PathRunsKeepTheirMoveCodes) {
  FreeBCntList(&source_);
  BCntElement* chain = MakePolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 5}, {3, 6}});
  int codes[] = {-1, 0, 0, 0, -3, 0};
  int kinds[] = {4, 1, 1, 1, 4, 1};
  int k = 0;
  // In path contours id holds the move code, and a run may not cross a change of code. The rapid
  // to (3, 5) and the line to (3, 6) are collinear, yet stay two elements.
  for (BCntElement* e = chain; e; e = e->next, ++k) {
    e->id = codes[k];
    e->kind = kinds[k];
  }
  source_ = MakeContour(chain);
  zor2d::FitArcsInPathBCnts(source_, 0, 0.01, 0.1, 1000.0);
  BCnt* fitted = zor2d::bcnt_builder().head;
  ASSERT_NE(fitted, nullptr);
  std::vector<std::pair<int, int>> got;
  for (const BCntElement* e = fitted->first; e; e = e->next) got.push_back({e->id, e->kind});
  // The start, the run's first line as it came and the rest of the run as
  // one line, the rapid, the last line; no element repeats a point.
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{-1, 4}, {0, 1}, {0, 1}, {-3, 4}, {0, 1}}));
  EXPECT_EQ(fitted->first->next->next->x, 3);
}

TEST_F(ContourFittingTest, StepByStepResults) {
  // The step functions share one fit state, so points left by earlier fits have to go first.
  zor2d::ResetFitState();
  zor2d::AddFitPoint(0, 0, 0);
  EXPECT_EQ(zor2d::FitPointsStep(0, 0.01, 0.1, 1000), 1);
  // One point has no direction yet, which is reported as -5 although the step itself returns 1.
  EXPECT_EQ(zor2d::GetFitResult().direction, -5);
  zor2d::AddFitPoint(3, 4, 0);
  EXPECT_EQ(zor2d::FitPointsStep(0, 0.01, 0.1, 1000), 1);
  EXPECT_EQ(zor2d::GetFitResult().kind, zor2d::kFitLine);
  EXPECT_DOUBLE_EQ(zor2d::FitPointsLength(), 5);
  double x = 0, y = 0, z = 0;
  // Points are numbered from 1, so 2 is the point just added and 3 is past the end.
  ASSERT_EQ(zor2d::GetFitPointAt(2, &x, &y, &z), 1);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(zor2d::GetFitPointAt(3, &x, &y, &z), 0);
  zor2d::FreeFitPoints();
  EXPECT_EQ(zor2d::FitPointCount(), 0);
  // With no points left there is nothing to emit, and the call returns 0 instead of failing.
  EXPECT_EQ(zor2d::EmitFitElement(), 0);
}

}  // namespace
