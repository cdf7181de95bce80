// The pieces of the fillet results: repeated pieces, cuts joined from
// boundary to boundary, chain triples split at a section, the computation
// over surface pairs that give no chain, and an interrupted assembly that
// leaves nothing behind.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_results.h"
#include "modelling/fillet_state.h"
#include "trimmed_test_surfaces.h"

namespace {

using namespace zor::modelling;
using fillet_test::plane_entity;

// A point chain along x from x0 to x1 at (y, z), n points.
Obj3D* chain_along_x(double x0, double x1, double y, double z, int n) {
  Obj3D* c = Obj3D_CreateChain();
  // The step is (x1 - x0) / (n - 1), so n must be at least 2 and both ends are hit: 2 to 8 with 7
  // points gives x = 2, 3, ..., 8.
  for (int i = 0; i < n; ++i) Obj3D_ChainAddPoint(c, x0 + (x1 - x0) * i / (n - 1), y, z);
  return c;
}

// The points are (u, v) pairs in a surface's unit parameter square with z left at 0, not model
// coordinates.
Obj3D* uv_polyline(std::initializer_list<Point3d> points) { return zor::model::test::make_polyline(points); }

class FilletResults : public zor::model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    zor::model::set_global_tolerance(0.05);
    zor::model::clear_errors();
    // The fillet state outlives a single test, so it is put back to its defaults here; otherwise
    // options or a radius set by one test would reach the next.
    fillet_state() = FilletState{};
    ResetFilletDriver();
  }
  void TearDown() override {
    // Done here as well, so that a test that ends early cannot leave its Esc probe to interrupt
    // the following ones.
    zor::model::set_esc_probe(nullptr);
    ModelTest::TearDown();
  }
};

TEST_F(FilletResults, ChainsThatRunAlongEachOtherAreOneFillet) {
  Obj3D* a = chain_along_x(0, 10, 0, 0, 11);
  Obj3D* b = chain_along_x(2, 8, 0.1, 0, 7);    // a part of a
  Obj3D* c = chain_along_x(0, 10, 30, 0, 11);   // elsewhere
  // The result tells which chain lies along the other: 1 for the first along the second, 2 for the
  // second along the first, 0 for neither. The 0.1 between a and b is within the distance 2, the
  // 30 to c is not.
  EXPECT_EQ(ChainOverlap(b, a, 2), 1);
  EXPECT_EQ(ChainOverlap(a, b, 2), 2);
  EXPECT_EQ(ChainOverlap(a, c, 2), 0);
  EXPECT_EQ(ChainLiesAlong(a, nullptr, 2), 0);
  // Doubles near 3 are about 4.4e-16 apart, so both offsets survive the addition and the two
  // checks hold the limit between 1e-14 and 1e-12.
  EXPECT_TRUE(PointsCoincide({1, 2, 3}, {1, 2, 3 + 1e-14}));
  EXPECT_FALSE(PointsCoincide({1, 2, 3}, {1, 2, 3 + 1e-12}));
  // Pieces (a, a') and (b, b'): b lies along a on both sides, so b repeats.
  Obj3D* a2 = chain_along_x(0, 10, 0, 2, 11);
  Obj3D* b2 = chain_along_x(2, 8, 0, 2.1, 7);
  Obj3D* c2 = chain_along_x(0, 10, 30, 2, 11);
  const std::vector<Obj3D*> dup = DuplicatePieces({{a, a2}, {b, b2}, {c, c2}}, 2);
  ASSERT_EQ(dup.size(), 1u);
  // A repeated piece is reported by its first chain, and the shorter piece is the one that counts
  // as the repeat.
  EXPECT_EQ(dup[0], b);
}

TEST_F(FilletResults, ManyPiecesStillFindTheirRepeats) {
  // 60 separate pieces, the last one repeating the first: the test runs
  // above 50 pieces too.
  std::vector<std::pair<Obj3D*, Obj3D*>> pieces;
  // Neighbours are 10 apart in y, well over the distance 2, so none of these 60 repeats another.
  for (int i = 0; i < 60; ++i)
    pieces.emplace_back(chain_along_x(0, 10, 10.0 * i, 0, 6), chain_along_x(0, 10, 10.0 * i, 2, 6));
  // Its points at x = 1, 3, 5, 7, 9 fall midway between those of the first piece at 0, 2, ..., 10,
  // so the repeat has to be found without a shared point.
  pieces.emplace_back(chain_along_x(1, 9, 0, 0, 5), chain_along_x(1, 9, 0, 2, 5));
  const std::vector<Obj3D*> dup = DuplicatePieces(pieces, 2);
  ASSERT_EQ(dup.size(), 1u);
  EXPECT_EQ(dup[0], pieces.back().first);
  EXPECT_TRUE(DuplicatePieces({pieces[0]}, 2).empty());
}

TEST_F(FilletResults, PartialCutsJoinFromBoundaryToBoundary) {
  const double o[] = {0, 0, 0}, a[] = {10, 0, 0}, b[] = {0, 10, 0};
  Obj3D* s = plane_entity(o, a, b);
  // Three pieces across the unit square in a shuffled order.
  Obj3D* mid = uv_polyline({{0.4, 0.5, 0}, {0.7, 0.5, 0}});
  Obj3D* last = uv_polyline({{0.7, 0.5, 0}, {1.0, 0.5, 0}});
  Obj3D* first = uv_polyline({{0.0, 0.5, 0}, {0.2, 0.5, 0}, {0.4, 0.5, 0}});
  EntListNode* cuts = nullptr;
  for (Obj3D* c : {mid, last, first}) EntList_Append(&cuts, c);
  // The order has to come from the ends: first starts on the edge u = 0 and meets mid at 0.4, mid
  // meets last at 0.7, and last ends on the edge u = 1. Each joint point is kept once.
  Obj3D* joined = ChainPartialCuts(s, cuts);
  ASSERT_NE(joined, nullptr);
  const CurveRecord* r = CurveOf(joined);
  ASSERT_EQ(r->count, 5);  // 3 + 2 + 2 - 2
  EXPECT_EQ(r->points[0].x, 0.0);
  EXPECT_EQ(r->points[4].x, 1.0);
  // One cut from edge to edge alone does not trim; an inner start none.
  EntListNode* single = nullptr;
  Obj3D* across = uv_polyline({{0.0, 0.3, 0}, {1.0, 0.3, 0}});
  EntList_Append(&single, across);
  EXPECT_EQ(ChainPartialCuts(s, single), nullptr);
  EntListNode* inner = nullptr;
  EntList_Append(&inner, mid);
  EXPECT_EQ(ChainPartialCuts(s, inner), nullptr);
  // A parameter point outside the trimmed region is not on its boundary.
  const double ho[] = {0, 0, 0};
  Obj3D* holed = fillet_test::plane_with_hole(ho, a, b, 0.3, 0.3, 0.7, 0.7);
  Obj3D* in_hole = uv_polyline({{0.1, 0.5, 0}, {0.5, 0.5, 0}});
  // Neither end qualifies: (0.1, 0.5) is inside the region away from its edges, and (0.5, 0.5) is
  // in the middle of the hole.
  EXPECT_EQ(CurveEndsOnBoundary(holed, in_hole), 0);
  Obj3D* to_edge = uv_polyline({{0.8, 0.5, 0}, {1.0, 0.5, 0}});
  // One end is enough here: 0.8 lies inside the region, 1.0 on its outer edge.
  EXPECT_EQ(CurveEndsOnBoundary(holed, to_edge), 1);
  EntList_Free(&cuts);
  EntList_Free(&single);
  EntList_Free(&inner);
}

TEST_F(FilletResults, TriplesSplitAtASection) {
  std::vector<Point3d> r0, r1, r2;
  for (int i = 0; i < 5; ++i) r0.push_back({double(i), 0, 0}), r1.push_back({double(i), 1, 0}), r2.push_back({double(i), 1, 1});
  PointRows rows;
  // The rows only point into the vectors, which must stay alive and unresized while rows is in
  // use.
  rows.row[0] = r0.data(), rows.row[1] = r1.data(), rows.row[2] = r2.data();
  rows.n = 5;
  const Point3d X[3] = {{2.5, 0, 0}, {2.5, 1, 0}, {2.5, 1, 1}};
  // Mode 0 splits at row point 2, which both halves share: 0, 1, 2 and 2, 3, 4. Mode 1 puts X
  // after point 2: 0, 1, 2, X and X, 3, 4. Mode -1 puts X before it: 0, 1, X and X, 2, 3, 4.
  struct Case {
    int mode, first, second;
    double first_last_x, second_first_x;
  } cases[] = {{0, 3, 3, 2, 2}, {1, 4, 3, 2.5, 2.5}, {-1, 3, 4, 2.5, 2.5}};
  for (const Case& k : cases) {
    ChainTriple a, b;
    ASSERT_EQ(SplitChainTriple(rows, X, 2, k.mode, &a, &b), 1);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(ChainOf(a.chain[c])->count, k.first) << k.mode;
      EXPECT_EQ(ChainOf(b.chain[c])->count, k.second) << k.mode;
    }
    EXPECT_EQ(ChainOf(a.chain[0])->tail->point.x, k.first_last_x);
    EXPECT_EQ(ChainOf(b.chain[0])->head->point.x, k.second_first_x);
  }
  // The piece between indices 3 and 1 is taken from 1 to 3.
  ChainTriple piece;
  ASSERT_EQ(ChainPieceBetween(rows, nullptr, nullptr, 3, 0, 1, 0, &piece), 1);
  EXPECT_EQ(ChainOf(piece.chain[2])->count, 3);
  EXPECT_EQ(ChainOf(piece.chain[2])->head->point.x, 1);
  ChainTriple open_end;
  // An end index of -1 leaves the piece open to the end of the rows: points 3 and 4.
  ASSERT_EQ(ChainPieceBetween(rows, nullptr, nullptr, 3, 0, -1, 0, &open_end), 1);
  EXPECT_EQ(ChainOf(open_end.chain[0])->count, 2);
}

TEST_F(FilletResults, SectionOnChainEndsOnlyAtItsPoint) {
  Obj3D* c = chain_along_x(0, 10, 0, 0, 11);
  EXPECT_EQ(SectionOnChain(c, {5, 0, 0}, 5), 1);
  EXPECT_EQ(SectionOnChain(c, {0, 0, 0}, 0), 1);
  // The index is valid, but the point lies 1 off the chain's start.
  EXPECT_EQ(SectionOnChain(c, {-1, 0, 0}, 0), 0);
  // The point is on the chain, but the last index is 10.
  EXPECT_EQ(SectionOnChain(c, {5, 0, 0}, 11), 0);
  EXPECT_EQ(SectionOnChain(nullptr, {5, 0, 0}, 5), 0);
}

TEST_F(FilletResults, NoChainForThreePairsShowsFourFiftyOneOnce) {
  const double o[] = {0, 0, 0}, a[] = {10, 0, 0}, b[] = {0, 10, 0};
  Obj3D* floor = plane_entity(o, a, b);
  Obj3D* shell = Obj3D_CreateShell();
  // The planes are parallel to the floor and at least 100 away, while a ball of radius 2 spans
  // only 4, so no pair can give a chain.
  for (double z : {100.0, 200.0, 300.0}) {
    const double oz[] = {0, 0, z};
    Obj3D_ShellAddSurface(shell, plane_entity(oz, a, b), 0);
  }
  Obj3D_Commit(floor);
  Obj3D_Commit(shell);
  FilletState& f = fillet_state();
  f.first_object = floor, f.second_object = shell;
  fillet_run().surface[0] = floor;
  f.working_radius = 2;
  f.options = kMakeCurves | kTrimExt;
  const int steps = Undo_Current();
  // The call still returns 1; the failure shows as a single error 451 for all three pairs, with no
  // undo step added.
  EXPECT_EQ(FilletCompute(0, 2, 10), 1);
  EXPECT_EQ(zor::model::last_error(), 451);
  EXPECT_EQ(zor::model::error_count(), 1);
  EXPECT_EQ(Undo_Current(), steps);
  EXPECT_EQ(zor::model::global_tolerance(), 0.05);
  EXPECT_EQ(FilletSideList(1).count(), 3);
}

int esc_now() { return 1; }

TEST_F(FilletResults, EscWhilePiecesAreProcessedLeavesNothing) {
  FilletPairLists lists;
  EntListNode* pair[6] = {};
  Obj3D* a = chain_along_x(0, 10, 0, 0, 11);
  Obj3D* b = chain_along_x(0, 10, 0, 2, 11);
  Obj3D* c = chain_along_x(0, 10, 2, 2, 11);
  EntList_Append(&pair[0], a);
  EntList_Append(&pair[0], b);
  EntList_Append(&pair[1], c);
  EntList_Append(&pair[3], a);
  EntList_Append(&pair[3], b);
  EntList_Append(&pair[2], nullptr);
  EntList_Append(&pair[2], nullptr);
  EntList_Append(&pair[4], nullptr);
  // The heads are copied into lists, so the clean-up below goes through lists and not through
  // pair.
  for (int k = 0; k < 6; ++k) lists.lists[k].push_back(pair[k]);
  const double o[] = {0, 0, 0}, fa[] = {10, 0, 0}, fb[] = {0, 10, 0};
  Obj3D* s1 = plane_entity(o, fa, fb);
  Obj3D* s2 = plane_entity(o, fb, fa);
  const int steps = Undo_Current();
  zor::model::set_esc_probe(esc_now);
  EXPECT_EQ(FilletOneRadiusAssemble(lists, s1, s2, s1, s2, 2, kMakeCurves | kTrimBase, 1), 0);
  zor::model::set_esc_probe(nullptr);
  EXPECT_EQ(Undo_Current(), steps);
  // s1 and s2 were never committed, so anything in the model list would come from the interrupted
  // assembly.
  EXPECT_EQ(zor::model::model_list().head, nullptr);
  for (auto& l : lists.lists)
    for (EntListNode*& h : l) EntList_Free(&h);
}

// Two traced pieces of one straight fillet of R 2 between z = 0 and x = 0
// (the second a part of the first): one surface and one pair of contact
// curves, in one undo step.
TEST_F(FilletResults, TwoPiecesOfOneFilletGiveOneSurface) {
  const double o[] = {0, 0, 0}, fa[] = {20, 0, 0}, fb[] = {0, 10, 0}, wa[] = {0, 10, 0}, wb[] = {0, 0, 20};
  Obj3D* floor = plane_entity(o, fa, fb);
  Obj3D* wall = plane_entity(o, wa, wb);
  Obj3D_Commit(floor);
  Obj3D_Commit(wall);
  // Drops the steps of committing the two planes.
  Undo_Clear();
  auto along_y = [](double x, double z, double y0, double y1, int n) {
    Obj3D* c = Obj3D_CreateChain();
    for (int i = 0; i < n; ++i) Obj3D_ChainAddPoint(c, x, y0 + (y1 - y0) * i / (n - 1), z);
    return c;
  };
  EntListNode* pair[6] = {};
  // Both pieces have points 0.5 apart (10 / 20 and 6 / 12), the second covering y = 2 to 8 of the
  // first.
  for (auto [y0, y1, n] : {std::tuple{0.0, 10.0, 21}, std::tuple{2.0, 8.0, 13}}) {
    Obj3D* a = along_y(2, 0, y0, y1, n);
    Obj3D* b = along_y(0, 2, y0, y1, n);
    EntList_Append(&pair[0], a);
    EntList_Append(&pair[0], b);
    // The centre line is 2 from both planes, above the contacts at x = 2 and beside those at z =
    // 2.
    EntList_Append(&pair[1], along_y(2, 2, y0, y1, n));
    EntList_Append(&pair[3], along_y(2, 0, y0, y1, n));
    EntList_Append(&pair[3], along_y(0, 2, y0, y1, n));
    EntList_Append(&pair[4], nullptr);
  }
  FilletPairLists lists;
  for (int k = 0; k < 6; ++k) lists.lists[k].push_back(pair[k]);
  const int steps = Undo_Current();
  ASSERT_EQ(FilletOneRadiusAssemble(lists, floor, wall, floor, wall, 2, kMakeCurves, 1), 1);
  EXPECT_EQ(Undo_Current(), steps + 1);
  int surfaces = 0, curves = 0;
  // The planes are left out of the count; a repeat that was kept would give two surfaces and four
  // curves.
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) {
    if (SurfaceOf(e) && e != floor && e != wall) ++surfaces;
    if ((e->type & kTypeBits) == kTypeSpline) ++curves;
  }
  EXPECT_EQ(surfaces, 1);
  EXPECT_EQ(curves, 2);
  FreeFilletListsAll(lists);
}

}  // namespace
