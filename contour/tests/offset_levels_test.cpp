// The level-by-level offset (OffsetContours with SetOffsetAlgorithm(0)):
// corner joins by the angle limits, levels and passes, failures that keep
// the caller's contours, a cross-check against the piece-based offset and
// the distance property on random polygons.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "contour/element_distance.h"
#include "contour/offset.h"
#include "platform/fault_injection.h"
#include "test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Area(const BCnt* c) {
  double a, cx, cy, ix, iy;
  ContourAreaCentroid(c, &a, &cx, &cy, &iy, &ix);
  return a;
}

double SignedAreaSum(const BCnt* list) {
  double s = 0;
  for (const BCnt* c = list; c; c = c->next) s += Area(c);
  return s;
}

BCnt* Polygon(std::vector<Pt> pts, bool ccw) {
  if (!ccw) std::reverse(pts.begin(), pts.end());
  pts.push_back(pts.front());
  return MakeContour(MakePolyline(pts));
}

// Nearest distance from (x, y) to any contour of the list.
double ListDistance(double x, double y, const BCnt* list) {
  double best = 1e10;
  for (const BCnt* c = list; c; c = c->next) best = std::fmin(best, PointContourDistance(x, y, c->first));
  return best;
}

// Smallest and largest distance of sampled result points from the source.
void DistanceRange(const BCnt* results, const BCnt* source, double* lo, double* hi) {
  *lo = 1e10;
  *hi = 0;
  for (const BCnt* r = results; r; r = r->next) {
    const double L = r->last->cumLength;
    const int k = std::max(16, static_cast<int>(L * 8));
    for (int i = 0; i <= k; ++i) {
      double x, y;
      PointAtLength(r->first, L * i / k, &x, &y, nullptr);
      double d = ListDistance(x, y, source);
      *lo = std::fmin(*lo, d);
      *hi = std::fmax(*hi, d);
    }
  }
}

// Vertices of a random outline that winds once around the origin: n angles
// at random radii between rmin and 1 of a random ellipse (all on it when
// convex). Empty when two neighbours come closer than 0.05.
std::vector<Pt> RandomStarOutline(std::mt19937& rng, int n, bool convex, double rmin) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> ang(n);
  for (double& a : ang) a = u(rng) * 2 * kPi;
  std::sort(ang.begin(), ang.end());
  std::vector<Pt> pts;
  const double rx = 4 + 6 * u(rng), ry = 4 + 6 * u(rng);
  for (double a : ang) {
    const double r = convex ? 1.0 : rmin + (1 - rmin) * u(rng);
    pts.push_back({r * rx * std::cos(a), r * ry * std::sin(a)});
  }
  for (int i = 0; i < n; ++i)
    if (std::hypot(pts[i].x - pts[(i + 1) % n].x, pts[i].y - pts[(i + 1) % n].y) < 0.05) return {};
  return pts;
}

// A closed contour through the points whose edges are shallow arcs
// bulging to either side, one in two.
BCnt* ArcPolygon(const std::vector<Pt>& pts, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, pts[0].x, pts[0].y, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  const size_t n = pts.size();
  for (size_t i = 1; i <= n; ++i) {
    const Pt s = pts[i - 1], e = pts[i % n];
    const double cl = std::hypot(e.x - s.x, e.y - s.y);
    if (i % 2 == 0 && cl > 0.5) {
      const double h = (u(rng) < 0.5 ? 1 : -1) * cl * (0.8 + 2 * u(rng));
      const double cx = 0.5 * (s.x + e.x) - h * (e.y - s.y) / cl;
      const double cy = 0.5 * (s.y + e.y) + h * (e.x - s.x) / cl;
      AddBCntElement(&cur, 0, 2, h > 0 ? 1 : -1, e.x, e.y, 0, cx, cy,
                     std::hypot(e.x - cx, e.y - cy), 0, 0, 0, 0);
    } else {
      AddBCntElement(&cur, 0, 1, 0, e.x, e.y, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  return MakeContour(first);
}

// Smallest distance between two elements (each with its start point).
double ElementsDistance(const BCntElement* a, const BCntElement* b) {
  const BCntElement* pa = a->prev;
  const BCntElement* pb = b->prev;
  double d = 1e10;
  if (!a->arcDir && !b->arcDir)
    LinesDistance(pa->x, pa->y, a->x, a->y, pb->x, pb->y, b->x, b->y, &d);
  else if (!a->arcDir)
    LineArcDistance(pa->x, pa->y, a->x, a->y, pb->x, pb->y, b, &d);
  else if (!b->arcDir)
    LineArcDistance(pb->x, pb->y, b->x, b->y, pa->x, pa->y, a, &d);
  else
    ArcsDistance(pa->x, pa->y, a, pb->x, pb->y, b, &d);
  return d;
}

// Whether two elements of one result that do not follow each other come
// within `tol` of each other: a result that touches or crosses itself.
bool TouchesItself(const BCnt* r, double tol) {
  std::vector<const BCntElement*> els;
  for (const BCntElement* e = r->first ? r->first->next : nullptr; e; e = e->next)
    els.push_back(e);
  const size_t n = els.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (r->closed && i == 0 && j + 1 == n) continue;  // they meet at the start point
      if (ElementsDistance(els[i], els[j]) < tol) return true;
    }
  return false;
}

class OffsetLevelsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetOffsetAlgorithm(0);
  }
  void TearDown() override {
    SetOffsetAlgorithm(1);
    FreeBCntList(&source_);
    FreeBCntList(&result_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }
  int Run(double distance, double step, int mode, int levels, double angleA, double angleB,
          int keepReversed = 0) {
    SetOffsetParams(distance, step, mode, levels, angleA, angleB);
    return OffsetContours(keepReversed, 1e-6, &source_, &result_);
  }
  BCnt* source_ = nullptr;
  BCnt* result_ = nullptr;
};

TEST_F(OffsetLevelsTest, ClockwiseSquareGetsSharpCornersOutside) {
  source_ = MakeRect(0, 0, 10, 10, false);
  ASSERT_EQ(Run(1.0, 0.0, 1, 0, 0.1, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(AbsArea(result_), 144.0, 1e-6);
  EXPECT_NEAR(result_->xmin, -1.0, 1e-9);
  EXPECT_NEAR(result_->xmax, 11.0, 1e-9);
  EXPECT_NEAR(result_->ymin, -1.0, 1e-9);
  EXPECT_NEAR(result_->ymax, 11.0, 1e-9);
  EXPECT_EQ(result_->id, 1);
  EXPECT_EQ(result_->closed, 1);
  // The caller's square keeps its direction.
  EXPECT_EQ(ContourOrientation(source_->first), -1);
  EXPECT_EQ(ContourOrientation(result_->first), -1);
}

// A corner of inside angle beta at the origin, legs of length 10 to +x,
// offset outward by d: the result crosses the corner's bisector at `want`
// from the vertex.
TEST_F(OffsetLevelsTest, CornerJoinsByAngleLimits) {
  struct Case {
    double beta, d, angleA, angleB, want;
  };
  const double s75 = std::sin(75 * kPi / 180);
  const Case cases[] = {
      {90, 1, 0.1, 0, std::sqrt(2.0)},        // sharp
      {90, 1, 179.9, 0, 1.0},                 // round
      {90, 1, 60, 120, 1.001},                // chamfer at 1.001 D
      {90, 20, 60, 120, 20.01},               // chamfer at D + 0.01
      {150, 1, 60, 120, 1.0 / s75},           // above the upper limit: sharp
      {30, 1, 60, 120, 1.0},                  // below the lower limit: round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "beta " << c.beta << " d " << c.d << " limits "
                                    << c.angleA << "/" << c.angleB);
    const double h = c.beta * kPi / 360;
    // Clockwise, so that the offset lies outside.
    source_ = Polygon({{0, 0}, {10 * std::cos(h), -10 * std::sin(h)}, {10 * std::cos(h), 10 * std::sin(h)}},
                      false);
    ASSERT_EQ(Run(c.d, 0.0, 1, 0, c.angleA, c.angleB), kOffsetDone);
    ASSERT_EQ(CountContours(result_), 1);
    // The corner's outer bisector runs along -x.
    EXPECT_NEAR(-result_->xmin, c.want, 1e-6);
    double lo, hi;
    DistanceRange(result_, source_, &lo, &hi);
    EXPECT_GE(lo, c.d - 1e-6);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

TEST_F(OffsetLevelsTest, LevelsGetIdsOneTwoThree) {
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(Run(1.0, 1.0, 1, 2, 179.9, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 3);
  const double areas[] = {64, 36, 16};
  int id = 1;
  for (BCnt* r = result_; r; r = r->next, ++id) {
    EXPECT_EQ(r->id, id);
    EXPECT_NEAR(AbsArea(r), areas[id - 1], 1e-6);
  }
}

// Later levels offset the level before by the step; a zero step copies it,
// and a level with nothing left ends the run with the levels made so far.
TEST_F(OffsetLevelsTest, LevelSteps) {
  struct Case {
    double d, step;
    int levels;
    std::vector<double> areas;
  };
  const Case cases[] = {
      {1, 0, 1, {64, 64}},
      {1, 2, 5, {64, 16}},
      {0.5, 1, 1, {81, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d << " " << c.step << " " << c.levels);
    source_ = MakeRect(0, 0, 10, 10, true);
    ASSERT_EQ(Run(c.d, c.step, 1, c.levels, 0.1, 0.0), kOffsetDone);
    ASSERT_EQ(CountContours(result_), static_cast<int>(c.areas.size()));
    int i = 0;
    for (BCnt* r = result_; r; r = r->next, ++i) {
      EXPECT_EQ(r->id, i + 1);
      EXPECT_NEAR(AbsArea(r), c.areas[i], 1e-6);
    }
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

TEST_F(OffsetLevelsTest, PassesAndBothSides) {
  struct Case {
    int mode;
    double d, step;
    int contours;
    double area;  // absolute area summed
  };
  const Case cases[] = {
      // inward by 3 then back out by 2 with round corners: 4x4 grown by 2
      {4, 2, 1, 1, 64 - (4 - kPi) * 4},
      {6, 2, 1, 1, 64 - (4 - kPi) * 4},
      // out by 1 and in by 1 on both sides of the square
      {3, 1, 0, 2, 144 - (4 - kPi) + 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    source_ = MakeRect(0, 0, 10, 10, true);
    ASSERT_EQ(Run(c.d, c.step, c.mode, 0, 179.9, 0.0), kOffsetDone);
    EXPECT_EQ(CountContours(result_), c.contours);
    double sum = 0;
    for (BCnt* r = result_; r; r = r->next) sum += AbsArea(r);
    EXPECT_NEAR(sum, c.area, 1e-4);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

TEST_F(OffsetLevelsTest, StatusesAndTheCallersContours) {
  double acc0, far0;
  SetEngineTolerances(2e-5, 7e-5);
  GetEngineTolerances(&acc0, &far0);
  struct Case {
    int mode;
    double d;
    int status;
  };
  const Case cases[] = {
      {1, 1.0, kOffsetDone},
      {1, 6.0, kOffsetNoResult},    // nothing left inside
      {7, 1.0, kOffsetUnknownMode}, // no mode: an error, not an empty success
      {-1, 1.0, kOffsetDone},       // used by its magnitude
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " d " << c.d);
    source_ = MakeRect(0, 0, 10, 10, true);
    EXPECT_EQ(Run(c.d, 0.0, c.mode, 0, 179.9, 0.0), c.status);
    if (c.status != kOffsetDone) {
      EXPECT_EQ(result_, nullptr);
    }
    ASSERT_EQ(CountContours(source_), 1);
    EXPECT_EQ(CountElements(source_->first), 5);
    EXPECT_EQ(ContourOrientation(source_->first), 1);
    double acc, far;
    GetEngineTolerances(&acc, &far);
    EXPECT_EQ(acc, acc0);
    EXPECT_EQ(far, far0);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
  // A single element (a point) is nothing to offset.
  source_ = MakeContour(MakePolyline({{1, 1}}));
  EXPECT_EQ(Run(1.0, 0.0, 1, 0, 179.9, 0.0), kOffsetNothingToDo);
  EXPECT_EQ(result_, nullptr);
  // keepReversed leaves the caller's square and the result reversed.
  FreeBCntList(&source_);
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(Run(1.0, 0.0, 1, 0, 179.9, 0.0, 1), kOffsetDone);
  EXPECT_EQ(ContourOrientation(source_->first), -1);
}

TEST_F(OffsetLevelsTest, EscAndOutOfMemoryKeepTheInput) {
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  source_ = MakeRect(0, 0, 10, 10, true);
  EXPECT_EQ(Run(1.0, 0.0, 1, 0, 179.9, 0.0), kOffsetCancelled);
  EXPECT_EQ(result_, nullptr);
  ASSERT_NE(source_, nullptr);
  EXPECT_EQ(ContourOrientation(source_->first), 1);
  SetContourHostHooks(nullptr);
  FreeBCntList(&source_);

  int failures = 0;
  for (long n = 0; n < 400; ++n) {
    const long live = ContourLiveBlocks();
    source_ = MakeRect(0, 0, 10, 10, true);
    source_->next = MakeRect(3, 3, 5, 5, false);
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int st = Run(1.0, 1.0, 1, 2, 179.9, 0.0);
    plat::fault::stop(plat::fault::Point::allocation);
    if (st != kOffsetDone) {
      ++failures;
      EXPECT_EQ(result_, nullptr);
      ASSERT_EQ(CountContours(source_), 2) << n;
      EXPECT_EQ(ContourOrientation(source_->first), 1) << n;
    }
    FreeBCntList(&result_);
    FreeBCntList(&source_);
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
  }
  EXPECT_GT(failures, 10);
}

// Open contours are offset to their left; the half circles about their
// ends only cut off what comes too near and are not part of the result.
TEST_F(OffsetLevelsTest, OpenContoursOffsetToOneSide) {
  struct Case {
    std::vector<Pt> pts;
    int mode;
    double d;
    int contours;
    double length;  // total; < 0: not checked
  };
  const Case cases[] = {
      {{{0, 0}, {10, 0}}, 1, 1, 1, 10},
      {{{0, 0}, {10, 0}}, 0, 1, 1, 10},
      {{{0, 10}, {0, 0}, {10, 0}, {10, 10}}, 1, 1, 1, 26},
      {{{0, 10}, {0, 0}, {10, 0}, {10, 10}}, 2, 6, 0, 0},  // the U is too narrow
      // a step up: the offset of the short riser is cut out as a loop
      {{{0, 0}, {10, 0}, {10, 1}, {20, 1}}, 1, 3, 1,
       10 - std::sqrt(5.0) + 3 * (std::atan2(2.0, -std::sqrt(5.0)) - kPi / 2) + 10},
      {{{0, 0}, {10, 0}, {5, 5}, {5, -5}}, 1, 0.7, -1, -1},  // crosses itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "points " << c.pts.size() << " mode " << c.mode << " d "
                                    << c.d);
    source_ = MakeContour(MakePolyline(c.pts));
    BCnt* copy = nullptr;
    ASSERT_EQ(CloneBCntList(source_, &copy), 0);
    const int st = Run(c.d, 0.0, c.mode, 0, 179.9, 0.0);
    if (c.contours == 0) {
      EXPECT_EQ(st, kOffsetNoResult);
    } else {
      ASSERT_EQ(st, kOffsetDone);
    }
    if (c.contours > 0) {
      EXPECT_EQ(CountContours(result_), c.contours);
    }
    double total = 0;
    for (BCnt* r = result_; r; r = r->next) total += r->last->cumLength;
    if (c.length >= 0) {
      EXPECT_NEAR(total, c.length, 1e-6);
    }
    if (c.contours == 1 && c.pts.size() == 2) {
      EXPECT_EQ(result_->closed, 0);
      EXPECT_NEAR(result_->first->x, 0, 1e-9);
      EXPECT_NEAR(result_->first->y, 1, 1e-9);
    }
    double lo, hi;
    DistanceRange(result_, copy, &lo, &hi);
    if (result_) {
      EXPECT_GE(lo, c.d - 1e-5);
    }
    FreeBCntList(&copy);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

// Where another contour's offset crosses a cap, the part of the cap between
// the crossing and the offset side stays; the rest of the caps goes.
TEST_F(OffsetLevelsTest, CrossedCapKeepsItsPartToTheOffsetSide) {
  source_ = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
  source_->next = MakeContour(MakePolyline({{11.5, -5}, {11.5, 5}}));
  ASSERT_EQ(Run(1.0, 0.0, 1, 0, 179.9, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 2);
  const double h = std::sqrt(0.75);
  const BCnt* along = result_->last->cumLength > 10 ? result_ : result_->next;
  const BCnt* rest = along == result_ ? result_->next : result_;
  // Along the first line, round its cap to the crossing, up the second.
  EXPECT_NEAR(along->last->cumLength, 10 + kPi / 6 + 5 - h, 1e-6);
  EXPECT_NEAR(along->first->x, 0, 1e-9);
  EXPECT_NEAR(along->first->y, 1, 1e-9);
  EXPECT_NEAR(along->last->x, 10.5, 1e-9);
  EXPECT_NEAR(along->last->y, 5, 1e-9);
  // Below the first line's end only the second line's offset is left.
  EXPECT_NEAR(rest->last->cumLength, 5 - h, 1e-6);
  EXPECT_EQ(rest->first->next->next, nullptr);
}

// Where the offset of one contour pinches, its loops become contours of
// their own; where the offsets of two contours overlap, the outer stretches
// join into one contour.
TEST_F(OffsetLevelsTest, PinchedAndOverlappingOffsets) {
  struct Case {
    const char* name;
    std::vector<std::vector<Pt>> outlines;  // counter-clockwise unless reversed below
    bool ccw;
    double d;
    double angleA;
    std::vector<double> areas;  // absolute, largest first
  };
  const Case cases[] = {
      // two 10 x 10 squares joined by a neck 2 wide: inward by 1.5 the
      // neck closes and two 7 x 7 squares remain
      {"dumbbell",
       {{{0, 0}, {10, 0}, {10, 4}, {14, 4}, {14, 0}, {24, 0}, {24, 10}, {14, 10}, {14, 6},
         {10, 6}, {10, 10}, {0, 10}}},
       true, 1.5, 0.1, {49, 49}},
      // two clockwise squares 1 apart, outward by 1 with sharp corners: one
      // outline around both
      {"two squares",
       {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{5, 0}, {9, 0}, {9, 4}, {5, 4}}},
       false, 1.0, 0.1, {11 * 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt** tail = &source_;
    for (const auto& pts : c.outlines) {
      *tail = Polygon(pts, c.ccw);
      tail = &(*tail)->next;
    }
    ASSERT_EQ(Run(c.d, 0.0, 1, 0, c.angleA, 0.0), kOffsetDone);
    std::vector<double> areas;
    for (BCnt* r = result_; r; r = r->next) {
      areas.push_back(AbsArea(r));
      EXPECT_EQ(r->closed, 1);
      EXPECT_FALSE(TouchesItself(r, 1e-7));
    }
    std::sort(areas.rbegin(), areas.rend());
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-6);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

// The inward offsets of the two sides of a thin tooth do not cross within
// the sides; bridging that gap must not leave a loop outside the source.
TEST_F(OffsetLevelsTest, ThinTeethLeaveNothingOutside) {
  std::vector<Pt> pts;
  for (int i = 0; i < 400; ++i) {
    const double a = 2 * kPi * i / 400, r = i % 2 ? 80 : 100;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  source_ = Polygon(pts, true);
  ASSERT_EQ(Run(2.0, 0.0, 1, 0, 179.9, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_EQ(ContourOrientation(result_->first), 1);
  EXPECT_LT(result_->xmax, 80);
}

// Arcs whose offset radius turns negative are cut out between their
// neighbours: a square with corners rounded by 0.5, offset inward by 1,
// has sharp corners.
TEST_F(OffsetLevelsTest, InvertedCornerArcsAreCutOut) {
  const double r = 0.5;
  source_ = MakeContour(MakeChain(r, 0, {L(10 - r, 0), A(10, r, 10 - r, r, 1), L(10, 10 - r),
                                         A(10 - r, 10, 10 - r, 10 - r, 1), L(r, 10),
                                         A(0, 10 - r, r, 10 - r, 1), L(0, r), A(r, 0, r, r, 1)}));
  ASSERT_EQ(Run(1.0, 0.0, 1, 0, 179.9, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(AbsArea(result_), 64, 1e-6);
  EXPECT_EQ(CountElements(result_->first), 5);
}

// Source shapes of the cross-check, as the caller gives them (the offset
// lies to their left: inside a counter-clockwise outline, outside a
// clockwise island).
BCnt* Shape(int which) {
  switch (which) {
    case 0:
      return MakeRect(0, 0, 10, 10, true);
    case 1:
      return Polygon({{0, 0}, {12, 0}, {12, 5}, {5, 5}, {5, 12}, {0, 12}}, true);
    case 2: {  // a circle of radius 8 with a notch 4 wide cut in from the right
      const double a = std::asin(2.0 / 8.0);
      const double x = 8 * std::cos(a);
      BCntElement* ch = MakeChain(x, 2, {A(x, -2, 0, 0, 1), L(3, -2), L(3, 2), L(x, 2)});
      return MakeContour(ch);
    }
    default: {
      BCnt* outer = MakeRect(0, 0, 30, 14, true);
      outer->next = MakeRect(4, 4, 10, 10, false);
      outer->next->next = MakeCircle(20, 7, 3, -1);
      return outer;
    }
  }
}

TEST_F(OffsetLevelsTest, AgreesWithThePieceOffset) {
  struct Limits {
    double a, b;
    bool round;
  };
  const Limits limits[] = {{179.9, 0, true}, {0.1, 0, false}, {60, 120, false}};
  for (int shape = 0; shape < 4; ++shape) {
    for (double d : {0.5, 1.0, 3.0}) {
      for (const Limits& lim : limits) {
        SCOPED_TRACE(testing::Message() << "shape " << shape << " d " << d << " limits "
                                        << lim.a << "/" << lim.b);
        source_ = Shape(shape);
        BCnt* copy = nullptr;
        ASSERT_EQ(CloneBCntList(source_, &copy), 0);
        int st = Run(d, 0.0, 1, 0, lim.a, lim.b);
        ASSERT_TRUE(st == kOffsetDone || st == kOffsetNoResult) << st;
        if (lim.round) {
          SetOffsetAlgorithm(1);
          BCnt* other = nullptr;
          int st2 = OffsetContours(0, 1e-6, &copy, &other);
          SetOffsetAlgorithm(0);
          EXPECT_EQ(st, st2);
          EXPECT_NEAR(SignedAreaSum(result_), SignedAreaSum(other), 1e-3);
          EXPECT_EQ(CountContours(result_), CountContours(other));
          FreeBCntList(&other);
        }
        double lo, hi;
        DistanceRange(result_, copy, &lo, &hi);
        if (result_) {
          EXPECT_GE(lo, d - 1e-5);
          if (lim.round) {
            EXPECT_LE(hi, d + 1e-5);
          }
        }
        for (BCnt* r = result_; r; r = r->next) EXPECT_TRUE(SelfCrossingFree(r));
        FreeBCntList(&copy);
        FreeBCntList(&result_);
        FreeBCntList(&source_);
      }
    }
  }
}

// Random convex polygons (points on an ellipse) and star-shaped non-convex
// ones, offset inward and outward with round corners: every result point
// lies at the distance from the source.
TEST_F(OffsetLevelsTest, RandomPolygonsKeepTheDistance) {
  std::mt19937 rng(381205);
  std::uniform_real_distribution<double> u(0, 1);
  int made = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const bool convex = trial % 2 == 0;
    const bool arcs = trial % 3 == 0;  // some edges bulge as arcs
    const int n = 3 + trial % 17;
    std::vector<Pt> pts = RandomStarOutline(rng, n, convex, 0.4);
    if (pts.empty()) continue;
    if (!(trial % 4 < 2)) std::reverse(pts.begin(), pts.end());
    source_ = arcs ? ArcPolygon(pts, rng) : Polygon(pts, true);
    // Counter-clockwise outlines are offset inward (a few random triangles
    // do not wind around the origin).
    const bool inward = ContourOrientation(source_->first) == 1;
    if (!SelfCrossingFree(source_)) {
      FreeBCntList(&source_);
      continue;
    }
    const double d = 0.2 + 2.3 * u(rng);
    BCnt* copy = nullptr;
    ASSERT_EQ(CloneBCntList(source_, &copy), 0);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " d " << d);
    int st = Run(d, 0.0, 1, 0, 179.9, 0.0);
    EXPECT_TRUE(st == kOffsetDone || (inward && st == kOffsetNoResult)) << st;
    if (!inward) {
      EXPECT_EQ(CountContours(result_), 1);
    }
    if (result_) ++made;
    double lo, hi;
    DistanceRange(result_, copy, &lo, &hi);
    if (result_) {
      EXPECT_NEAR(lo, d, 1e-5);
      EXPECT_NEAR(hi, d, 1e-5);
    }
    for (BCnt* r = result_; r; r = r->next) {
      EXPECT_TRUE(SelfCrossingFree(r));
      EXPECT_EQ(r->closed, 1);
    }
    FreeBCntList(&copy);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
  EXPECT_GT(made, 150);
}

// The same random polygons under many seeds with round, sharp and
// chamfered corners: no result point comes nearer to the source than the
// distance (nor, with round corners, farther), and no result touches or
// crosses itself or another.
TEST_F(OffsetLevelsTest, RandomPolygonsUnderEveryJoin) {
  struct Joins {
    double a, b;
    bool round;
  };
  const Joins joins[] = {{179.9, 0, true}, {0.1, 0, false}, {60, 120, false}};
  int made = 0, trials = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed * 7919u);
    std::uniform_real_distribution<double> u(0, 1);
    for (int trial = 0; trial < 200; ++trial) {
      const bool convex = trial % 5 == 0;
      const bool arcs = trial % 3 == 0;
      const int n = 3 + static_cast<int>(u(rng) * 24);
      std::vector<Pt> pts = RandomStarOutline(rng, n, convex, 0.3);
      const bool tooClose = pts.empty();
      const bool reverse = u(rng) < 0.5;
      const double d = 0.1 + 2.4 * u(rng);
      const Joins& j = joins[trial % 3];
      if (tooClose) continue;
      if (reverse) std::reverse(pts.begin(), pts.end());
      source_ = arcs ? ArcPolygon(pts, rng) : Polygon(pts, true);
      if (!SelfCrossingFree(source_)) {
        FreeBCntList(&source_);
        continue;
      }
      ++trials;
      BCnt* copy = nullptr;
      ASSERT_EQ(CloneBCntList(source_, &copy), 0);
      SCOPED_TRACE(testing::Message() << "seed " << seed << " trial " << trial << " d " << d
                                      << " joins " << j.a << "/" << j.b);
      const int st = Run(d, 0.0, 1, 0, j.a, j.b);
      EXPECT_TRUE(st == kOffsetDone || st == kOffsetNoResult) << st;
      if (result_) ++made;
      double lo, hi;
      DistanceRange(result_, copy, &lo, &hi);
      if (result_) {
        EXPECT_GE(lo, d - 1e-5);
        if (j.round) {
          EXPECT_LE(hi, d + 1e-5);
        }
      }
      for (BCnt* r = result_; r; r = r->next) EXPECT_EQ(r->closed, 1);
      for (BCnt* r = result_; r; r = r->next) EXPECT_FALSE(TouchesItself(r, 1e-7));
      FreeBCntList(&copy);
      FreeBCntList(&result_);
      FreeBCntList(&source_);
    }
  }
  EXPECT_GT(made, trials / 2);
}

}  // namespace
