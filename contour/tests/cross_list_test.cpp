#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "chord_notes.h"
#include "cross_noted.h"
#include "measure_walk.h"
#include "test_util.h"
#include "crossings.h"
#include "cut.h"
#include "cross_list_internal.h"

namespace {

using CrossListTest = EngineTest;

// A closed figure eight: the diagonal (-1,-1)-(1,1) crosses (1,-1)-(-1,1).
BCnt* CrossedEight() {
  return MakeContour(MakePolyline({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}));
}

// The search of a contour against itself reads the noted chord of a line
// after an arc only where both of the line's points are the noted ones. The
// line here leaves a short arc and cuts back through it: the one crossing
// besides their join. A chord a tenth of the line's own, read, would set the
// line clear of the arc's circle and hide that crossing.
TEST_F(CrossListTest, SelfSearchReadsNotedChordsOnlyBetweenNotedPoints) {
  constexpr double kPi = 3.14159265358979323846;
  const auto at = [&](double degrees) {
    return Pt{10 * std::cos(degrees * kPi / 180), 10 * std::sin(degrees * kPi / 180)};
  };
  const Pt end = at(40), through = at(65);
  const Pt far{end.x + 2 * (through.x - end.x), end.y + 2 * (through.y - end.y)};
  struct Case {
    const char* name;
    bool marked, moved;
    int crossings;
  };
  const std::vector<Case> cases = {
      {"as noted", false, false, 1},
      {"the chord marked", true, false, 0},
      {"the chord marked, the line's end moved since", true, true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BCnt* c = MakeContour(MakeChain(0, 10, {A(end.x, end.y, 0, 0, -1), L(far.x, far.y)}));
    std::vector<ChordNote> notes(8);
    ChordNoteRoom room{notes.data(), notes.data() + notes.size()};
    bool stands;
    ASSERT_EQ(UpdateBCntNotingChords(c, &stands, &room), 0);
    notes.resize(static_cast<size_t>(room.at - notes.data()));
    ASSERT_EQ(notes.size(), 3u);
    if (k.marked) notes[2].chord /= 10;
    if (k.moved) {
      c->last->x += 1e-3;
      ASSERT_EQ(UpdateBCnt(c), 0);
    }
    CrossNode* x = nullptr;
    ASSERT_EQ(CrossBCntsNoted(c, c, &x, notes), 0);
    int n = 0;
    for (CrossNode* m = x; m; m = m->next) ++n;
    EXPECT_EQ(n, k.crossings);
    FreeCrossNodeList(&x);
    FreeBCnt(c);
  }
}

TEST_F(CrossListTest, TwoSquaresCrossTwiceWithHeadsAsReferences) {
  BCnt* a = MakeRect(0, 0, 2, 2);
  BCnt* b = MakeRect(1, 1, 3, 3);
  CrossNode* x = nullptr;
  ASSERT_EQ(CrossBCnts(a, b, &x), 0);
  int n = 0;
  for (CrossNode* c = x; c; c = c->next, ++n) {
    EXPECT_EQ(c->refA, a);
    EXPECT_EQ(c->refB, b);
    EXPECT_EQ(c->stateA, -1);
  }
  EXPECT_EQ(n, 2);
  SortCrossNodes(0, 0, nullptr, &x);
  EXPECT_DOUBLE_EQ(x->posA, 3);  // (2, 1)
  EXPECT_DOUBLE_EQ(x->posB, 1);
  EXPECT_DOUBLE_EQ(x->next->posA, 5);  // (1, 2)
  EXPECT_DOUBLE_EQ(x->next->posB, 7);
  EXPECT_EQ(x->next->prev, x);
  FreeCrossNodeList(&x);
  FreeBCntList(&a);
  FreeBCntList(&b);
}

TEST_F(CrossListTest, SelfCrossingsOfClosedChains) {
  BCnt* eight = CrossedEight();
  CrossNode* x = nullptr;
  ASSERT_EQ(CrossElementChains(eight->first, eight->first, &x), 0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->next, nullptr);  // one node, not one per orientation
  EXPECT_NEAR(x->xA, 0, 1e-12);
  FreeCrossNodeList(&x);
  BCnt* sq = MakeRect(0, 0, 1, 1);
  ASSERT_EQ(CrossElementChains(sq->first, sq->first, &x), 0);
  EXPECT_EQ(x, nullptr);  // neither the start point nor shared vertices
  BCntElement* lone = MakePolyline({{0, 0}});
  ASSERT_EQ(CrossElementChains(lone, sq->first, &x), 0);
  EXPECT_EQ(x, nullptr);
  FreeBCntElements(&lone);
  FreeBCntList(&sq);
  FreeBCntList(&eight);
}

TEST_F(CrossListTest, CrossingAtTheStartOfAClosedContourIsAtZero) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  BCntElement* line = MakePolyline({{-1, -1}, {1, 1}});
  CrossNode* x = nullptr;
  ASSERT_EQ(CrossElementChains(sq->first, line, &x), 0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->posA, 0);
  EXPECT_EQ(x->next, nullptr);  // found at a vertex shared by two segments, stored once
  FreeCrossNodeList(&x);
  FreeBCntElements(&line);
  FreeBCntList(&sq);
}

// A chain counts as closed when its ends lie nearer than the accuracy: a
// crossing near its end is then at position 0. Ends off by less than the
// accuracy in each coordinate yet further apart in all keep it open.
TEST_F(CrossListTest, ChainClosesWhenItsEndsLieNearerThanTheAccuracy) {
  const double ta = gEngineTol.tolAccuracy;
  struct Case {
    const char* name;
    double dx, dy;  // the end's offset from the start
    bool closed;
  } const cases[] = {
      {"off along x", 0.9 * ta, 0, true},
      {"off both ways, nearer", 0.6 * ta, 0.6 * ta, true},
      {"off both ways, further", 0.8 * ta, 0.8 * ta, false},
      {"off by the accuracy", ta, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* sq = MakePolyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {c.dx, c.dy}});
    BCntElement* line = MakePolyline({{-1, -1}, {1, 1}});
    double length = sq->cumLength;
    for (const BCntElement* e = sq; e; e = e->next) length = e->cumLength;
    CrossNode* x = nullptr;
    ASSERT_EQ(CrossElementChains(sq, line, &x), 0);
    double latest = -1;
    for (const CrossNode* n = x; n; n = n->next) latest = std::max(latest, n->posA);
    ASSERT_GE(latest, 0);  // a crossing at the start at least
    EXPECT_EQ(latest > length - ta, !c.closed);
    FreeCrossNodeList(&x);
    FreeBCntElements(&line);
    FreeBCntElements(&sq);
  }
}

// A search along a chain of a few elements pushes no progress levels and
// reads the escape key once; along a long chain it steps every few elements
// and stops at the key.
TEST_F(CrossListTest, ShortSearchesReadTheEscapeKeyOnce) {
  static int reads = 0, esc = 0;
  ContourHostHooks h{[] {
                       ++reads;
                       return esc;
                     },
                     nullptr, nullptr};
  SetContourHostHooks(&h);
  BCnt* a = MakeRect(0, 0, 2, 2);
  BCnt* b = MakeRect(1, 1, 3, 3);
  CrossNode* x = nullptr;
  reads = 0;
  ASSERT_EQ(CrossElementChains(a->first, b->first, &x), 0);
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(ProgressTop(), -1);
  FreeCrossNodeList(&x);

  std::vector<Pt> zig;
  for (int i = 0; i <= 200; ++i) zig.push_back({double(i), i % 2 ? 1.0 : -1.0});
  BCntElement* z = MakePolyline(zig);
  BCntElement* line = MakePolyline({{-1, 0}, {201, 0}});
  reads = 0;
  ASSERT_EQ(CrossElementChains(z, line, &x), 0);
  EXPECT_GE(reads, 200 / 32);
  EXPECT_EQ(ProgressTop(), -1);
  FreeCrossNodeList(&x);
  esc = 1;
  AddCrossNode(&x, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, nullptr);  // an earlier node
  EXPECT_EQ(CrossElementChains(z, line, &x), 10);
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(ProgressTop(), -1);
  esc = 0;
  FreeBCntElements(&line);
  FreeBCntElements(&z);
  FreeBCntList(&a);
  FreeBCntList(&b);
}

TEST_F(CrossListTest, ListOperationsAndThinning) {
  int ra = 0, rb = 0, rc = 0;
  CrossNode* cur = nullptr;
  AddCrossNode(&cur, -1, 0, 0, 1.0, &ra, -1, 0, 0, 5.0, &rb);
  CrossNode* list = cur;
  AddCrossNode(&cur, -1, 0, 0, 1.0 + 0.5 * gEngineTol.tolAccuracy, &ra, -1, 0, 0, 6.0, &rb);
  AddCrossNode(&cur, -1, 0, 0, 0.5, &rc, -1, 0, 0, 2.0, &ra);
  // Type 0 with a reference: nodes on ra first by posA, the others after.
  SortCrossNodes(0, 0, &ra, &list);
  EXPECT_EQ(list->posA, 1.0);
  EXPECT_EQ(list->next->next->refA, &rc);
  SortCrossNodes(0, 1, nullptr, &list);  // by posA; kind 1 drops the second of the close pair
  EXPECT_EQ(list->refA, &rc);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->next, nullptr);
  RemoveCrossNodesOf(&rc, &list);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->next, nullptr);
  cur = list;
  AddCrossNode(&cur, -1, 0, 0, 1.0 + 0.5 * gEngineTol.tolAccuracy, &ra, -1, 0, 0, 6.0, &rb);
  SortCrossNodes(0, 6, &ra, &list);  // kind 6 (with a reference) removes both
  EXPECT_EQ(list, nullptr);
  CrossNode stranger{};
  RemoveCrossNode(&stranger, &list);
  FreeCrossNodeList(&list);
}

TEST_F(CrossListTest, SideCodesAndVertexInsertion) {
  int a, b;
  // A runs from the left to the right through the crossing; B from below to above.
  CrossingSideCodes(-1, 0, 1, 0, 0, -1, 0, 1, 0, 0, &a, &b);
  // b1 lies at 3pi/2, b2 at pi/2: no angle lies strictly between them.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 3);
  CrossingSideCodes(-1, 0, 1, 0, 0, 1, 0, -1, 0, 0, &a, &b);  // b1 at pi/2, b2 at 3pi/2
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 3);
  CrossingSideCodes(0, 1, 1, 0, 0, 1, 0, -1, 0, 0, &a, &b);
  EXPECT_EQ(a, 1);
  BCnt* a1 = MakeRect(0, 0, 2, 2);
  a1->next = MakeRect(1, 1, 3, 3);
  ASSERT_EQ(InsertCrossingVertices(a1), 0);
  EXPECT_EQ(CountElements(a1->first), 7);
  EXPECT_EQ(CountElements(a1->next->first), 7);
  FreeBCntList(&a1);
}

TEST_F(CrossListTest, PieceGroupsCross) {
  BCnt* a = MakeRect(0, 0, 2, 2);
  BCnt* b = MakeRect(1, 1, 3, 3);
  PieceGroup *ga = nullptr, *gb = nullptr;
  ASSERT_EQ(ContourPieceToGroup(a, 0, 8, &ga), 0);
  ASSERT_EQ(ContourPieceToGroup(b, 0, 8, &gb), 0);
  CrossNode* x = nullptr;
  ASSERT_EQ(CrossPieceGroups(ga, gb, &x), 0);
  int n = 0;
  for (CrossNode* c = x; c; c = c->next, ++n) EXPECT_EQ(c->contourA, a);
  EXPECT_EQ(n, 2);
  FreeCrossNodeList(&x);
  ASSERT_EQ(CrossPieceGroups(ga, ga, &x), 0);
  EXPECT_EQ(x, nullptr);
  FreePieceGroups(&ga);
  FreePieceGroups(&gb);
  FreeBCntList(&a);
  FreeBCntList(&b);
}

// Crossings the list already holds are not listed again, whichever way round
// the two contours were crossed and whether or not crossings of another pair
// come before them in the list.
TEST_F(CrossListTest, PieceGroupsListNoCrossingTwice) {
  BCnt* a = MakeRect(0, 0, 2, 2);
  BCnt* b = MakeRect(1, 1, 3, 3);
  BCnt* c = MakeRect(5, 5, 6, 6);
  PieceGroup *ga = nullptr, *gb = nullptr;
  ASSERT_EQ(ContourPieceToGroup(a, 0, 8, &ga), 0);
  ASSERT_EQ(ContourPieceToGroup(b, 0, 8, &gb), 0);
  auto count = [](const CrossNode* x) {
    int n = 0;
    for (; x; x = x->next) ++n;
    return n;
  };
  struct Case {
    bool otherPairFirst;
    bool swapped;  // the list's crossings are b's with a
  };
  for (const Case& k : {Case{false, false}, Case{false, true}, Case{true, false},
                        Case{true, true}}) {
    CrossNode* x = nullptr;
    if (k.otherPairFirst) AddCrossNode(&x, -1, 5, 5, 0.5, c, -1, 5, 5, 1.5, c);
    ASSERT_EQ(k.swapped ? CrossPieceGroups(gb, ga, &x) : CrossPieceGroups(ga, gb, &x), 0);
    const int held = count(x);
    EXPECT_EQ(held, k.otherPairFirst ? 3 : 2);
    ASSERT_EQ(CrossPieceGroups(ga, gb, &x), 0);
    EXPECT_EQ(count(x), held) << k.otherPairFirst << " " << k.swapped;
    FreeCrossNodeList(&x);
  }
  FreePieceGroups(&ga);
  FreePieceGroups(&gb);
  FreeBCntList(&a);
  FreeBCntList(&b);
  FreeBCntList(&c);
}

TEST_F(CrossListTest, EscFreesTheWholeList) {
  static int esc = 0;
  ContourHostHooks h{[] { return esc; }, nullptr, nullptr};
  SetContourHostHooks(&h);
  BCnt* a = MakeRect(0, 0, 2, 2);
  BCnt* b = MakeRect(1, 1, 3, 3);
  CrossNode* x = nullptr;
  AddCrossNode(&x, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, nullptr);  // an earlier node
  ProgressPush();  // the caller's level stays
  esc = 1;
  EXPECT_EQ(CrossElementChains(a->first, b->first, &x), 10);
  esc = 0;
  EXPECT_EQ(x, nullptr);
  EXPECT_EQ(ProgressTop(), 0);
  ProgressPop();
  FreeBCntList(&a);
  FreeBCntList(&b);
}

}  // namespace

namespace {

TEST_F(CrossListTest, LongChainsUseTheBoxTables) {
  // A zigzag of 300 segments across the x axis, and a long line along it.
  std::vector<Pt> zig;
  for (int i = 0; i <= 300; ++i) zig.push_back({double(i), i % 2 ? 1.0 : -1.0});
  BCntElement* z = MakePolyline(zig);
  BCntElement* line = MakePolyline({{-1, 0}, {301, 0}});
  CrossNode* x = nullptr;
  ASSERT_EQ(CrossElementChains(z, line, &x), 0);
  int n = 0;
  double last = -1;
  for (CrossNode* c = x; c; c = c->next, ++n) {
    EXPECT_GT(c->posA, last);  // discovered along A
    last = c->posA;
    EXPECT_NEAR(c->yA, 0, 1e-12);
  }
  EXPECT_EQ(n, 300);
  FreeCrossNodeList(&x);
  FreeBCntElements(&line);
  FreeBCntElements(&z);
}

}  // namespace

namespace {

struct Found {
  double x, y, posA, posB;
};

// Every pair of elements tried in chain order (the first element's, then the
// second's): the crossings a search over all pairs finds, in its order.
std::vector<Found> AllPairsCrossings(const BCnt* a, const BCnt* b) {
  const bool same = a == b;
  const double ta = 1e-6, tn = ta / 9;  // the tests' accuracy
  const double lenA = a->last->cumLength, lenB = b->last->cumLength;
  const bool closedA = std::hypot(a->first->x - a->last->x, a->first->y - a->last->y) < ta;
  const bool closedB = std::hypot(b->first->x - b->last->x, b->first->y - b->last->y) < ta;
  auto along = [ta](const BCntElement* q, const BCntElement* e, double x, double y) {
    const double d = std::hypot(x - q->x, y - q->y);
    return e->arcDir == 0 ? d : d < ta ? 0.0 : ArcLengthBetween(q->x, q->y, x, y, e);
  };
  std::vector<Found> out;
  for (const BCntElement* e = a->first->next; e; e = e->next) {
    if (e->cumLength - e->prev->cumLength < tn) continue;
    for (const BCntElement* f = same ? e->next : b->first->next; f; f = f->next) {
      const BCntElement *p = e->prev, *q = f->prev;
      if (f->cumLength - q->cumLength < tn) continue;
      double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      int k;
      if (!e->arcDir && !f->arcDir)
        k = CrossLines(p->x, p->y, e->x, e->y, q->x, q->y, f->x, f->y, &x1, &y1, &x2, &y2);
      else if (!e->arcDir)
        k = CrossLineArc(p->x, p->y, e->x, e->y, q->x, q->y, f, &x1, &y1, &x2, &y2);
      else if (!f->arcDir)
        k = CrossLineArc(q->x, q->y, f->x, f->y, p->x, p->y, e, &x1, &y1, &x2, &y2);
      else
        k = CrossArcArc(p->x, p->y, e, q->x, q->y, f, &x1, &y1, &x2, &y2);
      for (int i = 0; i < (k <= 0 ? 0 : k == 1 ? 1 : 2); ++i) {
        double cx = i ? x2 : x1, cy = i ? y2 : y1;
        double posA = p->cumLength + along(p, e, cx, cy);
        double posB = q->cumLength + along(q, f, cx, cy);
        if (closedA && posA > lenA - ta) posA = 0;
        if (closedB && posB > lenB - ta) posB = 0;
        if (same && (std::fabs(posA - posB) < ta || std::fabs(posA - posB - lenA) < ta)) continue;
        bool dup = false;
        for (const Found& o : out)
          dup = dup || (std::fabs(o.posA - posA) < ta && std::fabs(o.posB - posB) < ta) ||
                (same && std::fabs(o.posA - posB) < ta && std::fabs(o.posB - posA) < ta);
        if (!dup) out.push_back({cx, cy, posA, posB});
      }
    }
  }
  return out;
}

// Crosses the whole of a with the whole of b as two piece groups and
// expects the crossings of trying every pair, in any order, their positions
// within `within`; returns how many there were.
size_t ExpectPieceCrossingsOfEveryPair(BCnt* a, BCnt* b, double within = 1e-9) {
  PieceGroup *ga = nullptr, *gb = nullptr;
  EXPECT_EQ(ContourPieceToGroup(a, 0, a->last->cumLength, &ga), 0);
  EXPECT_EQ(ContourPieceToGroup(b, 0, b->last->cumLength, &gb), 0);
  CrossNode* x = nullptr;
  EXPECT_EQ(CrossPieceGroups(ga, gb, &x), 0);
  std::vector<std::pair<double, double>> got, want;
  for (const CrossNode* c = x; c; c = c->next) got.emplace_back(c->posA, c->posB);
  for (const Found& f : AllPairsCrossings(a, b)) want.emplace_back(f.posA, f.posB);
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got.size(), want.size());
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, within) << i;
    EXPECT_NEAR(got[i].second, want[i].second, within) << i;
  }
  FreeCrossNodeList(&x);
  FreePieceGroups(&ga);
  FreePieceGroups(&gb);
  return got.size();
}

// Crosses a with b and expects exactly the crossings, in the order, of
// trying every pair; returns how many there were.
size_t ExpectEveryPairCrossings(BCnt* a, BCnt* b) {
  std::vector<Found> want = AllPairsCrossings(a, b);
  CrossNode* x = nullptr;
  EXPECT_EQ(CrossElementChains(a->first, b->first, &x), 0);
  size_t i = 0;
  for (CrossNode* c = x; c; c = c->next, ++i) {
    if (i >= want.size()) {
      ADD_FAILURE() << "an extra crossing at " << c->xA << " " << c->yA;
      break;
    }
    EXPECT_NEAR(c->xA, want[i].x, 1e-9) << i;
    EXPECT_NEAR(c->yA, want[i].y, 1e-9) << i;
    EXPECT_NEAR(c->posA, want[i].posA, 1e-9) << i;
    EXPECT_NEAR(c->posB, want[i].posB, 1e-9) << i;
  }
  EXPECT_EQ(i, want.size());
  FreeCrossNodeList(&x);
  return want.size();
}

BCnt* RandomClosedPolyline(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> u(0, 100);
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) pts.push_back({u(rng), u(rng)});
  pts.push_back(pts.front());
  return MakeContour(MakePolyline(pts));
}

}  // namespace

// The box index finds the same crossings, in the same order, as trying every
// pair of elements, for chains crossing themselves and each other often.
TEST_F(CrossListTest, IndexedSearchMatchesEveryPair) {
  std::mt19937 rng(26);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE(run);
    BCnt* a = RandomClosedPolyline(rng, 120 + 40 * run);
    BCnt* b = RandomClosedPolyline(rng, 90 + 30 * run);
    for (BCnt* other : {a, b}) EXPECT_GT(ExpectEveryPairCrossings(a, other), 100u);
    FreeBCntList(&a);
    FreeBCntList(&b);
  }
}

// The pieces of a zigzag up a narrow band all span its width: the search
// of two piece groups pairs their boxes sweeping upward, and finds what
// trying every pair of elements finds, for two bands whose zigzags cross
// each other at every edge.
TEST_F(CrossListTest, PiecesSideBySideCrossLikeEveryPair) {
  // A band 3 wide about its zigzag.
  auto band = [](int corners, int side) {
    std::vector<Pt> pts;
    for (int k = 0; k < corners; ++k) pts.push_back({(k % 2 ? 1.0 : -1.0) * side, 0.1 * k});
    const double top = 0.1 * (corners - 1), out = side < 0 ? 1 : 2;
    pts.push_back({1.5 * side, top + out});
    pts.push_back({1.5 * side, -out});
    pts.push_back(pts.front());
    return MakeContour(MakePolyline(pts));
  };
  BCnt* a = band(1000, -1);
  BCnt* b = band(1000, 1);
  EXPECT_GE(ExpectPieceCrossingsOfEveryPair(a, b), 999u);
  FreeBCntList(&a);
  FreeBCntList(&b);
}

// Where one piece's lines are far longer than the other's (a star's edges
// across a finely drawn circle, a triangle resting on it), the search passes
// over the short lines lying off each long one's line: it still finds what
// trying every pair of elements finds, led by either piece, the crossings
// at a vertex the long line touches or passes within the accuracy of (every
// short line then lying on one side of it) and at the ends of the long
// lines included, and none for a long line a touch beside a vertex.
TEST_F(CrossListTest, LongLinesOverShortOnesCrossLikeEveryPair) {
  constexpr double kPi = 3.14159265358979323846;
  const double ta = gEngineTol.tolAccuracy;
  const int n = 3000;
  std::vector<Pt> circle;
  for (int i = 0; i < n; ++i)
    circle.push_back({100 * std::cos(2 * kPi * i / n), 100 * std::sin(2 * kPi * i / n)});
  circle.push_back(circle.front());
  std::vector<Pt> star;
  for (int k = 0; k < 120; ++k) {
    const double a = kPi * k / 60 + 0.3 * kPi / 60, r = k % 2 ? 90.0 : 110.0;
    star.push_back({r * std::cos(a), r * std::sin(a)});
  }
  star.push_back(star.front());
  const Pt top = circle[n / 4];
  struct Row {
    const char* name;
    std::vector<Pt> longLines;
    size_t atLeast, atMost;
    // How near the positions come to those of trying every pair: where a
    // line passes within the accuracy of a vertex, its crossing with the
    // two nearly parallel neighbours lies anywhere along the stretch where
    // they keep within it, and the two searches measure it apart.
    double within = 1e-9;
  } const rows[] = {
      {"star across the circle", star, 120, 120},
      {"triangle resting on a vertex",
       {{top.x - 50, top.y}, {top.x + 50, top.y}, {top.x, top.y + 100}, {top.x - 50, top.y}},
       1, 2},
      {"triangle within the accuracy above a vertex",
       {{top.x - 50, top.y + 0.05 * ta},
        {top.x + 50, top.y + 0.05 * ta},
        {top.x, top.y + 100},
        {top.x - 50, top.y + 0.05 * ta}},
       0, 2, 1e-3},
      {"triangle a touch above a vertex",
       {{top.x - 50, top.y + 1.5 * ta},
        {top.x + 50, top.y + 1.5 * ta},
        {top.x, top.y + 100},
        {top.x - 50, top.y + 1.5 * ta}},
       0, 0},
      {"edges ending on the circle",
       {circle[10], {0, 0}, circle[n / 3], circle[n / 3 + 400], circle[10]}, 3, 3},
  };
  for (const Row& row : rows)
    for (bool shortFirst : {true, false}) {
      SCOPED_TRACE(::testing::Message() << row.name << (shortFirst ? " short first" : ""));
      BCnt* fine = MakeContour(MakePolyline(circle));
      BCnt* coarse = MakeContour(MakePolyline(row.longLines));
      const size_t found = shortFirst ? ExpectPieceCrossingsOfEveryPair(fine, coarse, row.within)
                                      : ExpectPieceCrossingsOfEveryPair(coarse, fine, row.within);
      EXPECT_GE(found, row.atLeast);
      EXPECT_LE(found, row.atMost);
      FreeBCntList(&fine);
      FreeBCntList(&coarse);
    }
}

// Two chains of one element each take a search of their own: it finds what
// trying the one pair finds, and what the full search finds once either
// chain runs on (by an element far from the other).
TEST_F(CrossListTest, OneElementChainsCrossAsTheFullSearchDoes) {
  const double ta = gEngineTol.tolAccuracy;
  struct Case {
    const char* name;
    double ax, ay;
    Step a;
    double bx, by;
    Step b;
    size_t crossings;
    Step on;  // where b runs on, away from a
  } const cases[] = {
      {"lines crossing", 0, 0, L(2, 2), 0, 2, L(2, 0), 1, L(2.5, -0.5)},
      {"line ending on a's start", 1, 0, L(2, 0), 1, 1, L(1, 0), 1, L(0, -1)},
      {"line starting at a's end", 0, 0, L(1, 0), 1, 0, L(1, 1), 0, L(1, 2)},
      {"lines a touch apart", 0, 0, L(1, 0), 0, 1.5 * ta, L(1, 1.5 * ta), 0, L(1, 1)},
      {"lines overlapping", 0, 0, L(2, 0), 1, 0, L(3, 0), 2, L(3, 1)},
      {"line through an arc", -2, 0.5, L(2, 0.5), 1, 0, A(-1, 0, 0, 0, 1), 2, L(-1, -1)},
      {"arc over a line", 1, 0, A(-1, 0, 0, 0, 1), -2, 0.5, L(2, 0.5), 2, L(2, -3)},
      {"arcs crossing", 1, 0, A(-1, 0, 0, 0, 1), 0.5, -1, A(0.5, 1, 0.5, 0, -1), 1, L(0.5, 3)},
      {"line short of an arc", -2, 1.5, L(2, 1.5), 1, 0, A(-1, 0, 0, 0, 1), 0, L(-1, -1)},
      // The overlap's two ends lie nearer than the accuracy: the second
      // repeats the first.
      {"lines overlapping less than the accuracy", 0, 0, L(1, 0), 1 - 0.5 * ta, 0, L(2, 0), 1,
       L(2, 1)},
      {"boxes apart", 0, 0, L(1, 1), 5, 5, L(6, 7), 0, L(7, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt* a = MakeContour(MakeChain(c.ax, c.ay, {c.a}));
    BCnt* b = MakeContour(MakeChain(c.bx, c.by, {c.b}));
    EXPECT_EQ(ExpectEveryPairCrossings(a, b), c.crossings);
    BCnt* longer = MakeContour(MakeChain(c.bx, c.by, {c.b, c.on}));
    CrossNode *one = nullptr, *full = nullptr;
    ASSERT_EQ(CrossElementChains(a->first, b->first, &one), 0);
    ASSERT_EQ(CrossElementChains(a->first, longer->first, &full), 0);
    const CrossNode *u = one, *v = full;
    for (; u && v; u = u->next, v = v->next) {
      EXPECT_EQ(u->xA, v->xA);
      EXPECT_EQ(u->yA, v->yA);
      EXPECT_EQ(u->posA, v->posA);
      EXPECT_EQ(u->posB, v->posB);
    }
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(v, nullptr);
    FreeCrossNodeList(&one);
    FreeCrossNodeList(&full);
    FreeBCntList(&longer);
    FreeBCntList(&a);
    FreeBCntList(&b);
  }
}

namespace {

// A closed star traced in one stroke (a hypotrochoid) of n lines: it comes
// back across and along itself many times, its runs meeting element after
// element drawing nearer.
BCnt* WoundStar(int n) {
  std::vector<Pt> pts;
  for (int i = 0; i < n; ++i) {
    const double t = 6 * 3.14159265358979323846 * i / n;
    pts.push_back({20 * std::cos(t) + 50 * std::cos(2.0 / 3.0 * t) + 0.01 * i,
                   20 * std::sin(t) - 50 * std::sin(2.0 / 3.0 * t)});
  }
  pts.push_back(pts.front());
  return MakeContour(MakePolyline(pts));
}

}  // namespace

// A long chain crossed with itself passes over the elements of far runs by
// groups where none of a group comes near: every crossing, in order, is
// still the one trying every pair finds.
TEST_F(CrossListTest, ChainComingBackNearItselfKeepsEveryCrossing) {
  for (int n : {300, 901}) {
    SCOPED_TRACE(n);
    BCnt* star = WoundStar(n);
    EXPECT_GE(ExpectEveryPairCrossings(star, star), 5u);
    FreeBCntList(&star);
  }
}

// Chains of a few runs have their runs paired pair by pair, longer ones by
// the sweep: on either side of the change (eight runs of fifty elements, or
// nine), crossed with themselves and with each other, every crossing, in
// order, is the one trying every pair finds.
TEST_F(CrossListTest, RunsPairedEitherWayKeepEveryCrossing) {
  BCnt* few = WoundStar(400);
  BCnt* more = WoundStar(401);
  for (auto [a, b] : {std::pair{few, few}, {more, more}, {few, more}, {more, few}}) {
    SCOPED_TRACE(a == few ? "few" : "more");
    EXPECT_GE(ExpectEveryPairCrossings(a, b), 5u);
  }
  FreeBCntList(&few);
  FreeBCntList(&more);
}

// An arc's box reaches each quarter point of its circle the arc passes: a
// short line across the circle there, far off the box of the arc's ends,
// is crossed once, alone and with each chain run on outward (the full
// search).
TEST_F(CrossListTest, AnArcsBoxReachesEachQuarterPointItPasses) {
  struct Case {
    const char* name;
    double sx, sy;  // the arc's start; it turns left about (0, 0), radius 10
    Step arc;
    Pt from, to;  // the line across the quarter point
  } const cases[] = {
      {"top", 10, 0, A(-10, 0, 0, 0, 1), {0, 9}, {0, 11}},
      {"bottom", -10, 0, A(10, 0, 0, 0, 1), {0, -9}, {0, -11}},
      {"left", 0, 10, A(0, -10, 0, 0, 1), {-9, 0}, {-11, 0}},
      {"right", 0, -10, A(0, 10, 0, 0, 1), {9, 0}, {11, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt* arc = MakeContour(MakeChain(c.sx, c.sy, {c.arc}));
    BCnt* line = MakeContour(MakePolyline({c.from, c.to}));
    EXPECT_EQ(ExpectEveryPairCrossings(arc, line), 1u);
    BCnt* arcOn = MakeContour(MakeChain(c.sx, c.sy, {c.arc, L(3 * c.arc.x, 3 * c.arc.y)}));
    BCnt* lineOn = MakeContour(MakePolyline({c.from, c.to, {3 * c.to.x, 3 * c.to.y}}));
    EXPECT_EQ(ExpectEveryPairCrossings(arcOn, lineOn), 1u);
    EXPECT_EQ(ExpectEveryPairCrossings(lineOn, arcOn), 1u);
    FreeBCntList(&arc);
    FreeBCntList(&line);
    FreeBCntList(&arcOn);
    FreeBCntList(&lineOn);
  }
}

// The search of two pieces boxes each arc stretch by its ends and the axis
// points of its circle that it passes: a line across the top of a half
// circle, beyond its ends' box, is crossed for the whole arc and for pieces
// that end inside it, turned to each axis point, either way round; a piece
// that stops before the top meets no line there.
TEST_F(CrossListTest, PieceSegmentsBoxTheAxisPointsTheyPass) {
  const double r = 10, pi = 4 * std::atan(1.0);
  struct Row {
    const char* name;
    double from, to;  // the piece, in parts of the half circle's length
    int crossings;
  } const rows[] = {
      {"the whole arc", 0, 1, 2},
      {"a piece ending just past the top", 0, 0.502, 2},
      {"a piece from before to after the top", 0.3, 0.7, 2},
      {"a piece stopping before the top", 0, 0.49, 0},
  };
  for (const Row& row : rows)
    for (int turn = 0; turn < 4; ++turn)
      for (int dir : {1, -1}) {
        SCOPED_TRACE(::testing::Message() << row.name << " " << turn << " " << dir);
        const double c = std::cos(turn * pi / 2), s = std::sin(turn * pi / 2);
        auto at = [&](double x, double y) { return Pt{c * x - s * y, s * x + c * y}; };
        const Pt start = at(r, 0), end = at(-r, 0);
        BCnt* arc = MakeContour(MakeChain(start.x, start.y, {A(end.x, end.y, 0, 0, dir)}));
        // Past the ends of the pieces that end nearest the top.
        const double height = dir * 9.9999;
        BCnt* line = MakeContour(MakePolyline({at(-0.5, height), at(0.5, height)}));
        const double length = arc->last->cumLength;
        PieceGroup *ga = nullptr, *gb = nullptr;
        ASSERT_EQ(ContourPieceToGroup(arc, row.from * length, row.to * length, &ga), 0);
        ASSERT_EQ(ContourPieceToGroup(line, 0, 1, &gb), 0);
        CrossNode* x = nullptr;
        ASSERT_EQ(CrossPieceGroups(ga, gb, &x), 0);
        int n = 0;
        for (const CrossNode* k = x; k; k = k->next, ++n) {
          EXPECT_NEAR(std::hypot(k->xA, k->yA), r, 1e-9);
          const Pt top = at(0, height);
          EXPECT_NEAR(std::hypot(k->xA - top.x, k->yA - top.y), std::sqrt(r * r - 9.9999 * 9.9999),
                      1e-9);
        }
        EXPECT_EQ(n, row.crossings);
        FreeCrossNodeList(&x);
        FreePieceGroups(&ga);
        FreePieceGroups(&gb);
        FreeBCntList(&arc);
        FreeBCntList(&line);
      }
}

// The latest crossing is the one a walk along the full list picks: the
// latest along a, or for a chain with itself the one whose later position is
// the latest; none when there is none.
TEST_F(CrossListTest, LatestCrossingIsTheOneTheListGives) {
  std::vector<Pt> zig;
  for (int i = 0; i <= 40; ++i) zig.push_back({double(i), i % 2 ? 1.0 : -1.0});
  struct Case {
    const char* name;
    BCntElement *a, *b;
    bool found;
  } cases[] = {
      {"zigzag over a line", MakePolyline(zig), MakePolyline({{-1, 0}, {41, 0}}), true},
      {"line under a zigzag", MakePolyline({{41, 0}, {-1, 0}}), MakePolyline(zig), true},
      {"figure eight with itself",
       MakePolyline({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}), nullptr, true},
      {"square with itself", MakePolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), nullptr,
       false},
      {"apart", MakePolyline({{0, 0}, {1, 0}}), MakePolyline({{0, 1}, {1, 1}}), false},
      {"one element each", MakePolyline({{0, 0}, {2, 2}}), MakePolyline({{0, 2}, {2, 0}}), true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* b = c.b ? c.b : c.a;
    CrossNode* x = nullptr;
    ASSERT_EQ(CrossElementChains(c.a, b, &x), 0);
    bool want = false;
    double wantA = -7, wantB = -7, best = -1;
    for (const CrossNode* n = x; n; n = n->next) {
      if (c.a == b) {
        const double hi = std::fmax(n->posA, n->posB);
        if (hi > best) {
          best = hi;
          wantA = hi;
          wantB = std::fmin(n->posA, n->posB);
          want = true;
        }
      } else if (!want || n->posA > wantA) {
        wantA = n->posA;
        wantB = n->posB;
        want = true;
      }
    }
    bool found = !want;
    double posA = -7, posB = -7;
    ASSERT_EQ(LatestCrossing(c.a, b, &found, &posA, &posB), 0);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(found, want);
    EXPECT_EQ(posA, wantA);
    EXPECT_EQ(posB, wantB);
    FreeCrossNodeList(&x);
  }
  for (Case& c : cases) {
    FreeBCntElements(&c.a);
    if (c.b) FreeBCntElements(&c.b);
  }
}

// Two lines, the first a piece the cut just measured: the latest crossing
// read with the first's length taken from its measure is, to the last bit,
// the one read measuring it again, for a crossing, a touching, lines along
// one another, nearly along one another, and apart.
TEST_F(CrossListTest, LatestCrossingOfAMeasuredPieceTakesItsLength) {
  struct Case {
    const char* name;
    std::vector<Pt> a, b;
    double s1, s2;
    bool found;
  } cases[] = {
      {"crossing", {{0.1, 0.2}, {3.3, 1.7}}, {{0.7, 2.9}, {2.9, -0.3}}, 0.37, 3.1, true},
      {"touching at b's start", {{0, 0}, {3, 1}}, {{1.5, 0.5}, {2, 3}}, 1 / 3.0, 3.0, true},
      {"along one another", {{0, 0}, {3, 1}}, {{1.5, 0.5}, {4.5, 1.5}}, 0.21, 3.0, true},
      {"nearly along", {{0, 0}, {3, 1}}, {{1.3, 0.43}, {4.7, 1.58}}, 0.2, 2.9, true},
      {"apart", {{0, 0}, {3, 1}}, {{0, 1}, {3, 2}}, 0.2, 2.9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* whole = MakePolyline(c.a);
    BCntElement* b = MakePolyline(c.b);
    BCntElement record[2]{};
    BCntElement* a = nullptr;
    bool measured = false;
    ASSERT_EQ(CutElementsPieceInto(whole, whole->next, c.s1, c.s2, &record[0], &a, &record[1],
                                   nullptr, &measured),
              0);
    ASSERT_TRUE(measured);
    ASSERT_EQ(a, &record[0]);
    ASSERT_EQ(a->next, &record[1]);
    bool found = false, again = false;
    double posA = -7, posB = -7, againA = -7, againB = -7;
    ASSERT_EQ(LatestCrossing(a, b, &found, &posA, &posB, true), 0);
    ASSERT_EQ(LatestCrossing(a, b, &again, &againA, &againB, false), 0);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(again, found);
    EXPECT_EQ(std::bit_cast<uint64_t>(posA), std::bit_cast<uint64_t>(againA));
    EXPECT_EQ(std::bit_cast<uint64_t>(posB), std::bit_cast<uint64_t>(againB));
    FreeBCntElements(&whole);
    FreeBCntElements(&b);
  }
}

namespace {

// Steps of a staircase from (x, y): n times one to the right and one up,
// each step cut into `pieces` elements. Every edge of the element boxes
// moves one way along it, so the search passes over whole stretches of it.
void AddStairs(std::vector<Step>& steps, double x, double y, int n, int pieces) {
  for (int i = 0; i < n; ++i) {
    for (int k = 1; k <= pieces; ++k) steps.push_back(L(x + i + double(k) / pieces, y + i));
    for (int k = 1; k <= pieces; ++k) steps.push_back(L(x + i + 1, y + i + double(k) / pieces));
  }
}

// A straight run from (x0, y) to (x1, y) in n elements.
void AddRun(std::vector<Step>& steps, double x0, double x1, double y, int n) {
  for (int k = 1; k <= n; ++k) steps.push_back(L(x0 + (x1 - x0) * k / n, y));
}

struct StretchCase {
  const char* name;
  BCnt* (*make)();
  size_t crossings;  // at least
};

// The staircase climbs to (120, 120); the way back touches its vertex
// (60, 60) end to end, then runs down over its riser at x = 60.
BCnt* StairsTouchedAndOverlapped() {
  std::vector<Step> s;
  AddStairs(s, 0, 0, 120, 3);
  s.push_back(L(120, 60));
  AddRun(s, 120, 60, 60, 40);
  s.push_back(L(60, -10));
  s.push_back(L(0, -10));
  s.push_back(L(0, 0));
  return MakeContour(MakeChain(0, 0, s));
}

// A long run along y = 0 whose middle element, the chord (40, 0)-(60, 0),
// an arc on the way back crosses twice.
BCnt* ArcCrossingAChordTwice() {
  std::vector<Step> s;
  AddRun(s, 0, 40, 0, 200);
  s.push_back(L(60, 0));
  AddRun(s, 60, 100, 0, 200);
  s.push_back(L(100, 5));
  AddRun(s, 100, 60, 5, 100);
  s.push_back(A(40, 5, 50, 10, -1));  // through (50, -1.18): x = 45 and 55 on y = 0
  AddRun(s, 40, 0, 5, 100);
  s.push_back(L(0, 0));
  return MakeContour(MakeChain(0, 0, s));
}

// A long run along y = 0 and the way back along it over its middle third
// (collinear overlap), after a detour that touches the run's end point.
BCnt* RunOverlappedBackwards() {
  std::vector<Step> s;
  AddRun(s, 0, 90, 0, 300);
  s.push_back(L(90, 10));
  s.push_back(L(95, 10));
  s.push_back(L(90, 0));  // touches the run's last point
  s.push_back(L(95, -5));
  s.push_back(L(60, 0));
  AddRun(s, 60, 30, 0, 50);
  s.push_back(L(30, -20));
  s.push_back(L(0, -20));
  s.push_back(L(0, 0));
  return MakeContour(MakeChain(0, 0, s));
}

}  // namespace

// Long stretches whose boxes move one way let the search pass over them at
// once; the crossings it finds there (ends touching, collinear overlaps, an
// arc crossing one chord twice) are still every one that trying every pair
// finds, in the same order, within a chain and between two chains.
TEST_F(CrossListTest, StretchesPassedOverKeepEveryCrossing) {
  const StretchCase cases[] = {
      {"stairs touched and overlapped", StairsTouchedAndOverlapped, 2},
      {"arc crossing a chord twice", ArcCrossingAChordTwice, 2},
      {"run overlapped backwards", RunOverlappedBackwards, 3},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt* a = c.make();
    BCnt* b = c.make();
    EXPECT_GE(ExpectEveryPairCrossings(a, a), c.crossings);
    EXPECT_GE(ExpectEveryPairCrossings(a, b), c.crossings);
    FreeBCntList(&a);
    FreeBCntList(&b);
  }
}

namespace {

// A long open chain: a run along y = 0 from (0, 0) to (100, 0) in 300
// elements (boxed in runs of 50, the first ending at x = 50/3), on to
// (200, 0), down to (200, -30) and a quarter turn about (250, 20) to
// (300, -30) reaching down to y = -50.7.
BCnt* RunAndDeepArc() {
  std::vector<Step> s;
  AddRun(s, 0, 100, 0, 300);
  s.push_back(L(200, 0));
  s.push_back(L(200, -30));
  s.push_back(A(300, -30, 250, 20, 1));
  return MakeContour(MakeChain(0, 0, s));
}

// A short chain crossing the run where its first box ends, then, come round
// from below, the arc three times about its lowest point, where no point of
// the arc's run comes near.
BCnt* ShortZigzagUnderTheArc() {
  return MakeContour(MakePolyline(
      {{16.5, 2}, {16.8, -2}, {16.8, -100}, {249, -100}, {249, -45}, {250, -56}, {251, -45}}));
}

}  // namespace

// A long chain crossed with a short one boxes only its runs near the short
// one's elements (by a box around each run taking its arcs' whole circles):
// every crossing, in order, is still the one trying every pair finds, at a
// run's end and on an arc whose ends lie far off.
TEST_F(CrossListTest, LongChainBoxedNearAShortOneKeepsEveryCrossing) {
  BCnt* shortChain = ShortZigzagUnderTheArc();
  BCnt* longChain = RunAndDeepArc();
  EXPECT_EQ(ExpectEveryPairCrossings(shortChain, longChain), 4u);
  FreeBCntList(&shortChain);
  FreeBCntList(&longChain);
}

namespace {

struct NeighbourCase {
  const char* name;
  BCntElement* (*make)();
  size_t crossings;
  double x, y;  // the first crossing's point, when there is one
};

// A stadium: lines running on tangent into the half circles at both ends.
BCntElement* Stadium() {
  return MakeChain(0, 0, {L(10, 0), A(10, 4, 10, 2, 1), L(0, 4), A(0, 0, 0, 2, 1)});
}

// A line that cuts back through the half circle following it: it meets the
// arc at their join and again at the arc's top, (0, 1).
BCntElement* LineCuttingItsArc() {
  return MakeChain(-0.5, 1.5, {L(1, 0), A(-1, 0, 0, 0, 1), L(-1, -2)});
}

// Nearly tangent: the line runs into the arc a hundredth of a radian off
// the tangent, so it cuts the circle just before the join too, at the angle
// -0.02, which the arc (nearly a full turn) reaches again near its end.
BCntElement* LineNearlyTangentIntoItsArc() {
  const double a = 0.01;
  return MakeChain(1 - 3 * std::sin(a), -3 * std::cos(a),
                   {L(1, 0), A(std::cos(a), -std::sin(a), 0, 0, 1), L(2, -1)});
}

// Tangent joins throughout, and a last line crossing the first one.
BCntElement* TangentJoinsAndALaterCrossing() {
  return MakeChain(0, 0, {L(10, 0), A(10, 4, 10, 2, 1), L(2, 4), L(5, -3)});
}

// A line running back over half the one before it: the two overlap from
// (5, 0) to their join.
BCntElement* LineFoldingBack() { return MakeChain(0, 0, {L(10, 0), L(5, 0)}); }

// An octagon with rounded corners: lines running on tangent into arcs of an
// eighth of a turn and out of them again.
BCntElement* RoundedOctagon() {
  std::vector<Step> s;
  const double r = 2, eighth = std::atan(1.0);
  double x = 0, y = 0, heading = 0;
  for (int k = 0; k < 8; ++k) {
    x += 5 * std::cos(heading);
    y += 5 * std::sin(heading);
    s.push_back(L(x, y));
    const double cx = x - r * std::sin(heading), cy = y + r * std::cos(heading);
    heading += eighth;
    x = cx + r * std::sin(heading);
    y = cy - r * std::cos(heading);
    s.push_back(A(x, y, cx, cy, 1));
  }
  return MakeChain(0, 0, s);
}

// An arc of an eighth of a turn about (0, 0) from (1, 0), and a line out of
// it that cuts back through it at the angle 0.3.
BCntElement* ArcCutByItsLine() {
  const double ex = std::cos(std::atan(1.0)), ey = std::sin(std::atan(1.0));
  const double hx = std::cos(0.3), hy = std::sin(0.3);
  return MakeChain(1, 0, {A(ex, ey, 0, 0, 1), L(ex + 1.5 * (hx - ex), ey + 1.5 * (hy - ey))});
}

}  // namespace

// Two neighbouring elements (lines or a line and an arc) need crossing only
// where they may meet away from their join: corners and tangent joins report
// nothing, a line that cuts back through its arc or runs back over the line
// before it keeps that crossing, and every case matches trying every pair.
TEST_F(CrossListTest, NeighbourJoinsKeepEveryCrossing) {
  const NeighbourCase cases[] = {
      {"stadium", Stadium, 0, 0, 0},
      {"line cutting its arc", LineCuttingItsArc, 1, 0, 1},
      {"nearly tangent", LineNearlyTangentIntoItsArc, 1, std::cos(0.02), -std::sin(0.02)},
      {"tangent joins and a later crossing", TangentJoinsAndALaterCrossing, 1, 26.0 / 7, 0},
      {"rounded octagon", RoundedOctagon, 0, 0, 0},
      {"arc cut by its line", ArcCutByItsLine, 1, std::cos(0.3), std::sin(0.3)},
      {"line folding back", LineFoldingBack, 1, 5, 0},
  };
  for (const NeighbourCase& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt* a = MakeContour(c.make());
    EXPECT_EQ(ExpectEveryPairCrossings(a, a), c.crossings);
    CrossNode* x = nullptr;
    ASSERT_EQ(CrossElementChains(a->first, a->first, &x), 0);
    ASSERT_EQ(x != nullptr, c.crossings > 0);
    if (x) {
      EXPECT_NEAR(x->xA, c.x, 1e-9);
      EXPECT_NEAR(x->yA, c.y, 1e-9);
    }
    FreeCrossNodeList(&x);
    FreeBCntList(&a);
  }
  // Lengths that no longer match the points (every position from the end of
  // the first line on moved by ten accuracies): the join of that line and
  // its arc then reads as a crossing, and the search must still report it.
  BCnt* moved = MakeContour(Stadium());
  for (BCntElement* e = moved->first->next; e; e = e->next) e->cumLength += 1e-5;
  EXPECT_GE(ExpectEveryPairCrossings(moved, moved), 1u);
  FreeBCntList(&moved);
  // The same from the end of an arc on: the join of that arc and the line
  // out of it reads as a crossing.
  BCnt* movedArc = MakeContour(RoundedOctagon());
  for (BCntElement* e = movedArc->first->next->next; e; e = e->next) e->cumLength += 1e-5;
  EXPECT_GE(ExpectEveryPairCrossings(movedArc, movedArc), 1u);
  FreeBCntList(&movedArc);
  // And from the first corner of a triangle on: the corner reads as one.
  BCnt* movedCorner = MakeContour(MakePolyline({{0, 0}, {4, 0}, {1, 3}, {0, 0}}));
  for (BCntElement* e = movedCorner->first->next; e; e = e->next) e->cumLength += 1e-5;
  EXPECT_GE(ExpectEveryPairCrossings(movedCorner, movedCorner), 1u);
  FreeBCntList(&movedCorner);
}

// A short arc (a fiftieth of a radian each way about the angle `at`, on a
// circle of radius 10 about the origin, run either way and on into a line
// out of it) bulges past its ends' box where it passes a point of its circle
// furthest along an axis. A line across it, a quarter of the bulge inside
// the circle, meets it twice there: the arc's box must take the bulge in to
// find them. Off the axes (at an eighth of a turn) the ends' box holds the
// whole arc and the line crosses it within that box. Every case finds what
// trying every pair finds.
TEST_F(CrossListTest, ShortArcsAcrossAnAxisBoxTheirBulge) {
  const double r = 10, half = 0.01, quarter = std::atan(1.0);
  for (double at : {0.0, 2 * quarter, 4 * quarter, -2 * quarter, quarter, 5 * quarter})
    for (int dir : {1, -1}) {
      SCOPED_TRACE(::testing::Message() << at << " " << dir);
      const double a0 = at - dir * half, a1 = at + dir * half;
      const double ux = std::cos(at), uy = std::sin(at);
      const double ex = r * std::cos(a1), ey = r * std::sin(a1);
      BCnt* arc = MakeContour(MakeChain(r * std::cos(a0), r * std::sin(a0),
                                        {A(ex, ey, 0, 0, dir), L(ex - 3 * ux, ey - 3 * uy)}));
      // Inside the circle by a quarter of the bulge r (1 - cos(half)).
      const double d = r - 0.25 * r * (1 - std::cos(half));
      BCnt* line = MakeContour(
          MakePolyline({{d * ux - uy, d * uy + ux}, {d * ux + uy, d * uy - ux}}));
      EXPECT_EQ(ExpectEveryPairCrossings(arc, line), 2u);
      FreeBCntList(&arc);
      FreeBCntList(&line);
    }
}

// A box passes over a coordinate that is not a number: a chain starting at a
// point with a NaN coordinate still finds its crossings further on, whether
// its runs are boxed in full (a short chain) or first covered (a long chain
// crossed with a short one), the NaN in either coordinate.
TEST_F(CrossListTest, AStartPointWithANaNLeavesTheBoxesOfTheRest) {
  struct Case {
    const char* name;
    int elements;  // along y = 0 from (0, 0) to (elements, 0), then up
    bool nanInX;
  };
  const Case cases[] = {
      {"short chain, x", 3, true},
      {"short chain, y", 3, false},
      {"long chain, x", 60, true},
      {"long chain, y", 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Step> s;
    AddRun(s, 0, c.elements, 0, c.elements);
    s.push_back(L(c.elements, 10));
    BCntElement* run = MakeChain(0, 0, s);
    // The lengths stay those measured from (0, 0).
    (c.nanInX ? run->x : run->y) = std::nan("");
    BCntElement* across = MakePolyline({{1.5, -5}, {1.5, 5}});
    CrossNode* x = nullptr;
    // The long chain second, crossed with the short one.
    ASSERT_EQ(c.elements > 50 ? CrossElementChains(across, run, &x)
                              : CrossElementChains(run, across, &x),
              0);
    EXPECT_NE(x, nullptr);
    if (x) {
      EXPECT_EQ(x->next, nullptr);
      EXPECT_DOUBLE_EQ(x->xA, 1.5);
      EXPECT_DOUBLE_EQ(x->yA, 0);
      EXPECT_DOUBLE_EQ(c.elements > 50 ? x->posB : x->posA, 1.5);
    }
    FreeCrossNodeList(&x);
    FreeBCntElements(&across);
    FreeBCntElements(&run);
  }
}
