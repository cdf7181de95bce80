// Chord notes: what the normalizing walk notes of a chain, and the turn of
// a chain that reads them only where both points of a chord are still the
// noted ones.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chord_notes.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "measure_walk.h"
#include "test_util.h"
#include "clone_internal.h"

namespace {

using ChordNotesTest = EngineTest;

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// A closed chain of lines and arcs, a point within the accuracy of the one
// before it (which the walk drops) among them.
BCnt* NotchedContour() {
  return MakeContour(MakeChain(0, 0, {L(20, 0), L(20, 1e-9), A(20, 10, 20, 5, 1), L(12, 10),
                                      L(10, 3), L(8, 10), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}));
}

// The notes of `c` as UpdateBCntNotingChords leaves them, in room for
// `room` notes.
std::vector<ChordNote> NotesOf(BCnt* c, size_t room) {
  std::vector<ChordNote> notes(room);
  ChordNoteRoom r{notes.data(), notes.data() + room};
  bool stands;
  EXPECT_EQ(UpdateBCntNotingChords(c, &stands, &r), 0);
  notes.resize(static_cast<size_t>(r.at - notes.data()));
  return notes;
}

// Every point the walk keeps is noted in chain order with the chord it was
// measured over, bit for bit, and the update is the plain update's.
TEST_F(ChordNotesTest, TheWalkNotesEachKeptPointAndItsChord) {
  BCnt* c = NotchedContour();
  BCnt* plain = NotchedContour();
  const std::vector<ChordNote> notes = NotesOf(c, 64);
  ASSERT_EQ(UpdateBCnt(plain), 0);
  ExpectSameContour(c, plain);
  size_t at = 0;
  for (const BCntElement* e = c->first; e; e = e->next, ++at) {
    SCOPED_TRACE(at);
    ASSERT_LT(at, notes.size());
    EXPECT_EQ(Bits(notes[at].x), Bits(e->x));
    EXPECT_EQ(Bits(notes[at].y), Bits(e->y));
    EXPECT_EQ(Bits(notes[at].chord), Bits(e->prev ? ChordOf(e->prev, e) : 0.0));
  }
  EXPECT_EQ(at, notes.size());
  FreeBCnt(c);
  FreeBCnt(plain);
}

// The walk notes no more than its room holds: the first points, and nothing
// written past the room's end.
TEST_F(ChordNotesTest, TheWalkKeepsWithinItsRoom) {
  BCnt* c = NotchedContour();
  const ChordNote untouched{-1, -1, -1};
  std::vector<ChordNote> block(16, untouched);
  ChordNoteRoom room{block.data(), block.data() + 3};
  bool stands;
  ASSERT_EQ(UpdateBCntNotingChords(c, &stands, &room), 0);
  EXPECT_EQ(room.at, block.data() + 3);
  EXPECT_EQ(Bits(block[2].x), Bits(c->first->next->next->x));
  for (size_t i = 3; i < block.size(); ++i) EXPECT_EQ(Bits(block[i].chord), Bits(untouched.chord));
  FreeBCnt(c);
}

// The turn reads a noted chord where both of its points stand where they
// were noted, and takes the root anew wherever one moved or the notes are
// those of another chain: the turned chain is always the one the plain turn
// gives, bit for bit.
TEST_F(ChordNotesTest, TheTurnReadsChordsOnlyBetweenNotedPoints) {
  struct Case {
    const char* name;
    // Changes the noted chain or its notes before the turn.
    void (*change)(BCnt* c, std::vector<ChordNote>* notes);
  };
  const std::vector<Case> cases = {
      {"as noted", [](BCnt*, std::vector<ChordNote>*) {}},
      {"a point moved",
       [](BCnt* c, std::vector<ChordNote>*) { c->first->next->next->next->x += 1e-3; }},
      {"the end moved", [](BCnt* c, std::vector<ChordNote>*) { c->last->prev->y += 1e-3; }},
      {"a point more noted",
       [](BCnt*, std::vector<ChordNote>* n) { n->insert(n->begin() + 2, (*n)[2]); }},
      {"a point fewer noted", [](BCnt*, std::vector<ChordNote>* n) { n->erase(n->begin() + 3); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BCnt* c = NotchedContour();
    std::vector<ChordNote> notes = NotesOf(c, 64);
    k.change(c, &notes);
    BCnt* plain = nullptr;
    ASSERT_EQ(CloneMeasuredBCnt(c, &plain), 0);
    BCntElement* last = c->last;
    const double L = ReverseAndMeasureNotedElements(&c->first, last, notes);
    const double Lplain = ReverseAndMeasureElements(&plain->first, plain->last);
    EXPECT_EQ(Bits(L), Bits(Lplain));
    for (const BCntElement *p = c->first, *q = plain->first; p || q; p = p->next, q = q->next) {
      ASSERT_TRUE(p && q);
      EXPECT_EQ(Bits(p->cumLength), Bits(q->cumLength));
    }
    FreeBCnt(c);
    FreeBCnt(plain);
  }
}

// A noted chord is read for the element whose two points it was noted
// between, turned round: a chord marked in the notes shows up in that
// element's length and no other's.
TEST_F(ChordNotesTest, TheTurnReadsEachChordAtItsPlace) {
  BCnt* c = MakeContour(MakePolyline({{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}}));
  std::vector<ChordNote> notes = NotesOf(c, 8);
  ASSERT_EQ(notes.size(), 5u);
  notes[2].chord = 100;  // from (4, 0) to (4, 3), of length 3
  ReverseAndMeasureNotedElements(&c->first, c->last, notes);
  // Turned: (0,0) (0,3) (4,3) (4,0) (0,0); the segment to (4, 0) reads 100.
  std::vector<double> lengths;
  for (const BCntElement* e = c->first->next; e; e = e->next)
    lengths.push_back(e->cumLength - e->prev->cumLength);
  EXPECT_EQ(lengths, (std::vector<double>{3, 4, 100, 4}));
  FreeBCnt(c);
}

}  // namespace
