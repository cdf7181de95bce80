/*
 * Tests pass module C from its parameters up to whole runs. The first tests set parameters and
 * check the lead kinds, marks and lengths derived from them; the next build single leads at
 * corners, open ends and entry points and test them against obstacles and limits; the last turn
 * leads into path points and run the module as a whole. Parameters and working contours live in
 * the global gPassC, so Params comes first, then the contours, then the call under test. After a
 * run without path output the leads hang on the contour heads, the lead-in in owner and the
 * lead-out in tag, and the fixture frees them.
 */
#include "pass_module_c_fixture.h"

namespace {

TEST_F(PassCTest, SetParamsStoresTheModuleForms) {
  // The first call leaves correction mode 5 in the arguments as well, so the values checked below
  // must come from the second call, not from a fresh state.
  Params(0, 2, 5);
  PassCSetParams(2.5, 0, 0, 0, 0, nullptr, 1, 2, 5, 5, 5, 5, 5, 5, 180.0, 3, 180.0, 3, 90.0, 1,
                 5, 2, 2);
  // A reference to the live state, so the checks after the second PassCSetParams see the new
  // values without fetching it again.
  const PassModuleCState& s = GetPassModuleCState();
  // Mode 5 is stored as 1 and the shift of 2.5 is dropped with it; mode 3 further down keeps both
  // its number and the shift. The jumps switch 1 is stored as 2.
  EXPECT_EQ(s.correctMode, 1);
  EXPECT_EQ(s.shift, 0.0);
  EXPECT_EQ(s.jumps, 2);
  EXPECT_EQ(s.angl, kPiValue);
  EXPECT_EQ(s.angInclinApp, kPiValue);
  EXPECT_EQ(s.angInclinRet, kPiValue);
  // The comparison is exact, so the product is written with the factor 1/180 as a constant;
  // dividing by 180 could differ in the last bit.
  EXPECT_EQ(s.lengthRetAngl, kPiValue * 90.0 * 0.005555555555555556);
  EXPECT_EQ(s.right_left, 2);
  PassCSetParams(2.5, 0, 0, 0, 0, nullptr, 0, 2, 5, 5, 5, 5, 5, 5, 30, 3, 90, 3, 90, 1, 3, 2, 2);
  EXPECT_EQ(s.correctMode, 3);
  EXPECT_EQ(s.shift, 2.5);
  EXPECT_EQ(s.jumps, 0);
}

// One row of the table: the parameters, the cut type given to SetLeadKinds, and the kinds and
// marks expected for each side. Kinds are bits: 1 no lead, 2 normal, 4 tangent. Marks add up as
// well, so 13 is the 8 of the correction plus the 5 of the pierce.
struct KindsCase {
  int correctMode, cutFlags, kinds;
  double norm, tang;
  int type;
  int inKinds, outKinds, inMarks, outMarks;
};

TEST_F(PassCTest, SetLeadKindsTable) {
  const KindsCase cases[] = {
      {0, 0, 2, 5, 5, 4, 2, 2, 0, 0},           // normal in force both ways
      {0, 0, 2, 0.5, 5, 4, 1, 1, 0, 0},         // too short: no lead on both sides
      {0, 0, 6, 5, 0.5, 4, 2, 2, 0, 0},         // short tangent removed, normal stays
      {0, 0, 4, 5, 0.5, 4, 1, 1, 0, 0},         // only kind too short: no lead
      {0, 1, 3, 5, 5, 0, 2, 3, 5, 0},           // pierce marks: no lead dropped, marks 4 and 1
      {0, 1, 3, 5, 5, 2, 3, 3, 0, 0},           // type 2 keeps no lead and has no pierce
      {1, 0, 1, 5, 5, 4, 2, 2, 8, 2},           // correction: no lead becomes normal
      {1, 0, 2, 0.5, 5, 4, 2, 2, 8, 2},         // too short, falls back, then normal
      {1, 1, 2, 5, 5, 0, 2, 2, 13, 2},          // correction with pierce
      {2, 0, 2, 5, 5, 4, 2, 2, 9, 3},           // tangent mode keeps normal, marks 8 1
      {2, 0, 1, 5, 5, 4, 4, 4, 8, 2},           // no lead becomes tangent
      {3, 0, 1, 5, 5, 4, 2, 2, 8, 2},
  };
  for (const KindsCase& c : cases) {
    Lengths l;
    l.norm = c.norm;
    l.tang = c.tang;
    // The minimum retreat of 1.0 is the limit for the lengths: 0.5 falls below it and removes its
    // kind, 5 stays. Kinds 6 with a tangent of 0.5 therefore leave 2.
    Params(c.cutFlags, c.kinds, c.correctMode, 1.0, 2.0, l);
    SetLeadKinds(c.type);
    const PassModuleCState& s = GetPassModuleCState();
    SCOPED_TRACE(testing::Message() << "mode " << c.correctMode << " flags " << c.cutFlags
                                    << " kinds " << c.kinds);
    EXPECT_EQ(s.inKinds, c.inKinds);
    EXPECT_EQ(s.outKinds, c.outKinds);
    EXPECT_EQ(s.inMarks, c.inMarks);
    EXPECT_EQ(s.outMarks, c.outMarks);
    EXPECT_EQ(s.cutType, c.type);
  }
  // A correction mode outside 0..3 leaves everything cleared.
  Params(0, 2);
  // PassCSetParams turned mode 5 into 1 in the test above, so the bad mode is written straight
  // into the state to reach SetLeadKinds as it is.
  gPassC.correctMode = 9;
  SetLeadKinds(4);
  EXPECT_EQ(gPassC.inKinds, 0);
  EXPECT_EQ(gPassC.outKinds, 0);
}

// The tangential arc is dropped by its arc length (angle x radius below
// minRetreat); a short lead-out arc goes only while the lead-in arc stays.
TEST_F(PassCTest, ArcKindsAreDroppedByTheirArcLengths) {
  // The limit is a length of 1.0. Radius 0.5 over 90 degrees gives 0.79 and is too short, radius 6
  // over 10 degrees gives 1.05 and stays, and over 5 degrees 0.52 is too short again. In the
  // fourth row both arcs are too short, yet the lead-out keeps its arc because the lead-in has
  // lost its own.
  const struct {
    double radius, anglDeg, radiusRet, retAnglDeg;
    int inKinds, outKinds;
  } cases[] = {
      {3, 90, 3, 90, kLeadArc | kLeadNormal, kLeadArc | kLeadNormal},
      {0.5, 90, 3, 90, kLeadNormal, kLeadArc | kLeadNormal},
      {3, 90, 0.5, 90, kLeadArc | kLeadNormal, kLeadNormal},
      {0.5, 90, 0.5, 90, kLeadNormal, kLeadArc | kLeadNormal},
      {6, 10, 6, 10, kLeadArc | kLeadNormal, kLeadArc | kLeadNormal},
      {6, 10, 6, 5, kLeadArc | kLeadNormal, kLeadNormal},
  };
  for (const auto& c : cases) {
    PassCSetParams(0.0, 0, 0.0, 0.0, 0, nullptr, 0, kLeadArc | kLeadNormal, 5, 5, 5, 5, 5, 5, 45.0,
                   c.radius, c.anglDeg, c.radiusRet, c.retAnglDeg, 1.0, 0, 2.0, 2.0);
    SetLeadKinds(4);
    SCOPED_TRACE(testing::Message() << c.radius << " " << c.anglDeg << " " << c.radiusRet << " "
                                    << c.retAnglDeg);
    EXPECT_EQ(gPassC.inKinds, c.inKinds);
    EXPECT_EQ(gPassC.outKinds, c.outKinds);
  }
}

TEST_F(PassCTest, PierceLoopAddsTheLoopLegAndTheLongestLengths) {
  Lengths l;
  l.norm = 4;
  l.tang = 7;
  // Flag 16 asks for the pierce loop, with the 2.0 as its diameter. The expected 7.0 is the
  // tangent length alone: the loop is not added to it.
  Params(16, 6, 0, 1.0, 2.0, l);
  SetLeadKinds(0);
  EXPECT_TRUE(gPassC.inLegs & 8);
  EXPECT_EQ(gPassC.inLen, 7.0);  // the largest extent of any kind in force
  EXPECT_EQ(gPassC.outLen, 7.0);
}

// One corner lead with a pierce loop: (qx, qy) is the end of the leg, (xx, xy) the loop's far
// point and loopMark the signed mark of the first element.
struct CornerCase {
  int role;      // 1: leads right (outside a CCW square), 3: left
  double inLen;
  double qx, qy, xx, xy;
  int loopMark;
};

// The contour leaves (10, 0) upwards, so its right is +x. Role 1 with length 5 puts the leg's end
// at (15, 0) and the loop's first point 2 further along the travel, at (15, 2). Role 3 has the
// side bit 2 set and mirrors the leg to (5, 0); the loop's mark changes its sign with the side.
TEST_F(PassCTest, NormalCornerLeadGeometry) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  const BCntElement* corner = contours_->first->next;  // (10, 0); contour leaves upward
  const CornerCase cases[] = {
      {1, 5, 15, 0, 15, 2, -8},
      {3, 5, 5, 0, 5, 2, 8},
      {1, 3, 13, 0, 13, 2, -8},
  };
  for (const CornerCase& c : cases) {
    Lengths l;
    l.norm = c.inLen;
    Params(16, 2, 0, 1.0, 2.0, l);
    contours_->id = c.role;
    // The builders work on the kind selected here, by number and not by bit: 1 is normal, 2
    // tangent, 3 arc and 4 inclined.
    SelectLeadKind(0, 1);
    BCntElement* in = nullptr;
    // For the corner builders 0 means the lead-in and 1 the lead-out, the reverse of the flag that
    // LeadCollides and PassCOneSideLead take.
    ASSERT_EQ(NormalLeadsAtCorner(contours_, corner, 0, &in), 0);
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(CountElements(in), 3);
    EXPECT_EQ(in->id, c.loopMark);
    EXPECT_EQ(in->kind, 8);
    EXPECT_NEAR(in->x, c.xx, 1e-12);
    EXPECT_NEAR(in->y, c.xy, 1e-12);
    EXPECT_NEAR(in->next->x, c.qx, 1e-12);
    EXPECT_NEAR(in->next->y, c.qy, 1e-12);
    EXPECT_EQ(in->next->kind, 1);
    // Exact, not near: the lead has to end on the contour's own corner point.
    EXPECT_EQ(LastElement(in)->x, 10);
    EXPECT_EQ(LastElement(in)->y, 0);
    FreeBCntElements(&in);
  }
}

// A tangent lead-in under correction mode 1 has a second leg as long as
// the switch-on length needs, sideways from the first; 0.01 or less builds
// it with one leg.
TEST_F(PassCTest, ShortSecondLegsGiveOneLegTangentLeads) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  const BCntElement* corner = contours_->first->next;  // (10, 0); contour leaves upward
  // The first leg runs 5 back from (10, 0) to (10, -5), and the second goes right by the switch-on
  // length, so 2.0 ends at x = 12. The rows 0.02 and 0.01 lie on either side of the limit, and
  // 0.01 itself already gives one leg.
  const struct {
    double lengthOn, freeX;
  } cases[] = {{2.0, 12.0}, {0.02, 10.02}, {0.01, 10.0}, {0.005, 10.0}};
  for (const auto& c : cases) {
    PassCSetParams(0.0, 0, 0.0, 0.0, 0, nullptr, 0, kLeadTangent, 5, 5, 5, 5, 5, 5, 45.0, 3.0,
                   90.0, 3.0, 90.0, 1.0, 1, c.lengthOn, 2.0);
    SetLeadKinds(4);
    SelectLeadKind(4, 2);
    BCntElement* in = nullptr;
    ASSERT_EQ(TangentLeadsAtCorner(contours_, corner, 0, &in), 0);
    ASSERT_NE(in, nullptr);
    // The tolerance must stay far below 0.005, or a second leg wrongly built in the last row would
    // pass.
    EXPECT_NEAR(in->x, c.freeX, 1e-9) << c.lengthOn;
    EXPECT_NEAR(in->y, -5, 1e-9) << c.lengthOn;
    EXPECT_EQ(LastElement(in)->x, 10);
    EXPECT_EQ(LastElement(in)->y, 0);
    FreeBCntElements(&in);
  }
}

TEST_F(PassCTest, ArcAndInclinedCornerLeadGeometry) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  const BCntElement* corner = contours_->first->next;  // (10, 0); leaves upward
  Params(0, 8 | 16);
  SelectLeadKind(4, 3);
  BCntElement* in = nullptr;
  ASSERT_EQ(ArcLeadsAtCorner(contours_, corner, 0, &in), 0);
  ASSERT_NE(in, nullptr);
  const BCntElement* p = LastElement(in);
  // The centre lies one radius of 3 to the right of the corner, at (13, 0). A quarter turn
  // clockwise about it from (13, -3) reaches (10, 0) heading upwards, which is the contour's own
  // direction there.
  EXPECT_EQ(p->arcDir, -1);  // turning into the contour's direction from the right
  EXPECT_NEAR(p->cx, 13, 1e-9);
  EXPECT_NEAR(p->cy, 0, 1e-9);
  EXPECT_NEAR(p->prev->x, 13, 1e-9);
  EXPECT_NEAR(p->prev->y, -3, 1e-9);
  FreeBCntElements(&in);
  BCntElement* out = nullptr;
  ASSERT_EQ(ArcLeadsAtCorner(contours_, corner, 1, &out), 0);  // arrives going +x
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->next, nullptr);
  // The bottom edge arrives heading +x, so its right is downwards and the centre is (10, -3); a
  // clockwise quarter turn from the corner ends at (13, -3).
  EXPECT_EQ(out->next->arcDir, -1);
  EXPECT_NEAR(out->next->x, 13, 1e-9);
  EXPECT_NEAR(out->next->y, -3, 1e-9);
  FreeBCntElements(&out);
  // Inclined at 45 degrees: back along the leaving direction, to the right.
  SelectLeadKind(4, 4);
  ASSERT_EQ(InclinedLeadsAtCorner(contours_, corner, 0, &in), 0);
  ASSERT_NE(in, nullptr);
  // The length of 5 is split evenly at 45 degrees, about 3.54 to the right and 3.54 back.
  EXPECT_NEAR(in->x, 10 + 5 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(in->y, -5 * std::sqrt(0.5), 1e-9);
  FreeBCntElements(&in);
  // Neither kind is built on a contour that is not cut.
  contours_->id = 0;
  // A contour with role 0 is no error: the call still returns 0 and leaves the lead null.
  ASSERT_EQ(ArcLeadsAtCorner(contours_, corner, 0, &in), 0);
  EXPECT_EQ(in, nullptr);
}

TEST_F(PassCTest, FreeEndWithinMinRetreatIsRejected) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  // At this corner the normal lead's free end lies exactly its own length from the square, so each
  // row compares that length with the minimum retreat. Building succeeds in all four rows; only
  // AcceptLead refuses.
  struct {
    double length, minRetreat;
    int accepted;
  } cases[] = {{0.5, 1.0, 0}, {0.5, 0.4, 1}, {2.0, 1.0, 1}, {2.0, 2.5, 0}};
  for (auto& c : cases) {
    Lengths l;
    l.norm = c.length;
    Params(0, 2, 0, c.minRetreat, 0, l);
    SelectLeadKind(0, 1);
    BCntElement* in = nullptr;
    ASSERT_EQ(NormalLeadsAtCorner(contours_, contours_->first->next, 0, &in), 0);
    EXPECT_EQ(AcceptLead(contours_, in), c.accepted) << c.length << " " << c.minRetreat;
    FreeBCntElements(&in);
  }
}

// An open contour has no element arriving at its first point and none leaving its last, so there
// is no direction for a lead-out at the start or a lead-in at the end. Each builder must report
// success with a null lead rather than fail.
TEST_F(PassCTest, OpenContourStartGetsNoLeadOut) {
  contours_ = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 10}}), 1);
  for (auto build : {NormalLeadsAtCorner, TangentLeadsAtCorner, ArcLeadsAtCorner,
                     InclinedLeadsAtCorner}) {
    Params(0, 6);
    SelectLeadKind(4, 1);
    BCntElement* out = nullptr;
    ASSERT_EQ(build(contours_, contours_->first, 1, &out), 0);
    EXPECT_EQ(out, nullptr);
    BCntElement* in = nullptr;
    ASSERT_EQ(build(contours_, LastElement(contours_->first), 0, &in), 0);
    EXPECT_EQ(in, nullptr);
  }
}

TEST_F(PassCTest, LimitRegionsTestTheFreeEndOfEveryLead) {
  // The region is the material the leads must stay in (its boundary coded
  // as a material edge); the contour lies on its boundary, so only the free
  // end decides.
  BCntRegion* regions = RegionOf(WithSideCodes(MakeRect(0, 0, 10, 10, true, 0), 1));
  Params(0, 2);
  PassModuleCSetLimits(1, regions);
  struct {
    int which;
    double fx, fy;
    int collides;
  } cases[] = {{0, 15, 5, 1}, {0, 5, 5, 0}, {1, 15, 5, 1}, {1, 5, 5, 0}};
  for (auto& c : cases) {
    // With which set to 1 the chain is a lead-in and starts at its free end; with 0 it is a
    // lead-out and ends there. The other point, (10, 5), stays on the boundary.
    BCntElement* lead = c.which ? Chain({{0, {c.fx, c.fy}}, {0, {10, 5}}})
                                : Chain({{0, {10, 5}}, {0, {c.fx, c.fy}}});
    EXPECT_EQ(LeadCollides(lead, c.which), c.collides) << c.which << " " << c.fx;
    FreeBCntElements(&lead);
  }
  // The limits are taken out of the module before the regions are freed, so that it keeps no
  // pointer to them.
  PassModuleCSetLimits(0, nullptr);
  FreeBCntRegions(&regions);
}

TEST_F(PassCTest, OpenContourLeadsSitAsCloseToTheEndsAsTheyFit) {
  contours_ = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 10}}), 1);
  // The blocked row has to stay last: its obstacle is still in obstacles_ for the run after the
  // loop, which expects the path to begin at x = 2.
  struct {
    bool blocked;
    double inPos, inX;
  } cases[] = {{false, 0, 0}, {true, 2, 2}};
  for (auto& c : cases) {
    FreeBCntList(&obstacles_);
    if (c.blocked) obstacles_ = MakeRect(-2, -4, 2, -2, true, 0);
    Params(0, 2);
    ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    double inPos = -1, outPos = -1;
    ASSERT_EQ(PassCOpenLeads(4, contours_, &in, &inPos, &out, &outPos), 0);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    // The lead-in hangs straight down from the contour, through heights where the block covers x
    // from -2 to 2, so the first free place is position 2. The place is checked only to 1e-3.
    EXPECT_NEAR(inPos, c.inPos, 1e-3);
    EXPECT_NEAR(in->x, c.inX, 1e-3);
    EXPECT_NEAR(in->y, -5, 1e-9);
    // The lead-out is not blocked and sits at the very end, position 20, going right from (10, 10)
    // to (15, 10).
    EXPECT_NEAR(outPos, 20, 1e-9);
    EXPECT_NEAR(LastElement(out)->x, 15, 1e-9);
    FreeBCntElements(&in);
    FreeBCntElements(&out);
  }
  // The run cuts it from the lead-in to the lead-out.
  ASSERT_EQ(PassModuleCRun(contours_, 0, 1, obstacles_, nullptr, &path_), 0);
  ASSERT_NE(path_, nullptr);
  EXPECT_EQ(path_->first->id, -1);
  EXPECT_NEAR(path_->first->x, 2, 1e-3);
  EXPECT_NEAR(LastElement(path_->first)->x, 15, 1e-9);
  EXPECT_NEAR(LastElement(path_->first)->y, 10, 1e-9);
}

// The lead of one side at the point nearest to the given one: the other
// side stays empty, a blocked kind gives way to the next in force, and
// no lead at all is built without a collision test.
TEST_F(PassCTest, OneSideLeadKeepsOnlyTheRequestedSide) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);  // leads outside, on the right
  struct {
    int which, kinds;
    bool blocked;
    bool lead;
    int elements;  // of the lead found
  } cases[] = {
      {1, kLeadNormal, false, true, 2},
      {0, kLeadNormal, false, true, 2},
      {1, kLeadNormal, true, false, 0},
      {0, kLeadNormal, true, false, 0},
      {1, kLeadNormal | kLeadNone, true, true, 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "which " << c.which << " kinds " << c.kinds << " blocked " << c.blocked);
    FreeBCntList(&obstacles_);
    // The normal lead at (5, 0) would run down to (5, -5), and the block covers heights -7 to -2
    // there.
    if (c.blocked) obstacles_ = MakeRect(4, -7, 6, -2, true, 0);  // across the normal at (5, 0)
    Params(0, c.kinds);
    ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
    // Puts the kinds into force for the search below; in the last row that is normal first, then
    // no lead, which is a single point on the contour.
    SetLeadKinds(0);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    double ip = -1, op = -1;
    ASSERT_EQ(PassCOneSideLead(0, c.which, 5, -3, contours_, &in, &ip, &out, &op), 0);
    BCntElement* got = c.which ? in : out;
    EXPECT_EQ(c.which ? out : in, nullptr);
    EXPECT_EQ(got != nullptr, c.lead);
    if (got) {
      // The point (5, -3) is nearest to (5, 0), which lies 5 along the contour from its start at
      // (0, 0).
      EXPECT_EQ(c.which ? ip : op, 5.0);
      EXPECT_EQ(CountElements(got), c.elements);
      const BCntElement* onContour = c.which ? LastElement(got) : got;
      EXPECT_NEAR(onContour->x, 5, 1e-9);
      EXPECT_NEAR(onContour->y, 0, 1e-9);
    }
    FreeBCntElements(&in);
    FreeBCntElements(&out);
  }
}

TEST_F(PassCTest, EntryElementsPutTheStartPointInFrontOfTheLeadIn) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  // Each row places the start point A at (ax, ay); the second point is (21, -5) in all of them. In
  // the last row A is only 0.5 from the lead-in's free end at (15, 0), less than the loop's radius
  // of 1.
  struct {
    int cutFlags;
    double ax, ay;
    std::vector<int> marks;  // of the lead-in's first elements; empty: no leads
  } cases[] = {
      {1, 20, -5, {3, 0}},     // pierce marks: the second point pierces, then A
      {0, 20, -5, {0}},        // plain start point
      {16, 20, 0, {-8, 0}},    // pierce loop about A
      {16, 15.5, 0, {}},       // A too close to the lead-in's free end for a loop
  };
  for (auto& c : cases) {
    Params(c.cutFlags, 2, 0, 1.0, 2.0);
    ASSERT_EQ(PassModuleCSetContours(contours_, nullptr), 0);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    double ip, op;
    ASSERT_EQ(MakeEntryElements(0, contours_, nullptr, c.ax, c.ay, 21, -5, &in, &ip, &out, &op),
              0);
    SCOPED_TRACE(testing::Message() << c.cutFlags << " " << c.ax);
    if (c.marks.empty()) {
      EXPECT_EQ(in, nullptr);
      EXPECT_EQ(out, nullptr);
      // Both leads are null here, so there is nothing to free.
      continue;
    }
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    std::vector<int> marks;
    // Only as many marks are read as the row lists; the rest of the lead-in is left unchecked.
    for (const BCntElement* e = in; e && marks.size() < c.marks.size(); e = e->next)
      marks.push_back(e->id);
    EXPECT_EQ(marks, c.marks);
    if (c.cutFlags == 1) {
      EXPECT_EQ(in->next->x, 20);
    }
    if (c.cutFlags == 16) {
      // Both loop points lie on the circle of diameter minlength about A.
      EXPECT_NEAR(std::hypot(in->x - 20, in->y), 1.0, 1e-9);
      EXPECT_NEAR(std::hypot(in->next->x - 20, in->next->y), 1.0, 1e-9);
    }
    FreeBCntElements(&in);
    FreeBCntElements(&out);
  }
}

TEST_F(PassCTest, StartPointsFartherThanHandcuttingAreNeverUsed) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  BCntElement* starts = nullptr;
  // The list holds one start point, (20, -5), with (21, -5) as its second point. It remains the
  // test's own and is freed after both rounds.
  ASSERT_EQ(AddBCntElement(&starts, 0, 0, 0, 20, -5, 0, 0, 0, 0, 21, -5, 0, 0), 0);
  for (double handcutting : {5.0, 20.0}) {
    PassCSetParams(0, 8 | 1, 0, handcutting, 0, starts, 0, 2, 5, 5, 5, 5, 5, 5, 45, 3, 90, 3,
                   90, 1, 0, 2, 2);
    ASSERT_EQ(PassModuleCSetContours(contours_, nullptr), 0);
    BCntElement* in = nullptr;
    BCntElement* out = nullptr;
    double ip, op;
    ASSERT_EQ(PassCAddEntry(contours_, &ip, &in, &op, &out), 0);
    // The start point is about 11.2 from the square's nearest corner, (10, 0). A limit of 5 rules
    // it out and 20 allows it; the 12 merely separates the two rounds.
    EXPECT_EQ(in != nullptr, handcutting > 12);
    EXPECT_EQ(out != nullptr, handcutting > 12);
    FreeBCntElements(&in);
    FreeBCntElements(&out);
  }
  FreeBCntElements(&starts);
}

// One row: the flags, whether this contour opens the path (first is 1), and the codes expected at
// the beginning of its points.
struct PathCase {
  int cutFlags, jumps, first;
  std::vector<int> start;
};

// The first contour of a path opens with -1. A later one opens with -4, with -3 when the pierce
// flag 1 is set, or with 0 when jumps are on. In every row -2 and then 0 follow.
TEST_F(PassCTest, PathFromContourStartCodes) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  const PathCase cases[] = {
      {0, 0, 1, {-1, -2, 0}},
      {16, 0, 1, {-1, -2, 0}},  // the plunge comes with the lead-in's plain first point
      {1, 0, 1, {-1, -2, 0}},
      {0, 0, 0, {-4, -2, 0}},
      {1, 0, 0, {-3, -2, 0}},
      {0, 1, 0, {0, -2, 0}},
  };
  for (const PathCase& c : cases) {
    Params(c.cutFlags, 2);
    gPassC.jumps = c.jumps;
    // A later contour needs a path that already has points, so one at (50, 50) is put in; its code
    // is removed again before the comparison.
    if (!c.first) {
      ASSERT_EQ(PathPointsBegin(&path_), 0);
      ASSERT_EQ(PathAddXY(50, 50, 1), 0);
    }
    BCntElement* in = Chain({{0, {20, 0}}, {0, {10, 0}}});
    BCntElement* out = Chain({{0, {10, 0}}, {0, {20, 5}}});
    int first = c.first;
    ASSERT_EQ(PathFromContour(contours_, &first, in, 10, out, 10, &path_), 0);
    // PathFromContour clears the flag, so that the next contour of the same path is not taken for
    // the first.
    EXPECT_EQ(first, 0);
    std::vector<int> codes = Codes();
    if (!c.first) codes.erase(codes.begin());
    codes.resize(c.start.size());
    EXPECT_EQ(codes, c.start) << "flags " << c.cutFlags << " jumps " << c.jumps;
    // Equal positions: the contour is cut once round, back to the corner.
    int corners = 0;
    // Going round from position 10 touches (10, 0) twice and the other three corners once, which
    // makes five. The test on x leaves out the lead-in's start at (20, 0).
    for (const BCntElement* e = path_->first; e; e = e->next)
      if (e->id == 0 && std::fmod(e->x, 10) == 0 && std::fmod(e->y, 10) == 0 && e->x <= 10)
        ++corners;
    EXPECT_GE(corners, 5);
    const BCntElement* last = LastElement(path_->first);
    EXPECT_EQ(last->x, 20);
    EXPECT_EQ(last->y, 5);
    FreeBCntElements(&in);
    FreeBCntElements(&out);
    PathPointsFree(&path_);
  }
}

TEST_F(PassCTest, PiercePointThenSwitchPointGiveFiveFiveAndTheMarker) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  for (int role : {1, 3}) {
    // Bit 2 of the role puts the leads on the left. The correction marker depends on it: 707 for
    // role 3 and 708 for role 1.
    contours_->id = role;
    Params(1, 2);
    BCntElement* in = Chain({{3, {20, 0}}, {1, {15, 0}}, {0, {10, 0}}});
    BCntElement* out = Chain({{0, {10, 0}}, {1, {12, 0}}, {0, {20, 5}}});
    int first = 0;
    ASSERT_EQ(PathPointsBegin(&path_), 0);
    ASSERT_EQ(PathAddXY(50, 50, 1), 0);
    ASSERT_EQ(PathFromContour(contours_, &first, in, 10, out, 10, &path_), 0);
    std::vector<int> codes = Codes();
    // One code for the point at (50, 50) and the five compared next; fewer would make the
    // iterators below run past the end.
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(std::vector<int>(codes.begin() + 1, codes.begin() + 6),
              (std::vector<int>{-3, -5, -5, role & 2 ? 707 : 708, 0}));
    // The lead-out switches the correction off after its marked point.
    auto it = std::find(codes.begin(), codes.end(), 800);
    ASSERT_NE(it, codes.end());
    // Exactly one point follows the marker 800, the lead-out's free end.
    EXPECT_EQ(it + 2, codes.end());
    FreeBCntElements(&in);
    FreeBCntElements(&out);
    PathPointsFree(&path_);
  }
}

TEST_F(PassCTest, LeadOutInsideAnArcEndsWithAShortenedArc) {
  contours_ = MakeCircle(0, 0, 10, 1, 1);
  Params(0, 2);
  const double len = ChainLength(contours_->first);
  double ox, oy;
  // An eighth of the circumference is 45 degrees, so the lead-out leaves near (7.07, 7.07).
  PointAtLength(contours_->first, len / 8, &ox, &oy, nullptr);
  BCntElement* in = Chain({{0, {20, 0}}, {0, {10, 0}}});
  BCntElement* out = Chain({{0, {ox, oy}}, {0, {ox * 2, oy * 2}}});
  int first = 1;
  ASSERT_EQ(PathFromContour(contours_, &first, in, 0, out, len / 8, &path_), 0);
  bool found = false;
  for (const BCntElement* e = path_->first; e; e = e->next)
    if (e->arcDir != 0 && std::fabs(e->x - ox) < 1e-9 && std::fabs(e->y - oy) < 1e-9) found = true;
  EXPECT_TRUE(found);
  FreeBCntElements(&in);
  FreeBCntElements(&out);
}

TEST_F(PassCTest, PathFailureFreesThePath) {
  contours_ = MakeRect(0, 0, 10, 10, true, 1);
  Params(0, 2);
  BCntElement* in = Chain({{0, {20, 0}}, {0, {10, 0}}});
  BCntElement* out = Chain({{0, {10, 0}}, {0, {20, 5}}});
  int failures = 0;
  for (int n = 0; n < 12; ++n) {
    // Set anew in each round, as a successful call clears it.
    int first = 1;
    // Lets n allocations through and fails all that follow, so that rising n moves the failure
    // deeper into the building of the path.
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int st = PathFromContour(contours_, &first, in, 10, out, 10, &path_);
    // Switched off straight after the call, so that the checks and the freeing run without forced
    // failures.
    plat::fault::stop(plat::fault::Point::allocation);
    if (st) {
      ++failures;
      EXPECT_EQ(st, kPassCPathFailed);
      EXPECT_EQ(path_, nullptr);
    }
    PathPointsFree(&path_);
  }
  // Without this the test would also pass if no round had reached a failing allocation.
  EXPECT_GT(failures, 0);
  FreeBCntElements(&in);
  FreeBCntElements(&out);
}

// A run over `contours_` with obstacles; checks that the caller's contours
// keep their elements and the engine tolerances come back.
int RunKeepingInputs(BCnt* contours, BCnt* obstacles, int emit, BCnt** path,
                     int failAfter = -1) {
  // The copy is taken before any failure is switched on, so only the run itself can be hit.
  BCnt* before = nullptr;
  EXPECT_EQ(CloneBCntList(contours, &before), 0);
  double acc0, far0;
  GetEngineTolerances(&acc0, &far0);
  // The default of -1 runs without forced failures; 0 fails the first allocation already.
  if (failAfter >= 0)
    plat::fault::fail_after(plat::fault::Point::allocation, failAfter,
                            plat::fault::Repeat::always);
  int st = PassModuleCRun(contours, 0, emit, obstacles, nullptr, path);
  plat::fault::stop(plat::fault::Point::allocation);
  double acc, far;
  GetEngineTolerances(&acc, &far);
  EXPECT_EQ(acc, acc0);
  EXPECT_EQ(far, far0);
  // The walk goes on while either list has contours left, so a contour added or lost by the run is
  // noticed; the break then avoids reading through the null one.
  for (BCnt *a = contours, *b = before; a || b; a = a->next, b = b->next) {
    EXPECT_TRUE(a && b);
    if (!a || !b) break;
    const BCntElement* e = a->first;
    const BCntElement* f = b->first;
    for (; e && f; e = e->next, f = f->next) {
      // Exact comparison, since the run must not rewrite the points at all. The owner and tag
      // words are not compared, because a run puts its leads there.
      EXPECT_EQ(e->x, f->x);
      EXPECT_EQ(e->y, f->y);
      EXPECT_EQ(e->id, f->id);
      EXPECT_EQ(e->arcDir, f->arcDir);
    }
    EXPECT_TRUE(!e && !f);
  }
  FreeBCntList(&before);
  return st;
}

TEST_F(PassCTest, ContourWithNoLeadWarnsAndIsLeftOutOfThePath) {
  // The second square sits in a tight frame that every normal lead crosses.
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(100, 0, 110, 10, true, 1), &contours_);
  // The frame is 1 away from the square on each side and the normal leads are 5 long, so no
  // position along the contour can help.
  obstacles_ = MakeRect(99, -1, 111, 11, true, 0);
  Params(2, 2);
  ASSERT_EQ(RunKeepingInputs(contours_, obstacles_, 1, &path_), 0);
  // Bit 1 of the warnings tells that a contour got no leads; the run itself still succeeds.
  EXPECT_EQ(GetPassModuleCState().warnings & 1, 1);
  ASSERT_NE(path_, nullptr);
  for (const BCntElement* e = path_->first; e; e = e->next) EXPECT_LT(e->x, 50) << e->id;
  EXPECT_EQ(Codes().front(), -1);
  // Holds for the first square too: once the run has written the path, it no longer leaves leads
  // on the heads.
  for (BCnt* c = contours_; c; c = c->next) EXPECT_EQ(c->owner, nullptr);
}

TEST_F(PassCTest, RunLeavesPlannedLeadsInTheHeads) {
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 1), &contours_);
  Params(2, 2);
  ASSERT_EQ(RunKeepingInputs(contours_, nullptr, 0, &path_), 0);
  EXPECT_EQ(GetPassModuleCState().warnings, 0);
  // With path output off the planned leads stay on the heads and now belong to the caller; the
  // fixture's teardown frees them here.
  for (BCnt* c = contours_; c; c = c->next) {
    EXPECT_NE(c->owner, nullptr);
    EXPECT_NE(c->tag, 0);
  }
  EXPECT_EQ(path_, nullptr);
  // The module's own working contours are gone after a run, so only the caller's remain.
  EXPECT_EQ(GetPassModuleCState().moduleContours, nullptr);
}

// Lead words a contour carries when a run starts (the caller's, never
// freed by the run) are cleared and the contour planned anew: the run
// gives the path of a fresh one and leaves the caller's chains alone.
TEST_F(PassCTest, LeadWordsFromBeforeTheRunArePlannedAnew) {
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 1), &contours_);
  Params(2, 2);
  ASSERT_EQ(PassModuleCRun(contours_, 0, 1, nullptr, nullptr, &path_), 0);
  std::vector<std::pair<double, double>> fresh;
  for (const BCntElement* e = path_->first; e; e = e->next) fresh.push_back({e->x, e->y});
  const std::vector<int> freshCodes = Codes();
  PathPointsFree(&path_);
  // Two contours, each with an old lead-in and an old lead-out, far enough away to show up in the
  // path if they were used.
  BCntElement* stale[2][2];
  for (auto& leads : stale) {
    leads[0] = Chain({{0, {50, 50}}, {0, {60, 50}}});
    leads[1] = Chain({{0, {60, 50}}, {0, {70, 50}}});
  }
  int i = 0;
  for (BCnt* c = contours_; c; c = c->next, ++i) {
    c->owner = stale[i][0];
    c->tag = reinterpret_cast<std::intptr_t>(stale[i][1]);
  }
  ASSERT_EQ(PassModuleCRun(contours_, 0, 1, nullptr, nullptr, &path_), 0);
  ASSERT_NE(path_, nullptr);
  std::vector<std::pair<double, double>> again;
  for (const BCntElement* e = path_->first; e; e = e->next) again.push_back({e->x, e->y});
  EXPECT_EQ(again, fresh);
  EXPECT_EQ(Codes(), freshCodes);
  for (auto& leads : stale) {
    EXPECT_EQ(leads[0]->x, 50);  // untouched
    // The test still owns these chains. Teardown frees whatever the heads hold, so they may only
    // be freed here because the run has taken them off the heads.
    FreeBCntElements(&leads[0]);
    FreeBCntElements(&leads[1]);
  }
}

TEST_F(PassCTest, RunRestoresTolerancesOnFailureAndEsc) {
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 1), &contours_);
  Params(2, 2);
  int failures = 0;
  // Steps of 7 spread the failures over the whole run without trying every allocation. Late rounds
  // may succeed, and their path is then freed below.
  for (int n = 0; n < 200; n += 7) {
    int st = RunKeepingInputs(contours_, nullptr, 1, &path_, n);
    if (st) {
      ++failures;
      EXPECT_EQ(path_, nullptr);
      // A failed run must take back leads planned before the failure, or the heads would keep half
      // a result.
      for (BCnt* c = contours_; c; c = c->next) EXPECT_EQ(c->owner, nullptr);
    }
    PathPointsFree(&path_);
  }
  EXPECT_GT(failures, 0);
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  // A cancelled run has its own status but must restore the tolerances and leave the contours
  // alone just like a failed one.
  EXPECT_EQ(RunKeepingInputs(contours_, nullptr, 1, &path_), kPassCCancelled);
  EXPECT_EQ(path_, nullptr);
  // Taken out before the local hooks object goes out of scope.
  SetContourHostHooks(nullptr);
}

TEST_F(PassCTest, BlockedStartPointWarnsAndTheSearchGoesOn) {
  // Every lead at the square's first point (0, 0) runs into the block.
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  obstacles_ = MakeRect(-1, -4, 1, -2, true, 0);
  // The fifth argument switches on the contour's first point as the cut start, and cut flag 2
  // allows the search that takes over when that point is blocked.
  PassCSetParams(0, 2, 0, 0, 1, nullptr, 0, 2, 5, 5, 5, 5, 5, 5, 45, 3, 90, 3, 90, 1, 0, 2, 2);
  ASSERT_EQ(PassModuleCSetContours(contours_, obstacles_), 0);
  BCntElement* in = nullptr;
  BCntElement* out = nullptr;
  double ip, op;
  ASSERT_EQ(PassCFindCutStart(0, contours_, nullptr, &in, &ip, &out, &op), 0);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // The blocked start point is reported by the value 2, and as the search finds leads elsewhere
  // the value 1 for a contour without leads is not added.
  EXPECT_EQ(GetPassModuleCState().warnings, 2);
  EXPECT_EQ(GetPassModuleCState().startPointInUse, 0);
  // The lead-in found must meet the contour more than 1 away from the blocked corner.
  EXPECT_GT(std::hypot(LastElement(in)->x, LastElement(in)->y), 1.0);
  FreeBCntElements(&in);
  FreeBCntElements(&out);
}

TEST_F(PassCTest, FirstOnlyStopsAfterTheFirstContourWithLeads) {
  AddContour(MakeRect(0, 0, 10, 10, true, 1), &contours_);
  AddContour(MakeRect(30, 0, 40, 10, true, 1), &contours_);
  Params(2, 2);
  // The second argument ends the planning after the first contour that gets leads, so the second
  // square's head stays empty.
  ASSERT_EQ(PassModuleCRun(contours_, 1, 0, nullptr, nullptr, &path_), 0);
  EXPECT_NE(contours_->owner, nullptr);
  EXPECT_EQ(contours_->next->owner, nullptr);
}

// One layout: make builds fresh contours for each round, as the fixture frees them after it, and
// billet adds a surrounding frame as an obstacle. Kinds 6 is normal and tangent, 30 adds the arc
// and inclined kinds.
struct GeometryCase {
  const char* name;
  std::vector<BCnt*> (*make)();
  bool billet;
  int kinds;
};

std::vector<BCnt*> SquareInBillet() { return {MakeRect(10, 10, 20, 20, true, 1)}; }
// The gap of 3 is narrower than the lead length of 4, so a normal lead on a facing side would run
// into the neighbour.
std::vector<BCnt*> TwoCloseSquares() {
  return {MakeRect(0, 0, 10, 10, true, 1), MakeRect(13, 0, 23, 10, true, 1)};
}
std::vector<BCnt*> SquareWithHole() {
  // The hole is cut from inside: leads on its left (inside a CCW circle),
  // free ends inside it.
  return {MakeRect(0, 0, 30, 30, true, 1), MakeCircle(15, 15, 8, 1, 1 | 2 | 8)};
}

// Runs whole layouts without path output and measures the leads left on the heads. Each lead must
// touch its own contour, keep its free end at the minimum retreat from it, and neither cross nor
// touch any other contour or obstacle.
TEST_F(PassCTest, PlacedLeadsKeepClearOfOtherContours) {
  const GeometryCase cases[] = {{"square in billet", SquareInBillet, true, 6},
                                {"two close squares", TwoCloseSquares, false, 6},
                                {"square with round hole", SquareWithHole, false, 6},
                                {"square in billet, all kinds", SquareInBillet, true, 30},
                                {"two close squares, all kinds", TwoCloseSquares, false, 30},
                                {"square with hole, all kinds", SquareWithHole, false, 30}};
  for (const GeometryCase& gc : cases) {
    SCOPED_TRACE(gc.name);
    for (BCnt* c : gc.make()) AddContour(c, &contours_);
    if (gc.billet) obstacles_ = MakeRect(0, 0, 30, 30, true, 0);
    Params(2, gc.kinds, 0, 1.0, 0.0, Lengths{4, 4, 4});
    ASSERT_EQ(PassModuleCRun(contours_, 0, 0, obstacles_, nullptr, &path_), 0);
    std::vector<BCnt*> all;
    for (BCnt* c = contours_; c; c = c->next) all.push_back(c);
    for (BCnt* c = obstacles_; c; c = c->next) all.push_back(c);
    for (BCnt* c = contours_; c; c = c->next) {
      auto* in = static_cast<BCntElement*>(c->owner);
      auto* out = reinterpret_cast<BCntElement*>(c->tag);
      ASSERT_NE(in, nullptr);
      ASSERT_NE(out, nullptr);
      // A lead-in ends on the contour and a lead-out starts there, so the last point of one and
      // the first of the other are measured.
      const BCntElement* end = LastElement(in);
      EXPECT_LT(PointContourDistance(end->x, end->y, c->first), 1e-6);
      EXPECT_LT(PointContourDistance(out->x, out->y, c->first), 1e-6);
      for (BCntElement* lead : {in, out}) {
        for (const BCntElement* e = lead; e; e = e->next)
          if (e->kind == 1) {
            // The 1.0 is the minimum retreat given to Params; the small allowance is for rounding.
            EXPECT_GE(PointContourDistance(e->x, e->y, c->first), 1.0 - 1e-9);
          }
        for (BCnt* other : all) {
          // A lead meets its own contour by design, so only the others are tested for crossings.
          if (other == c) continue;
          CrossNode* list = nullptr;
          ASSERT_EQ(CrossElementChains(lead, other->first, &list), 0);
          EXPECT_EQ(list, nullptr);
          FreeCrossNodeList(&list);
          EXPECT_GT(PointContourDistance(lead->x, lead->y, other->first), 0.0);
        }
      }
    }
    // Ends and restarts the fixture by hand, so that every layout begins with a clean module and
    // has its own check for leaked blocks. The framework's final teardown then matches the last
    // SetUp.
    TearDown();
    SetUp();
  }
}

}  // namespace
