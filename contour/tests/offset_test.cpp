// Offsets of contours: pieces, caps, corner joins, modes, layers, and the
// properties every inward offset must have.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/clone.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "contour/offset.h"
#include "contour/stretches.h"
#include "measure_walk.h"
#include "offset_stages.h"
#include "test_util.h"
#include "platform/fault_injection.h"
#include "chain_edit_internal.h"
#include "records_internal.h"
#include "tolerances_internal.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A whole segment's span made by the assembly's steps, its end a copy of
// the piece's end record, so that the piece stays whole for the cut it is
// compared with: the end record linked after `firstRecord`, which holds the
// start's point alone. -1 where the span does not hold, 1 out of memory.
int WholeSegmentSpanEndInto(const BCnt* piece, double a, double b, BCntElement* firstRecord,
                            BCntElement** out) {
  *out = nullptr;
  if (!WholeSegmentSpanHolds(piece, a, b)) return -1;
  WholeSegmentSpanPoint(piece, firstRecord);
  BCntElement* cur = firstRecord;
  if (AppendElementCopy(&cur, piece->last)) return 1;
  cur->cumLength = 0;
  *out = firstRecord;
  return 0;
}

// The same with the first record's other words.
int WholeSegmentSpanInto(const BCnt* piece, double a, double b, BCntElement* firstRecord,
                         BCntElement** out) {
  const int r = WholeSegmentSpanEndInto(piece, a, b, firstRecord, out);
  if (r == 0) WholeSegmentSpanStart(piece, a, firstRecord);
  return r;
}

std::vector<Pt> Points(const BCnt* c) {
  std::vector<Pt> v;
  for (const BCntElement* e = c->first; e; e = e->next) v.push_back({e->x, e->y});
  return v;
}

void ExpectPoints(const BCnt* c, const std::vector<Pt>& want, double tol = 1e-5) {
  std::vector<Pt> got = Points(c);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

double Area(const BCnt* c) {
  double a, cx, cy, ix, iy;
  ContourAreaCentroid(c, &a, &cx, &cy, &iy, &ix);
  return a;
}

double Length(const BCnt* c) { return c->last->cumLength; }

BCnt* Last(BCnt* list) {
  while (list && list->next) list = list->next;
  return list;
}

class OffsetTest : public EngineTest {
 protected:
  void TearDown() override {
    FreeBCntList(&source_);
    FreeBCntList(&result_);
    EngineTest::TearDown();
    EXPECT_EQ(ContourLiveBlocks(), liveAtStart_);
  }

  // Sets the piece stage up as a run would for one layer.
  void PieceStage(double distance, int cornerFlags, double angleMin, double angleMax,
                  int layerMode = 0) {
    gOffsetII = OffsetIIState{};
    gOffsetII.layerDistance = distance;
    gOffsetII.stepLength = distance;
    gOffsetII.cornerFlags = cornerFlags;
    gOffsetII.cornerAngleMin = angleMin;
    gOffsetII.cornerAngleMax = angleMax;
    gOffsetII.accuracy = 1e-6;
    gOffsetII.layerMode = layerMode;
    SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  }

  // The sources of the clean-up tests: an outline (empty: a notched one
  // with arcs) and the offset distance.
  struct CleanUpCase {
    std::vector<Pt> outline;
    double distance;
  };
  void CleanUpSource(const CleanUpCase& c) {
    source_ = MakeContour(
        c.outline.empty()
            ? MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3), L(8, 10),
                               L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)})
            : MakePolyline(c.outline));
  }
  // The raw pieces of the source, each updated and then handed to `touch`,
  // cleaned up.
  template <class Touch>
  BCnt* CleanedPieces(double distance, Touch touch) {
    PieceStage(distance, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    BCnt* list = nullptr;
    EXPECT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
    for (BCnt* p = list; p; p = p->next) {
      p->tag = 0;
      EXPECT_EQ(UpdateBCnt(p), 0);
      touch(p);
    }
    EXPECT_EQ(OffsetIICleanup(&list), 0);
    return list;
  }

  int Run(int mode, double distance, double step, int extra, double amin, double amax,
          int flags = 0, int keepReversed = 0) {
    return OffsetContoursAlt(keepReversed, 1e-6, mode, flags, extra, distance, step, amin, amax,
                             &source_, &result_);
  }

  BCnt* source_ = nullptr;
  BCnt* result_ = nullptr;
};

// Each segment's piece is the segment's offset in records of its own: its
// two points carry the source elements' ids, kinds, heights and lengths,
// side code 1 and links to the source, and nothing else, even in blocks
// just freed full of other values (the records are filled, not cleared).
// A line's end has no arc words; the clean-up takes a standing piece's
// outgoing codes as they are made, clear.
TEST_F(OffsetTest, SegmentPiecesCarryTheirSourceWords) {
  source_ = MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(0, 10), L(0, 0)}));
  std::vector<void*> used;
  for (int i = 0; i < 16; ++i)
    for (std::size_t size : {sizeof(BCntElement), sizeof(BCnt)}) {
      void* b = ContourCalloc(size);
      ASSERT_NE(b, nullptr);
      std::memset(b, 0xA5, size);
      used.push_back(b);
    }
  for (void* b : used) ContourFree(b);
  int id = 100;
  for (BCntElement* e = source_->first; e; e = e->next) {
    e->id = ++id;
    e->z = 0.25 * id;
    e->kind = id % 7;
  }
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.cycleFlags = 1;
  BCnt* list = nullptr;
  ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
  auto sourceOf = [&](int elementId) -> const BCntElement* {
    for (const BCntElement* e = source_->first; e; e = e->next)
      if (e->id == elementId) return e;
    return nullptr;
  };
  int segments = 0, arcs = 0, withEnd = 0;
  for (const BCnt* p = list; p; p = p->next) {
    EXPECT_EQ(p->owner, source_);
    EXPECT_EQ(p->closed, 0);
    EXPECT_EQ(p->source, nullptr);
    EXPECT_EQ(p->sourceLink1, nullptr);
    EXPECT_EQ(p->sourceLink2, nullptr);
    EXPECT_EQ(p->value1, 0);
    EXPECT_EQ(p->value2, 0);
    EXPECT_EQ(p->xmin, 0);
    EXPECT_EQ(p->ymax, 0);
    EXPECT_EQ(p->id & ~3, 0);
    const BCntElement* f = p->first;
    ASSERT_NE(f, nullptr);
    if (f->codeIn != 1) {  // a corner's join
      EXPECT_EQ(p->last, nullptr);
      continue;
    }
    ++segments;
    ASSERT_NE(f->next, nullptr);
    EXPECT_EQ(f->next->next, nullptr);
    // A segment's piece that stands carries its end, where its update
    // takes it from.
    if (p->last) {
      EXPECT_EQ(p->last, f->next);
      ++withEnd;
    }
    EXPECT_EQ(f->prev, nullptr);
    EXPECT_EQ(f->next->prev, f);
    EXPECT_EQ(f->arcDir, 0);
    EXPECT_EQ(f->cx, 0);
    EXPECT_EQ(f->radius, 0);
    for (const BCntElement* e = f; e; e = e->next) {
      const BCntElement* src = sourceOf(e->id);
      ASSERT_NE(src, nullptr) << e->id;
      EXPECT_EQ(e->kind, src->kind);
      EXPECT_EQ(e->z, src->z);
      EXPECT_EQ(e->paramIn, src->cumLength);
      EXPECT_EQ(e->paramOut, src->cumLength);
      EXPECT_EQ(e->param, 0);
      EXPECT_EQ(e->codeIn, 1);
      EXPECT_EQ(e->codeOut, 0);
      EXPECT_EQ(e->pointFlag, 0);
      EXPECT_EQ(e->pointLink, 0);
      EXPECT_EQ(e->linkIn, source_);
      EXPECT_EQ(e->linkOut, source_);
      EXPECT_EQ(e->segLink1, nullptr);
      EXPECT_EQ(e->segLink2, nullptr);
    }
    const BCntElement* end = f->next;
    if (end->arcDir == 0) {
      EXPECT_EQ(end->cx, 0);
      EXPECT_EQ(end->cy, 0);
      EXPECT_EQ(end->radius, 0);
    } else {
      ++arcs;
      EXPECT_NEAR(end->cx, 20, 1e-9);
      EXPECT_NEAR(end->cy, 5, 1e-9);
      EXPECT_NEAR(end->radius, 6, 1e-9);  // the arc of radius 5 on the outer side
    }
  }
  EXPECT_EQ(segments, 4);
  EXPECT_GT(withEnd, 0);
  EXPECT_EQ(arcs, 1);
  FreeBCntList(&list);
  gOffsetII = OffsetIIState{};
}

// The open line (0,0)-(10,0) offset by 1: square caps, or half circles.
TEST_F(OffsetTest, OpenLineCapsSquareOrRound) {
  for (int flags : {0, 2}) {
    SCOPED_TRACE(flags);
    source_ = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
    PieceStage(1.0, flags, 0.0, 0.0);
    gOffsetII.cycleFlags = 0;
    BCnt* first = nullptr;
    BCnt* second = nullptr;
    ASSERT_EQ(OffsetIIContour(source_, &first, &second), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(CountContours(first), 1);
    if (flags == 0) {
      ExpectPoints(first, {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {10, -1}, {11, -1}, {11, 1},
                           {10, 1}});
    } else {
      ExpectPoints(first, {{0, 1}, {0, -1}, {10, -1}, {10, 1}});
      const BCntElement* head = first->first->next;
      EXPECT_EQ(head->arcDir, 1);
      EXPECT_NEAR(head->cx, 0, 1e-9);
      EXPECT_NEAR(head->radius, 1, 1e-9);
      const BCntElement* tail = first->last;
      EXPECT_EQ(tail->arcDir, 1);
      EXPECT_NEAR(tail->cx, 10, 1e-9);
      EXPECT_NEAR(Length(first), 10 + 2 * kPi, 1e-6);
    }
    FreeBCntList(&first);
    FreeBCntList(&source_);
  }
}

// The corner at (10, 0) of (0,0) -> (10,0) -> (10,10) offset by 1.
TEST_F(OffsetTest, CornerJoinShapes) {
  struct Case {
    const char* name;
    double amin, amax;
    std::vector<Pt> corner;  // points between (10,-1) and (11,0)
  } cases[] = {
      {"round", 2.0, 3.0, {}},
      {"sharp", 0.0, 1.0, {{11, -1}}},
      {"chamfer", 0.0, kPi, {{10.41421, -1}, {11, -0.41421}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCntElement* chain = MakePolyline({{0, 0}, {10, 0}, {10, 10}});
    PieceStage(1.0, 0, c.amin, c.amax);
    OffsetIIElement(chain, chain->next, nullptr, 1, nullptr, nullptr);
    OffsetIICornerAdvance();  // Q from the first segment, P from the second
    OffsetIIElement(chain->next, chain->next->next, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(OffsetIICornerClass(chain->next), 1);
    BCntElement* join = nullptr;
    ASSERT_EQ(OffsetIICornerJoin(chain->next, &join), 0);
    BCnt* j = MakeContour(join);
    std::vector<Pt> want{{10, -1}};
    for (Pt p : c.corner) want.push_back(p);
    want.push_back({11, 0});
    ExpectPoints(j, want);
    if (c.corner.empty()) {
      EXPECT_EQ(j->last->arcDir, 1);
      EXPECT_NEAR(j->last->cx, 10, 1e-9);
      EXPECT_NEAR(j->last->cy, 0, 1e-9);
      EXPECT_NEAR(j->last->radius, 1, 1e-9);
    }
    FreeBCnt(j);
    FreeBCntElements(&chain);
  }
}

// A line into a counter-clockwise arc about the origin: the corner at
// (10, 0) extended until the offsets meet, within the reach or cut.
TEST_F(OffsetTest, ExtendedCornersAtArcs) {
  BCntElement* chain = MakeChain(0, 0, {L(10, 0), A(0, 10, 0, 0, 1)});
  struct Case {
    const char* name;
    int flags;
    double reachFactor;
  } cases[] = {{"within reach", 5, 1.0}, {"cut at the reach", 5, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceStage(1.0, c.flags, 0.0, c.reachFactor);
    OffsetIIElement(chain, chain->next, nullptr, 1, nullptr, nullptr);
    OffsetIICornerAdvance();
    OffsetIIElement(chain->next, chain->next->next, chain->next->next, 1, nullptr, nullptr);
    BCntElement* join = nullptr;
    ASSERT_EQ(OffsetIIArcCorner(chain, chain->next, chain->next->next, 1.0, 0.0, c.reachFactor,
                                1e-6, 0, c.flags, &join),
              0);
    BCnt* j = MakeContour(join);
    std::vector<Pt> p = Points(j);
    ASSERT_GE(p.size(), 3u);
    EXPECT_NEAR(p.front().x, 10, 1e-9);
    EXPECT_NEAR(p.front().y, -1, 1e-9);
    EXPECT_NEAR(p.back().x, 11, 1e-9);
    EXPECT_NEAR(p.back().y, 0, 1e-9);
    EXPECT_EQ(j->last->arcDir, 1);
    EXPECT_NEAR(j->last->radius, 11, 1e-9);
    if (c.reachFactor == 1.0) {
      // the offsets meet at (sqrt(120), -1), within the reach of 2
      ASSERT_EQ(p.size(), 3u);
      EXPECT_NEAR(p[1].x, std::sqrt(120.0), 1e-6);
      EXPECT_NEAR(p[1].y, -1, 1e-9);
    } else {
      // a chord whose middle lies at the reach 1.2
      ASSERT_EQ(p.size(), 4u);
      EXPECT_NEAR(std::hypot(0.5 * (p[1].x + p[2].x) - 10, 0.5 * (p[1].y + p[2].y)), 1.2, 1e-4);
    }
    FreeBCnt(j);
  }
  // two straight segments: the plain join
  BCntElement* lines = MakePolyline({{0, 0}, {10, 0}, {10, 10}});
  PieceStage(1.0, 5, 0.0, 1.0);
  OffsetIIElement(lines, lines->next, nullptr, 1, nullptr, nullptr);
  OffsetIICornerAdvance();
  OffsetIIElement(lines->next, lines->next->next, nullptr, 1, nullptr, nullptr);
  BCntElement* join = nullptr;
  ASSERT_EQ(OffsetIIArcCorner(lines, lines->next, lines->next->next, 1.0, 0.0, 1.0, 1e-6, 0, 5,
                              &join), 0);
  BCnt* j = MakeContour(join);
  ExpectPoints(j, {{10, -1}, {11, -1}, {11, 0}});
  FreeBCnt(j);
  FreeBCntElements(&lines);
  FreeBCntElements(&chain);
}

TEST_F(OffsetTest, SegmentAndArcOffsets) {
  PieceStage(1.0, 0, 0, 0);
  // per-vertex distances 1 and 2 turn the offset line
  gOffsetII.distanceMode = 1;
  BCntElement* line = MakePolyline({{0, 0}, {10, 0}});
  line->param = 1;
  line->next->param = 2;
  BCntElement* piece = nullptr;
  ASSERT_EQ(OffsetIIElement(line, line->next, nullptr, 0, nullptr, &piece), 0);
  EXPECT_NEAR(gOffsetIICorner.startTanX, 0.99504, 1e-5);
  EXPECT_NEAR(gOffsetIICorner.startTanY, -0.09950, 1e-5);
  ASSERT_NE(piece, nullptr);
  EXPECT_NEAR(piece->x, -0.09950, 1e-5);
  EXPECT_NEAR(piece->y, -0.99504, 1e-5);
  EXPECT_NEAR(piece->next->x, 9.80099, 1e-5);
  EXPECT_NEAR(piece->next->y, -1.99007, 1e-5);
  FreeBCntElements(&piece);
  FreeBCntElements(&line);
  gOffsetII.distanceMode = 0;

  struct Case {
    int dir;
    double ex, ey, radius, endX, endY, tanX, tanY;
  } cases[] = {{1, 0, 5, 6, 0, 6, -1, 0}, {-1, 0, -5, 4, 0, -4, -1, 0}};
  for (const Case& c : cases) {
    BCntElement* arc = MakeChain(5, 0, {A(c.ex, c.ey, 0, 0, c.dir)});
    ASSERT_EQ(OffsetIIElement(arc, arc->next, arc->next, 0, nullptr, &piece), 0);
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->x, c.dir > 0 ? 6 : 4, 1e-9);
    EXPECT_NEAR(piece->next->radius, c.radius, 1e-9);
    EXPECT_NEAR(piece->next->x, c.endX, 1e-9);
    EXPECT_NEAR(piece->next->y, c.endY, 1e-9);
    EXPECT_NEAR(gOffsetIICorner.endTanX, c.tanX, 1e-9);
    EXPECT_NEAR(gOffsetIICorner.endTanY, c.tanY, 1e-9);
    FreeBCntElements(&piece);
    FreeBCntElements(&arc);
  }
  // an arc whose offset radius vanishes gives no piece
  BCntElement* small = MakeChain(1, 0, {A(0, 1, 0, 0, -1)});
  ASSERT_EQ(OffsetIIElement(small, small->next, small->next, 0, nullptr, &piece), 0);
  EXPECT_EQ(piece, nullptr);
  FreeBCntElements(&small);
}

TEST_F(OffsetTest, CornerClasses) {
  struct Case {
    std::vector<Pt> pts;
    int cls;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}}, 1},   // left turn: a gap on the offset side
      {{{0, 0}, {10, 0}, {10, -10}}, 0},  // right turn: the offsets overlap
      {{{0, 0}, {10, 0}, {5, 0}}, 2},     // the source turns back
  };
  for (const Case& c : cases) {
    BCntElement* chain = MakePolyline(c.pts);
    PieceStage(1.0, 0, 0, 0);
    OffsetIIElement(chain, chain->next, nullptr, 1, nullptr, nullptr);
    OffsetIICornerAdvance();
    OffsetIIElement(chain->next, chain->next->next, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(OffsetIICornerClass(chain->next), c.cls);
    FreeBCntElements(&chain);
  }
}

// A counter-clockwise square on its own side: every junction meets.
TEST_F(OffsetTest, PiecesOfAClosedSquare) {
  source_ = MakeRect(0, 0, 10, 10, true);
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.cycleFlags = 1;
  BCnt* list = nullptr;
  ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
  ASSERT_EQ(CountContours(list), 8);
  int i = 0;
  for (BCnt* p = list; p; p = p->next, ++i) {
    EXPECT_EQ(p->id, 0) << i;
    EXPECT_EQ(p->first->codeIn, i % 2 ? 2 : 1) << i;
  }
  // the last join sits at the first corner
  BCntElement* l = LastElement(Last(list)->first);
  EXPECT_NEAR(l->x, 0, 1e-9);
  EXPECT_NEAR(l->y, -1, 1e-9);
  FreeBCntList(&list);
  // clockwise: four overlapping pieces, all junctions pending
  FreeBCntList(&source_);
  source_ = MakeRect(0, 0, 10, 10, false);
  ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
  ASSERT_EQ(CountContours(list), 4);
  for (BCnt* p = list; p; p = p->next) EXPECT_EQ(p->id, 3);
  FreeBCntList(&list);
}

// A line's offset reads the chord the clean-up noted of the contour its
// source copies (the source's tag names it) only where both points of the
// line are the noted ones: the pieces are those built without notes, bit for
// bit, whatever moved since the notes were taken. Where the points hold, the
// chord read is the one noted for that line and no other.
TEST_F(OffsetTest, PiecesReadNotedChordsOnlyBetweenNotedPoints) {
  struct Case {
    const char* name;
    void (*change)(BCnt* source, std::vector<ChordNote>* notes);
    bool same;  // the pieces are those built without notes
  };
  const std::vector<Case> cases = {
      {"as noted", [](BCnt*, std::vector<ChordNote>*) {}, true},
      {"a point moved", [](BCnt* s, std::vector<ChordNote>*) { s->first->next->next->x += 1e-3; },
       true},
      {"the start moved", [](BCnt* s, std::vector<ChordNote>*) { s->first->y -= 1e-3; }, true},
      {"a point more noted",
       [](BCnt*, std::vector<ChordNote>* n) { n->insert(n->begin() + 2, (*n)[2]); }, true},
      {"a chord marked", [](BCnt*, std::vector<ChordNote>* n) { (*n)[3].chord = 100; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    source_ = MakeContour(MakeChain(
        0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3), L(8, 10), L(3, 10), L(0, 0)}));
    PieceStage(1.0, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    // The contour the source copies, as a run knows it: by its address.
    BCnt copied{};
    source_->tag = reinterpret_cast<std::intptr_t>(&copied);
    std::vector<ChordNote> notes(32);
    ChordNoteRoom room{notes.data(), notes.data() + notes.size()};
    bool stands;
    ASSERT_EQ(UpdateBCntNotingChords(source_, &stands, &room), 0);
    notes.resize(static_cast<size_t>(room.at - notes.data()));
    k.change(source_, &notes);
    ChordNoteRoom kept = gOffsetII.chordNotes.Start(&copied, notes.size());
    std::copy(notes.begin(), notes.end(), kept.at);
    kept.at += notes.size();
    gOffsetII.chordNotes.Done(kept);
    BCnt* noted = nullptr;
    ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &noted), 0);
    gOffsetII.chordNotes.Clear();
    BCnt* plain = nullptr;
    ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &plain), 0);
    ASSERT_EQ(CountContours(noted), CountContours(plain));
    int differing = 0;
    for (const BCnt *p = noted, *q = plain; p && q; p = p->next, q = q->next) {
      bool alike = true;
      const BCntElement *e = p->first, *f = q->first;
      for (; e && f; e = e->next, f = f->next)
        alike = alike && e->x == f->x && e->y == f->y && e->cumLength == f->cumLength;
      alike = alike && !e && !f;
      if (k.same) ExpectSameContour(p, q);
      differing += !alike;
    }
    // The marked chord is the line's from the arc's end (the third point):
    // its piece and the join before it move, the first piece not.
    if (!k.same) {
      EXPECT_GT(differing, 0);
      EXPECT_EQ(noted->first->x, plain->first->x);
      EXPECT_EQ(noted->first->next->y, plain->first->next->y);
    }
    FreeBCntList(&noted);
    FreeBCntList(&plain);
    FreeBCntList(&source_);
  }
}

// Each junction of two consecutive pieces, the closing one of a closed
// source included, is marked pending on both sides exactly where the second
// piece's start lies at least the accuracy from the first one's end, whether
// a join comes between or not: sources whose corners take joins, whose
// offsets overlap, and whose offsets meet at tangent arcs or up to rounding.
TEST_F(OffsetTest, PieceJunctionsPendingWhereTheirEndsLieApart) {
  struct Case {
    const char* name;
    BCnt* (*make)();
  } cases[] = {
      {"square ccw", [] { return MakeRect(0, 0, 10, 10, true); }},
      {"square cw", [] { return MakeRect(0, 0, 10, 10, false); }},
      {"stadium",
       [] {
         return MakeContour(
             MakeChain(0, 0, {L(10, 0), A(10, 10, 10, 5, 1), L(0, 10), A(0, 0, 0, 5, 1)}));
       }},
      {"notched",
       [] {
         return MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3),
                                             L(8, 10), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}));
       }},
      {"fine polygon cw",
       [] {
         std::vector<Pt> pts;
         for (int i = 0; i <= 64; ++i)
           pts.push_back({10 * std::cos(-2 * kPi * i / 64), 10 * std::sin(-2 * kPi * i / 64)});
         pts.back() = pts.front();
         return MakeContour(MakePolyline(pts));
       }},
  };
  int met = 0, apart = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source_ = c.make();
    PieceStage(1.0, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    BCnt* list = nullptr;
    ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
    std::vector<const BCnt*> pieces;
    for (const BCnt* p = list; p; p = p->next) pieces.push_back(p);
    ASSERT_GT(pieces.size(), 2u);
    const double ta = cgeom::T().tolAccuracy;
    std::vector<int> want(pieces.size(), 3);
    for (size_t i = 0; i < pieces.size(); ++i) {
      const BCnt* p = pieces[i];
      const BCnt* q = pieces[(i + 1) % pieces.size()];
      const BCntElement* end = LastElement(p->first);
      if (std::hypot(q->first->x - end->x, q->first->y - end->y) < ta) {
        want[i] &= ~2;
        want[(i + 1) % pieces.size()] &= ~1;
        ++met;
      } else {
        ++apart;
      }
    }
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i]->id, want[i]) << i;
    FreeBCntList(&list);
    FreeBCntList(&source_);
  }
  EXPECT_GT(met, 0);
  EXPECT_GT(apart, 0);
  gOffsetII = OffsetIIState{};
}

// The spike removal (of a vertex where the contour runs on nearly straight
// next to a short element) tells whether it dropped one: the working copies
// that keep every vertex keep their lengths, the others are updated anew.
TEST_F(OffsetTest, SpikeRemovalTellsWhetherItDroppedAVertex) {
  struct Case {
    const char* name;
    std::vector<Pt> pts;
    bool closed;
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
      {"short step", {{0, 0}, {10, 0}, {10.0005, 0}, {20, 0}, {20, 10}, {0, 10}, {0, 0}}, true},
      {"open short step", {{0, 0}, {10, 0}, {10.0005, 0}, {20, 1}}, false},
  };
  int dropped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCnt* contour = MakeContour(MakePolyline(c.pts));
    contour->closed = c.closed;
    const int before = CountElements(contour->first);
    bool removed = true;
    ASSERT_EQ(RemoveContourSpikes(contour, 0.7 * kPi, 1e-4, 1e-3, 1e-4, 1e-4, false, &removed), 0);
    const int after = CountElements(contour->first);
    EXPECT_EQ(removed, after != before);
    dropped += after != before;
    FreeBCntList(&contour);
  }
  EXPECT_GT(dropped, 0);
}

// The piece of each segment holds the lengths its making measured: normalizing
// it again, as a full update would, leaves it as it stands, arcs included,
// so the pieces' update takes it over.
TEST_F(OffsetTest, SegmentPiecesKeepTheirMeasure) {
  source_ = MakeContour(
      MakeChain(0, 0, {L(10, 0), A(10, 10, 10, 5, 1), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}));
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.cycleFlags = 1;
  BCnt* list = nullptr;
  ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
  int segments = 0;
  for (BCnt* p = list; p; p = p->next) {
    if (p->first->codeIn != 1) continue;  // a corner join
    ++segments;
    SCOPED_TRACE(segments);
    EXPECT_TRUE(NormalizedAsItStands(p->first));
    BCnt* full = nullptr;
    ASSERT_EQ(CloneBCnt(p, &full), 0);
    EXPECT_EQ(UpdateMeasuredBCnt(p), 0);
    ExpectSameContour(full, p);
    FreeBCntList(&full);
  }
  EXPECT_EQ(segments, 5);
  FreeBCntList(&list);
}

// The clean-up reads the pieces' chains only, never their extents (the
// pieces' update leaves those of a standing segment unset): pieces whose
// extents are no numbers clean up into the very contours of measured ones.
TEST_F(OffsetTest, CleanUpReadsNoPieceExtents) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CleanUpCase cases[] = {
      {{}, 1.0},
      {{}, 1.8},
      {{{0, 0}, {9, 0}, {9, 5}, {5, 5}, {5, 1}, {4, 1}, {4, 5}, {0, 5}, {0, 0}}, 0.7},
  };
  int at = 0;
  for (const CleanUpCase& c : cases) {
    SCOPED_TRACE(at++);
    CleanUpSource(c);
    BCnt* cleaned[2] = {nullptr, nullptr};
    for (int poisoned = 0; poisoned < 2; ++poisoned)
      cleaned[poisoned] = CleanedPieces(c.distance, [&](BCnt* p) {
        if (poisoned) p->xmin = p->ymin = p->xmax = p->ymax = nan;
      });
    EXPECT_GE(CountContours(cleaned[0]), 1);
    ASSERT_EQ(CountContours(cleaned[0]), CountContours(cleaned[1]));
    for (BCnt *a = cleaned[0], *b = cleaned[1]; a; a = a->next, b = b->next)
      ExpectSameContour(b, a);
    FreeBCntList(&cleaned[0]);
    FreeBCntList(&cleaned[1]);
    FreeBCntList(&source_);
  }
}

// Pieces marked as standing normalized (kPieceStands), which the clean-up
// then crosses in place and copies without a look for normalizing, clean
// up into the very contours of unmarked ones.
TEST_F(OffsetTest, CleanUpOfPiecesKnownToStandIsTheCleanUp) {
  const CleanUpCase cases[] = {
      {{}, 1.0},
      {{}, -0.8},
      {{{0, 0}, {9, 0}, {9, 5}, {5, 5}, {5, 1}, {4, 1}, {4, 5}, {0, 5}, {0, 0}}, 0.7},
      {{{0, 0}, {9, 0}, {9, 5}, {5, 5}, {5, 1}, {4, 1}, {4, 5}, {0, 5}, {0, 0}}, -0.4},
  };
  int at = 0;
  for (const CleanUpCase& c : cases) {
    SCOPED_TRACE(at++);
    CleanUpSource(c);
    int marked = 0;
    BCnt* plain = CleanedPieces(c.distance, [](BCnt*) {});
    BCnt* known = CleanedPieces(c.distance, [&](BCnt* p) {
      if (!NormalizedAsItStands(p->first)) return;
      p->id |= kPieceStands;
      ++marked;
    });
    EXPECT_GT(marked, 0);
    EXPECT_GE(CountContours(plain), 1);
    ASSERT_EQ(CountContours(plain), CountContours(known));
    for (BCnt *a = plain, *b = known; a; a = a->next, b = b->next) {
      ExpectSameContour(b, a);
      ASSERT_EQ(CountElements(a->first), CountElements(b->first));
      for (const BCntElement *e = a->first, *f = b->first; e; e = e->next, f = f->next) {
        EXPECT_EQ(e->codeIn, f->codeIn);
        EXPECT_EQ(e->codeOut, f->codeOut);
        EXPECT_EQ(e->paramIn, f->paramIn);
        EXPECT_EQ(e->paramOut, f->paramOut);
        EXPECT_EQ(e->linkIn, f->linkIn);
      }
    }
    FreeBCntList(&plain);
    FreeBCntList(&known);
    FreeBCntList(&source_);
  }
}

// The clean-up joins spans that meet up to rounding by dropping the later
// span's first point, links them with a line where they lie a little apart,
// and starts a new contour where they lie further apart; every element of
// what it assembles is a block of its own, freed with the contours.
TEST_F(OffsetTest, CleanUpJoinsLinksOrStartsSpans) {
  struct Case {
    const char* name;
    double gap;    // moves the third piece's start away from the second's end
    int contours;  // assembled
    int links;     // lines the assembly made to link spans
  };
  const Case cases[] = {{"meet", 0, 1, 0}, {"link", 2e-6, 1, 1}, {"apart", 1e-3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long live = ContourLiveBlocks();
    source_ = MakeContour(MakePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    PieceStage(1.0, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    BCnt* list = nullptr;
    ASSERT_EQ(OffsetIIBuildPieces(source_, 0, &list), 0);
    BCnt* third = list && list->next ? list->next->next : nullptr;
    ASSERT_NE(third, nullptr);
    // Away from the second piece along the normal of the third's start.
    const BCntElement* f = third->first;
    const double dx = f->next->x - f->x, dy = f->next->y - f->y, len = std::hypot(dx, dy);
    third->first->x -= c.gap * dy / len;
    third->first->y += c.gap * dx / len;
    const double mx = third->first->x, my = third->first->y;
    for (BCnt* p = list; p; p = p->next) {
      p->tag = 0;
      ASSERT_EQ(UpdateBCnt(p), 0);
    }
    ASSERT_EQ(OffsetIICleanup(&list), 0);
    EXPECT_EQ(CountContours(list), c.contours);
    int links = 0;
    for (BCnt* h = list; h; h = h->next) {
      EXPECT_EQ(h->first->prev, nullptr);
      for (BCntElement* e = h->first; e->next; e = e->next) {
        EXPECT_EQ(e->next->prev, e);
        // A link: a line from the second piece's end to the moved point.
        links += e->next->kind == 1 && e->next->arcDir == 0 && e->next->x == mx &&
                 e->next->y == my && std::hypot(e->x - mx, e->y - my) < 3e-6;
      }
    }
    EXPECT_EQ(links, c.links);
    FreeBCntList(&list);
    FreeBCntList(&source_);
    EXPECT_EQ(ContourLiveBlocks(), live);
  }
}

// A layer makes lines of its working contours' flat arcs and splits arcs
// near half circles, the short flat ones among them, whether or not their
// height has to be measured to tell; every other arc stays one.
TEST_F(OffsetTest, LayerFlattensFlatArcsAndSplitsHalfCircles) {
  struct Case {
    const char* name;
    Step arc;      // from (10, 0)
    int arcsLeft;  // arcs of the working contour after the layer
    int points;
  };
  const double far = 1e7;  // radius of the flat arcs
  const Case cases[] = {
      {"flat", A(10, 10, 10 - std::sqrt(far * far - 25), 5, 1), 0, 6},
      // chord 0.05 on a radius of 1e4: a height below a millionth of it
      {"short flat", A(10, 0.05, 10 - std::sqrt(1e8 - 0.025 * 0.025), 0.025, 1), 0, 6},
      {"half circle", A(10, 10, 10, 5, 1), 2, 7},
      {"quarter", A(15, 5, 10, 5, 1), 1, 6},
      // chord 1e-3 on a radius of 10: flat to the eye, not by its height
      {"short", A(10, 1e-3, 10 - std::sqrt(100 - 0.25e-6), 0.5e-3, 1), 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PieceStage(0.5, 0, 0, 0);
    gOffsetII.cleanupMode = 1;
    const double ey = c.arc.y;
    source_ = MakeContour(MakeChain(0, 0, {L(10, 0), c.arc, L(c.arc.x > 10 ? 15 : 10, 20),
                                           L(0, std::max(20.0, ey)), L(0, 0)}));
    ASSERT_EQ(UpdateBCnt(source_), 0);
    gOffsetII.workingContours = source_;
    source_ = nullptr;
    EXPECT_EQ(OffsetIILayer(1), 0);
    int arcs = 0, elements = 0;
    for (const BCntElement* e = gOffsetII.workingContours->first; e; e = e->next, ++elements)
      arcs += e->arcDir != 0;
    EXPECT_EQ(arcs, c.arcsLeft);
    EXPECT_EQ(elements, c.points);
    FreeBCntList(&gOffsetII.layerContours);
    FreeBCntList(&gOffsetII.workingContours);
  }
}

// The clean-up of a contour's pieces, and the resolution after it, leave
// every contour updated: a fresh update of a copy changes nothing, lengths
// and extents included. The layer relies on it to keep their lengths.
TEST_F(OffsetTest, CleanedAndResolvedContoursHoldTheirUpdate) {
  auto expectUpdated = [](BCnt* list) {
    int n = 0;
    for (BCnt* c = list; c; c = c->next, ++n) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(NormalizedAsItStands(c->first));
      BCnt* fresh = nullptr;
      EXPECT_EQ(CloneBCnt(c, &fresh), 0);
      if (!fresh) continue;
      fresh->next = nullptr;
      EXPECT_EQ(UpdateBCnt(fresh), 0);
      ExpectSameContour(fresh, c);
      FreeBCntList(&fresh);
    }
    return n;
  };
  // A notched outline with arcs: its inner offset crosses itself at the notch.
  source_ = MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3),
                                         L(8, 10), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}));
  for (double d : {1.0, 1.8}) {
    SCOPED_TRACE(d);
    PieceStage(d, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    BCnt* first = nullptr;
    BCnt* second = nullptr;
    ASSERT_EQ(OffsetIIContour(source_, &first, &second), 0);
    EXPECT_GE(expectUpdated(first), 1);
    expectUpdated(second);
    ASSERT_EQ(OffsetIIResolvePieces(0, 100, &first), 0);
    EXPECT_GE(expectUpdated(first), 1);
    FreeBCntList(&first);
    FreeBCntList(&second);
  }
  // Two crossing contours of one source: the resolution makes new ones.
  FreeBCntList(&source_);
  source_ = MakeRect(-10, -10, 30, 30, false);
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.cycleFlags = 1;
  BCnt* list = MakeRect(0, 0, 10, 10, false);
  list->next = MakeRect(5, 5, 15, 15, false);
  for (BCnt* c = list; c; c = c->next) {
    c->owner = source_;
    for (BCntElement* e = c->first; e; e = e->next) e->linkIn = e->linkOut = source_;
  }
  // Told the tolerances in force, it still does not take the new contours
  // for standing ones.
  const EngineTolerances now = gEngineTol;
  bool stood = true;
  ASSERT_EQ(OffsetIIResolvePieces(0, 100, &list, &now, &stood), 0);
  EXPECT_FALSE(stood);
  EXPECT_GE(expectUpdated(list), 1);
  FreeBCntList(&list);
}

// Expects each contour of the list as an update under `m` leaves it, its
// lengths included: an update that takes them over changes nothing.
void ExpectUpdatedUnder(BCnt* list, const EngineTolerances& m) {
  for (BCnt* r = list; r; r = r->next) {
    BCnt *full = nullptr, *kept = nullptr;
    for (BCnt** copy : {&full, &kept}) {
      ASSERT_EQ(AddBCnt(copy, r->id, nullptr, nullptr, 0), 0);
      ASSERT_EQ(CopyBCntElements(r->first, &(*copy)->first), 0);
    }
    EXPECT_EQ(UpdateBCnt(full), 0);
    EXPECT_EQ(UpdateMeasuredBCnt(kept, m), 0);
    EXPECT_TRUE(NormalizedAsItStands(r->first, m));
    ExpectSameContour(kept, full);
    ExpectSameContour(r, full);
    FreeBCnt(full);
    FreeBCnt(kept);
  }
}

// A copy of the list as it stands, not normalized nor measured.
BCnt* CopyAsItStands(const BCnt* list) {
  BCnt* out = nullptr;
  BCnt* tail = nullptr;
  for (const BCnt* c = list; c; c = c->next) {
    BCnt* h = tail;
    EXPECT_EQ(AddBCnt(&h, c->id, nullptr, nullptr, 0), 0);
    EXPECT_EQ(CopyBCntElements(c->first, &h->first), 0);
    h->last = c->last ? LastElement(h->first) : nullptr;
    h->closed = c->closed;
    h->owner = c->owner;
    h->xmin = c->xmin;
    h->xmax = c->xmax;
    h->ymin = c->ymin;
    h->ymax = c->ymax;
    if (!out) out = h;
    tail = h;
  }
  return out;
}

// The next layer's update of each contour of a finished layer, under the
// tolerances in force, for lengths taken under those the finish measured
// under: where the finish noted the contour standing it is told without a
// walk, bit for bit the full update (over a poisoned closed flag and
// extents, restored after). The number of contours told so.
int ExpectLayerUpdateAsFull(BCnt* layer) {
  const std::vector<OffsetIILayerStood> noted = gOffsetII.layerStood;
  const EngineTolerances measured = gOffsetII.layerMeasured;
  BCnt* full = CopyAsItStands(layer);
  int told = 0;
  for (BCnt *c = layer, *f = full; c && f; c = c->next, f = f->next) {
    if (std::none_of(noted.begin(), noted.end(),
                     [&](const OffsetIILayerStood& s) { return s.contour == c; }))
      continue;
    ++told;
    bool byWalk = false, byNote = false;
    const int r = UpdateMeasuredBCntNoting(f, measured, &byWalk);
    const BCnt kept = *c;
    c->closed = -1;
    c->xmin = c->ymin = c->xmax = c->ymax = std::nan("");
    EXPECT_EQ(OffsetIIUpdateLayerContour(c, measured, noted, &byNote), r);
    EXPECT_TRUE(byWalk);
    EXPECT_EQ(byNote, byWalk);
    ExpectSameContour(c, f);
    *c = kept;
  }
  FreeBCntList(&full);
  return told;
}

// The clean-up leaves every contour as an update under the tolerances it
// reports leaves it, and so does the piece resolution under its own: each
// next step may take their measures over, and the layer's finish told so
// gives what it gives when it measures anew. Both sides of an open chain,
// and closed contours whose offsets fold.
TEST_F(OffsetTest, CleanedAndResolvedContoursStandAsTheirUpdateLeftThem) {
  struct Case {
    BCntElement* chain;
    double distance;
    int layerMode;
  };
  const Case cases[] = {
      {MakeChain(0, 0, {L(10, 0), A(10, 10, 10, 5, 1), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}),
       2.0, 0},
      {MakePolyline({{0, 0}, {8, 0}, {8, 1}, {1, 1}, {1, 6}, {0, 6}, {0, 0}}), 0.4, 0},
      {MakePolyline({{0, 0}, {9, 0}, {9, 5}, {5, 5}, {5, 1}, {4, 1}, {4, 5}, {0, 5}, {0, 0}}),
       0.7, 0},
      {MakeChain(0, 0, {L(6, 0), A(6, 4, 6, 2, 1), L(2, 4)}), 0.7, 1},
      // Two rooms joined by a corridor narrower than twice the distance.
      {MakePolyline({{0, 0}, {4, 0}, {4, 1.5}, {6, 1.5}, {6, 0}, {10, 0}, {10, 4}, {6, 4},
                     {6, 2.5}, {4, 2.5}, {4, 4}, {0, 4}, {0, 0}}),
       0.7, 0},
      {MakePolyline({{0, 0}, {0, 4}, {4, 4}, {4, 2.5}, {6, 2.5}, {6, 4}, {10, 4}, {10, 0},
                     {6, 0}, {6, 1.5}, {4, 1.5}, {4, 0}, {0, 0}}),
       0.7, 0},
  };
  int at = 0, standing = 0, notedStanding = 0, cleanedNoted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(at++);
    source_ = MakeContour(c.chain);
    PieceStage(c.distance, 0, 0, 0, c.layerMode);
    gOffsetII.cycleFlags = (source_->closed ? 1 : 0) | (c.layerMode == 1 ? 2 : 0);
    BCnt* lists[2] = {nullptr, nullptr};
    EngineTolerances cleaned[2];
    ASSERT_EQ(OffsetIIContour(source_, &lists[0], &lists[1], cleaned), 0);
    EXPECT_NE(lists[0], nullptr);
    // What the clean-up notes standing, for the resolution to take over,
    // stands, and is a contour of its lists.
    for (const BCnt* n : gOffsetII.cleanedStanding) {
      bool listed = false;
      for (const BCnt* l : lists)
        for (const BCnt* k = l; k; k = k->next) listed = listed || k == n;
      ASSERT_TRUE(listed);
      EXPECT_TRUE(NormalizedAsItStands(n->first));
      ++cleanedNoted;
    }
    for (int side = 0; side < 2; ++side) {
      ExpectUpdatedUnder(lists[side], cleaned[side]);
      // Told tolerances other than those in force, it cannot know what an
      // update under these would find.
      // Nor may it take over the closed flag and extents a contour holds:
      // they are taken anew, here over poisoned ones.
      BCnt* coarse = CopyAsItStands(lists[side]);
      for (BCnt* c = coarse; c; c = c->next) c->xmin = c->ymin = c->xmax = c->ymax = std::nan("");
      const EngineTolerances other = EngineTolerancesFor(1e-4, 5e-4);
      bool stood = true;
      ASSERT_EQ(OffsetIIResolvePieces(0, 0, &coarse, &other, &stood), 0);
      EXPECT_FALSE(stood && coarse);
      ExpectUpdatedUnder(coarse, EngineTolerances(gEngineTol));
      FreeBCntList(&coarse);
      stood = false;
      ASSERT_EQ(OffsetIIResolvePieces(0, 0, &lists[side], &cleaned[side], &stood), 0);
      ExpectUpdatedUnder(lists[side], EngineTolerances(gEngineTol));
      if (stood && lists[side]) ++standing;
      // The finish measuring anew, taking the measures over, and told they
      // stand: all three give the same layer.
      for (int n : {1, 2}) {
        BCnt* finished[3];
        for (int told = 0; told < 3; ++told) {
          gOffsetII.layerContours = CopyAsItStands(lists[side]);
          EXPECT_EQ(OffsetIIFinishLayer(n, told >= 1, told == 2 && stood), 0);
          finished[told] = gOffsetII.layerContours;
          gOffsetII.layerContours = nullptr;
        }
        for (int told = 1; told < 3; ++told) {
          ASSERT_EQ(CountContours(finished[0]), CountContours(finished[told]));
          for (BCnt *a = finished[0], *b = finished[told]; a; a = a->next, b = b->next)
            ExpectSameContour(b, a);
        }
        // Restarted where they stand stable and updated anew under these
        // tolerances, the contours finish again as they stand (as those of
        // a later layer do); the finish notes those left standing.
        gOffsetII.layerContours = CopyAsItStands(finished[0]);
        bool again = true;
        for (BCnt* f = gOffsetII.layerContours; f; f = f->next)
          again = again && UpdateBCnt(f) == 0 && NormalizedAsItStands(f->first);
        EXPECT_EQ(OffsetIIFinishLayer(n, true, again), 0);
        notedStanding += ExpectLayerUpdateAsFull(gOffsetII.layerContours);
        FreeBCntList(&gOffsetII.layerContours);
        for (BCnt*& f : finished) FreeBCntList(&f);
      }
      FreeBCntList(&lists[side]);
    }
    FreeBCntList(&source_);
  }
  EXPECT_GE(standing, 4);
  EXPECT_GE(notedStanding, 4);
  EXPECT_GE(cleanedNoted, 4);
}

// The clean-up's note that a contour stands is read once, by the
// resolution of its list: a contour changed since, at the same address, is
// updated by a later resolution, not taken for the one noted.
TEST_F(OffsetTest, CleanedStandingNoteIsReadOnce) {
  source_ = MakeRect(0, 0, 10, 10, false);
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.cycleFlags = 1;
  BCnt* lists[2] = {nullptr, nullptr};
  EngineTolerances cleaned[2];
  ASSERT_EQ(OffsetIIContour(source_, &lists[0], &lists[1], cleaned), 0);
  const std::vector<const BCnt*> noted = gOffsetII.cleanedStanding;
  ASSERT_FALSE(noted.empty());
  bool stood = false;
  ASSERT_EQ(OffsetIIResolvePieces(0, 0, &lists[0], &cleaned[0], &stood), 0);
  ASSERT_TRUE(stood);
  BCnt* c = lists[0];
  ASSERT_NE(c, nullptr);
  ASSERT_NE(std::find(noted.begin(), noted.end(), c), noted.end());
  for (const BCnt* n : gOffsetII.cleanedStanding)
    for (const BCnt* k = lists[0]; k; k = k->next) EXPECT_NE(n, k);
  // A point doubled in its chain: it no longer stands.
  BCntElement* at = c->first->next;
  ASSERT_EQ(at->kind, 1);
  BCntElement* cur = at;
  ASSERT_EQ(AddBCntElement(&cur, at->id, 1, 0, at->x, at->y, at->z, 0, 0, 0, at->param,
                           at->paramIn, at->paramOut, at->cumLength),
            0);
  cur->linkIn = at->linkIn;
  cur->linkOut = at->linkOut;
  ASSERT_FALSE(NormalizedAsItStands(c->first));
  const EngineTolerances now = gEngineTol;
  ASSERT_EQ(OffsetIIResolvePieces(0, 0, &lists[0], &now, &stood), 0);
  EXPECT_FALSE(stood);
  for (BCnt* k = lists[0]; k; k = k->next) EXPECT_TRUE(NormalizedAsItStands(k->first));
  ExpectUpdatedUnder(lists[0], EngineTolerances(gEngineTol));
  // Both lists resolved, no note is left.
  ASSERT_EQ(OffsetIIResolvePieces(0, 0, &lists[1], &cleaned[1], &stood), 0);
  EXPECT_TRUE(gOffsetII.cleanedStanding.empty());
  for (BCnt*& l : lists) FreeBCntList(&l);
}

// The resolution of a layer's contours tells when every contour it leaves
// is one it was given, as it was: the layer's finish then takes them as
// their last update left them. Apart, the offsets of two squares stay; where
// each runs nearer the other's square than the distance, they are resolved
// into new contours.
TEST_F(OffsetTest, ContourResolutionTellsWhetherItKeptTheContours) {
  struct Case {
    double gap;
    bool kept;
  } cases[] = {{10, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    PieceStage(3.0, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    source_ = MakeRect(0, 0, 10, 10, true);
    source_->next = MakeRect(10 + c.gap, 0, 20 + c.gap, 10, true);
    BCnt* layer = nullptr;
    BCnt* tail = nullptr;
    for (BCnt* s = source_; s; s = s->next) {
      UpdateBCnt(s);
      BCnt* k = MakeRect(s->xmin - 3, -3, s->xmax + 3, 13, true);
      k->owner = s;
      for (BCntElement* e = k->first; e; e = e->next) {
        e->linkIn = e->linkOut = s;
        e->paramIn = e->paramOut = 0;
      }
      UpdateBCnt(k);
      (tail ? tail->next : layer) = k;
      tail = k;
    }
    gOffsetII.sourceContours = gOffsetII.workingContours = source_;
    BCnt* before = CopyAsItStands(layer);
    const BCnt* given[2] = {layer, layer->next};
    CrossNode* x = nullptr;
    ASSERT_EQ(CrossBCnts(layer, layer->next, &x), 0);
    EXPECT_EQ(x != nullptr, !c.kept);
    gOffsetII.layerContours = layer;
    bool unchanged = !c.kept;
    ASSERT_EQ(OffsetIIResolveContours(x, 0, 100, &unchanged), 0);
    FreeCrossNodeList(&x);
    EXPECT_EQ(unchanged, c.kept);
    ASSERT_NE(gOffsetII.layerContours, nullptr);
    if (unchanged) {
      ASSERT_EQ(CountContours(gOffsetII.layerContours), 2);
      for (const BCnt* k = gOffsetII.layerContours; k; k = k->next) {
        EXPECT_TRUE(k == given[0] || k == given[1]);
        ExpectSameContour(k, k == given[0] ? before : before->next);
      }
    }
    FreeBCntList(&before);
    FreeBCntList(&gOffsetII.layerContours);
    gOffsetII.sourceContours = gOffsetII.workingContours = nullptr;
    FreeBCntList(&source_);
  }
}

// Contours that cross nothing are tested against the other sources' offsets
// nearest them: one that runs nearer to the source point there than the
// distance is dropped. One whose every stretch keeps farther than the
// distance from the boxes of those sources is kept without being measured
// (its neighbour's pieces are then never built); the test must still drop
// one that only the measuring finds too near.
TEST_F(OffsetTest, SideContourClearOfTheSourcesIsKeptAndOneTooNearDropped) {
  struct Case {
    double right;  // the right edge of the first contour; the second source from 30 on
    double sourcePos;  // where on the second source its contour's points map to
    bool dropped;
  } cases[] = {{20, 0, false},
               {26.5, 0, false},
               {27.5, 0, true},
               {28, 0, true},
               // Near the second source's box, far from the source point that counts.
               {28, 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.right << " " << c.sourcePos);
    PieceStage(3.0, 0, 0, 0);
    gOffsetII.cycleFlags = 1;
    source_ = MakeRect(0, 0, 10, 10, true);
    source_->next = MakeRect(30, 0, 40, 10, true);
    // Around the first source, reaching right to `right`; around the second,
    // one away from its left side (so the two never cross).
    const double box[2][4] = {{-3, -3, c.right, 13}, {29, -3, 43, 13}};
    BCnt* layer = nullptr;
    BCnt* tail = nullptr;
    int i = 0;
    for (BCnt* s = source_; s; s = s->next, ++i) {
      UpdateBCnt(s);
      BCnt* k = MakeRect(box[i][0], box[i][1], box[i][2], box[i][3], true);
      k->owner = s;
      for (BCntElement* e = k->first; e; e = e->next) {
        e->linkIn = e->linkOut = s;
        e->paramIn = e->paramOut = i == 0 ? 0 : c.sourcePos;
      }
      UpdateBCnt(k);
      (tail ? tail->next : layer) = k;
      tail = k;
    }
    gOffsetII.sourceContours = gOffsetII.workingContours = source_;
    const BCnt* second = layer->next;
    gOffsetII.layerContours = layer;
    bool unchanged = false;
    ASSERT_EQ(OffsetIIResolveContours(nullptr, 0, 100, &unchanged), 0);
    ASSERT_NE(gOffsetII.layerContours, nullptr);
    EXPECT_EQ(CountContours(gOffsetII.layerContours), c.dropped ? 1 : 2);
    if (c.dropped) {
      EXPECT_EQ(gOffsetII.layerContours, second);
    }
    FreeBCntList(&gOffsetII.layerContours);
    gOffsetII.sourceContours = gOffsetII.workingContours = nullptr;
    FreeBCntList(&source_);
  }
}

// A closed contour of random kind around (cx, cy), `size` its half width,
// turning as `dir` tells (1 counter-clockwise, -1 clockwise): a polygon of
// lines or a circle of arcs, turned at random, or a slot of two sides and
// two half circles (each of two arcs).
BCnt* RandomClosedShape(std::mt19937& rng, double cx, double cy, double size, int dir) {
  auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
  };
  auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const double s = size, r = size / 2;
  const int kind = pick(0, 2);
  if (kind < 2) {
    // n points turned at random, joined by lines or by arcs of their circle
    // (whose bulges reach beyond the points' box).
    const int n = pick(3, 8);
    const double turn = uniform(0, 2 * kPi);
    std::vector<Step> steps;
    for (int i = 1; i <= n; ++i) {
      const double a = turn + dir * 2 * kPi * (i % n) / n;
      steps.push_back(kind == 0 ? L(cx + s * std::cos(a), cy + s * std::sin(a))
                                : A(cx + s * std::cos(a), cy + s * std::sin(a), cx, cy, dir));
    }
    return MakeContour(MakeChain(cx + s * std::cos(turn), cy + s * std::sin(turn), steps));
  }
  // Counter-clockwise from the bottom left; clockwise from the top left.
  const double y0 = cy - dir * r, y1 = cy + dir * r;
  return MakeContour(MakeChain(cx - r, y0, {L(cx + r, y0), A(cx + r + r, cy, cx + r, cy, dir),
                                            A(cx + r, y1, cx + r, cy, dir), L(cx - r, y1),
                                            A(cx - r - r, cy, cx - r, cy, dir),
                                            A(cx - r, y0, cx - r, cy, dir)}));
}

// A pocket of random shape: a boundary (a rectangle, its corners rounded by
// arcs or not) around islands of lines, of arcs or of both, clockwise, each
// in a column of its own (so that they never overlap), some near the sides.
BCnt* RandomPocket(std::mt19937& rng) {
  auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(rng);
  };
  auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
  const double w = uniform(30, 70), h = uniform(25, 50);
  BCnt* pocket;
  if (pick(0, 1)) {
    const double r = uniform(3, 10);
    pocket = MakeContour(MakeChain(r, 0, {L(w - r, 0), A(w, r, w - r, r, 1), L(w, h - r),
                                          A(w - r, h, w - r, h - r, 1), L(r, h),
                                          A(0, h - r, r, h - r, 1), L(0, r), A(r, 0, r, r, 1)}));
  } else {
    pocket = MakeRect(0, 0, w, h, true);
  }
  const int islands = pick(1, 3);
  BCnt* tail = pocket;
  for (int k = 0; k < islands; ++k) {
    const double col = w / islands, x0 = k * col;
    const double room = uniform(0.3, 3);  // the least room to the column's sides
    const double size = uniform(2, std::min(col, h) / 2 - room);
    const double cx = uniform(x0 + size + room, x0 + col - size - room);
    const double cy = uniform(size + room, h - size - room);
    tail = tail->next = RandomClosedShape(rng, cx, cy, size, -1);
  }
  return pocket;
}

// Contours that cross nothing are tested against the contours of the other
// sources: those found surely clear of those sources' boxes are kept
// without being measured, and the targets only they would measure are left
// without pieces. Over random pockets and distances, with contours of all
// kinds strewn over the pocket and linked to each source (points mapping
// along it), the same contours must be kept as when every contour is
// measured against the pieces of all; the runs must both skip and drop
// contours for the comparison to mean anything.
TEST_F(OffsetTest, SideContoursKeptUnmeasuredAreThoseTheMeasuringKeeps) {
  struct Restore {
    ~Restore() { gOffsetIISideCheck = OffsetIISideCheck{}; }
  } restore;
  std::mt19937 rng(2612);
  long long keptUnmeasured = 0, dropped = 0;
  for (int round = 0; round < 1000; ++round) {
    const unsigned seed = static_cast<unsigned>(rng());
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::vector<int> kept[2];
    for (int all = 0; all < 2; ++all) {
      std::mt19937 r(seed);
      auto uniform = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(r);
      };
      auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(r); };
      PieceStage(uniform(0.8, 4.0), 0, 0, 0);
      gOffsetII.cycleFlags = 1;
      source_ = RandomPocket(r);
      for (BCnt* s = source_; s; s = s->next) UpdateBCnt(s);
      BCnt* layer = nullptr;
      BCnt* tail = nullptr;
      int id = 0;
      for (BCnt* s = source_; s; s = s->next) {
        for (int n = pick(2, 6); n > 0; --n) {
          // Its first point maps to a source point P: it lies a random
          // distance from P, no nearer to the other sources than that (or
          // it would be dropped before the test).
          const double length = s->last->cumLength;
          BCnt* k = nullptr;
          double pos = 0;
          for (bool lone = false; !lone;) {
            FreeBCnt(k);
            k = RandomClosedShape(r, 0, 0, uniform(0.5, 5), pick(0, 1) ? 1 : -1);
            pos = uniform(0, length);
            double px, py;
            PointAtLength(s->first, pos, &px, &py, nullptr);
            const double far = uniform(0.3, 1.5) * gOffsetII.layerDistance, turn = uniform(0, 2 * kPi);
            const double dx = px + far * std::cos(turn) - k->first->x;
            const double dy = py + far * std::sin(turn) - k->first->y;
            for (BCntElement* e = k->first; e; e = e->next) {
              e->x += dx;
              e->y += dy;
              e->cx += dx;
              e->cy += dy;
            }
            lone = true;
            for (const BCnt* o = source_; o; o = o->next)
              if (o != s && PointContourDistance(k->first->x, k->first->y, o->first) < far + 0.1)
                lone = false;
          }
          k->id = ++id;
          k->owner = s;
          // Each point maps to the nearest point of the source, as an
          // offset's would, or positions rise from P (past its end again
          // from its start).
          const bool nearest = pick(0, 1);
          const double rise = uniform(0, length / 4);
          for (BCntElement* e = k->first; e; e = e->next, pos += rise) {
            e->linkIn = e->linkOut = s;
            e->paramIn = e->paramOut = std::fmod(pos, length);
            if (nearest) {
              double dist, px, py;
              NearestPointOnContour(e->x, e->y, s->first, &dist, &px, &py, &e->paramIn, nullptr);
              e->paramOut = e->paramIn;
            }
          }
          UpdateBCnt(k);
          (tail ? tail->next : layer) = k;
          tail = k;
        }
      }
      gOffsetII.sourceContours = gOffsetII.workingContours = source_;
      gOffsetII.layerContours = layer;
      gOffsetIISideCheck = OffsetIISideCheck{};
      gOffsetIISideCheck.measureAll = all == 1;
      bool unchanged = false;
      EXPECT_EQ(OffsetIIResolveContours(nullptr, 0, 100, &unchanged), 0);
      for (const BCnt* c = gOffsetII.layerContours; c; c = c->next) kept[all].push_back(c->id);
      if (all == 0) {
        keptUnmeasured += gOffsetIISideCheck.keptUnmeasured;
        dropped += gOffsetIISideCheck.dropped;
      } else {
        EXPECT_EQ(gOffsetIISideCheck.keptUnmeasured, 0);
      }
      FreeBCntList(&gOffsetII.layerContours);
      gOffsetII.sourceContours = gOffsetII.workingContours = nullptr;
      FreeBCntList(&source_);
    }
    EXPECT_EQ(kept[0], kept[1]);
  }
  EXPECT_GT(keptUnmeasured, 0);
  EXPECT_GT(dropped, 0);
}

// Expects the group of `c` whole, built now, alike item by item to `g`.
void ExpectFreshWholeGroup(const BCnt* c, const PieceGroup* g) {
  PieceGroup* fresh = nullptr;
  ASSERT_EQ(ContourPieceToGroup(c, 0, c->last->cumLength, &fresh), 0);
  ASSERT_EQ(g == nullptr, fresh == nullptr);
  const PieceItem* a = g ? g->items : nullptr;
  const PieceItem* b = fresh ? fresh->items : nullptr;
  for (; a && b; a = a->next, b = b->next) {
    EXPECT_EQ(a->firstElement, b->firstElement);
    EXPECT_EQ(a->lastElement, b->lastElement);
    const double ga[] = {a->startX, a->startY, a->startPos, a->endX, a->endY,
                         a->endPos, a->xmin,   a->ymin,     a->xmax, a->ymax};
    const double gb[] = {b->startX, b->startY, b->startPos, b->endX, b->endY,
                         b->endPos, b->xmin,   b->ymin,     b->xmax, b->ymax};
    for (size_t i = 0; i < std::size(ga); ++i) EXPECT_EQ(ga[i], gb[i]) << i;
  }
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  FreePieceGroups(&fresh);
}

// A layer contour's whole group is built once and handed to the later tests
// of the layer, only while it is the group a new build would give: the
// contour unchanged (whoever changes it forgets the group first) and the
// same tolerances.
TEST_F(OffsetTest, WholeGroupsServeOnlyTheContourAsItWasBuilt) {
  BCnt* c = MakeRect(0, 0, 10, 10, true);
  OffsetIIWholeGroups whole;
  const PieceGroup* g = nullptr;
  ASSERT_EQ(whole.Get(c, &g), 0);
  ASSERT_NE(g, nullptr);
  ExpectFreshWholeGroup(c, g);
  const PieceGroup* again = nullptr;
  ASSERT_EQ(whole.Get(c, &again), 0);
  EXPECT_EQ(again, g);
  {
    // Coarser than the contour is long: no group at all.
    EngineToleranceScope coarse(100, 300);
    ASSERT_EQ(whole.Get(c, &again), 0);
    EXPECT_EQ(again, nullptr);
  }
  ASSERT_EQ(whole.Get(c, &again), 0);
  ExpectFreshWholeGroup(c, again);
  // Forgotten before the contour changes: built anew for the changed one.
  whole.Forget(c);
  c->first->next->next->x += 5;
  UpdateBCnt(c);
  ASSERT_EQ(whole.Get(c, &again), 0);
  ExpectFreshWholeGroup(c, again);
  whole.Clear();
  FreeBCnt(c);
}

// A segment's chain stands normalized after its normalization exactly when
// the normalization keeps both points and an arc's centre fits its ends:
// the pieces' update relies on it not to walk the piece again.
TEST_F(OffsetTest, NormalizedSegmentTellsWhetherItStands) {
  double ta;
  GetEngineTolerances(&ta, nullptr);
  struct Case {
    BCntElement* chain;
    int stands;  // 1 yes, 0 no, -1 either, as long as it is told right
  };
  const Case cases[] = {
      {MakeChain(0, 0, {L(3, 1)}), 1},
      {MakeChain(1, 1, {L(1 + 0.8 * ta, 1 - 0.8 * ta)}), 1},  // apart, each coordinate within
      {MakeChain(1, 1, {L(1 + 0.5 * ta, 1)}), 0},              // within the accuracy
      {MakeChain(2, 2, {L(2, 2)}), 0},                         // closing on itself
      {MakeChain(0, 0, {A(2, 0, 1, 0, 1)}), 1},
      {MakeChain(0, 0, {A(2, 0, 1, 1e-7, 1)}), -1},  // a centre the normalization refits
      {MakeChain(0, 0, {A(1, 1, 1 + 1e-9, 0, -1)}), -1},
      {MakeChain(0, 0, {A(0.3 * ta, 0, 0.15 * ta, 0, 1)}), 0},
      {MakeChain(0, 0, {A(1, 0.3, 0.5 + 3e7, 1e8, 1)}), -1},  // a centre far out
      {MakeChain(0.1, 0.7, {A(1.3, 0.2, 4e11, 3e11, -1)}), -1},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    BCntElement* chain = c.chain;
    chain->cumLength = 0.25;  // stale, as a piece's never is once measured
    const bool stands = OffsetIINormalizeSegment(chain);
    EXPECT_EQ(stands, NormalizedAsItStands(chain));
    if (c.stands >= 0) {
      EXPECT_EQ(stands, c.stands == 1);
    }
    FreeBCntElements(&chain);
  }
}

// A line's offset takes the line's own length where its differences are
// the line's (the shift rounded alike at both ends): it must be the length
// measuring the offset gives, whether the shift was exact or not.
TEST_F(OffsetTest, SegmentOffsetsMeasureAsTheirPoints) {
  PieceStage(0.5, 0, 0, 0);
  const Pt lines[][2] = {
      {{0, 0}, {4, 0}}, {{0, 0}, {0, -3}}, {{0, 0}, {3, 4}}, {{0.1, 0.7}, {1.3, 0.2}},
      {{1e3, 1e3}, {1e3 + 0.1, 1e3 - 0.3}}, {{-2.5, 7}, {-2.5, 7.25}},
  };
  source_ = MakeRect(0, 0, 1, 1);
  int exact = 0;
  for (const auto& l : lines) {
    SCOPED_TRACE(l[1].x);
    BCntElement* segment = MakeChain(l[0].x, l[0].y, {L(l[1].x, l[1].y)});
    BCntElement* chain = nullptr;
    ASSERT_EQ(OffsetIIElement(segment, segment->next, nullptr, 0, source_, &chain), 0);
    ASSERT_NE(chain, nullptr);
    const BCntElement* end = chain->next;
    BCntElement* measured = MakeChain(chain->x, chain->y, {L(end->x, end->y)});
    ASSERT_EQ(NormalizeTwoElements(measured, nullptr), 0);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(end->cumLength),
              std::bit_cast<std::uint64_t>(measured->next->cumLength));
    exact += end->x - chain->x == l[1].x - l[0].x && end->y - chain->y == l[1].y - l[0].y;
    FreeBCntElements(&measured);
    FreeBCntElements(&chain);
    FreeBCntElements(&segment);
  }
  EXPECT_GT(exact, 0);  // some shift is exact: the length handed over is read
}

// A second-layer contour that folds back towards the contour two layers
// back is dropped.
TEST_F(OffsetTest, GrandSourceCheck) {
  source_ = MakeRect(0, 0, 10, 10, false);  // two layers back
  BCnt* previous = MakeRect(1, 1, 9, 9, false);
  BCnt* working = MakeRect(1, 1, 9, 9, false);
  for (BCntElement* e = previous->first; e; e = e->next) e->linkIn = e->linkOut = source_;
  for (BCntElement* e = working->first; e; e = e->next) e->linkIn = e->linkOut = previous;
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.previousDistance = 1.0;
  for (double y : {2.0, 1.2}) {
    BCnt* c = MakeContour(MakePolyline({{5, y}, {6, y}}));
    c->first->linkIn = working;
    c->first->paramIn = 0;
    gOffsetII.layerNumber = 1;
    EXPECT_EQ(OffsetIICheckGrandSource(c), 1);
    gOffsetII.layerNumber = 2;
    EXPECT_EQ(OffsetIICheckGrandSource(c), y > 1.5 ? 1 : 0) << y;
    FreeBCnt(c);
  }
  FreeBCnt(previous);
  FreeBCnt(working);
}

TEST_F(OffsetTest, SpanListGrowsByEight) {
  KeptSpans* k = nullptr;
  ASSERT_EQ(SpanListInsert(&k, 0, 1.0), 0);
  EXPECT_EQ(k->capacity, 8);
  for (int i = 1; i < 7; ++i) ASSERT_EQ(SpanListInsert(&k, i, 1.0 + i), 0);
  EXPECT_EQ(k->capacity, 8);
  ASSERT_EQ(SpanListInsert(&k, 0, 0.5), 0);  // the eighth finds 7 of 8 in use
  EXPECT_EQ(k->capacity, 16);
  EXPECT_EQ(k->count, 8);
  EXPECT_EQ(k->positions[0], 0.5);
  EXPECT_EQ(k->positions[7], 7.0);
  SpanListFree(&k);
  EXPECT_EQ(k, nullptr);
}

// A piece graph whose only path is longer than the cycle arrays allow ends
// with a failure instead of growing on.
TEST_F(OffsetTest, OverlongPathIsRefused) {
  source_ = MakeRect(1000, 1000, 1010, 1010, true);
  PieceStage(1.0, 0, 0, 0);
  gOffsetII.cycleFlags = 1;
  BCnt* list = nullptr;
  BCnt* cursor = nullptr;
  for (int i = 0; i < 600; ++i) {
    double x = i * 0.1;
    AddBCnt(&cursor, 0, MakePolyline({{x, (i % 2) * 0.05}, {x + 0.1, ((i + 1) % 2) * 0.05}}),
            nullptr, 0);
    UpdateBCnt(cursor);
    cursor->owner = source_;
    if (!list) list = cursor;
  }
  AddBCnt(&cursor, 0, MakePolyline({{0.05, -1}, {0.05, 1}}), nullptr, 0);
  UpdateBCnt(cursor);
  cursor->owner = source_;
  EXPECT_EQ(OffsetIIResolvePieces(0, 0, &list), 1);
  FreeBCntList(&list);
}

TEST_F(OffsetTest, Mode2SquareOutwardRoundAndInward) {
  source_ = MakeRect(0, 0, 10, 10, /*ccw=*/false);
  ASSERT_EQ(Run(2, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(Length(result_), 40 + 2 * kPi, 1e-5);
  EXPECT_NEAR(Area(result_), 140 + kPi, 1e-4);
  FreeBCntList(&result_);
  FreeBCntList(&source_);

  source_ = MakeRect(0, 0, 10, 10, /*ccw=*/true);
  ASSERT_EQ(Run(2, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(Length(result_), 32, 1e-5);
  EXPECT_NEAR(Area(result_), 64, 1e-5);
}

TEST_F(OffsetTest, Mode1LayersOfASquare) {
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(Run(1, 1.0, 1.0, 3, kPi - 0.001, 0.0), kOffsetDone);
  std::vector<double> areas;
  int layer = 1;
  for (BCnt* c = result_; c; c = c->next) {
    EXPECT_EQ(c->id, layer++);
    areas.push_back(Area(c));
  }
  ASSERT_EQ(areas.size(), 4u);
  EXPECT_NEAR(areas[0], 64, 1e-5);
  EXPECT_NEAR(areas[1], 36, 1e-5);
  EXPECT_NEAR(areas[2], 16, 1e-5);
  EXPECT_NEAR(areas[3], 4, 1e-5);
}

// A layer turns back to the caller's direction alike whether it is the last
// one or a later layer offsets it (its contours then noted standing by the
// layer's finish or by the update of the next layer's sources); a run leaves
// no note of its results behind.
TEST_F(OffsetTest, LastLayerTurnsBackAsALayerOffsetFurther) {
  struct Case {
    BCntElement* (*chain)();
    double distance, step;
  };
  const Case cases[] = {
      {[] {
         return MakeChain(0, 0,
                          {L(30, 0), A(30, 20, 30, 10, 1), L(3, 20), A(0, 17, 3, 17, 1), L(0, 0)});
       },
       1.5, 1.1},
      {[] { return MakePolyline({{0, 0}, {24, 0}, {24, 3}, {27, 3}, {27, 18}, {0, 18}, {0, 0}}); },
       0.7, 1.3},
  };
  for (const Case& c : cases) {
    BCnt* runs[2] = {};
    for (int extra : {2, 3}) {
      source_ = MakeContour(c.chain());
      ASSERT_EQ(Run(0, c.distance, c.step, extra, kPi - 0.001, 0.0), kOffsetDone);
      EXPECT_TRUE(gOffsetII.resultStood.empty());
      runs[extra - 2] = result_;
      result_ = nullptr;
      FreeBCntList(&source_);
    }
    ASSERT_EQ(CountContours(runs[0]), 3);
    ASSERT_GE(CountContours(runs[1]), 3);
    for (BCnt *a = runs[0], *b = runs[1]; a; a = a->next, b = b->next) ExpectSameContour(a, b);
    for (BCnt*& r : runs) FreeBCntList(&r);
  }
}

// A layer's note tells a contour standing only for that contour, under the
// tolerances the note was taken under and for lengths measured under those
// of its last update; told so, the contour takes the note's closed flag and
// extents, and is left untouched otherwise.
TEST_F(OffsetTest, LayerNoteServesItsContourUnderItsTolerancesOnly) {
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(UpdateBCnt(source_), 0);
  const EngineTolerances now(gEngineTol);
  const EngineTolerances measured = EngineTolerancesFor(1e-4, 5e-4);
  BCnt other{};
  struct Case {
    const BCnt* contour;
    EngineTolerances under, after;
    bool told;
  };
  const Case cases[] = {
      {source_, now, measured, true},
      {&other, now, measured, false},
      {source_, measured, measured, false},
      {source_, now, now, false},
  };
  for (const Case& k : cases) {
    const std::vector<OffsetIILayerStood> noted = {
        {k.contour, k.under, k.after, 7, -1, 11, -2, 12}};
    const BCnt kept = *source_;
    EXPECT_EQ(OffsetIITakeLayerNote(source_, measured, noted), k.told);
    if (k.told) {
      EXPECT_EQ(source_->closed, 7);
      EXPECT_EQ(source_->xmin, -1);
      EXPECT_EQ(source_->ymax, 12);
    } else {
      EXPECT_EQ(source_->closed, kept.closed);
      EXPECT_EQ(source_->xmin, kept.xmin);
      EXPECT_EQ(source_->ymax, kept.ymax);
    }
    *source_ = kept;
  }
}

TEST_F(OffsetTest, NothingLeftGivesStatus3AndKeepsTheInput) {
  source_ = MakeRect(0, 0, 20, 4, true);
  double acc0, far0;
  GetEngineTolerances(&acc0, &far0);
  EXPECT_EQ(Run(1, 2.5, 0.0, 0, kPi - 0.001, 0.0), kOffsetNoResult);
  EXPECT_EQ(result_, nullptr);
  ASSERT_NE(source_, nullptr);
  // The caller's contour survives, in its own direction.
  EXPECT_NEAR(Area(source_), 80, 1e-9);
  EXPECT_EQ(ContourOrientation(source_->first), 1);
  double acc, far;
  GetEngineTolerances(&acc, &far);
  EXPECT_EQ(acc, acc0);
  EXPECT_EQ(far, far0);
}

// Whole runs in the layer and pass modes, measured by the areas they enclose.
TEST_F(OffsetTest, ModesByArea) {
  const double r = kPi - 0.001;  // round every convex corner
  struct Case {
    const char* name;
    bool openLine;
    bool ccw;
    int mode, flags, extra;
    double d, step, amin;
    std::vector<double> areas;
  } cases[] = {
      // both sides of an open line: square caps, or round ones
      {"mode 3 line", true, true, 3, 0, 0, 1, 0, 0, {24}},
      {"mode 3 line round", true, true, 3, 2, 0, 1, 0, 0, {20 + kPi}},
      // both sides of a square, two layers each
      {"mode 3 square", false, true, 3, 0, 1, 1, 1, r, {140 + kPi, 64, 180 + 4 * kPi, 36}},
      // out by d + step, back by d: the corners keep a radius of step
      {"mode 4", false, false, 4, 0, 0, 1, 0.5, r, {121 - (4 - kPi) * 0.25}},
      // out, in by twice, out: the square with corners rounded by d
      {"mode 9", false, false, 9, 0, 0, 1, 0, r, {96 + kPi}},
      {"mode 5", false, false, 5, 0, 0, 1, 0, r, {96 + kPi}},
      // per-vertex distances of 1 behave as one distance
      {"mode 11", false, true, 11, 0, 0, 1, 0, r, {64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source_ = c.openLine ? MakeContour(MakePolyline({{0, 0}, {10, 0}}))
                         : MakeRect(0, 0, 10, 10, c.ccw);
    for (BCntElement* e = source_->first; e; e = e->next) e->param = c.d;
    ASSERT_EQ(Run(c.mode, c.d, c.step, c.extra, c.amin, 0.0, c.flags), kOffsetDone);
    std::vector<double> areas;
    for (BCnt* k = result_; k; k = k->next) {
      EXPECT_EQ(k->closed, 1);
      areas.push_back(Area(k));
    }
    std::sort(areas.begin(), areas.end());
    std::vector<double> want = c.areas;
    std::sort(want.begin(), want.end());
    ASSERT_EQ(areas.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(areas[i], want[i], 1e-4);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

TEST_F(OffsetTest, OneSidedOpenAndSpiralAndZeroDistance) {
  // an open line offset to its left; the caps are taken off the result
  source_ = MakeContour(MakePolyline({{0, 0}, {10, 0}}));
  ASSERT_EQ(Run(1, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  ExpectPoints(result_, {{0, 1}, {10, 1}});
  FreeBCntList(&result_);
  FreeBCntList(&source_);

  // a distance rising along the contour from 1 to 2
  source_ = MakeRect(0, 0, 20, 20, true);
  BCnt* copy = nullptr;
  ASSERT_EQ(CloneBCnt(source_, &copy), 0);
  ASSERT_EQ(Run(21, 1.0, 1.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_GE(CountContours(result_), 1);
  double lo = 1e10, hi = 0;
  for (const BCntElement* e = result_->first; e; e = e->next) {
    double d = PointContourDistance(e->x, e->y, copy->first);
    lo = std::fmin(lo, d);
    hi = std::fmax(hi, d);
  }
  EXPECT_GT(lo, 1.0 - 1e-3);
  EXPECT_LT(hi, 2.0 + 1e-3);
  EXPECT_GT(hi - lo, 0.5);
  FreeBCnt(copy);
  FreeBCntList(&result_);
  FreeBCntList(&source_);

  // distance 0: the contours themselves, loops removed, in their direction
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(Run(1, 0.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(Area(result_), 100, 1e-9);
  EXPECT_EQ(ContourOrientation(result_->first), 1);
  FreeBCntList(&result_);

  // each contour on its own (mode 0) still gives the inner square
  ASSERT_EQ(Run(0, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 1);
  EXPECT_NEAR(Area(result_), 64, 1e-6);
}

// An outer contour with an island: their offsets are resolved against each
// other, and what is left is the material farther than d from both.
TEST_F(OffsetTest, IslandOffsetsResolveAgainstEachOther) {
  struct Case {
    double d;
    int contours;
  } cases[] = {{3.0, 2}, {4.5, 4}, {6.0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    source_ = MakeRect(0, 0, 20, 20, true);
    source_->next = MakeRect(8, 8, 12, 12, false);
    BCnt* outer = nullptr;
    BCnt* island = nullptr;
    ASSERT_EQ(CloneBCnt(source_, &outer), 0);
    ASSERT_EQ(CloneBCnt(source_->next, &island), 0);
    int st = Run(1, c.d, 0.0, 0, kPi - 0.001, 0.0);
    ASSERT_EQ(st, c.contours ? kOffsetDone : kOffsetNoResult);
    EXPECT_EQ(CountContours(result_), c.contours);
    for (int gx = 0; gx < 40; ++gx) {
      for (int gy = 0; gy < 40; ++gy) {
        double x = gx * 0.5 + 0.011, y = gy * 0.5 + 0.017;
        if (PointInContour(x, y, island->first)) continue;
        double b = std::fmin(PointContourDistance(x, y, outer->first),
                             PointContourDistance(x, y, island->first));
        if (std::fabs(b - c.d) < 1e-3) continue;
        int inside = 0;
        for (BCnt* r = result_; r; r = r->next) inside += PointInContour(x, y, r->first);
        // the offset of the island is a hole: inside it counts twice
        EXPECT_EQ(inside % 2, b > c.d ? 1 : 0) << x << " " << y;
      }
    }
    FreeBCnt(outer);
    FreeBCnt(island);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

TEST_F(OffsetTest, UnknownModesAreRefusedAndChangeNothing) {
  source_ = MakeRect(0, 0, 10, 10, true);
  // A run in mode 2 leaves its options behind ...
  ASSERT_EQ(Run(2, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  FreeBCntList(&result_);
  std::vector<Pt> before = Points(source_);
  // ... which a mode without options must not take over.
  for (int mode : {15, 22, 35, 40, -41, 1000}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Run(mode, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetUnknownMode);
    EXPECT_EQ(result_, nullptr);
    ASSERT_NE(source_, nullptr);
    std::vector<Pt> after = Points(source_);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].x, before[i].x);
      EXPECT_EQ(after[i].y, before[i].y);
    }
  }
}

// Every failure leaves the caller's contours (in their direction), frees
// what the run built and restores the tolerances.
TEST_F(OffsetTest, FailuresKeepTheInputAndRestoreTolerances) {
  SetEngineTolerances(2e-5, 7e-5);
  double acc0, far0;
  GetEngineTolerances(&acc0, &far0);
  // one square with layers; two circles whose per-vertex distances change
  // along their arcs (turned into chords while the input is prepared)
  for (int mode : {1, 11}) {
    SCOPED_TRACE(mode);
    int failures = 0;
    for (long n = 0; n < 600; ++n) {
      const long live = ContourLiveBlocks();
      if (mode == 1) {
        source_ = MakeRect(0, 0, 10, 10, true);
      } else {
        source_ = MakeCircle(0, 0, 10, 1);
        source_->next = MakeCircle(30, 0, 10, 1);
        for (BCnt* c = source_; c; c = c->next) {
          int k = 0;
          for (BCntElement* e = c->first; e; e = e->next) e->param = k++ % 2 ? 1.5 : 1.0;
        }
      }
      const int contours = CountContours(source_);
      plat::fault::fail_after(plat::fault::Point::allocation, n, plat::fault::Repeat::always);
      int st = Run(mode, 1.0, 1.0, 2, kPi - 0.001, 0.0);
      plat::fault::stop(plat::fault::Point::allocation);
      if (st != kOffsetDone) {
        EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1) << n;
      }
      double acc, far;
      GetEngineTolerances(&acc, &far);
      EXPECT_EQ(acc, acc0);
      EXPECT_EQ(far, far0);
      if (st != kOffsetDone) {
        ++failures;
        EXPECT_EQ(result_, nullptr);
        ASSERT_EQ(CountContours(source_), contours) << n;
        for (BCnt* c = source_; c; c = c->next) EXPECT_EQ(ContourOrientation(c->first), 1) << n;
      }
      FreeBCntList(&result_);
      FreeBCntList(&source_);
      EXPECT_EQ(ContourLiveBlocks(), live) << n;  // nothing the run built is left over
    }
    EXPECT_GT(failures, 30);
  }
}

TEST_F(OffsetTest, EscCancelsWithTheInputKept) {
  ContourHostHooks hooks{};
  hooks.escHit = [] { return 1; };
  SetContourHostHooks(&hooks);
  source_ = MakeRect(0, 0, 10, 10, true);
  EXPECT_EQ(Run(1, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetCancelled);
  EXPECT_EQ(result_, nullptr);
  ASSERT_NE(source_, nullptr);
  EXPECT_EQ(ContourOrientation(source_->first), 1);
}

// A failure in a later layer (here Esc on the third layer's progress step)
// fails the whole run; only "no contour left" ends the layers early.
TEST_F(OffsetTest, LaterLayerFailureFailsTheRun) {
  static int calls;
  static int stopAt;
  ContourHostHooks hooks{};
  hooks.escHit = [] { return ++calls >= stopAt ? 1 : 0; };
  SetContourHostHooks(&hooks);
  // a clean run counts the Esc checks; then Esc comes at each later check
  calls = 0;
  stopAt = 1 << 30;
  source_ = MakeRect(0, 0, 40, 40, true);
  ASSERT_EQ(Run(1, 1.0, 1.0, 4, kPi - 0.001, 0.0), kOffsetDone);
  ASSERT_EQ(CountContours(result_), 5);
  FreeBCntList(&result_);
  const int checks = calls;
  ASSERT_GT(checks, 5);
  for (stopAt = checks / 2; stopAt <= checks; ++stopAt) {
    SCOPED_TRACE(stopAt);
    calls = 0;
    // Esc inside a stage may come back as that stage's failure
    int st = Run(1, 1.0, 1.0, 4, kPi - 0.001, 0.0);
    EXPECT_TRUE(st == kOffsetCancelled || st == kOffsetFailed) << st;
    EXPECT_EQ(result_, nullptr);
    ASSERT_EQ(CountContours(source_), 1);
    EXPECT_EQ(ContourOrientation(source_->first), 1);
    EXPECT_NEAR(Area(source_), 1600, 1e-9);
  }
}

// A clockwise 2,500-gon (an island) offset outward in layers: the first
// layer's corner joins are arcs of a thousandth of a radian, and every
// further layer keeps them arcs -- the contour does not grow from layer to
// layer.
TEST_F(OffsetTest, ShortJoinArcsStayArcsFromLayerToLayer) {
  std::vector<Pt> island;
  for (int i = 0; i <= 2500; ++i) {
    double a = -2 * kPi * (i % 2500) / 2500;
    island.push_back({10 * std::cos(a), 10 * std::sin(a)});
  }
  source_ = MakeContour(MakePolyline(island));
  ASSERT_EQ(Run(1, 3.0, 2.4, 3, kPi - 0.001, 0.0), kOffsetDone);
  int layers = 0;
  for (BCnt* c = result_; c; c = c->next) {
    ++layers;
    int elements = 0;
    for (const BCntElement* e = c->first; e; e = e->next) ++elements;
    EXPECT_LE(elements, 5001) << "layer " << c->id;
    const double want = 3.0 + 2.4 * (c->id - 1);
    EXPECT_NEAR(PointContourDistance(c->first->x, c->first->y, source_->first), want, 1e-4);
  }
  EXPECT_EQ(layers, 4);
}

// A pocket 200 x 120 drawn with 10,002 vertices and a round island of 2,500,
// cleared by a tool of diameter 6 at step 2.4: all 20 layers, each at its
// distance from the drawing. The island's offsets carry thousands of short
// join arcs; were they made lines, every layer would double them until a
// layer failed.
TEST_F(OffsetTest, LongPolylinePocketGivesEveryLayerAtItsDistance) {
  std::vector<Pt> outer;
  const int perSide[4] = {3126, 1875, 3126, 1875};
  const Pt corner[5] = {{0, 0}, {200, 0}, {200, 120}, {0, 120}, {0, 0}};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < perSide[s]; ++i) {
      double f = static_cast<double>(i) / perSide[s];
      outer.push_back({corner[s].x + f * (corner[s + 1].x - corner[s].x),
                       corner[s].y + f * (corner[s + 1].y - corner[s].y)});
    }
  outer.push_back(outer.front());
  std::vector<Pt> island;
  for (int i = 0; i <= 2500; ++i) {
    double a = -2 * kPi * (i % 2500) / 2500;  // clockwise
    island.push_back({60 + 10 * std::cos(a), 60 + 10 * std::sin(a)});
  }
  source_ = MakeContour(MakePolyline(outer));
  source_->next = MakeContour(MakePolyline(island));
  ASSERT_EQ(Run(1, 3.0, 2.4, 19, kPi - 0.001, 0.0), kOffsetDone);
  int elements = 0;
  for (BCnt* c = result_; c; c = c->next)
    for (const BCntElement* e = c->first; e; e = e->next) ++elements;
  EXPECT_LT(elements, 100000);
  int layer = 0;
  for (BCnt* c = result_; c; c = c->next) {
    ASSERT_GE(c->id, layer);
    ASSERT_LE(c->id, layer + 1);
    layer = c->id;
    const double want = 3.0 + 2.4 * (layer - 1);
    int k = 0;
    for (const BCntElement* e = c->first; e; e = e->next) {
      if (k++ % 101) continue;  // a sample of the points suffices
      double d = 1e300;
      for (const BCnt* s = source_; s; s = s->next)
        d = std::fmin(d, PointContourDistance(e->x, e->y, s->first));
      ASSERT_NEAR(d, want, 1e-4) << "layer " << layer;
    }
  }
  EXPECT_EQ(layer, 20);
}

// A rectangle 200 x 120 whose corners of radius 30 are flattened to chords,
// offset inward by exactly the radius: each corner's chord offsets turn
// back on themselves within far less than the accuracy, and the clean-up
// must drop them there rather than hand thousands of mutual crossings to
// the piece graph. The result is the inner rectangle, whatever the count.
TEST_F(OffsetTest, FlattenedCornersOffsetByTheirRadiusGiveTheInnerRectangle) {
  for (int n : {600, 4000, 10000}) {
    SCOPED_TRACE(n);
    const double r = 30;
    const int per = n / 4 - 1;  // chords per corner
    const Pt centre[4] = {{170, 30}, {170, 90}, {30, 90}, {30, 30}};
    std::vector<Pt> pts;
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i <= per; ++i) {
        double a = kPi / 2 * (c - 1 + static_cast<double>(i) / per);
        pts.push_back({centre[c].x + r * std::cos(a), centre[c].y + r * std::sin(a)});
      }
    pts.push_back(pts.front());
    source_ = MakeContour(MakePolyline(pts));
    ASSERT_EQ(OffsetContoursAlt(0, 1e-4, 1, 0, 0, r, 0.0, kPi - 0.001, 0.0, &source_, &result_),
              kOffsetDone);
    ASSERT_EQ(CountContours(result_), 1);
    int elements = 0;
    for (const BCntElement* e = result_->first; e; e = e->next) ++elements;
    EXPECT_LT(elements, 20);
    EXPECT_NEAR(result_->xmin, 30, 1e-4);
    EXPECT_NEAR(result_->xmax, 170, 1e-4);
    EXPECT_NEAR(result_->ymin, 30, 1e-4);
    EXPECT_NEAR(result_->ymax, 90, 1e-4);
    EXPECT_NEAR(std::fabs(Area(result_)), 140 * 60, 0.01);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

// The same rectangle drawn with its vertices spaced evenly along the whole
// outline (each quarter arc in equal chords, each side in equal pieces) and
// offset at an accuracy of 1e-6: at the radius every other junction of a
// corner's chord offsets turns back by less than the accuracy, beside it
// the chord offsets meet as usual. Each result is one contour whose points
// all lie at the distance from the outline.
TEST_F(OffsetTest, EvenlyDrawnRoundedRectangleOffsetAtAndBesideItsRadius) {
  struct Case {
    int n;
    double d;
  };
  for (const Case& c : {Case{1000, 30.0}, Case{3000, 29.9}, Case{3000, 30.0}, Case{3000, 30.1},
                        Case{10000, 30.0}}) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " d " << c.d);
    const double w = 200, h = 120, r = 30, arc = kPi / 2 * r;
    const double perimeter = 2 * (w - 2 * r) + 2 * (h - 2 * r) + 4 * arc;
    const double side[4] = {w - 2 * r, h - 2 * r, w - 2 * r, h - 2 * r};
    const Pt start[4] = {{r, 0}, {w, r}, {w - r, h}, {0, h - r}};
    const Pt along[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const Pt centre[4] = {{w - r, r}, {w - r, h - r}, {r, h - r}, {r, r}};
    std::vector<Pt> pts;
    for (int k = 0; k < 4; ++k) {
      const int ns = static_cast<int>(std::lround(side[k] / perimeter * c.n));
      const int na = static_cast<int>(std::lround(arc / perimeter * c.n));
      for (int i = 0; i < ns; ++i)
        pts.push_back({start[k].x + along[k].x * side[k] * i / ns,
                       start[k].y + along[k].y * side[k] * i / ns});
      for (int i = 0; i < na; ++i) {
        const double a = kPi / 2 * (k - 1 + static_cast<double>(i) / na);
        pts.push_back({centre[k].x + r * std::cos(a), centre[k].y + r * std::sin(a)});
      }
    }
    pts.push_back(pts.front());
    source_ = MakeContour(MakePolyline(pts));
    ASSERT_EQ(OffsetContoursAlt(0, 1e-6, 1, 0, 0, c.d, 0.0, kPi - 0.001, 0.0, &source_, &result_),
              kOffsetDone);
    ASSERT_EQ(CountContours(result_), 1);
    // Inside the offset of the exact outline, by no more than the chords'
    // sag can take off it.
    const double sag = r * (1 - std::cos(kPi / 4 / std::lround(arc / perimeter * c.n)));
    const double corner = c.d < r ? (4 - kPi) * (r - c.d) * (r - c.d) : 0;
    const double rect = (w - 2 * c.d) * (h - 2 * c.d) - corner;
    EXPECT_LE(std::fabs(Area(result_)), rect + 1e-3);
    EXPECT_GE(std::fabs(Area(result_)), rect - 2 * (w + h) * sag - 1e-3);
    EXPECT_NEAR(result_->xmin, c.d, 1e-3);
    EXPECT_NEAR(result_->xmax, w - c.d, 1e-3);
    for (const BCntElement* e = result_->first; e; e = e->next)
      ASSERT_NEAR(PointContourDistance(e->x, e->y, source_->first), c.d, 1e-5);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
}

TEST_F(OffsetTest, KeepReversedLeavesBothReversed) {
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(Run(1, 1.0, 0.0, 0, kPi - 0.001, 0.0, 0, /*keepReversed=*/1), kOffsetDone);
  EXPECT_EQ(ContourOrientation(source_->first), -1);
  ASSERT_NE(result_, nullptr);
  EXPECT_EQ(ContourOrientation(result_->first), -1);
  FreeBCntList(&result_);
  ASSERT_EQ(Run(1, 1.0, 0.0, 0, kPi - 0.001, 0.0), kOffsetDone);
  // a reversed (clockwise) input is offset outside
  EXPECT_NEAR(Area(result_), 140 + kPi, 1e-4);
}

// Kept reversed, the caller's contours are left as the run's working update
// left them: normalized at the run's accuracy after the run's own update
// under the engine's finest tolerances. That update takes the contour as it
// stands where it stands, keeping the lengths the finer update measured;
// it must leave what updating it in full leaves: for a plain outline, for
// one that loses a point 5e-5 from the one before on the way, and for an
// arc nearly a half circle (r^2 - L^2 / 4 = 1e-6), which the two sets of
// tolerances measure differently.
TEST_F(OffsetTest, SourcesKeptReversedAreUpdatedAsInFull) {
  using Make = BCntElement* (*)();
  const Make cases[] = {
      [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}); },
      [] { return MakePolyline({{0, 0}, {3, 0}, {3, 2}, {1, 2}, {1 - 4e-5, 2 + 3e-5}, {0, 0}}); },
      [] {
        const double y = 1e-3, x = std::sqrt(1 - y * y);
        return MakeChain(x, y, {A(-x, y, 0, 0, 1), L(0, -2), L(x, y)});
      },
  };
  const double accuracy = 1e-4;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // The run's preparation and working update, step by step.
    SetEngineTolerances(accuracy, 3 * accuracy);
    BCnt* full = MakeContour(cases[i]());
    ASSERT_EQ(UpdateBCnt(full), 0);
    MergeElements(full->first);
    full->last = full->first;
    ReverseElements(&full->first);
    SetEngineTolerances(kEngineEps, 5 * kEngineEps);
    ASSERT_EQ(UpdateBCnt(full), 0);
    SetEngineTolerances(accuracy, 3 * accuracy);
    ASSERT_EQ(UpdateBCnt(full), 0);
    source_ = MakeContour(cases[i]());
    OffsetContoursAlt(1, accuracy, 1, 0, 0, 0.5, 0.0, kPi - 0.001, 0.0, &source_, &result_);
    ExpectSameContour(source_, full);
    FreeBCnt(full);
    FreeBCntList(&source_);
    FreeBCntList(&result_);
  }
}

TEST_F(OffsetTest, NothingToOffset) {
  source_ = MakeContour(MakePolyline({{0, 0}}));
  EXPECT_EQ(Run(1, 1.0, 0.0, 0, 0.0, 0.0), kOffsetNothingToDo);
  EXPECT_EQ(result_, nullptr);
}

TEST_F(OffsetTest, StoredParametersAndTheForwardingEntry) {
  SetOffsetParams(1.0, 0.5, 1, 2, 0.0, 200.0);
  double d, st, a, b;
  int mode, levels;
  GetOffsetParams(&d, &st, &mode, &levels, &a, &b);
  EXPECT_NEAR(a, 0.1, 1e-5);
  EXPECT_NEAR(b, 179.9, 1e-4);
  SetOffsetParams(1.0, 0.5, 1, 2, 90.0, 91.0);
  GetOffsetParams(&d, &st, &mode, &levels, &a, &b);
  EXPECT_NEAR(a, 90.0, 1e-4);
  EXPECT_EQ(b, 0.0);
  int flags;
  SetOffsetParamsEx(1.0, 1.0, 1, 2, 3, 0.25, 1.5);
  GetOffsetParamsEx(&d, &st, &mode, &flags, &levels, &a, &b);
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(a, 0.25);
  EXPECT_EQ(b, 1.5);

  // The classic entry runs the stored parameters through the piece offset.
  SetOffsetParamsEx(1.0, 1.0, 1, 0, 3, 179.0, 0.0);
  source_ = MakeRect(0, 0, 10, 10, true);
  ASSERT_EQ(OffsetContours(0, 1e-6, &source_, &result_), kOffsetDone);
  EXPECT_EQ(CountContours(result_), 4);
  FreeBCntList(&result_);
  SetOffsetAlgorithm(0);
  // The level-by-level offset makes the same four levels.
  ASSERT_EQ(OffsetContours(0, 1e-6, &source_, &result_), kOffsetDone);
  EXPECT_EQ(CountContours(result_), 4);
  EXPECT_NE(source_, nullptr);
  SetOffsetAlgorithm(1);
}

// A star-shaped contour around the origin, counter-clockwise, with some of
// its edges bulging arcs; null when the draw crosses itself.
BCnt* RandomStar(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> ang(0, 2 * kPi), rad(3, 10), u(0, 1);
  std::vector<double> a(n);
  for (double& x : a) x = ang(rng);
  std::sort(a.begin(), a.end());
  std::vector<Pt> p;
  for (double x : a) {
    double r = rad(rng);
    p.push_back({r * std::cos(x), r * std::sin(x)});
  }
  BCntElement* cur = nullptr;
  AddBCntElement(&cur, 0, 0, 0, p[0].x, p[0].y, 0, 0, 0, 0, 0, 0, 0, 0);
  BCntElement* first = cur;
  for (int i = 1; i <= n; ++i) {
    Pt s = p[i - 1], e = p[i % n];
    double mx = 0.5 * (s.x + e.x), my = 0.5 * (s.y + e.y);
    double cl = std::hypot(e.x - s.x, e.y - s.y);
    if (u(rng) < 0.4 && cl > 0.5) {
      // centre on the bisector; |h| large keeps the arc shallow
      double h = (u(rng) < 0.5 ? 1 : -1) * cl * (0.8 + 2 * u(rng));
      double nx = -(e.y - s.y) / cl, ny = (e.x - s.x) / cl;
      double cx = mx + h * nx, cy = my + h * ny;
      int dir = h > 0 ? 1 : -1;
      AddBCntElement(&cur, i, 2, dir, e.x, e.y, 0, cx, cy, std::hypot(e.x - cx, e.y - cy), 0, 0,
                     0, 0);
    } else {
      AddBCntElement(&cur, i, 1, 0, e.x, e.y, 0, 0, 0, 0, 0, 0, 0, 0);
    }
  }
  BCnt* c = MakeContour(first);
  CrossNode* x = nullptr;
  CrossElementChains(c->first, c->first, &x);
  bool simple = x == nullptr;
  FreeCrossNodeList(&x);
  if (!simple || ContourOrientation(c->first) != 1) {
    FreeBCnt(c);
    return nullptr;
  }
  return c;
}

double MinDistanceToSource(const BCnt* result, const BCnt* source) {
  double best = 1e10;
  for (const BCntElement* e = result->first; e; e = e->next) {
    best = std::fmin(best, PointContourDistance(e->x, e->y, source->first));
    if (!e->prev) continue;
    const int k = 8;
    for (int i = 1; i < k; ++i) {
      double x, y;
      PointAtLength(result->first, e->prev->cumLength + (e->cumLength - e->prev->cumLength) * i / k,
                    &x, &y, nullptr);
      best = std::fmin(best, PointContourDistance(x, y, source->first));
    }
  }
  return best;
}

TEST_F(OffsetTest, RandomInwardOffsetsKeepTheirDistanceAndDoNotCrossThemselves) {
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> dist(0.2, 2.5);
  const int kTrials = std::getenv("OFFSET_TRIALS") ? std::atoi(std::getenv("OFFSET_TRIALS")) : 300;
  const int kRuns = kTrials * 2 / 5;
  int runs = 0, made = 0;
  for (int trial = 0; trial < kTrials && runs < kRuns; ++trial) {
    BCnt* star = RandomStar(rng, 5 + trial % 40);
    if (!star) continue;
    ++runs;
    double d = dist(rng);
    BCnt* copy = nullptr;
    ASSERT_EQ(CloneBCnt(star, &copy), 0);
    source_ = star;
    // Round corners, and every other run sharp ones (whose spikes at the
    // tips of narrow slots leave out wedges of the region within d).
    const bool round = trial % 2 == 0;
    int st = round ? Run(1, d, 0.0, 0, kPi - 0.001, 0.0) : Run(1, d, 0.0, 0, 0.0, 0.0);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " d " << d);
    ASSERT_TRUE(st == kOffsetDone || st == kOffsetNoResult) << st;
    for (BCnt* r = result_; r; r = r->next) {
      ++made;
      EXPECT_GE(MinDistanceToSource(r, copy), d - 1e-4);
      CrossNode* x = nullptr;
      ASSERT_EQ(CrossElementChains(r->first, r->first, &x), 0);
      EXPECT_EQ(x, nullptr);
      FreeCrossNodeList(&x);
      EXPECT_EQ(r->closed, 1);
    }
    // The region the results enclose is the set of points of the source
    // farther than d from its boundary.
    for (int gx = -20; gx <= 20; ++gx) {
      for (int gy = -20; gy <= 20; ++gy) {
        double x = gx * 0.5 + 0.013, y = gy * 0.5 + 0.007;
        if (!PointInContour(x, y, copy->first)) continue;
        double b = PointContourDistance(x, y, copy->first);
        if (std::fabs(b - d) < 1e-3) continue;
        int inside = 0;
        for (BCnt* r = result_; r; r = r->next) inside += PointInContour(x, y, r->first);
        if (round) {
          EXPECT_EQ(inside, b > d ? 1 : 0) << x << " " << y << " boundary distance " << b;
        }
      }
    }
    FreeBCnt(copy);
    FreeBCntList(&result_);
    FreeBCntList(&source_);
  }
  std::printf("runs %d made %d\n", runs, made);
  EXPECT_GE(runs, 100);
  EXPECT_GT(made, runs / 2);
}

// The junction check measures a piece against every source element between
// the sources of its junction, and passes over those beyond reach: a piece
// near the middle of a long straight source (a hundred elements, most of
// them far) loses exactly the stretch that comes within the distance, the
// stretch scanned in one run or, with N before P, in two. Turned by 45
// degrees, a piece whose nearest point lies at 0.8 of the distance is
// 1.13 times the distance off the source along a diagonal: the diagonal
// bound must keep its source elements, or nothing would be cut.
TEST_F(OffsetTest, JunctionCheckReachesEverySourceElementBetween) {
  PieceStage(1.0, 0, 0, 0);
  struct Case {
    const char* what;
    double pStart, pEnd, nStart, nEnd;  // source positions of the piece ends
    bool nBeforeP;
    double turn;                 // of the whole layout, in degrees
    std::vector<Pt> piece;       // P, before the turn
    double keptFrom;             // where P's kept span starts, as a share of P
  } cases[] = {
      // P climbs from y = 0.5 to y = 3 over x = 60..80: within the distance
      // of the source up to y = 1, a fifth of its length.
      {"one run from P to N", 0, 0, 100, 100, false, 0, {{60, 0.5}, {70, 1.75}, {80, 3}}, 0.2},
      {"N before P: to P's source, and on from N's", 90, 90, 10, 10, true, 0,
       {{60, 0.5}, {70, 1.75}, {80, 3}}, 0.2},
      // P climbs from y = 0.8 to y = 1.3: within the distance up to y = 1.
      {"a diagonal piece, nearest at 0.8 of the distance", 0, 0, 100, 100, false, 45,
       {{60, 0.8}, {80, 1.3}}, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double co = std::cos(c.turn * M_PI / 180), si = std::sin(c.turn * M_PI / 180);
    auto turned = [&](std::vector<Pt> pts) {
      for (Pt& q : pts) q = {q.x * co - q.y * si, q.x * si + q.y * co};
      return pts;
    };
    std::vector<Pt> line;
    for (int i = 0; i <= 100; ++i) line.push_back({double(i), 0});
    source_ = MakeContour(MakePolyline(turned(line)));
    BCnt* P = MakeContour(MakePolyline(turned(c.piece)));
    BCnt* N = MakeContour(MakePolyline(turned({{85, 2}, {95, 2}})));
    BCnt* pieces[2] = {P, N};
    for (BCnt* X : pieces) {
      X->owner = source_;
      KeptSpans* k = nullptr;
      ASSERT_EQ(SpanListInsert(&k, 0, 0.0), 0);
      ASSERT_EQ(SpanListInsert(&k, 1, X->last->cumLength), 0);
      SetSpans(X, k);
    }
    P->first->paramOut = c.pStart;
    P->last->paramIn = c.pEnd;
    N->first->paramIn = c.nStart;
    N->last->paramIn = c.nEnd;
    SpanBuffer buffer{static_cast<double*>(std::calloc(100, sizeof(double))), 0, 100};
    JunctionSource index;
    int rp = -1, rn = -1;
    ASSERT_EQ(CheckJunctionDistance(P, P, N, c.nBeforeP, &index, &buffer, &rp, &rn), 0);
    EXPECT_EQ(rn, 0);  // N keeps its distance
    ASSERT_EQ(rp, 1);
    const KeptSpans* k = SpansOf(P);
    ASSERT_EQ(k->count, 2);
    EXPECT_NEAR(k->positions[0], c.keptFrom * P->last->cumLength, 1e-4);
    EXPECT_NEAR(k->positions[1], P->last->cumLength, 1e-9);
    std::free(buffer.positions);
    for (BCnt* X : pieces) {
      FreeSpansOf(X);
      FreeBCnt(X);
    }
    FreeBCntList(&source_);
  }
  gOffsetII = OffsetIIState{};
}


// A junction index keeps the bands of its source's elements for the checks
// that follow, and only for that source: an index that served a straight
// source near the piece cuts, on a second source of as many elements lying
// farther off, exactly what a fresh index cuts there, bit for bit (a band
// kept from the first source would cut more than the piece's first fifth).
TEST_F(OffsetTest, JunctionIndexKeepsBandsOfItsOwnSourceOnly) {
  PieceStage(1.0, 0, 0, 0);
  std::vector<Pt> low, high;
  for (int i = 0; i <= 100; ++i) {
    low.push_back({double(i), 0});
    high.push_back({double(i), 0.4});
  }
  BCnt* sources[2] = {MakeContour(MakePolyline(low)), MakeContour(MakePolyline(high))};
  SpanBuffer buffer{static_cast<double*>(std::calloc(100, sizeof(double))), 0, 100};
  // P's kept spans after a check against `source` through `index`.
  auto check = [&](BCnt* source, JunctionSource* index) {
    BCnt* P = MakeContour(MakePolyline({{60, 0.5}, {70, 1.75}, {80, 3}}));
    BCnt* N = MakeContour(MakePolyline({{85, 2}, {95, 2}}));
    std::vector<double> kept;
    for (BCnt* X : {P, N}) {
      X->owner = source;
      KeptSpans* k = nullptr;
      EXPECT_EQ(SpanListInsert(&k, 0, 0.0), 0);
      EXPECT_EQ(SpanListInsert(&k, 1, X->last->cumLength), 0);
      SetSpans(X, k);
    }
    N->first->paramIn = N->last->paramIn = 100;
    int rp = -1, rn = -1;
    EXPECT_EQ(CheckJunctionDistance(P, P, N, false, index, &buffer, &rp, &rn), 0);
    if (const KeptSpans* k = SpansOf(P))
      kept.assign(k->positions, k->positions + k->count);
    for (BCnt* X : {P, N}) {
      FreeSpansOf(X);
      FreeBCnt(X);
    }
    return kept;
  };
  JunctionSource reused, fresh;
  const std::vector<double> onHigh = check(sources[1], &reused);
  const std::vector<double> onLow = check(sources[0], &reused);
  const std::vector<double> want = check(sources[0], &fresh);
  ASSERT_EQ(onHigh.size(), 2u);
  ASSERT_EQ(want.size(), 2u);
  EXPECT_GT(onHigh[0], want[0] + 0.1);  // the nearer source cuts more
  ASSERT_EQ(onLow.size(), want.size());
  EXPECT_EQ(std::memcmp(onLow.data(), want.data(), sizeof(double) * want.size()), 0);
  // The kept bands read again on the same source cut what they cut at first.
  EXPECT_EQ(check(sources[0], &reused), want);
  std::free(buffer.positions);
  for (BCnt*& s : sources) FreeBCntList(&s);
  gOffsetII = OffsetIIState{};
}

// A layer contour's whole group serves the next layer's copy of it only
// where the copy's chain is, bit for bit, the one the group was built from,
// under the same tolerances; it then is what a build on the copy gives.
TEST_F(OffsetTest, KeptGroupServesOnlyAnIdenticalCopy) {
  std::vector<Step> steps;
  for (int i = 1; i <= 120; ++i) steps.push_back(L(std::cos(i * 0.05) * 50, std::sin(i * 0.05) * 50));
  steps.push_back(A(50, 0, 0, 0, 1));
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  const BCnt* layer = MakeContour(MakeChain(50, 0, steps));
  const EngineTolerances fine = gEngineTol;
  enum Change { kNone, kPointMoved, kArcMoved, kLonger, kOtherContour, kOtherTolerances };
  for (Change change : {kNone, kPointMoved, kArcMoved, kLonger, kOtherContour, kOtherTolerances}) {
    SCOPED_TRACE(change);
    gEngineTol = fine;
    OffsetIIKeptGroups kept;
    {
      OffsetIIWholeGroups whole;
      const PieceGroup* g = nullptr;
      ASSERT_EQ(whole.Get(layer, &g), 0);
      ASSERT_NE(g, nullptr);
      kept.Keep(whole);
    }
    BCnt* copy = nullptr;
    ASSERT_EQ(CloneBCnt(layer, &copy), 0);
    copy->tag = reinterpret_cast<std::intptr_t>(layer);
    copy->owner = &kept;
    BCntElement* mid = copy->first;
    for (int i = 0; i < 60; ++i) mid = mid->next;
    if (change == kPointMoved) mid->y = std::nextafter(mid->y, 1e9);
    if (change == kArcMoved) copy->last->cx = std::nextafter(0.0, 1.0);
    if (change == kLonger) {
      BCntElement* end = copy->last;
      ASSERT_EQ(AddBCntElement(&end, 0, 1, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0,
                               copy->last->cumLength + 10), 0);
      copy->last->next = end;
    }
    if (change == kOtherContour) copy->tag = 0;
    if (change == kOtherTolerances) SetEngineTolerances(2 * kEngineEps, 10 * kEngineEps);
    // Served: it is what a build on the copy gives, and the caller's now.
    auto expectServed = [&](BCnt* copy, PieceGroup* taken) {
      ASSERT_NE(taken, nullptr);
      PieceGroup* built = nullptr;
      ASSERT_EQ(ContourPieceToGroup(copy, 0, copy->last->cumLength, &built), 0);
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(taken->contour, copy);
      EXPECT_EQ(taken->contourOwner, &kept);
      PieceGroup tw = *taken, bw = *built;
      tw.items = bw.items = nullptr;
      EXPECT_EQ(std::memcmp(&tw, &bw, sizeof tw), 0);
      const PieceItem* t = taken->items;
      const PieceItem* b = built->items;
      int items = 0;
      for (; t && b; t = t->next, b = b->next, ++items) {
        PieceItem ti = *t, bi = *b;
        ti.next = bi.next = nullptr;
        EXPECT_EQ(std::memcmp(&ti, &bi, sizeof ti), 0) << "item " << items;
      }
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(b, nullptr);
      EXPECT_GE(items, 3);
      EXPECT_EQ(kept.Take(copy), nullptr);
      FreePieceGroups(&taken);
      FreePieceGroups(&built);
    };
    PieceGroup* taken = kept.Take(copy);
    EXPECT_EQ(taken != nullptr, change == kNone);
    if (taken) expectServed(copy, taken);
    // A copy refused part way along (its items' ends set up to where it
    // differs) leaves the group kept whole for an identical one.
    if (change == kPointMoved || change == kArcMoved || change == kLonger) {
      BCnt* same = nullptr;
      ASSERT_EQ(CloneBCnt(layer, &same), 0);
      same->tag = reinterpret_cast<std::intptr_t>(layer);
      same->owner = &kept;
      expectServed(same, kept.Take(same));
      FreeBCnt(same);
    }
    FreeBCnt(copy);
  }
  BCnt* own = const_cast<BCnt*>(layer);
  FreeBCnt(own);
}

// Relinking moves each side of a point from the working copy its link
// names to the copy's own source: to the words of the copy's element the
// position falls on (either side of the point alike, whether or not both
// name one position), between two elements to the later one's source at the
// interpolated position, and nowhere for a side without a copy.
TEST_F(OffsetTest, RelinkingTakesEachSideFromTheCopy) {
  int in[3], out[3];
  BCntElement* cur = nullptr;
  BCntElement* chain = nullptr;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(AddBCntElement(&cur, i, i ? 1 : 0, 0, 5.0 * i, 0, 0, 0, 0, 0, 0, 100 + i, 200 + i,
                             5.0 * i),
              0);
    cur->linkIn = &in[i];
    cur->linkOut = &out[i];
    if (!chain) chain = cur;
  }
  BCnt* copy = nullptr;
  ASSERT_EQ(AddBCnt(&copy, 0, chain, cur, 0), 0);
  struct Case {
    double posIn, posOut;
    bool outLinked;
    void* linkIn;
    double paramIn;
    void* linkOut;
    double paramOut;
  } cases[] = {
      {0, 0, true, &in[0], 100, &out[0], 200},        // one position, on an element
      {5, 5, true, &in[1], 101, &out[1], 201},
      {7.5, 7.5, true, &in[2], 151.5, &in[2], 151.5},  // between two elements
      {10, 10, true, &in[2], 102, &out[2], 202},
      {10, 10, false, &in[2], 102, nullptr, 10},       // the outgoing side has no copy
      {10, 5, true, &in[2], 102, &out[1], 201},        // two positions
      {5, 10, true, &in[1], 101, &out[2], 202},
  };
  BCntElement* ecur = nullptr;
  BCntElement* first = nullptr;
  for (const Case& c : cases) {
    ASSERT_EQ(AddBCntElement(&ecur, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, c.posIn, c.posOut, 0), 0);
    ecur->linkIn = copy;
    ecur->linkOut = c.outLinked ? copy : nullptr;
    if (!first) first = ecur;
  }
  BCnt* layer = nullptr;
  ASSERT_EQ(AddBCnt(&layer, 0, first, ecur, 0), 0);
  OffsetIIRelinkSources(layer);
  const BCntElement* e = layer->first;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.posIn << " " << c.posOut << " " << c.outLinked);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->linkIn, c.linkIn);
    EXPECT_EQ(e->paramIn, c.paramIn);
    EXPECT_EQ(e->linkOut, c.linkOut);
    EXPECT_EQ(e->paramOut, c.paramOut);
    e = e->next;
  }
  FreeBCnt(layer);
  FreeBCnt(copy);
}

// The span of a standing one-segment piece kept whole is made without a cut
// plan: it must be the cut's, word for word, and where the cut would take
// the start's words from elsewhere (or cut at all) it is left to the cut.
TEST_F(OffsetTest, WholeSegmentSpanIsTheCutsSpan) {
  const double ta = gEngineTol.tolAccuracy;
  struct Case {
    const char* what;
    std::vector<Step> steps;  // from (0, 0)
    bool stands;
    double a, b;     // the span; b < 0: the piece's length plus -b - 1
    bool shortcut;   // whether the span is made without the cut
  } cases[] = {
      {"a line kept whole", {L(10, 0)}, true, 0.0, -1, true},
      {"from -0 to beyond the end", {L(3, 4)}, true, -0.0, -6, true},
      {"from below the start", {L(-7, 2)}, true, -1.0, -1, true},
      {"from just below the start to just past the end", {L(4, -3)}, true, -0.5 * ta,
       -1 - 0.5 * ta, true},
      {"from the accuracy below the start", {L(4, -3)}, true, -ta, -1, true},
      {"an arc kept whole", {A(10, 0, 5, 0, 1)}, true, 0.0, -1, true},
      {"ends apart by the accuracy in length only", {L(0.9 * ta, 0.9 * ta)}, true, 0.0, -1,
       false},
      {"a piece not known to stand", {L(10, 0)}, false, 0.0, -1, false},
      {"a span from inside", {L(10, 0)}, true, 1.0, -1, false},
      {"a span to inside", {L(10, 0)}, true, 0.0, 9.0, false},
      {"two segments", {L(10, 0), L(10, 5)}, true, 0.0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BCnt* piece = MakeContour(MakeChain(0, 0, c.steps));
    ASSERT_NE(piece, nullptr);
    if (c.stands) piece->id |= kPieceStands;
    // Distinct words at each end, which the span's ends take or leave.
    int n = 0;
    for (BCntElement* e = piece->first; e; e = e->next, ++n) {
      e->id = 10 + n;
      e->kind = 20 + n;
      e->pointFlag = 30 + n;
      e->codeIn = 40 + n;
      e->codeOut = 50 + n;
      e->z = 1.5 + n;
      e->param = 2.25 + 3 * n;
      e->paramIn = 4.5 + 5 * n;
      e->paramOut = 6.75 + 7 * n;
      e->linkIn = &cases[n];
      e->linkOut = &cases[n + 1];
      e->pointLink = 60 + n;
      e->segLink1 = &cases[n + 2];
      e->segLink2 = &cases[n + 3];
    }
    const double L = piece->last->cumLength;
    const double b = c.b < 0 ? L + (-c.b - 1) : c.b;
    BCntElement quick{}, cut{};
    BCntElement* quickSpan = nullptr;
    BCntElement* cutSpan = nullptr;
    const int made = WholeSegmentSpanInto(piece, c.a, b, &quick, &quickSpan);
    EXPECT_EQ(made == 0, c.shortcut);
    EXPECT_EQ(made == -1, !c.shortcut);
    ASSERT_EQ(CutElementsPieceLeavingLengthsInto(piece->first, piece->last, c.a, b, &cut,
                                                 &cutSpan, piece->id & kPieceStands),
              0);
    if (made == 0) {
      // The assembly takes a whole segment's span to be its two records,
      // and its ends' sources without walking the piece.
      ASSERT_NE(quickSpan->next, nullptr);
      EXPECT_EQ(quickSpan->next->next, nullptr);
      BCnt *qa, *qb, *ma, *mb;
      double pa, pb, ka, kb;
      WholeSegmentSpanSources(piece, c.a, b, &qa, &pa, &qb, &pb);
      MapPieceToSource(piece, c.a, &ma, &ka, nullptr);
      MapPieceToSource(piece, b, &mb, &kb, nullptr);
      EXPECT_EQ(qa, ma);
      EXPECT_EQ(qb, mb);
      EXPECT_EQ(std::memcmp(&pa, &ka, sizeof pa), 0) << pa << " " << ka;
      EXPECT_EQ(std::memcmp(&pb, &kb, sizeof pb), 0) << pb << " " << kb;
      ASSERT_NE(cutSpan, nullptr);
      const BCntElement* q = quickSpan;
      const BCntElement* k = cutSpan;
      for (int i = 0; q && k; q = q->next, k = k->next, ++i) {
        BCntElement qw = *q, kw = *k;
        qw.prev = qw.next = kw.prev = kw.next = nullptr;
        EXPECT_EQ(std::memcmp(&qw, &kw, sizeof qw), 0) << "element " << i;
      }
      EXPECT_EQ(q, nullptr);
      EXPECT_EQ(k, nullptr);
      // Its first step alone, as the assembly takes it for a span it joins
      // onto the one before: the start's point, linked to the same end.
      BCntElement lone{};
      BCntElement* loneSpan = nullptr;
      ASSERT_EQ(WholeSegmentSpanEndInto(piece, c.a, b, &lone, &loneSpan), 0);
      ASSERT_EQ(loneSpan, &lone);
      EXPECT_EQ(std::memcmp(&lone.x, &cutSpan->x, sizeof lone.x), 0);
      EXPECT_EQ(std::memcmp(&lone.y, &cutSpan->y, sizeof lone.y), 0);
      EXPECT_EQ(lone.prev, nullptr);
      ASSERT_NE(lone.next, nullptr);
      EXPECT_EQ(lone.next->prev, &lone);
      EXPECT_EQ(lone.next->next, nullptr);
      BCntElement lw = *lone.next, kw = *cutSpan->next;
      lw.prev = lw.next = kw.prev = kw.next = nullptr;
      EXPECT_EQ(std::memcmp(&lw, &kw, sizeof lw), 0);
      FreeBCntElements(&lone.next);
      // The assembly takes the piece's own end record, once the span's words
      // are read: the same words as the cut's end, the piece left its start.
      EXPECT_TRUE(WholeSegmentSpanHolds(piece, c.a, b));
      BCntElement taken{};
      BCntElement* const start = piece->first;
      BCntElement* const end = piece->last;
      ASSERT_EQ(TakeWholeSegmentSpanEnd(piece, &taken), end);
      EXPECT_EQ(piece->first, start);
      EXPECT_EQ(piece->last, start);
      EXPECT_EQ(start->next, nullptr);
      EXPECT_EQ(taken.next, end);
      EXPECT_EQ(end->prev, &taken);
      EXPECT_EQ(end->next, nullptr);
      BCntElement tw = *end, cw = *cutSpan->next;
      tw.prev = tw.next = cw.prev = cw.next = nullptr;
      EXPECT_EQ(std::memcmp(&tw, &cw, sizeof tw), 0);
      FreeBCntElements(&taken.next);
    } else {
      EXPECT_FALSE(WholeSegmentSpanHolds(piece, c.a, b));
      EXPECT_EQ(quickSpan, nullptr);
      BCntElement lone{};
      BCntElement* loneSpan = nullptr;
      EXPECT_EQ(WholeSegmentSpanEndInto(piece, c.a, b, &lone, &loneSpan), -1);
      EXPECT_EQ(loneSpan, nullptr);
    }
    if (quickSpan) FreeBCntElements(&quick.next);
    if (cutSpan) FreeBCntElements(cutSpan == &cut ? &cut.next : &cutSpan);
    FreeBCnt(piece);
  }
}

// A walk to a position started at an element of the chain near it (the
// resolution starts there, from the piece's items) maps the position to the
// very source and position, bit for bit, that a walk from the start gives,
// wherever the element lies: before the position, after it, on it.
TEST_F(OffsetTest, SourceMappedFromAnyElementIsTheWalksFromTheStart) {
  const double ta = gEngineTol.tolAccuracy;
  BCnt* piece = MakeContour(MakeChain(0, 0, {L(4, 0), L(4, 3), L(2, 3), L(2, 8), L(8, 8)}));
  ASSERT_NE(piece, nullptr);
  BCnt sources[8];
  int n = 0;
  std::vector<const BCntElement*> hints{nullptr};
  for (BCntElement* e = piece->first; e; e = e->next, ++n) {
    e->paramIn = 1.5 + 4 * n;
    e->paramOut = 2.75 + 4 * n;
    e->linkIn = &sources[n];
    e->linkOut = &sources[n + 1];
    hints.push_back(e);
  }
  const double L0 = piece->last->cumLength;
  // At and near a vertex (within and beyond the accuracy, either side),
  // inside segments, at the start and past the end.
  const double positions[] = {0,       0.5 * ta, 2 * ta,        1.0,     4 - 2 * ta,
                              4 - 0.5 * ta, 4.0, 4 + 0.5 * ta, 4 + 2 * ta, 5.5,
                              7.0,     8.25,    L0 - 0.5 * ta, L0,      L0 + 3};
  for (double x : positions) {
    BCnt* want;
    double wantPos, wantD;
    MapPieceToSource(piece, x, &want, &wantPos, &wantD);
    for (const BCntElement* hint : hints) {
      SCOPED_TRACE(::testing::Message() << "x " << x << " hint at "
                                        << (hint ? hint->cumLength : -1.0));
      BCnt* got;
      double pos, d;
      MapPieceToSourceFrom(piece, hint, x, &got, &pos, &d);
      EXPECT_EQ(got, want);
      EXPECT_EQ(std::memcmp(&pos, &wantPos, sizeof pos), 0) << pos << " " << wantPos;
      EXPECT_EQ(std::memcmp(&d, &wantD, sizeof d), 0);
    }
  }
  // A point gone to NaN leaves its length and every later one NaN: the walk
  // from the start passes over those elements, so one started at a hint
  // among them must walk back past them too.
  BCntElement* lost = piece->first->next->next->next;  // at 9 of 16
  std::vector<double> kept;
  for (BCntElement* e = lost; e; e = e->next) {
    kept.push_back(e->cumLength);
    e->cumLength = std::nan("");
  }
  for (double x : {1.0, 5.5, 8.25, std::nan("")}) {
    BCnt* want;
    double wantPos;
    MapPieceToSource(piece, x, &want, &wantPos, nullptr);
    for (const BCntElement* hint : hints) {
      SCOPED_TRACE(::testing::Message() << "lengths lost; x " << x << " hint "
                                        << (hint ? hint->x : -1.0) << " " << (hint ? hint->y : -1.0));
      BCnt* got;
      double pos;
      MapPieceToSourceFrom(piece, hint, x, &got, &pos, nullptr);
      EXPECT_EQ(got, want);
      EXPECT_EQ(std::memcmp(&pos, &wantPos, sizeof pos), 0) << pos << " " << wantPos;
    }
  }
  size_t k = 0;
  for (BCntElement* e = lost; e; e = e->next) e->cumLength = kept[k++];
  // What the walk from the start gives: inside the second segment, the
  // words between its ends; at its end (within the accuracy), the end's.
  BCnt* src;
  double pos;
  MapPieceToSource(piece, 5.5, &src, &pos, nullptr);
  EXPECT_EQ(src, &sources[2]);
  EXPECT_DOUBLE_EQ(pos, 6.75 + (9.5 - 6.75) * 1.5 / 3);
  MapPieceToSource(piece, 7 - 0.5 * ta, &src, &pos, nullptr);
  EXPECT_EQ(src, &sources[5]);
  EXPECT_EQ(pos, 9.5);
  MapPieceToSource(piece, L0 + 3, &src, &pos, nullptr);
  EXPECT_EQ(src, &sources[5]);
  EXPECT_EQ(pos, 2.75 + 4 * 5);
  FreeBCnt(piece);
}

}  // namespace

// A span's two ends map to their sources as each end alone does, where the
// walk for the far end goes on from where that for the near end stopped:
// ends inside one element, at element ends and within the accuracy of
// them, before the start, past the end, at the same point, and a pair out
// of order (each then walks alone).
TEST(MapPieceSpanToSources, AnswersAsEachEndAlone) {
  EngineToleranceScope fine(kEngineEps, 5 * kEngineEps);
  const double ta = gEngineTol.tolAccuracy;
  BCnt* piece = MakeContour(MakeChain(0, 0, {L(4, 0), L(4, 3), L(9, 3), L(9, 3.5), L(12, 3.5)}));
  ASSERT_NE(piece, nullptr);
  ASSERT_EQ(UpdateBCnt(piece), 0);
  BCnt sources[12]{};
  int n = 0;
  for (BCntElement* e = piece->first; e; e = e->next, ++n) {
    e->paramIn = 4.5 + 5 * n;
    e->paramOut = 6.75 + 7 * n;
    e->linkIn = &sources[2 * n];
    e->linkOut = &sources[2 * n + 1];
  }
  const double L = piece->last->cumLength;  // 15.5
  const double at[] = {-2.0, -0.5 * ta, 0.0,     0.5 * ta, 1.0, 3.0,       4.0 - 0.5 * ta,
                       4.0,  4.0 + ta,  5.5,     7.0,      7.0 + 0.5 * ta, 12.0 - ta,
                       12.0, 12.2,      12.5,    15.0,     L - 0.5 * ta,   L,
                       L + 1};
  for (double a : at) {
    for (double b : at) {
      SCOPED_TRACE(testing::Message() << "a " << a << " b " << b);
      BCnt *wantA, *wantB, *gotA, *gotB;
      double posA, posB, gotPosA, gotPosB;
      MapPieceToSource(piece, a, &wantA, &posA, nullptr);
      MapPieceToSource(piece, b, &wantB, &posB, nullptr);
      MapPieceSpanToSources(piece, a, b, &gotA, &gotPosA, &gotB, &gotPosB);
      EXPECT_EQ(gotA, wantA);
      EXPECT_EQ(gotB, wantB);
      EXPECT_EQ(std::memcmp(&gotPosA, &posA, sizeof posA), 0);
      EXPECT_EQ(std::memcmp(&gotPosB, &posB, sizeof posB), 0);
    }
  }
  FreeBCnt(piece);
}

namespace {

// Every word of two contours alike, bit for bit, but the addresses the
// elements link to (their order is compared instead).
template <class V>
bool SameBits(const V& a, const V& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
void ExpectContourWordsAlike(const BCnt* a, const BCnt* b) {
  EXPECT_TRUE(SameBits(a->id, b->id) && SameBits(a->closed, b->closed) &&
              SameBits(a->owner, b->owner) && SameBits(a->tag, b->tag) &&
              SameBits(a->xmin, b->xmin) && SameBits(a->xmax, b->xmax) &&
              SameBits(a->ymin, b->ymin) && SameBits(a->ymax, b->ymax) &&
              SameBits(a->source, b->source) && SameBits(a->value1, b->value1) &&
              SameBits(a->value2, b->value2) && SameBits(a->sourceLink1, b->sourceLink1) &&
              SameBits(a->sourceLink2, b->sourceLink2));
  const BCntElement *p = a->first, *q = b->first;
  for (int k = 0; p || q; p = p->next, q = q->next, ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(p && q);
    EXPECT_TRUE(SameBits(p->x, q->x) && SameBits(p->y, q->y));
    EXPECT_TRUE(SameBits(p->cumLength, q->cumLength));
    EXPECT_TRUE(SameBits(p->id, q->id) && SameBits(p->z, q->z));
    EXPECT_EQ(p->kind, q->kind);
    EXPECT_EQ(p->arcDir, q->arcDir);
    EXPECT_TRUE(SameBits(p->cx, q->cx) && SameBits(p->cy, q->cy) &&
                SameBits(p->radius, q->radius));
    EXPECT_TRUE(SameBits(p->pointFlag, q->pointFlag) && SameBits(p->codeIn, q->codeIn) &&
                SameBits(p->codeOut, q->codeOut));
    EXPECT_TRUE(SameBits(p->param, q->param) && SameBits(p->paramIn, q->paramIn) &&
                SameBits(p->paramOut, q->paramOut));
    EXPECT_TRUE(SameBits(p->linkIn, q->linkIn) && SameBits(p->linkOut, q->linkOut) &&
                SameBits(p->pointLink, q->pointLink) && SameBits(p->segLink1, q->segLink1) &&
                SameBits(p->segLink2, q->segLink2));
    EXPECT_EQ(p->prev == nullptr, q->prev == nullptr);
    if (p->next) {
      EXPECT_EQ(p->next->prev, p);
    }
  }
  EXPECT_TRUE(a->last && !a->last->next);
  EXPECT_EQ(a->last == a->first, b->last == b->first);
}
void ExpectEveryWordAlike(const BCnt* a, const BCnt* b) {
  for (int i = 0; a || b; a = a->next, b = b->next, ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(a && b);
    ExpectContourWordsAlike(a, b);
  }
}

// `list` as the run's preparation leaves it: updated under the run's
// tolerances, its elements numbered through the list, heights 1. For the
// cases below the preparation then changes nothing more.
BCnt* Prepared(BCnt* list, double accuracy) {
  EngineToleranceScope run(accuracy, 3 * accuracy);
  int id = 0;
  for (BCnt* c = list; c; c = c->next) {
    EXPECT_EQ(UpdateBCnt(c), 0);
    for (BCntElement* e = c->first; e; e = e->next) {
      e->id = ++id;
      e->z = 1.0;
    }
  }
  return list;
}

// How the run prepares its sources, where that differs from Prepared.
enum class Prep { kUpdated, kChorded, kRising, kLevels };

// `list` as a run that gives its arcs chords leaves it: numbered, heights 1
// (a rising distance keeps the start's), chords in place of each arc
// (under a rising distance, each whose distance changes along it), measured
// with them; a line, the arc a chord took over among them, carries no arc
// words.
BCnt* PreparedWithChords(BCnt* list, double accuracy, bool rising) {
  EngineToleranceScope run(accuracy, 3 * accuracy);
  int id = 0;
  for (BCnt* c = list; c; c = c->next) {
    if (rising) MeasureElements(c->first);
    else EXPECT_EQ(UpdateBCnt(c), 0);
    for (BCntElement* e = c->first; e; e = e->next) {
      e->id = ++id;
      if (!rising || e != c->first) e->z = 1.0;
    }
    for (BCntElement* e = c->first->next; e; e = e->next) {
      if (e->arcDir && (!rising || std::fabs(e->param - e->prev->param) > kEngineEps)) {
        EXPECT_EQ(ArcToChords(e->prev, e, accuracy), 0);
      }
    }
    EXPECT_EQ(UpdateBCnt(c), 0);
    for (BCntElement* e = c->first; e; e = e->next)
      if (!e->arcDir) e->cx = e->cy = e->radius = 0;
  }
  return list;
}

// `list` as the level-by-level offset prepares it: the words it uses for
// itself cleared (the arc words of lines among them), merged, kinds set,
// updated fine, numbered through the list.
BCnt* PreparedForLevels(BCnt* list, double accuracy) {
  int id = 0;
  for (BCnt* c = list; c; c = c->next) {
    for (BCntElement* e = c->first; e; e = e->next) {
      e->z = e->param = e->paramIn = e->paramOut = e->cumLength = 0;
      if (!e->arcDir) e->cx = e->cy = e->radius = 0;
    }
    {
      EngineToleranceScope run(accuracy, 3 * accuracy);
      EXPECT_EQ(MergeElements(c->first), 0);
      EXPECT_EQ(UpdateBCntKinds(c), 0);
    }
    EngineToleranceScope fine(kEngineEps, 5 * kEngineEps);
    EXPECT_EQ(UpdateBCnt(c), 0);
    for (BCntElement* e = c->first; e; e = e->next) e->id = ++id;
  }
  return list;
}

}  // namespace

// The caller's contours, as prepared, come back from the run as they were in
// every word of every element: lines and arcs, either way round, an island,
// each clean-up mode, layers, a rising distance, a run that makes nothing
// and one that fails in a later layer.
TEST_F(OffsetTest, SourcesComeBackAsPreparedInEveryWord) {
  using Make = BCnt* (*)();
  struct Case {
    Make make;
    int mode;
    double distance;
    int extra;
    int status;
    Prep prep = Prep::kUpdated;
  };
  const Make notched = [] {
    return MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3),
                                        L(8, 10), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}));
  };
  const Make notchedBack = [] {
    return MakeContour(MakeChain(0, 0, {L(0, 7), A(3, 10, 3, 7, -1), L(8, 10), L(10, 3),
                                        L(12, 10), L(20, 10), A(20, 0, 20, 5, -1), L(0, 0)}));
  };
  const Make island = [] {
    BCnt* outer = MakeRect(0, 0, 40, 40, true);
    outer->next = MakeCircle(20, 20, 5, -1);
    return outer;
  };
  // Distances rising along the contour, so that each arc is given chords.
  const Make rising = [] {
    BCnt* c = MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10), L(10, 3),
                                           L(8, 10), L(3, 10), A(0, 7, 3, 7, 1), L(0, 0)}));
    double d = 1.0;
    for (BCntElement* e = c->first; e; e = e->next, d += 0.05) e->param = d;
    return c;
  };
  const Case cases[] = {
      {[] { return MakeRect(0, 0, 10, 10, true); }, 1, 1.0, 0, kOffsetDone},
      {[] { return MakeRect(0, 0, 10, 10, false); }, 1, 1.0, 4, kOffsetDone},
      {notched, 1, 1.0, 0, kOffsetDone},
      {notched, 1, 1.0, 4, kOffsetDone},
      {notchedBack, 1, 1.0, 2, kOffsetDone},
      {[] { return MakeCircle(0, 0, 10, 1); }, 1, 1.0, 4, kOffsetDone},
      {[] { return MakeCircle(0, 0, 10, -1); }, 1, 1.0, 0, kOffsetDone},
      {island, 1, 1.0, 4, kOffsetDone},
      {island, 0, 1.0, 0, kOffsetDone},
      {notched, 2, 1.0, 0, kOffsetDone},
      {[] { return MakeRect(0, 0, 10, 10, true); }, 21, 1.0, 0, kOffsetDone},
      {[] { return MakeRect(0, 0, 10, 10, true); }, 1, 20.0, 0, kOffsetNoResult},
      {notched, 21, 1.0, 0, kOffsetDone, Prep::kChorded},
      {island, 21, 1.0, 2, kOffsetDone, Prep::kChorded},
      {rising, 11, 1.0, 0, kOffsetDone, Prep::kRising},
      {rising, 31, 1.0, 2, kOffsetDone, Prep::kRising},
      {notched, 1, 1.0, 0, kOffsetDone, Prep::kLevels},
      {notchedBack, 1, 1.0, 2, kOffsetDone, Prep::kLevels},
      {island, 1, 1.0, 3, kOffsetDone, Prep::kLevels},
      {[] { return MakeCircle(0, 0, 10, -1); }, 3, 1.0, 2, kOffsetDone, Prep::kLevels},
      {notched, 1, 20.0, 0, kOffsetNoResult, Prep::kLevels},
  };
  // The accuracy the run takes for 1e-6, which lies below its floor: the
  // chords' sagitta.
  constexpr double kRunAccuracy = 1.1920928955078125e-6;
  const auto prepare = [](BCnt* list, Prep prep) {
    switch (prep) {
      case Prep::kUpdated: return Prepared(list, 1e-6);
      case Prep::kChorded: return PreparedWithChords(list, kRunAccuracy, false);
      case Prep::kRising: return PreparedWithChords(list, kRunAccuracy, true);
      case Prep::kLevels: return PreparedForLevels(list, 1e-6);
    }
    return list;
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    BCnt* given = prepare(c.make(), c.prep);
    source_ = c.make();
    if (c.prep == Prep::kLevels) {
      SetOffsetAlgorithm(0);
      SetOffsetParams(c.distance, 1.0, c.mode, c.extra, 179.9, 0.0);
      EXPECT_EQ(OffsetContours(0, 1e-6, &source_, &result_), c.status);
      SetOffsetAlgorithm(1);
    } else {
      if (c.prep == Prep::kUpdated) Prepared(source_, 1e-6);
      EXPECT_EQ(Run(c.mode, c.distance, 1.0, c.extra, kPi - 0.001, 0.0), c.status);
    }
    ExpectEveryWordAlike(source_, given);
    FreeBCntList(&given);
    FreeBCntList(&source_);
    FreeBCntList(&result_);
  }
  // Esc on the third layer: the run fails after every source was turned.
  static int calls;
  ContourHostHooks hooks{};
  hooks.escHit = [] { return ++calls >= 3 ? 1 : 0; };
  SetContourHostHooks(&hooks);
  calls = 0;
  BCnt* given = Prepared(island(), 1e-6);
  source_ = Prepared(island(), 1e-6);
  const int st = Run(1, 1.0, 1.0, 4, kPi - 0.001, 0.0);
  EXPECT_TRUE(st == kOffsetCancelled || st == kOffsetFailed) << st;
  ExpectEveryWordAlike(source_, given);
  FreeBCntList(&given);
}

// A noted contour comes back as noted only while its chain holds the very
// elements noted, turned: one that lost an element is turned back and
// updated, as is one never noted; a contour gone from the list costs the
// others nothing.
TEST_F(OffsetTest, SourceNotesHandBackOnlyTheChainNoted) {
  SetEngineTolerances(kEngineEps, 5 * kEngineEps);
  const auto make = [] {
    BCnt* a = MakeContour(MakeChain(0, 0, {L(20, 0), A(20, 10, 20, 5, 1), L(12, 10),
                                           L(10, 3), L(8, 10), L(0, 10), L(0, 0)}));
    a->next = MakeRect(30, 0, 40, 10, true);
    a->next->next = MakeRect(50, 0, 60, 10, false);
    for (BCnt* c = a; c; c = c->next) EXPECT_EQ(UpdateBCnt(c), 0);
    return a;
  };
  // The run's turn, and the turn back of a contour without a note.
  const auto turn = [](BCnt* c) {
    c->last = c->first;
    ReverseElements(&c->first);
    EXPECT_EQ(UpdateBCnt(c), 0);
  };
  const auto dropFirst = [](BCnt** list) {
    BCnt* gone = *list;
    *list = gone->next;
    gone->next = nullptr;
    FreeBCnt(gone);
  };
  const auto nth = [](BCnt* list, int i) {
    while (i-- > 0) list = list->next;
    return list;
  };
  for (int lost = 0; lost < 3; ++lost) {
    SCOPED_TRACE(lost);
    source_ = make();
    BCnt* turned = make();  // turned alike, then turned back without notes
    BCnt* made = make();    // as noted
    OffsetIISourceNotes notes;
    for (BCnt* c = source_; c; c = c->next) {
      if (c != source_->next) notes.Note(c);  // the second goes unnoted
      turn(c);
    }
    for (BCnt* c = turned; c; c = c->next) turn(c);
    if (lost == 1) {  // the run's update dropped a point of the first
      for (BCnt* c : {source_, turned})
        DropElementsBetween(c->first->next, c->first->next->next->next);
    }
    if (lost == 2) {  // the first left the list
      for (BCnt** l : {&source_, &turned, &made}) dropFirst(l);
    }
    notes.TurnBack(source_, nullptr);
    const int unnoted = lost == 2 ? 0 : 1;
    for (int i = 0; i < CountContours(made); ++i) {
      SCOPED_TRACE(i);
      BCnt* want = nth(made, i);
      if (i == unnoted || (lost == 1 && i == 0)) {
        want = nth(turned, i);
        turn(want);
      }
      ExpectContourWordsAlike(nth(source_, i), want);
    }
    EXPECT_EQ(CountContours(source_), CountContours(made));
    FreeBCntList(&turned);
    FreeBCntList(&made);
    FreeBCntList(&source_);
  }
}
