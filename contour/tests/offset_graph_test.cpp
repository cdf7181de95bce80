// The piece graph of the offset resolution: node numbers, the four phases
// of the classification, the approach walk and the corner fan.
#include <cmath>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/combine.h"
#include "contour/cross_list.h"
#include "offset_stages.h"
#include "contour/tolerances.h"
#include "test_util.h"

namespace {

std::vector<PieceGroup*> Groups(PieceGroup* g) {
  std::vector<PieceGroup*> v;
  for (; g; g = g->next) v.push_back(g);
  return v;
}

class OffsetGraphTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scope_ = new EngineToleranceScope(kEngineEps, 5 * kEngineEps);
    gOffsetII = OffsetIIState{};
    gOffsetII.layerDistance = 1.0;
    tf_ = gEngineTol.tolFar;
  }
  void TearDown() override {
    FreePieceGroups(&groups_);
    FreeCrossNodeList(&crossings_);
    FreeBCntList(&contours_);
    FreeBCntList(&pieces_);
    FreeBCntList(&source_);
    delete scope_;
    EngineTest::TearDown();
  }
  BCnt* Add(BCnt* c) {
    BCnt** l = &contours_;
    while (*l) l = &(*l)->next;
    *l = c;
    return c;
  }
  BCnt* Line(std::vector<Pt> pts) { return Add(MakeContour(MakePolyline(pts))); }
  // Cuts the contours at their crossings and numbers the ends.
  void Build(BCnt* list, bool cross = true) {
    for (BCnt* a = cross ? list : nullptr; a; a = a->next)
      for (BCnt* b = a->next; b; b = b->next) ASSERT_EQ(CrossBCnts(a, b, &crossings_), 0);
    ASSERT_EQ(ContourListToLevelItems(list, crossings_, &groups_), 0);
    ASSERT_EQ(OffsetIINumberPieceEnds(groups_, &degrees_), 0);
  }
  // The offset pieces of the square, updated as the resolution finds them;
  // with a per-vertex distance, every vertex of the square carries it.
  void SquarePieces(bool ccw, double perVertex = 0) {
    source_ = MakeRect(0, 0, 10, 10, ccw);
    if (perVertex > 0) {
      gOffsetII.distanceMode = 1;
      for (BCntElement* e = source_->first; e; e = e->next) e->param = perVertex;
    }
    gOffsetII.cycleFlags = 1;
    ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &pieces_), 0);
    for (BCnt* p = pieces_; p; p = p->next) UpdateBCnt(p);
  }
  void Classify() { ASSERT_EQ(OffsetIIClassifyPieces(groups_, &degrees_, 0, 0), 0); }

  EngineToleranceScope* scope_ = nullptr;
  double tf_ = 0;
  BCnt* contours_ = nullptr;
  BCnt* pieces_ = nullptr;
  BCnt* source_ = nullptr;
  CrossNode* crossings_ = nullptr;
  PieceGroup* groups_ = nullptr;
  std::vector<int> degrees_;
};

// Two crossing lines: the crossing is one positive node of degree 4, the
// free ends negative nodes of degree 1; a closed contour without crossings
// is one piece whose two ends share a negative node.
TEST_F(OffsetGraphTest, NodeNumbersAndDegrees) {
  Line({{0, 0}, {10, 10}});
  Line({{0, 10}, {10, 0}});
  Build(contours_);
  auto g = Groups(groups_);
  ASSERT_EQ(g.size(), 4u);
  std::vector<std::pair<int, int>> want{{-1, 2}, {2, -3}, {-4, 2}, {2, -5}};
  for (size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i]->startSide, want[i].first) << i;
    EXPECT_EQ(g[i]->endSide, want[i].second) << i;
  }
  EXPECT_EQ(degrees_, (std::vector<int>{0, 1, 4, 1, 1, 1}));

  FreePieceGroups(&groups_);
  FreeCrossNodeList(&crossings_);
  FreeBCntList(&contours_);
  Add(MakeRect(0, 0, 10, 10));
  Build(contours_);
  ASSERT_NE(groups_, nullptr);
  EXPECT_EQ(groups_->next, nullptr);
  EXPECT_EQ(groups_->startSide, -1);
  EXPECT_EQ(groups_->endSide, -1);
  EXPECT_EQ(degrees_, (std::vector<int>{0, 2}));
}

// Preparation and closed pieces: a piece below 3 tolFar is short; a closed
// one is discarded when short, stays whole (short) below 4 tolFar, and is
// split at its middle into two free halves joined by a new node otherwise.
TEST_F(OffsetGraphTest, ShortAndClosedPieces) {
  struct Case {
    const char* name;
    double side;  // of a closed square; 0 for an open line of 2 tolFar
    std::vector<int> states;
  };
  const double tf = tf_;
  const Case cases[] = {
      {"open short", 0, {1}},
      {"closed below 3 tolFar", 0.6 * tf, {2}},
      {"closed below 4 tolFar", 0.9 * tf, {1}},
      {"closed long", 10, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreePieceGroups(&groups_);
    FreeBCntList(&contours_);
    if (c.side > 0) Add(MakeRect(0, 0, c.side, c.side));
    else Line({{0, 0}, {2 * tf, 0}});
    Build(contours_);
    Classify();
    auto g = Groups(groups_);
    ASSERT_EQ(g.size(), c.states.size());
    for (size_t i = 0; i < g.size(); ++i) EXPECT_EQ(g[i]->flags, c.states[i]) << i;
    if (g.size() == 2) {
      EXPECT_EQ(g[0]->endSide, -2);
      EXPECT_EQ(g[1]->startSide, -2);
      EXPECT_EQ(g[1]->endSide, -1);
      EXPECT_NEAR(g[0]->items->startPos, 0, 1e-9);
      EXPECT_NEAR(g[1]->items->startPos, 20, 1e-6);
      EXPECT_EQ(degrees_.size(), 3u);
    }
  }
}

// The pieces of an outward offset of a square: the corner arcs carry the
// corner mark, and neither the end tests nor the node tests discard a piece
// that keeps its distance.
TEST_F(OffsetGraphTest, CornerMarksAndKeptPieces) {
  SquarePieces(true);
  ASSERT_EQ(ContourListToLevelItems(pieces_, nullptr, &groups_), 0);
  ASSERT_EQ(OffsetIINumberPieceEnds(groups_, &degrees_), 0);
  Classify();
  auto g = Groups(groups_);
  ASSERT_EQ(g.size(), 8u);
  for (size_t i = 0; i < g.size(); ++i) {
    EXPECT_EQ(g[i]->tag, g[i]->contour->first->codeIn == 2 ? 1 : 0) << i;
    EXPECT_NE(g[i]->flags, 2) << i;
  }
}

// End tests with per-vertex and constant distances: a piece that passes
// nearer than the offset distance to the source point of another piece's
// end is discarded; the inner stretches of an inward square offset stay.
// Under one distance the tests read the layer distance, not the real one at
// the source point; where the distance varies they read the real one: the
// per-vertex case leaves the layer distance unset (0),
// so reading it there would keep the overhangs.
TEST_F(OffsetGraphTest, EndTestsDiscardOverhangs) {
  struct Case {
    const char* name;
    double perVertex;
    double layerDistance;
  };
  for (const Case& c : {Case{"one distance", 0, 1.0}, Case{"per-vertex distances", 1.0, 0}}) {
    SCOPED_TRACE(c.name);
    FreePieceGroups(&groups_);
    FreeCrossNodeList(&crossings_);
    FreeBCntList(&pieces_);
    FreeBCntList(&source_);
    degrees_.clear();
    gOffsetII = OffsetIIState{};
    gOffsetII.layerDistance = c.layerDistance;
    SquarePieces(false, c.perVertex);
    Build(pieces_);
    Classify();
    int kept = 0, dropped = 0;
    for (PieceGroup* g : Groups(groups_)) {
      const bool inner = g->startSide > 0 && g->endSide > 0;
      (inner ? kept : dropped) += 1;
      if (inner) {
        EXPECT_NE(g->flags, 2);
      }
      else EXPECT_EQ(g->flags, 2);
    }
    EXPECT_EQ(kept, 4);
    EXPECT_EQ(dropped, 8);
  }
}

// The approach walk: a piece that stays nearer than the lower bound runs
// along (positive code); one that leaves the band gives the first point in
// it; a far one and a stretch shorter than the margin give negative codes.
TEST_F(OffsetGraphTest, PieceApproachCodes) {
  struct Case {
    const char* name;
    std::vector<Pt> n;
    int code;  // sign of the code
  };
  const Case cases[] = {
      {"runs along", {{0, 0.01}, {10, 0.01}}, 1},
      {"leaves", {{0, 0}, {10, 5}}, 0},
      {"far", {{0, 100}, {10, 100}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreePieceGroups(&groups_);
    FreeBCntList(&contours_);
    Line({{0, 0}, {10, 0}});
    Line(c.n);
    ASSERT_EQ(ContourListToLevelItems(contours_, nullptr, &groups_), 0);
    PieceApproach ap;
    ASSERT_EQ(OffsetIIPieceApproach(groups_, groups_->next, 0.1, 0.1, 1.0, &ap), 0);
    if (c.code > 0) {
      EXPECT_GT(ap.code, 0);
    }
    if (c.code < 0) {
      EXPECT_LT(ap.code, 0);
    }
    if (c.code == 0) {
      ASSERT_EQ(ap.code, 0);
      const double d = std::hypot(ap.x - ap.nx, ap.y - ap.ny);
      EXPECT_GT(d, 0.1);
      EXPECT_LT(d, 1.0);
      EXPECT_NEAR(ap.y, 0, 1e-12);
      EXPECT_NEAR(ap.pos, ap.x, 1e-9);
    }
  }
  PieceApproach ap;
  ASSERT_EQ(OffsetIIPieceApproach(groups_, groups_->next, 0.1, 6, 1.0, &ap), 0);
  EXPECT_EQ(ap.code, -1);
}

// Two pieces from one node that stay within tolFar of each other run
// along each other (state 3); a diverging one stays free.
TEST_F(OffsetGraphTest, RunsAlongState) {
  Line({{0, 0}, {10, 0}});
  Line({{0, 0}, {10, 0.5 * tf_}});
  Line({{0, 0}, {-10, -5}});
  Build(contours_);
  Classify();
  auto g = Groups(groups_);
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0]->flags, 3);
  EXPECT_EQ(g[1]->flags, 3);
  EXPECT_EQ(g[2]->flags, 0);
}

// Two pieces that run along each other close a cycle only together with a
// free piece; without one, the piece that led to them goes nowhere.
TEST_F(OffsetGraphTest, RunningAlongPiecesNeedAFreePieceToCloseACycle) {
  for (bool withFree : {false, true}) {
    SCOPED_TRACE(withFree);
    FreePieceGroups(&groups_);
    FreeBCntList(&contours_);
    Line({{-10, 0}, {0, 0}});
    Line({{0, 0}, {10, 0}});
    Line({{0, 0}, {10, 0.5 * tf_}});
    if (withFree) Line({{0, 0}, {5, 5}, {10, 0}});
    Build(contours_, false);
    auto g = Groups(groups_);
    g[1]->flags = g[2]->flags = 3;
    std::vector<PieceGroup*> cycle;
    std::vector<int> reversed;
    ASSERT_EQ(OffsetIIFindCycle(groups_, &degrees_, &cycle, &reversed), 0);
    if (!withFree) {
      EXPECT_TRUE(cycle.empty());
      EXPECT_EQ(g[0]->flags, 2);
      EXPECT_EQ(g[1]->flags, 3);
      continue;
    }
    EXPECT_EQ(cycle, (std::vector<PieceGroup*>{g[3], g[1]}));
    EXPECT_EQ(reversed, (std::vector<int>{0, 1}));
  }
}

// Mapping a piece point to its source gives the same source and position
// whether or not the caller takes the offset distance there; the source
// point handed back with the real distance is the source's point at that
// position, and the distance is measured from it; without a distance to
// fill, the source point is the same.
TEST_F(OffsetGraphTest, SourceOfAPiecePointWithOrWithoutTheDistance) {
  SquarePieces(true);
  int mapped = 0;
  for (BCnt* p = pieces_; p; p = p->next) {
    const double len = p->last->cumLength;
    for (double x : {0.0, 0.3 * len, len}) {
      BCnt *a, *b;
      double pa, pb, d = -1;
      MapPieceToSource(p, x, &a, &pa, &d);
      MapPieceToSource(p, x, &b, &pb, nullptr);
      EXPECT_EQ(a, b);
      EXPECT_EQ(pa, pb);
      EXPECT_EQ(a, source_);
      EXPECT_EQ(d, OffsetDistanceAt(a, pa));
      BCnt* s = nullptr;
      double ps, h, sx = 1e300, sy = 1e300, wx, wy, px, py;
      OffsetIISourceDistance(p, x, &s, &ps, &h, &sx, &sy);
      EXPECT_EQ(s, a);
      EXPECT_EQ(ps, pa);
      PointAtLength(a->first, pa, &wx, &wy, nullptr);
      EXPECT_EQ(sx, wx);
      EXPECT_EQ(sy, wy);
      PointAtLength(p->first, x, &px, &py, nullptr);
      EXPECT_EQ(h, std::hypot(sx - px, sy - py));
      BCnt* u = nullptr;
      double pu, ux = 1e300, uy = 1e300;
      OffsetIISourceDistance(p, x, &u, &pu, nullptr, &ux, &uy);
      EXPECT_EQ(u, a);
      EXPECT_EQ(pu, pa);
      EXPECT_EQ(ux, wx);
      EXPECT_EQ(uy, wy);
      ++mapped;
    }
  }
  EXPECT_GT(mapped, 0);
}

// The fan of a corner piece: the region between its source point and its arc.
TEST_F(OffsetGraphTest, CornerFan) {
  SquarePieces(true);
  BCnt* corner = nullptr;
  for (BCnt* p = pieces_; p && !corner; p = p->next)
    if (p->first->codeIn == 2) corner = p;
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(ContourPieceToGroup(corner, 0, corner->last->cumLength, &groups_), 0);
  BCnt* src;
  double spos, d;
  MapPieceToSource(corner, 0, &src, &spos, &d);
  ASSERT_NE(src, nullptr);
  double sx, sy, mx, my;
  PointAtLength(src->first, spos, &sx, &sy, nullptr);
  PointAtLength(corner->first, 0.5 * corner->last->cumLength, &mx, &my, nullptr);
  int inside = -1;
  ASSERT_EQ(OffsetIIInCornerFan(0.5 * (sx + mx), 0.5 * (sy + my), groups_, &inside), 0);
  EXPECT_EQ(inside, 1);
  ASSERT_EQ(OffsetIIInCornerFan(2 * mx - sx, 2 * my - sy, groups_, &inside), 0);
  EXPECT_EQ(inside, 0);
}

}  // namespace
