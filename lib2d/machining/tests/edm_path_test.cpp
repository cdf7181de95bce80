// The two-axis wire EDM path: the passes at their allowances, the leads
// and marks of the first pass, the failures, and the work file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/machining/edm_passes.h"
#include "platform/fault_injection.h"
#include "test_files.h"

namespace {

using zor2d::EdmContext;
using zor2d::EdmRequest;
using Points = std::vector<std::pair<double, double>>;

// Builds a one-contour list that the caller frees with FreeBCntList. The loop runs one step past
// the last point, and the modulo brings it back to pts[0], so a closed square gets five elements
// with the last on top of the first. An open polygon breaks off before that step and keeps four.
BCnt* Polygon(const Points& pts, bool close, int id = 0) {
  BCnt* head = nullptr;
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  for (size_t i = 0; i <= pts.size(); ++i) {
    if (i == pts.size() && !close) break;
    const auto& p = pts[i % pts.size()];
    AddBCntElement(&last, 0, i ? 1 : 0, 0, p.first, p.second, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = last;
  }
  AddBCnt(&head, id, first, last, close ? 1 : 0);
  UpdateBCnt(head);
  return head;
}

// Clockwise: offsets and a start point outside lie to the left of it.
Points Square(double x0, double y0, double size) {
  return {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}};
}

// Holds the inputs and results of one path computation. The lists are members so that TearDown
// frees them even when an ASSERT leaves the test early. Tests change req_, ctx_, blank_ or stops_
// first and then call Run, or call EdmPassContours directly and fill passes_.
class EdmPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tolerances are global to the engine, so they are saved here and put back in TearDown;
    // otherwise later tests in the same program would run with these values.
    saved_ = gEngineTol;
    SetEngineTolerances(0.001, 0.001);
    req_.R = 1, req_.LR = 1, req_.alphaIn = req_.alphaOut = 90;
    // With the default square from 0 to 10, P1 lies 6 to the left of the part and P2 6 to the
    // right, both at mid-height.
    req_.p1[0] = -6, req_.p1[1] = 5;
    req_.p2[0] = 16, req_.p2[1] = 5;
    req_.mode = zor2d::kEdmPerpendicular;
    // The context carries its own copy of the start point. EdmPassContours gets only the context,
    // so a test that calls it directly moves ctx_.p1, not req_.p1.
    ctx_.p1[0] = req_.p1[0], ctx_.p1[1] = req_.p1[1];
  }
  void TearDown() override {
    FreeBCntList(&part_);
    FreeBCntList(&blank_);
    FreeBCntList(&passes_);
    FreeBCntList(&path_);
    gEngineTol = saved_;
  }
  // Builds the 10 by 10 square only when the test has set no part. An earlier path_ is not freed
  // here, so a test that runs twice after a success frees it in between.
  int Run() {
    if (!part_) part_ = Polygon(Square(0, 0, 10), true);
    return zor2d::Edm2AxisPath(ctx_, part_, blank_, stops_.data(), static_cast<int>(stops_.size()),
                               req_, &path_, &warning_);
  }
  // The allowance of a pass: the distance of its middle from the part.
  double Allowance(const BCnt* pass) {
    double x, y;
    PointAtLengthEx(pass->first, ChainLength(pass->first) / 2, 0, 0, &x, &y);
    return PointContourDistance(x, y, part_->first);
  }
  int Count(int code) const {
    int n = 0;
    for (const BCntElement* e = path_->first; e; e = e->next) n += e->id == code;
    return n;
  }
  // The lead-in of the first pass: the path up to where a point stands twice.
  BCntElement* LeadIn() const {
    const BCntElement* e = path_->first;
    while (e->next && std::hypot(e->next->x - e->x, e->next->y - e->y) > 1e-9) e = e->next;
    BCntElement* copy = nullptr;
    CopyBCntElementRange(path_->first, e, &copy);
    NormalizeElements(copy);
    return copy;
  }

  EdmContext ctx_;
  EdmRequest req_;
  BCnt* part_ = nullptr;
  BCnt* blank_ = nullptr;
  BCnt* passes_ = nullptr;
  BCnt* path_ = nullptr;
  std::vector<zor2d::EdmStopPoint> stops_;
  int warning_ = 0;
  EngineTolerances saved_{};
};

TEST_F(EdmPathTest, PassesLieAtFallingAllowancesFarthestFirst) {
  // The expected allowances follow e1 + (numEq - i) * en for i from 0 to numEq. With e1 0.1, numEq
  // 2 and en 0.05 that gives 0.2, 0.15 and 0.1. A negative numEq leaves one pass at e1, and a zero
  // step repeats the same allowance, so numEq 3 gives four equal passes.
  struct Case {
    double e1;
    int numEq;
    double en;
    int direction;
    std::vector<double> allowances;
    std::vector<int> ids;
  } cases[] = {
      {0, 0, 0, 0, {0}, {1}},
      {0.1, 2, 0.05, 0, {0.2, 0.15, 0.1}, {1, 1, 1}},
      {0, 2, 0.05, 1, {0.1, 0.05, 0}, {1, -1, 1}},
      {0.1, -2, 0.05, 0, {0.1}, {1}},
      {0.1, 3, 0, 1, {0.1, 0.1, 0.1, 0.1}, {1, -1, 1, -1}},
  };
  part_ = Polygon(Square(0, 0, 10), true);
  for (const Case& c : cases) {
    FreeBCntList(&passes_);
    ASSERT_EQ(zor2d::EdmPassContours(ctx_, part_, c.e1, c.numEq, c.en, c.direction, 0, &passes_), 0)
        << c.e1 << " " << c.numEq;
    std::vector<double> got;
    std::vector<int> ids;
    for (BCnt* p = passes_; p; p = p->next) {
      got.push_back(Allowance(p));
      ids.push_back(p->id);
      // The direction of a pass stands in the id of its contour, 1 or -1; its elements carry id 1
      // either way.
      for (BCntElement* e = p->first; e; e = e->next) EXPECT_EQ(e->id, 1);
    }
    ASSERT_EQ(got.size(), c.allowances.size()) << c.e1 << " " << c.numEq;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.allowances[i], 1e-3) << i;
    EXPECT_EQ(ids, c.ids);
  }
  // Four passes of one shape alternate: the second runs the first backwards.
  const BCnt* a = passes_;
  // passes_ still holds the last case, four passes at 0.1. If the second is the first reversed,
  // the second point of one is the last but one of the other.
  const BCnt* b = a->next;
  const BCntElement* bl = LastElement(b->first);
  EXPECT_NEAR(a->first->next->x, bl->prev->x, 1e-9);
  EXPECT_NEAR(a->first->next->y, bl->prev->y, 1e-9);
}

// Every pass point but the sharpened start and end lies at its allowance
// from the part, measured by brute force over the part's segments.
TEST_F(EdmPathTest, RandomContoursKeepTheirAllowances) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<double> radius(4, 10), jitter(-0.3, 0.3);
  for (int round = 0; round < 12; ++round) {
    const int n = 5 + static_cast<int>(rng() % 9);
    Points pts;
    for (int k = 0; k < n; ++k) {
      // The jitter is at most 0.3 of a step, so neighbouring vertices stay at least 0.4 of a step
      // apart in angle and keep their order. The outline therefore cannot cross itself.
      const double a = -2 * M_PI * (k + 0.5 + jitter(rng)) / n;  // clockwise
      const double r = radius(rng);
      pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    FreeBCntList(&part_);
    FreeBCntList(&passes_);
    part_ = Polygon(pts, true);
    // The radii stay below 10, so a start point at 40 is outside whatever contour is drawn.
    ctx_.p1[0] = 40, ctx_.p1[1] = 0;
    ASSERT_EQ(zor2d::EdmPassContours(ctx_, part_, 0.2, 2, 0.3, 0, 0, &passes_), 0) << round;
    // 0.2 + 2 * 0.3 = 0.8 for the first pass, then one step of 0.3 less for each following one.
    const double want[] = {0.8, 0.5, 0.2};
    int k = 0;
    for (BCnt* p = passes_; p; p = p->next, ++k) {
      // Stops before a fourth pass could read beyond the end of want.
      ASSERT_LT(k, 3);
      // Skips three elements at both ends, where the sharpened start and end do not keep the
      // allowance.
      const BCntElement* from = p->first->next->next->next;
      const BCntElement* to = LastElement(p->first)->prev->prev->prev;
      for (double s = from->cumLength; s <= to->cumLength; s += 0.05) {
        double x, y;
        PointAtLengthEx(p->first, s, 0, 0, &x, &y);
        double best = 1e300;
        for (size_t i = 0; i < pts.size(); ++i) {
          const auto& u = pts[i];
          const auto& v = pts[(i + 1) % pts.size()];
          const double dx = v.first - u.first, dy = v.second - u.second;
          // The foot of the perpendicular as a fraction of the segment, clamped below to 0..1 so
          // that beyond an end the distance to the vertex counts.
          double t = ((x - u.first) * dx + (y - u.second) * dy) / (dx * dx + dy * dy);
          t = std::fmax(0, std::fmin(1, t));
          best = std::fmin(best, std::hypot(x - u.first - t * dx, y - u.second - t * dy));
        }
        ASSERT_NEAR(best, want[k], 2e-3) << round << " pass " << k << " at " << s;
      }
    }
    EXPECT_EQ(k, 3);
  }
}

TEST_F(EdmPathTest, FailuresLeaveNoPathAndKeepTheWarning) {
  // Preset to a value the call would have to overwrite, to show that a failure leaves it alone.
  warning_ = 1;
  EXPECT_EQ(zor2d::Edm2AxisPath(ctx_, nullptr, nullptr, nullptr, 0, req_, &path_, &warning_), 2);
  EXPECT_EQ(path_, nullptr);
  EXPECT_EQ(warning_, 1);
  // An open blank.
  blank_ = Polygon(Square(-5, -5, 20), false);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(path_, nullptr);
  FreeBCntList(&blank_);
  // A hole too small for the farthest allowance: that level vanishes.
  FreeBCntList(&part_);
  // Counter-clockwise, so the passes lie inside. The farthest allowance is 0.2 + 2 * 0.2 = 0.6,
  // more than the 0.5 from the middle of the unit square to its sides, so nothing is left of that
  // level.
  part_ = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  req_.p1[0] = req_.p1[1] = 0.5;
  req_.e1 = 0.2, req_.numEq = 2, req_.en = 0.2;
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(path_, nullptr);
}

TEST_F(EdmPathTest, RunningOutOfMemoryFreesEverything) {
  req_.e1 = 0.1, req_.numEq = 1, req_.en = 0.1, req_.bridge = 2;
  // Built before the count of live blocks is taken and before any fault is injected, so that Run
  // does not allocate the part itself and upset the balance.
  part_ = Polygon(Square(0, 0, 10), true);
  const long live = ContourLiveBlocks();
  bool sawOne = false;
  // Makes allocation n and those after it fail, with n one higher each round, so that the failure
  // strikes at successive places. The first round in which no fault was injected had enough
  // memory; it must succeed, and it ends the loop.
  for (long n = 0; n < 4000; ++n) {
    int r;
    {
      plat::fault::Injection inject(plat::fault::Point::allocation, n,
                                    plat::fault::Repeat::always);
      r = Run();
      if (inject.injected() == 0) {
        EXPECT_EQ(r, 0);
        break;
      }
    }
    EXPECT_NE(r, 0) << n;
    EXPECT_EQ(path_, nullptr) << n;
    sawOne = sawOne || r == 1;
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
  }
  EXPECT_TRUE(sawOne);
}

TEST_F(EdmPathTest, TheFirstPassTravelsInAirUpToTheBlank) {
  // The blank reaches from -3 to 13, so the lead-in from x = -6 has to cross its edge.
  blank_ = Polygon(Square(-3, -3, 16), true);  // the start point lies outside it
  blank_->id = 0;
  req_.wireRadius = 0.1;
  req_.numEq = 1, req_.en = 0.2, req_.e1 = 0.1;
  ASSERT_EQ(Run(), 0);
  BCnt* square = Polygon(Square(-3, -3, 16), true);
  int last_air = -1, index = 0;
  const BCntElement* vertex = nullptr;
  // Codes 3 and 4 mark moves in air, 4 being the one that also switches the compensation. The last
  // such point is where the air travel ends.
  for (const BCntElement* e = path_->first; e; e = e->next, ++index)
    if (e->id == 3 || e->id == 4) last_air = index, vertex = e;
  ASSERT_NE(vertex, nullptr);
  // Everything before the crossing is in air, nothing after it.
  index = 0;
  for (const BCntElement* e = path_->first; index <= last_air; e = e->next, ++index)
    EXPECT_TRUE(e->id == 3 || e->id == 4) << index;
  // Air travel ends one wire radius, 0.1, from the edge of the blank.
  EXPECT_NEAR(std::fabs(PointContourDistance(vertex->x, vertex->y, square->first)), 0.1, 2e-3);
  // One compensation switch on the lead-in: in air or on the remainder.
  int switches = 0;
  // index is last_air + 1 here and counts down to -2, so the loop looks at the air points and up
  // to three more. With last_air 2 that is six elements.
  for (const BCntElement* e = path_->first; e && index-- > -3; e = e->next)
    switches += e->id == 2 || e->id == 4;
  EXPECT_GE(switches, 1);
  FreeBCntList(&square);
}

TEST_F(EdmPathTest, BridgeStopLiesTheBridgeLengthFromTheLeadIn) {
  // The pass on the square is only 40 long, so there is no room for a stop and none is set.
  req_.bridge = 100;  // longer than the pass
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Count(0), 0);
  FreeBCntList(&path_);
  req_.bridge = 3;
  ASSERT_EQ(Run(), 0);
  // Must be an ASSERT: the search below has no end check and relies on a stop being there.
  ASSERT_EQ(Count(0), 1);
  const BCntElement* stop = path_->first;
  while (stop->id != 0) stop = stop->next;
  BCntElement* lead = LeadIn();
  // The bridge is measured as the straight distance from the lead-in, not as the length along the
  // pass.
  EXPECT_NEAR(PointContourDistance(stop->x, stop->y, lead), 3, 2e-3);
  FreeBCntElements(&lead);
  // The stop lies on the part contour (the only pass runs on it).
  EXPECT_NEAR(PointContourDistance(stop->x, stop->y, part_->first), 0, 1e-6);
}

TEST_F(EdmPathTest, PickedStopsOnTheFirstPassOnly) {
  stops_ = {{5, 10}, {5, 30}};  // the second lies off the contour
  // The first pass runs at 0.1 + 1 * 0.1 = 0.2, so the stop picked at (5, 10) moves out to y =
  // 10.2. The second pass gets no stop, hence the count of one.
  req_.e1 = 0.1, req_.numEq = 1, req_.en = 0.1;
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(Count(0), 1);
  const BCntElement* stop = path_->first;
  while (stop->id != 0) stop = stop->next;
  EXPECT_NEAR(stop->x, 5, 1e-6);
  EXPECT_NEAR(stop->y, 10.2, 1e-3);
}

TEST_F(EdmPathTest, EveryPassEndsAlternatelyAtTheTwoPoints) {
  req_.numEq = 2, req_.en = 0.1, req_.e1 = 0.1;
  req_.change = 1, req_.direction = 1, req_.endMode = 2;
  ASSERT_EQ(Run(), 0);
  std::vector<int> ends;  // 2 for P2, 1 for P1; a lead-in starts where a lead-out ended
  for (const BCntElement* e = path_->first->next; e; e = e->next) {
    // A lead-in repeats the point where the lead-out before it ended; skipping the repeat counts
    // that end once. The loop starts at the second element, so the start at P1 is not taken for an
    // end.
    if (std::hypot(e->x - e->prev->x, e->y - e->prev->y) < 1e-9) continue;
    if (std::hypot(e->x - req_.p2[0], e->y - req_.p2[1]) < 1e-9) ends.push_back(2);
    if (std::hypot(e->x - req_.p1[0], e->y - req_.p1[1]) < 1e-9) ends.push_back(1);
  }
  EXPECT_EQ(ends, (std::vector<int>{2, 1, 2}));
  FreeBCntList(&path_);
  req_.endMode = 1;  // only the last pass
  ASSERT_EQ(Run(), 0);
  EXPECT_NEAR(LastElement(path_->first)->x, req_.p2[0], 1e-9);
}

TEST_F(EdmPathTest, UnknownModeActsAsTheDirectArcWithTheWarning) {
  req_.mode = 7;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(warning_, 1);
  warning_ = 0;
  FreeBCntList(&path_);
  req_.mode = zor2d::kEdmTangentArc;  // the start point inside the arc circle
  // The start point is 1.5 from the corner at (0, 0), less than the radius of 2.
  req_.p1[0] = 0, req_.p1[1] = -1.5, req_.R = 2;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(warning_, 1);
}

TEST(EdmPathFile, WritesTheMovesAndMarkersExactly) {
  zor2d::testing::ScratchDir dir;
  const std::string file = dir.file("path.tmp");
  BCnt* path = nullptr;
  BCntElement* last = nullptr;
  BCntElement* first = nullptr;
  // Appends one element. The third argument is 0 for the first element, 1 for a line and 2 for an
  // arc.
  auto add = [&](int code, double x, double y, int dir = 0, double cx = 0, double cy = 0) {
    AddBCntElement(&last, code, first ? (dir ? 2 : 1) : 0, dir, x, y, 0, cx, cy, dir ? 1 : 0, 0,
                   0, 0, 0);
    if (!first) first = last;
  };
  add(3, 0, 0);
  add(4, 1, 0);      // switch on, in air: 700
  add(1, 2, 0);
  add(1, 3, 1, 1, 2, 1);  // a quarter arc about (2, 1)
  add(0, 3, 2);      // a stop
  add(2, 3, 3);      // switch off: 800
  add(2, 3, 4);      // on again: 702 with alternation
  AddBCnt(&path, 0, first, last, 0);
  EdmContext ctx;
  ctx.change = 1;
  ASSERT_EQ(zor2d::WriteEdmPathFileTo(file.c_str(), ctx, path, 0.25, 0, 2.5), 0);
  // The second line holds the three numbers passed to the call. A switch marker (700, 702, 800)
  // comes before its point, the stop marker 750 after it. The arc is written as two points: its
  // middle, flagged -1, at (2 + 0.7071, 1 - 0.7071), and then its end.
  const std::string want =
      "C                                      \n"
      "  2.5000000e-01   0.0000000e+00   2.5000000e+00   0\n"
      "    0\n  0.0000000e+00   0.0000000e+00   0.0000000e+00   0\n"
      "  700\n"
      "    0\n  1.0000000e+00   0.0000000e+00   0.0000000e+00   2\n"
      "    0\n  2.0000000e+00   0.0000000e+00   0.0000000e+00   1\n"
      "   -1\n  2.7071068e+00   2.9289322e-01   0.0000000e+00   1\n"
      "    0\n  3.0000000e+00   1.0000000e+00   0.0000000e+00   1\n"
      "    0\n  3.0000000e+00   2.0000000e+00   0.0000000e+00   1\n"
      "  750\n"
      "  800\n"
      "    0\n  3.0000000e+00   3.0000000e+00   0.0000000e+00   1\n"
      "  702\n"
      "    0\n  3.0000000e+00   4.0000000e+00   0.0000000e+00   1\n";
  EXPECT_EQ(zor2d::testing::ReadAll(file), want);
  // Checks the literal above rather than the file: the header must be 40 characters including the
  // line end, which is hard to see in the source.
  EXPECT_EQ(want.substr(0, 40), "C" + std::string(38, ' ') + "\n");
  // Without alternation a later switch is 701.
  ctx.change = 0;
  ASSERT_EQ(zor2d::WriteEdmPathFileTo(file.c_str(), ctx, path, 0.25, 0, 2.5), 0);
  EXPECT_NE(zor2d::testing::ReadAll(file).find("  701\n"), std::string::npos);
  // A failed write keeps the earlier file whole.
  {
    // Fails the first write. The 9s would give another header, and the 701 found afterwards shows
    // that the earlier contents are still there.
    plat::fault::Injection inject(plat::fault::Point::file_write, 0);
    EXPECT_EQ(zor2d::WriteEdmPathFileTo(file.c_str(), ctx, path, 9, 9, 9), 5);
  }
  EXPECT_NE(zor2d::testing::ReadAll(file).find("  701\n"), std::string::npos);
  // The directory does not exist, which gives the same code 5 as a failed write.
  EXPECT_EQ(zor2d::WriteEdmPathFileTo(dir.file("none/path.tmp").c_str(), ctx, path, 1, 0, 10), 5);
  // An empty path writes no file.
  BCnt* empty = nullptr;
  AddBCnt(&empty, 0, nullptr, nullptr, 0);
  EXPECT_EQ(zor2d::WriteEdmPathFileTo(dir.file("empty.tmp").c_str(), ctx, empty, 1, 0, 10), 0);
  EXPECT_EQ(zor2d::WriteEdmPathFileTo(dir.file("empty.tmp").c_str(), ctx, nullptr, 1, 0, 10), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("empty.tmp")));
  FreeBCntList(&empty);
  FreeBCntList(&path);
}

}  // namespace
