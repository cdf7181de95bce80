// Pass module B (offset pocketing): loop trees, entries, connecting moves,
// statuses, tolerances and a whole pocket with an island.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../src/pass_module_b_state.h"
#include "contour/offset.h"
#include "passes/pass_module_b.h"
#include "passes/path_accumulator.h"
#include "passes/path_tmp_writer.h"
#include "path_test_util.h"
#include "cutting_moves.h"
#include "test_util.h"
#include "platform/fault_injection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class PassModuleBTest : public PassBTest {
 protected:
  // Tool diameter 6, step 4, no allowance.
  void Init(int mode, double entry = 0.0, int sense = 1) {
    PassModuleBInit(1, mode, sense, 6.0, 0.0, 12.0, 0, 4.0, 0, 0, 0, 0, 0.0, entry);
  }
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const BCntElement* e = path_->first; e; e = e->next) v.push_back(e->id);
    return v;
  }
};

// A pocket 0..20 x 0..10 cleared by one loop at distance 3.
TEST_F(PassModuleBTest, PlainEntryOnASingleLoop) {
  clearance_ = MakeRect(0, 0, 20, 10, true);
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  Init(0);
  ASSERT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
  // The loop may get a vertex at a quarter position where the entry fits.
  std::vector<int> codes = Codes();
  ASSERT_GE(codes.size(), 8u);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 3), (std::vector<int>{-1, -2, 0}));
  for (size_t i = 3; i < codes.size(); ++i) EXPECT_EQ(codes[i], 0);
  const BCntElement* rapid = path_->first;
  const BCntElement* entry = rapid->next->next;
  const BCntElement* start = entry->next;
  EXPECT_EQ(entry->x, rapid->x);
  EXPECT_EQ(entry->y, rapid->y);
  // The plunge lies 0.1 inside the loop beside the start vertex.
  EXPECT_NEAR(std::hypot(entry->x - start->x, entry->y - start->y), 0.1, 1e-4);
  EXPECT_TRUE(PointInContour(entry->x, entry->y, loops_->first));
  // The loop once around, back at the start vertex.
  EXPECT_EQ(path_->last->x, start->x);
  EXPECT_EQ(path_->last->y, start->y);
  double length = 0;
  for (const BCntElement* e = start->next; e; e = e->next)
    length += std::hypot(e->x - e->prev->x, e->y - e->prev->y);
  EXPECT_NEAR(length, 36, 1e-9);
}

TEST_F(PassModuleBTest, EntryKinds) {
  struct Case {
    const char* name;
    int mode;
    double entry;
    std::vector<int> head;
  } cases[] = {
      {"ramp", 1, 2.0, {-1, -5, -5, 0, 0}},
      {"arc", 16, 2.0, {-1, kPathArcCode, 0, 0}},
      {"arc wins over ramp", 17, 2.0, {-1, kPathArcCode, 0, 0}},
      {"small entry size gives a plunge", 16, 0.0, {-1, -2, 0, 0}},
  };
  clearance_ = MakeRect(0, 0, 20, 10, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreeBCntList(&loops_);
    loops_ = MakeRect(3, 3, 17, 7, true, 1);
    Init(c.mode, c.entry);
    ASSERT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
    std::vector<int> codes = Codes();
    ASSERT_GE(codes.size(), c.head.size());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + c.head.size()), c.head);
    const BCntElement* first = path_->first;
    if (c.mode & 16 && c.entry > 0) {
      // P1, the arc about the midpoint of P1 and P2, then P2.
      const BCntElement* arc = first->next;
      const BCntElement* p2 = arc->next;
      EXPECT_NEAR(arc->cx, (first->x + p2->x) / 2, 1e-9);
      EXPECT_NEAR(arc->cy, (first->y + p2->y) / 2, 1e-9);
      EXPECT_NEAR(arc->radius, std::hypot(first->x - arc->cx, first->y - arc->cy), 1e-9);
      EXPECT_NEAR(2 * arc->radius, 2.0, 1e-6);
    }
    if (c.mode == 1) {
      const BCntElement* r1 = first->next;
      const BCntElement* r2 = r1->next;
      EXPECT_EQ(r1->x, first->x);
      EXPECT_NEAR(std::hypot(r2->x - r1->x, r2->y - r1->y), 2.0, 1e-9);
    }
    PathPointsFree(&path_);
  }
}

// A clearance turned round before it is prepared keeps its arc: the turn
// moves the arc's kind with it to the element that now ends the arc, and
// preparing drops the arc of any element not marked as one.
TEST_F(PassModuleBTest, TurnedClearanceKeepsItsArc) {
  clearance_ =
      MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(0, 10), L(0, 0)}));
  ReverseElements(&clearance_->first);
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  Init(0);
  gPassB.work = gPassB.given;
  ASSERT_EQ(PassBPrepare(clearance_, loops_), 0);
  ASSERT_NE(gPassB.clearanceCopies, nullptr);
  int arcs = 0;
  for (const BCntElement* e = gPassB.clearanceCopies->chain; e; e = e->next) {
    if (e->arcDir == 0) continue;
    ++arcs;
    EXPECT_EQ(e->x, 20.0);
    EXPECT_EQ(e->y, 0.0);
    EXPECT_EQ(e->arcDir, -1);
  }
  EXPECT_EQ(arcs, 1);
  PassBFreeLoops();
}

TEST_F(PassModuleBTest, ThreeConcentricLoopsMakeTwoRoots) {
  clearance_ = MakeRect(-10, -10, 10, 10, true);
  loops_ = MakeRect(-8, -8, 8, 8, true, 1);
  Append(&loops_, MakeRect(-5, -5, 5, 5, false, 1));
  Append(&loops_, MakeRect(-2, -2, 2, 2, true, 1));
  Init(0);
  gPassB.work = gPassB.given;
  ASSERT_EQ(PassBPrepare(clearance_, loops_), 0);
  ASSERT_EQ(PassBNestFirstGroup(), 0);
  PassBLoop* first = gPassB.roots;
  ASSERT_NE(first, nullptr);
  PassBLoop* second = first->nextSibling;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->nextSibling, nullptr);
  EXPECT_NEAR(first->chain->x * first->chain->x, 4, 1e-9);  // the innermost first
  EXPECT_EQ(first->firstChild, nullptr);
  EXPECT_NEAR(std::fabs(second->chain->x), 8, 1e-9);       // then the outermost
  PassBLoop* island = second->firstChild;
  ASSERT_NE(island, nullptr);
  EXPECT_NEAR(std::fabs(island->chain->x), 5, 1e-9);
  EXPECT_EQ(island->island, 1);
  EXPECT_EQ(island->parent, second);
  EXPECT_EQ(island->nextSibling, nullptr);
  PassBFreeLoops();
}

TEST_F(PassModuleBTest, Statuses) {
  Init(0);
  // No clearance contour.
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  EXPECT_EQ(PassModuleBRun(nullptr, loops_, &path_), kPassBNothing);
  EXPECT_EQ(path_, nullptr);
  // No loop with two elements.
  clearance_ = MakeRect(0, 0, 40, 10, true);
  EXPECT_EQ(PassModuleBRun(clearance_, nullptr, &path_), kPassBNothing);
  // Two roots and a loop of group 2 outside both.
  FreeBCntList(&loops_);
  loops_ = MakeRect(3, 3, 7, 7, true, 1);
  Append(&loops_, MakeRect(13, 3, 17, 7, true, 1));
  Append(&loops_, MakeRect(30, 4, 32, 6, true, 2));
  EXPECT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBOutsideRoots);
  EXPECT_EQ(path_, nullptr);
  // With a single root the same loop simply becomes its child.
  FreeBCntList(&loops_);
  loops_ = MakeRect(3, 3, 37, 7, true, 1);
  Append(&loops_, MakeRect(30, 4, 32, 6, true, 2));
  EXPECT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
}

TEST_F(PassModuleBTest, ConnectingMovesTooCloseBecomeLinks) {
  clearance_ = MakeRect(0, 0, 20, 10, true);
  Init(0);  // R = 3: the limit is 2.9999
  gPassB.clearance = clearance_;
  ASSERT_EQ(PathPointsBegin(&path_), 0);
  PathAddXY(5, 5, 1);
  ASSERT_EQ(PassBMoveTo(5, 3.00005), 0);  // 3.00005 from the wall: clear
  ASSERT_EQ(PassBMoveTo(8, 2.9998), 0);   // 2.9998: too close
  ASSERT_EQ(PassBMoveTo(8, 5), 0);       // from there: still too close
  ASSERT_EQ(PassBMoveTo(10, 5), 0);
  EXPECT_EQ(Codes(), (std::vector<int>{0, 0, -4, -4, 0}));
  EXPECT_EQ(path_->first->next->next->kind, 2);
  gPassB.clearance = nullptr;
}

TEST_F(PassModuleBTest, TolerancesAreRestoredOnEveryWayOut) {
  clearance_ = MakeRect(0, 0, 20, 10, true);
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  SetEngineTolerances(2e-6, 3e-5);
  double acc0, far0;
  GetEngineTolerances(&acc0, &far0);
  auto check = [&](int want, BCnt* clearance, BCnt* loops) {
    EXPECT_EQ(PassModuleBRun(clearance, loops, &path_), want);
    double acc, far;
    GetEngineTolerances(&acc, &far);
    EXPECT_EQ(acc, acc0);
    EXPECT_EQ(far, far0);
    EXPECT_EQ(ProgressTop(), -1);
    PathPointsFree(&path_);
  };
  Init(0);
  check(kPassBDone, clearance_, loops_);
  check(kPassBNothing, nullptr, loops_);
  plat::fault::fail_after(plat::fault::Point::allocation, 3, plat::fault::Repeat::always);
  check(kPassBOutOfMemory, clearance_, loops_);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  check(kPassBCancelled, clearance_, loops_);
  SetContourHostHooks(nullptr);
}

// ---- a whole pocket ----

TEST_F(PassModuleBTest, RectangleWithARoundIslandIsClearedAndTheIslandKept) {
  const double R = 3, step = 4, icx = 50, icy = 25, ir = 8;
  BCnt* source = MakeRect(0, 0, 100, 50, true);
  Append(&source, MakeCircle(icx, icy, ir, -1));
  ASSERT_EQ(CloneBCntList(source, &clearance_), 0);
  ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 20, R, step, kPi - 0.001, 0.0, &source, &loops_),
            kOffsetDone);
  FreeBCntList(&source);
  ASSERT_GE(CountContours(loops_), 6);
  PassModuleBInit(1, 0, 1, 2 * R, 0.0, 4 * R, 0, step, 0, 0, 0, 0, 0.0, 0.0);
  ASSERT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
  ASSERT_NE(path_, nullptr);
  std::vector<int> codes = Codes();
  EXPECT_EQ(codes[0], -1);
  for (size_t i = 1; i < codes.size(); ++i) EXPECT_NE(codes[i], -1);

  const std::vector<Seg> cuts = CuttingPieces(path_);
  // No cut comes closer than R to the island or to the pocket's wall.
  for (const Seg& s : cuts) {
    for (int i = 0; i <= (s.chord ? 0 : 4); ++i) {
      const double x = s.x1 + (s.x2 - s.x1) * i / 4, y = s.y1 + (s.y2 - s.y1) * i / 4;
      ASSERT_GE(std::hypot(x - icx, y - icy), ir + R - 1e-3) << x << " " << y;
      ASSERT_GE(std::fmin(std::fmin(x, 100 - x), std::fmin(y, 50 - y)), R - 1e-3)
          << x << " " << y;
    }
  }
  // Every point of the pocket that the tool can reach lies within R of a cut
  // (the rectangle's corners keep the tool's radius).
  int uncovered = 0, checked = 0;
  for (double x = 0.5; x < 100; x += 1.0)
    for (double y = 0.5; y < 50; y += 1.0) {
      if (std::hypot(x - icx, y - icy) <= ir) continue;
      const bool cornerX = x < R || x > 100 - R, cornerY = y < R || y > 50 - R;
      if (cornerX && cornerY) continue;
      ++checked;
      if (!WithinReach(x, y, cuts, R)) {
        ++uncovered;
        ADD_FAILURE() << "uncovered " << x << " " << y;
        if (uncovered > 10) return;
      }
    }
  EXPECT_GT(checked, 4000);
  // And the path is written as "path.tmp".
  char dir[] = "/tmp/zor_pocketXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/path.tmp";
  EXPECT_EQ(WritePathFile(file.c_str(), path_, 0, 0, 0, 0, 0, 0, 0), 0);
  std::remove(file.c_str());
  rmdir(dir);
}

}  // namespace

namespace {

// A start point whose approach would cut through the pocket's wall is not
// taken: the tree is entered where a plain entry fits, and no cut comes
// closer to the wall than the tool radius.
TEST_F(PassModuleBTest, RefusedStartEntryIsNeverCut) {
  clearance_ = MakeRect(0, 0, 20, 10, true);
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  PassModuleBInit(1, 4, 1, 6.0, 0.0, 12.0, 0, 4.0, -10, 5, -10, 5, 0.0, 0.0);
  ASSERT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
  const BCntElement* first = path_->first;
  EXPECT_EQ(first->id, -1);
  EXPECT_GT(first->x, 0.0);  // not the start point outside the pocket
  for (const BCntElement* e = first->next; e; e = e->next) {
    if (e->id != 0) continue;
    double d = 1e10;
    SegmentContoursDistance(e->prev->x, e->prev->y, e->x, e->y, 0, clearance_, &d);
    EXPECT_GE(d, 3.0 - 1e-4) << e->x << " " << e->y;
  }
  // A start point inside the loop is entered from there.
  FreeBCntList(&loops_);
  PathPointsFree(&path_);
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  PassModuleBInit(1, 4, 1, 6.0, 0.0, 12.0, 0, 4.0, 10, 5, 10, 5, 0.0, 0.0);
  ASSERT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
  EXPECT_EQ(path_->first->x, 10);
  EXPECT_EQ(path_->first->y, 5);
}

// A tree that cannot take the entry asked for takes the next smaller one; a
// tree that admits no entry is skipped, never reported as done.
TEST_F(PassModuleBTest, ATreeWithoutAnEntryFallsBackOrIsSkipped) {
  struct Case {
    int mode;
    double entry;
    int status;
    int firstEntryCode;  // 0: no move at all
  } cases[] = {
      {16, 8.0, kPassBDone, -5},                   // no arc of 8 in a loop 4 wide: a ramp
      {16, 16.0, kPassBDone, -2},                  // nor a ramp of 16: a plunge
      {16 | kPassBNoPlunge, 8.0, kPassBDone, -5},  // the ramp needs no plunge
      {16 | kPassBNoPlunge, 16.0, kPassBTreesSkipped, 0},
  };
  clearance_ = MakeRect(0, 0, 20, 10, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + c.entry);
    FreeBCntList(&loops_);
    PathPointsFree(&path_);
    loops_ = MakeRect(3, 3, 17, 7, true, 1);
    Init(c.mode, c.entry);
    EXPECT_EQ(PassModuleBRun(clearance_, loops_, &path_), c.status);
    ASSERT_NE(path_, nullptr);
    if (!c.firstEntryCode) {
      EXPECT_EQ(path_->first, nullptr);
      EXPECT_EQ(PassModuleBSkippedCount(), 1);
      continue;
    }
    EXPECT_EQ(PassModuleBSkippedCount(), 0);
    ASSERT_NE(path_->first, nullptr);
    ASSERT_NE(path_->first->next, nullptr);
    EXPECT_EQ(path_->first->next->id, c.firstEntryCode);
  }
}

// With the path point filter on, the finished passes are replaced by their
// offsets and the run still succeeds.
TEST_F(PassModuleBTest, PathPointFilterRewritesThePasses) {
  clearance_ = MakeRect(0, 0, 20, 10, true);
  loops_ = MakeRect(3, 3, 17, 7, true, 1);
  Init(0);
  SetPathPointFilter(1, 0.5);
  EXPECT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
  SetPathPointFilter(0, 0.0);
  ASSERT_NE(path_, nullptr);
  int rewritten = 0;
  for (const BCntElement* e = path_->first; e; e = e->next)
    if (e->id == 1) ++rewritten;
  EXPECT_GT(rewritten, 3);
}

}  // namespace

namespace {

// Loops of later groups get spikes into their convex corners, out towards
// the material that the wider step leaves there.
TEST_F(PassModuleBTest, CornerSpikesPointIntoTheCorners) {
  loops_ = MakeRect(-50, -50, 50, 50, true, 1);
  Append(&loops_, MakeRect(0, 0, 20, 10, true, 2));
  clearance_ = MakeRect(-60, -60, 60, 60, true);
  PassModuleBInit(1, 0, 1, 6.0, 0.0, 12.0, 0, 8.0, 0, 0, 0, 0, 0.0, 0.0);
  gPassB.work = gPassB.given;
  ASSERT_EQ(PassBPrepare(clearance_, loops_), 0);
  ASSERT_EQ(PassBCornerSpikes(), 0);
  const PassBLoop* outer = gPassB.groups->firstChild;
  EXPECT_EQ(CountElements(outer->chain), 5);  // the first group gets none
  const PassBLoop* inner = gPassB.groups->nextInGroup->firstChild;
  const double h = std::fmin(5.0 / std::sin(kPi / 4) - 3.0, 8.0);
  std::vector<Pt> tips;
  for (const BCntElement* e = inner->chain; e; e = e->next)
    if (e->x < -1e-9 || e->x > 20 + 1e-9 || e->y < -1e-9 || e->y > 10 + 1e-9)
      tips.push_back({e->x, e->y});
  ASSERT_EQ(tips.size(), 4u);
  const double d = h / std::sqrt(2.0);
  for (Pt want : std::vector<Pt>{{20 + d, -d}, {20 + d, 10 + d}, {-d, 10 + d}, {-d, -d}}) {
    bool found = false;
    // The rule turns by 3.14159, not by pi: the tips sit 1e-5 off the diagonal.
    for (Pt t : tips)
      found = found || (std::fabs(t.x - want.x) < 1e-4 && std::fabs(t.y - want.y) < 1e-4);
    EXPECT_TRUE(found) << want.x << " " << want.y;
  }
  PassBFreeLoops();
}

}  // namespace

namespace {

// Several pockets with every entry kind and both senses: the run succeeds,
// cuts at least the length of all its loops and keeps every cut clear.
TEST_F(PassModuleBTest, PocketsWithEveryEntryAndSense) {
  struct Pocket {
    const char* name;
    std::vector<Pt> outline;
    std::vector<Pt> islands;  // circle centres, radius 4
  } pockets[] = {
      {"L shape", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}}, {}},
      {"two islands", {{0, 0}, {80, 0}, {80, 40}, {0, 40}}, {{20, 20}, {60, 20}}},
      {"slot with an island", {{0, 0}, {60, 0}, {60, 16}, {0, 16}}, {{30, 8}}},
  };
  for (const Pocket& p : pockets) {
    for (int mode : {0, 1, 16}) {
      for (int sense : {1, -1}) {
        SCOPED_TRACE(std::string(p.name) + " mode " + std::to_string(mode) + " sense " +
                     std::to_string(sense));
        BCnt* source = MakeContour(MakePolyline([&] {
          std::vector<Pt> v = p.outline;
          v.push_back(v[0]);
          return v;
        }()));
        for (Pt c : p.islands) Append(&source, MakeCircle(c.x, c.y, 4, -1));
        ASSERT_EQ(CloneBCntList(source, &clearance_), 0);
        ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 20, 3, 4, kPi - 0.001, 0.0, &source, &loops_),
                  kOffsetDone);
        FreeBCntList(&source);
        double loopLength = 0;
        for (const BCnt* c = loops_; c; c = c->next) loopLength += c->last->cumLength;
        PassModuleBInit(1, mode, sense, 6.0, 0.0, 12.0, 0, 4.0, 0, 0, 0, 0, 0.0, 2.0);
        ASSERT_EQ(PassModuleBRun(clearance_, loops_, &path_), kPassBDone);
        double cut = 0;
        for (const Seg& s : CuttingPieces(path_)) {
          cut += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
          double d = 1e10;
          SegmentContoursDistance(s.x1, s.y1, s.x1, s.y1, 0, clearance_, &d);
          ASSERT_GE(d, 3.0 - 1e-3) << s.x1 << " " << s.y1;
        }
        EXPECT_GE(cut, 0.99 * loopLength);
        PathPointsFree(&path_);
        FreeBCntList(&clearance_);
        FreeBCntList(&loops_);
      }
    }
  }
}

}  // namespace

namespace {

// Out of memory at any allocation of a run: no path and no record left
// behind.
TEST_F(PassModuleBTest, OutOfMemoryAnywhereFreesEverything) {
  BCnt* source = MakeRect(0, 0, 40, 20, true);
  Append(&source, MakeCircle(20, 10, 3, -1));
  ASSERT_EQ(CloneBCntList(source, &clearance_), 0);
  ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 20, 3, 4, kPi - 0.001, 0.0, &source, &loops_),
            kOffsetDone);
  FreeBCntList(&source);
  Init(16, 2.0);
  const long live = ContourLiveBlocks();
  int done = 0;
  for (long n = 0; n < 4000 && !done; n += 7) {
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int st = PassModuleBRun(clearance_, loops_, &path_);
    plat::fault::stop(plat::fault::Point::allocation);
    if (st != kPassBDone) {
      EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
    }
    // The containment test has no out-of-memory answer (it says "outside"),
    // so a run may also end with 5 or 6 here; it never leaves a path behind.
    if (st == kPassBDone) {
      ASSERT_NE(path_, nullptr);
      done = n > 1000;
      PathPointsFree(&path_);
    } else {
      EXPECT_NE(st, kPassBCancelled) << n;
      EXPECT_EQ(path_, nullptr) << n;
    }
    ASSERT_EQ(ContourLiveBlocks(), live) << n;
  }
  EXPECT_EQ(done, 1);
}

}  // namespace
