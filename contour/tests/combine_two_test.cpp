/*
 * Checks how two closed contours combine under each pair of signs, then compares whole region sets
 * with areas and point tests. The fixture holds operands a_ and b_, and Run replaces out_ on each
 * call, so a result has to be examined before the next Run. The relation code depends on the
 * operands' position and not on the signs: 0 apart, 1 equal, 2 first inside second, 3 second
 * inside first, 4 crossing. The random test at the end takes another path, through BooleanBCntSets
 * and CombineResultToRegions, and uses its own helpers to judge the results.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "test_util.h"
#include "platform/fault_injection.h"
#include "contour/signed_combine.h"

namespace {

class CombineTwoTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeBCntList(&a_);
    FreeBCntList(&b_);
    FreeBCntRegions(&out_);
    EngineTest::TearDown();
  }
  // Frees the previous result first, so tests can call this repeatedly without cleaning up, and a
  // null out_ afterwards belongs to this call.
  int Run(int sa, int sb, int* rel) {
    FreeBCntRegions(&out_);
    return CombineTwoContours(a_, sa, b_, sb, 0, rel, &out_);
  }
  BCnt* a_ = nullptr;
  BCnt* b_ = nullptr;
  BCntRegion* out_ = nullptr;
};

// The gap of 2e-6 must count as a real separation: A minus B is A alone, the intersection is empty
// and the union stays two regions.
TEST_F(CombineTwoTest, SquaresTwoAccuraciesApartAreApart) {
  a_ = MakeRect(0, 0, 1, 1);
  b_ = MakeRect(1 + 2e-6, 0, 2 + 2e-6, 1);
  int rel = -1;
  ASSERT_EQ(Run(1, -1, &rel), 0);
  EXPECT_EQ(rel, 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_EQ(out_->level, 1);
  EXPECT_NEAR(out_->outer->xmax, 1, 1e-12);
  ASSERT_EQ(Run(1, 1, &rel), 0);
  EXPECT_EQ(out_, nullptr);
  ASSERT_EQ(Run(-1, -1, &rel), 0);
  EXPECT_EQ(CountRegions(out_), 2);
  EXPECT_EQ(out_->level, -1);
}

TEST_F(CombineTwoTest, CopyIsEqual) {
  a_ = MakeRect(0, 0, 1, 1);
  // Marks the source elements so the check below can tell that the result's elements carry id 0
  // and not the operand's 7.
  for (BCntElement* e = a_->first; e; e = e->next) e->id = 7;
  CloneBCnt(a_, &b_);
  int rel = -1;
  ASSERT_EQ(Run(1, 1, &rel), 0);
  EXPECT_EQ(rel, 1);
  ASSERT_EQ(CountRegions(out_), 1);
  for (BCntElement* e = out_->outer->first; e; e = e->next) EXPECT_EQ(e->id, 0);
  // Equal contours cancel out in a subtraction, leaving no region at all instead of one with zero
  // area.
  ASSERT_EQ(Run(1, -1, &rel), 0);
  EXPECT_EQ(rel, 1);
  EXPECT_EQ(out_, nullptr);
}

// The expected outcome for one pair of signs. With regions at 0 the remaining fields are not
// looked at.
struct SignCase {
  int sa, sb;
  int regions;
  int level;
  double area;  // of the first region's outer contour
  bool island;
};

// The small square has area 4 and the large one 100. Large minus small keeps the outer area at 100
// because the small square turns into an island, and small minus large is empty.
TEST_F(CombineTwoTest, NestedSquaresBySign) {
  a_ = MakeRect(4, 4, 6, 6);
  b_ = MakeRect(0, 0, 10, 10);
  const SignCase cases[] = {
      {1, 1, 1, 1, 4, false},
      {1, -1, 0, 0, 0, false},
      {-1, 1, 1, 1, 100, true},
      {-1, -1, 1, -1, 100, false},
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.sa * 10 + c.sb);
    int rel = -1;
    ASSERT_EQ(Run(c.sa, c.sb, &rel), 0);
    EXPECT_EQ(rel, 2);
    ASSERT_EQ(CountRegions(out_), c.regions);
    // Without a region out_ is null, so the checks below must not read it.
    if (!c.regions) continue;
    EXPECT_EQ(out_->level, c.level);
    EXPECT_NEAR(AbsArea(out_->outer), c.area, 1e-9);
    EXPECT_EQ(out_->islands != nullptr, c.island);
  }
}

// The overlap is 1 by 1, which gives 4 - 1 = 3 for either difference and 4 + 4 - 1 = 7 for the
// union.
TEST_F(CombineTwoTest, OverlappingSquaresBySign) {
  a_ = MakeRect(0, 0, 2, 2);
  b_ = MakeRect(1, 1, 3, 3);
  const SignCase cases[] = {
      {1, 1, 1, 1, 1, false},    // intersection
      {1, -1, 1, 1, 3, false},   // A minus B
      {-1, 1, 1, 1, 3, false},   // B minus A
      {-1, -1, 1, -1, 7, false}, // complement of the union
  };
  for (const SignCase& c : cases) {
    SCOPED_TRACE(c.sa * 10 + c.sb);
    int rel = -1;
    ASSERT_EQ(Run(c.sa, c.sb, &rel), 0);
    EXPECT_EQ(rel, 4);
    ASSERT_EQ(CountRegions(out_), c.regions);
    EXPECT_EQ(out_->level, c.level);
    EXPECT_NEAR(AbsArea(out_->outer), c.area, 1e-9);
    EXPECT_TRUE(out_->outer->closed);
  }
}

// The union is one 2 by 1 rectangle with a perimeter of 6. Had the common edge at x = 1 stayed in
// the outline, the length at the last element would be greater.
TEST_F(CombineTwoTest, SharedEdgeIsDroppedFromTheUnion) {
  a_ = MakeRect(0, 0, 1, 1);
  b_ = MakeRect(1, 0, 2, 1);
  int rel = -1;
  ASSERT_EQ(Run(-1, -1, &rel), 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_EQ(out_->level, -1);
  EXPECT_NEAR(AbsArea(out_->outer), 2, 1e-9);
  EXPECT_NEAR(out_->outer->last->cumLength, 6, 1e-9);
}

// The radii 2 and 1 leave 4 pi - pi = 3 pi between the outer contour and its island.
TEST_F(CombineTwoTest, CircleMinusConcentricCircleIsARing) {
  a_ = MakeCircle(0, 0, 2, 1);
  b_ = MakeCircle(0, 0, 1, -1);
  int rel = -1;
  ASSERT_EQ(Run(1, -1, &rel), 0);
  EXPECT_EQ(rel, 3);
  ASSERT_EQ(CountRegions(out_), 1);
  ASSERT_NE(out_->islands, nullptr);
  EXPECT_NEAR(AbsArea(out_->outer) - AbsArea(out_->islands), 3 * M_PI, 1e-9);
}

TEST_F(CombineTwoTest, EmptyOperand) {
  b_ = MakeRect(0, 0, 1, 1);
  // A contour of a single point encloses nothing, so subtracting it leaves b_ whole and
  // intersecting with it leaves nothing.
  a_ = MakeContour(MakePolyline({{5, 5}}));
  int rel = -1;
  ASSERT_EQ(Run(-1, 1, &rel), 0);
  ASSERT_EQ(CountRegions(out_), 1);
  EXPECT_EQ(out_->level, 1);
  EXPECT_NEAR(AbsArea(out_->outer), 1, 1e-12);
  ASSERT_EQ(Run(1, 1, &rel), 0);
  EXPECT_EQ(out_, nullptr);
}

TEST_F(CombineTwoTest, EscReturnsTenAndOutOfMemoryFreesEverything) {
  a_ = MakeRect(0, 0, 2, 2);
  b_ = MakeRect(1, 1, 3, 3);
  const long live = ContourLiveBlocks();
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  int rel = -1;
  EXPECT_EQ(Run(1, 1, &rel), 10);
  EXPECT_EQ(out_, nullptr);
  // The hook reports a cancellation on every call, so it has to go before the loop below, which
  // ends only when a Run returns 0.
  SetContourHostHooks(nullptr);
  EXPECT_EQ(ContourLiveBlocks(), live);
  // Each pass lets the allocations start failing one later, until Run gets through. Every failed
  // pass must leave out_ null and the live count where it was with just the two operands.
  for (long k = 0;; ++k) {
    plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
    int r = Run(1, -1, &rel);
    plat::fault::stop(plat::fault::Point::allocation);
    if (r != 0) {
      EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << k;
    }
    if (r == 0) break;
    EXPECT_EQ(out_, nullptr);
    EXPECT_EQ(ContourLiveBlocks(), live) << k;
  }
}

}  // namespace

namespace {

// A seeded random simple polygon: star-shaped about (cx, cy), n vertices at
// sorted angles and radii between r0 and r1, counter-clockwise (or clockwise
// for an island).
BCnt* RandomStar(std::mt19937& rng, double cx, double cy, double r0, double r1, int n,
                 bool ccw) {
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(2 * M_PI * u(rng));
  // Going round the centre in order of angle keeps the edges from crossing one another; reversing
  // the sorted angles changes only the direction.
  std::sort(angles.begin(), angles.end());
  if (!ccw) std::reverse(angles.begin(), angles.end());
  std::vector<Pt> pts;
  for (double a : angles) {
    // Spreads the radius evenly over the range: with r0 = 60, r1 = 100 and a draw of 0.25 it is
    // 70.
    double r = r0 + (r1 - r0) * u(rng);
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  // Repeats the first point so that the outline closes.
  pts.push_back(pts.front());
  return MakeContour(MakePolyline(pts));
}

// A point counts as inside when some region's outer contour holds it and none of that region's
// islands does. A hit in a hole does not end the search, since another region may lie within that
// hole.
bool InRegions(const BCntRegion* r, double x, double y) {
  for (; r; r = r->next) {
    if (!PointInContour(x, y, r->outer->first)) continue;
    bool inHole = false;
    for (const BCnt* h = r->islands; h; h = h->next) inHole |= PointInContour(x, y, h->first) != 0;
    if (!inHole) return true;
  }
  return false;
}

// Islands count as edges as well as outer contours. An empty list gives 1e300, which no closeness
// limit reaches.
double NearestEdge(const BCntRegion* r, double x, double y) {
  double d = 1e300;
  for (; r; r = r->next) {
    d = std::fmin(d, PointContourDistance(x, y, r->outer->first));
    for (const BCnt* h = r->islands; h; h = h->next)
      d = std::fmin(d, PointContourDistance(x, y, h->first));
  }
  return d;
}

// `runs` cases of two seeded random polygons with islands, `vertices` on
// each contour, combined by each operation and checked against each other.
void CheckRandomPolygonsWithIslands(int vertices, int runs) {
  // The fixed seed gives the same polygons on each run of the test, so a failure can be repeated.
  std::mt19937 rng(2026);
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(run);
    auto make = [&](double cx, double cy) {
      BCntRegion* r = nullptr;
      // The island's centre is about 7.1 from the outer one's, so it reaches at most about 37 from
      // there, well below the outer vertices' smallest radius of 60.
      AddBCntRegion(&r, 1, RandomStar(rng, cx, cy, 60, 100, vertices, true),
                    RandomStar(rng, cx + 5, cy - 5, 10, 30, vertices, false), nullptr, nullptr);
      return r;
    };
    const double bx = 30 + 20 * run, by = 20 - 10 * run;
    double area[3];
    BCntRegion* kept[3] = {};
    // The order matters: 0 is the intersection, 1 the union and 2 the difference a minus b, and
    // the checks made at 2 read the areas and regions kept from 0 and 1.
    for (int op : {0, 1, 2}) {
      std::mt19937 again = rng;  // the same two polygons for every operation
      BCntRegion* a = make(0, 0);
      BCntRegion* b = make(bx, by);
      // Rewinds the generator to where it stood before a and b were drawn, so the next operation
      // draws them again.
      rng = again;
      CombineNode* res = nullptr;
      ASSERT_EQ(BooleanBCntSets(a, b, op, &res), 0);
      ASSERT_EQ(CombineResultToRegions(res, &kept[op]), 0);
      area[op] = RegionListArea(kept[op]);
      FreeCombineResult(&res);
      if (op == 2) {
        double aa = RegionListArea(a), ab = RegionListArea(b);
        // Union plus intersection equals both areas together, and the difference is a's area less
        // the intersection. The tolerance grows with the total area.
        EXPECT_NEAR(area[1] + area[0], aa + ab, 1e-6 * (aa + ab));
        EXPECT_NEAR(area[2], aa - area[0], 1e-6 * (aa + ab));
        EXPECT_GT(area[0], 0);
        for (int gx = -100; gx <= 140; gx += 4)
          for (int gy = -130; gy <= 120; gy += 4) {
            double x = gx + 0.013, y = gy + 0.029;
            // Close to an input edge, rounding could put a point on either side. The results'
            // edges run along those of a and b, so checking these two is enough.
            if (NearestEdge(a, x, y) < 1e-3 || NearestEdge(b, x, y) < 1e-3) continue;
            bool ia = InRegions(a, x, y), ib = InRegions(b, x, y);
            EXPECT_EQ(InRegions(kept[0], x, y), ia && ib) << x << " " << y;
            EXPECT_EQ(InRegions(kept[1], x, y), ia || ib) << x << " " << y;
            EXPECT_EQ(InRegions(kept[2], x, y), ia && !ib) << x << " " << y;
          }
      }
      FreeBCntRegions(&a);
      FreeBCntRegions(&b);
    }
    // The three results outlive the operation loop's own cleanup because the point checks compare
    // them side by side.
    for (BCntRegion*& r : kept) FreeBCntRegions(&r);
    BCntRegion* skip = make(0, 0);  // move the generator on: fresh polygons next run
    FreeBCntRegions(&skip);
  }
}

}  // namespace

// Union, intersection and difference of random polygons with islands (250
// vertices on each contour in three cases, 1,000 in one): their areas add up
// by inclusion and exclusion, and every grid point away from the edges lies
// in a result exactly when the operation's truth table says so.
TEST_F(CombineTwoTest, RandomPolygonsWithIslandsAgreeWithInclusionExclusion) {
  struct Case {
    int vertices, runs;
  };
  for (Case c : {Case{250, 3}, Case{1000, 1}}) {
    SCOPED_TRACE(c.vertices);
    // A failed ASSERT in the helper returns from that call only, so the next case still runs.
    CheckRandomPolygonsWithIslands(c.vertices, c.runs);
  }
}
