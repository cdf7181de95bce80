#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "cut.h"
#include "contour/element_distance.h"
#include "contour/primitives.h"
#include "test_util.h"
#include "stretches_internal.h"

namespace {

using PieceGraphTest = EngineTest;

const PieceItem* LastOf(const PieceGroup* g) {
  const PieceItem* it = g->items;
  while (it->next) it = it->next;
  return it;
}

int CountItems(const PieceGroup* g) {
  int n = 0;
  for (const PieceItem* it = g->items; it; it = it->next) ++n;
  return n;
}

// Both groups hold the same items, bit for bit.
void ExpectSameItems(const PieceGroup* a, const PieceGroup* b) {
  ASSERT_TRUE(a && b);
  const PieceItem* i = a->items;
  const PieceItem* j = b->items;
  for (; i || j; i = i->next, j = j->next) {
    ASSERT_TRUE(i && j);
    EXPECT_EQ(i->firstElement, j->firstElement);
    EXPECT_EQ(i->lastElement, j->lastElement);
    EXPECT_EQ(i->startPos, j->startPos);
    EXPECT_EQ(i->endPos, j->endPos);
    EXPECT_EQ(i->startX, j->startX);
    EXPECT_EQ(i->startY, j->startY);
    EXPECT_EQ(i->endX, j->endX);
    EXPECT_EQ(i->endY, j->endY);
    EXPECT_EQ(i->xmin, j->xmin);
    EXPECT_EQ(i->ymin, j->ymin);
    EXPECT_EQ(i->xmax, j->xmax);
    EXPECT_EQ(i->ymax, j->ymax);
    EXPECT_EQ(i->placedEnds, j->placedEnds);
  }
}

// Splits the groups at the crossings one side at a time, in list order:
// each side splits the first group on its contour whose span (its ends
// less a third of the accuracy) holds it.
void SplitOneByOne(CrossNode* x, PieceGroup* groups) {
  const double tt = gEngineTol.tolThird;
  for (CrossNode* n = x; n; n = n->next)
    for (int side = 0; side < 2; ++side) {
      const void* ref = side ? n->refB : n->refA;
      const double p = side ? n->posB : n->posA;
      for (PieceGroup* g = groups; g; g = g->next) {
        if (g->contour != ref || !g->items) continue;
        if (g->items->startPos + tt <= p && p <= LastOf(g)->endPos - tt) {
          ASSERT_EQ(SplitGroupAtCrossing(&g, side, n, 0, nullptr), 0);
          break;
        }
      }
    }
}

// Expects two lists of groups alike, group by group, and their items alike,
// or, for `unbuilt`, no items in `all`; gives their length.
int ExpectSameGroups(const PieceGroup* all, const PieceGroup* one, bool unbuilt = false) {
  int count = 0;
  for (const PieceGroup *a = all, *b = one; a || b; a = a->next, b = b->next, ++count) {
    EXPECT_TRUE(a && b);
    if (!a || !b) break;
    EXPECT_EQ(a->contour, b->contour);
    EXPECT_EQ(a->startCross, b->startCross);
    EXPECT_EQ(a->endCross, b->endCross);
    EXPECT_EQ(a->startSide, b->startSide);
    EXPECT_EQ(a->endSide, b->endSide);
    if (unbuilt)
      EXPECT_EQ(a->items, nullptr);
    else
      ExpectSameItems(a, b);
  }
  return count;
}

// A closed ellipse of n lines about the origin, 50 by 30.
BCnt* Ellipse(int n) {
  std::vector<Pt> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / n;
    pts.push_back({50 * std::cos(a), 30 * std::sin(a)});
  }
  pts.back() = pts.front();
  return MakeContour(MakePolyline(pts));
}

TEST_F(PieceGraphTest, ContourCutAtCrossings) {
  // No crossing: one group with null crossings at both ends.
  BCnt* sq = MakeRect(0, 0, 4, 4);
  PieceGroup* g = nullptr;
  ASSERT_EQ(ContourToLevelItems(sq, nullptr, &g), 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->next, nullptr);
  EXPECT_EQ(g->startCross, nullptr);
  EXPECT_EQ(g->endCross, nullptr);
  FreePieceGroups(&g);
  // Two crossings at one position and one within tolAccuracy of the end:
  // one cut.
  CrossNode* x = nullptr;
  CrossNode* tail = nullptr;
  AddCrossNode(&tail, -1, 4, 2, 6.0, sq, -1, 4, 2, 0, nullptr);
  x = tail;
  AddCrossNode(&tail, -1, 4, 2, 6.0, sq, -1, 4, 2, 0, nullptr);
  AddCrossNode(&tail, -1, 0, 0, 16.0 - 1e-7, sq, -1, 0, 0, 0, nullptr);
  ASSERT_EQ(ContourToLevelItems(sq, x, &g), 0);
  ASSERT_NE(g->next, nullptr);
  EXPECT_EQ(g->next->next, nullptr);
  EXPECT_NEAR(g->items->endPos, 6, 1e-12);
  EXPECT_EQ(g->endCross, x);
  EXPECT_EQ(g->next->startCross, x);
  FreePieceGroups(&g);
  FreeCrossNodeList(&x);
  FreeBCntList(&sq);
}

// The end the build of a range gives its last item is found without the
// build: on lines and arcs, for ends on an element's end, within tolThird or
// tolAccuracy of it on either side, between ends, past the chain's end and
// with the range's ends swapped; no end where the build makes no item.
TEST_F(PieceGraphTest, PieceEndWithoutBuildMatchesTheBuild) {
  BCnt* c = MakeContour(MakeChain(0, 0, {L(10, 0), A(20, 0, 15, -3, 1), L(20, 10),
                                         A(10, 10, 15, 10, -1), L(0, 10), L(0, 0)}));
  const double ta = gEngineTol.tolAccuracy, tt = gEngineTol.tolThird;
  std::vector<double> ends;
  for (const BCntElement* e = c->first->next; e; e = e->next)
    for (double d : {0.0, tt / 2, -tt / 2, 2 * tt, -2 * tt, ta, -ta, 1.5 * ta, -1.5 * ta, 0.37})
      ends.push_back(e->cumLength + d);
  const double L = c->last->cumLength;
  ends.push_back(L + 5);
  ends.push_back(-1);
  int built = 0;
  for (double a : ends)
    for (double b : {a - 2 * ta, a - 0.5 * ta, a - 7.3, 0.0, L, L + 1})
      for (const BCntElement* hint : {static_cast<const BCntElement*>(nullptr),
                                       static_cast<const BCntElement*>(c->last)}) {
        PieceGroup* g = nullptr;
        ASSERT_EQ(ContourPieceToGroupFrom(c, hint, b, a, &g, c->last), 0);
        double end = -99;
        const bool found = ContourPieceEndFrom(c, hint, b, a, c->last, &end);
        const bool items = g && g->items;
        EXPECT_EQ(found, items) << b << " " << a;
        if (found && items) {
          EXPECT_EQ(end, LastOf(g)->endPos) << b << " " << a;
          ++built;
        }
        FreePieceGroups(&g);
      }
  EXPECT_GT(built, 300);
  FreeBCntList(&c);
}

// The build of a checked range (from 0 on, at least the accuracy long,
// within the chain) makes what the build that checks and clamps the range
// makes: the same items, the same start arc noted, from any hint, with
// ends at elements' points, within a third of the accuracy of them and
// inside elements.
TEST_F(PieceGraphTest, CheckedRangeBuildMatchesTheBuild) {
  BCnt* c = MakeContour(MakeChain(0, 0, {L(10, 0), A(20, 0, 15, -3, 1), L(20, 10),
                                         A(10, 10, 15, 10, -1), L(0, 10), L(0, 0)}));
  const double ta = gEngineTol.tolAccuracy, tt = gEngineTol.tolThird;
  const double L = c->last->cumLength;
  std::vector<double> ends = {0.0, L};
  for (const BCntElement* e = c->first->next; e; e = e->next)
    for (double d : {0.0, tt / 2, -tt / 2, 2 * tt, -2 * tt, 1.5 * ta, -1.5 * ta, 0.37})
      if (e->cumLength + d >= 0 && e->cumLength + d <= L) ends.push_back(e->cumLength + d);
  int built = 0;
  for (double a : ends)
    for (double b : ends) {
      if (!(a + ta <= b)) continue;
      for (const BCntElement* hint : {static_cast<const BCntElement*>(nullptr),
                                       static_cast<const BCntElement*>(c->first->next->next),
                                       static_cast<const BCntElement*>(c->last)}) {
        SCOPED_TRACE(testing::Message() << a << " " << b);
        PiecePointMemo memoFrom, memoWithin;
        PieceGroup *from = nullptr, *within = nullptr;
        ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, 0.0, L, &from), 0);
        ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, 0.0, L, &within), 0);
        FreePieceItems(&from->items);
        FreePieceItems(&within->items);
        ASSERT_EQ(BuildGroupPieceFrom(from, hint, a, b, c->last, &memoFrom), 0);
        ASSERT_EQ(BuildGroupPieceWithin(within, hint, a, b, &memoWithin), 0);
        ASSERT_TRUE(from->items && within->items);
        ExpectSameItems(from, within);
        EXPECT_EQ(from->startArc, within->startArc);
        EXPECT_EQ(from->startArcAngle, within->startArcAngle);
        built += from->startArc != nullptr;
        FreePieceGroups(&from);
        FreePieceGroups(&within);
      }
    }
  EXPECT_GT(built, 20);
  FreeBCntList(&c);
}

// A build handed a memo takes the point from it only for the element and the
// position the memo holds, bit for bit: the halves of an arc split inside an
// element meet at the point placed once, and a memo of another element or
// another position changes nothing.
TEST_F(PieceGraphTest, PiecePointMemoServesOnlyItsElementAndPosition) {
  BCnt* c = MakeContour(MakeChain(0, 0, {L(10, 0), A(20, 0, 15, -3, 1), L(20, 10),
                                         A(10, 10, 15, 10, -1), L(0, 10), L(0, 0)}));
  const double L = c->last->cumLength;
  int served = 0;
  for (const BCntElement* e = c->first->next; e; e = e->next) {
    if (e->arcDir == 0) continue;
    const double p = e->prev->cumLength + 0.37 * (e->cumLength - e->prev->cumLength);
    PieceGroup *first = nullptr, *second = nullptr;
    ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, 0.0, p, &first), 0);
    ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, p, L, &second), 0);
    // The halves in a row through one memo.
    PiecePointMemo memo;
    PieceGroup *firstM = nullptr, *secondM = nullptr;
    ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, 0.0, p, &firstM, nullptr, &memo), 0);
    EXPECT_EQ(memo.element, e);
    ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, p, L, &secondM, nullptr, &memo), 0);
    ExpectSameItems(first, firstM);
    ExpectSameItems(second, secondM);
    served += memo.element == e;
    // A memo of a nearby position on the element, and of the position on
    // another element, each with a point far off: the build places its own.
    const double q = std::nextafter(p, L);
    for (PiecePointMemo wrong : {PiecePointMemo{e, q, 1e6, 1e6, {}, {}},
                                 PiecePointMemo{e->prev, p, 1e6, 1e6, {}, {}}}) {
      PieceGroup* built = nullptr;
      ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, p, L, &built, nullptr, &wrong), 0);
      ExpectSameItems(second, built);
      FreePieceGroups(&built);
    }
    for (PieceGroup** g : {&first, &second, &firstM, &secondM}) FreePieceGroups(g);
  }
  EXPECT_EQ(served, 2);
  // Pieces built one after the other through one memo, cut at two points on
  // each arc: the second point of an arc is placed from the angle the first
  // noted, the first of the next arc from its own.
  std::vector<double> cuts = {0.0};
  for (const BCntElement* e = c->first->next; e; e = e->next)
    if (e->arcDir != 0)
      for (double f : {0.3, 0.7}) cuts.push_back(std::lerp(e->prev->cumLength, e->cumLength, f));
  cuts.push_back(L);
  ASSERT_EQ(cuts.size(), 6u);
  PiecePointMemo memo;
  for (size_t k = 0; k + 1 < cuts.size(); ++k) {
    SCOPED_TRACE(k);
    PieceGroup *plain = nullptr, *kept = nullptr;
    ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, cuts[k], cuts[k + 1], &plain), 0);
    ASSERT_EQ(ContourPieceToGroupFrom(c, nullptr, cuts[k], cuts[k + 1], &kept, nullptr, &memo), 0);
    ExpectSameItems(plain, kept);
    FreePieceGroups(&plain);
    FreePieceGroups(&kept);
  }
  FreeBCntList(&c);
}

// Splitting groups at a list of crossings leaves the groups that splitting
// them one crossing at a time leaves: the same pieces, positions, boxes and
// crossings, also for crossings within the accuracy of each other or of a
// group's end, in any order along the contours.
TEST_F(PieceGraphTest, SplitsAtCrossingsMatchSplitsOneByOne) {
  BCnt* c = Ellipse(700);
  BCnt* d = MakeContour(MakePolyline({{0, 0}, {80, 0}, {80, 5}}));
  const double L = c->last->cumLength;
  const double ta = 1e-6;
  // The last two pairs: a crossing within the accuracy of the end of a
  // group split before, which no group takes unless that end is taken short
  // (the next group along the list would take it); then a split within two
  // accuracies of that end, where the end of its second half is probed from
  // the split.
  const double posC[] = {0.37 * L, 0.9 * L,  0.37 * L + 0.5 * ta, 0.1 * L,
                         0.9 * L + 2 * ta,   0.5 * L,  ta / 2,    L - ta / 2,
                         0.6 * L,            0.25 * L, 0.9 * L - 0.5 * ta, 0.9 * L - 1.5 * ta};
  const double posD[] = {40, 10, 40 + 0.2 * ta, 70, 84, 1e-7, 20, 60, 30, 50,
                         84 - 0.5 * ta, 84 - 1.5 * ta};
  constexpr int kTable = static_cast<int>(std::size(posC));
  static_assert(std::size(posD) == kTable);
  // The table's crossings alone, few enough for the splits to keep the
  // groups' spans in a row, and with 30 more, enough for a tree.
  for (int more : {0, 30}) {
    SCOPED_TRACE(more);
    CrossNode* x = nullptr;
    CrossNode* tail = nullptr;
    for (int k = 0; k < kTable + more; ++k) {
      // Points away from every group end, which would take them as their ends.
      const double pc = k < kTable ? posC[k] : (0.013 + 0.031 * (k - kTable)) * L;
      const double pd = k < kTable ? posD[k] : 1.3 + 2.7 * (k - kTable);
      AddCrossNode(&tail, -1, 1e3, 1e3, pc, c, -1, 1e3, 1e3, pd, k % 3 ? d : c);
      if (!x) x = tail;
    }
    // Each contour's pieces once; then the ellipse's twice more, whole and in
    // part, last in the list: groups whose spans overlap, where the first in
    // the list takes the split; then the ellipse's part alone, whose pieces
    // reach neither end of its chain.
    for (int mode : {0, 1, 2}) {
      SCOPED_TRACE(mode);
      const bool twice = mode == 1;
      auto groups = [&] {
        PieceGroup* g = nullptr;
        if (mode == 2)
          ContourPieceToGroup(c, 0.3 * L, 0.8 * L, &g);
        else
          ContourToLevelItems(c, nullptr, &g);
        ContourToLevelItems(d, nullptr, &g);
        if (twice) {
          ContourToLevelItems(c, nullptr, &g);
          PieceGroup* part = nullptr;
          ContourPieceToGroup(c, 0.3 * L, 0.8 * L, &part);
          PieceGroup* tail = g;
          while (tail->next) tail = tail->next;
          tail->next = part;
        }
        return g;
      };
      PieceGroup* all = groups();
      ASSERT_EQ(SplitGroupsAtCrossings(x, &all), 0);
      PieceGroup* one = groups();
      SplitOneByOne(x, one);
      const int count = ExpectSameGroups(all, one);
      EXPECT_GT(count, (mode == 2 ? 6 : 12) + more);
      FreePieceGroups(&all);
      FreePieceGroups(&one);
    }
    FreeCrossNodeList(&x);
  }
  FreeBCntList(&c);
  FreeBCntList(&d);
}

// Crossings clearly apart on their groups split them without the search for
// the group that holds each; the pieces stay those of the splits one by one.
// Where a side comes within the accuracy of another or of its group's end,
// where a group reaches before its chain's start, or where the first group
// on a contour in the list holds only a part of it, the rows show what the
// search decides.
TEST_F(PieceGraphTest, SplitsApartMatchSplitsOneByOne) {
  BCnt* c = Ellipse(200);
  BCnt* d = MakeContour(MakePolyline({{0, 0}, {80, 0}, {80, 5}}));
  const double L = c->last->cumLength, ta = gEngineTol.tolAccuracy;
  // A crossing's positions on c and on d, or on c for both when onC.
  struct Crossing {
    double a, b;
    bool onC = false;
  };
  enum Layout { kWhole, kPartFirst, kStartsBefore, kPartAfterOther };
  struct Row {
    const char* name;
    Layout layout;
    std::vector<Crossing> crossings;
  };
  const Row rows[] = {
      {"apart, out of order, both sides on c",
       kWhole,
       {{0.6 * L, 40}, {0.2 * L, 0.9 * L, true}, {0.4 * L, 10}, {0.75 * L, 70},
        {0.05 * L, 0.3 * L, true}, {0.5 * L, 84}}},
      {"two sides half the accuracy apart", kWhole, {{0.5 * L, 40}, {0.5 * L + 0.5 * ta, 60}}},
      {"a side half the accuracy from its group's end", kWhole,
       {{0.5 * L, 40}, {L - 0.5 * ta, 60}}},
      {"sides within the part listed first", kPartFirst,
       {{0.5 * L, 40}, {0.35 * L, 20}, {0.7 * L, 60}}},
      {"a side past the part listed first", kPartFirst, {{0.5 * L, 40}, {0.9 * L, 60}}},
      {"a group from before its chain's start", kStartsBefore,
       {{0.3 * L, 40}, {1e-7, 60}}},
      {"a part after another contour's group", kPartAfterOther,
       {{0.5 * L, 40}, {0.35 * L, 20}, {0.7 * L, 60}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CrossNode* x = nullptr;
    CrossNode* tail = nullptr;
    for (const Crossing& k : row.crossings) {
      AddCrossNode(&tail, -1, 1e3, 1e3, k.a, c, -1, 1e3, 1e3, k.b, k.onC ? c : d);
      if (!x) x = tail;
    }
    auto groups = [&] {
      PieceGroup* g = nullptr;
      if (row.layout == kPartAfterOther) {
        ContourToLevelItems(d, nullptr, &g);
        PieceGroup* part = nullptr;
        ContourPieceToGroup(c, 0.3 * L, 0.8 * L, &part);
        g->next = part;
        return g;
      }
      if (row.layout == kPartFirst) ContourPieceToGroup(c, 0.3 * L, 0.8 * L, &g);
      PieceGroup* whole = nullptr;
      ContourToLevelItems(c, nullptr, &whole);
      if (row.layout == kStartsBefore) whole->items->startPos = -0.5;
      PieceGroup** end = &g;
      while (*end) end = &(*end)->next;
      *end = whole;
      ContourToLevelItems(d, nullptr, &g);
      return g;
    };
    PieceGroup* all = groups();
    ASSERT_EQ(SplitGroupsAtCrossings(x, &all), 0);
    PieceGroup* one = groups();
    SplitOneByOne(x, one);
    EXPECT_GT(ExpectSameGroups(all, one), 3);
    FreePieceGroups(&all);
    FreePieceGroups(&one);
    FreeCrossNodeList(&x);
  }
  FreeBCntList(&c);
  FreeBCntList(&d);
}

// The Esc polls of the splits and the filter: pending Esc stops them, and
// over many groups they poll a few times, not once for each group.
int gEscPolls = 0;
int gEscPending = 0;
int CountingEsc() {
  ++gEscPolls;
  return gEscPending;
}

TEST_F(PieceGraphTest, SplitsAndFilterPollEscFewTimesButStopOnIt) {
  const int n = 96;
  auto groups = [&](std::vector<BCnt*>* squares) {
    PieceGroup* g = nullptr;
    for (int i = 0; i < n; ++i) {
      BCnt* sq = MakeRect(10.0 * i, 0, 10.0 * i + 4, 4);
      squares->push_back(sq);
      EXPECT_EQ(ContourToLevelItems(sq, nullptr, &g), 0);
    }
    return g;
  };
  ContourHostHooks hooks{};
  hooks.escHit = CountingEsc;
  SetContourHostHooks(&hooks);
  for (int pending : {0, 1}) {
    SCOPED_TRACE(pending);
    std::vector<BCnt*> squares;
    PieceGroup* g = groups(&squares);
    CrossNode* x = nullptr;
    CrossNode* tail = nullptr;
    for (int i = 0; i < n; ++i) {
      AddCrossNode(&tail, -1, 10.0 * i + 4, 2, 6.0, squares[i], -1, 10.0 * i + 4, 2, 6.0,
                   squares[i]);
      if (!x) x = tail;
    }
    gEscPending = pending;
    gEscPolls = 0;
    EXPECT_EQ(SplitGroupsAtCrossings(x, &g), pending ? 10 : 0);
    EXPECT_GE(gEscPolls, 1);
    // One pass over the groups and one over the crossings.
    EXPECT_LE(gEscPolls, 2 * n / 8);
    int split = 0;
    for (const PieceGroup* h = g; h; h = h->next) ++split;
    EXPECT_GE(split, pending ? n : 2 * n);
    BCntRegion* region = nullptr;
    AddBCntRegion(&region, 1, MakeRect(-5, -5, 10.0 * n, 2), nullptr, nullptr, nullptr);
    gEscPolls = 0;
    EXPECT_EQ(FilterPieceGroupsByRegions(region, 1, &g), pending ? 10 : 0);
    EXPECT_GE(gEscPolls, 1);
    EXPECT_LE(gEscPolls, split / 8);
    gEscPending = 0;
    FreeBCntRegions(&region);
    FreePieceGroups(&g);
    FreeCrossNodeList(&x);
    for (BCnt* sq : squares) FreeBCntList(&sq);
  }
  SetContourHostHooks(nullptr);
}

// Esc during splits apart stops them where the splits one by one stop: the
// groups split so far are linked in the list (none is lost), in order along
// their contour, and none holds its pieces, which are built only at the end.
int gEscFromPoll = 0;
int EscFromPoll() { return ++gEscPolls >= gEscFromPoll; }

TEST_F(PieceGraphTest, EscDuringSplitsApartKeepsTheGroupsSplitSoFar) {
  BCnt* c = MakeRect(0, 0, 100, 100);
  BCnt* d = MakeContour(MakePolyline({{0, 0}, {80, 0}, {80, 5}}));
  const long live = ContourLiveBlocks();
  // 40 crossings out of order along the square; the first poll is the pass
  // over the groups, the second the crossings' first step, the third the
  // step before the 17th crossing.
  CrossNode* x = nullptr;
  CrossNode* tail = nullptr;
  for (int k = 0; k < 40; ++k) {
    AddCrossNode(&tail, -1, 1e3, 1e3, 9.5 * ((k * 17) % 40 + 1), c, -1, 1e3, 1e3, 2.0 * k + 1,
                 d);
    if (!x) x = tail;
  }
  ContourHostHooks hooks{};
  hooks.escHit = EscFromPoll;
  SetContourHostHooks(&hooks);
  PieceGroup* g = nullptr;
  ContourToLevelItems(c, nullptr, &g);
  ContourToLevelItems(d, nullptr, &g);
  gEscPolls = 0;
  gEscFromPoll = 3;
  EXPECT_EQ(SplitGroupsAtCrossings(x, &g), 10);
  SetContourHostHooks(nullptr);
  PieceGroup* one = nullptr;
  ContourToLevelItems(c, nullptr, &one);
  ContourToLevelItems(d, nullptr, &one);
  CrossNode* cut = x;
  for (int k = 0; k < 15; ++k) cut = cut->next;
  CrossNode* rest = cut->next;
  cut->next = nullptr;
  SplitOneByOne(x, one);
  cut->next = rest;
  EXPECT_EQ(ExpectSameGroups(g, one, true), 2 * 17);
  FreePieceGroups(&g);
  FreePieceGroups(&one);
  FreeCrossNodeList(&x);
  EXPECT_EQ(ContourLiveBlocks(), live);
  FreeBCntList(&c);
  FreeBCntList(&d);
}

TEST_F(PieceGraphTest, LongChainsSplitIntoJoinedItemsAndArcBoxesReachTheTop) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 120; ++i) pts.push_back({double(i), (i % 2) * 0.1});
  BCnt* c = MakeContour(MakePolyline(pts));
  PieceGroup* g = nullptr;
  ASSERT_EQ(ContourToLevelItems(c, nullptr, &g), 0);
  EXPECT_EQ(CountItems(g), 3);
  for (PieceItem* it = g->items; it->next; it = it->next) {
    EXPECT_EQ(it->endPos, it->next->startPos);
    EXPECT_EQ(it->endX, it->next->startX);
  }
  FreePieceGroups(&g);
  FreeBCntList(&c);
  // An arc from (1, 0) over the top to (-1, 0): the box reaches y = 1.
  BCnt* arc = MakeContour(MakeChain(1, 0, {A(-1, 0, 0, 0, 1)}));
  ASSERT_EQ(ContourToLevelItems(arc, nullptr, &g), 0);
  EXPECT_NEAR(g->items->ymax, 1, 1e-12);
  FreePieceGroups(&g);
  FreeBCntList(&arc);
}

TEST_F(PieceGraphTest, SplitSegmentsAndUnlink) {
  BCnt* c = MakeRect(0, 0, 4, 4);
  PieceGroup* g = nullptr;
  ASSERT_EQ(ContourToLevelItems(c, nullptr, &g), 0);
  PieceGroup* second = nullptr;
  const double tf = gEngineTol.tolFar;
  ASSERT_EQ(SplitPieceGroup(g, tf / 2, &second), 0);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(SplitPieceGroup(g, 5, &second), 0);
  ASSERT_EQ(g->next, second);
  EXPECT_NEAR(g->items->endPos, 5, 1e-12);
  EXPECT_NEAR(second->items->startPos, 5, 1e-12);
  PieceGroup* stranger = nullptr;
  ContourPieceToGroup(c, 1, 2, &stranger);
  UnlinkPieceGroup(stranger, &g);
  EXPECT_EQ(g->next, second);
  FreePieceGroups(&stranger);
  FreePieceGroups(&g);
  BCnt* seg = nullptr;
  ASSERT_EQ(SegmentToLevelItems(0, 0, 1e-7, 0, &seg, &g), 0);
  EXPECT_EQ(seg, nullptr);
  EXPECT_EQ(g, nullptr);
  FreeBCntList(&c);
}

// The ends a piece's build notes as placed inside arcs are what the outline
// measures and the cuts would place there: with the notes cleared, the
// outline's length and area and every cut piece keep every bit. Three
// pieces that close the chain again, each end inside an arc.
TEST_F(PieceGraphTest, PlacedEndsChangeNoMeasureNorCut) {
  BCnt* contour = MakeContour(MakeChain(0, 0, {L(4, 0), A(4, 4, 4, 2, 1), A(0, 4, 2, 4, 1),
                                               L(0, 0)}));
  const BCntElement* chain = contour->first;
  const double a = chain->next->cumLength + 0.7, b = chain->next->next->cumLength + 1.1;
  const double L = contour->last->cumLength;
  PieceGroup* g[3] = {};
  ASSERT_EQ(ContourPieceToGroup(contour, 0, a, &g[0]), 0);
  ASSERT_EQ(ContourPieceToGroup(contour, a, b, &g[1]), 0);
  ASSERT_EQ(ContourPieceToGroup(contour, b, L, &g[2]), 0);
  int noted = 0;
  for (const PieceGroup* p : g)
    for (const PieceItem* it = p->items; it; it = it->next)
      noted += (it->placedEnds & 1) + (it->placedEnds >> 1);
  EXPECT_EQ(noted, 4);  // both ends of the middle piece, one end of each other
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  std::vector<BCntElement*> cuts;
  for (const PieceGroup* p : g)
    for (const PieceItem* it = p->items; it; it = it->next) {
      BCntElement* piece = nullptr;
      ASSERT_EQ(CutElementsPieceLeavingLengthsKnowing(chain, it->firstElement, it->startPos,
                                                      it->endPos, PlacedEnds(it), &piece),
                0);
      cuts.push_back(piece);
    }
  double length, area;
  GroupArrayLengthArea(g, 3, &length, &area);
  for (PieceGroup* p : g)
    for (PieceItem* it = p->items; it; it = it->next) it->placedEnds = 0;
  double plainLength, plainArea;
  GroupArrayLengthArea(g, 3, &plainLength, &plainArea);
  EXPECT_EQ(bits(length), bits(plainLength));
  EXPECT_EQ(bits(area), bits(plainArea));
  size_t k = 0;
  for (const PieceGroup* p : g)
    for (const PieceItem* it = p->items; it; it = it->next, ++k) {
      BCntElement* plain = nullptr;
      ASSERT_EQ(CutElementsPieceLeavingLengths(chain, it->firstElement, it->startPos, it->endPos,
                                               &plain),
                0);
      const BCntElement* e = cuts[k];
      const BCntElement* f = plain;
      for (; e && f; e = e->next, f = f->next) {
        EXPECT_EQ(bits(e->x), bits(f->x)) << k;
        EXPECT_EQ(bits(e->y), bits(f->y)) << k;
      }
      EXPECT_TRUE(!e && !f) << k;
      FreeBCntElements(&plain);
      FreeBCntElements(&cuts[k]);
    }
  for (PieceGroup*& p : g) FreePieceGroups(&p);
  FreeBCnt(contour);
}

TEST_F(PieceGraphTest, PieceGeometry) {
  BCnt* circle = MakeCircle(0, 0, 2, 1);
  PieceGroup* g = nullptr;
  ASSERT_EQ(ContourToLevelItems(circle, nullptr, &g), 0);
  const double L = circle->last->cumLength;
  EXPECT_NEAR(PieceListSignedArea(g->items, 0, L, -5), -4 * M_PI, 1e-9);
  double x, y;
  PointAtPiecePosition(g->items, L / 4, &x, &y);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 2, 1e-9);
  PointAtPiecePosition(g->items, 2 * L, &x, &y);
  EXPECT_NEAR(x, 2, 1e-9);
  double d, px, py, pos;
  PieceListNearestPoint(0, 5, g->items, &d, &px, &py, &pos);
  EXPECT_NEAR(d, 3, 1e-9);
  EXPECT_NEAR(pos, L / 4, 1e-9);
  EXPECT_EQ(GroupArrayOrientation(&g, 1), 1);
  EXPECT_EQ(PointInPieceGroups(0.5, 0.5, g), 1);
  EXPECT_EQ(PointInPieceGroups(1.9, 1.9, g), 0);
  EXPECT_EQ(PointInPieceGroups(9, 9, g), -1);
  FreePieceGroups(&g);
  FreeBCntList(&circle);
  // There and back along one line: no area, orientation 0.
  BCnt* line = MakeContour(MakePolyline({{0, 0}, {3, 0}}));
  PieceGroup* a = nullptr;
  PieceGroup* b = nullptr;
  ContourPieceToGroup(line, 0, 3, &a);
  ContourPieceToGroup(line, 0, 3, &b);
  b->direction = -1;
  PieceGroup* pair[2] = {a, b};
  EXPECT_EQ(GroupArrayOrientation(pair, 2), 0);
  FreePieceGroups(&a);
  FreePieceGroups(&b);
  FreeBCntList(&line);
}

// Group chains join end to end, a reversed group's chain ending on its former
// first point: a chain joined after one whose end was taken wrongly would
// lose points or link back. Through the list and the array of groups, with
// the last group there (the chain closes on itself) and without it (a
// closing line is added).
// The nearest point of a piece list leaves unprojected the stretches whose
// box, or disc about the chord's middle, lies farther than the nearest
// distance so far, or than the distance the stretch ending nearest the
// point measures; it must find what projecting every stretch finds, bit for
// bit. One item each: a zigzag of lines and a chain of arcs bulging either
// way (with one arc of more than a half turn, which its disc would not
// hold), whose nearest stretch often comes late, probed on a grid that
// reaches past them and onto their corners.
TEST_F(PieceGraphTest, NearestPointSkipsOnlyStretchesThatCannotComeNearer) {
  std::vector<Step> arcs;
  for (int i = 1; i < 30; ++i) {
    const double x0 = 0.7 * (i - 1), x1 = 0.7 * i;
    const double y0 = 0.05 * (i - 1), y1 = 0.05 * i;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    if (i == 12) {  // three quarters of a circle below the chord
      arcs.push_back(A(x1, y1, mx, my - 0.35, 1));
    } else if (i % 5 == 0) {
      arcs.push_back(L(x1, y1));
    } else {
      arcs.push_back(A(x1, y1, mx, my + (i % 2 ? 1.5 : -1.5), i % 2 ? 1 : -1));
    }
  }
  std::vector<Pt> zigzag;
  for (int i = 0; i < 30; ++i) zigzag.push_back({0.7 * i, (i % 2 ? 3.0 : 0.0) + 0.05 * i});
  struct Case {
    const char* name;
    BCntElement* chain;
  };
  for (const Case& k : {Case{"lines", MakePolyline(zigzag)}, Case{"arcs", MakeChain(0, 0, arcs)}}) {
    SCOPED_TRACE(k.name);
    BCnt* c = MakeContour(k.chain);
    PieceGroup* g = nullptr;
    ASSERT_EQ(ContourPieceToGroup(c, 0, c->last->cumLength, &g), 0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->items->next, nullptr);
    int checked = 0;
    for (double x = -2; x <= 23; x += 0.35) {
      for (double y = -4; y <= 8; y += 0.5) {
        double best = 1e10, bx = 1e10, by = 1e10, bpos = 1e10;
        for (const BCntElement* e = c->first->next; e; e = e->next) {
          const BCntElement* p = e->prev;
          double qx, qy, d;
          if (e->arcDir == 0)
            ProjectPointOnLine(x, y, p->x, p->y, e->x, e->y, &qx, &qy, &d);
          else
            ProjectPointOnArc(x, y, p->x, p->y, e, &qx, &qy, &d);
          if (d < best) {
            best = d;
            bx = qx;
            by = qy;
            bpos = e->cumLength - (e->arcDir == 0 ? std::hypot(e->x - qx, e->y - qy)
                                                  : ArcLengthBetween(qx, qy, e->x, e->y, e));
          }
        }
        double d, px, py, pos;
        PieceListNearestPoint(x, y, g->items, &d, &px, &py, &pos);
        EXPECT_EQ(d, best) << x << " " << y;
        EXPECT_EQ(px, bx) << x << " " << y;
        EXPECT_EQ(py, by) << x << " " << y;
        EXPECT_EQ(pos, bpos) << x << " " << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 1000);
    FreePieceGroups(&g);
    FreeBCntList(&c);
  }
}

TEST_F(PieceGraphTest, GroupChainsJoinEndToEndAlsoReversed) {
  BCnt* a = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 10}}));
  BCnt* b = MakeContour(MakePolyline({{5, 10}, {10, 10}, {10, 5}}));
  BCnt* c = MakeContour(MakePolyline({{5, 10}, {0, 10}, {0, 0}}));
  PieceGroup* ga = nullptr;
  PieceGroup* gb = nullptr;
  PieceGroup* gc = nullptr;
  ASSERT_EQ(ContourPieceToGroup(a, 0, 15, &ga), 0);
  ASSERT_EQ(ContourPieceToGroup(b, 0, 10, &gb), 0);
  ASSERT_EQ(ContourPieceToGroup(c, 0, 15, &gc), 0);
  gb->direction = -1;
  const std::vector<Pt> whole = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 0}};
  const std::vector<Pt> closed = {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 0}};
  for (const bool withLast : {true, false}) {
    SCOPED_TRACE(withLast);
    ga->next = gb;
    gb->next = withLast ? gc : nullptr;
    PieceGroup* groups[3] = {ga, gb, gc};
    BCntElement* fromList = nullptr;
    BCntElement* fromArray = nullptr;
    ASSERT_EQ(GroupListToElementChain(ga, 1, &fromList), 0);
    ASSERT_EQ(CycleToElementChain(groups, withLast ? 3 : 2, 1, &fromArray), 0);
    for (BCntElement* chain : {fromList, fromArray}) {
      const std::vector<Pt>& want = withLast ? whole : closed;
      std::vector<Pt> got;
      for (const BCntElement* e = chain; e; e = e->next) {
        got.push_back({e->x, e->y});
        if (e->next) {
          EXPECT_EQ(e->next->prev, e);
        }
      }
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
      }
      // Measured as a fresh normalizing of its points measures them, also
      // where the chains met at their ends (the joined chain did not stand).
      BCntElement* fresh = MakePolyline(got);
      ASSERT_EQ(NormalizeElements(fresh), 0);
      for (const BCntElement *e = chain, *f = fresh; e && f; e = e->next, f = f->next)
        EXPECT_EQ(e->cumLength, f->cumLength);
      FreeBCntElements(&fresh);
    }
    FreeBCntElements(&fromList);
    FreeBCntElements(&fromArray);
  }
  ga->next = gb->next = nullptr;
  FreePieceGroups(&ga);
  FreePieceGroups(&gb);
  FreePieceGroups(&gc);
  for (BCnt* s : {a, b, c}) FreeBCntList(&s);
}

TEST_F(PieceGraphTest, OpenEndWithinAccuracyTakesTheCrossingWithoutBridge) {
  BCnt* sq = MakeRect(0, 0, 10, 10, false);
  sq->next = MakeContour(MakePolyline({{3, 10 + 1e-7}, {3, 15}, {7, 15}, {7, 10 + 1e-7}}));
  PieceGroup* g = nullptr;
  CrossNode* c = nullptr;
  BCnt* bridges = nullptr;
  ASSERT_EQ(PrepareUniteSet(sq, nullptr, 0.1, &bridges, &g, &c), 0);
  EXPECT_EQ(bridges, nullptr);
  for (PieceGroup* p = g; p; p = p->next) {
    EXPECT_NE(p->startCross, nullptr);
    EXPECT_NE(p->endCross, nullptr);
  }
  FreePieceGroups(&g);
  FreeCrossNodeList(&c);
  FreeBCntList(&sq);
}

TEST_F(PieceGraphTest, NestingKeepsOuterIslandAndNestedOuter) {
  // Clockwise 0..10, counter-clockwise 2..8, clockwise 4..6 as one contour set.
  BCnt* list = MakeRect(0, 0, 10, 10, false);
  list->next = MakeRect(2, 2, 8, 8, true);
  list->next->next = MakeRect(4, 4, 6, 6, false);
  CombineNode* res = nullptr;
  ASSERT_EQ(UniteBCntSet(nullptr, 1, 0.01, list, &res), 0);
  int n = 0, islands = 0;
  for (CombineNode* r = res; r; r = r->next, ++n) islands += r->role == 1;
  EXPECT_EQ(n, 3);
  EXPECT_EQ(islands, 1);
  BCntRegion* out = nullptr;
  ASSERT_EQ(CombineResultToRegions(res, &out), 0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->next, nullptr);
  EXPECT_NE(out->islands, nullptr);
  EXPECT_EQ(out->next->enclosing, out);
  EXPECT_EQ(out->next->hole, out->islands);
  BCnt* flat = nullptr;
  ASSERT_EQ(CombineResultToContours(res, &flat), 0);
  EXPECT_EQ(CountContours(flat), 3);
  FreeBCntList(&flat);
  FreeBCntRegions(&out);
  FreeCombineResult(&res);
  FreeBCntList(&list);
}

}  // namespace
