#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "combine_internal.h"
#include "crossing_grid.h"
#include "test_util.h"
#include "platform/fault_injection.h"
#include "cycle_nodes.h"
#include "point_relations_internal.h"
#include "primitives_internal.h"

namespace {

class SetCombineTest : public EngineTest {
 protected:
  // The piece groups of ra_ and rb_, split at their crossings (*x).
  void CrossedGroups(PieceGroup** ga, PieceGroup** gb, CrossNode** x) {
    ASSERT_EQ(RegionsToPieceGroups(ra_, ga, x), 0);
    ASSERT_EQ(RegionsToPieceGroups(rb_, gb, x), 0);
    ASSERT_EQ(CrossPieceSets(ga, gb, x), 0);
  }
  // op on two single-contour regions, converted to regions.
  BCntRegion* Boolean(BCnt* a, BCnt* b, int op, int* rc = nullptr) {
    FreeBCntRegions(&ra_);  // the inputs of an earlier call in the same test
    FreeBCntRegions(&rb_);
    ra_ = RegionOf(a);
    rb_ = RegionOf(b);
    CombineNode* res = nullptr;
    int r = BooleanBCntSets(ra_, rb_, op, &res);
    if (rc) *rc = r;
    BCntRegion* out = nullptr;
    EXPECT_EQ(CombineResultToRegions(res, &out), 0);
    FreeCombineResult(&res);
    return out;
  }
  // op on a copy of `list` and a square far from it, converted to regions.
  BCntRegion* WithFarSquare(const BCntRegion* list, int op) {
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
    BCntRegion* out = nullptr;
    EXPECT_EQ(CloneRegionList(list, &ra_), 0);
    rb_ = RegionOf(MakeRect(-100, -100, -90, -90));
    CombineNode* res = nullptr;
    EXPECT_EQ(BooleanBCntSets(ra_, rb_, op, &res), 0);
    EXPECT_EQ(CombineResultToRegions(res, &out), 0);
    FreeCombineResult(&res);
    return out;
  }
  // Two random overlapping shapes as ra_ and rb_: by `round`, the second
  // turned clockwise, or the first with a square island.
  void MixedRegions(std::mt19937& rng, int round);
  void TearDown() override {
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
    for (BCntRegion* r : ca_) FreeBCntRegions(&r);
    for (BCntRegion* r : cb_) FreeBCntRegions(&r);
    EngineTest::TearDown();
  }
  BCntRegion* ra_ = nullptr;
  BCntRegion* rb_ = nullptr;
  std::vector<BCntRegion*> ca_, cb_;  // copies whose pieces a result holds
};

struct BoolCase {
  int op;
  double area;
  int vertices;
  double xmin, ymin, xmax, ymax;
};

// Inputs whose lengths are stale (all zero) combine as measured ones, to
// the bit: orienting them leaves every contour measured, whether it keeps
// its turn or is turned round (circles of many arcs each way, every op).
TEST_F(SetCombineTest, StaleLengthsCombineAsMeasuredOnes) {
  const auto circle = [](double cx, double cy, int dir, bool stale) {
    std::vector<Step> steps;
    for (int i = 1; i <= 40; ++i) {
      const double a = dir * 2 * 3.14159265358979323846 * i / 40;
      steps.push_back(A(cx + 10 * std::cos(a), cy + 10 * std::sin(a), cx, cy, dir));
    }
    BCnt* c = MakeContour(MakeChain(cx + 10, cy, steps));
    if (stale)
      for (BCntElement* e = c->first; e; e = e->next) e->cumLength = 0;
    return c;
  };
  for (int op = 0; op < 4; ++op)
    for (int da : {1, -1})
      for (int db : {1, -1}) {
        double area[2];
        for (bool stale : {false, true}) {
          BCntRegion* out = Boolean(circle(0, 0, da, stale), circle(6, 4, db, stale), op);
          area[stale] = RegionListArea(out);
          FreeBCntRegions(&out);
        }
        EXPECT_GT(area[0], 1) << op << " " << da << " " << db;
        EXPECT_EQ(area[1], area[0]) << op << " " << da << " " << db;
      }
}

TEST_F(SetCombineTest, OverlappingSquares) {
  const BoolCase cases[] = {
      {0, 1.0, 4, 1, 1, 2, 2},  // intersection
      {1, 7.0, 8, 0, 0, 3, 3},  // union: eight vertices
      {2, 3.0, 6, 0, 0, 2, 2},  // A minus B: an L shape
      {3, 3.0, 6, 0, 0, 2, 2},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(c.op);
    BCntRegion* out = Boolean(MakeRect(0, 0, 2, 2), MakeRect(1, 1, 3, 3), c.op);
    ASSERT_EQ(CountRegions(out), 1);
    BCnt* o = out->outer;
    EXPECT_EQ(out->islands, nullptr);
    EXPECT_TRUE(o->closed);
    EXPECT_EQ(ContourOrientation(o->first), -1);  // clockwise
    EXPECT_NEAR(AbsArea(o), c.area, 1e-9);
    EXPECT_EQ(CountElements(o->first) - 1, c.vertices);
    EXPECT_NEAR(o->xmin, c.xmin, 1e-9);
    EXPECT_NEAR(o->ymin, c.ymin, 1e-9);
    EXPECT_NEAR(o->xmax, c.xmax, 1e-9);
    EXPECT_NEAR(o->ymax, c.ymax, 1e-9);
    FreeBCntRegions(&out);
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
  // B minus A is the other L.
  BCntRegion* out = Boolean(MakeRect(1, 1, 3, 3), MakeRect(0, 0, 2, 2), 2);
  ASSERT_EQ(CountRegions(out), 1);
  EXPECT_NEAR(out->outer->xmax, 3, 1e-9);
  EXPECT_NEAR(AbsArea(out->outer), 3.0, 1e-9);
  FreeBCntRegions(&out);
}

TEST_F(SetCombineTest, InnerSquareDifferenceGivesAnIsland) {
  BCntRegion* out = Boolean(MakeRect(0, 0, 10, 10), MakeRect(4, 4, 6, 6, false), 2);
  ASSERT_EQ(CountRegions(out), 1);
  ASSERT_NE(out->islands, nullptr);
  EXPECT_EQ(out->islands->next, nullptr);
  EXPECT_EQ(ContourOrientation(out->outer->first), -1);
  EXPECT_EQ(ContourOrientation(out->islands->first), 1);
  EXPECT_NEAR(RegionListArea(out), 96.0, 1e-9);
  FreeBCntRegions(&out);
  // Intersection and union of nested squares.
  out = Boolean(MakeRect(0, 0, 10, 10), MakeRect(4, 4, 6, 6), 0);
  EXPECT_NEAR(RegionListArea(out), 4.0, 1e-9);
  FreeBCntRegions(&out);
  FreeBCntRegions(&ra_);
  FreeBCntRegions(&rb_);
  out = Boolean(MakeRect(0, 0, 10, 10), MakeRect(4, 4, 6, 6), 1);
  EXPECT_NEAR(RegionListArea(out), 100.0, 1e-9);
  FreeBCntRegions(&out);
}

TEST_F(SetCombineTest, CircleMinusConcentricCircleIsARing) {
  BCntRegion* out = Boolean(MakeCircle(0, 0, 2, 1), MakeCircle(0, 0, 1, 1), 2);
  ASSERT_EQ(CountRegions(out), 1);
  ASSERT_NE(out->islands, nullptr);
  EXPECT_NEAR(AbsArea(out->outer), 4 * M_PI, 1e-9);
  EXPECT_NEAR(AbsArea(out->islands), M_PI, 1e-9);
  EXPECT_NEAR(RegionListArea(out), 3 * M_PI, 1e-9);
  for (const BCntElement* e = out->outer->first->next; e; e = e->next) EXPECT_NE(e->arcDir, 0);
  FreeBCntRegions(&out);
}

TEST_F(SetCombineTest, SharedEdgeIsDroppedFromTheUnion) {
  BCntRegion* out = Boolean(MakeRect(0, 0, 1, 1), MakeRect(1, 0, 2, 1), 1);
  ASSERT_EQ(CountRegions(out), 1);
  EXPECT_NEAR(AbsArea(out->outer), 2.0, 1e-9);
  // No point of the outline lies on the shared edge's inner part.
  for (const BCntElement* e = out->outer->first; e; e = e->next)
    EXPECT_FALSE(std::fabs(e->x - 1) < 1e-9 && e->y > 1e-9 && e->y < 1 - 1e-9);
  EXPECT_NEAR(out->outer->last->cumLength, 6.0, 1e-9);
  FreeBCntRegions(&out);
}

TEST_F(SetCombineTest, DisjointSquaresUnionKeepsBoth) {
  BCntRegion* out = Boolean(MakeRect(0, 0, 1, 1), MakeRect(3, 0, 4, 1), 1);
  EXPECT_EQ(CountRegions(out), 2);
  EXPECT_NEAR(RegionListArea(out), 2.0, 1e-9);
  FreeBCntRegions(&out);
  FreeBCntRegions(&ra_);
  FreeBCntRegions(&rb_);
  out = Boolean(MakeRect(0, 0, 1, 1), MakeRect(3, 0, 4, 1), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SetCombineTest, UniteSetBridgesNearOpenEndsAndPrunesFarOnes) {
  const double t = 0.1;
  for (double factor : {0.5, 1.5}) {
    SCOPED_TRACE(factor);
    const double d = factor * t;
    BCnt* square = MakeRect(0, 0, 10, 10, false);
    square->next = MakeContour(MakePolyline({{3, 10 + d}, {3, 15}, {7, 15}, {7, 10 + d}}));
    CombineNode* res = nullptr;
    ASSERT_EQ(UniteBCntSet(nullptr, 1, t, square, &res), 0);
    BCntRegion* out = nullptr;
    ASSERT_EQ(CombineResultToRegions(res, &out), 0);
    FreeCombineResult(&res);
    ASSERT_EQ(CountRegions(out), 1);
    if (factor < 1)
      EXPECT_NEAR(RegionListArea(out), 120.0, 4 * d + 1e-9);
    else
      EXPECT_NEAR(RegionListArea(out), 100.0, 1e-9);
    FreeBCntRegions(&out);
    FreeBCntList(&square);
  }
}

TEST_F(SetCombineTest, UniteSetModes) {
  // Two clockwise squares: mode 1 gives the union outline, mode 0 the common square.
  for (int mode : {0, 1}) {
    BCnt* list = MakeRect(0, 0, 2, 2, false);
    list->next = MakeRect(1, 1, 3, 3, false);
    CombineNode* res = nullptr;
    ASSERT_EQ(UniteBCntSet(nullptr, mode, 0.01, list, &res), 0);
    BCntRegion* out = nullptr;
    ASSERT_EQ(CombineResultToRegions(res, &out), 0);
    EXPECT_NEAR(RegionListArea(out), mode ? 7.0 : 1.0, 1e-9) << mode;
    FreeBCntRegions(&out);
    FreeCombineResult(&res);
    FreeBCntList(&list);
  }
  CombineNode* res = nullptr;
  EXPECT_EQ(UniteBCntSet(nullptr, 0, 0.01, nullptr, &res), 0);
  EXPECT_EQ(res, nullptr);
}

TEST_F(SetCombineTest, CombineSetsKeepsInsidePiecesAndIslands) {
  for (bool ccw : {true, false}) {
    BCntRegion* r = RegionOf(MakeRect(0, 0, 10, 10, false));
    BCnt* small = MakeRect(4, 4, 6, 6, ccw);
    CombineNode* res = nullptr;
    ASSERT_EQ(CombineBCntSets(r, 0, 0.01, small, &res), 0);
    BCntRegion* out = nullptr;
    ASSERT_EQ(CombineResultToRegions(res, &out), 0);
    ASSERT_EQ(CountRegions(out), 1);
    if (ccw) {
      EXPECT_NE(out->islands, nullptr);
      EXPECT_NEAR(RegionListArea(out), 96.0, 1e-9);
    } else {
      EXPECT_EQ(out->islands, nullptr);
      EXPECT_NEAR(RegionListArea(out), 4.0, 1e-9);
    }
    FreeBCntRegions(&out);
    FreeCombineResult(&res);
    FreeBCntList(&small);
    FreeBCntRegions(&r);
  }
}

// A star-shaped polygon around (cx, cy) with some edges bulged into arcs.
BCnt* RandomShape(std::mt19937& rng, double cx, double cy) {
  std::uniform_real_distribution<double> rad(0.7, 1.0), bulge(-0.08, 0.08), coin(0, 1);
  const int n = 5 + static_cast<int>(coin(rng) * 6);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * (i + 0.3 * coin(rng)) / n;
    double r = rad(rng);
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, pts[0].x, pts[0].y, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  for (int i = 1; i <= n; ++i) {
    const Pt& p = pts[(i - 1) % n];
    const Pt& q = pts[i % n];
    if (coin(rng) < 0.5) {
      AddBCntElement(&cur, i, 1, 0, q.x, q.y, 0, 0, 0, 0, 0, 0, 0, 0);
      continue;
    }
    // Arc through the chord's midpoint pushed sideways by the bulge.
    double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
    double dx = q.x - p.x, dy = q.y - p.y, c = std::hypot(dx, dy);
    double s = bulge(rng) * c;
    if (std::fabs(s) < 1e-3 * c) s = 1e-3 * c;
    double h = (c * c / 4 - s * s) / (2 * s);  // centre offset from the midpoint
    double ox = -dy / c, oy = dx / c;          // left normal
    double ccx = mx - ox * h, ccy = my - oy * h;
    int dir = s > 0 ? -1 : 1;  // bulge to the left of p->q: clockwise
    AddBCntElement(&cur, i, 2, dir, q.x, q.y, 0, ccx, ccy, std::hypot(q.x - ccx, q.y - ccy), 0,
                   0, 0, 0);
  }
  MeasureElements(first);
  return MakeContour(first);
}

TEST_F(SetCombineTest, RandomShapesKeepTheAreaIdentity) {
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> off(-0.9, 0.9);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    double dx = off(rng), dy = off(rng);
    BCnt* a = RandomShape(rng, 0, 0);
    BCnt* b = RandomShape(rng, dx, dy);
    const double areaA = AbsArea(a), areaB = AbsArea(b);
    ra_ = RegionOf(a);
    rb_ = RegionOf(b);
    double got[2];
    for (int op = 0; op < 2; ++op) {
      CombineNode* res = nullptr;
      ASSERT_EQ(BooleanBCntSets(ra_, rb_, op, &res), 0);
      BCntRegion* out = nullptr;
      ASSERT_EQ(CombineResultToRegions(res, &out), 0);
      FreeCombineResult(&res);
      got[op] = RegionListArea(out);
      for (BCntRegion* r = out; r; r = r->next) {
        EXPECT_TRUE(r->outer->closed);
        EXPECT_TRUE(SelfCrossingFree(r->outer));
        for (BCnt* is = r->islands; is; is = is->next) {
          EXPECT_TRUE(is->closed);
          EXPECT_TRUE(SelfCrossingFree(is));
        }
      }
      FreeBCntRegions(&out);
    }
    EXPECT_NEAR(got[0] + got[1], areaA + areaB, 1e-6);
    EXPECT_GT(got[1], std::fmax(areaA, areaB) - 1e-9);
    EXPECT_LT(got[0], std::fmin(areaA, areaB) + 1e-9);
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
}

// Two random shapes, the second shifted from the first by up to 0.9 each way.
std::pair<BCnt*, BCnt*> RandomOverlappingShapes(std::mt19937& rng) {
  std::uniform_real_distribution<double> off(-0.9, 0.9);
  BCnt* a = RandomShape(rng, 0, 0);
  const double dx = off(rng), dy = off(rng);
  return {a, RandomShape(rng, dx, dy)};
}

void SetCombineTest::MixedRegions(std::mt19937& rng, int round) {
  auto [a, b] = RandomOverlappingShapes(rng);
  if (round % 3 == 1) {  // clockwise inputs
    ReverseElements(&b->first);
    UpdateBCnt(b);
  }
  BCnt* island = round % 3 == 2 ? MakeRect(-0.2, -0.2, 0.2, 0.2, false) : nullptr;
  ra_ = RegionOf(a, island);
  rb_ = RegionOf(b);
}

// The regions of two random overlapping shapes.
std::pair<BCntRegion*, BCntRegion*> RandomOverlappingRegions(std::mt19937& rng) {
  auto [a, b] = RandomOverlappingShapes(rng);
  return {RegionOf(a), RegionOf(b)};
}

// The piece groups and crossings of operation `op` on two regions: the four
// set operations (0..3), or the union of both outer contours as one contour
// set (4, 5), bridged within `uniteRegions`; `set` and `bridges` then hold
// what the caller frees.
int PrepareOperation(int op, BCntRegion* a, BCntRegion* b, BCntRegion* uniteRegions, BCnt** set,
                     BCnt** bridges, PieceGroup** g, CrossNode** c) {
  if (op < 4) {
    OrientRegions(0, a);
    OrientRegions(op >= 2 ? 1 : 0, b);
    return PrepareBooleanSets(a, b, op, g, c);
  }
  if (CloneBCnt(a->outer, set) || CloneBCnt(b->outer, &(*set)->next)) return 1;
  return PrepareUniteSet(*set, uniteRegions, 0.0, bridges, g, c);
}

// For the four operations on a and b, then the union of both outer
// contours as one set in either cycle mode (whose first cycles are refined
// into others), the cycles of the result, not yet nested, given to `fn`.
template <typename Fn>
void ForEachCycledResult(BCntRegion* a, BCntRegion* b, Fn fn) {
  for (int op = 0; op < 6; ++op) {
    SCOPED_TRACE(op);
    PieceGroup* g = nullptr;
    CrossNode* c = nullptr;
    BCnt* set = nullptr;
    BCnt* bridges = nullptr;
    ASSERT_EQ(PrepareOperation(op, a, b, nullptr, &set, &bridges, &g, &c), 0);
    FreeBCntList(&bridges);
    CombineNode* res = nullptr;
    ASSERT_EQ(BuildResultCycles(&g, op < 4 ? 3 : op - 2, &c, &res), 0);
    fn(res);
    FreeCombineResult(&res);
    FreePieceGroups(&g);
    FreeCrossNodeList(&c);
    FreeBCntList(&set);
  }
}

// The cycle search keeps a cycle's length and area for the nesting only
// where they are its node's own: measuring the node again gives them bit
// for bit (random shapes of lines and arcs, all four operations).
TEST_F(SetCombineTest, CycleMeasuresKeptForTheNestingAreTheNodes) {
  std::mt19937 rng(726);
  int measured = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::tie(ra_, rb_) = RandomOverlappingRegions(rng);
    ForEachCycledResult(ra_, rb_, [&](CombineNode* res) {
      for (CombineNode* n = res; n; n = n->next) {
        if (!n->measured) continue;
        ++measured;
        double len, area;
        NodeLengthArea(n, &len, &area);
        EXPECT_EQ(len, n->length);
        EXPECT_EQ(area, n->area);
      }
    });
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
  EXPECT_GT(measured, 40);
}

// The dead ends of a piece graph pruned as one pass over all groups and crossings at a time.
bool PruneByPasses(PieceGroup** groups, CrossNode** crossings) {
  bool changed = false;
  for (CrossNode* c = *crossings; c; c = c->next) c->kindA = 0;
  for (PieceGroup** link = groups; *link;) {
    PieceGroup* g = *link;
    if (!g->startCross || !g->endCross) {
      *link = g->next;
      g->next = nullptr;
      FreePieceGroups(&g);
      changed = true;
      continue;
    }
    ++g->startCross->kindA;
    ++g->endCross->kindA;
    link = &g->next;
  }
  for (CrossNode* c = *crossings; c;) {
    CrossNode* next = c->next;
    if (c->kindA < 2) {
      if (c->kindA == 1)
        for (PieceGroup* g = *groups; g; g = g->next)
          if (g->startCross == c || g->endCross == c) {
            CrossNode* other = g->startCross == c ? g->endCross : g->startCross;
            if (other != c) --other->kindA;
            UnlinkPieceGroup(g, groups);
            FreePieceGroups(&g);
            break;
          }
      RemoveCrossNode(c, crossings);
      ContourFree(c);
      changed = true;
    }
    c = next;
  }
  return changed;
}

// The depth-first cycle search by scans of the whole list for the group
// leaving each crossing (untried non-bridges first, then untried bridges).
void FindCycleByScans(PieceGroup* groups, PieceCycle* cycle) {
  cycle->clear();
  auto tried = [](const PieceGroup* h) { return (h->flags & kGroupTried) != 0; };
  auto bridge = [](const PieceGroup* h) { return (h->flags & kGroupBridge) != 0; };
  for (PieceGroup* h = groups; h; h = h->next) h->flags &= ~kGroupTried;
  PieceCycle path;
  for (PieceGroup* g0 = groups; g0; g0 = g0->next) {
    if (bridge(g0) || tried(g0)) continue;
    path.assign(1, g0);
    g0->flags |= kGroupTried;
    if (g0->startCross && g0->startCross == g0->endCross) {
      *cycle = path;
      return;
    }
    while (!path.empty()) {
      CrossNode* at = path.back()->endCross;
      PieceGroup* next = nullptr;
      for (PieceGroup* h = groups; h && !next; h = h->next)
        if (!bridge(h) && !tried(h) && h->startCross == at) next = h;
      for (PieceGroup* h = groups; h && !next; h = h->next)
        if (!tried(h) && h->startCross == at) next = h;
      if (!next) {
        path.pop_back();
        continue;
      }
      next->flags |= kGroupTried;
      if (next->startCross && next->startCross == next->endCross) {
        cycle->assign(1, next);
        return;
      }
      path.push_back(next);
      for (size_t j = 0; j + 1 < path.size(); ++j)
        if (path[j]->startCross == next->endCross) {
          cycle->assign(path.begin() + static_cast<long>(j), path.end());
          return;
        }
    }
  }
}

// The result's groups as numbers: per node its measure, then per group its
// direction and its items' positions.
std::vector<double> CycleNumbers(const CombineNode* res) {
  std::vector<double> v;
  for (const CombineNode* n = res; n; n = n->next) {
    v.insert(v.end(), {-1.0, double(n->measured), n->length, n->area});
    for (const PieceGroup* g = n->groups; g; g = g->next) {
      v.push_back(g->direction);
      for (const PieceItem* it = g->items; it; it = it->next)
        v.insert(v.end(), {it->startPos, it->endPos, it->startX, it->startY});
    }
  }
  return v;
}

// BuildResultCycles finds the cycles, in the same order and with the same
// groups, that searching the whole list afresh for each finds: overlapping
// shapes, squares touching along an edge or at a corner, a square inside
// another, a region with an island, all four operations and the union of a
// contour set in both cycle modes.
TEST_F(SetCombineTest, IndexedCycleSearchMatchesWholeListSearch) {
  std::mt19937 rng(2611);
  std::vector<std::pair<BCntRegion*, BCntRegion*>> shapes;
  for (int round = 0; round < 12; ++round) shapes.push_back(RandomOverlappingRegions(rng));
  shapes.push_back({RegionOf(MakeRect(0, 0, 1, 1)), RegionOf(MakeRect(1, 0, 2, 1))});
  shapes.push_back({RegionOf(MakeRect(0, 0, 1, 1)), RegionOf(MakeRect(1, 1, 2, 2))});
  shapes.push_back({RegionOf(MakeRect(0, 0, 10, 10)), RegionOf(MakeRect(4, 4, 6, 6))});
  shapes.push_back({RegionOf(MakeRect(0, 0, 10, 10), MakeRect(3, 3, 7, 7, false)),
                    RegionOf(MakeRect(5, -1, 6, 11))});
  shapes.push_back({RegionOf(MakeRect(0, 0, 10, 10), MakeRect(3, 3, 7, 7, false)),
                    RegionOf(MakeRect(4, 4, 6, 6))});
  int cycles = 0;
  for (size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(k);
    for (int op = 0; op < 6; ++op) {
      SCOPED_TRACE(op);
      const int mode = op < 4 ? 3 : op - 2;
      std::vector<double> got, want;
      for (int way = 0; way < 2; ++way) {
        BCntRegion* a = nullptr;
        BCntRegion* b = nullptr;
        ASSERT_EQ(CloneRegionList(shapes[k].first, &a), 0);
        ASSERT_EQ(CloneRegionList(shapes[k].second, &b), 0);
        PieceGroup* g = nullptr;
        CrossNode* c = nullptr;
        BCnt* set = nullptr;
        BCnt* bridges = nullptr;
        ASSERT_EQ(PrepareOperation(op, a, b, b, &set, &bridges, &g, &c), 0);
        CombineNode* res = nullptr;
        if (way == 0) {
          ASSERT_EQ(BuildResultCycles(&g, mode, &c, &res), 0);
        } else {
          // The cycle search one call at a time over the whole group list:
          // loops first, dead ends pruned by passes over every group and
          // crossing until none changes, then each cycle found, refined and
          // moved on its own. BuildResultCycles keeps an index, marks and
          // counts from one cycle to the next instead.
          ASSERT_EQ(PointGroupsAtFirstCoincident(g, c), 0);
          CombineNode* tail = nullptr;
          for (PieceGroup** link = &g; *link;) {
            PieceGroup* lg = *link;
            if (!lg->startCross || lg->startCross != lg->endCross) {
              link = &lg->next;
              continue;
            }
            *link = lg->next;
            lg->next = nullptr;
            ASSERT_EQ(AddCombineNode(&tail, lg), 0);
            if (!res) res = tail;
            tail->orientation = 1;
          }
          PieceCycle cycle;
          for (;;) {
            while (g && c && PruneByPasses(&g, &c)) {
            }
            if (!g || !c) break;
            FindCycleByScans(g, &cycle);
            PieceCycle indexed;
            ASSERT_EQ(FindPieceCycle(g, &indexed), 0);
            EXPECT_EQ(indexed, cycle);
            if (cycle.empty()) break;
            double len, area;
            GroupArrayLengthArea(cycle.data(), static_cast<int>(cycle.size()), &len, &area);
            const double tf = gEngineTol.tolFar;
            if (std::fabs(len) < 1.2 * tf || std::fabs(area / len) < tf) {
              bool bridged = false;
              for (PieceGroup* cg : cycle) bridged = bridged || (cg->flags & kGroupBridge);
              for (PieceGroup* cg : cycle)
                if (!bridged || (cg->flags & kGroupBridge)) {
                  UnlinkPieceGroup(cg, &g);
                  FreePieceGroups(&cg);
                }
              continue;
            }
            ASSERT_EQ(RefineMeasuredCycle(g, mode, &cycle, &len, &area), 0);
            ASSERT_EQ(MeasuredCycleToCombineNode(&g, cycle, len, area, &res), 0);
          }
        }
        (way == 0 ? got : want) = CycleNumbers(res);
        for (const CombineNode* n = res; n; n = n->next) cycles += way;
        FreeCombineResult(&res);
        FreePieceGroups(&g);
        FreeCrossNodeList(&c);
        FreeBCntList(&set);
        FreeBCntList(&bridges);
        FreeBCntRegions(&a);
        FreeBCntRegions(&b);
      }
      EXPECT_EQ(got, want);
    }
  }
  for (auto& [a, b] : shapes) {
    FreeBCntRegions(&a);
    FreeBCntRegions(&b);
  }
  EXPECT_GT(cycles, 60);
}

// Many result contours stacked one above the other and nested several deep
// (rings inside the holes of rings, in a column and side by side): every
// ring comes out as an outer contour with its own island, whatever the
// column's layout, under union and difference with a far square.
TEST_F(SetCombineTest, StackedNestedRingsKeepTheirIslands) {
  struct Layout {
    int columns, rows, depth;
  };
  const Layout layouts[] = {{1, 12, 1}, {1, 6, 3}, {3, 1, 3}, {2, 5, 2}, {6, 2, 1}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.columns * 100 + l.rows * 10 + l.depth);
    BCntRegion* rings = nullptr;
    BCntRegion** link = &rings;
    for (int c = 0; c < l.columns; ++c)
      for (int r = 0; r < l.rows; ++r)
        for (int d = 0; d < l.depth; ++d) {
          const double x = c * 30.0 + 2 * d, y = r * 30.0 + 2 * d, w = 20.0 - 4 * d;
          *link = RegionOf(MakeRect(x, y, x + w, y + w),
                           MakeRect(x + 0.5, y + 0.5, x + w - 0.5, y + w - 0.5, false));
          link = &(*link)->next;
        }
    const int count = l.columns * l.rows * l.depth;
    for (int op : {1, 2}) {
      SCOPED_TRACE(op);
      BCntRegion* out = WithFarSquare(rings, op);
      EXPECT_EQ(CountRegions(out), count + (op == 1 ? 1 : 0));
      int withIsland = 0;
      for (const BCntRegion* r = out; r; r = r->next) {
        if (!r->islands) continue;
        ++withIsland;
        EXPECT_EQ(CountContours(r->islands), 1);
        EXPECT_GT(r->islands->xmin, r->outer->xmin);
        EXPECT_LT(r->islands->xmax, r->outer->xmax);
        EXPECT_GT(r->islands->ymin, r->outer->ymin);
        EXPECT_LT(r->islands->ymax, r->outer->ymax);
        // Its own island: a ring of width w leaves w^2 - (w - 1)^2.
        EXPECT_NEAR(AbsArea(r->outer) - AbsArea(r->islands), 2 * std::sqrt(AbsArea(r->outer)) - 1,
                    1e-9);
      }
      EXPECT_EQ(withIsland, count);
      FreeBCntRegions(&out);
    }
    FreeBCntRegions(&rings);
  }
}

// Thin slanted slivers side by side, their boxes overlapping many of their
// neighbours', in the holes of a frame with many holes (and in rings inside
// those holes) and outside it: the nesting passes over the pairs of
// contours that can neither hold nor touch each other, yet every sliver
// lies in the hole that holds it, and every hole of the frame stays its
// island, for every layout and both operations.
TEST_F(SetCombineTest, ThinSliversSideBySideLieInTheHolesThatHoldThem) {
  struct Layout {
    int holes, slivers;
    double slant;  // how far a sliver's top runs right of its foot
    bool ring;     // each hole holds a ring, the slivers in the ring's hole
  };
  const Layout layouts[] = {{1, 12, 6.0, false}, {4, 5, -3.0, false}, {3, 8, 0.0, true},
                            {6, 3, 8.0, true},   {1, 1, 2.0, false}};
  // A sliver 0.1 wide and 8 high with its foot at (x, y).
  auto sliver = [](double x, double y, double slant) {
    return MakeContour(MakePolyline(
        {{x, y}, {x + 0.1, y}, {x + 0.1 + slant, y + 8}, {x + slant, y + 8}, {x, y}}));
  };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.holes * 1000 + l.slivers * 10 + l.ring);
    // The frame: holes 20 wide side by side, each with its slivers.
    const double width = 30.0 * l.holes + 10;
    BCnt* holes = nullptr;
    BCnt** link = &holes;
    BCntRegion* in = nullptr;
    BCntRegion** tail = &in;
    for (int h = 0; h < l.holes; ++h) {
      const double x0 = 10 + 30.0 * h;
      *link = MakeRect(x0, 10, x0 + 20, 30, false);
      link = &(*link)->next;
      if (l.ring) {
        *tail = RegionOf(MakeRect(x0 + 1, 11, x0 + 19, 29), MakeRect(x0 + 2, 12, x0 + 18, 28, false));
        tail = &(*tail)->next;
      }
      for (int k = 0; k < l.slivers; ++k) {
        const double foot = x0 + 10 - std::max(l.slant, 0.0) / 2 + (k - l.slivers / 2) * 0.4;
        *tail = RegionOf(sliver(foot, 16, l.slant));
        tail = &(*tail)->next;
      }
    }
    BCntRegion* frame = RegionOf(MakeRect(0, 0, width, 40), holes);
    frame->next = in;
    // Slivers outside the frame, side by side too.
    tail = &frame;
    while (*tail) tail = &(*tail)->next;
    for (int k = 0; k < l.slivers; ++k) {
      *tail = RegionOf(sliver(10 + k * 0.4, 50, l.slant));
      tail = &(*tail)->next;
    }
    for (int op : {1, 2}) {
      SCOPED_TRACE(op);
      BCntRegion* out = WithFarSquare(frame, op);
      const int ringCount = l.ring ? l.holes : 0;
      const int sliverCount = l.slivers * (l.holes + 1);
      EXPECT_EQ(CountRegions(out), 1 + ringCount + sliverCount + (op == 1 ? 1 : 0));
      int inHoles = 0, inRings = 0, outside = 0;
      for (const BCntRegion* r = out; r; r = r->next) {
        const double cx = (r->outer->xmin + r->outer->xmax) / 2;
        const double cy = (r->outer->ymin + r->outer->ymax) / 2;
        if (r->outer->ymax < 0) continue;  // the far square
        if (r->outer->xmin == 0 && r->outer->ymin == 0) {  // the frame
          EXPECT_EQ(CountContours(r->islands), l.holes);
          EXPECT_EQ(r->enclosing, nullptr);
          continue;
        }
        if (r->outer->xmax - r->outer->xmin > 15) {  // a ring
          ++inRings;
          ASSERT_NE(r->enclosing, nullptr);
          EXPECT_EQ(CountContours(r->islands), 1);
          EXPECT_TRUE(r->hole->xmin < cx && cx < r->hole->xmax);
          continue;
        }
        EXPECT_EQ(r->islands, nullptr);
        if (cy > 40) {
          ++outside;
          EXPECT_EQ(r->enclosing, nullptr);
          continue;
        }
        // A sliver in a hole: of the frame, or of the ring there.
        ++inHoles;
        ASSERT_NE(r->enclosing, nullptr);
        ASSERT_NE(r->hole, nullptr);
        EXPECT_TRUE(r->hole->xmin < cx && cx < r->hole->xmax) << cx;
        EXPECT_EQ(r->enclosing->outer->xmin == 0, !l.ring) << cx;
      }
      EXPECT_EQ(inRings, ringCount);
      EXPECT_EQ(inHoles, l.slivers * l.holes);
      EXPECT_EQ(outside, l.slivers);
      FreeBCntRegions(&out);
    }
    FreeBCntRegions(&frame);
  }
}

// The start angle a split group's build notes is that of the arc its start
// lies inside, from which the arc's points come out as the plain search
// places them, bit for bit: at the group's start and along the arc. Circles
// of quarter arcs crossing at points inside their arcs, and a star of shallow
// arcs and lines over a circle (a start on a line notes no angle). Crowded,
// the circle's list holds more groups than the splits apart take, and its
// groups are split one by one: both ways note the angle.
TEST_F(SetCombineTest, SplitGroupsNoteTheStartAngleOfTheirStartArc) {
  int noted = 0, notedCrowded = 0;
  for (double shift : {0.3, 0.77, 1.3})
    for (int kind = 0; kind < 4; ++kind) {
      const bool star = kind & 1, crowded = kind & 2;
      SCOPED_TRACE(testing::Message() << shift << (star ? " star" : " circles")
                                      << (crowded ? " crowded" : ""));
      BCnt* b = MakeCircle(shift, shift / 3, 1, 1);
      BCnt* a = MakeCircle(0, 0, 1, 1);
      if (star) {
        FreeBCntList(&a);
        // Each arc's centre on its chord's bisector, well outside the chord:
        // arcs that bulge a little to the left.
        std::vector<Step> steps;
        double px = 1.4, py = 0;
        for (int k = 1; k <= 16; ++k) {
          const double t = k * M_PI / 8, r = k % 2 ? 0.6 : 1.4;
          const double qx = r * std::cos(t), qy = r * std::sin(t);
          const double len = std::hypot(qx - px, qy - py);
          const double nx = -(qy - py) / len, ny = (qx - px) / len;
          if (k % 4 == 0)  // some lines among the arcs: groups start on them too
            steps.push_back(L(qx, qy));
          else
            steps.push_back(A(qx, qy, (px + qx) / 2 - 2 * nx, (py + qy) / 2 - 2 * ny, 1));
          px = qx;
          py = qy;
        }
        a = MakeContour(MakeChain(1.4, 0, steps));
      }
      ra_ = RegionOf(a);
      rb_ = RegionOf(b);
      if (crowded)
        for (int k = 0; k < 8; ++k) {
          BCntRegion* far = RegionOf(MakeCircle(10 + 3 * k, 10, 1, 1));
          far->next = rb_->next;
          rb_->next = far;
        }
      PieceGroup* ga = nullptr;
      PieceGroup* gb = nullptr;
      CrossNode* x = nullptr;
      ASSERT_NO_FATAL_FAILURE(CrossedGroups(&ga, &gb, &x));
      for (PieceGroup* list : {ga, gb})
        for (const PieceGroup* g = list; g; g = g->next) {
          if (!g->startArc) continue;
          ++(crowded && list == gb ? notedCrowded : noted);
          const BCntElement* arc = g->startArc;
          ASSERT_EQ(arc, g->items->firstElement);
          const BCntElement* p = arc->prev;
          for (double s : {g->items->startPos, (p->cumLength + arc->cumLength) / 2,
                           arc->cumLength - 0.01}) {
            double x0, y0, x1, y1;
            PointAtLengthFrom(g->contour->first, nullptr, s, &x0, &y0, nullptr);
            PointAlongArcFrom(g->startArcAngle, arc, s - p->cumLength, &x1, &y1);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(x1), std::bit_cast<std::uint64_t>(x0)) << s;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(y1), std::bit_cast<std::uint64_t>(y0)) << s;
          }
        }
      FreePieceGroups(&ga);
      FreePieceGroups(&gb);
      FreeCrossNodeList(&x);
      FreeBCntRegions(&ra_);
      FreeBCntRegions(&rb_);
    }
  EXPECT_GT(noted, 12);  // most groups start inside an arc
  EXPECT_GT(notedCrowded, 4);
}

// Filtering the groups of a piece graph keeps what classifying each group
// on its own keeps: what the filter carries from one group to the next
// (placed points, scratch) changes no answer. All four filter modes.
TEST_F(SetCombineTest, FilterKeepsWhatEachGroupsOwnClassificationKeeps) {
  std::mt19937 rng(99);
  const double tf = gEngineTol.tolFar;
  int kept = 0, dropped = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    std::tie(ra_, rb_) = RandomOverlappingRegions(rng);
    for (int mode = 0; mode < 4; ++mode) {
      PieceGroup* ga = nullptr;
      PieceGroup* gb = nullptr;
      CrossNode* x = nullptr;
      ASSERT_NO_FATAL_FAILURE(CrossedGroups(&ga, &gb, &x));
      std::vector<const PieceGroup*> want, got;
      int all = 0;
      for (PieceGroup* g = gb; g; g = g->next, ++all) {
        int place = 0;
        ASSERT_EQ(ClassifyPieceGroupByRegions(g, ra_, tf, 3 * tf, &place), 0);
        if (!(place == 0 ? (mode & 2) != 0 : (place > 0) != ((mode & 1) != 0))) want.push_back(g);
      }
      ASSERT_EQ(FilterPieceGroupsByRegions(ra_, mode, &gb), 0);
      for (const PieceGroup* g = gb; g; g = g->next) got.push_back(g);
      EXPECT_EQ(got, want) << mode;
      kept += static_cast<int>(got.size());
      dropped += all - static_cast<int>(got.size());
      FreePieceGroups(&ga);
      FreePieceGroups(&gb);
      FreeCrossNodeList(&x);
    }
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
  EXPECT_GT(kept, 40);  // the filter reaches both answers
  EXPECT_GT(dropped, 40);
}

// The regions of a combination, element by element.
std::vector<double> RegionNumbers(const BCntRegion* list) {
  std::vector<double> v;
  auto add = [&](const BCnt* c) {
    for (const BCntElement* e = c->first; e; e = e->next)
      v.insert(v.end(), {e->x, e->y, e->cx, e->cy, e->radius, e->cumLength,
                         static_cast<double>(e->arcDir)});
    // The head as the conversion leaves it.
    v.insert(v.end(), {c->xmin, c->ymin, c->xmax, c->ymax, static_cast<double>(c->closed),
                       c->last ? c->last->cumLength : -1.0, 1e300});
  };
  for (const BCntRegion* r = list; r; r = r->next) {
    add(r->outer);
    for (const BCnt* is = r->islands; is; is = is->next) add(is);
  }
  return v;
}

// A boolean operation gives bit for bit what its steps give one after the
// other through the general entry points, which update every contour when
// they cut it into pieces: also for contours it turns round and islands,
// lines and arcs, all four operations.
TEST_F(SetCombineTest, BooleanAsItsStepsOneAfterTheOther) {
  std::mt19937 rng(2026);
  int compared = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    MixedRegions(rng, round);
    for (int op = 0; op < 4; ++op) {
      BCntRegion* ca = nullptr;
      BCntRegion* cb = nullptr;
      ASSERT_EQ(CloneRegionList(ra_, &ca), 0);
      ASSERT_EQ(CloneRegionList(rb_, &cb), 0);
      CombineNode* res = nullptr;
      ASSERT_EQ(BooleanBCntSets(ra_, rb_, op, &res), 0);
      BCntRegion* got = nullptr;
      ASSERT_EQ(CombineResultToRegions(res, &got), 0);
      FreeCombineResult(&res);
      OrientRegions(0, ca);
      OrientRegions(op >= 2 ? 1 : 0, cb);
      PieceGroup* g = nullptr;
      CrossNode* c = nullptr;
      ASSERT_EQ(PrepareBooleanSets(ca, cb, op, &g, &c), 0);
      ASSERT_EQ(BuildResultCycles(&g, 3, &c, &res), 0);
      ASSERT_EQ(NestResultNodes(op, 1, &res), 0);
      BCntRegion* want = nullptr;
      ASSERT_EQ(CombineResultToRegions(res, &want), 0);
      EXPECT_EQ(RegionNumbers(got), RegionNumbers(want)) << op;
      compared += want != nullptr;
      FreeCombineResult(&res);
      FreePieceGroups(&g);
      FreeCrossNodeList(&c);
      FreeBCntRegions(&got);
      FreeBCntRegions(&want);
      FreeBCntRegions(&ca);
      FreeBCntRegions(&cb);
    }
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
  EXPECT_GT(compared, 30);
}

// The chain the nesting keeps for the conversion and traces along as the
// node's own is, in points, arcs and lengths, the one the nesting makes of
// the node itself, and so is what the nesting reads of its end and extents;
// where that is not known the nesting makes its own (random shapes of lines
// and arcs, all four operations and the union of both contours as one set).
TEST_F(SetCombineTest, KeptChainIsTheNestingsWhereItServesIt) {
  std::mt19937 rng(1714);
  int kept = 0, own = 0;
  auto numbers = [](const CombineNode* n, const NodeChainEnd& end) {
    std::vector<double> v;
    for (const BCntElement* e = n->chain; e; e = e->next)
      v.insert(v.end(), {e->x, e->y, e->cx, e->cy, e->radius, e->cumLength,
                         static_cast<double>(e->arcDir)});
    if (!n->chain) return v;
    double box[4];
    if (end.extentsKnown)
      std::tie(box[0], box[1], box[2], box[3]) = std::tuple(end.xmin, end.ymin, end.xmax, end.ymax);
    else
      ElementsExtents(n->chain, &box[0], &box[1], &box[2], &box[3]);
    v.insert(v.end(), {end.last ? end.last->cumLength : ChainLength(n->chain), box[0], box[1],
                       box[2], box[3]});
    return v;
  };
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    MixedRegions(rng, round);
    if (round % 4 == 3) {
      // A contour of many lines, whose groups hold several items each (the
      // nesting then joins pieces normalizing would change).
      BCntElement* cur = nullptr;
      BCntElement* first = nullptr;
      const int n = 150;
      for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * (i % n) / n;
        AddBCntElement(&cur, i, i ? 1 : 0, 0, 0.3 + 0.8 * std::cos(a), 0.8 * std::sin(a), 0, 0,
                       0, 0, 0, 0, 0, 0);
        if (!first) first = cur;
      }
      FreeBCntRegions(&rb_);
      BCnt* many = MakeContour(first);
      if (round % 8 == 7) {  // clockwise
        ReverseElements(&many->first);
        UpdateBCnt(many);
      }
      rb_ = RegionOf(many);
    }
    ForEachCycledResult(ra_, rb_, [&](CombineNode* res) {
      for (CombineNode* n = res; n; n = n->next) {
        NodeChainEnd end;
        ASSERT_EQ(BuildKeptNodeChain(n, &end), 0);
        const bool shared = NodeChainIsKept(n);
        (shared ? kept : own) += 1;
        const std::vector<double> got = numbers(n, end);
        EndNodeChain(n);
        ASSERT_EQ(BuildCombineNodeChainKnowingEnd(n, &end), 0);
        EXPECT_EQ(got, numbers(n, end)) << shared;
      }
    });
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
  EXPECT_GT(kept, 100);
  EXPECT_GT(own, 10);
}

// The nesting keeps the chain it makes of a node for the conversion, which
// converts the node with it bit for bit as it does making the chain again:
// regions, linked regions and open contours, for contours turned round and
// islands, lines and arcs, all four operations. A chain that no longer
// serves is not taken: a group shortened after the nesting, or tolerances
// changed since, make the chain anew.
TEST_F(SetCombineTest, KeptChainConvertsAsChainMadeAgain) {
  std::mt19937 rng(2614);
  int kept = 0, compared = 0;
  // The nodes' chains kept (or none: their conversion makes them all).
  auto nested = [&](int op, bool keep, CombineNode** res) {
    BCntRegion* ca = nullptr;
    BCntRegion* cb = nullptr;
    ASSERT_EQ(CloneRegionList(ra_, &ca), 0);
    ASSERT_EQ(CloneRegionList(rb_, &cb), 0);
    OrientRegions(0, ca);
    OrientRegions(op >= 2 ? 1 : 0, cb);
    PieceGroup* g = nullptr;
    CrossNode* c = nullptr;
    ASSERT_EQ(PrepareBooleanSets(ca, cb, op, &g, &c), 0);
    ASSERT_EQ(BuildResultCycles(&g, 3, &c, res), 0);
    ASSERT_EQ(NestResultNodes(op, 1, res), 0);
    for (CombineNode* n = *res; n; n = n->next) {
      kept += n->kept != nullptr;
      if (!keep) FreeKeptChain(&n->kept);
    }
    FreePieceGroups(&g);
    FreeCrossNodeList(&c);
    // The pieces' source contours stay with the result.
    ca_.push_back(ca);
    cb_.push_back(cb);
  };
  // A change after the nesting: the first forward group's last piece ends
  // sooner (0), or the tolerances are changed for the conversion (1).
  auto converted = [&](CombineNode* res, int change, int kind) {
    std::vector<double> v;
    std::optional<EngineToleranceScope> scope;
    if (change == 0)
      for (CombineNode* n = res; n && change == 0; n = n->next)
        for (PieceGroup* g = n->groups; g; g = g->next)
          if (g->contour && g->items && g->direction > 0) {
            PieceItem* it = g->items;
            while (it->next) it = it->next;
            it->endPos = it->startPos + 0.6 * (it->endPos - it->startPos);
            change = -1;
            break;
          }
    if (change == 1) scope.emplace(0.02, 0.05);  // short pieces then cut to nothing
    if (kind < 2) {
      BCntRegion* out = nullptr;
      EXPECT_EQ(kind == 0 ? CombineResultToRegions(res, &out)
                          : CombineResultToLinkedRegions(res, &out),
                0);
      v = RegionNumbers(out);
      FreeBCntRegions(&out);
    } else {
      BCnt* out = nullptr;
      EXPECT_EQ(CombineResultToContours(res, &out), 0);
      for (BCnt* h = out; h; h = h->next)
        for (const BCntElement* e = h->first; e; e = e->next)
          v.insert(v.end(), {e->x, e->y, e->cx, e->cy, e->radius, e->cumLength});
      FreeBCntList(&out);
    }
    return v;
  };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    MixedRegions(rng, round);
    for (int op = 0; op < 4; ++op)
      for (int kind = 0; kind < 3; ++kind)
        for (int change = -1; change < 2; ++change) {
          SCOPED_TRACE(op * 10 + kind);
          SCOPED_TRACE(change);
          CombineNode* with = nullptr;
          CombineNode* without = nullptr;
          nested(op, true, &with);
          nested(op, false, &without);
          EXPECT_EQ(converted(with, change, kind), converted(without, change, kind));
          compared += with != nullptr;
          FreeCombineResult(&with);
          FreeCombineResult(&without);
        }
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
    for (BCntRegion* r : ca_) FreeBCntRegions(&r);
    for (BCntRegion* r : cb_) FreeBCntRegions(&r);
    ca_.clear();
    cb_.clear();
  }
  EXPECT_GT(kept, 100);
  EXPECT_GT(compared, 300);
}

// A contour in both sets (the same record twice) gives what the steps give
// one after the other: orienting the second set may turn it back, and cutting
// it for the first set comes before the second.
TEST_F(SetCombineTest, BooleanOfContourInBothSetsAsItsSteps) {
  for (int dir : {1, -1}) {
    for (int op = 0; op < 4; ++op) {
      SCOPED_TRACE(dir);
      SCOPED_TRACE(op);
      auto sharing = [dir](BCntRegion** a, BCntRegion** b) {
        *a = RegionOf(MakeCircle(0, 0, 1, dir), MakeRect(-0.2, -0.2, 0.2, 0.2, dir < 0));
        *b = RegionOf((*a)->outer);
      };
      auto unshare = [](BCntRegion** a, BCntRegion** b) {
        (*b)->outer = nullptr;
        FreeBCntRegions(b);
        FreeBCntRegions(a);
      };
      BCntRegion *ra, *rb, *ca, *cb;
      sharing(&ra, &rb);
      sharing(&ca, &cb);
      CombineNode* res = nullptr;
      const int r = BooleanBCntSets(ra, rb, op, &res);
      BCntRegion* got = nullptr;
      if (r == 0) {
        ASSERT_EQ(CombineResultToRegions(res, &got), 0);
      }
      FreeCombineResult(&res);
      OrientRegions(0, ca);
      OrientRegions(op >= 2 ? 1 : 0, cb);
      PieceGroup* g = nullptr;
      CrossNode* c = nullptr;
      int want = PrepareBooleanSets(ca, cb, op, &g, &c);
      if (want == 0) want = BuildResultCycles(&g, 3, &c, &res);
      if (want == 0) want = NestResultNodes(op, 1, &res);
      ASSERT_EQ(r, want);
      BCntRegion* expected = nullptr;
      if (want == 0) {
        ASSERT_EQ(CombineResultToRegions(res, &expected), 0);
      }
      EXPECT_EQ(RegionNumbers(got), RegionNumbers(expected));
      FreeCombineResult(&res);
      FreePieceGroups(&g);
      FreeCrossNodeList(&c);
      FreeBCntRegions(&got);
      FreeBCntRegions(&expected);
      unshare(&ra, &rb);
      unshare(&ca, &cb);
    }
  }
}

TEST_F(SetCombineTest, EscAndOutOfMemoryLeaveNothing) {
  const long live = ContourLiveBlocks();
  SetContourHostHooks(nullptr);
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  CombineNode* res = nullptr;
  ra_ = RegionOf(MakeRect(0, 0, 2, 2));
  rb_ = RegionOf(MakeRect(1, 1, 3, 3));
  const long withInputs = ContourLiveBlocks();
  EXPECT_EQ(BooleanBCntSets(ra_, rb_, 1, &res), 10);
  EXPECT_EQ(res, nullptr);
  EXPECT_EQ(ContourLiveBlocks(), withInputs);
  SetContourHostHooks(nullptr);
  for (long k = 0; k < 400; k += 7) {
    plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
    int r = BooleanBCntSets(ra_, rb_, 1, &res);
    plat::fault::stop(plat::fault::Point::allocation);
    if (r != 0) {
      EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << k;
    }
    if (r == 0) {
      FreeCombineResult(&res);
      break;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(res, nullptr);
    EXPECT_EQ(ContourLiveBlocks(), withInputs) << k;
  }
  FreeBCntRegions(&ra_);
  FreeBCntRegions(&rb_);
  EXPECT_EQ(ContourLiveBlocks(), live);
}

// A result converted again, by either conversion, gives what its first
// conversion (which takes the kept chains) gave: the kept chain serves
// once, and the second conversion makes every chain itself.
TEST_F(SetCombineTest, ResultConvertedTwiceGivesTheSameRegions) {
  std::mt19937 rng(4417);
  int compared = 0;
  for (int round = 0; round < 9; ++round) {
    SCOPED_TRACE(round);
    MixedRegions(rng, round);
    for (int op = 0; op < 4; ++op)
      for (int linkedFirst = 0; linkedFirst < 2; ++linkedFirst) {
        SCOPED_TRACE(op * 10 + linkedFirst);
        CombineNode* res = nullptr;
        ASSERT_EQ(BooleanBCntSets(ra_, rb_, op, &res), 0);
        bool anyKept = false;
        for (CombineNode* n = res; n; n = n->next) anyKept = anyKept || n->kept;
        std::vector<double> got[2];
        for (int pass = 0; pass < 2; ++pass) {
          const bool linked = pass == 0 && linkedFirst;
          BCntRegion* out = nullptr;
          EXPECT_EQ(linked ? CombineResultToLinkedRegions(res, &out)
                           : CombineResultToRegions(res, &out),
                    0);
          got[pass] = RegionNumbers(out);
          FreeBCntRegions(&out);
        }
        EXPECT_EQ(got[0], got[1]);
        for (CombineNode* n = res; n; n = n->next) EXPECT_EQ(n->kept, nullptr);
        compared += anyKept;
        FreeCombineResult(&res);
      }
    FreeBCntRegions(&ra_);
    FreeBCntRegions(&rb_);
  }
  EXPECT_GT(compared, 10);
}

// Out of memory anywhere in a combination of several result contours (whose
// nesting keeps their chains for the conversion), or anywhere in its
// conversion, frees all it built: the kept chains too, taken or not.
TEST_F(SetCombineTest, OutOfMemoryFreesKeptChains) {
  ra_ = RegionOf(MakeCircle(0, 0, 5, 1), MakeRect(-1, -1, 1, 1, false));
  rb_ = RegionOf(MakeRect(-6, -0.5, 6, 0.5));
  const long withInputs = ContourLiveBlocks();
  for (int op : {0, 1, 2}) {
    SCOPED_TRACE(op);
    int nodes = 0;
    for (int stage = 0; stage < 2; ++stage) {
      long failed = 0;  // calls the injected faults failed: none would test nothing
      for (long k = 0;; ++k) {
        CombineNode* res = nullptr;
        BCntRegion* out = nullptr;
        if (stage == 1) {
          ASSERT_EQ(BooleanBCntSets(ra_, rb_, op, &res), 0);
          for (CombineNode* n = res; n; n = n->next) nodes += n->kept != nullptr;
        }
        plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
        int r = stage == 0 ? BooleanBCntSets(ra_, rb_, op, &res) : 0;
        if (r == 0) r = CombineResultToRegions(res, &out);
        plat::fault::stop(plat::fault::Point::allocation);
        FreeBCntRegions(&out);
        FreeCombineResult(&res);
        EXPECT_EQ(ContourLiveBlocks(), withInputs) << stage << " " << k;
        if (r == 0) break;
        EXPECT_EQ(r, 1);
        ++failed;
      }
      EXPECT_GT(failed, 2) << stage;
    }
    EXPECT_GT(nodes, 1);
  }
}

// A contour orienting leaves settled holds the head updating it would give:
// its last element, closure and extents, whether it was turned or not.
TEST_F(SetCombineTest, OrientingLeavesSettledHeadsUpdated) {
  struct Case {
    BCnt* contour;
    int mode;
  };
  const Case cases[] = {{MakeRect(0, 0, 4, 3, true), 0},   {MakeRect(0, 0, 4, 3, true), 1},
                        {MakeRect(-2, 1, 5, 6, false), 0}, {MakeRect(-2, 1, 5, 6, false), 1},
                        {MakeCircle(1, 2, 3, 1), 0},       {MakeCircle(1, 2, 3, 1), 1}};
  int settledCount = 0;
  for (const Case& c : cases) {
    BCnt* k = c.contour;
    k->last = nullptr;  // stale head fields: orienting must set them
    k->closed = 0;
    k->xmin = k->ymin = k->xmax = k->ymax = 1e9;
    BCntRegion* r = RegionOf(k);
    SettledContours settled;
    OrientRegionsNoting(c.mode, r, &settled);
    if (std::find(settled.begin(), settled.end(), k) != settled.end()) {
      ++settledCount;
      BCnt* updated = nullptr;
      ASSERT_EQ(CloneBCnt(k, &updated), 0);
      ASSERT_EQ(UpdateBCnt(updated), 0);
      EXPECT_EQ(k->last, LastElement(k->first)) << c.mode;
      EXPECT_EQ(k->closed, updated->closed) << c.mode;
      EXPECT_EQ(k->xmin, updated->xmin) << c.mode;
      EXPECT_EQ(k->ymin, updated->ymin) << c.mode;
      EXPECT_EQ(k->xmax, updated->xmax) << c.mode;
      EXPECT_EQ(k->ymax, updated->ymax) << c.mode;
      FreeBCntList(&updated);
    }
    FreeBCntRegions(&r);
  }
  EXPECT_EQ(settledCount, 6);  // turned and left alike
}

TEST_F(SetCombineTest, OrientRegionOwnersTurnsTheOwningContours) {
  BCnt* owner = MakeRect(0, 0, 4, 4, true);
  BCnt* hole = MakeRect(1, 1, 2, 2, false);
  BCntRegion* r = RegionOf(MakeRect(0, 0, 4, 4), MakeRect(1, 1, 2, 2));
  r->outer->owner = owner;
  r->islands->owner = hole;
  OrientRegionOwners(0, r);
  EXPECT_EQ(ContourOrientation(owner->first), -1);
  EXPECT_EQ(ContourOrientation(hole->first), 1);
  OrientRegionOwners(1, r);
  EXPECT_EQ(ContourOrientation(owner->first), 1);
  EXPECT_EQ(ContourOrientation(hole->first), -1);
  FreeBCntRegions(&r);
  FreeBCntList(&owner);
  FreeBCntList(&hole);
}

// The nesting of result contours of whole rectangles: clockwise ones are
// outer contours, counter-clockwise ones islands. Contours lying apart, none
// holding another, keep the clockwise ones at the top and drop the others;
// one held by another is kept as its island, also beside contours apart.
TEST_F(SetCombineTest, NestingKeepsContoursApartByOrientation) {
  struct Rect {
    double x0, y0, x1, y1;
    bool ccw;
  };
  struct Case {
    std::vector<Rect> rects;
    std::vector<int> kept;    // indexes of the rects kept, in list order
    std::vector<int> parent;  // each kept one's parent's index, or -1
  };
  const std::vector<Case> cases = {
      {{{0, 0, 1, 1, false}, {2, 0, 3, 1, true}, {4, 0, 5, 1, false}}, {0, 2}, {-1, -1}},
      {{{0, 0, 1, 1, true}, {2, 0, 3, 1, true}}, {}, {}},
      {{{0, 0, 1, 1, false}, {2, 0, 3, 1, false}, {4, 0, 5, 1, false}}, {0, 1, 2}, {-1, -1, -1}},
      {{{0, 0, 4, 4, false}, {1, 1, 2, 2, true}, {5, 0, 6, 1, false}}, {0, 1, 2}, {-1, 0, -1}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    std::vector<BCnt*> contours;
    CombineNode* res = nullptr;
    CombineNode* tail = nullptr;
    for (const Rect& r : cases[k].rects) {
      contours.push_back(MakeRect(r.x0, r.y0, r.x1, r.y1, r.ccw));
      PieceGroup* g = nullptr;
      ASSERT_EQ(ContourPieceToGroup(contours.back(), 0, contours.back()->last->cumLength, &g), 0);
      ASSERT_EQ(AddCombineNode(&tail, g), 0);
      if (!res) res = tail;
    }
    std::vector<CombineNode*> made;
    for (CombineNode* n = res; n; n = n->next) made.push_back(n);
    ASSERT_EQ(NestResultNodes(0, 1, &res), 0);
    std::vector<int> kept, parent;
    auto indexOf = [&](const CombineNode* n) {
      return static_cast<int>(std::find(made.begin(), made.end(), n) - made.begin());
    };
    for (const CombineNode* n = res; n; n = n->next) {
      kept.push_back(indexOf(n));
      parent.push_back(n->parent ? indexOf(static_cast<const CombineNode*>(n->parent)) : -1);
      EXPECT_EQ(n->role, n->parent ? 1 : 0);
    }
    EXPECT_EQ(kept, cases[k].kept);
    EXPECT_EQ(parent, cases[k].parent);
    FreeCombineResult(&res);
    for (BCnt* c : contours) FreeBCnt(c);
  }
}

}  // namespace
