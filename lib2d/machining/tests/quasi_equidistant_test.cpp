// The areas a shaped tool covers: along a contour from its reference point
// (quasi-equidistant), along a contour as placed, and at punch hits; checked
// against closed forms and against Clipper's Minkowski sums.
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "contour/clone.h"
#include "contour/host_hooks.h"
#include "contour/regions.h"
#include "contour/signed_combine.h"
#include "contour/tolerances.h"
#include "detail_fixture.h"
#include "lib2d/machining/quasi_equidistant.h"
#include "quasi_bands.h"
#include "shown_errors.h"
#include "test_util.h"

#ifdef ZOR_HAVE_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

using zor2d::QuasiEquidistant;

// Contours handed to Own live until TearDown, so a test may leave early through a failed ASSERT
// without freeing them. Region lists and element chains are not covered and are freed where they
// are used.
class QuasiEquidistantTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    SetEngineTolerances(1e-4, 3e-4);
  }
  void TearDown() override {
    for (BCnt*& c : owned_) FreeBCntList(&c);
    DetailTest::TearDown();
  }
  // The pointer's value is stored, so Own must come after the call that fills an out parameter,
  // and once for each list: a second Own, or a free elsewhere, would free the list twice.
  BCnt* Own(BCnt* c) {
    owned_.push_back(c);
    return c;
  }
  // The regions of a result list (a copy): their count and enclosed area
  // (outer contours less islands).
  static double Area(const BCnt* list, int* regions = nullptr) {
    // MakeBCntRegions gets the address of the list head and may change it, hence the clone: the
    // caller's list stays whole for later checks and for TearDown.
    BCnt* copy = nullptr;
    EXPECT_EQ(CloneBCntList(list, &copy), 0);
    BCntRegion* r = nullptr;
    int counter = -1;
    EXPECT_EQ(MakeBCntRegions(&copy, &counter, &r), 0);
    const double a = RegionListArea(r);
    if (regions) *regions = CountRegions(r);
    FreeBCntRegions(&r);
    return a;
  }
  static int Regions(const BCnt* list) {
    int n = 0;
    Area(list, &n);
    return n;
  }
  static BCnt* Segment(double x0, double y0, double x1, double y1) {
    return MakeContour(MakePolyline({{x0, y0}, {x1, y1}}));
  }
  std::vector<BCnt*> owned_;
};

TEST_F(QuasiEquidistantTest, ConvexShapeAlongOneSegmentIsOneRegion) {
  BCnt* path = Own(Segment(0, 0, 10, 0));
  BCnt* shape = Own(MakeRect(-1, -1, 1, 1));
  BCnt* out = nullptr;
  ASSERT_EQ(QuasiEquidistant(path, shape, 0, 0, 0, &out), 0);
  Own(out);
  EXPECT_EQ(CountContours(out), 1);
  EXPECT_NEAR(Area(out), 12 * 2, 1e-6);
  // Off the reference point, the mirrored shape is what moves: the square
  // [2, 4] x [-1, 1] with R at the origin covers [-4, 6] x [-1, 1].
  BCnt* moved = Own(MakeRect(2, -1, 4, 1));
  BCnt* off = nullptr;
  ASSERT_EQ(QuasiEquidistant(path, moved, 0, 0, 0, &off), 0);
  Own(off);
  // Mirrored through R the square spans -4 to -2 in x; carried from 0 to 10 it reaches from -4 to
  // -2 + 10 = 8.
  EXPECT_NEAR(off->xmin, -4, 1e-6);
  EXPECT_NEAR(off->xmax, 8, 1e-6);
}

// The disc leaves a rectangle 2 wide along the segment plus two half discs, so 2 L + pi. The point
// (3, 4) gives L = 5 and an area of about 13.14.
TEST_F(QuasiEquidistantTest, DiscAlongASegmentIsAStadium) {
  struct Case {
    double x1, y1;
  } cases[] = {{10, 0}, {3, 4}, {-6, 8}};
  for (const Case& c : cases) {
    BCnt* path = Own(Segment(0, 0, c.x1, c.y1));
    BCnt* disc = Own(MakeCircle(0, 0, 1, 1));
    BCnt* out = nullptr;
    ASSERT_EQ(QuasiEquidistant(path, disc, 0, 0, 0, &out), 0);
    Own(out);
    const double L = std::hypot(c.x1, c.y1);
    EXPECT_EQ(CountContours(out), 1);
    EXPECT_NEAR(Area(out), 2 * L + std::numbers::pi, 1e-4) << c.x1 << " " << c.y1;
  }
}

TEST_F(QuasiEquidistantTest, DiscAlongAHalfCircleIsAHalfRingWithRoundEnds) {
  // Radius 10 from (10, 0) to (-10, 0) counter-clockwise, split at its
  // middle by the preparation; the disc's arcs go along it as chords.
  BCnt* path = Own(MakeContour(MakeChain(10, 0, {A(-10, 0, 0, 0, 1)})));
  BCnt* disc = Own(MakeCircle(0, 0, 1, 1));
  BCnt* out = nullptr;
  ASSERT_EQ(QuasiEquidistant(path, disc, 0, 0, 0, &out), 0);
  Own(out);
  EXPECT_EQ(CountContours(out), 1);
  // Half the ring between radii 9 and 11 is 20 pi and the two round ends add one disc: 21 pi,
  // about 65.97. The bound is relative because chords stand in for arcs.
  const double exact = 0.5 * std::numbers::pi * (11 * 11 - 9 * 9) + std::numbers::pi;
  EXPECT_NEAR(Area(out), exact, 1e-3 * exact);
}

// A 10 wide square carried around a 100 square grows the outside to 110 and shrinks the inside to
// 90. keep 2 returns the outer contour (12100), keep 1 the inner one (8100), keep 0 both, with the
// band between them as area (4000). The clockwise rows expect the same numbers, since the winding
// of the shape must not matter.
TEST_F(QuasiEquidistantTest, SquarePathKeepsOuterInnerOrBoth) {
  struct Case {
    int keep;
    bool clockwise;
    int contours;
    double area;
  } cases[] = {{2, false, 1, 110 * 110}, {1, false, 1, 90 * 90}, {0, false, 2, 110 * 110 - 90 * 90},
               {2, true, 1, 110 * 110},  {1, true, 1, 90 * 90},  {0, true, 2, 110 * 110 - 90 * 90}};
  for (const Case& c : cases) {
    BCnt* path = Own(MakeRect(0, 0, 100, 100));
    BCnt* shape = Own(MakeRect(-5, -5, 5, 5, !c.clockwise));
    BCnt* out = nullptr;
    ASSERT_EQ(QuasiEquidistant(path, shape, 0, 0, c.keep, &out), 0);
    Own(out);
    EXPECT_EQ(CountContours(out), c.contours) << c.keep;
    EXPECT_NEAR(Area(out), c.area, 1e-4) << c.keep;
    if (c.keep == 0) {
      EXPECT_EQ(Regions(out), 1);
    }
  }
}

TEST_F(QuasiEquidistantTest, NullAndSingleElementPathsGiveNothing) {
  BCnt* shape = Own(MakeRect(-1, -1, 1, 1));
  // A bogus non-null start value shows that the call itself clears out; a null start would pass
  // even if nothing were written.
  BCnt* out = reinterpret_cast<BCnt*>(1);
  EXPECT_EQ(QuasiEquidistant(nullptr, shape, 0, 0, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
  BCnt* point = Own(MakeContour(MakePolyline({{3, 3}})));
  EXPECT_EQ(QuasiEquidistant(point, shape, 0, 0, 0, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(QuasiEquidistantTest, CallersPathAndShapeStayAsTheyWere) {
  // Collinear pieces would be merged and the clockwise shape reversed.
  BCnt* path = Own(MakeContour(MakePolyline({{0, 0}, {5, 0}, {10, 0}, {10, 10}})));
  BCnt* shape = Own(MakeRect(-1, -1, 1, 1, false, 7));
  BCnt* pathCopy = nullptr;
  BCnt* shapeCopy = nullptr;
  ASSERT_EQ(CloneBCntList(path, &pathCopy), 0);
  ASSERT_EQ(CloneBCntList(shape, &shapeCopy), 0);
  Own(pathCopy);
  Own(shapeCopy);
  BCnt* out = nullptr;
  ASSERT_EQ(QuasiEquidistant(path, shape, 0, 0, 0, &out), 0);
  Own(out);
  ExpectSameContour(path, pathCopy);
  ExpectSameContour(shape, shapeCopy);
  EXPECT_EQ(shape->id, 7);
}

// At namespace scope so that the Esc hook, a lambda without captures, can count it down.
int g_escAfter = 0;

TEST_F(QuasiEquidistantTest, TolerancesComeBackOnEveryWayOut) {
  double a0 = 0, f0 = 0;
  GetEngineTolerances(&a0, &f0);
  auto expect_restored = [&](const char* what) {
    double a = 0, f = 0;
    GetEngineTolerances(&a, &f);
    EXPECT_EQ(a, a0) << what;
    EXPECT_EQ(f, f0) << what;
  };
  BCnt* path = Own(MakeRect(0, 0, 100, 100));
  BCnt* shape = Own(MakeCircle(0, 0, 3, 1));
  BCnt* out = nullptr;
  ASSERT_EQ(QuasiEquidistant(path, shape, 0, 0, 0, &out), 0);
  Own(out);
  expect_restored("success");

  // Esc at the third report: 10, error 702.
  const ContourHostHooks saved = GetContourHostHooks();
  ContourHostHooks esc = saved;
  g_escAfter = 3;
  // With a start of 3 the counter gives 2, 1, 0 and then -1, so three polls answer 0 and the later
  // ones answer 1.
  esc.escHit = [] { return --g_escAfter < 0 ? 1 : 0; };
  SetContourHostHooks(&esc);
  // EXPECT rather than ASSERT, so that the saved hooks are put back even when the status is wrong;
  // an early return would leave Esc pressed for the tests that follow.
  EXPECT_EQ(QuasiEquidistant(path, shape, 0, 0, 0, &out), 10);
  SetContourHostHooks(&saved);
  EXPECT_EQ(out, nullptr);
  expect_restored("Esc");
  EXPECT_EQ(error_numbers_shown().back(), 702);

  // An open shape cannot be used: 4, error 806.
  BCnt* open = Own(MakeContour(MakePolyline({{0, 0}, {1, 0}, {1, 1}})));
  EXPECT_EQ(QuasiEquidistant(path, open, 0, 0, 0, &out), 4);
  EXPECT_EQ(out, nullptr);
  expect_restored("failure");
  EXPECT_EQ(error_numbers_shown().back(), 806);
}

TEST_F(QuasiEquidistantTest, SweepMovesTheShapeItselfAndStampsCoverEachPoint) {
  BCnt* path = Own(Segment(0, 0, 10, 0));
  BCnt* shape = Own(MakeRect(2, -1, 4, 1));
  BCnt* out = nullptr;
  ASSERT_EQ(zor2d::SweepBCntAlongPath(path, shape, 0, 0, &out), 0);
  Own(out);
  // Nothing is mirrored here: [2, 4] carried from 0 to 10 covers [2, 14], where QuasiEquidistant
  // gives [-4, 8] for the same input.
  EXPECT_NEAR(out->xmin, 2, 1e-6);
  EXPECT_NEAR(out->xmax, 14, 1e-6);
  EXPECT_NEAR(Area(out), 24, 1e-6);

  // Two hits apart and one overlapping the second.
  BCntElement* hits = MakePolyline({{0, 0}, {10, 0}, {11, 0}});
  BCnt* stamped = nullptr;
  ASSERT_EQ(zor2d::StampBCntAtPoints(hits, Own(MakeRect(-1, -1, 1, 1)), 0, 0, &stamped), 0);
  FreeBCntElements(&hits);
  Own(stamped);
  // The square at 0 stands alone with area 4; those at 10 and 11 merge into [9, 12] x [-1, 1] with
  // area 6, so three hits leave two contours.
  EXPECT_EQ(CountContours(stamped), 2);
  EXPECT_NEAR(Area(stamped), 4 + 6, 1e-6);
  BCnt* open = Own(MakeContour(MakePolyline({{0, 0}, {1, 0}, {1, 1}})));
  BCntElement* one = MakePolyline({{0, 0}});
  EXPECT_EQ(zor2d::StampBCntAtPoints(one, open, 0, 0, &stamped), 1);
  FreeBCntElements(&one);
}

// The area between two region lists: what either covers and the other
// does not.
double AreaApart(const BCntRegion* a, const BCntRegion* b) {
  // Pass 0 takes b from a, pass 1 takes a from b. Equal areas alone would not show that two lists
  // cover the same ground: two unit squares side by side have equal areas but are 2 apart.
  double apart = 0;
  for (int k = 0; k < 2; ++k) {
    BCntRegion* d = nullptr;
    EXPECT_EQ(SubtractRegionLists(1e-6, 0, 0, 0, k ? b : a, k ? a : b, &d), 0);
    apart += RegionListArea(d);
    FreeBCntRegions(&d);
  }
  return apart;
}

// What a tool's loop covers along a straight piece: the union of the bands
// of its pieces one by one, or of the outlines of its runs; islands
// dropped.
BCntRegion* SweptAlongLine(const zor2d::quasi::Piece& seg,
                           const std::vector<zor2d::quasi::Piece>& tool, double w, bool runs) {
  // Both ways feed the same kind of union, so the results differ only in how the outlines are
  // made. With runs false each pair gives its own outline; with runs true only the second half of
  // each pair is gathered, and RunOutlines works on all of them at once.
  zor2d::quasi::RegionUnion united(w, true);
  std::vector<zor2d::quasi::Piece> parts;
  std::vector<std::pair<zor2d::quasi::Piece, zor2d::quasi::Piece>> pairs;
  for (const zor2d::quasi::Piece& t : tool) {
    pairs.clear();
    zor2d::quasi::SweepPairs(seg, t, w, &pairs);
    for (const auto& [a, b] : pairs) {
      if (runs) parts.push_back(b);
      else EXPECT_EQ(united.AddOutline(zor2d::quasi::PairOutline(a, b)), 0);
    }
  }
  std::vector<BCnt*> outlines;
  if (runs && !parts.empty()) zor2d::quasi::RunOutlines(seg, parts, &outlines);
  for (BCnt* c : outlines) {
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(united.AddOutline(c), 0);
  }
  BCntRegion* out = nullptr;
  EXPECT_EQ(united.Take(&out), 0);
  return out;
}

// Even k lies on the outer radius, odd k on the inner one, and the first corner is repeated to
// close the loop: 16 points give 32 corners, 11.25 degrees apart, and 33 entries. points must be
// at least 1 for front() to be valid.
std::vector<Pt> StarPoints(int points, double inner, double outer) {
  std::vector<Pt> star;
  for (int k = 0; k < 2 * points; ++k) {
    const double a = std::numbers::pi * k / points, r = k % 2 ? inner : outer;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  star.push_back(star.front());
  return star;
}

TEST_F(QuasiEquidistantTest, RunsOfTheToolCoverWhatTheBandsOfItsPiecesCover) {
  const double w = 1e-4;
  SetEngineTolerances(0.01 * w, 0.03 * w);
  struct Tool {
    const char* name;
    BCnt* outline;
  } tools[] = {
      {"star", Own(MakeContour(MakePolyline(StarPoints(16, 1.2, 2))))},
      {"disc", Own(MakeCircle(0.3, -0.2, 1.5, 1))},
      {"rectangle", Own(MakeRect(-2, -1, 2, 1))},
      // A slot with round ends and a notch cut into its top.
      {"notched slot", Own(MakeContour(MakeChain(-2, -1, {L(2, -1), A(2, 1, 2, 0, 1), L(0.5, 1),
                                                          L(0, 0.3), L(-0.5, 1), L(-2, 1),
                                                          A(-2, -1, -2, 0, 1)})))},
      // A cross: reflex corners, sides along the axes.
      {"cross", Own(MakeContour(MakePolyline({{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1}, {1, 1},
                                              {1, 3}, {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1},
                                              {-1, -1}, {-1, -3}})))},
  };
  // Slanted, along an axis, backwards, straight down, short against the tools, and last one of
  // 3e-5, which is less than w.
  const zor2d::quasi::Piece paths[] = {
      {0, 0, 10, 3, 0, 0, 0, 0}, {0, 0, 10, 0, 0, 0, 0, 0},    {5, 5, -3, 1, 0, 0, 0, 0},
      {0, 0, 0, -7, 0, 0, 0, 0}, {0, 0, 0.5, 0.2, 0, 0, 0, 0}, {0, 0, 3e-5, 0, 0, 0, 0, 0},
  };
  for (const Tool& t : tools) {
    const std::vector<zor2d::quasi::Piece> tool = zor2d::quasi::PiecesOf(t.outline->first);
    for (const zor2d::quasi::Piece& p : paths) {
      SCOPED_TRACE(std::string(t.name) + " to " + std::to_string(p.x1) + " " +
                   std::to_string(p.y1));
      BCntRegion* bands = SweptAlongLine(p, tool, w, false);
      BCntRegion* runs = SweptAlongLine(p, tool, w, true);
      // Runs join bands that only touch where a tip lies on the line of the
      // piece: never more regions, and some where the bands give any.
      EXPECT_GE(CountRegions(bands), CountRegions(runs));
      EXPECT_EQ(CountRegions(runs) > 0, bands != nullptr);
      const double area = RegionListArea(bands);
      // The bounds scale with the area, so an area of 0 demands exact zeros. After the size,
      // AreaApart checks that both results lie in the same place.
      EXPECT_NEAR(RegionListArea(runs), area, 1e-9 * area);
      EXPECT_LE(AreaApart(runs, bands), 1e-9 * area);
      FreeBCntRegions(&bands);
      FreeBCntRegions(&runs);
    }
  }
}

#ifdef ZOR_HAVE_CLIPPER

// Clipper works on integers, so coordinates are scaled: 40 becomes 40000000, with a step of 1e-6.
// Areas carry the factor twice and are divided by its square.
constexpr double kScale = 1e6;

ClipperLib::Path ToPath(const std::vector<Pt>& pts) {
  ClipperLib::Path p;
  for (const Pt& q : pts)
    p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * kScale)),
                 static_cast<ClipperLib::cInt>(std::llround(q.y * kScale))});
  return p;
}

// The area Clipper finds for the shape (mirrored through R, or moved by
// -R) swept along the path.
double ClipperArea(const std::vector<Pt>& path, bool closed, const std::vector<Pt>& shape,
                   Pt r, bool mirrored) {
  // With r = (0.3, -0.2) the corner (1, 0.5) becomes (-0.7, -0.7) mirrored, as for
  // QuasiEquidistant, and (0.7, 0.7) moved, as for SweepBCntAlongPath.
  std::vector<Pt> pattern;
  for (const Pt& q : shape)
    pattern.push_back(mirrored ? Pt{r.x - q.x, r.y - q.y} : Pt{q.x - r.x, q.y - r.y});
  ClipperLib::Paths sum;
  ClipperLib::MinkowskiSum(ToPath(pattern), ToPath(path), sum, closed);
  double a = 0;
  // Clipper's areas are signed and holes run against outer paths, so the plain sum already
  // subtracts them; fabs only removes the sign of the whole.
  for (const auto& p : sum) a += ClipperLib::Area(p);
  return std::fabs(a) / (kScale * kScale);
}

// Corners sit at equal angles with a random radius each, so with n of 3 or more the outline goes
// once around c without crossing itself. Equal rmin and rmax give a regular polygon. The first
// corner is not repeated; ClosedContour adds it.
std::vector<Pt> StarPolygon(std::mt19937& rng, int n, double rmin, double rmax, Pt c) {
  std::uniform_real_distribution<double> radius(rmin, rmax);
  std::vector<Pt> pts;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    const double r = radius(rng);
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return pts;
}

// Taken by value, so the closing point does not reach the caller's list, which Clipper gets
// unclosed.
BCnt* ClosedContour(std::vector<Pt> pts) {
  pts.push_back(pts.front());
  return MakeContour(MakePolyline(pts));
}

TEST_F(QuasiEquidistantTest, AreaMatchesClippersMinkowskiSum) {
  std::mt19937 rng(98);
  for (int round = 0; round < 12; ++round) {
    // The three flags cycle at different rates. Rounds 3, 7 and 11 sweep the shape unmirrored and,
    // being odd, use a star; the path is open in rounds 0, 3, 6 and 9.
    const bool convex = round % 2 == 0;
    const bool closedPath = round % 3 != 0;
    const bool quasi = round % 4 != 3;
    std::vector<Pt> path = StarPolygon(rng, 6 + round, 20, 40, {0, 0});
    // A convex shape: a regular polygon; else a star.
    std::vector<Pt> shape = convex ? StarPolygon(rng, 5 + round % 3, 3, 3, {1, 0.5})
                                   : StarPolygon(rng, 7, 1.5, 4, {0.5, 0});
    const Pt r{0.3, -0.2};
    BCnt* p = Own(closedPath ? ClosedContour(path) : MakeContour(MakePolyline(path)));
    BCnt* s = Own(ClosedContour(shape));
    BCnt* out = nullptr;
    const int rc = quasi ? QuasiEquidistant(p, s, r.x, r.y, 0, &out)
                         : zor2d::SweepBCntAlongPath(p, s, r.x, r.y, &out);
    ASSERT_EQ(rc, 0) << round;
    Own(out);
    const double expected = ClipperArea(path, closedPath, shape, r, quasi);
    EXPECT_NEAR(Area(out), expected, 1e-3 * expected) << "round " << round;
  }
}

#endif

}  // namespace
