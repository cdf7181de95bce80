// The values the pocketing and cutting commands derive from their
// dialogs, and the joining of the regions' paths.
#include <gtest/gtest.h>

#include "contour/records.h"
#include "contour/regions.h"
#include "lib2d/machining/centre_milling.h"
#include "lib2d/machining/cutting_command.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/pocket_command.h"

namespace {

using namespace zor2d;

TEST(PocketValues, PlungeCodeGivesEntryKindAndSize) {
  struct Case {
    int cutting, kind;
    double size;
  };
  // Codes 0 to 3 give a size of 10, equal to the sixth argument; codes 4 and 5 give 3, twice the
  // third argument of 1.5.
  const Case cases[] = {{0, 2, 10}, {1, 6, 10}, {2, 3, 10}, {3, 7, 10}, {4, 18, 3}, {5, 22, 3}};
  for (const Case& c : cases) {
    const PocketDerived d = DerivePocketValues(1, c.cutting, 1.5, 0.0, 0.5, 10.0, 0.0);
    EXPECT_EQ(d.entryKind, c.kind) << c.cutting;
    EXPECT_DOUBLE_EQ(d.entrySize, c.size) << c.cutting;
  }
}

TEST(PocketValues, MillingDirectionRadiusAndStep) {
  const int dirs[3] = {-1, 1, 0};
  for (int mill = 0; mill < 3; ++mill) EXPECT_EQ(DerivePocketValues(mill, 0, 1, 0, 0.5, 10, 0).direction, dirs[mill]);
  const PocketDerived d = DerivePocketValues(1, 0, 1, 0.25, 0.5, 10, 2);
  // Half of the diameter 10 plus the allowance 0.25.
  EXPECT_DOUBLE_EQ(d.effectiveRadius, 5.25);
  EXPECT_DOUBLE_EQ(d.step, 3.0);
}

TEST(PocketValues, PassCountFallsBackTo200ForTinySteps) {
  // 120 / 5 + 1 = 25 passes. A step of 0.02 is still counted, 120 / 0.02 + 1 = 6001, while 0.019
  // falls back to 200. The 200 is therefore a substitute for tiny steps and not an upper limit on
  // the count.
  EXPECT_EQ(PocketPassCount(200, 120, 5), 25);
  EXPECT_EQ(PocketPassCount(200, 120, 0.019), 200);
  EXPECT_EQ(PocketPassCount(200, 120, 0.02), 6001);
}

TEST(PocketValues, ZigzagFlagsAndDirection) {
  PocketShadingParams p;  // Hatching 1, Transfer 1, Plan 1, Mill 1, Order 0
  EXPECT_EQ(ZigzagPocketFlags(p), 1 + 4 + 16 + 32);
  p.Hatching = 0, p.Transfer = 0, p.Plan = 0, p.Mill = 0, p.Order = 1;
  // Here 2 and 8 stand in place of the 1 and 4 above, and nothing takes the place of 16 and 32.
  EXPECT_EQ(ZigzagPocketFlags(p), 2 + 8);
  EXPECT_EQ(ZigzagPocketDirection(p), -1);
  p.Mill = 2;
  EXPECT_EQ(ZigzagPocketDirection(p), 0);
  // Mill 1 alone would not give 0 in the milling direction table above; Order 2 overrides it.
  p.Mill = 1, p.Order = 2;
  EXPECT_EQ(ZigzagPocketDirection(p), 0);
}

// A path of one move at x; its region run result given by the table.
BCnt* one_move_path(double x) {
  BCnt* head = nullptr;
  BCntElement* e = nullptr;
  AddBCntElement(&e, 0, 1, 0, x, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The path has a single element, so e is both its first and its last.
  AddBCnt(&head, 0, e, e, 0);
  return head;
}

BCntRegion* regions_of(int n) {
  BCntRegion* list = nullptr;
  BCntRegion* cursor = nullptr;
  for (int i = 0; i < n; ++i) {
    BCnt* outer = nullptr;
    BCntElement* e = nullptr;
    AddBCntElement(&e, 0, 0, 0, i, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    AddBCnt(&outer, i, e, e, 0);
    AddBCntRegion(&cursor, 1, outer, nullptr, nullptr, nullptr);
    // The cursor moves on to the newest region, so the head is kept from the first round. With n =
    // 0 the list stays null.
    if (!list) list = cursor;
  }
  return list;
}

// Runs the joining with a scripted result for each region. There are as many regions as results,
// so results[k] stays in range while the callback runs at most once per region. The regions are
// freed here; the joined path is left to the caller.
int join(std::vector<int> results, BCnt** joined) {
  BCntRegion* regions = regions_of(static_cast<int>(results.size()));
  size_t k = 0;
  const int r = JoinRegionPaths(
      &regions,
      [&](BCnt**, BCnt** path) {
        const int result = results[k];
        // The region's index becomes the x of its path, which lets a test tell whose move it finds
        // in the joined path.
        if (result == kPocketPath) *path = one_move_path(static_cast<double>(k));
        ++k;
        return result;
      },
      joined);
  FreeBCntRegions(&regions);
  return r;
}

TEST(PocketRegions, TwoMachinedRegionsJoinWithAJointMove) {
  BCnt* joined = nullptr;
  ASSERT_EQ(join({kPocketPath, kPocketPath}, &joined), kPocketPath);
  ASSERT_TRUE(joined && joined->first && joined->first->next);
  EXPECT_EQ(joined->first->id, 0);
  // Two paths of one move each give two elements, not three: the second path's own move at x = 1
  // carries the joint code -3, and no extra element is put between them.
  EXPECT_EQ(joined->first->next->id, -3);
  EXPECT_EQ(joined->first->next->x, 1.0);
  EXPECT_EQ(joined->first->next->next, nullptr);
  FreeBCntList(&joined);
}

TEST(PocketRegions, EmptyAgainstFailedDecidesTheResult) {
  struct Case {
    std::vector<int> runs;
    int result;
  };
  // The first two scripts both end in a failure, yet one empty against one failed gives failed and
  // two against one gives empty, so the last result does not decide. Esc wins over an earlier
  // failure, and a path over an earlier empty region.
  const Case cases[] = {{{kPocketEmpty, kPocketFailed}, kPocketFailed},
                        {{kPocketEmpty, kPocketEmpty, kPocketFailed}, kPocketEmpty},
                        {{kPocketFailed, kPocketEsc}, kPocketEsc},
                        {{kPocketEmpty, kPocketPath}, kPocketPath}};
  for (const Case& c : cases) {
    BCnt* joined = nullptr;
    EXPECT_EQ(join(c.runs, &joined), c.result);
    if (c.result == kPocketPath) { EXPECT_EQ(joined->first->id, 0); }  // the first path keeps its code
    FreeBCntList(&joined);
  }
}

TEST(CuttingValues, EntrySetFromAutoHandAndPoints) {
  struct Case {
    int autohand, usepoint, set;
  };
  // Autohand 0, 1 and 2 give 2, 4 and 6. Usepoint raises 4 to 8 and 6 to 10, but with autohand 0
  // it changes nothing and the set stays 2.
  const Case cases[] = {{0, 0, 2}, {1, 0, 4}, {2, 0, 6}, {1, 1, 8}, {2, 1, 10}, {0, 1, 2}};
  for (const Case& c : cases) {
    CuttingParams p;
    p.cutting.cutautohand = c.autohand;
    p.cutting.usepoint = c.usepoint;
    EXPECT_EQ(DeriveCuttingSetup(p).cut.cutFlags, c.set) << c.autohand << " " << c.usepoint;
  }
  CuttingParams p;
  // Cutvertslop 1 adds 1 to the set and asks for the start lines; 2, tried further down, adds 16
  // and asks nothing. Autohand 1 contributes the 4 in both sums.
  p.cutting.cutvertslop = 1, p.cutting.cutautohand = 1;
  EXPECT_TRUE(DeriveCuttingSetup(p).askStartLines);
  EXPECT_EQ(DeriveCuttingSetup(p).cut.cutFlags, 1 + 4);
  EXPECT_DOUBLE_EQ(DeriveCuttingSetup(p).cut.minlength, 0.5);
  p.cutting.cutvertslop = 2;
  EXPECT_FALSE(DeriveCuttingSetup(p).askStartLines);
  EXPECT_EQ(DeriveCuttingSetup(p).cut.cutFlags, 16 + 4);
}

TEST(CuttingValues, ApproachSetAndCorrection) {
  CuttingParams p;
  p.app_ret = {0, 0, 0, 0, 0};
  EXPECT_EQ(DeriveCuttingSetup(p).cut.appRetKinds, 0);  // the command shows 815
  p.app_ret.tangent = 1;
  CuttingSetup s = DeriveCuttingSetup(p);
  EXPECT_EQ(s.cut.appRetKinds, 4);
  EXPECT_DOUBLE_EQ(s.cut.lengthAppTang, 0.5);
  EXPECT_DOUBLE_EQ(s.cut.lengthAppNorm, 0.0);  // switched off: passed as 0
  EXPECT_DOUBLE_EQ(s.cut.minRetreat, 0.01);
  // With the fourth switch on instead of tangent, the least retreat drops from 0.01 to 0.
  p.app_ret = {0, 0, 0, 1, 0};
  EXPECT_DOUBLE_EQ(DeriveCuttingSetup(p).cut.minRetreat, 0.0);

  struct Case {
    int yes_no, no_equidistant, norm_tang, code;
  };
  // Yes_no 0 gives 1, or 2 with norm_tang, and yes_no 1 gives 0. No_equidistant adds 4 to either:
  // 1 becomes 5 and 0 becomes 4.
  const Case cases[] = {{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 1, 0, 5}, {1, 0, 0, 0}, {1, 1, 0, 4}};
  for (const Case& c : cases) {
    CuttingParams q;
    q.correct.yes_no = c.yes_no, q.correct.no_equidistant = c.no_equidistant, q.correct.norm_tang = c.norm_tang;
    const CuttingSetup t = DeriveCuttingSetup(q);
    EXPECT_EQ(t.cut.correctMode, c.code);
    EXPECT_DOUBLE_EQ(t.cut.length_on, c.yes_no ? 0.0 : 0.5);
  }
  CuttingParams k;
  k.correct.shift = 2.5;
  k.pathtracing.detail = 1;
  k.pathtracing.fromin = 1;
  // The shift counts as a radius, so 2.5 gives a cutter diameter of 5.
  EXPECT_DOUBLE_EQ(DeriveCuttingSetup(k).diameter, 5.0);
  EXPECT_EQ(DeriveCuttingSetup(k).cut.nestMode, 2);
  EXPECT_EQ(DeriveCuttingSetup(k).cut.fromOutside, 0);
}

TEST(ContourMillingValues, StartPickNearerThanHalfTheCutterIsPushedOff) {
  struct Case {
    double sx, sy, wantX, wantY;
  };
  // The contour point (10, 0), normal (0, 1); D 10, approach 2, allowance 0.5.
  const Case cases[] = {{10, 3, 10, 7.5}, {10, 0, 10, 7.5}, {10, -1, 10, -7.5}, {10, 6, 10, 6}, {13, 4, 13, 4}};
  // A pushed start lands at 10 / 2 + 2 + 0.5 = 7.5 along the normal. (10, -1) stays on its own
  // side and goes to -7.5, while (10, 0), on the contour itself, goes to the positive side. (10,
  // 6) is left alone although it is nearer than 7.5, as the limit is 5. (13, 4) is exactly 5 from
  // the point, the root of 9 + 16, and is not moved either: the straight distance counts, not the
  // 4 along the normal.
  for (const Case& c : cases) {
    double x = c.sx, y = c.sy;
    PushStartOffContour(10, 0, 0, 1, 10, 2, 0.5, &x, &y);
    EXPECT_NEAR(x, c.wantX, 1e-12) << c.sx << " " << c.sy;
    EXPECT_NEAR(y, c.wantY, 1e-12) << c.sx << " " << c.sy;
  }
}

TEST(ContourMillingValues, CheckCorrectionNeedsBothLeads) {
  // All three arguments have to be set; clearing the first one gives 0 even with both others on.
  EXPECT_EQ(CentreCheckCorrection(1, 1, 1), 1);
  EXPECT_EQ(CentreCheckCorrection(0, 1, 1), 0);
  EXPECT_EQ(CentreCheckCorrection(1, 0, 1), 0);
  EXPECT_EQ(CentreCheckCorrection(1, 1, 0), 0);
}

// A closed square about (cx, cy) of half-size h.
BCnt* square(double cx, double cy, double h, int id) {
  BCntElement* e = nullptr;
  BCntElement* first = nullptr;
  const double pts[5][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}};
  // The first corner comes again at the end, so the closed contour has five elements for its four
  // sides.
  for (const auto& p : pts) {
    AddBCntElement(&e, 0, first ? 1 : 0, 0, cx + p[0], cy + p[1], 0, 0, 0, 0, 0, 0, 0, 0);
    // AddBCntElement moves e on to the new element, and AddBCnt needs both ends of the chain.
    if (!first) first = e;
  }
  BCnt* c = nullptr;
  AddBCnt(&c, id, first, e, 1);
  return c;
}

TEST(ContourMillingValues, NearestRestartedContourStartsNearestThePoint) {
  BCnt* list = square(0, 0, 10, 1);
  list->next = square(100, 0, 10, 2);
  // The second square spans x 90 to 110 and y -10 to 10, so its nearest point to (95, -12) is (95,
  // -10), 2 away. That lies inside the bottom edge, so the contour has to be restarted there and
  // not at a corner.
  BCnt* c = NearestRestartedBCnt(list, 95, -12);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->id, 2);
  EXPECT_NEAR(c->first->x, 95, 1e-9);
  EXPECT_NEAR(c->first->y, -10, 1e-9);
  EXPECT_EQ(NearestRestartedBCnt(nullptr, 0, 0), nullptr);
  FreeBCntList(&list);
}

}  // namespace
