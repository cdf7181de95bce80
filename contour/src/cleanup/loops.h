#pragma once
#include "contour/chain_ops.h"
// Splitting self-crossing contours into crossing-free ones, and restarting
// closed contours at a position while keeping a crossing list valid.
#include "contour/link.h"
#include "contour/records.h"
#include "contour/tolerances.h"
#include "area_internal.h"
#include "chain_edit_internal.h"

class LoopFreeChains;
struct StoodUnder;

// RemoveContourLoops for contours each standing as last measured under
// `measured` (nothing changed them since): one that normalizing would leave
// as it stands keeps its lengths. The contours it leaves or makes stand as
// updated under the tolerances in force (see FilterMeasuredContours).
// `standing`, when given, is set when every contour it leaves stood
// normalized as it was (UpdateMeasuredBCntNoting) and crossed itself
// nowhere: the list is then as it came, and each contour holds the lengths,
// closed flag and extents an update under the tolerances in force gives.
// A contour that `known` holds (as updated) crosses itself nowhere and is
// not searched.
int RemoveMeasuredContourLoops(BCnt** list, const EngineTolerances& measured,
                               bool* standing = nullptr, const LoopFreeChains* known = nullptr);
// The same for a list of one contour found standing under `since`,
// unchanged since, its closed flag and extents taken then
// (UpdateMeasuredBCntSince).
int RemoveMeasuredContourLoops(BCnt** list, const EngineTolerances& measured,
                               const StoodUnder& since, bool* standing,
                               const LoopFreeChains* known = nullptr);
int RestartChainKeepCrossings(BCntElement** first, double d, CrossNode* list);
