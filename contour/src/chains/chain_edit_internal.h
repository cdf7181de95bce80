#pragma once
// The normalizing and updating of chains that stand measured: the walks
// that learn whether a chain would change, and the updates that skip the
// measuring where it would not.
#include "contour/chain_edit.h"
#include "primitives_internal.h"

// NormalizeElements for a chain of exactly two elements, without the walk
// over a chain of any length; `centreFits` (may be null) tells whether an
// arc's centre fits its ends afterwards (always for a line), as
// ArcCentreFits would.
int NormalizeTwoElements(BCntElement* chain, bool* centreFits);
// NormalizeTwoElements, taking the chord of the two points from `known`
// (may be null) where their differences match its own.
int NormalizeTwoElements(BCntElement* chain, bool* centreFits, const KnownChord* known);
// UpdateBCnt, telling in `stands` (may be null) whether the contour is then
// known, without a walk of its own, to be NormalizedAsItStands under the
// tolerances in force (false where the update fails or that is not known).
int UpdateBCntNoting(BCnt* head, bool* stands);
// True when NormalizeElements(chain) would change nothing but the lengths:
// no point lies within tolAccuracy of the one before, a last point within
// tolAccuracy of the first lies on it already, every arc's centre fits its
// ends (RefitArcCentre leaves it), and the start and back links are those
// MeasureElements sets. A chain measured since it last changed, under the
// tolerances in force, then holds the very lengths normalizing would give
// it. With `measured`, the tolerances it was measured under: true only
// where measuring under either gives the same lengths as well.
bool NormalizedAsItStands(const BCntElement* chain);
bool NormalizedAsItStands(const BCntElement* chain, const EngineTolerances& measured);
// NormalizedAsItStands under the tolerances in force, leaving the chain's
// last element in `last` where it holds.
bool NormalizedAsItStands(const BCntElement* chain, const BCntElement** last);
// NormalizedAsItStands(chain, measured) for a chain found so under `stood`
// and unchanged since, `last` its last element: told without a walk where
// the tolerances in force leave every test of one known to hold but that of
// the ends (points no nearer than apart then, arcs measured alike as then,
// centres fitting within tolerances no finer); elsewhere the walk.
bool NormalizedAsItStandsSince(const BCntElement* chain, const BCntElement* last,
                               const EngineTolerances& measured, const StoodUnder& stood);
// NormalizedAsItStands under the tolerances in force for a chain of lines
// just measured (MeasureElements) whose measuring walk found every point
// beyond the accuracy of the one before (`apart`, as NormalizedAsItStands
// tests it) and ended at `last`: only the ends are left to test.
bool LinesStandAsMeasured(const BCntElement* chain, bool apart, const BCntElement* last);
// NormalizingOnlyMeasures for a chain of lines, its back links set, whose
// points lie beyond the accuracy of the one before (`apart`), ending at
// `last`.
bool LinesStandApart(const BCntElement* chain, bool apart, const BCntElement* last);
// True when NormalizeElements(chain) would change nothing but the lengths,
// whatever lengths the chain holds now (NormalizedAsItStands without them).
bool NormalizingOnlyMeasures(const BCntElement* chain);
// NormalizeElements but for the lengths, for a chain normalized again before
// its lengths are read: they are left as they are (stale), and only that
// later normalizing measures the chain.
int NormalizeElementsLeavingLengths(BCntElement* chain);
// NormalizeElementsLeavingLengths, leaving the chain's last element in
// `last` where it succeeds; where it fails the chain keeps its elements
// (and `last` is not set).
int NormalizeElementsLeavingLengthsTo(BCntElement* chain, BCntElement** last);
// NormalizeElementsLeavingLengthsTo, `stands` telling where it succeeds
// whether the chain is known to stand as it leaves it: normalizing it so
// again would leave it as it is, its last element `last`.
int NormalizeElementsLeavingLengthsStanding(BCntElement* chain, BCntElement** last,
                                            bool* stands);
// NormalizeElements, setting `onlyMeasured` when it changed nothing but the
// lengths: the chain is then NormalizedAsItStands.
int NormalizeElementsNoting(BCntElement* chain, bool* onlyMeasured);
// NormalizeElementsNoting, leaving what it learns in `facts`.
int NormalizeElementsNoting(BCntElement* chain, bool* onlyMeasured, NormalizedChain* facts);
// NormalizeElements, leaving the chain's last element in `last` and what
// its walk learns in `facts` where it succeeds.
int NormalizeElementsKnowingEnd(BCntElement* chain, BCntElement** last, NormalizedChain* facts);
// UpdateMeasuredBCnt of a contour whose chain `facts` tells stands
// normalized: its closed flag, and its extents unless they are known.
void ApplyClosedAndExtentsFrom(BCnt* head, const NormalizedChain& facts);
// UpdateBCnt of a contour whose chain holds its current lengths (measured
// since it last changed, under the tolerances in force or `measured`): a
// chain that normalizing would leave as it stands is not measured again.
int UpdateMeasuredBCnt(BCnt* head);
int UpdateMeasuredBCnt(BCnt* head, const EngineTolerances& measured);
// UpdateMeasuredBCnt(head, measured), setting `stood` when the chain stood
// normalized as it was under both sets of tolerances, so that only its
// closed flag and extents were taken anew: it then stands as an update
// under the tolerances in force leaves it, and a further update under them
// would change nothing until the contour changes.
int UpdateMeasuredBCntNoting(BCnt* head, const EngineTolerances& measured, bool* stood);
// UpdateMeasuredBCntNoting for a contour found standing under `since` and
// unchanged since, its closed flag and extents taken then: where the
// standing carries over (NormalizedAsItStandsSince) only its ends are
// tested, and one that stands keeps the closed flag and extents it holds
// under those very tolerances (elsewhere they are taken anew).
int UpdateMeasuredBCntSince(BCnt* head, const EngineTolerances& measured, const StoodUnder& since,
                            bool* stood);
// MergeElements for a chain that, where `standing`, stands normalized under
// the tolerances in force with its lengths measured under them (as
// UpdateBCntNoting tells): where nothing merges, it is left as it stands.
int MergeElementsOf(BCntElement* chain, bool standing);
// Frees the elements strictly between a and b and links a to b.
void DropElementsBetween(BCntElement* a, BCntElement* b);
// The closed-and-extents rule: `last` by walking the chain, `closed` when the
// last point lies strictly within tolFar of the first, extents of the chain.
void ApplyClosedAndExtents(BCnt* head);
// The same for a chain whose last element the caller knows; ApplyClosedTo
// sets `last` and `closed` only, for a caller that holds the extents too.
void ApplyClosedAndExtentsTo(BCnt* head, BCntElement* last);
void ApplyClosedTo(BCnt* head, BCntElement* last);
