#pragma once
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

// ---- Building, splitting and releasing pieces ----

// Cuts the contour at every crossing of the list that lies on it and appends
// one group per piece. On failure the whole group list is freed.
int ContourToLevelItems(BCnt* contour, CrossNode* crossings, PieceGroup** groups);
int ContourListToLevelItems(BCnt* list, CrossNode* crossings, PieceGroup** groups);
int SplitPieceGroup(PieceGroup* group, double s, PieceGroup** out);
// A two-point contour (owned by the caller) and its group; nothing for
// points within tolAccuracy.
int SegmentToLevelItems(double x0, double y0, double x1, double y1, BCnt** contour,
                        PieceGroup** groups);
int ElementToLevelItems(double x0, double y0, const BCntElement* element, BCnt** contour,
                        PieceGroup** groups);
int InsertPieceItem(PieceItem** cursor, int visited, double startX, double startY,
                    double startPos, double endX, double endY, double endPos, double xmin,
                    double ymin, double xmax, double ymax, BCntElement* firstElement,
                    BCntElement* lastElement);
int InsertPieceGroup(PieceGroup** cursor, int flags, int startSide, int endSide,
                     PieceItem* items, BCnt* contour, CrossNode* startCross,
                     CrossNode* endCross);
int ContourListToPieceGroups(BCntRegion* regions, CombineNode** out);
int AddCombineNode(CombineNode** cursor, PieceGroup* groups);
void FreeCombineResult(CombineNode** list);
void RemovePieceGroupsOfContour(const BCnt* contour, PieceGroup** groups);
void UnlinkPieceGroup(PieceGroup* group, PieceGroup** groups);
void UnlinkCombineNode(CombineNode* node, CombineNode** list);

// ---- Geometry of piece lists ----

void PieceListNearestPoint(double x, double y, PieceItem* items, double* dist, double* px,
                           double* py, double* pos);
void PointAtPiecePosition(const PieceItem* items, double s, double* x, double* y);
double PieceListSignedArea(const PieceItem* items, double s0, double s1, double yref);
void GroupArrayLengthArea(PieceGroup* const* groups, int n, double* length, double* area);
void NodeLengthArea(const CombineNode* node, double* length, double* area);
// True when the outline's last group ends within tolAccuracy of where its
// first starts, so that closing it adds nothing: NodeLengthArea of a node of
// these groups gives what GroupArrayLengthArea gives for them.
bool OutlineClosesOnItself(PieceGroup* const* groups, int n);
int OrientationOfLengthArea(double length, double area);
int GroupArrayOrientation(PieceGroup* const* groups, int n);
int NodeOrientation(const CombineNode* node);
// status: 0 found, -1 empty lists / too short / missed, -2 narrowing failed.
int FindWindowPointOnPieces(PieceItem* a, PieceItem* b, double dmin, double step, double dmax,
                            double* x, double* y, double* pos, int* status);
// 1 inside, 0 not inside or on, -1 outside the extents, -2 out of memory,
// -3 fewer than two monotone nodes.
int PointInPieceGroups(double x, double y, const PieceGroup* groups);

// ---- Piece graphs ----

int ContoursToPieceGroups(BCnt* list, PieceGroup** groups, CrossNode** crossings);
int RegionsToPieceGroups(BCntRegion* regions, PieceGroup** groups, CrossNode** crossings);
int SplitGroupAtCrossing(PieceGroup** group, int side, CrossNode* c, int side2, CrossNode* c2);
int SplitGroupsAtCrossings(CrossNode* crossings, PieceGroup** groups);
int MergeCrossingsDropDoubled(CrossNode** crossings, PieceGroup** groups);
int SelfCrossPieceGroups(PieceGroup** groups, CrossNode** crossings);
int CrossPieceSets(PieceGroup** a, PieceGroup** b, CrossNode** crossings);
// Mode bit 0: keep inside (set) or outside (clear); bit 1: drop boundary pieces.
int FilterPieceGroupsByRegions(BCntRegion* regions, int mode, PieceGroup** groups);
// Place: 1 inside, -1 outside, 0 on a boundary.
int ClassifyPieceGroupByRegions(PieceGroup* group, BCntRegion* regions, double d1, double d2,
                                int* place);
int BridgeOpenEnds(PieceGroup* groups, double t, CrossNode** crossings, BCnt** bridges,
                   PieceGroup** bridgeGroups);
int PrepareUniteSet(BCnt* contours, BCntRegion* regions, double t, BCnt** bridges,
                    PieceGroup** groups, CrossNode** crossings);
int PrepareCombineSets(BCnt* contours, BCntRegion* regions, int filterMode, double t,
                       BCnt** bridges, PieceGroup** groups, CrossNode** crossings);
int PrepareBooleanSets(BCntRegion* a, BCntRegion* b, int op, PieceGroup** groups,
                       CrossNode** crossings);
int ClassifyPieceGroupByContour(PieceGroup* group, BCnt* contour, double d1, double d2,
                                int* place);
int FilterPieceGroupsByContours(BCnt* list, PieceGroup** groups, int flag);

// ---- Result cycles and their nesting ----

int BuildResultCycles(PieceGroup** groups, int mode, CrossNode** crossings,
                      CombineNode** result);
// A cycle: groups g1..gk, each ending where the next starts, gk ending where
// g1 starts. An empty cycle means none was found.
using PieceCycle = std::vector<PieceGroup*>;
int FindPieceCycle(PieceGroup* groups, PieceCycle* cycle);
// Keep rule of the refinement: 1 the pieces leaving a cycle into its inside
// cut it, 0 those leaving to its outside.
int CycleKeepSide(int mode, int orientation);
int RefineCycle(PieceGroup* groups, int mode, PieceCycle* cycle);
// The same for a cycle whose GroupArrayLengthArea the caller has: `*length`
// and `*area` hold it on entry and the refined cycle's on return.
int RefineMeasuredCycle(PieceGroup* groups, int mode, PieceCycle* cycle, double* length,
                        double* area);
int CycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, CombineNode** result);
// The same, the node keeping the cycle's length and area for its nesting
// when they are its own (no bridge dropped, the outline closes on itself).
int MeasuredCycleToCombineNode(PieceGroup** groups, const PieceCycle& cycle, double length,
                               double area, CombineNode** result);
// Parity 0 / 1 / other; drop mode 1 frees dropped nodes, else role -1.
int NestResultNodes(int parity, int dropMode, CombineNode** result);

// ---- Conversion of results ----

int GroupToElementChain(const PieceGroup* group, int close, BCntElement** out);
int GroupToLinkedElementChain(const PieceGroup* group, int close, BCntElement** out);
int CycleToElementChain(PieceGroup* const* groups, int n, int close, BCntElement** out);
int GroupListToElementChain(const PieceGroup* first, int close, BCntElement** out);
int GroupListToLinkedElementChain(const PieceGroup* first, int close, BCntElement** out);
int BuildCombineNodeChain(CombineNode* node);
int CombineResultToContours(CombineNode* result, BCnt** out);
int CombineResultToRegions(CombineNode* result, BCntRegion** out);
int CombineResultToLinkedRegions(CombineNode* result, BCntRegion** out);

// ---- Entry points ----

int UniteBCntSet(BCntRegion* regions, int mode, double t, BCnt* contours, CombineNode** result);
int CombineBCntSets(BCntRegion* regions, int mode, double t, BCnt* contours,
                    CombineNode** result);
// op 0 intersection, 1 union, 2 and 3 A minus B. Reorients the caller's regions.
int BooleanBCntSets(BCntRegion* a, BCntRegion* b, int op, CombineNode** result);
void OrientRegionOwners(int mode, BCntRegion* regions);
