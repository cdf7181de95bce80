#pragma once
// The inner stages of the piece-based offset (OffsetContoursAlt), exposed
// for the engine's own tests and for callers that work on offset pieces.
//
// Element words on offset pieces and results: `param` the offset distance of
// the vertex, `paramIn`/`paramOut` the source position of the point as the
// end of its segment / the start of the next one, `linkIn`/`linkOut` the
// matching source contours, `codeIn` the side code (1 segment offset, 2
// corner join or reversal cap, 3 head cap, 4 tail cap), `codeOut` cut marks.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "contour/chain_edit.h"
#include "cut.h"
#include "contour/records.h"
#include "box_runs.h"
#include "chord_notes.h"
#include "loop_free.h"
#include "contour/tolerances.h"
#include "chain_edit_internal.h"

struct PieceGroup;

// A layer contour OffsetIIFinishLayer found standing normalized twice and
// left so: under `under`, as the layer made it (its lengths measured under
// them too), and under `after`, its last update, with those lengths. Its
// closed flag and extents as taken under `under`.
struct OffsetIILayerStood {
  const BCnt* contour;
  EngineTolerances under, after;
  int closed;
  double xmin, xmax, ymin, ymax;
};

class OffsetIIKeptGroups;

struct OffsetIIState {
  double cornerAngleMin;
  double cornerAngleMax;
  double previousDistance;
  double cumulativeDistance;
  double stepLength;
  int mode;
  double accuracy;
  double layerDistance;
  int layerNumber;
  int cornerFlags;
  int cleanupMode;   // 0 full clean-up, 1 each contour on its own, 2 minimal
  int distanceMode;  // 0 one distance, 1/3 per-vertex distances, 2 rising along the contour
  int layerMode;     // 0 successive layers, 1 both sides, 2 two passes, 3 three passes
  int cycleFlags;    // bit 0 closed source, bit 1 layer mode 1
  BCnt* workingContours;
  BCnt* layerContours;
  BCnt* sourceContours;
  // The tolerances OffsetIIFinishLayer leaves the layer's contours measured
  // under (its last update; the relinking after it changes no point).
  EngineTolerances layerMeasured;
  // The tolerances the working contours were measured under, known while
  // they stand as BuildWorking or OffsetIIPromoteLayer made them.
  EngineTolerances workingMeasured;
  bool workingMeasuredKnown;
  // Working contours BuildWorking made standing normalized, each with the
  // tolerances it was found so under (known while workingMeasuredKnown).
  std::vector<std::pair<const BCnt*, StoodUnder>> workingStood;
  // Layer contours BuildWorking found standing, each with the tolerances it
  // stood under: nothing changes them after, as results of the run.
  std::vector<std::pair<const BCnt*, StoodUnder>> resultStood;
  // Contours of the layer just finished that stand as it left them (see
  // OffsetIILayerStood), in layer order, until the next layer's working
  // contours are built from them.
  std::vector<OffsetIILayerStood> layerStood;
  // Contours the clean-up of the last source contour (OffsetIIContour) left
  // known NormalizedAsItStands by its last update, under the tolerances it
  // tells: the resolution that follows it needs no walk to find them so.
  std::vector<const BCnt*> cleanedStanding;
  // The contours the last resolution of pieces kept, each found crossing
  // itself nowhere: the loop removal of the next layer searches again only
  // those that changed since.
  LoopFreeChains loopFree;
  // The groups kept of the last layer's contours, while a run lasts.
  OffsetIIKeptGroups* keptGroups = nullptr;
  // The chords the clean-up's update measured of each contour it made, for
  // the offset of the next layer and the turn of the results at the run's
  // end, while the run lasts.
  ChordNotes chordNotes;
};
extern OffsetIIState& gOffsetII;

// The side-list test of contours that cross nothing, as tests watch it: with
// measureAll it measures every contour and builds the pieces of every
// target, leaving none out as surely clear; the counts tell how many
// contours it kept unmeasured and how many it dropped. It outlives a run
// (a run resets gOffsetII).
struct OffsetIISideCheck {
  bool measureAll = false;
  long long keptUnmeasured = 0;
  long long dropped = 0;
};
extern OffsetIISideCheck& gOffsetIISideCheck;

struct OffsetIICornerState {
  double prevEndX, prevEndY;    // Q
  double prevTanX, prevTanY;    // tQ
  double prevSrcX, prevSrcY;    // sQ
  double startX, startY;        // P
  double startTanX, startTanY;  // tP
  double srcStartX, srcStartY;  // sP
  double endX, endY;
  double endTanX, endTanY;
  double srcEndX, srcEndY;
};
extern OffsetIICornerState& gOffsetIICorner;

// Moves the end point, end tangent and source end direction of the segment
// just offset into the previous-end fields (Q, tQ, sQ).
void OffsetIICornerAdvance();

// Decodes a mode into the three options; 0, or 1 for a mode that has none.
int OffsetIIDecodeMode(int mode, int* cleanupMode, int* distanceMode, int* layerMode,
                       int* message);

// Pieces of one source contour.
// Normalizes a chain of one segment; true when it then stands normalized
// as it is (NormalizedAsItStands), told without walking it again.
// `known`, where given, may hand over the chord (NormalizeTwoElements).
bool OffsetIINormalizeSegment(BCntElement* chain, const KnownChord* known = nullptr);
int OffsetIIElement(const BCntElement* from, const BCntElement* to, const BCntElement* arc,
                    int mode, BCnt* owner, BCntElement** chain);
int OffsetIICornerClass(const BCntElement* corner);
int OffsetIICuspNeedsCap(const BCnt* source, int side, const BCntElement* corner);
int OffsetIIEndCap(const BCntElement* corner, BCntElement** chain);
int OffsetIIHeadPass(BCnt* source, BCnt** list);
int OffsetIITailPass(BCnt* source, BCnt** list);
int OffsetIIBuildPieces(BCnt* source, int side, BCnt** list);
// `cleanedUnder`, when given: the tolerances each list's contours were
// last updated under by the clean-up (two entries, first and second list).
int OffsetIIContour(BCnt* source, BCnt** firstList, BCnt** secondList,
                    EngineTolerances* cleanedUnder = nullptr);

// Corner joins.
int OffsetIICornerJoin(const BCntElement* corner, BCntElement** chain);
int OffsetIIArcCorner(const BCntElement* before, const BCntElement* corner,
                      const BCntElement* after, double D, double cornerAngleMin,
                      double cornerAngleMax, double accuracy, int side, int cornerFlags,
                      BCntElement** chain);
int OffsetIIPointAtRadius(double px, double py, double radius, double sx, double sy,
                          const BCntElement* extension, double* x, double* y);
int OffsetIIFillet(double s1x, double s1y, const BCntElement* ext1, double s2x, double s2y,
                   const BCntElement* ext2, double radius, double* t1x, double* t1y,
                   double* t2x, double* t2y, double* cfx, double* cfy);

// Crossing clean-up of a piece list into offset contours.
// A piece whose id holds this bit is NormalizedAsItStands, its lengths
// measured under the tolerances in force: the update of the raw pieces sets
// it where it knows so, and whatever changes a piece's chain clears it.
constexpr int kPieceStands = 64;
int OffsetIICleanup(BCnt** list);
// The span a standing piece of one segment keeps whole, from `a` (at most
// 0) to `b` (at least its length), is the one CutElementsPieceLeavingLengthsInto
// gives, made without planning a cut: nearly every piece of a long polygon's
// offset is kept so. Whether the piece and [a, b] make such a span (where
// not, the cut could give something else).
bool WholeSegmentSpanHolds(const BCnt* piece, double a, double b);
// Its first record in two steps: the start's point alone (links cleared),
// then the record's other words (its links kept). The assembly takes the
// second step only for a span it does not join onto the one before.
void WholeSegmentSpanPoint(const BCnt* piece, BCntElement* firstRecord);
void WholeSegmentSpanStart(const BCnt* piece, double a, BCntElement* firstRecord);
// The end record of such a span taken out of the piece, rather than copied,
// and linked after `firstRecord` (the words read from the piece's end, its
// span's sources and start, are read before): the piece is left its start
// point alone. Returns the record.
BCntElement* TakeWholeSegmentSpanEnd(BCnt* piece, BCntElement* firstRecord);
// The sources MapPieceToSource gives a span's ends a and b where
// WholeSegmentSpanHolds (a whole standing segment).
void WholeSegmentSpanSources(const BCnt* piece, double a, double b, BCnt** sourceA,
                             double* posA, BCnt** sourceB, double* posB);
int TrimEndCaps(BCnt** list);
// The source contour and position a point of a piece at length x comes
// from, and the offset distance there (`distance` may be null where the
// caller has no use for it: in the per-vertex modes it walks the source).
void MapPieceToSource(const BCnt* piece, double x, BCnt** source, double* sourcePos,
                      double* distance);
// The same, its walk along the piece started at `hint` (an element of the
// piece's chain near x; null: its start): the answer is the same.
void MapPieceToSourceFrom(const BCnt* piece, const BCntElement* hint, double x, BCnt** source,
                          double* sourcePos, double* distance);
// MapPieceToSource's sources and positions (no distances) for both ends of
// a span from a to b, the walk for b going on from where that for a stopped.
void MapPieceSpanToSources(const BCnt* piece, double a, double b, BCnt** sourceA, double* posA,
                           BCnt** sourceB, double* posB);
double OffsetDistanceAt(const BCnt* contour, double s);

// Kept spans of a piece and the scratch buffer of the distance checks.
struct KeptSpans {
  double* positions;
  int count;
  int capacity;
  BCnt* previousPartner;
  BCnt* nextPartner;
  // The piece's cut from the first position, as the crossings last worked
  // it out where they cut the piece from inside (else null): the spans'
  // assembly cuts there again.
  CutStart* start;
  // The record lies in a block of many (the clean-up's first lists), which
  // its owner frees: freeing the list frees only positions it grew.
  bool pooled;
};
int SpanListInsert(KeptSpans** list, int index, double position);
void SpanListFree(KeptSpans** list);
// A piece keeps its span list in the word after its owner link.
inline KeptSpans* SpansOf(const BCnt* piece) { return reinterpret_cast<KeptSpans*>(piece->tag); }
inline void SetSpans(BCnt* piece, KeptSpans* spans) {
  piece->tag = reinterpret_cast<std::intptr_t>(spans);
}
inline void FreeSpansOf(BCnt* piece) {
  KeptSpans* k = SpansOf(piece);
  SpanListFree(&k);
  SetSpans(piece, nullptr);
}
// One call of SubtractSpans, as made.
struct SpanCut {
  int kind, flag;
  double x1, x2, elementStart, elementEnd;
};
struct SpanBuffer {
  double* positions;
  int count;
  int capacity;
  // When set, every SubtractSpans on the buffer is noted here as well.
  std::vector<SpanCut>* cuts = nullptr;
};
int SubtractSpans(int kind, double x1, int flag, double x2, double elementStart,
                  double elementEnd, SpanBuffer* buffer);
// Removes from the buffer every stretch of the piece element `p` (from the
// point of its predecessor) that lies within the shrunken offset distance of
// the body of the source element `S` (from the point of its predecessor).
// `kept`, when given, holds S's band for later tests of S: made here on the
// first that needs it, read by the rest (line_band.h).
struct KeptLineBand;
int ElementBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer,
                    KeptLineBand* kept = nullptr);
int LineLineBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer);
int LineArcBandTest(const BCntElement* S, const BCntElement* p, SpanBuffer* buffer);
// Distance from the span's start to the point: 0 below tolFar, negative when
// the point lies farther from the span's end than the start does.
double SignedSpanDistance(double x0, double y0, double x1, double y1, double x, double y);
void LineVertexDiscTest(double vx, double vy, double r, const BCntElement* p, int* kind,
                        double* x1, int* flag, double* x2);
void ArcVertexDiscTest(double vx, double vy, double r, const BCntElement* p, int* kind,
                       double* x1, int* flag, double* x2);
// The elements of the source contour of a clean-up in order, with a box
// around each and around runs of them, gathered once for all its junction
// checks: a check passes over the runs that lie beyond reach of the piece it
// measures, and finds the element at a position without walking the contour.
struct JunctionSource {
  const BCnt* source = nullptr;
  std::vector<const BCntElement*> elements;
  std::vector<RunBox> boxes;     // each element's (the first element's point)
  std::vector<RunBox> runBoxes;  // of each run of kRun elements
  // each element's box turned by 45 degrees: its extents along x + y and
  // x - y (DiagonalBox), which with its box bound it by an octagon
  std::vector<RunBox> diagonals;
  bool ascending = true;      // the lengths along never decrease
  bool finite = true;         // every box is finite
  static constexpr size_t kRun = 16;
  // What a check gathers of the piece it measures, kept from one check to
  // the next so that its buffers are not made anew at every junction.
  struct PieceScratch;
  std::shared_ptr<PieceScratch> piece;
  // The bands of the source's straight elements, each made when a check
  // first band-tests it and kept until the source changes.
  struct Bands;
  std::shared_ptr<Bands> bands;
};
// Cuts out of the kept spans of P and N what comes too near the source at
// their junction; `nBeforeP` when N lies before P in the piece list.
int CheckJunctionDistance(BCnt* list, BCnt* P, BCnt* N, bool nBeforeP, JunctionSource* source,
                          SpanBuffer* buffer, int* resultP, int* resultN);

// Resolution of a layer's pieces and contours, and the layer finish.
// The piece graph of the resolution, on a group list the caller keeps. A
// group's flags hold its state (0 free, 1 short, 2 discarded, 3 runs along
// another piece), its tag the corner mark, its side words the node numbers
// of its ends (negative without a crossing). `degrees` counts the ends at
// each node. Closed pieces may be split at their middle by the
// classification. 0, 1 out of memory, 10 Esc.
int OffsetIINumberPieceEnds(PieceGroup* graph, std::vector<int>* degrees);
int OffsetIIClassifyPieces(PieceGroup* graph, std::vector<int>* degrees, double progressStart,
                           double progressEnd);
// The next cycle (or open chain) of pieces that are free, short or run
// along another, with a reverse flag per piece; empty when none is left.
// A cycle of pieces that only run along each other is not returned. Pieces
// that lead nowhere are discarded. 0, 1 (path too long), 10 Esc.
int OffsetIIFindCycle(PieceGroup* graph, std::vector<int>* degrees,
                      std::vector<PieceGroup*>* pieces, std::vector<int>* reversed);
// Where piece S comes within (low, high) of piece N: code 0 with the point
// and position on S and the nearest point and position on N; a positive
// code when S runs along N nearer than low; -1 / -2 when neither is found.
struct PieceApproach {
  int code = -1;
  double x = 0, y = 0, pos = 0;
  double nx = 0, ny = 0, npos = 0;
};
int OffsetIIPieceApproach(const PieceGroup* s, const PieceGroup* n, double low, double margin,
                          double high, PieceApproach* out);
// 1 in inside when the point lies in the fan between the piece and its
// source point (a piece made by a corner). 0, or 1 when out of memory.
int OffsetIIInCornerFan(double x, double y, const PieceGroup* piece, int* inside);
// The groups of a layer's contours taken whole (each from its start to its
// end, as ContourPieceToGroup builds it under the tolerances in force), for
// the distance tests of the layer's resolution: the test of a contour that
// the resolution of its pieces keeps, and those of the contours that cross
// no other, take each such contour whole, one after the other, and share
// one group. A group points into its contour's elements and holds their
// positions and boxes: it is the group a new build would give only while
// the contour stays as it was, so whoever changes or frees a contour while
// the groups are kept forgets its group first. One kept under other
// tolerances is built anew.
class OffsetIIWholeGroups {
 public:
  OffsetIIWholeGroups() = default;
  OffsetIIWholeGroups(const OffsetIIWholeGroups&) = delete;
  OffsetIIWholeGroups& operator=(const OffsetIIWholeGroups&) = delete;
  ~OffsetIIWholeGroups();
  // The group of `c` whole, null for a contour too short to group: the one
  // kept, or one built now and kept from now on. 1 when out of memory.
  int Get(const BCnt* c, const PieceGroup** out);
  // Before `c` changes or is freed.
  void Forget(const BCnt* c);
  // Forgets every group.
  void Clear();

 private:
  struct Entry {
    const BCnt* contour;
    PieceGroup* group;
    EngineTolerances under;
  };
  std::vector<Entry> entries_;
  friend class OffsetIIKeptGroups;
};

// The groups of a layer's contours taken whole, kept past the layer for the
// distance tests of the next one, whose sources are working copies of those
// contours: a copy whose chain is, bit for bit, the chain its contour's
// group was built from takes that group (pointed at the copy's elements)
// rather than a new build. The run owns it; gOffsetII.keptGroups points to
// it while the run lasts.
class OffsetIIKeptGroups {
 public:
  OffsetIIKeptGroups() = default;
  OffsetIIKeptGroups(const OffsetIIKeptGroups&) = delete;
  OffsetIIKeptGroups& operator=(const OffsetIIKeptGroups&) = delete;
  ~OffsetIIKeptGroups();
  // Forgets the groups kept so far and takes over those of `whole` (which
  // then holds none), each with the chain it was built from.
  void Keep(OffsetIIWholeGroups& whole);
  // The group of `copy` whole, built under the tolerances in force, where a
  // kept one serves (it is then the caller's); null where none does.
  PieceGroup* Take(const BCnt* copy);
  // Forgets every group kept.
  void Clear();

 private:
  // What the build of a whole group reads of an element.
  struct Point {
    double x, y, cumLength, cx, cy, radius;
    int arcDir;
  };
  struct Kept {
    const BCnt* contour;
    PieceGroup* group;
    EngineTolerances under;
    double length;                 // the end of the range built
    std::vector<Point> chain;
    std::vector<std::size_t> ends;  // each item's first and last element, by index
  };
  std::vector<Kept> kept_;
};
// `measured`, when known: the tolerances the list's contours were last
// updated under (see UpdateMeasuredBCnt), their closed flags and extents
// taken under them too. `standing`, when given, tells
// whether every contour it leaves stands as an update under the tolerances
// in force on return would leave it: normalized, with its closed flag and
// extents taken under those tolerances, unchanged since.
// `whole`, when given, keeps the groups the tests took of the contours left
// in the list (and of no other).
int OffsetIIResolvePieces(double progressStart, double share, BCnt** list,
                          const EngineTolerances* measured = nullptr, bool* standing = nullptr,
                          OffsetIIWholeGroups* whole = nullptr);
// `unchanged`, when given, tells whether every contour the layer holds on
// return is one it held before, as it was (others dropped). `whole`, when
// given: groups kept of layer contours, as above; it keeps none of a
// contour the call frees, and none at all after a failure.
int OffsetIIResolveContours(CrossNode* crossings, double progressStart, double progressEnd,
                            bool* unchanged = nullptr, OffsetIIWholeGroups* whole = nullptr);
int OffsetIICheckLone(const BCnt* contour);
// 1 keep; 0 when the contour folds back too near the contour two layers back.
int OffsetIICheckGrandSource(const BCnt* contour);
// `updated`: every layer contour was last updated under the tolerances in
// force and has not changed since (see UpdateMeasuredBCnt). `standing`
// besides: that update found each standing as it was (NormalizedAsItStands
// under these tolerances), so it holds its closed flag and extents under
// them and needs no update. The contours found standing again by the last
// update are noted in layerStood.
int OffsetIIFinishLayer(int layerNumber, bool updated = false, bool standing = false);
void OffsetIIRelinkSources(BCnt* contour);
// UpdateMeasuredBCntNoting(c, measured, standing) for a contour of the layer
// just finished, told without a walk where that layer noted `c` standing
// (`noted`, taken from layerStood) under the tolerances in force and under
// `measured`: the test of standing under these for lengths taken under
// `measured` tests each step for points apart and arcs measured alike just
// as the test under `measured` did, and each centre and the ends just as
// the test under these did; the closed flag and extents are those taken
// under these.
int OffsetIIUpdateLayerContour(BCnt* c, const EngineTolerances& measured,
                               const std::vector<OffsetIILayerStood>& noted, bool* standing);
// The note's part of OffsetIIUpdateLayerContour: true, with the closed flag
// and extents the note holds, where `noted` tells `c` standing so; false
// (nothing changed) where only a walk could tell.
bool OffsetIITakeLayerNote(BCnt* c, const EngineTolerances& measured,
                           const std::vector<OffsetIILayerStood>& noted);
// The source point of a contour's position and the distance between them;
// the source point itself too when asked (where there is a source). Without
// a distance to fill the distance is not measured. The walks along the
// contour start at `hint` (an element of its chain near the position).
void OffsetIISourceDistance(const BCnt* contour, double position, BCnt** source,
                            double* sourcePos, double* distance, double* sourceX = nullptr,
                            double* sourceY = nullptr, const BCntElement* hint = nullptr);

// The caller's contours as the run prepared them, each noted just before the
// run turns it round, so that the end of the run hands it back as it was in
// every field of every element without turning and measuring it again.
class OffsetIISourceNotes {
 public:
  // Notes `c`, just updated and measured; short of memory it goes unnoted.
  void Note(BCnt* c);
  // Turns the contours of `list` before `until` (all of them where null)
  // back: one whose chain still holds the very elements noted, in the turned
  // order, gets the noted contour back; any other is turned and updated
  // under the tolerances in force (the run's updates of its sources may drop
  // points). The list may have lost contours since they were noted.
  void TurnBack(BCnt* list, const BCnt* until) const;

 private:
  struct Noted {
    BCnt* contour;
    BCnt head;
    std::vector<BCntElement> elements;  // first to last
  };
  bool StillTurned(const BCnt* c, const Noted& n) const;
  std::vector<Noted> notes_;
};

// Layer steps of the driver.
int OffsetIILayer(int layerNumber);
BCnt* OffsetIIPromoteLayer();
int ArcToChords(BCntElement* previous, BCntElement* arc, double tolerance);
// Removes narrow spikes: vertices where the contour turns back by more than
// `angle` next to an element shorter than `length`. `measured`: the chain
// already holds its current lengths. `removedAny` (may be null): whether a
// spike was removed.
int RemoveContourSpikes(BCnt* contour, double angle, double tolerance, double length,
                        double d1, double d2, bool measured = false,
                        bool* removedAny = nullptr);
