#pragma once
#include "contour/export.h"
// Edits that change the shape of an element chain without changing the curve
// it describes: vertex insertion, splitting, restarting a closed chain,
// normalising, kind repair and merging. NormalizeElements and UpdateBCnt are
// the engine's common finishing steps; a result of 1 from either marks the
// chain degenerate and the caller drops it.
#include "contour/records.h"
#include "contour/tolerances.h"

CONTOUR_API int SplitElementsAtLength(double s, BCntElement* chain, BCntElement** vertex);
CONTOUR_API int SplitAtLength(double s, BCntElement* chain);
// Cuts an open chain at s1 (s2 unused), or a closed chain into the stretch
// from the smaller to the larger position (first) and the rest over the
// start point (second). A closed chain may get a new first element: use
// the outputs, not the chain passed in.
CONTOUR_API int SplitChainAtLengths(double s1, double s2, BCntElement* chain, BCntElement** first,
                        BCntElement** second);
CONTOUR_API int RestartAtLength(double s, BCntElement** chain);
// The element chain of the contour between two positions (reversed when
// from > to); a position beyond the end (3.4028234663852886e38) stands for
// the end. Null for a piece shorter than tolAccuracy. 0, or 1 on failure.
CONTOUR_API int CutBCntBetween(const BCnt* contour, double from, double to, BCntElement** out);
CONTOUR_API int RestartAtNearestPoint(double x, double y, BCntElement** chain);
CONTOUR_API int NormalizeElements(BCntElement* chain);
// NormalizeElements for a chain of exactly two elements, without the walk
// over a chain of any length; `centreFits` (may be null) tells whether an
// arc's centre fits its ends afterwards (always for a line), as
// ArcCentreFits would.
CONTOUR_API int NormalizeTwoElements(BCntElement* chain, bool* centreFits);
// A chord measured elsewhere: the length of the differences (dx, dy). Any
// two points whose differences compare equal to these have that length to
// the last bit: the root reads only the differences' magnitudes.
struct KnownChord {
  double dx, dy, length;
};
// NormalizeTwoElements, taking the chord of the two points from `known`
// (may be null) where their differences match its own.
CONTOUR_API int NormalizeTwoElements(BCntElement* chain, bool* centreFits, const KnownChord* known);
CONTOUR_API int ClearStrayArcMarks(BCntElement* chain);
CONTOUR_API void SetElementKinds(BCntElement* chain);
CONTOUR_API int UpdateBCnt(BCnt* head);
// UpdateBCnt, telling in `stands` (may be null) whether the contour is then
// known, without a walk of its own, to be NormalizedAsItStands under the
// tolerances in force (false where the update fails or that is not known).
CONTOUR_API int UpdateBCntNoting(BCnt* head, bool* stands);
// True when NormalizeElements(chain) would change nothing but the lengths:
// no point lies within tolAccuracy of the one before, a last point within
// tolAccuracy of the first lies on it already, every arc's centre fits its
// ends (RefitArcCentre leaves it), and the start and back links are those
// MeasureElements sets. A chain measured since it last changed, under the
// tolerances in force, then holds the very lengths normalizing would give
// it. With `measured`, the tolerances it was measured under: true only
// where measuring under either gives the same lengths as well.
CONTOUR_API bool NormalizedAsItStands(const BCntElement* chain);
CONTOUR_API bool NormalizedAsItStands(const BCntElement* chain, const EngineTolerances& measured);
// NormalizedAsItStands under the tolerances in force, leaving the chain's
// last element in `last` where it holds.
CONTOUR_API bool NormalizedAsItStands(const BCntElement* chain, const BCntElement** last);
// The tolerances a walk found a chain NormalizedAsItStands under: those in
// force then and those it was measured under.
struct StoodUnder {
  EngineTolerances now, measured;
};
// NormalizedAsItStands(chain, measured) for a chain found so under `stood`
// and unchanged since, `last` its last element: told without a walk where
// the tolerances in force leave every test of one known to hold but that of
// the ends (points no nearer than apart then, arcs measured alike as then,
// centres fitting within tolerances no finer); elsewhere the walk.
CONTOUR_API bool NormalizedAsItStandsSince(const BCntElement* chain, const BCntElement* last,
                               const EngineTolerances& measured, const StoodUnder& stood);
// NormalizedAsItStands under the tolerances in force for a chain of lines
// just measured (MeasureElements) whose measuring walk found every point
// beyond the accuracy of the one before (`apart`, as NormalizedAsItStands
// tests it) and ended at `last`: only the ends are left to test.
CONTOUR_API bool LinesStandAsMeasured(const BCntElement* chain, bool apart, const BCntElement* last);
// NormalizingOnlyMeasures for a chain of lines, its back links set, whose
// points lie beyond the accuracy of the one before (`apart`), ending at
// `last`.
CONTOUR_API bool LinesStandApart(const BCntElement* chain, bool apart, const BCntElement* last);
// True when NormalizeElements(chain) would change nothing but the lengths,
// whatever lengths the chain holds now (NormalizedAsItStands without them).
CONTOUR_API bool NormalizingOnlyMeasures(const BCntElement* chain);
// NormalizeElements but for the lengths, for a chain normalized again before
// its lengths are read: they are left as they are (stale), and only that
// later normalizing measures the chain.
CONTOUR_API int NormalizeElementsLeavingLengths(BCntElement* chain);
// NormalizeElementsLeavingLengths, leaving the chain's last element in
// `last` where it succeeds; where it fails the chain keeps its elements
// (and `last` is not set).
CONTOUR_API int NormalizeElementsLeavingLengthsTo(BCntElement* chain, BCntElement** last);
// NormalizeElementsLeavingLengthsTo, `stands` telling where it succeeds
// whether the chain is known to stand as it leaves it: normalizing it so
// again would leave it as it is, its last element `last`.
CONTOUR_API int NormalizeElementsLeavingLengthsStanding(BCntElement* chain, BCntElement** last,
                                            bool* stands);
// NormalizeElements, setting `onlyMeasured` when it changed nothing but the
// lengths: the chain is then NormalizedAsItStands.
CONTOUR_API int NormalizeElementsNoting(BCntElement* chain, bool* onlyMeasured);
// What normalizing a chain learns of the chain it leaves, without a walk
// of its own: `standing`, the chain's last element where the chain is known
// to be NormalizedAsItStands (null where that is not known), and the
// chain's extents (ElementsExtents) where `extentsKnown`.
struct NormalizedChain {
  BCntElement* standing = nullptr;
  bool extentsKnown = false;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};
// NormalizeElementsNoting, leaving what it learns in `facts`.
CONTOUR_API int NormalizeElementsNoting(BCntElement* chain, bool* onlyMeasured, NormalizedChain* facts);
// NormalizeElements, leaving the chain's last element in `last` and what
// its walk learns in `facts` where it succeeds.
CONTOUR_API int NormalizeElementsKnowingEnd(BCntElement* chain, BCntElement** last, NormalizedChain* facts);
// UpdateMeasuredBCnt of a contour whose chain `facts` tells stands
// normalized: its closed flag, and its extents unless they are known.
CONTOUR_API void ApplyClosedAndExtentsFrom(BCnt* head, const NormalizedChain& facts);
// UpdateBCnt of a contour whose chain holds its current lengths (measured
// since it last changed, under the tolerances in force or `measured`): a
// chain that normalizing would leave as it stands is not measured again.
CONTOUR_API int UpdateMeasuredBCnt(BCnt* head);
CONTOUR_API int UpdateMeasuredBCnt(BCnt* head, const EngineTolerances& measured);
// UpdateMeasuredBCnt(head, measured), setting `stood` when the chain stood
// normalized as it was under both sets of tolerances, so that only its
// closed flag and extents were taken anew: it then stands as an update
// under the tolerances in force leaves it, and a further update under them
// would change nothing until the contour changes.
CONTOUR_API int UpdateMeasuredBCntNoting(BCnt* head, const EngineTolerances& measured, bool* stood);
// UpdateMeasuredBCntNoting for a contour found standing under `since` and
// unchanged since, its closed flag and extents taken then: where the
// standing carries over (NormalizedAsItStandsSince) only its ends are
// tested, and one that stands keeps the closed flag and extents it holds
// under those very tolerances (elsewhere they are taken anew).
CONTOUR_API int UpdateMeasuredBCntSince(BCnt* head, const EngineTolerances& measured, const StoodUnder& since,
                            bool* stood);
// ReverseElements and UpdateBCnt of head's chain (its last element the
// former first even where the update fails). `since`, where given: the
// contour was found standing under it and has not changed since; where
// that carries over to the tolerances in force, for a chain measured under
// them, the update only measures the turned chain, which then stands under
// `since` as well, and `stands` (may be null) is set. Without `takeExtents` a contour
// found standing keeps the extents it holds, for a caller that takes them
// anew before they are read.
CONTOUR_API int UpdateReversedBCnt(BCnt* head, const StoodUnder* since, bool* stands,
                       bool takeExtents = true);
CONTOUR_API int UpdateBCntClearArcMarks(BCnt* head);
// The same operation under the name the pass modules use.
inline int UpdateBCntKinds(BCnt* head) { return UpdateBCntClearArcMarks(head); }
// Joins consecutive segments that continue one line or one circle (a merged
// arc sweeps at most 270 degrees); returns the final NormalizeElements result.
CONTOUR_API int MergeElements(BCntElement* chain);
// MergeElements for a chain that, where `standing`, stands normalized under
// the tolerances in force with its lengths measured under them (as
// UpdateBCntNoting tells): where nothing merges, it is left as it stands.
CONTOUR_API int MergeElementsOf(BCntElement* chain, bool standing);

// Appends the chain `more`, whose first element repeats the last point of
// *first, to *first (more's first element is freed; a null chain changes
// nothing, an empty *first takes more as it is). Lengths are left stale.
CONTOUR_API void AppendElementChain(BCntElement** first, BCntElement* more);

// Frees the elements strictly between a and b and links a to b.
CONTOUR_API void DropElementsBetween(BCntElement* a, BCntElement* b);

// The closed-and-extents rule: `last` by walking the chain, `closed` when the
// last point lies strictly within tolFar of the first, extents of the chain.
CONTOUR_API void ApplyClosedAndExtents(BCnt* head);
// The same for a chain whose last element the caller knows; ApplyClosedTo
// sets `last` and `closed` only, for a caller that holds the extents too.
CONTOUR_API void ApplyClosedAndExtentsTo(BCnt* head, BCntElement* last);
CONTOUR_API void ApplyClosedTo(BCnt* head, BCntElement* last);
