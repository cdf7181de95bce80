// Four-axis wire EDM: correspondence of the two contours, the passes, the
// leads and the work file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/host_hooks.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "edm4axis.h"
#include "test_files.h"

namespace {

using zor2d::Edm4Passes;
using zor2d::Edm4Run;
using zor2d::Edm4Values;
using Points = std::vector<std::pair<double, double>>;

// Builds a one-contour list that the caller frees with FreeBCntList. The elements are chained
// through last, and first is taken after the first call, when last points at the start element.
// The third argument is 0 for that start point and 1 for each straight element ending at its
// point.
BCnt* Polygon(const Points& pts, bool close) {
  BCnt* head = nullptr;
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  // The index runs one past the end so that a closed contour repeats its first point as its last
  // element. Rect's 5 points thus become 6 elements, a start and 5 lines; an open polygon stops
  // before the repeat.
  for (size_t i = 0; i <= pts.size(); ++i) {
    if (i == pts.size() && !close) break;
    const auto& p = pts[i % pts.size()];
    AddBCntElement(&last, 0, i ? 1 : 0, 0, p.first, p.second, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!first) first = last;
  }
  AddBCnt(&head, 0, first, last, close ? 1 : 0);
  UpdateBCnt(head);
  return head;
}

// Counter-clockwise rectangle starting at its bottom edge's middle.
BCnt* Rect(double x0, double y0, double x1, double y1) {
  // Starting in the middle of an edge keeps the seam away from a corner. Rect(0, 0, 40, 30) starts
  // at (20, 0) and Rect(5, 5, 35, 25) at (20, 5), the very reference points the tests pass to the
  // pairing.
  const double xm = (x0 + x1) / 2;
  return Polygon({{xm, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, true);
}

// A counter-clockwise circle of two half arcs starting at its bottom.
BCnt* Circle(double cx, double cy, double r) {
  // Two halves are needed because the end of a single full arc would coincide with its start.
  // Circle(20, 15, 10) starts at (20, 5), runs up to (20, 25) and comes back.
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  AddBCntElement(&last, 0, 0, 0, cx, cy - r, 0, 0, 0, 0, 0, 0, 0, 0);
  first = last;
  AddBCntElement(&last, 0, 2, 1, cx, cy + r, 0, cx, cy, r, 0, 0, 0, 0);
  AddBCntElement(&last, 0, 2, 1, cx, cy - r, 0, cx, cy, r, 0, 0, 0, 0);
  BCnt* head = nullptr;
  AddBCnt(&head, 0, first, last, 1);
  UpdateBCnt(head);
  return head;
}

// An open contour: a straight run of 5 up to the counter-clockwise arc
// about (cx, cy) from angle a0 to a1 (degrees), then the arc.
BCnt* LineAndArc(double cx, double cy, double r, double a0, double a1) {
  const double u = a0 * M_PI / 180, w = a1 * M_PI / 180;
  const double x0 = cx + r * std::cos(u), y0 = cy + r * std::sin(u);
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  // The line starts 5 back along the arc's tangent at a0, so it runs smoothly into the arc. With
  // centre (0, 0), r = 10 and a0 = 0 it goes from (10, -5) up to (10, 0).
  AddBCntElement(&last, 0, 0, 0, x0 + 5 * std::sin(u), y0 - 5 * std::cos(u), 0, 0, 0, 0, 0, 0, 0, 0);
  first = last;
  AddBCntElement(&last, 0, 1, 0, x0, y0, 0, 0, 0, 0, 0, 0, 0, 0);
  AddBCntElement(&last, 0, 2, 1, cx + r * std::cos(w), cy + r * std::sin(w), 0, cx, cy, r, 0, 0, 0, 0);
  BCnt* head = nullptr;
  AddBCnt(&head, 0, first, last, 0);
  UpdateBCnt(head);
  return head;
}

// The smallest of the four signed distances to the sides: positive inside, 0 on the border and
// negative outside. A point on an inward offset of 0.125 gives 0.125 on the edges and at the
// corners alike.
double InsideDistance(double x0, double y0, double x1, double y1, double x, double y) {
  return std::fmin(std::fmin(x - x0, x1 - x), std::fmin(y - y0, y1 - y));
}

// A file that cannot be opened gives an empty vector, so callers check the size or a count before
// they rely on a line.
std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Compares whole lines, leading blanks included, so a code has to be given with its padding, as in
// "  750".
int Count(const std::vector<std::string>& lines, const std::string& s) {
  int n = 0;
  for (const auto& l : lines) n += l == s;
  return n;
}

// Holds one run, its values and the two contours. The pairing must come before the generation,
// because it leaves its result in run_, which the generation reads. Contours in a_ and b_ are
// freed by TearDown; other chains, such as a blank or synchronisation lines, belong to the test
// that builds them.
class Edm4AxisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineTolerances(1e-5, 1e-3);
    // Start and end point both lie at (20, 15), the common centre of the two rectangles used in
    // most tests.
    run_.S[0] = run_.E[0] = 20, run_.S[1] = run_.E[1] = 15;
    v_.R = 0.3, v_.LR = 0.3, v_.alfa = 30, v_.exitAngle = 30, v_.z1 = 0, v_.z2 = 20;
    // The test's own name is part of the file name, so two tests never write to the same file.
    file_ = (std::filesystem::temp_directory_path() /
             ("edm4_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".tmp"))
                .string();
  }
  void TearDown() override {
    // Several tests have already freed both lists by now, so this depends on FreeBCntList clearing
    // the head it is given.
    FreeBCntList(&a_), FreeBCntList(&b_);
    std::filesystem::remove(file_);
  }
  // Pairs the contours and then writes the work file, returning the first code that is not 0. The
  // reference points are fixed at the starts of the two rectangles, so tests with other shapes
  // call the two steps themselves.
  int Generate(double d0, int numEq, double en) {
    const double ref1[2] = {20, 0}, ref2[2] = {20, 5};
    if (int r = zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2)) return r;
    return zor2d::Edm4AxisGenerate(run_, a_, b_, nullptr, v_, d0, numEq, en, run_.change, 178, 0, file_.c_str());
  }
  Edm4Run run_;
  Edm4Values v_;
  BCnt* a_ = nullptr;
  BCnt* b_ = nullptr;
  std::string file_;
};

TEST_F(Edm4AxisTest, HeaderHoldsTheLargerHeight) {
  // The larger height is z2 in the first case (10) and z1 in the second (5), so taking either one
  // blindly fails.
  const std::pair<double, double> heights[] = {{0, 10}, {5, -5}};
  for (const auto& [z1, z2] : heights) {
    a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
    v_.z1 = z1, v_.z2 = z2;
    ASSERT_EQ(Generate(0, 0, 0), 0);
    const auto lines = Lines(file_);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "C" + std::string(38, ' '));
    char expect[120];
    // The expected line is compared as text, so field widths and the digits of the exponents count
    // as well as the values.
    std::snprintf(expect, sizeof expect, "%15.7e %15.7e %15.7e %3d %15.7e", 0.25, z1, z2, -1, std::fmax(z1, z2));
    EXPECT_EQ(lines[1], expect);
    // The next turn overwrites both pointers, so the lists have to go first.
    FreeBCntList(&a_), FreeBCntList(&b_);
  }
}

TEST_F(Edm4AxisTest, OffsetPassesFarthestFirstTheMiddleOneReversed) {
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  run_.alternation = 1;
  const double ref1[2] = {20, 0}, ref2[2] = {20, 5};
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), 0);
  Edm4Passes passes;
  ASSERT_EQ(zor2d::Edm4AxisPassesOffset(run_, a_, b_, 2, 0.125, 0.1, 178, 0, &passes), 0);
  ASSERT_EQ(passes.size(), 3u);
  // Each pass lies 0.1 further in than the one after it: 0.125 + 2 * 0.1 = 0.325, then 0.225, and
  // the last at 0.125 itself. The argument 2 counts the passes beyond one, hence three.
  const double expected[3] = {0.325, 0.225, 0.125};
  for (int k = 0; k < 3; ++k) {
    const BCnt* pa = passes[k].a.contour;
    const BCnt* pb = passes[k].b.contour;
    EXPECT_EQ(CountElements(pa->first), CountElements(pb->first)) << "pass " << k;
    for (const BCntElement* e = pa->first; e; e = e->next)
      EXPECT_NEAR(InsideDistance(0, 0, 40, 30, e->x, e->y), expected[k], 1e-6);
    for (const BCntElement* e = pb->first; e; e = e->next)
      EXPECT_NEAR(InsideDistance(5, 5, 35, 25, e->x, e->y), expected[k], 1e-6);
    // Every pair of vertices at the same fraction of its pass.
    const double la = LastElement(pa->first)->cumLength, lb = LastElement(pb->first)->cumLength;
    // cumLength divided by the chain's total gives the fraction travelled. Equal fractions at each
    // vertex pair mean both ends of the wire arrive together although the two contours differ in
    // length.
    for (const BCntElement *e = pa->first, *f = pb->first; e && f; e = e->next, f = f->next)
      EXPECT_NEAR(e->cumLength / la, f->cumLength / lb, 1e-9);
    // The middle pass runs clockwise: its area is negative.
    double area = 0;
    // Shoelace sum, twice the signed area and positive for a counter-clockwise chain. Only the
    // sign matters here, so it is not halved.
    for (const BCntElement* e = pa->first; e->next; e = e->next) area += e->x * e->next->y - e->next->x * e->y;
    EXPECT_EQ(area < 0, k == 1) << "pass " << k;
  }
  // The passes hold chains of their own, apart from a_ and b_, so they are released separately.
  zor2d::FreeEdm4Passes(&passes);
}

TEST_F(Edm4AxisTest, NoWireOffsetPutsThePassesOnTheContours) {
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  const double ref1[2] = {20, 0}, ref2[2] = {20, 5};
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), 0);
  Edm4Passes passes;
  ASSERT_EQ(zor2d::Edm4AxisPassesSame(run_, a_, b_, 1, &passes), 0);
  ASSERT_EQ(passes.size(), 2u);
  // The distance is 0 only on the rectangle's border; a point off it to either side would show up
  // as positive or negative.
  for (const BCntElement* e = passes[0].a.contour->first; e; e = e->next)
    EXPECT_NEAR(InsideDistance(0, 0, 40, 30, e->x, e->y), 0, 1e-9);
  zor2d::FreeEdm4Passes(&passes);
}

TEST_F(Edm4AxisTest, ElementToElementNeedsEqualCounts) {
  const double ref1[2] = {20, 0}, ref2[2] = {20, 5};
  // With param 0 the elements are paired one to one. Two rectangles have 5 lines each and pass; a
  // rectangle against a circle is 5 lines to 2 arcs and is refused for its counts.
  run_.param = 0;
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  EXPECT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), 0);
  FreeBCntList(&b_);
  b_ = Circle(20, 15, 8);
  EXPECT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), zor2d::kEdm4Counts);
  // Closed against open: invalid before anything else.
  FreeBCntList(&b_);
  b_ = Polygon({{5, 5}, {35, 5}}, false);
  EXPECT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), zor2d::kEdm4Invalid);
}

TEST_F(Edm4AxisTest, SynchronisationLinesFarFromAContourAreIgnored) {
  const double ref1[2] = {20, 0}, ref2[2] = {20, 5};
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  BCnt* lines = Polygon({{40, 30}, {35, 25}}, false);  // joins the top right corners
  BCnt* far = Polygon({{0, 15}, {2, 15}}, false);      // 3 from the small rectangle
  // Both lines travel in one list, so a single call has to keep the near one and drop the far one.
  lines->next = far;
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, lines, ref1, ref2), 0);
  // The corner line supplies pair 1, at x = 40 on the first contour and 35 on the second. Had the
  // far line been kept, there would be 3 pairs.
  ASSERT_EQ(run_.pairs.size(), 2u);
  EXPECT_NEAR(run_.pairs[1].x1, 40, 1e-9);
  EXPECT_NEAR(run_.pairs[1].x2, 35, 1e-9);
  // Unlinking leaves the far line as the only one of the second call, and keeps it from being
  // freed twice at the end.
  lines->next = nullptr;
  // A list without one usable line is an error, whereas passing no list at all is accepted.
  EXPECT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, far, ref1, ref2), zor2d::kEdm4NoSync);
  FreeBCntList(&lines), FreeBCntList(&far);
}

TEST_F(Edm4AxisTest, BridgeAndLeadMarkers) {
  struct Case {
    double notDw, LR;
    int stops, switchesOn;
  };
  // The first case has both a bridge and a lead. The other two take away one each, so each marker
  // is seen to depend on its own value alone.
  const Case cases[] = {{2, 0.3, 1, 1}, {0, 0.3, 0, 1}, {2, 0, 1, 0}};
  for (const Case& c : cases) {
    a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
    v_.notDw = c.notDw, v_.LR = c.LR;
    v_.R = c.LR > 0 ? 0.3 : 0;  // no radius: a straight lead of length LR
    ASSERT_EQ(Generate(0, 0, 0), 0);
    const auto lines = Lines(file_);
    EXPECT_EQ(Count(lines, "  750"), c.stops) << "bridge " << c.notDw;
    EXPECT_EQ(Count(lines, "  700"), c.switchesOn) << "lead " << c.LR;
    FreeBCntList(&a_), FreeBCntList(&b_);
  }
}

TEST_F(Edm4AxisTest, ArcModeThreeWritesAlikeArcsAsArcs) {
  // Concentric circles spanning the same angles: arcs (middle points, code
  // -1); straight leads, so that only the contours can make arcs.
  run_.arcMode = 3;
  v_.R = 0;
  a_ = Circle(20, 15, 10), b_ = Circle(20, 15, 8);
  v_.notDw = 0;
  // The lowest points of the two circles, 15 - 10 = 5 and 15 - 8 = 7, where their chains start.
  const double ref1[2] = {20, 5}, ref2[2] = {20, 7};
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), 0);
  ASSERT_EQ(zor2d::Edm4AxisGenerate(run_, a_, b_, nullptr, v_, 0, 0, 0, 0, 178, 0, file_.c_str()), 0);
  const int arcs = Count(Lines(file_), "   -1");
  // Two half arcs on each of the two contours make at least 4 middle points.
  EXPECT_GE(arcs, 4);
  FreeBCntList(&a_), FreeBCntList(&b_);
  // A circle against a rectangle: nothing turns alike, all chords.
  a_ = Circle(20, 15, 10), b_ = Rect(15, 10, 25, 20);
  const double ref3[2] = {20, 10};
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref3), 0);
  ASSERT_EQ(zor2d::Edm4AxisGenerate(run_, a_, b_, nullptr, v_, 0, 0, 0, 0, 178, 0, file_.c_str()), 0);
  const auto lines = Lines(file_);
  EXPECT_EQ(Count(lines, "   -1"), 0);
  EXPECT_GT(lines.size(), 400u) << "the circle's arcs written as chords";
}

// Arcs of the same centre turning through different angles do not move
// alike: chords, as many for both as the finer of the two needs (with the
// chord tolerance 0.01: 35 inside 90 degrees of radius 10, 20 inside 60
// degrees of radius 8). Element to element, so that the arcs go together.
TEST_F(Edm4AxisTest, ArcModeThreeChordsUnequalSpansByTheFinerArc) {
  run_.arcMode = 3, run_.alternation = 1, run_.param = 0;
  run_.S[0] = run_.E[0] = 5, run_.S[1] = run_.E[1] = 2;
  v_.R = 0, v_.notDw = 0;
  const double none[2] = {0, 0};
  struct Case {
    double spanB;
    int middles, chordPoints;
  };
  // Equal spans give one middle point per contour, 2 in all. For 60 degrees the first arc still
  // sets the count: the 35 agrees with steps of acos(1 - 0.01 / 10) = 2.56 degrees, as 90 / 2.56 =
  // 35.1 calls for 36 chords with 35 points between them.
  const Case cases[] = {{90, 2, 0}, {60, 0, 35}};
  for (const Case& c : cases) {
    a_ = LineAndArc(0, 0, 10, 0, 90), b_ = LineAndArc(0, 0, 8, 0, c.spanB);
    ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, none, none), 0);
    ASSERT_EQ(zor2d::Edm4AxisGenerate(run_, a_, b_, nullptr, v_, 0, 0, 0, 1, 178, 0, file_.c_str()), 0);
    const auto lines = Lines(file_);
    EXPECT_EQ(Count(lines, "   -1"), c.middles) << "span " << c.spanB;
    // Cutting points (kind 1) at Z1 strictly inside the first arc.
    int inside = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      if (lines[i] != "    0") continue;
      double x, y, z;
      int kind;
      // The field count is tested first, so the variables are read only once sscanf has filled
      // them. The test on z drops the points at Z2, which is 20.
      if (std::sscanf(lines[i + 1].c_str(), "%lf %lf %lf %d", &x, &y, &z, &kind) != 4 || kind != 1 || z != 0) continue;
      const double angle = std::atan2(y, x) * 180 / M_PI;
      // Radius 10 selects the first contour's arc, since the second has radius 8. The strict
      // limits leave out both arc ends, which would raise 35 to 37.
      if (std::fabs(std::hypot(x, y) - 10) < 1e-6 && angle > 1e-6 && angle < 90 - 1e-6) ++inside;
    }
    EXPECT_EQ(inside, c.chordPoints) << "span " << c.spanB;
    FreeBCntList(&a_), FreeBCntList(&b_);
  }
}

TEST_F(Edm4AxisTest, TangentLeadsStartTheSecondPassFromTheEndPoint) {
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  run_.leadKind = 2, run_.alternation = 1;
  // E is moved 2 away from S at (20, 15), so a lead-in that wrongly left from S would miss the
  // expected distance.
  run_.E[0] = 22, run_.E[1] = 15;
  v_.R = 1, v_.LR = 0.5, v_.notDw = 0;
  ASSERT_EQ(Generate(0, 1, 0), 0);
  // The second pass's lead-in leaves the start circle about E: its second
  // point lies 0.5 from E.
  const auto lines = Lines(file_);
  int switches = 0;
  bool found = false;
  for (size_t i = 0; i + 2 < lines.size() && !found; ++i) {
    if (lines[i] != "  702") continue;
    // Only the first 702 is examined. Its second point stands two lines below, which is why the
    // loop stops two lines before the end.
    if (++switches != 1) continue;
    double x, y;
    ASSERT_EQ(std::sscanf(lines[i + 2].c_str(), "%lf %lf", &x, &y), 2);
    EXPECT_NEAR(std::hypot(x - 22, y - 15), 0.5, 1e-6);
    found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(Edm4AxisTest, EscDuringTheBlankOffsetIsAnInterruptionNotAFailedOffset) {
  // The blank around both rectangles, with the start point inside it.
  const double ref1[2] = {20, 0}, ref2[2] = {20, 5};
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  BCnt* blank = Rect(-10, -10, 50, 40);
  blank->id = 1;
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), 0);
  ASSERT_EQ(zor2d::Edm4AxisGenerate(run_, a_, b_, blank, v_, 0, 0, 0, 0, 178, 0, file_.c_str()), 0)
      << "the blank offsets when nobody presses Esc";
  // The second run gets fresh contours and a new pairing, and the first run's file is removed so
  // that the last check can only see what the interrupted run wrote.
  FreeBCntList(&a_), FreeBCntList(&b_);
  std::filesystem::remove(file_);
  a_ = Rect(0, 0, 40, 30), b_ = Rect(5, 5, 35, 25);
  ASSERT_EQ(zor2d::Edm4AxisSyncPairs(run_, a_, b_, nullptr, ref1, ref2), 0);
  // The first hook answers 1 at once, which stands for Esc being pressed; the other two are left
  // empty.
  ContourHostHooks esc{[] { return 1; }, nullptr, nullptr};
  SetContourHostHooks(&esc);
  const int r = zor2d::Edm4AxisGenerate(run_, a_, b_, blank, v_, 0, 0, 0, 0, 178, 0, file_.c_str());
  // The hooks point at a local object, so they are taken out before it goes out of scope and
  // before another test runs.
  SetContourHostHooks(nullptr);
  FreeBCntList(&blank);
  EXPECT_EQ(r, zor2d::kEdm4Esc);
  EXPECT_EQ(zor2d::Edm4AxisMessage(r), 702);
  EXPECT_EQ(zor2d::Edm4AxisMessage(zor2d::kEdm4NoOffset), 811);
  EXPECT_FALSE(std::filesystem::exists(file_)) << "nothing written after Esc";
}

}  // namespace
