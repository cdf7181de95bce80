// The pieces, the cell list, the bisectors, the sites, the output and the
// state of the engraving cells, case by case.
#include <cmath>
#include <vector>

#include "engraving_cells_fixture.h"
#include "lib2d/machining/contour_list_utilities.h"
#include "platform/fault_injection.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

using namespace cells_test;
using namespace zor2d;

constexpr double kEps = 1.1920929e-7;
constexpr double kPi = 3.141592653589793;

CellPiece Piece(int kind, double t0, double t1, double c1, double c2, double c3, double v0 = 0) {
  CellPiece p{};
  p.kind = kind, p.t0 = t0, p.t1 = t1, p.c1 = c1, p.c2 = c2, p.c3 = c3, p.v0 = v0;
  if (kind != kCellLinear) p.v0 = CellPieceValue(&p, t0);
  p.v1 = CellPieceValue(&p, t1);
  return p;
}

int Count() {
  int n = 0;
  for (CellPiece* p = cell_state().head; p; p = p->next) ++n;
  return n;
}

TEST(CellPieces, ValuePerKind) {
  struct Case {
    CellPiece p;
    double t, want;
  } cases[] = {
      {Piece(1, 1, 3, 0.5, 0, 0, 2), 2, 2.5},
      {Piece(2, 0, 1, 1, -2, 3), 2, 3},
      {Piece(3, 0, 1, 0.5, 0, 2), 0.5, 2},
      {Piece(3, 0, 1, 0, 0, 2), kPi / 2, 1000000.0},  // cosine vanishes
      {Piece(4, 0, 1, 0, 1, 2), 0, 1},
      {Piece(4, 0, 1, 0, 1, 2), kPi, 1000000.0},  // denominator vanishes
      {Piece(5, 0, 1, 0, 0, 7), 0.3, 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(CellPieceValue(&c.p, c.t), c.want) << "kind " << c.p.kind;
  CellPiece odd{};
  odd.kind = 9;
  EXPECT_EQ(CellPieceValue(&odd, 1), 0.0);
}

TEST(CellPieces, Crossings) {
  double t[2], v[2];
  // Parallel lines never cross.
  CellPiece a = Piece(1, 0, 1, 0.5, 0, 0, 1), b = Piece(1, 0, 1, 0.5, 0, 0, 2);
  EXPECT_EQ(CrossCellPieces(&a, &b, t, v), 0);
  // Two circles never cross.
  CellPiece c1 = Piece(5, 0, 3, 0, 0, 1), c2 = Piece(5, 0, 3, 0, 0, 2);
  EXPECT_EQ(CrossCellPieces(&c1, &c2, t, v), 0);
  // Lines crossing at 0.5 inside both.
  CellPiece up = Piece(1, 0, 1, 1, 0, 0, 0), down = Piece(1, 0, 1, -1, 0, 0, 1);
  ASSERT_EQ(CrossCellPieces(&up, &down, t, v), 1);
  EXPECT_NEAR(t[0], 0.5, 1e-12);
  EXPECT_NEAR(v[0], 0.5, 1e-12);
  // The same crossing at an interval's end does not count.
  CellPiece shortUp = Piece(1, 0, 0.5, 1, 0, 0, 0);
  EXPECT_EQ(CrossCellPieces(&shortUp, &down, t, v), 0);
  // A parabola against a line: two roots, only those inside both.
  CellPiece par = Piece(2, 0, 2, 1, 0, 0), flat = Piece(1, 0, 2, 0, 0, 0, 1);
  ASSERT_EQ(CrossCellPieces(&par, &flat, t, v), 1);
  EXPECT_NEAR(t[0], 1, 1e-9);
  // A circle against a polar line about the same vertex.
  CellPiece circle = Piece(5, 0, 3, 0, 0, 2), line = Piece(3, 0, 3, 1, 0, 1);
  const int k = CrossCellPieces(&circle, &line, t, v);
  ASSERT_EQ(k, 1);  // 1 - pi/3 lies below the domain
  EXPECT_NEAR(t[0], 1 + kPi / 3, 1e-9);
  EXPECT_NEAR(v[0], 2, 1e-9);
}

class CellList : public CellsTest {
 protected:
  void SetUp() override {
    CellsTest::SetUp();
    mill_core().radius = 10;
    cell_state().reach = 21;
    SetLineSite(0, 0, 10, 0);
  }
  void TearDown() override {
    FreeCellPieces();
    CellsTest::TearDown();
  }
};

TEST_F(CellList, PieceShorterThanEpsilonIsNeverAdded) {
  CellPiece p = Piece(1, 0.5, 0.5 + kEps / 2, 0, 0, 0, 0.2);
  EXPECT_EQ(AddCellPiece(&p), nullptr);
  InsertCellPiece(&p);
  EXPECT_EQ(Count(), 0);
}

TEST_F(CellList, PieceWithinTheToleranceChangesNothing) {
  AddLineSiteCap();
  CellPiece* before = cell_state().head;
  const double v = before->v0, tiny = 0.00005 * cell_state().cellTol;
  CellPiece p = Piece(1, 0, 1, 0, 0, 0, v - tiny);
  InsertCellPiece(&p);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(cell_state().head->v0, v);
}

TEST_F(CellList, LowerPieceSplitsTheCellAtTheCrossings) {
  AddLineSiteCap();  // v = 1 over [0, 1]
  CellPiece vee = Piece(2, 0, 1, 4, -4, 2);  // 4u^2 - 4u + 2: 1 at u = 0.5, 2 at the ends
  InsertCellPiece(&vee);
  ASSERT_EQ(Count(), 1) << "the parabola never dips below the cap";
  CellPiece dip = Piece(2, 0, 1, 4, -4, 1.5);  // 0.5 at u = 0.5, 1 at 0.5 -+ sqrt(2) / 4
  InsertCellPiece(&dip);
  ASSERT_EQ(Count(), 3);
  CellPiece* mid = cell_state().head->next;
  EXPECT_NEAR(mid->t0, 0.5 - std::sqrt(2) / 4, 1e-9);
  EXPECT_NEAR(mid->t1, 0.5 + std::sqrt(2) / 4, 1e-9);
  EXPECT_EQ(mid->kind, kCellQuadratic);
}

TEST_F(CellList, PieceReachingIntoAGapFillsOnlyTheGap) {
  CellPiece left = Piece(1, 0, 0.3, 0, 0, 0, 0.5), right = Piece(1, 0.6, 1, 0, 0, 0, 0.5);
  AddCellPiece(&left);
  AddCellPiece(&right);
  CellPiece high = Piece(1, 0.1, 0.9, 0, 0, 0, 0.8);
  InsertCellPiece(&high);
  ASSERT_EQ(Count(), 3);
  CellPiece* gap = cell_state().head->next;
  EXPECT_NEAR(gap->t0, 0.3, 1e-12);
  EXPECT_NEAR(gap->t1, 0.6, 1e-12);
  EXPECT_EQ(gap->v0, 0.8);
  EXPECT_EQ(cell_state().head->v1, 0.5);
}

TEST_F(CellList, CoveredDomainBoundsTheReach) {
  cell_state().reach = 1000;
  SetLineSite(0, 0, 10, 0);
  AddLineSiteCap();  // value 10 / L = 1: distance 10
  CellPiece p = Piece(1, 0, 1, 0, 0, 0, 0.3);  // distance 3
  InsertCellPiece(&p);
  EXPECT_LE(cell_state().reach, 2.1 * 3 + 1e-9);
  EXPECT_NEAR(cell_state().reachU, cell_state().reach / 10, 1e-12);
}

TEST_F(CellList, LinePiecesRejoinAndAppendKeepsOrder) {
  CellPiece a = Piece(1, 0, 0.5, 0, 0, 0, 0.5), b = Piece(1, 0.5, 1, 0, 0, 0, 0.5);
  AddCellPiece(&b)->obstacle = 3;
  AddCellPiece(&a)->obstacle = 3;
  JoinCellPieces();
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(cell_state().head->t1, 1);
  CellPiece early = Piece(1, 0.2, 0.4, 0, 0, 0, 0.1);
  EXPECT_EQ(AppendCellPiece(&early), nullptr) << "only at or after the tail's end";
}

class Bisectors : public CellList {};

TEST_F(Bisectors, LineAndSegment) {
  struct Case {
    const char* what;
    P2 p, q;
    int pieces;
  } cases[] = {
      {"opposite parallel: the midline", {10, 4}, {0, 4}, 1},
      {"same direction", {0, 4}, {10, 4}, 0},
      {"on the right", {10, -4}, {0, -4}, 0},
      {"beyond the reach", {10, 40}, {0, 40}, 0},
  };
  for (const Case& c : cases) {
    FreeCellPieces();
    cell_state().reach = 21;
    SetLineSite(0, 0, 10, 0);
    EXPECT_EQ(LineLineBisector(c.p.x, c.p.y, c.q.x, c.q.y), c.pieces) << c.what;
  }
  FreeCellPieces();
  SetLineSite(0, 0, 10, 0);
  LineLineBisector(10, 4, 0, 4);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(cell_state().head->kind, kCellLinear);
  EXPECT_NEAR(cell_state().head->v0, 0.4 / 2, 1e-12) << "v_p / 2 in site units";
  EXPECT_NEAR(cell_state().head->c1, 0, 1e-12);
}

TEST_F(Bisectors, ConvexVertexGivesNothingForEitherSite) {
  // A left turn above the line site, and the same vertex passed the other
  // way: a right turn, reflex for the region below it.
  EXPECT_EQ(LineVertexBisector(5, 4, 2, 8, 8, 8), 0);
  EXPECT_EQ(LineVertexBisector(5, 4, 8, 8, 2, 8), 1);
  // Corner sites at the origin.
  SetCornerSite(0, 0, -1, 0, 0, 1);  // incoming +x, outgoing +y: left turn
  EXPECT_EQ(cell_state().kind, -1);
  SetCornerSite(0, 0, 0, -1, -1, 0);  // incoming +y, outgoing -x: left turn
  EXPECT_EQ(cell_state().kind, -1);
  SetCornerSite(0, 0, -1, 0, 0, -1);  // incoming +x, outgoing -y: right turn
  ASSERT_EQ(cell_state().kind, 1);
  EXPECT_NEAR(cell_state().span, kPi / 2, 1e-12);
  // Convex obstacle vertex at (5, 5): left turn.
  EXPECT_EQ(CornerVertexBisector(5, 5, 5, 3, 3, 5), 0);
}

TEST_F(Bisectors, SegmentWhoseFootLiesBehindTheCorner) {
  SetCornerSite(0, 0, -1, 0, 0, -1);  // reflex: the cell opens to the upper right
  ASSERT_EQ(cell_state().kind, 1);
  // The segment's direction leaves the vertex on its right.
  EXPECT_EQ(CornerLineBisector(-5, 5, 5, 5), 0);
  // The same segment reversed faces the vertex.
  EXPECT_GE(CornerLineBisector(5, 5, -5, 5), 1);
}

TEST_F(Bisectors, EveryPointOfAPieceIsEquidistant) {
  // Line site and a facing segment at an angle; corner site and a vertex.
  SetLineSite(0, 0, 10, 0);
  ASSERT_EQ(LineLineBisector(12, 6, -2, 3), 1);
  ASSERT_EQ(LineVertexBisector(5, 4, 8, 8, 2, 8), 1);
  for (CellPiece* p = cell_state().head; p; p = p->next) {
    for (double t = p->t0; t <= p->t1; t += (p->t1 - p->t0) / 8) {
      double x = t, y = CellPieceValue(p, t);
      const double d = y * cell_state().scale;
      if (d > 9.99) continue;  // the cap
      SiteToWorld(&x, &y);
      EXPECT_NEAR(std::fabs(y), d, 1e-9);
      const double other = std::fmin(SegmentDistance(x, y, {12, 6}, {-2, 3}), std::hypot(x - 5, y - 4));
      EXPECT_NEAR(other, d, 1e-9) << "at u " << t;
    }
  }
}

TEST_F(CellList, SitesAndFrames) {
  // A point at the corner vertex maps to the angle -1.
  SetCornerSite(0, 0, -1, 0, 0, -1);
  double x = 0, y = 0;
  SiteToLocal(&x, &y);
  EXPECT_EQ(x, -1.0);
  // Round trip through the corner frame.
  x = 1, y = 2;
  SiteToLocal(&x, &y);
  SiteToWorld(&x, &y);
  EXPECT_NEAR(x, 1, 1e-12);
  EXPECT_NEAR(y, 2, 1e-12);
  // A straight run and a right turn below the cross product limit.
  SetCornerSite(0, 0, -1, 0, 1, 0);
  EXPECT_EQ(cell_state().kind, -1);
  SetCornerSite(0, 0, -1, 0, 1, -1e-8);
  EXPECT_EQ(cell_state().kind, -1);
  // The pass radius times the span below half the tolerance: no site.
  mill_core().radius = 0.001;
  SetCornerSite(0, 0, -1, 0, 1, -1);  // span pi/4: 0.00079 < 0.005
  EXPECT_EQ(cell_state().kind, -1);
  mill_core().radius = 10;
  SetCornerSite(0, 0, -1, 0, 1, -1);
  EXPECT_EQ(cell_state().kind, 1);
  // A zero-length line is no site.
  SetLineSite(3, 3, 3, 3);
  EXPECT_EQ(cell_state().kind, -1);
}

TEST_F(CellsTest, OpenContourHasNoEndCornersAndClosedKeepsItsClosingCorner) {
  // An open right turn: one corner, stored on the second line.
  Build({{{0, 0}, {10, 0}, {10, -10}}}, false);
  ASSERT_EQ(Cells(100), 1);
  BCntElement* start = bcnt_builder().head->first;
  BCntElement* l1 = start->next;
  BCntElement* l2 = l1->next;
  EXPECT_EQ(CornerCellOf(start), nullptr);
  EXPECT_EQ(CornerCellOf(l1), nullptr);
  EXPECT_NE(CornerCellOf(l2), nullptr);
  EXPECT_NE(LineCellOf(l1), nullptr);
  EXPECT_NE(LineCellOf(l2), nullptr);
  Release();
  // A clockwise square: every vertex is reflex for the outside region;
  // the closing corner goes to the start element.
  Build({Reversed(Rect(0, 0, 10, 10))});
  ASSERT_EQ(Cells(5), 1);
  start = bcnt_builder().head->first;
  EXPECT_NE(CornerCellOf(start), nullptr);
  int corners = 0;
  for (BCntElement* e = start->next; e; e = e->next) corners += CornerCellOf(e) != nullptr;
  EXPECT_EQ(corners, 3);
}

TEST_F(CellsTest, OneOpenLineTracesOneLineOnItsLeft) {
  Build({{{0, 0}, {10, 0}}}, false);
  ASSERT_EQ(Cells(2), 1);
  BCnt* traced = Trace();
  ASSERT_NE(traced, nullptr);
  EXPECT_EQ(traced->next, nullptr);
  const BCntElement* a = traced->first;
  ASSERT_NE(a, nullptr);
  const BCntElement* b = a;
  while (b->next) b = b->next;
  EXPECT_NEAR(a->x, 0, 1e-9);
  EXPECT_NEAR(a->y, 2, 1e-9);
  EXPECT_NEAR(b->x, 10, 1e-9);
  EXPECT_NEAR(b->y, 2, 1e-9);
  EXPECT_NEAR(a->param, 0, 1e-9) << "the second point is the foot on the site";
  EXPECT_NEAR(b->param, 10, 1e-9);
  EXPECT_NEAR(b->paramIn, 0, 1e-9);
  FreeBCntList(&traced);
}

TEST_F(CellsTest, CornerCapIsTracedAsOneArcAndTheRingCloses) {
  // Outside a clockwise square at radius 2: four lines and four arcs.
  Build({Reversed(Rect(0, 0, 10, 10))});
  ASSERT_EQ(Cells(2), 1);
  BCnt* traced = Trace();
  ASSERT_NE(traced, nullptr);
  EXPECT_EQ(traced->next, nullptr);
  EXPECT_EQ(traced->closed, 1);
  int arcs = 0;
  for (const BCntElement* e = traced->first; e; e = e->next)
    if (e->kind == 2) {
      ++arcs;
      EXPECT_EQ(e->arcDir, -1);
      EXPECT_NEAR(e->radius, 2, 1e-9);
      EXPECT_NEAR(std::hypot(e->x - e->cx, e->y - e->cy), 2, 1e-9);
      EXPECT_TRUE((e->cx == 0 || e->cx == 10) && (e->cy == 0 || e->cy == 10)) << "about the vertex";
    }
  EXPECT_EQ(arcs, 4);
  FreeBCntList(&traced);
}

TEST_F(CellsTest, TracedEndsWithinTwoTolerancesCloseOrJoin) {
  // Traced pieces as builder contours: a from (0, 0) to (10, 0), then the
  // others; tol is 0.01 and the join distance 2 tol.
  struct Case {
    const char* what;
    std::vector<Polygon> others;
    int nearest;     // index of the contour found for a, -1 none
    bool aClosed;    // a marked closed instead
  } cases[] = {
      {"a start 1.5 tol past a's end", {{{10.015, 0}, {20, 5}}}, 1, false},
      {"a start 2.5 tol past a's end", {{{10.025, 0}, {20, 5}}}, -1, false},
      {"an end 1.5 tol before a's start", {{{-5, 5}, {0, -0.015}}}, 1, false},
      {"the nearer of two", {{{10.015, 0}, {20, 5}}, {{10.005, 0}, {20, -5}}}, 2, false},
      {"a closed one is no candidate", {{{10.005, 0}, {20, 5}, {10.01, 0.005}}}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Polygon> polys{{{0, 0}, {10, 0}}};
    polys.insert(polys.end(), c.others.begin(), c.others.end());
    Build(polys, false);
    std::vector<BCnt*> list;
    for (BCnt* k = bcnt_builder().head; k; k = k->next) list.push_back(k);
    BCnt* found = FindNearestOpenBCnt(list[0], 0.02);
    EXPECT_EQ(found, c.nearest < 0 ? nullptr : list[static_cast<size_t>(c.nearest)]);
    EXPECT_EQ(list[0]->closed != 0, c.aClosed);
    Release();
  }
  // A traced contour whose ends are within 2 tol is closed by a closing
  // element; farther apart it stays open.
  for (double gap : {0.019, 0.021}) {
    Build({{{0, 0}, {10, 0}, {10, 10}, {gap, 0}}}, false);
    BCnt* k = bcnt_builder().head;
    CloseBCntByPoints(k);
    EXPECT_EQ(k->closed, gap < 0.02 ? 1 : 0) << gap;
    const BCntElement* last = k->first;
    while (last->next) last = last->next;
    EXPECT_EQ(last->x == 0 && last->y == 0, gap < 0.02) << gap;
    DetachBCntBuilder();
    bcnt_builder().head = k;
    Release();
  }
}

TEST_F(CellList, OutputOfPieces) {
  mill_core().radius = 3;
  SetLineSite(0, 0, 10, 0);
  // Shorter than epsilon: only its start.
  CellPiece tiny = Piece(1, 0.5, 0.5 + kEps / 4, 0, 0, 0, 0.1);
  WriteCellPiece(&tiny);
  ASSERT_EQ(written().size(), 1u);
  // Linear: its two ends, the depth above the radius written as the radius.
  written().clear();
  CellPiece ramp = Piece(1, 0, 1, 0.5, 0, 0, 0.1);  // distances 1 .. 6
  WriteCellPiece(&ramp);
  ASSERT_EQ(written().size(), 2u);
  EXPECT_NEAR(written()[0].r, 1, 1e-12);
  EXPECT_NEAR(written()[1].r, 3, 1e-12) << "limited to the pass radius";
  EXPECT_NEAR(written()[1].x, 10, 1e-12);
  EXPECT_NEAR(written()[1].y, 6, 1e-12);
  // A circle piece over 0.16 rad about a corner: one arc.
  written().clear();
  SetCornerSite(0, 0, -1, 0, 0, -1);
  CellPiece circle = Piece(5, 0, 1, 0, 0, 3);
  WriteCellPiece(&circle);
  ASSERT_EQ(written().size(), 2u);
  EXPECT_TRUE(written()[1].arc);
  EXPECT_NEAR(std::hypot(written()[1].x, written()[1].y), 3, 1e-12);
}

TEST_F(CellsTest, StateHasContoursOnlyWhileStored) {
  EXPECT_EQ(MillCoreHasContours(), 0);
  Build({Reversed(Rect(0, 0, 10, 10))});
  ASSERT_EQ(Cells(2), 1);
  BCnt* working = bcnt_builder().head;
  DetachBCntBuilder();
  BCnt* copy = CopyBCntsWithCells(nullptr, working);
  DetachBCntBuilder();
  mill_core().stored = copy;
  EXPECT_EQ(MillCoreHasContours(), 1);
  // Freeing the working cells leaves the copy's intact.
  bcnt_builder().head = working;
  FreeMillCoreCells();
  DetachBCntBuilder();
  int pieces = 0;
  for (BCnt* c = copy; c; c = c->next)
    for (BCntElement* e = c->first; e; e = e->next)
      for (CellPiece* p = LineCellOf(e); p; p = p->next) ++pieces;
  EXPECT_GT(pieces, 0);
  FreeBCntList(&working);
  FreeMillCoreContours();
  EXPECT_EQ(MillCoreHasContours(), 0);
  EXPECT_EQ(bcnt_builder().head, nullptr);
}

TEST_F(CellsTest, APieceWithoutMemoryFailsTheBuild) {
  // Every allocation of the build in turn: the build fails with 201 and
  // leaves no cell behind, or succeeds untouched.
  int failed = 0;
  for (long k = 0; k < 400; k += 7) {
    Build({Rect(0, 0, 10, 10), Reversed(Rect(3, 3, 6, 6))});
    plat::ui::reset();
    int result;
    long injected;
    {
      plat::fault::Injection fault(plat::fault::Point::allocation, k);
      result = Cells(3);
      injected = fault.injected();
    }
    EXPECT_EQ(result, injected > 0 ? 0 : 1) << k;
    EXPECT_EQ(error_was_shown(201), injected > 0) << k;
    EXPECT_EQ(cell_state().head, nullptr);
    failed += injected > 0;
    Release();
  }
  EXPECT_GT(failed, 0);
}

TEST_F(CellsTest, ParamsAreStoredByTheirMagnitude) {
  SetContourMillParams(-4, 2, 10, 0, 0, 1);
  EXPECT_EQ(mill_core().radius, 4);
  EXPECT_EQ(mill_core().joinFactor, 4);
  EXPECT_EQ(mill_core().lowLimit, -2);
  EXPECT_EQ(mill_core().curZ, 1);
}

TEST_F(CellsTest, DegenerateInputBuildsWithoutACrash) {
  // A contour of only a start point, an empty list, a zero-length member,
  // a self-touching outline.
  zor2d::FreeBCntBuilder();
  zor2d::BCntBuilderNewContour();
  EXPECT_EQ(Cells(2), 1);
  Release();
  EXPECT_EQ(Cells(2), 1);
  Release();
  Build({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  // A repeated point inside the chain (the builder drops coincident points
  // as they are added, so it is linked in by hand).
  BCntElement* e = bcnt_builder().head->first->next->next;
  BCntElement dup = *e;
  BCntElement* extra = InsertBCntElement(e, e->next, dup);
  ASSERT_NE(extra, nullptr);
  extra->x = e->x, extra->y = e->y;
  ASSERT_EQ(Cells(20), 1);
  for (const Written& w : VCarve()) {
    EXPECT_TRUE(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.r));
    EXPECT_NEAR(std::fmin(Distance(w.x, w.y), 20.0), w.r, 0.02);
  }
  Release();
  // Two squares touching at a vertex, as one outline.
  Build({{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}}});
  EXPECT_EQ(Cells(20), 1);
  for (const Written& w : VCarve()) EXPECT_TRUE(std::isfinite(w.r) && w.r >= 0 && w.r <= 20);
}

}  // namespace
