/*
 * Runs PassModuleCCut on small sets of rectangles and checks the path it builds, its return code
 * and warnings, and that a failed or cancelled run leaves contours and engine tolerances as they
 * were. The fixture fills p_ with settings for a cut with normal leads of length 2, and its hooks
 * gather errors and reports in two globals. Tests of a full run add to contours_, change fields of
 * p_ and then read path_, freeing it before the next run. The report text and the collecting of
 * jump segments are tested by direct calls.
 */
#include <algorithm>
#include <array>
#include <string>

#include "contour/chain_edit.h"
#include "pass_module_c_fixture.h"
#include "passes/pass_module_c_cut.h"

namespace {

// The hook lambdas capture nothing, so they can only write to variables at namespace scope.
std::vector<int> gErrors;
std::vector<std::string> gReports;

// The numbers follow the warning bits in order: bit 1 reads 21616, bit 2 reads 21617, bit 4 reads
// 21618 and bit 8 reads 21619.
const char* WarningTexts(int n) {
  switch (n) {
    case 21616: return "jump set without start";
    case 21617: return "no lead at start point";
    case 21618: return "open contour";
    case 21619: return "no orientation";
    default: return "";
  }
}

// GoogleTest builds a new fixture for each test, so changes to p_ do not carry over. The two
// globals and the hooks do outlive it, which is why SetUp empties the vectors and TearDown takes
// the hooks out again.
class PassCCutTest : public PassCTest {
 protected:
  void SetUp() override {
    PassCTest::SetUp();
    gErrors.clear();
    gReports.clear();
    SetContourErrorHook([](int n) { gErrors.push_back(n); });
    SetPassModuleCReportHook([](int, const char* t) { gReports.push_back(t); });
    ContourHostHooks hooks{};
    hooks.messageText = WarningTexts;
    SetContourHostHooks(&hooks);
    // Flag 2 lets the pass search for a start itself. Without it and without given start points no
    // leads are found.
    p_.cutFlags = 2;
    p_.appRetKinds = kLeadNormal;
    p_.lengthAppNorm = p_.lengthRetNorm = 2;
    p_.minRetreat = 0.5;
    p_.oder = 1;
  }
  void TearDown() override {
    SetContourErrorHook(nullptr);
    SetPassModuleCReportHook(nullptr);
    SetContourHostHooks(nullptr);
    PassCTest::TearDown();
  }
  ModuleCCutParams p_;
};

// An open contour does not fail the run: it returns 0, sets warning bit 4 and still cuts the
// closed square. The square ends at x = 10 and its leads reach 2 further, while the open contour
// begins at x = 20, so a path that stays below 15 has left it alone.
TEST_F(PassCCutTest, AnOpenInputContourIsNotCutAndWarns) {
  AddContour(MakeRect(0, 0, 10, 10, true, 0), &contours_);
  AddContour(MakeContour(MakePolyline({{20, 0}, {30, 0}, {30, 10}}), 0), &contours_);
  ASSERT_EQ(PassModuleCCut(contours_, p_, &path_), 0);
  EXPECT_EQ(GetPassModuleCState().warnings, 4);
  EXPECT_EQ(contours_->next->id, 0);
  ASSERT_NE(path_, nullptr);
  for (const BCntElement* e = path_->first; e; e = e->next) EXPECT_LT(e->x, 15);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0], "open contour");
}

// The first text has 22 characters and the second 12. With the separator and the closing null both
// need 36 bytes, so a buffer of 30 takes the first only.
TEST_F(PassCCutTest, TheWarningReportListsTheMessagesInBitOrder) {
  struct {
    int warnings;
    int size;
    const char* text;
  } cases[] = {
      {1 | 4, 256, "jump set without start\ropen contour"},
      {15, 256, "jump set without start\rno lead at start point\ropen contour\rno orientation"},
      {8 | 2, 256, "no lead at start point\rno orientation"},
      // A text that does not fit is left out whole.
      {1 | 4, 30, "jump set without start"},
  };
  for (auto& c : cases) {
    char buf[256];
    ModuleCWarningText(c.warnings, buf, c.size);
    EXPECT_EQ(std::string(buf), c.text) << c.warnings;
  }
}

// The shortest distance from a path point to the caller's contours.
double NearestInput(const BCnt* list, double x, double y) {
  // An empty list returns this start value, which no contour in these tests comes near.
  double best = 1e10;
  for (const BCnt* c = list; c; c = c->next)
    best = std::min(best, PointContourDistance(x, y, c->first));
  return best;
}

// In modes 4 and 7 the expected distance is 0 although the shift stays 1: the cut then runs on the
// outline itself. No path point, lead points included, may come closer to an outline than the
// expected distance.
TEST_F(PassCCutTest, TheKerfOffsetKeepsTheCutOutsidePartsAndInsideHoles) {
  // A part with a hole; cut from outside with a kerf of 1.
  AddContour(MakeRect(0, 0, 20, 20, true, 0), &contours_);
  AddContour(MakeRect(5, 5, 15, 15, false, 0), &contours_);
  struct {
    int correctMode, clearance;
    double distance;  // of the cut from the part's outline
  } cases[] = {{0, 0, 1.0}, {0, 1, 1.0}, {4, 0, 0.0}, {7, 0, 0.0}};
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.correctMode << " " << c.clearance);
    p_.shift = 1;
    p_.correctMode = c.correctMode;
    p_.clearance = c.clearance;
    ASSERT_EQ(PassModuleCCut(contours_, p_, &path_), 0);
    ASSERT_NE(path_, nullptr);
    int onKerf = 0, inOuter = 0, inHole = 0;
    for (const BCntElement* e = path_->first; e; e = e->next) {
      const double d = NearestInput(contours_, e->x, e->y);
      EXPECT_GE(d, c.distance - 1e-3) << e->x << " " << e->y;
      if (std::fabs(d - c.distance) < 1e-3) {
        ++onKerf;
        const bool inPart = ClassifyPointContour(e->x, e->y, contours_->first) > 0;
        const bool inHoleNow = ClassifyPointContour(e->x, e->y, contours_->next->first) > 0;
        inHole += inHoleNow;
        // A point in the hole also lies inside the outer rectangle, so material means inside the
        // part but not inside the hole.
        inOuter += inPart && !inHoleNow;
      }
    }
    EXPECT_GE(onKerf, 8);
    // At distance 0 the points lie on the outlines, where inside and outside tell nothing.
    if (c.distance > 0) {
      EXPECT_EQ(inOuter, 0);  // never in the material
      EXPECT_GT(inHole, 0);
    }
    PathPointsFree(&path_);
  }
}

TEST_F(PassCCutTest, FailuresAndEscLeaveTheInputAndTolerancesAsTheyWere) {
  AddContour(MakeRect(0, 0, 20, 20, true, 0), &contours_);
  AddContour(MakeRect(5, 5, 15, 15, false, 0), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 0), &contours_);
  p_.shift = 0.5;
  BCnt* before = nullptr;
  ASSERT_EQ(CloneBCntList(contours_, &before), 0);
  double acc0, far0;
  GetEngineTolerances(&acc0, &far0);
  // Compares with the clone taken before the first run, so a change left by an earlier round would
  // show up in later ones too.
  auto same = [&] {
    double acc, far;
    GetEngineTolerances(&acc, &far);
    EXPECT_EQ(acc, acc0);
    EXPECT_EQ(far, far0);
    for (BCnt *a = contours_, *b = before; a && b; a = a->next, b = b->next) {
      EXPECT_EQ(CountElements(a->first), CountElements(b->first));
      for (BCntElement *e = a->first, *f = b->first; e && f; e = e->next, f = f->next) {
        EXPECT_EQ(e->x, f->x);
        EXPECT_EQ(e->y, f->y);
      }
    }
  };
  int failures = 0;
  // Each round lets 37 more allocations through before they start to fail, which moves the failure
  // through the stages of the run. Rounds that succeed are only checked for unchanged input.
  for (long n = 0; n < 4000; n += 37) {
    gErrors.clear();
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    const int st = PassModuleCCut(contours_, p_, &path_);
    plat::fault::stop(plat::fault::Point::allocation);
    if (st) {
      ++failures;
      EXPECT_EQ(st, kPassCFailed);
      EXPECT_EQ(path_, nullptr);
      // Out of memory, or a kerf offset that failed for want of it.
      const bool told = std::find(gErrors.begin(), gErrors.end(), 201) != gErrors.end() ||
                        std::find(gErrors.begin(), gErrors.end(), 811) != gErrors.end();
      EXPECT_TRUE(told);
    }
    PathPointsFree(&path_);
    same();
  }
  EXPECT_GT(failures, 0);
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  // The new hooks replace the fixture's whole set, so the message texts have to be given again.
  hooks.messageText = WarningTexts;
  SetContourHostHooks(&hooks);
  gErrors.clear();
  EXPECT_EQ(PassModuleCCut(contours_, p_, &path_), kPassCCancelled);
  EXPECT_EQ(path_, nullptr);
  EXPECT_EQ(gErrors, std::vector<int>{702});
  same();
  FreeBCntList(&before);
}

}  // namespace

namespace {

// Given segments from (x0, y0) to (x1, y1): the end point in param/paramIn.
BCntElement* Segments(std::vector<std::array<double, 4>> segs) {
  BCntElement* head = nullptr;
  BCntElement* cur = nullptr;
  for (auto& s : segs) {
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The first call turns cur from null into the head of the list, which the caller
    // must free.
    EXPECT_EQ(AddBCntElement(&cur, 0, 0, 0, s[0], s[1], 0, 0, 0, 0, s[2], s[3], 0, 0), 0);
    if (!head) head = cur;
  }
  return head;
}

// The second segment joins the same two parts as the first and the fourth touches no part, so four
// segments leave two jumps. The first jump runs from x = 10, where its segment leaves part one, to
// x = 20, where it enters part two.
TEST_F(PassCCutTest, JumpSegmentsLinkEachPairOfPartsOnce) {
  BCntRegion* regions = nullptr;
  BCntRegion* r = nullptr;
  for (double x : {0.0, 20.0, 40.0}) {
    ASSERT_EQ(AddBCntRegion(&r, 1, MakeRect(x, 0, x + 10, 10, true, 1), nullptr, nullptr, nullptr),
              0);
    if (!regions) regions = r;
  }
  gPassC.regions = regions;
  BCntElement* segs = Segments({{5, 5, 25, 5}, {5, 6, 25, 6}, {25, 5, 45, 5}, {60, 0, 70, 0}});
  ModuleCJump* jumps = nullptr;
  ASSERT_EQ(PassCCollectJumps(segs, &jumps), 0);
  ASSERT_NE(jumps, nullptr);
  ASSERT_NE(jumps->next, nullptr);
  EXPECT_EQ(jumps->next->next, nullptr);
  EXPECT_EQ(jumps->contourA, regions->outer);
  EXPECT_EQ(jumps->contourB, regions->next->outer);
  EXPECT_NEAR(jumps->ax, 10, 1e-9);
  EXPECT_NEAR(jumps->bx, 20, 1e-9);
  EXPECT_EQ(jumps->next->contourA, regions->next->outer);
  FreeModuleCJumps(&jumps);
  FreeBCntElements(&segs);
  // Detached before the regions are freed, so that the shared state keeps no pointer to freed
  // memory.
  gPassC.regions = nullptr;
  FreeBCntRegions(&regions);
}

TEST_F(PassCCutTest, LinkedPartsAreCutInOneRunAndTheOthersAfterThem) {
  for (double x : {0.0, 20.0, 40.0, 70.0})
    AddContour(MakeRect(x, 0, x + 10, 10, true, 0), &contours_);
  BCntElement* segs = Segments({{5, 5, 25, 5}, {25, 5, 45, 5}});
  p_.jumps = 1;
  p_.archSegments = segs;
  // With leads of 1 the lead at the middle part's left edge, x = 20, ends at x = 19 on the
  // segment's line y = 5. That is the point counted below.
  p_.lengthAppNorm = p_.lengthRetNorm = 1;
  ASSERT_EQ(PassModuleCCut(contours_, p_, &path_), 0);
  ASSERT_NE(path_, nullptr);
  const std::vector<int> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), -1), 1);
  // The middle part is entered and left twice: on the way out to the last
  // part and on the way back.
  int atMiddleLeft = 0;
  for (const BCntElement* e = path_->first; e; e = e->next)
    atMiddleLeft += std::fabs(e->x - 19) < 1e-6 && std::fabs(e->y - 5) < 1e-6 && e->id == 0;
  EXPECT_EQ(atMiddleLeft, 2);
  // The linked parts follow one another by cut moves; only the part no
  // link reaches is reached by a rapid move.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), -4), 1);
  for (const BCnt* c = contours_; c; c = c->next) {
    bool reached = false;
    for (const BCntElement* e = path_->first; e && !reached; e = e->next)
      reached = PointContourDistance(e->x, e->y, c->first) < 1e-6;
    EXPECT_TRUE(reached) << c->first->x;
  }
  FreeBCntElements(&segs);
}

// Both parts belong to the jump set, so leaving it out leaves nothing to cut: the run still
// returns 0, but with a null path.
TEST_F(PassCCutTest, AJumpSetWithoutLeadsIsLeftOutWithAWarning) {
  for (double x : {0.0, 20.0}) AddContour(MakeRect(x, 0, x + 10, 10, true, 0), &contours_);
  BCntElement* segs = Segments({{5, 5, 25, 5}});
  p_.jumps = 1;
  p_.archSegments = segs;
  p_.cutFlags = 0;  // no start search and no start points: no leads at all
  ASSERT_EQ(PassModuleCCut(contours_, p_, &path_), 0);
  EXPECT_EQ(path_, nullptr);
  EXPECT_EQ(GetPassModuleCState().warnings & 1, 1);
  FreeBCntElements(&segs);
}

}  // namespace

namespace {

TEST_F(PassCCutTest, OnlyStartPointsOnTheSideThePartsAreCutFromAreUsed) {
  // Cut from outside: the start point inside the part (nearer to it) is
  // dropped, the one outside starts the cut.
  AddContour(MakeRect(0, 0, 20, 20, true, 0), &contours_);
  // Each start point is a segment of zero length. The first lies 1 inside the left edge, the
  // second 5 outside it.
  BCntElement* starts = Segments({{1, 10, 1, 10}, {-5, 10, -5, 10}});
  p_.cutFlags = 4 | 2;
  p_.startPoints = starts;
  p_.handcutting = 20;
  ASSERT_EQ(PassModuleCCut(contours_, p_, &path_), 0);
  ASSERT_NE(path_, nullptr);
  EXPECT_EQ(path_->first->id, -1);
  // A lead of the fixture's length 2 on this edge would begin at x = -2, so -5 shows that the path
  // begins at the given point itself.
  EXPECT_NEAR(path_->first->x, -5, 1e-9);
  EXPECT_NEAR(path_->first->y, 10, 1e-9);
  FreeBCntElements(&starts);
}

}  // namespace

namespace {

// With contbillet set the outer rectangle counts as the sheet and only the inner square is cut.
// That square lies 40 from the sheet's edge, so its leads of 2 cannot be mistaken for a cut along
// the edge.
TEST_F(PassCCutTest, TheBilletIsNotCut) {
  AddContour(MakeRect(0, 0, 100, 100, true, 0), &contours_);
  AddContour(MakeRect(40, 40, 60, 60, true, 0), &contours_);
  for (int billet : {0, 1}) {
    SCOPED_TRACE(billet);
    p_.contbillet = billet;
    ASSERT_EQ(PassModuleCCut(contours_, p_, &path_), 0);
    ASSERT_NE(path_, nullptr);
    bool sheetCut = false;
    for (const BCntElement* e = path_->first; e; e = e->next)
      sheetCut |= PointContourDistance(e->x, e->y, contours_->first) < 1e-6;
    EXPECT_EQ(sheetCut, billet == 0);
    PathPointsFree(&path_);
  }
}

}  // namespace
