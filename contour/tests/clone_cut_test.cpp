#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "contour/chain_edit.h"
#include "contour/point_relations.h"
#include "test_util.h"
#include "platform/fault_injection.h"
#include "cut.h"
#include "chain_edit_internal.h"
#include "clone_internal.h"

namespace {

using CloneCutTest = EngineTest;
constexpr double kPi = 3.14159265358979323846;

// Every value two elements hold, bit for bit; their links aside.
void ExpectSameElement(const BCntElement* p, const BCntElement* q) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (auto f : {&BCntElement::x, &BCntElement::y, &BCntElement::z, &BCntElement::cx,
                 &BCntElement::cy, &BCntElement::radius, &BCntElement::cumLength,
                 &BCntElement::param, &BCntElement::paramIn, &BCntElement::paramOut})
    EXPECT_EQ(bits(p->*f), bits(q->*f));
  for (auto f : {&BCntElement::id, &BCntElement::kind, &BCntElement::arcDir,
                 &BCntElement::pointFlag, &BCntElement::codeIn, &BCntElement::codeOut})
    EXPECT_EQ(p->*f, q->*f);
  for (auto f : {&BCntElement::linkIn, &BCntElement::linkOut, &BCntElement::segLink1,
                 &BCntElement::segLink2})
    EXPECT_EQ(p->*f, q->*f);
  EXPECT_EQ(p->pointLink, q->pointLink);
}

// ExpectSameContour, with every value the elements hold and the last link.
void ExpectSameCopy(const BCnt* a, const BCnt* b) {
  ExpectSameContour(a, b);
  EXPECT_EQ(a->id, b->id);
  EXPECT_EQ(LastElement(a->first), a->last);
  ASSERT_EQ(CountElements(a->first), CountElements(b->first));
  for (const BCntElement *p = a->first, *q = b->first; p; p = p->next, q = q->next)
    ExpectSameElement(p, q);
}

TEST_F(CloneCutTest, CloneKeepsHeadFieldsAndUpdates) {
  BCnt* sq = MakeRect(0, 0, 2, 2, true, 7);
  sq->tag = 9;
  sq->value1 = 1.5;
  sq->source = sq;
  BCnt* junk = reinterpret_cast<BCnt*>(0x10);
  BCnt* c = junk;
  ASSERT_EQ(CloneBCnt(sq, &c), 0);
  ASSERT_NE(c, junk);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(c->id, 7);
  EXPECT_EQ(c->tag, 9);
  EXPECT_EQ(c->value1, 1.5);
  EXPECT_EQ(c->source, sq);
  EXPECT_EQ(c->closed, 1);
  EXPECT_EQ(c->xmax, 2);
  EXPECT_NE(c->first, sq->first);
  FreeBCntList(&c);
  BCnt* lone = nullptr;
  AddBCnt(&lone, 1, MakePolyline({{1, 1}}), nullptr, 0);
  ASSERT_EQ(CloneBCnt(lone, &c), 0);
  EXPECT_EQ(c->first, nullptr);
  EXPECT_EQ(c->closed, 0);
  FreeBCntList(&c);
  FreeBCntList(&lone);
  FreeBCntList(&sq);
}

// A clone of a measured contour is the clone normalized anew, bit for bit,
// whether its chain stands as it is (copied with its lengths) or not; the
// clone tells which, and one that stood is as an update leaves it.
TEST_F(CloneCutTest, CloneOfMeasuredContourMatchesFullClone) {
  const double c = 0.1 + 0.2;  // a centre off by rounding
  BCntElement* chains[] = {
      MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}),
      MakeChain(c + std::cos(0.2), std::sin(0.2),
                {A(c + std::cos(2.0), std::sin(2.0), c, 0, 1), L(-3, -3),
                 L(c + std::cos(0.2), std::sin(0.2))}),
      MakePolyline({{0, 0}, {3, 0}, {3, 0}, {3, 2}, {0, 0}}),  // a doubled point
      MakeChain(1 + 1e-6, 0, {A(0, 1, 0, 0, 1), L(0, 3), L(1 + 1e-6, 0)}),  // refitted
  };
  const bool stands[] = {true, true, false, false};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    BCnt* src = nullptr;
    AddBCnt(&src, 7, chains[i], nullptr, 0);
    BCnt *full = nullptr, *kept = nullptr;
    ASSERT_EQ(CloneBCnt(src, &full), 0);
    bool stood = !stands[i];
    ASSERT_EQ(CloneMeasuredBCnt(src, &kept, &stood), 0);
    EXPECT_EQ(stood, stands[i]);
    EXPECT_EQ(kept->id, 7);
    ExpectSameCopy(kept, full);
    if (stood) {
      // As the update leaves the contour, a copy taken as it stands is the
      // same copy, and the update leaves it as it is.
      ASSERT_EQ(UpdateMeasuredBCnt(src), 0);
      BCnt* standing = nullptr;
      ASSERT_EQ(CloneStandingBCnt(src, &standing), 0);
      ExpectSameCopy(standing, kept);
      ASSERT_EQ(UpdateMeasuredBCnt(standing), 0);
      ExpectSameCopy(standing, kept);
      FreeBCntList(&standing);
    }
    FreeBCntList(&full);
    FreeBCntList(&kept);
    FreeBCntList(&src);
  }
}

TEST_F(CloneCutTest, CloneListDropsDegenerateAndKeepsTheRest) {
  BCnt* list = nullptr;
  AddBCnt(&list, 1, MakePolyline({{1, 1}}), nullptr, 0);
  list->next = MakeRect(0, 0, 1, 1, true, 2);
  SetEngineTolerances(1e-6, 0.5);
  list->next->next = MakeContour(MakePolyline({{0, 0}, {1, 0}, {1, 1}, {0, 0.5}}), 3);
  BCnt* out = nullptr;
  ASSERT_EQ(CloneBCntList(list, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->id, 2);
  ASSERT_NE(out->next, nullptr);
  EXPECT_EQ(out->next->id, 3);
  EXPECT_EQ(out->next->closed, 0);  // exactly tolFar apart counts as open
  FreeBCntList(&out);
  FreeBCntList(&list);
}

TEST_F(CloneCutTest, FailedCloneLeavesNoListAndNoBlocks) {
  BCnt* list = MakeRect(0, 0, 1, 1, true, 1);
  list->next = MakeRect(5, 5, 6, 6, true, 2);
  long live = ContourLiveBlocks();
  for (long n = 0; n < 12; ++n) {
    BCnt* out = reinterpret_cast<BCnt*>(0x10);
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int r = CloneBCntList(list, &out);
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
    ASSERT_EQ(r, 1) << n;
    EXPECT_EQ(out, nullptr) << n;
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
  }
  BCnt* out = nullptr;
  plat::fault::fail_after(plat::fault::Point::allocation, 12, plat::fault::Repeat::always);
  EXPECT_EQ(CloneBCntList(list, &out), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  FreeBCntList(&out);
  FreeBCntList(&list);
}

TEST_F(CloneCutTest, CutPiecesRunFromFirstToSecondPosition) {
  BCnt* c = MakeContour(MakeChain(0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2)}));
  BCntElement *fw = nullptr, *bw = nullptr;
  ASSERT_EQ(CutBCntPiece(c, 1, 2 + kPi / 2, &fw), 0);
  ASSERT_EQ(CutBCntPiece(c, 2 + kPi / 2, 1, &bw), 0);
  ASSERT_NE(fw, nullptr);
  ASSERT_NE(bw, nullptr);
  EXPECT_EQ(fw->x, 1);
  EXPECT_NEAR(LastElement(fw)->x, 3, 1e-12);  // cut inside the arc keeps its circle
  EXPECT_EQ(LastElement(fw)->arcDir, 1);
  EXPECT_EQ(LastElement(fw)->radius, 1);
  EXPECT_EQ(fw->arcDir, 0);
  EXPECT_NEAR(LastElement(fw)->cumLength, 1 + kPi / 2, 1e-12);
  // The swapped cut is the same piece reversed.
  ReverseElements(&bw);
  NormalizeElements(bw);
  ASSERT_EQ(CountElements(fw), CountElements(bw));
  for (BCntElement *p = fw, *q = bw; p; p = p->next, q = q->next) {
    EXPECT_NEAR(p->x, q->x, 1e-12);
    EXPECT_NEAR(p->y, q->y, 1e-12);
    EXPECT_EQ(p->arcDir, q->arcDir);
    EXPECT_NEAR(p->cumLength, q->cumLength, 1e-12);
  }
  FreeBCntElements(&fw);
  FreeBCntElements(&bw);
  BCntElement* none = nullptr;
  EXPECT_EQ(CutElementsPiece(c->first, 1, 1, &none), 0);
  EXPECT_EQ(none, nullptr);
  ASSERT_EQ(CutElementsPiece(c->first, -5, 100, &none), 0);  // clipped to the chain
  EXPECT_NEAR(LastElement(none)->cumLength, LastElement(c->first)->cumLength, 1e-12);
  FreeBCntElements(&none);
  // The largest float stands for the contour's end.
  ASSERT_EQ(CutBCntBetween(c, 1, 3.4028234663852886e38, &none), 0);
  ASSERT_NE(none, nullptr);
  EXPECT_NEAR(LastElement(none)->cumLength, LastElement(c->first)->cumLength - 1, 1e-12);
  EXPECT_NEAR(LastElement(none)->y, 2, 1e-12);
  FreeBCntElements(&none);
  double a, b, x, y;
  PieceExtents(c->first, 1, 2 + kPi, &a, &b, &x, &y);
  EXPECT_DOUBLE_EQ(a, 1);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 2);
  FreeBCntList(&c);
}

// A piece cut leaving its lengths, once measured, is the measured cut bit
// for bit: forward and reversed, inside lines and arcs, from vertices and
// near them.
TEST_F(CloneCutTest, PieceLeavingLengthsIsTheMeasuredPieceOnceMeasured) {
  BCnt* c = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  const double L = c->last->cumLength;
  const double cuts[][2] = {{1, 2 + kPi / 2},  {2 + kPi / 2, 1}, {0, L},     {L, 0},
                            {2, 3},            {2.5, 2.5 + 1e-9}, {0.3, 0.3 + 1e-8},
                            {2 + 1e-7, 5 + kPi}, {5 + kPi, 2 + 1e-7}, {4.1, L - 0.2}};
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut[0]);
    SCOPED_TRACE(cut[1]);
    BCntElement *measured = nullptr, *left = nullptr;
    ASSERT_EQ(CutElementsPieceFrom(c->first, nullptr, cut[0], cut[1], &measured), 0);
    ASSERT_EQ(CutElementsPieceLeavingLengths(c->first, nullptr, cut[0], cut[1], &left), 0);
    ASSERT_EQ(measured == nullptr, left == nullptr);
    if (left) NormalizeElements(left);
    ASSERT_EQ(CountElements(left), CountElements(measured));
    for (BCntElement *p = left, *q = measured; p; p = p->next, q = q->next) {
      for (auto f : {&BCntElement::x, &BCntElement::y, &BCntElement::cx, &BCntElement::cy,
                     &BCntElement::radius, &BCntElement::cumLength, &BCntElement::param,
                     &BCntElement::paramIn, &BCntElement::paramOut})
        EXPECT_EQ(bits(p->*f), bits(q->*f));
      EXPECT_EQ(p->arcDir, q->arcDir);
      EXPECT_EQ(p->linkIn, q->linkIn);
      EXPECT_EQ(p->linkOut, q->linkOut);
    }
    FreeBCntElements(&measured);
    FreeBCntElements(&left);
  }
  FreeBCntList(&c);
}

// A piece cut telling where it stands is the piece cut leaving its lengths
// and normalized so once more, bit for bit, wherever it tells so; its last
// element is the one named. A piece of an arc of radius 1e9, whose centre
// no refit fits to its ends, is not told standing.
TEST_F(CloneCutTest, PieceCutTellingItStandsIsThePieceNormalizedAgain) {
  {
    BCnt* huge = MakeContour(MakeChain(
        -50, 0, {A(50, 0, 0.3, -std::sqrt(1e18 - 2500), 1), L(0, -10), L(-50, 0)}));
    BCntElement *piece = nullptr, *standing = nullptr;
    ASSERT_EQ(CutElementsPieceLeavingLengthsStanding(huge->first, nullptr, 10, 60,
                                                     ArcPointsKnown{}, &piece, &standing),
              0);
    EXPECT_NE(piece, nullptr);
    EXPECT_EQ(standing, nullptr);
    FreeBCntElements(&piece);
    FreeBCntList(&huge);
  }
  BCnt* c = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  const double L = c->last->cumLength;
  const double cuts[][2] = {{1, 2 + kPi / 2}, {2 + kPi / 2, 1}, {0, L},      {2, 3},
                            {0.3, 0.3 + 1e-8}, {2 + 1e-7, 5 + kPi}, {4.1, L - 0.2}};
  const ArcPointsKnown none{};
  int told = 0;
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut[0]);
    SCOPED_TRACE(cut[1]);
    BCntElement *telling = nullptr, *twice = nullptr, *standing = nullptr;
    ASSERT_EQ(CutElementsPieceLeavingLengthsStanding(c->first, nullptr, cut[0], cut[1], none,
                                                     &telling, &standing),
              0);
    ASSERT_EQ(CutElementsPieceLeavingLengthsKnowing(c->first, nullptr, cut[0], cut[1], none,
                                                    &twice),
              0);
    ASSERT_EQ(telling == nullptr, twice == nullptr);
    BCntElement* last = nullptr;
    if (twice) NormalizeElementsLeavingLengthsTo(twice, &last);
    if (standing) {
      ++told;
      EXPECT_EQ(standing, LastElement(telling));
      ASSERT_EQ(CountElements(telling), CountElements(twice));
      for (const BCntElement *p = telling, *q = twice; p; p = p->next, q = q->next)
        ExpectSameElement(p, q);
    }
    FreeBCntElements(&telling);
    FreeBCntElements(&twice);
  }
  EXPECT_GT(told, 0);
  FreeBCntList(&c);
}

// A piece cut into the caller's first record is the piece cut leaving its
// lengths, bit for bit, with that record at its head in place of an
// allocated one; a failed allocation keeps no block.
TEST_F(CloneCutTest, PieceCutIntoACallersFirstRecordIsThePiece) {
  BCnt* c = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  const double L = c->last->cumLength;
  const double cuts[][2] = {{1, 2 + kPi / 2}, {0, L},       {2, 3},    {2.5, 2.5 + 1e-9},
                            {0, 2},           {2 + 1e-7, 5 + kPi}, {4.1, L - 0.2}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut[0]);
    SCOPED_TRACE(cut[1]);
    BCntElement* allocated = nullptr;
    ASSERT_EQ(CutElementsPieceLeavingLengths(c->first, nullptr, cut[0], cut[1], &allocated), 0);
    const long live = ContourLiveBlocks();
    BCntElement record{};
    BCntElement* into = nullptr;
    ASSERT_EQ(CutElementsPieceLeavingLengthsInto(c->first, nullptr, cut[0], cut[1], &record, &into), 0);
    ASSERT_EQ(allocated == nullptr, into == nullptr);
    if (!into) continue;
    EXPECT_EQ(into, &record);
    EXPECT_EQ(record.prev, nullptr);
    EXPECT_EQ(ContourLiveBlocks() - live, CountElements(allocated) - 1);
    ASSERT_EQ(CountElements(into), CountElements(allocated));
    for (BCntElement *p = into, *q = allocated; p; p = p->next, q = q->next) {
      ExpectSameElement(p, q);
      if (p->next) {
        EXPECT_EQ(p->next->prev, p);
      }
    }
    const long kept = CountElements(allocated);
    FreeBCntElements(&record.next);
    FreeBCntElements(&allocated);
    EXPECT_EQ(ContourLiveBlocks(), live - kept);
  }
  // A reversed piece cannot keep the caller's record at its head.
  BCntElement record{};
  BCntElement* into = reinterpret_cast<BCntElement*>(0x10);
  EXPECT_EQ(CutElementsPieceLeavingLengthsInto(c->first, nullptr, L, 0, &record, &into), 2);
  EXPECT_EQ(into, nullptr);
  const long live = ContourLiveBlocks();
  for (long n = 0; n < 3; ++n) {
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int r = CutElementsPieceLeavingLengthsInto(c->first, nullptr, 0, L, &record, &into);
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_EQ(r, 1) << n;
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
  }
  FreeBCntList(&c);
}

// A measured cut into the caller's record, told the last element or not,
// is the plain cut value for value; reversed it cuts nothing, and a failure
// leaves no block behind.
TEST_F(CloneCutTest, MeasuredPieceCutIntoACallersRecordIsThePiece) {
  BCnt* c = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  const double len = c->last->cumLength, ta = gEngineTol.tolAccuracy;
  const double cuts[][2] = {{0, len},     {1, len},          {2, 3},         {0, len + 1},
                            {2.5, 2.5 + 1e-9}, {len - ta / 2, len}, {4.1, len - 0.2}};
  for (const BCntElement* tail : {c->last, static_cast<BCntElement*>(nullptr)}) {
    for (const auto& cut : cuts) {
      SCOPED_TRACE(cut[0]);
      SCOPED_TRACE(cut[1]);
      BCntElement* plain = nullptr;
      ASSERT_EQ(CutElementsPiece(c->first, cut[0], cut[1], &plain), 0);
      BCntElement record{};
      BCntElement* into = nullptr;
      ASSERT_EQ(CutElementsPieceInto(c->first, tail, cut[0], cut[1], &record, &into), 0);
      ASSERT_EQ(plain == nullptr, into == nullptr);
      if (!into) continue;
      EXPECT_EQ(into, &record);
      ASSERT_EQ(CountElements(into), CountElements(plain));
      for (BCntElement *p = into, *q = plain; p; p = p->next, q = q->next) ExpectSameElement(p, q);
      FreeBCntElements(&record.next);
      FreeBCntElements(&plain);
    }
  }
  BCntElement record{};
  BCntElement* into = reinterpret_cast<BCntElement*>(0x10);
  EXPECT_EQ(CutElementsPieceInto(c->first, c->last, len, 0, &record, &into), 2);
  EXPECT_EQ(into, nullptr);
  const long live = ContourLiveBlocks();
  for (long n = 0; n < 3; ++n) {
    plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
    int r = CutElementsPieceInto(c->first, c->last, 0.5, len, &record, &into);
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_EQ(r, 1) << n;
    EXPECT_EQ(into, nullptr) << n;
    EXPECT_EQ(ContourLiveBlocks(), live) << n;
  }
  FreeBCntList(&c);
}

// A cut says it measured its piece exactly when normalizing did: a first
// element that is a line then has its chord from the start for its length
// (nothing within the accuracy), bit for bit, which a crossing takes as the
// line's length. Nothing cut is nothing measured.
TEST_F(CloneCutTest, CutIntoSaysWhetherItMeasuredThePiece) {
  BCnt* line = MakeContour(MakeChain(0, 0, {L(3, 1)}));
  BCnt* arc = MakeContour(MakeChain(2, 0, {A(0, 2, 0, 0, 1)}));
  BCnt* three = MakeContour(MakeChain(0.1, 0.3, {L(2.3, 0.7), L(2.9, 2.2), L(0.4, 3.1)}));
  const double ta = gEngineTol.tolAccuracy;
  for (BCnt* c : {line, arc, three}) {
    const double len = c->last->cumLength;
    const struct {
      double s1, s2;
      bool measured;
    } cuts[] = {{0, len, true},         {0.5, len, true},   {0.3, len - 0.4, true},
                {1 / 3.0, 2.7, true},   {0, 0.7, true},     {1, 1 + ta / 2, false},
                {len - ta / 2, len, false}};
    for (const auto& cut : cuts) {
      SCOPED_TRACE(cut.s1);
      SCOPED_TRACE(cut.s2);
      BCntElement record[2]{};
      BCntElement* into = nullptr;
      bool measured = !cut.measured;
      ASSERT_EQ(CutElementsPieceInto(c->first, c->last, cut.s1, cut.s2, &record[0], &into,
                                     &record[1], nullptr, &measured),
                0);
      EXPECT_EQ(into != nullptr, cut.measured);
      EXPECT_EQ(measured, cut.measured);
      if (measured && into) {
        EXPECT_EQ(into->cumLength, 0.0);
        const BCntElement* e = into->next;
        if (e->arcDir == 0) {
          const double chord = std::hypot(e->x - into->x, e->y - into->y);
          EXPECT_EQ(e->cumLength, chord > ta ? chord : 0.0);
        }
      }
      if (into && record[0].next != &record[1]) FreeBCntElements(&record[0].next);
    }
  }
  BCntElement record{};
  BCntElement* into = nullptr;
  bool measured = true;
  EXPECT_EQ(CutElementsPieceInto(line->first, line->last, 2, 1, &record, &into, nullptr,
                                 nullptr, &measured),
            2);
  EXPECT_FALSE(measured);
  for (BCnt* c : {line, arc, three}) FreeBCntList(&c);
}

// A chain of one element, a line or an arc, cut into two records of the
// caller's is the plain cut value for value and takes no block; a longer
// chain leaves the second record alone and its piece is copied into blocks.
TEST_F(CloneCutTest, OneElementPieceCutIntoTwoRecordsTakesNoBlock) {
  BCnt* line = MakeContour(MakeChain(0, 0, {L(3, 1)}));
  BCnt* arc = MakeContour(MakeChain(2, 0, {A(0, 2, 0, 0, 1)}));
  BCnt* two = MakeContour(MakeChain(0, 0, {L(2, 0), L(2, 2)}));
  for (BCnt* c : {line, arc, two}) {
    const double len = c->last->cumLength, ta = gEngineTol.tolAccuracy;
    const double cuts[][2] = {{0, len}, {0.5, len}, {0.3, len - 0.4}, {0, 0.7},
                              {len - ta / 2, len}, {1, 1 + 1e-9}};
    for (const auto& cut : cuts) {
      SCOPED_TRACE(cut[0]);
      SCOPED_TRACE(cut[1]);
      BCntElement* plain = nullptr;
      ASSERT_EQ(CutElementsPiece(c->first, cut[0], cut[1], &plain), 0);
      BCntElement record[2]{};
      BCntElement* into = nullptr;
      const long live = ContourLiveBlocks();
      ASSERT_EQ(CutElementsPieceInto(c->first, c->last, cut[0], cut[1], &record[0], &into,
                                     &record[1]),
                0);
      ASSERT_EQ(plain == nullptr, into == nullptr);
      if (!into) continue;
      EXPECT_EQ(into, &record[0]);
      ASSERT_EQ(CountElements(into), CountElements(plain));
      for (BCntElement *p = into, *q = plain; p; p = p->next, q = q->next) ExpectSameElement(p, q);
      if (c == two) {
        EXPECT_NE(record[0].next, &record[1]);
        FreeBCntElements(&record[0].next);
      } else {
        ASSERT_EQ(record[0].next, &record[1]);
        EXPECT_EQ(record[1].prev, &record[0]);
        EXPECT_EQ(record[1].next, nullptr);
        EXPECT_EQ(ContourLiveBlocks(), live);
      }
      FreeBCntElements(&plain);
    }
  }
  FreeBCntList(&line);
  FreeBCntList(&arc);
  FreeBCntList(&two);
}

// A cut handed a start record takes it only where it holds the same chain
// at the same lower position, and otherwise leaves it holding its own start
// (none near the chain's start, which costs nothing to find): a run of cuts
// sharing one record, over two chains, is cut by cut the plain cut.
TEST_F(CloneCutTest, CutTakesAKeptStartOnlyForItsChainAndPosition) {
  BCnt* a = MakeContour(MakeChain(0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2)}));
  BCnt* b = MakeContour(MakeChain(0, 0, {L(3, 1)}));
  struct Cut {
    BCnt* c;
    double s1, s2;
    bool leavingLengths;
  };
  const Cut run[] = {{a, 1.5, 4, false},   {a, 1.5, 3, true},   {b, 1.5, 3, false},
                     {a, 1.5, 3.5, true},  {a, 2.5, 4, false},  {a, 0, 3, true},
                     {b, 0.5, 2, false},   {b, 1.5, 2.5, true}, {a, 1.5, 5, false},
                     {a, 2.5, 2.6, false}, {a, 2.5, 3, true}};
  CutStart start{};
  for (const Cut& cut : run) {
    SCOPED_TRACE(cut.c == a ? "a" : "b");
    SCOPED_TRACE(cut.s1);
    SCOPED_TRACE(cut.s2);
    const CutStart before = start;
    BCntElement* plain = nullptr;
    BCntElement record[2]{};
    BCntElement* into = nullptr;
    if (cut.leavingLengths) {
      ASSERT_EQ(CutElementsPieceLeavingLengths(cut.c->first, nullptr, cut.s1, cut.s2, &plain), 0);
      ASSERT_EQ(CutElementsPieceLeavingLengthsInto(cut.c->first, cut.c->last, cut.s1, cut.s2,
                                                   &record[0], &into, false, &start),
                0);
    } else {
      ASSERT_EQ(CutElementsPiece(cut.c->first, cut.s1, cut.s2, &plain), 0);
      ASSERT_EQ(CutElementsPieceInto(cut.c->first, cut.c->last, cut.s1, cut.s2, &record[0],
                                     &into, &record[1], &start),
                0);
    }
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(CountElements(into), CountElements(plain));
    for (BCntElement *p = into, *q = plain; p; p = p->next, q = q->next) ExpectSameElement(p, q);
    if (cut.s1 > 0) {
      EXPECT_EQ(start.chain, cut.c->first);
      EXPECT_EQ(start.at, cut.s1);
    } else {
      EXPECT_EQ(start.chain, before.chain);
    }
    if (record[0].next != &record[1]) FreeBCntElements(&record[0].next);
    FreeBCntElements(&plain);
  }
  // A record for this chain and position is taken as it is.
  for (bool leavingLengths : {false, true}) {
    start.chain = a->first;
    start.at = 1.25;
    start.end.x = 7;
    start.end.y = 9;
    BCntElement record{};
    BCntElement* into = nullptr;
    ASSERT_EQ(leavingLengths ? CutElementsPieceLeavingLengthsInto(a->first, a->last, 1.25, 3,
                                                                  &record, &into, false, &start)
                             : CutElementsPieceInto(a->first, a->last, 1.25, 3, &record, &into,
                                                    nullptr, &start),
              0);
    ASSERT_EQ(into, &record);
    EXPECT_EQ(record.x, 7);
    EXPECT_EQ(record.y, 9);
    FreeBCntElements(&record.next);
  }
  FreeBCntList(&a);
  FreeBCntList(&b);
}

// Told the chain's last element, a cut up to its length or short of it
// spares the search for the end and cuts what it cuts without: beyond the
// length the upper position is still cut back to it, so a piece within
// tolAccuracy of the end stays empty; a middle element is no last one.
TEST_F(CloneCutTest, PieceCutKnowingTheLastElementIsThePiece) {
  BCnt* c = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  const double L = c->last->cumLength, ta = gEngineTol.tolAccuracy;
  const double cuts[][2] = {{0, L},          {1, L},      {0, L - 1e-9}, {2, 3},
                            {L - ta / 2, L + 1}, {1, L + 1e-9}, {L - 3 * ta, L + 2 * ta}};
  for (const BCntElement* tail : {c->last, c->first->next}) {
    for (const auto& cut : cuts) {
      SCOPED_TRACE(cut[0]);
      SCOPED_TRACE(cut[1]);
      BCntElement* plain = nullptr;
      ASSERT_EQ(CutElementsPieceLeavingLengths(c->first, nullptr, cut[0], cut[1], &plain), 0);
      BCntElement record{};
      BCntElement* into = nullptr;
      ASSERT_EQ(CutElementsPieceLeavingLengthsInto(c->first, tail, cut[0], cut[1], &record, &into),
                0);
      ASSERT_EQ(plain == nullptr, into == nullptr);
      if (!into) continue;
      ASSERT_EQ(CountElements(into), CountElements(plain));
      for (BCntElement *p = into, *q = plain; p; p = p->next, q = q->next) ExpectSameElement(p, q);
      FreeBCntElements(&record.next);
      FreeBCntElements(&plain);
    }
  }
  FreeBCntList(&c);
}

// Where the test says a cut gives the chain's own geometry, the cut's
// points, arcs (past its first element) and lengths are the chain's, bit
// for bit; everywhere else it says no.
TEST_F(CloneCutTest, WholeCutGivesTheChainsOwnGeometry) {
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  const double ta = gEngineTol.tolAccuracy;
  BCnt* c = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  BCnt* open = MakeContour(MakeChain(0, 0, {L(3, 0), A(5, 2, 3, 2, 1)}));
  const double len = c->last->cumLength, lenOpen = open->last->cumLength;
  struct Case {
    const BCnt* contour;
    double s1, s2;
    bool whole;
  } cases[] = {
      {c, 0, len, true},          {c, -1, len + 1, true},         {open, 0, lenOpen, true},
      {open, 0, lenOpen + 5, true}, {c, 1e-9, len, false},        {c, 0, len - 1e-9, false},
      {c, len, 0, false},         {open, ta / 2, lenOpen, false}, {open, 0, lenOpen - 2 * ta, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s1);
    SCOPED_TRACE(k.s2);
    const BCntElement* chain = k.contour->first;
    ASSERT_EQ(CutGivesWholeChain(chain, k.contour->last, k.s1, k.s2), k.whole);
    if (!k.whole) continue;
    BCntElement* cut = nullptr;
    ASSERT_EQ(CutElementsPiece(chain, k.s1, k.s2, &cut), 0);
    ASSERT_EQ(CountElements(cut), CountElements(chain));
    for (const BCntElement *p = chain, *q = cut; p; p = p->next, q = q->next) {
      EXPECT_EQ(bits(p->x), bits(q->x));
      EXPECT_EQ(bits(p->y), bits(q->y));
      EXPECT_EQ(bits(p->cumLength), bits(q->cumLength));
      if (p == chain) continue;
      EXPECT_EQ(p->arcDir, q->arcDir);
      EXPECT_EQ(bits(p->cx), bits(q->cx));
      EXPECT_EQ(bits(p->cy), bits(q->cy));
      EXPECT_EQ(bits(p->radius), bits(q->radius));
    }
    FreeBCntElements(&cut);
  }
  // Not the last element; a first element marked as an arc; stale lengths;
  // a chain that normalizing would change.
  EXPECT_FALSE(CutGivesWholeChain(c->first, c->first->next, 0, len));
  c->first->arcDir = 1;
  EXPECT_FALSE(CutGivesWholeChain(c->first, c->last, 0, len));
  c->first->arcDir = 0;
  c->first->cumLength = 1e-3;
  EXPECT_FALSE(CutGivesWholeChain(c->first, c->last, 0, len));
  c->first->cumLength = 0;
  EXPECT_TRUE(CutGivesWholeChain(c->first, c->last, 0, len));
  BCnt* tight = MakeContour(MakeChain(0, 0, {L(2, 0), L(2, 2), L(0, 2)}));
  tight->first->next->next->x = 2 + ta / 4;  // within the accuracy of the point before
  tight->first->next->next->y = 0;
  EXPECT_FALSE(CutGivesWholeChain(tight->first, tight->last, 0, tight->last->cumLength));
  FreeBCntList(&tight);
  FreeBCntList(&open);
  FreeBCntList(&c);
}

// Told that the chain stands normalized, a cut into the caller's record
// gives every value it gives untold: the whole of an open chain skips the
// normalizing, a closed one or a part does not.
TEST_F(CloneCutTest, PieceCutOfAStandingChainIsThePiece) {
  const double ta = gEngineTol.tolAccuracy;
  BCnt* closed = MakeContour(MakeChain(
      0, 0, {L(2, 0), A(2, 2, 2, 1, 1), L(0, 2), A(0, 0, 0, 1, 1)}));
  BCnt* open = MakeContour(MakeChain(0, 0, {L(3, 0), A(5, 2, 3, 2, 1), L(5, 4)}));
  // A closed chain whose second point lies within the accuracy of the first
  // on either axis, though not in distance: the cut's first element takes
  // the second's words, and the ends' codes no longer stand.
  BCnt* tight = MakeContour(MakeChain(0, 0, {L(0.8 * ta, 0.8 * ta), L(2, 0), L(0, 0)}));
  tight->first->codeIn = tight->last->codeIn = 3;
  tight->first->codeOut = tight->last->codeOut = 1;
  for (BCnt* c : {closed, open, tight}) {
    ASSERT_TRUE(NormalizedAsItStands(c->first));
    const double len = c->last->cumLength, near = c->first->next->cumLength - 0.6 * ta;
    for (const auto& cut :
         {std::pair{0.0, len}, {0.0, len + 1}, {1.0, len}, {0.0, len - 1}, {near, len}}) {
      SCOPED_TRACE(cut.first);
      SCOPED_TRACE(cut.second);
      BCntElement told{}, untold{};
      BCntElement* a = nullptr;
      BCntElement* b = nullptr;
      ASSERT_EQ(CutElementsPieceLeavingLengthsInto(c->first, c->last, cut.first, cut.second,
                                                   &told, &a, true),
                0);
      ASSERT_EQ(CutElementsPieceLeavingLengthsInto(c->first, c->last, cut.first, cut.second,
                                                   &untold, &b, false),
                0);
      ASSERT_EQ(CountElements(a), CountElements(b));
      for (const BCntElement *p = a, *q = b; p; p = p->next, q = q->next) {
        ExpectSameElement(p, q);
        if (p != a) {
          EXPECT_EQ(p->prev == a, q->prev == b);
        }
      }
      FreeBCntElements(&told.next);
      FreeBCntElements(&untold.next);
    }
  }
  FreeBCntList(&tight);
  FreeBCntList(&open);
  FreeBCntList(&closed);
}

// A piece that ends within tolAccuracy of the chain's end ends on the
// chain's last point, as PointAtLength gives it; one ending further back
// ends on the point at its position.
TEST_F(CloneCutTest, PieceEndingNearTheChainsEndEndsOnItsLastPoint) {
  const double ta = gEngineTol.tolAccuracy;
  BCnt* c = MakeContour(MakeChain(0, 0, {L(3, 0), A(5, 2, 3, 2, 1)}));
  const double len = c->last->cumLength;
  for (double end : {len, len + 1, len - ta / 2, len - 0.99 * ta, len - 2 * ta, len - 0.5}) {
    SCOPED_TRACE(end);
    BCntElement* piece = nullptr;
    ASSERT_EQ(CutElementsPiece(c->first, 1, end, &piece), 0);
    ASSERT_NE(piece, nullptr);
    const BCntElement* last = LastElement(piece);
    double x, y;
    PointAtLength(c->first, std::fmin(end, len), &x, &y, nullptr);
    EXPECT_EQ(last->x, x);
    EXPECT_EQ(last->y, y);
    EXPECT_EQ(last->x == c->last->x && last->y == c->last->y, end > len - ta);
    FreeBCntElements(&piece);
  }
  FreeBCntList(&c);
}

TEST_F(CloneCutTest, ClosedPieceRunsOverTheStart) {
  BCnt* sq = MakeRect(0, 0, 2, 2);
  BCntElement* p = nullptr;
  ASSERT_EQ(CutClosedBCntPiece(sq, 7, 1, &p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, 1);
  EXPECT_EQ(LastElement(p)->x, 1);
  EXPECT_EQ(LastElement(p)->y, 0);
  EXPECT_DOUBLE_EQ(LastElement(p)->cumLength, 2);
  FreeBCntElements(&p);
  ASSERT_EQ(CutClosedPiece(sq->first, 1, 7, &p), 0);
  EXPECT_EQ(p->x, 1);
  EXPECT_EQ(LastElement(p)->y, 1);
  FreeBCntElements(&p);
  EXPECT_EQ(CutClosedPiece(sq->first, 0, 8, &p), 0);
  EXPECT_EQ(p, nullptr);
  BCntElement* open = MakePolyline({{0, 0}, {1, 0}, {1, 1}});
  EXPECT_EQ(CutClosedPiece(open, 0.5, 1.5, &p), 0);
  EXPECT_EQ(p, nullptr);
  FreeBCntElements(&open);
  FreeBCntList(&sq);
}

}  // namespace
