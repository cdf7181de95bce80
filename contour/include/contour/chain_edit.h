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
// A chord measured elsewhere: the length of the differences (dx, dy). Any
// two points whose differences compare equal to these have that length to
// the last bit: the root reads only the differences' magnitudes.
struct KnownChord {
  double dx, dy, length;
};
CONTOUR_API int ClearStrayArcMarks(BCntElement* chain);
CONTOUR_API void SetElementKinds(BCntElement* chain);
CONTOUR_API int UpdateBCnt(BCnt* head);
// The tolerances a walk found a chain NormalizedAsItStands under: those in
// force then and those it was measured under.
struct StoodUnder {
  EngineTolerances now, measured;
};
// What normalizing a chain learns of the chain it leaves, without a walk
// of its own: `standing`, the chain's last element where the chain is known
// to be NormalizedAsItStands (null where that is not known), and the
// chain's extents (ElementsExtents) where `extentsKnown`.
struct NormalizedChain {
  BCntElement* standing = nullptr;
  bool extentsKnown = false;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};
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

// Appends the chain `more`, whose first element repeats the last point of
// *first, to *first (more's first element is freed; a null chain changes
// nothing, an empty *first takes more as it is). Lengths are left stale.
CONTOUR_API void AppendElementChain(BCntElement** first, BCntElement* more);
