#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "measure_walk.h"
#include "test_util.h"
#include "loops.h"
#include "chain_edit_internal.h"
#include "primitives_internal.h"
#include "tolerances_internal.h"

namespace {

using ChainEditTest = EngineTest;
constexpr double kPi = 3.14159265358979323846;

TEST_F(ChainEditTest, SplitInsertsOrFindsVertices) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  BCntElement* v;
  ASSERT_EQ(SplitElementsAtLength(0, sq->first, &v), 0);
  EXPECT_EQ(v, sq->first);
  ASSERT_EQ(SplitElementsAtLength(2 + 1e-7, sq->first, &v), 0);
  EXPECT_EQ(v, sq->first->next);  // an existing vertex
  EXPECT_EQ(CountElements(sq->first), 5);
  sq->first->next->next->linkIn = sq;
  sq->first->next->next->linkOut = sq;
  ASSERT_EQ(SplitElementsAtLength(3, sq->first, &v), 0);
  EXPECT_EQ(CountElements(sq->first), 6);
  EXPECT_DOUBLE_EQ(v->y, 1);
  EXPECT_EQ(v->cumLength, 3);
  EXPECT_EQ(v->linkIn, sq);
  EXPECT_EQ(v->linkOut, nullptr);
  EXPECT_EQ(SplitElementsAtLength(1, nullptr, &v), 2);
  FreeBCntList(&sq);
  // An arc splits into two arcs of the same circle.
  BCnt* circle = MakeCircle(0, 0, 1, 1);
  ASSERT_EQ(SplitElementsAtLength(kPi / 2, circle->first, &v), 0);
  EXPECT_NEAR(v->x, 0, 1e-12);
  EXPECT_NEAR(v->y, 1, 1e-12);
  EXPECT_EQ(v->arcDir, 1);
  EXPECT_EQ(v->next->arcDir, 1);
  EXPECT_EQ(v->next->cx, 0);
  FreeBCntList(&circle);
}

// A caller that does not ask whether the turned contour stands passes no
// flag.
TEST_F(ChainEditTest, ReversingWithoutAStandingFlag) {
  BCnt* c = MakeContour(MakePolyline({{0, 0}, {3, 0}, {3, 2}}));
  ASSERT_EQ(UpdateReversedBCnt(c, nullptr, nullptr), 0);
  EXPECT_EQ(c->first->x, 3);
  EXPECT_EQ(c->first->y, 2);
  EXPECT_EQ(LastElement(c->first)->x, 0);
  FreeBCntList(&c);
}

TEST_F(ChainEditTest, RestartMovesTheStartOfClosedChainsOnly) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  ASSERT_EQ(RestartAtLength(2, &sq->first), 0);
  EXPECT_EQ(sq->first->x, 2);
  EXPECT_EQ(sq->first->y, 0);
  EXPECT_EQ(CountElements(sq->first), 5);
  BCntElement* last = LastElement(sq->first);
  EXPECT_EQ(last->x, 2);
  EXPECT_EQ(last->y, 0);
  EXPECT_DOUBLE_EQ(last->cumLength, 8);
  BCntElement* before = sq->first;
  EXPECT_EQ(RestartAtLength(1e-7, &sq->first), 0);  // too near the start
  EXPECT_EQ(sq->first, before);
  ASSERT_EQ(RestartAtNearestPoint(3, 3, &sq->first), 0);
  EXPECT_EQ(sq->first->x, 2);
  EXPECT_EQ(sq->first->y, 2);
  BCntElement* open = MakePolyline({{0, 0}, {1, 0}, {1, 1}});
  BCntElement* o = open;
  EXPECT_EQ(RestartAtLength(1, &open), 0);
  EXPECT_EQ(open, o);
  FreeBCntElements(&open);
  FreeBCntList(&sq);
}

TEST_F(ChainEditTest, NormalizeClosesDropsAndRejects) {
  BCntElement* c = MakePolyline({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {1e-7, 0}});
  c->next->next->next->linkIn = c;  // incoming side of the next distinct point
  ASSERT_EQ(NormalizeElements(c), 0);
  EXPECT_EQ(CountElements(c), 5);
  EXPECT_EQ(LastElement(c)->x, 0);  // closed exactly
  EXPECT_EQ(c->next->linkOut, c);   // taken over by the kept point's outgoing side
  FreeBCntElements(&c);
  BCntElement* two = MakePolyline({{0, 0}, {1e-7, 0}});
  EXPECT_EQ(NormalizeElements(two), 1);
  FreeBCntElements(&two);
  BCntElement* same = MakePolyline({{0, 0}, {1e-8, 0}, {0, 1e-8}, {2e-8, 0}});
  EXPECT_EQ(NormalizeElements(same), 1);
  FreeBCntElements(&same);
  EXPECT_EQ(NormalizeElements(nullptr), 1);
  // A gap above tolAccuracy but below tolFar stays, yet the head counts closed.
  SetEngineTolerances(1e-6, 1e-3);
  BCnt* gap = MakeContour(MakePolyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1e-4}}));
  EXPECT_EQ(gap->closed, 1);
  EXPECT_EQ(gap->last->y, 1e-4);
  FreeBCntList(&gap);
}

// The closing point takes over the first element's outgoing code as it
// stood before the walk, even where dropping a doubled point after the first
// changes that code on the way.
TEST_F(ChainEditTest, ClosingPointKeepsTheFirstCodeAsItStood) {
  BCntElement* c = MakePolyline({{0, 0}, {1e-8, 0}, {1, 0}, {1, 1}, {1e-7, 0}});
  c->codeOut = 7;
  c->next->next->codeIn = 5;  // the first point kept after the doubled one
  BCntElement* last = LastElement(c);
  last->codeIn = 3;
  ASSERT_EQ(NormalizeElements(c), 0);
  EXPECT_EQ(CountElements(c), 4);
  EXPECT_EQ(c->codeOut, 5);
  EXPECT_EQ(last->x, 0);
  EXPECT_EQ(last->codeOut, 7);
  EXPECT_EQ(c->codeIn, 3);
  FreeBCntElements(&c);
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A contour already measured is updated as UpdateBCnt would, bit for bit,
// whether its chain is left as it stands (and so not measured again) or
// still needs normalizing. Points on arcs come from cos and sin, so they lie
// on their circles only up to rounding; a centre may be off by rounding too
// (0.1 + 0.2), or off by more than tolTiny (3.3e-8 here), which the refit
// corrects.
// Chains that normalizing leaves as they stand, or not.
struct MeasuringCase {
  const char* what;
  BCntElement* (*make)();
  bool asItStands;
};

std::span<const MeasuringCase> MeasuringCases() {
  static const MeasuringCase cases[] = {
      {"lines as they stand",
       [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}); }, true},
      {"a doubled point",
       [] { return MakePolyline({{0, 0}, {3, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}); }, false},
      {"closing off by 1e-7",
       [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {1e-7, 0}}); }, false},
      {"open lines", [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}}); }, true},
      {"too short", [] { return MakePolyline({{0, 0}, {1e-7, 0}}); }, false},
      {"two half circles", [] { return MakeChain(1, 0, {A(-1, 0, 0, 0, 1), A(1, 0, 0, 0, 1)}); },
       true},
      {"arcs and lines on rounded points",
       [] {
         const double r = 5;
         auto x = [&](double a) { return 1 + r * std::cos(a); };
         auto y = [&](double a) { return 2 + r * std::sin(a); };
         return MakeChain(x(0.3), y(0.3),
                          {A(x(1.9), y(1.9), 1, 2, 1), L(x(2.5), y(2.5)),
                           A(x(4.1), y(4.1), 1, 2, 1), A(x(0.3), y(0.3), 1, 2, 1)});
       },
       true},
      {"a centre off by rounding",
       [] {
         const double c = 0.1 + 0.2;
         return MakeChain(0.3 + std::cos(0.2), std::sin(0.2),
                          {A(0.3 + std::cos(2.0), std::sin(2.0), c, 0, 1), L(-3, -3),
                           L(0.3 + std::cos(0.2), std::sin(0.2))});
       },
       true},
      {"an end off its circle by 2e-8",
       [] {
         return MakeChain(1 + 2e-8, 0, {A(0, 1, 0, 0, 1), A(-1, 0, 0, 0, 1), L(1 + 2e-8, 0)});
       },
       true},
      {"an arc the refit moves",
       [] { return MakeChain(1 + 1e-6, 0, {A(0, 1, 0, 0, 1), L(0, 3), L(1 + 1e-6, 0)}); },
       false},
      {"an arc beside a doubled point",
       [] { return MakeChain(1, 0, {A(0, 1, 0, 0, 1), L(0, 1 + 1e-7), L(1, 0)}); }, false},
      {"clockwise arcs, open",
       [] {
         return MakeChain(0, 1, {A(std::cos(-0.7), std::sin(-0.7), 0, 0, -1),
                                 A(std::cos(-2.9), std::sin(-2.9), 0, 0, -1)});
       },
       true},
  };
  return cases;
}

// Updating a contour takes the extents of a chain of lines on its
// normalizing walk: the bits ElementsExtents gives over the chain it leaves,
// zeros of either sign, a dropped point, a last point set onto the first and
// an arc (whose extents the update takes on a walk of their own) included.
// Normalizing that tells the chain's end tells its last element and, for
// lines, those extents too.
TEST_F(ChainEditTest, UpdateTakesTheExtentsOfLinesOnItsWalk) {
  const double t = 1e-6;
  const std::vector<std::vector<Step>> cases = {
      {L(4, -0.0), L(4, 3), L(-0.0, 3), L(0, 0)},
      {L(4, 0), L(4, 0.3 * t), L(4, 3), L(-0.0, 3), L(0.3 * t, -0.3 * t)},
      {L(-0.0, 5), L(0.0, -2), L(-3, -0.0)},
      {L(4, 0), A(0, 4, 0, 0, 1), L(0, 0)},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    BCnt* h = nullptr;
    ASSERT_EQ(AddBCnt(&h, 0, MakeChain(0.0, -0.0, cases[k]), nullptr, 0), 0);
    const int before = CountElements(h->first);
    ASSERT_EQ(UpdateBCnt(h), 0);
    EXPECT_EQ(CountElements(h->first), before - (k == 1 ? 1 : 0));
    double x0, y0, x1, y1;
    ElementsExtents(h->first, &x0, &y0, &x1, &y1);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(h->xmin), std::bit_cast<std::uint64_t>(x0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(h->ymin), std::bit_cast<std::uint64_t>(y0));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(h->xmax), std::bit_cast<std::uint64_t>(x1));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(h->ymax), std::bit_cast<std::uint64_t>(y1));
    FreeBCnt(h);
    BCntElement* chain = MakeChain(0.0, -0.0, cases[k]);
    BCntElement* last = nullptr;
    NormalizedChain facts;
    ASSERT_EQ(NormalizeElementsKnowingEnd(chain, &last, &facts), 0);
    BCntElement* end = chain;
    while (end->next) end = end->next;
    EXPECT_EQ(last, end);
    EXPECT_EQ(facts.extentsKnown, k != 3);
    if (facts.extentsKnown) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.xmin), std::bit_cast<std::uint64_t>(x0));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.ymin), std::bit_cast<std::uint64_t>(y0));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.xmax), std::bit_cast<std::uint64_t>(x1));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(facts.ymax), std::bit_cast<std::uint64_t>(y1));
    }
    FreeBCntElements(&chain);
  }
}

TEST_F(ChainEditTest, UpdateOfMeasuredContourMatchesFullUpdate) {
  for (const MeasuringCase& c : MeasuringCases()) {
    SCOPED_TRACE(c.what);
    BCnt* full = nullptr;
    BCnt* measured = nullptr;
    AddBCnt(&full, 0, c.make(), nullptr, 0);
    AddBCnt(&measured, 0, c.make(), nullptr, 0);
    EXPECT_EQ(NormalizedAsItStands(measured->first), c.asItStands);
    ASSERT_EQ(UpdateMeasuredBCnt(measured), UpdateBCnt(full));
    EXPECT_EQ(measured->closed, full->closed);
    EXPECT_EQ(measured->last == nullptr, full->last == nullptr);
    for (auto f : {&BCnt::xmin, &BCnt::ymin, &BCnt::xmax, &BCnt::ymax})
      EXPECT_EQ(Bits(measured->*f), Bits(full->*f));
    ASSERT_EQ(CountElements(measured->first), CountElements(full->first));
    for (const BCntElement *a = measured->first, *b = full->first; a; a = a->next, b = b->next) {
      for (auto f : {&BCntElement::x, &BCntElement::y, &BCntElement::cx, &BCntElement::cy,
                     &BCntElement::radius, &BCntElement::cumLength})
        EXPECT_EQ(Bits(a->*f), Bits(b->*f));
      EXPECT_EQ(a->arcDir, b->arcDir);
      EXPECT_EQ(a->prev == nullptr, b->prev == nullptr);
    }
    FreeBCntList(&full);
    FreeBCntList(&measured);
  }
}

// Every element field the engine keeps for a point, compared bit for bit.
void ExpectSameChains(const BCntElement* a, const BCntElement* b) {
  ASSERT_EQ(CountElements(a), CountElements(b));
  for (; a; a = a->next, b = b->next) {
    for (auto f : {&BCntElement::x, &BCntElement::y, &BCntElement::cx, &BCntElement::cy,
                   &BCntElement::radius, &BCntElement::cumLength})
      EXPECT_EQ(Bits(a->*f), Bits(b->*f));
    EXPECT_EQ(a->arcDir, b->arcDir);
    EXPECT_EQ(a->codeIn, b->codeIn);
    EXPECT_EQ(a->codeOut, b->codeOut);
    EXPECT_EQ(a->prev == nullptr, b->prev == nullptr);
  }
}

// A chain left with stale lengths, then measured, and a chain normalized
// with the lengths noted, match the full normalization bit for bit.
TEST_F(ChainEditTest, NormalizingThatOnlyMeasuresMatchesFullNormalizing) {
  auto spoil = [](BCntElement* chain) {
    for (BCntElement* e = chain; e; e = e->next) e->cumLength = 7.5;
    return chain;
  };
  for (const MeasuringCase& c : MeasuringCases()) {
    SCOPED_TRACE(c.what);
    BCntElement* full = spoil(c.make());
    BCntElement* left = spoil(c.make());
    BCntElement* noted = spoil(c.make());
    BCntElement* ended = spoil(c.make());
    EXPECT_EQ(NormalizingOnlyMeasures(left), c.asItStands);
    const int r = NormalizeElements(full);
    EXPECT_EQ(NormalizeElementsLeavingLengths(left), r);
    // The same normalizing, telling the chain's end: set where it succeeds,
    // left as it was where it fails.
    BCntElement* end = nullptr;
    EXPECT_EQ(NormalizeElementsLeavingLengthsTo(ended, &end), r);
    EXPECT_EQ(end, r == 0 ? LastElement(ended) : nullptr);
    ExpectSameChains(ended, left);
    // Left as they were, also where normalizing changed the chain: only the
    // normalizing after measures it.
    if (r == 0) {
      EXPECT_EQ(left->next->cumLength, 7.5);
    }
    if (r == 0) {  // the back links the test of a normalized chain reads
      for (const BCntElement* e = left; e->next; e = e->next) EXPECT_EQ(e->next->prev, e);
    }
    if (r == 0) MeasureElements(left);  // as normalizing again would
    ExpectSameChains(left, full);
    bool onlyMeasured = !c.asItStands;
    EXPECT_EQ(NormalizeElementsNoting(noted, &onlyMeasured), r);
    EXPECT_EQ(onlyMeasured, c.asItStands);
    if (onlyMeasured) {
      EXPECT_TRUE(NormalizedAsItStands(noted));
    }
    ExpectSameChains(noted, full);
    FreeBCntElements(&full);
    FreeBCntElements(&left);
    FreeBCntElements(&noted);
    FreeBCntElements(&ended);
  }
}

// The chain with its last point set to (x, y), all else as it was.
BCntElement* MoveEnd(BCntElement* chain, double x, double y) {
  BCntElement* last = LastElement(chain);
  last->x = x;
  last->y = y;
  return chain;
}

// Normalizing refits and measures each kept element where its points come
// to lie: a last point dropped beside the one before moves that one onto the
// chain's end, and the element is refitted and measured to the moved end,
// as a chain ending there from the start is.
TEST_F(ChainEditTest, NormalizingMeasuresAtTheSettledEnd) {
  struct Case {
    const char* what;
    BCntElement* (*make)();
    BCntElement* (*settled)();
  };
  const Case cases[] = {
      {"an arc whose end moves",
       [] { return MakeChain(1, 0, {A(0, 1, 0, 0, 1), L(0, 1 + 5e-7)}); },
       [] { return MoveEnd(MakeChain(1, 0, {A(0, 1, 0, 0, 1)}), 0, 1 + 5e-7); }},
      {"a line whose end moves",
       [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {3 + 4e-7, 2 + 5e-7}}); },
       [] { return MakePolyline({{0, 0}, {3, 0}, {3 + 4e-7, 2 + 5e-7}}); }},
      {"an arc closing onto the first point",
       [] { return MakeChain(1, 0, {L(3, 0), L(3, 3), A(1 + 5e-7, 0, 2, 1.5, 1)}); },
       [] { return MoveEnd(MakeChain(1, 0, {L(3, 0), L(3, 3), A(1 + 5e-7, 0, 2, 1.5, 1)}), 1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BCntElement* moved = c.make();
    BCntElement* settled = c.settled();
    ASSERT_EQ(NormalizeElements(moved), 0);
    ASSERT_EQ(NormalizeElements(settled), 0);
    ExpectSameChains(moved, settled);
    FreeBCntElements(&moved);
    FreeBCntElements(&settled);
  }
}

// Where normalizing tells that a chain stands normalized without a test of
// its own, it does, and the element it names is the chain's last; extents
// it gathered are those of the chain, bit for bit; the chains match the
// full normalization bit for bit. Chains whose last kept point stays put
// and whose arcs all fitted their ends are known; a last point moved back
// within the accuracy of the one before, a first code changed under the
// closing point, or an arc the walk refitted, are not. The contour update
// tells standing alike (nothing where it fails).
TEST_F(ChainEditTest, NormalizingTellsWhereTheChainStands) {
  struct Case {
    const char* what;
    BCntElement* (*make)();
    bool known;
    bool lines = true;
  };
  std::vector<Case> cases = {
      {"an end moved back beside the point before",
       [] { return MakePolyline({{5, 5}, {0, 0}, {1.2e-6, 0}, {3e-7, 0}}); }, false},
      {"a first code changed under the closing point",
       [] {
         BCntElement* c = MakePolyline({{0, 0}, {1e-8, 0}, {1, 0}, {1, 1}, {1e-7, 0}});
         c->codeOut = 7;
         c->next->next->codeIn = 5;
         return c;
       },
       false},
  };
  for (const MeasuringCase& c : MeasuringCases()) {
    const std::string what = c.what;
    const bool linesOnly = what.find("arc") == std::string::npos &&
                           what.find("circle") == std::string::npos &&
                           what.find("centre") == std::string::npos;
    cases.push_back({c.what, c.make,
                     c.asItStands || (what != "too short" && what != "an arc the refit moves"),
                     linesOnly});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BCntElement* full = c.make();
    BCntElement* noted = c.make();
    const int r = NormalizeElements(full);
    bool onlyMeasured = false;
    NormalizedChain facts;
    EXPECT_EQ(NormalizeElementsNoting(noted, &onlyMeasured, &facts), r);
    ExpectSameChains(noted, full);
    EXPECT_EQ(facts.standing != nullptr, c.known);
    if (facts.standing) {
      EXPECT_TRUE(NormalizedAsItStands(noted));
      EXPECT_EQ(facts.standing, LastElement(noted));
    }
    // The contour update tells the same, and updates alike.
    BCnt* updated = nullptr;
    BCnt* told = nullptr;
    AddBCnt(&updated, 0, c.make(), nullptr, 0);
    AddBCnt(&told, 0, c.make(), nullptr, 0);
    bool stands = true;
    EXPECT_EQ(UpdateBCntNoting(told, &stands), UpdateBCnt(updated));
    ExpectSameChains(told->first, updated->first);
    EXPECT_EQ(stands, c.known && r == 0);
    if (stands) {
      EXPECT_TRUE(NormalizedAsItStands(told->first));
    }
    FreeBCntList(&updated);
    FreeBCntList(&told);
    // Extents gathered on the walk, for chains of lines it normalized.
    EXPECT_EQ(facts.extentsKnown, c.lines && r == 0 && !onlyMeasured);
    if (facts.extentsKnown) {
      double x0, y0, x1, y1;
      ElementsExtents(noted, &x0, &y0, &x1, &y1);
      EXPECT_EQ(Bits(facts.xmin), Bits(x0));
      EXPECT_EQ(Bits(facts.ymin), Bits(y0));
      EXPECT_EQ(Bits(facts.xmax), Bits(x1));
      EXPECT_EQ(Bits(facts.ymax), Bits(y1));
    }
    FreeBCntElements(&full);
    FreeBCntElements(&noted);
  }
}

// Normalizing that leaves the lengths and tells where the chain stands
// normalizes as it does without telling; where it tells so, normalizing
// the chain so again leaves it as it is, bit for bit, and its last element
// is the one named. A last point moved back beside the one before, or an
// arc whose refitted centre still misses its ends, is not told standing.
TEST_F(ChainEditTest, NormalizingLeavingLengthsTellsWhereItStandsAgain) {
  struct Case {
    const char* what;
    BCntElement* (*make)();
    bool neverTold = false;
  };
  std::vector<Case> cases = {
      {"an end moved back beside the point before",
       [] { return MakePolyline({{5, 5}, {0, 0}, {1.2e-6, 0}, {3e-7, 0}}); }, true},
      {"one line", [] { return MakePolyline({{0, 0}, {3, 4}}); }},
      {"one arc the refit moves", [] { return MakeChain(1 + 1e-6, 0, {A(0, 1, 0, 0, 1)}); }},
      {"one arc off its centre by 1e-5", [] { return MakeChain(1, 0, {A(0, 1 + 1e-5, 0, 0, 1)}); }},
      {"one arc off its centre by 1e-2", [] { return MakeChain(1, 0, {A(0, 1.01, 0, 0, 1)}); }},
      // Its centre's rounding lies beyond the tiny tolerance: no refit fits it.
      {"one arc of radius 1e9 that no refit fits",
       [] { return MakeChain(-50 + 1e-5, 0, {A(50, 0, 0.3, -std::sqrt(1e18 - 2500), 1)}); },
       true},
  };
  for (const MeasuringCase& c : MeasuringCases()) cases.push_back({c.what, c.make});
  int told = 0, notTold = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BCntElement* telling = c.make();
    BCntElement* plain = c.make();
    BCntElement* twice = c.make();
    BCntElement* tellingLast = nullptr;
    BCntElement* plainLast = nullptr;
    bool stands = false;
    const int r = NormalizeElementsLeavingLengthsTo(plain, &plainLast);
    EXPECT_EQ(NormalizeElementsLeavingLengthsStanding(telling, &tellingLast, &stands), r);
    ExpectSameChains(telling, plain);
    if (r == 0) {
      EXPECT_EQ(tellingLast, LastElement(telling));
    }
    if (c.neverTold) {
      EXPECT_FALSE(r == 0 && stands);
    }
    if (r == 0 && stands) {
      ++told;
      BCntElement* again = nullptr;
      ASSERT_EQ(NormalizeElementsLeavingLengthsTo(twice, &again), 0);
      ASSERT_EQ(NormalizeElementsLeavingLengthsTo(twice, &again), 0);
      ExpectSameChains(twice, telling);
    } else {
      ++notTold;
    }
    FreeBCntElements(&telling);
    FreeBCntElements(&plain);
    FreeBCntElements(&twice);
  }
  EXPECT_GT(told, 0);
  EXPECT_GT(notTold, 0);
}

// A chain of two elements, normalized without the walk, matches the walk
// bit for bit: the walk runs over the same segment behind a doubled start
// point, which it drops. Both tell a degenerate segment alike, the short
// path leaving it untouched; the short path also tells whether the arc's
// centre fits as ArcCentreFits does afterwards.
TEST_F(ChainEditTest, NormalizingTwoElementsMatchesTheWalk) {
  struct Case {
    const char* what;
    double x0, y0;
    Step to;
  };
  const double c3 = std::cos(0.3), s3 = std::sin(0.3);
  const Case cases[] = {
      {"a line", 0, 0, L(3, 4)},
      {"a line within the accuracy", 0, 0, L(1e-7, 0)},
      {"a line at exactly the accuracy", 0, 0, L(1e-6, 0)},
      {"a closing point", 2, 1, L(2, 1)},
      {"an arc on rounded points", c3, s3, A(std::cos(2.1), std::sin(2.1), 0, 0, 1)},
      {"a centre off by rounding", 0.3 + std::cos(0.2), std::sin(0.2),
       A(0.3 + std::cos(2.0), std::sin(2.0), 0.1 + 0.2, 0, 1)},
      {"an arc the refit moves", 1 + 1e-6, 0, A(0, 1, 0, 0, 1)},
      {"a clockwise arc the refit moves", 0, 1, A(1 + 1e-6, 0, 0, 0, -1)},
      {"a half circle", 1, 0, A(-1, 0, 0, 0, 1)},
      {"an arc off its centre by 1e-5", 1, 0, A(0, 1 + 1e-5, 0, 0, 1)},
  };
  for (const double accuracy : {1e-6, 1e-3}) {
    SetEngineTolerances(accuracy, 3 * accuracy);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      BCntElement* walked = MakeChain(c.x0, c.y0, {L(c.x0, c.y0), c.to});
      BCntElement* two = MakeChain(c.x0, c.y0, {c.to});
      BCntElement* normalized = MakeChain(c.x0, c.y0, {c.to});
      BCntElement* untouched = MakeChain(c.x0, c.y0, {c.to});
      for (BCntElement* chain : {walked, two, normalized, untouched})
        for (BCntElement* e = chain; e; e = e->next) e->cumLength = 7.5;
      const int r = NormalizeElements(walked);
      bool fits = false;
      ASSERT_EQ(NormalizeTwoElements(two, &fits), r);
      ASSERT_EQ(NormalizeElements(normalized), r);
      ExpectSameChains(two, r == 0 ? walked : untouched);
      ExpectSameChains(normalized, two);
      // Leaving the lengths, the two points take the walk's steps too.
      BCntElement* walkedLeft = MakeChain(c.x0, c.y0, {L(c.x0, c.y0), c.to});
      BCntElement* twoLeft = MakeChain(c.x0, c.y0, {c.to});
      for (BCntElement* chain : {walkedLeft, twoLeft})
        for (BCntElement* e = chain; e; e = e->next) e->cumLength = 7.5;
      const int left = NormalizeElementsLeavingLengths(walkedLeft);
      ASSERT_EQ(NormalizeElementsLeavingLengths(twoLeft), left);
      ASSERT_EQ(left, r);
      ExpectSameChains(twoLeft, r == 0 ? walkedLeft : untouched);
      FreeBCntElements(&walkedLeft);
      FreeBCntElements(&twoLeft);
      if (r == 0) {
        EXPECT_EQ(fits, two->next->arcDir == 0 || ArcCentreFits(two->x, two->y, two->next));
      }
      for (BCntElement* chain : {walked, two, normalized, untouched}) FreeBCntElements(&chain);
    }
  }
}

// A chord handed over is taken only for two points whose differences
// compare equal to its own, which any root gives the same length; for any
// others the points are measured. The lengths handed over below are marked
// (not the chords' own) so that the test sees which was taken.
TEST_F(ChainEditTest, TwoElementsTakeAKnownChordOnlyForTheSameDifferences) {
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
    KnownChord known;
    bool taken;
  };
  // 0.1 + 0.2 != 0.3: differences that differ in the last bit.
  const volatile double tenth = 0.1, fifth = 0.2;
  const double third = tenth + fifth;
  const Case cases[] = {
      {"a shifted copy", 10, 20, 13, 24, {3, 4, 99}, true},
      {"the same line turned round", 13, 24, 10, 20, {3, 4, 99}, false},
      {"a zero difference of the other sign", 5, 1, 5, 4, {-0.0, 3, 99}, true},
      {"differences a bit apart", 0, 0, third, 0.4, {0.3, 0.4, 99}, false},
      {"an arc's chord", 1, 0, 0, 1, {-1, 1, 99}, true},
  };
  SetEngineTolerances(1e-6, 3e-6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool arc = c.x0 == 1 && c.y0 == 0;
    const Step to = arc ? A(c.x1, c.y1, 0, 0, 1) : L(c.x1, c.y1);
    BCntElement* handed = MakeChain(c.x0, c.y0, {to});
    BCntElement* measured = MakeChain(c.x0, c.y0, {to});
    bool fits = false, measuredFits = false;
    ASSERT_EQ(NormalizeTwoElements(handed, &fits, &c.known), 0);
    ASSERT_EQ(NormalizeTwoElements(measured, &measuredFits), 0);
    EXPECT_EQ(fits, measuredFits);
    if (c.taken) {
      // The arc's length is worked out over the chord handed over.
      const double expected = arc ? ArcLengthOverChord(handed, handed->next, 99) : 99;
      EXPECT_EQ(Bits(handed->next->cumLength), Bits(expected));
    } else {
      EXPECT_EQ(Bits(handed->next->cumLength), Bits(measured->next->cumLength));
    }
    FreeBCntElements(&handed);
    FreeBCntElements(&measured);
  }
}

// The unit circle's arc above the chord at height y, closed by the chord.
BCntElement* ChordAcross(double y) {
  const double x = std::sqrt(1 - y * y);
  return MakeChain(x, y, {A(-x, y, 0, 0, 1), L(x, y)});
}

// A contour measured under other tolerances keeps its lengths only where
// measuring anew gives the same bits: points further apart than both
// accuracies, and no arc so near a half circle that one ninth takes it for
// one (r^2 - L^2 / 4 = 1e-6 lies between the ninths 1.1e-7 and 1.1e-5).
TEST_F(ChainEditTest, UpdateOfContourMeasuredUnderOtherTolerances) {
  using Make = BCntElement* (*)();
  struct Case {
    const char* what;
    Make make;
    bool asItStands;  // measured at 1e-4, normalized at 1e-6 or the other way
  };
  const Case cases[] = {
      {"lines", [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}); }, true},
      {"a point 5e-5 from the one before",
       [] { return MakePolyline({{0, 0}, {3, 0}, {3, 5e-5}, {3, 2}, {0, 0}}); }, false},
      {"quarter arcs",
       [] { return MakeChain(1, 0, {A(0, 1, 0, 0, 1), A(-1, 0, 0, 0, 1), L(1, 0)}); }, true},
      {"an arc nearly a half circle", [] { return ChordAcross(1e-3); }, false},
      {"an arc just short of a half circle", [] { return ChordAcross(0.1); }, true},
  };
  const double orders[2][2] = {{1e-4, 1e-6}, {1e-6, 1e-4}};
  for (const auto& order : orders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(order[0]);
      SetEngineTolerances(order[0], 0);
      const EngineTolerances measuredUnder = gEngineTol;
      BCnt* measured = nullptr;
      AddBCnt(&measured, 0, c.make(), nullptr, 0);
      SetEngineTolerances(order[1], 0);
      BCnt* full = nullptr;
      AddBCnt(&full, 0, c.make(), nullptr, 0);
      EXPECT_EQ(NormalizedAsItStands(measured->first, measuredUnder), c.asItStands);
      bool stood = !c.asItStands;
      ASSERT_EQ(UpdateMeasuredBCntNoting(measured, measuredUnder, &stood), UpdateBCnt(full));
      EXPECT_EQ(stood, c.asItStands);
      EXPECT_EQ(measured->closed, full->closed);
      EXPECT_EQ(Bits(measured->xmax), Bits(full->xmax));
      ASSERT_EQ(CountElements(measured->first), CountElements(full->first));
      for (const BCntElement *a = measured->first, *b = full->first; a; a = a->next, b = b->next)
        EXPECT_EQ(Bits(a->cumLength), Bits(b->cumLength));
      FreeBCntList(&full);
      FreeBCntList(&measured);
    }
  }
}

// The tolerances a chain is found standing under, and those it is asked
// about later.
struct Carrying {
  EngineTolerances then, measuredThen, now, measured;
  bool updatedThen;  // updated under `then` (else under `measuredThen`)
};

// Two copies of a chain, updated alike and tested for standing under k's
// first pair alike (the standing test reads no length: the update may be
// under either of the pair). `stood`: the test found them standing.
struct TwoCopies {
  BCnt* known = nullptr;
  BCnt* full = nullptr;
  int updated = 1;
  bool stood = false;
  TwoCopies(BCntElement* (*make)(), const Carrying& k) {
    AddBCnt(&known, 0, make(), nullptr, 0);
    AddBCnt(&full, 0, make(), nullptr, 0);
    gEngineTol = k.updatedThen ? k.then : k.measuredThen;
    updated = UpdateBCnt(known);
    EXPECT_EQ(UpdateBCnt(full), updated);
    gEngineTol = k.then;
    bool fullStood = false;
    if (updated == 0) {
      EXPECT_EQ(UpdateMeasuredBCntNoting(known, k.measuredThen, &stood),
                UpdateMeasuredBCntNoting(full, k.measuredThen, &fullStood));
      EXPECT_EQ(stood, fullStood);
    }
  }
  ~TwoCopies() {
    FreeBCntList(&known);
    FreeBCntList(&full);
  }
  // The head fields and chains of both, bit for bit.
  void ExpectSame() const {
    EXPECT_EQ(known->closed, full->closed);
    EXPECT_EQ(known->last, LastElement(known->first));
    for (auto f : {&BCnt::xmin, &BCnt::ymin, &BCnt::xmax, &BCnt::ymax})
      EXPECT_EQ(Bits(known->*f), Bits(full->*f));
    ExpectSameChains(known->first, full->first);
  }
};

// Checks one chain for one Carrying against the full test; true where the
// chain stood under the later tolerances too.
bool CheckCarrying(BCntElement* (*make)(), const Carrying& k) {
  TwoCopies t(make, k);
  if (!t.stood) return false;
  gEngineTol = k.now;
  const StoodUnder since{k.then, k.measuredThen};
  const bool told = NormalizedAsItStandsSince(t.known->first, t.known->last, k.measured, since);
  EXPECT_EQ(told, NormalizedAsItStands(t.full->first, k.measured));
  bool stood = false, fullStood = false;
  EXPECT_EQ(UpdateMeasuredBCntSince(t.known, k.measured, since, &stood),
            UpdateMeasuredBCntNoting(t.full, k.measured, &fullStood));
  EXPECT_EQ(stood, fullStood);
  EXPECT_EQ(stood, told);
  t.ExpectSame();
  return stood;
}

// Turns the chain round with UpdateReversedBCnt, after it was found
// standing under k's first pair, against the full turn and update; true
// where only measuring was needed. `stray`: an arc is left on the first
// element, which normalizing passes over.
bool CheckReversal(BCntElement* (*make)(), const Carrying& k, bool stray) {
  TwoCopies t(make, k);
  if (stray) {
    for (BCnt* h : {t.known, t.full}) {
      h->first->arcDir = 1;
      h->first->radius = 0.5;
    }
  }
  // A third copy turned without taking its extents: the same but for the
  // extents of one found standing, which stay as they were.
  TwoCopies u(make, k);
  if (stray) {
    u.known->first->arcDir = 1;
    u.known->first->radius = 0.5;
  }
  constexpr double kStale = 12345.5;
  u.known->xmin = u.known->ymin = u.known->xmax = u.known->ymax = kStale;
  gEngineTol = k.now;
  const StoodUnder since{k.then, k.measuredThen};
  bool stands = false, uStands = false;
  const int r = UpdateReversedBCnt(t.known, t.stood ? &since : nullptr, &stands);
  EXPECT_EQ(UpdateReversedBCnt(u.known, u.stood ? &since : nullptr, &uStands, false), r);
  EXPECT_EQ(uStands, stands);
  t.full->last = t.full->first;
  ReverseElements(&t.full->first);
  EXPECT_EQ(r, UpdateBCnt(t.full));
  if (r == 0) {
    t.ExpectSame();
    ExpectSameChains(u.known->first, t.known->first);
    EXPECT_EQ(u.known->closed, t.known->closed);
    EXPECT_EQ(u.known->last, LastElement(u.known->first));
    EXPECT_EQ(u.known->xmin, stands ? kStale : t.known->xmin);
  }
  if (stands) {
    EXPECT_FALSE(stray);
    EXPECT_TRUE(NormalizedAsItStands(t.known->first));
    gEngineTol = k.then;
    EXPECT_TRUE(NormalizedAsItStands(t.known->first, k.measuredThen));
  }
  return stands;
}

// A chain found standing under one pair of tolerances (those in force and
// those it was measured under), unchanged since, is told standing under
// another pair as the full test tells it, bit for bit in the contour it
// leaves: without the walk only where every test but that of the ends
// carries over, and keeping the closed flag and extents only under the
// very tolerances they were taken under. Turned round, such a chain is
// only measured where the same holds, and not where its first element
// carries a stray arc, which the turn hands to its last. Ends 5e-5 apart
// stand at the finest accuracy but not at 1e-4; ends 2e-4 apart are closed
// under a far value of 5e-4 only; an arc end 1e-8 off its circle fits at
// 1e-4 but not at the finest.
TEST_F(ChainEditTest, StandingCarriesOverToOtherTolerances) {
  using Make = BCntElement* (*)();
  std::vector<Make> makes;
  for (const MeasuringCase& c : MeasuringCases()) makes.push_back(c.make);
  makes.push_back([] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {5e-5, 0}}); });
  makes.push_back([] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {2e-4, 0}}); });
  makes.push_back([] {
    return MakeChain(1 + 1e-8, 0, {A(0, 1, 0, 0, 1), L(-1, -1), L(1 + 1e-8, 0)});
  });
  const EngineTolerances sets[] = {EngineTolerancesFor(kEngineEps, 5 * kEngineEps),
                                   EngineTolerancesFor(1e-4, 3e-4), EngineTolerancesFor(1e-4, 5e-4),
                                   EngineTolerancesFor(1e-6, 0)};
  std::vector<Carrying> all;
  for (const auto& a : sets)
    for (const auto& b : sets)
      for (const auto& c : sets)
        for (const auto& d : sets)
          for (bool u : {false, true}) all.push_back({a, b, c, d, u});
  int carried = 0, turned = 0;
  for (Make make : makes) {
    for (const Carrying& k : all) {
      carried += CheckCarrying(make, k);
      for (bool stray : {false, true}) turned += CheckReversal(make, k, stray);
    }
  }
  EXPECT_GT(carried, 0);
  EXPECT_GT(turned, 0);
}

TEST_F(ChainEditTest, KindsAndArcMarks) {
  BCntElement* c = MakeChain(1, 0, {A(-1, 0, 0, 0, 1), L(-1, -2)});
  c->next->next->arcDir = 1;  // a stray mark on a line
  EXPECT_EQ(ClearStrayArcMarks(c), 0);
  EXPECT_EQ(c->next->next->arcDir, 0);
  EXPECT_EQ(c->next->arcDir, 1);
  c->next->kind = 7;
  SetElementKinds(c);
  EXPECT_EQ(c->next->kind, 2);
  EXPECT_EQ(c->next->next->kind, 1);
  BCnt* h = MakeContour(c);
  EXPECT_EQ(UpdateBCntKinds(h), 0);
  EXPECT_EQ(UpdateBCnt(nullptr), 1);
  FreeBCntList(&h);
}

// A standing chain that nothing merges is left as it stands; one whose
// points merge, or one not known to stand, is normalized after the merge as
// MergeElements normalizes it. The run 0 -> 0.03 -> 0.3 measured in two
// steps reaches 0.30000000000000004, its merged line 0.3: the lengths tell
// whether the merged chain was measured again.
TEST_F(ChainEditTest, MergeLeavesAStandingChainOnlyWhereNothingMerges) {
  struct Case {
    const char* what;
    std::vector<Pt> points;
    bool standing;
  };
  const Case cases[] = {
      {"no run to merge", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
      {"a run of lines to merge", {{0, 0}, {0.03, 0}, {0.3, 0}, {1, 1}}, true},
      {"a run ending the chain", {{1, 1}, {0, 0}, {0.2, 0}, {0.9, 0}}, true},
      {"not known to stand", {{0, 0}, {0.03, 0}, {0.3, 0}, {1, 1}}, false},
  };
  SetEngineTolerances(1e-6, 3e-6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BCnt* head = MakeContour(MakePolyline(c.points));
    bool stands = false;
    ASSERT_EQ(UpdateBCntNoting(head, &stands), 0);
    ASSERT_TRUE(stands);
    BCntElement* full = MakePolyline(c.points);
    ASSERT_EQ(NormalizeElements(full), 0);
    const int r = MergeElements(full);
    EXPECT_EQ(MergeElementsOf(head->first, c.standing), r);
    ExpectSameChains(head->first, full);
    FreeBCntElements(&full);
    FreeBCntList(&head);
  }
}

TEST_F(ChainEditTest, MergeJoinsRunsWithinLimits) {
  BCntElement* lines = MakePolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}});
  MergeElements(lines);
  EXPECT_EQ(CountElements(lines), 3);
  EXPECT_EQ(lines->next->x, 3);
  FreeBCntElements(&lines);
  BCntElement* back = MakePolyline({{0, 0}, {2, 0}, {1, 0}});
  MergeElements(back);
  EXPECT_EQ(CountElements(back), 3);  // doubling back is not a continuation
  FreeBCntElements(&back);
  // Two quarter arcs merge (180 degrees) ...
  const double s = std::sqrt(0.5);
  BCntElement* arcs = MakeChain(1, 0, {A(s, s, 0, 0, 1), A(0, 1, 0, 0, 1), A(-1, 0, 0, 0, 1)});
  MergeElements(arcs);
  EXPECT_EQ(CountElements(arcs), 2);
  EXPECT_NEAR(LastElement(arcs)->cumLength, kPi, 1e-12);
  FreeBCntElements(&arcs);
  // ... but a merge beyond 270 degrees is refused.
  BCntElement* wide =
      MakeChain(1, 0, {A(0, 1, 0, 0, 1), A(-1, 0, 0, 0, 1), A(0, -1, 0, 0, 1), A(s, -s, 0, 0, 1)});
  MergeElements(wide);
  EXPECT_EQ(CountElements(wide), 3);
  double total = 0;
  for (BCntElement* e = wide->next; e; e = e->next) {
    double sweep = ArcLengthBetween(e->prev->x, e->prev->y, e->x, e->y, e);
    EXPECT_LE(sweep, 1.5 * kPi + 1e-9);
    total += sweep;
  }
  EXPECT_NEAR(total, 1.75 * kPi, 1e-12);
  FreeBCntElements(&wide);
}

TEST_F(ChainEditTest, SplitChainOpenAndClosed) {
  BCntElement* open = MakePolyline({{0, 0}, {2, 0}, {2, 2}});
  BCntElement *a, *b;
  ASSERT_EQ(SplitChainAtLengths(1, 0, open, &a, &b), 0);
  EXPECT_EQ(a, open);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(LastElement(a)->x, 1);
  EXPECT_EQ(b->x, 1);
  EXPECT_DOUBLE_EQ(LastElement(b)->cumLength, 3);
  FreeBCntElements(&a);
  FreeBCntElements(&b);
  BCnt* sq = MakeRect(0, 0, 2, 2);
  BCntElement* chain = sq->first;
  sq->first = nullptr;
  ASSERT_EQ(SplitChainAtLengths(1, 5, chain, &a, &b), 0);
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(LastElement(a)->cumLength, 4);
  EXPECT_DOUBLE_EQ(LastElement(b)->cumLength, 4);
  EXPECT_EQ(a->x, 1);
  EXPECT_EQ(a->y, 0);
  FreeBCntElements(&a);
  FreeBCntElements(&b);
  FreeBCntList(&sq);
}

}  // namespace
