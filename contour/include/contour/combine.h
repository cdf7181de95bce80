#pragma once
#include "contour/export.h"
// Set combination of contour sets and region sets. The inputs are cut into
// pieces at their crossings (a piece graph of PieceGroups joined at
// CrossNodes), closed cycles of pieces are found, nested into outer contours
// and islands, and returned as CombineNodes that still refer to the input
// contours. Callers keep the inputs alive, their elements unchanged, until
// they have converted the result (CombineResultToRegions /
// CombineResultToContours; the nesting may have made a node's chain for its
// conversion already) and then free it with FreeCombineResult.
//
// Orientation: x right, y up; +1 counter-clockwise, -1 clockwise. A
// counter-clockwise outline has a negative trapezoid area. Results keep
// clockwise contours at the top, islands counter-clockwise.
//
// Results: 0 done, 1 out of memory, 10 Esc, unless stated otherwise.
#include <vector>

#include "contour/stretches.h"
#include "contour/records.h"

// Group flag bits used by the cycle searches.
inline constexpr int kGroupBridge = 4;
inline constexpr int kGroupTried = 8;
inline constexpr int kGroupOnPath = 16;

// ---- Results as they are made and released ----

// One node per contour of the regions (outer contours, then their islands).
CONTOUR_API int ContourListToPieceGroups(BCntRegion* regions, CombineNode** out);
CONTOUR_API void FreeCombineResult(CombineNode** list);
CONTOUR_API void RemovePieceGroupsOfContour(const BCnt* contour, PieceGroup** groups);

// ---- Piece graphs ----

CONTOUR_API int ContoursToPieceGroups(BCnt* list, PieceGroup** groups, CrossNode** crossings);
CONTOUR_API int RegionsToPieceGroups(BCntRegion* regions, PieceGroup** groups, CrossNode** crossings);
CONTOUR_API int SplitGroupAtCrossing(PieceGroup** group, int side, CrossNode* c, int side2, CrossNode* c2);
CONTOUR_API int SplitGroupsAtCrossings(CrossNode* crossings, PieceGroup** groups);
CONTOUR_API int MergeCrossingsDropDoubled(CrossNode** crossings, PieceGroup** groups);
CONTOUR_API int SelfCrossPieceGroups(PieceGroup** groups, CrossNode** crossings);
CONTOUR_API int CrossPieceSets(PieceGroup** a, PieceGroup** b, CrossNode** crossings);
// Mode bit 0: keep inside (set) or outside (clear); bit 1: drop boundary pieces.
CONTOUR_API int FilterPieceGroupsByRegions(BCntRegion* regions, int mode, PieceGroup** groups);
// Place: 1 inside, -1 outside, 0 on a boundary.
CONTOUR_API int ClassifyPieceGroupByRegions(PieceGroup* group, BCntRegion* regions, double d1, double d2,
                                int* place);
CONTOUR_API int BridgeOpenEnds(PieceGroup* groups, double t, CrossNode** crossings, BCnt** bridges,
                   PieceGroup** bridgeGroups);
CONTOUR_API int PrepareUniteSet(BCnt* contours, BCntRegion* regions, double t, BCnt** bridges,
                    PieceGroup** groups, CrossNode** crossings);
CONTOUR_API int PrepareCombineSets(BCnt* contours, BCntRegion* regions, int filterMode, double t,
                       BCnt** bridges, PieceGroup** groups, CrossNode** crossings);
CONTOUR_API int PrepareBooleanSets(BCntRegion* a, BCntRegion* b, int op, PieceGroup** groups,
                       CrossNode** crossings);
CONTOUR_API int ClassifyPieceGroupByContour(PieceGroup* group, BCnt* contour, double d1, double d2,
                                int* place);
CONTOUR_API int FilterPieceGroupsByContours(BCnt* list, PieceGroup** groups, int flag);

// ---- Result cycles and their nesting ----

CONTOUR_API int BuildResultCycles(PieceGroup** groups, int mode, CrossNode** crossings,
                      CombineNode** result);
// A cycle: groups g1..gk, each ending where the next starts, gk ending where
// g1 starts. An empty cycle means none was found.
using PieceCycle = std::vector<PieceGroup*>;
CONTOUR_API int FindPieceCycle(PieceGroup* groups, PieceCycle* cycle);
CONTOUR_API int RefineCycle(PieceGroup* groups, int mode, PieceCycle* cycle);
CONTOUR_API int CycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, CombineNode** result);
// Parity 0 / 1 / other; drop mode 1 frees dropped nodes, else role -1.
CONTOUR_API int NestResultNodes(int parity, int dropMode, CombineNode** result);

// ---- Conversion of results ----

CONTOUR_API int GroupToElementChain(const PieceGroup* group, int close, BCntElement** out);
CONTOUR_API int GroupToLinkedElementChain(const PieceGroup* group, int close, BCntElement** out);
CONTOUR_API int CycleToElementChain(PieceGroup* const* groups, int n, int close, BCntElement** out);
CONTOUR_API int GroupListToElementChain(const PieceGroup* first, int close, BCntElement** out);
CONTOUR_API int GroupListToLinkedElementChain(const PieceGroup* first, int close, BCntElement** out);
CONTOUR_API int BuildCombineNodeChain(CombineNode* node);
CONTOUR_API int CombineResultToContours(CombineNode* result, BCnt** out);
CONTOUR_API int CombineResultToRegions(CombineNode* result, BCntRegion** out);
CONTOUR_API int CombineResultToLinkedRegions(CombineNode* result, BCntRegion** out);
// Whether (x, y) lies inside the outline the groups make, closed:
// 1 inside, 0 not inside or on, -1 outside the extents, -2 out of memory,
// -3 fewer than two monotone nodes.
CONTOUR_API int PointInPieceGroups(double x, double y, const PieceGroup* groups);

// ---- Entry points ----

CONTOUR_API int UniteBCntSet(BCntRegion* regions, int mode, double t, BCnt* contours, CombineNode** result);
CONTOUR_API int CombineBCntSets(BCntRegion* regions, int mode, double t, BCnt* contours,
                    CombineNode** result);
// op 0 intersection, 1 union, 2 and 3 A minus B. Reorients the caller's regions.
CONTOUR_API int BooleanBCntSets(BCntRegion* a, BCntRegion* b, int op, CombineNode** result);
CONTOUR_API void OrientRegionOwners(int mode, BCntRegion* regions);
