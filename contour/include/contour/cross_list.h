#pragma once
#include "contour/export.h"
// Crossing records and the crossing search between element chains,
// contours and piece groups, with the ordering and thinning of crossing
// lists. On failure a search frees the whole list it was given (earlier
// nodes included) and leaves the reference null: 1 out of memory, 10 Esc.
#include "contour/stretches.h"
#include "contour/records.h"

CONTOUR_API int AddCrossNode(CrossNode** cursor, int stateA, double xA, double yA, double posA, void* refA,
                 int stateB, double xB, double yB, double posB, void* refB);
CONTOUR_API void RemoveCrossNode(CrossNode* node, CrossNode** list);
CONTOUR_API void RemoveCrossNodesOf(const void* ref, CrossNode** list);
CONTOUR_API int CrossElementChains(BCntElement* a, BCntElement* b, CrossNode** list);
CONTOUR_API int CrossBCnts(BCnt* a, BCnt* b, CrossNode** list);
CONTOUR_API int CrossPieceGroups(PieceGroup* a, PieceGroup* b, CrossNode** list);
CONTOUR_API void SortCrossNodes(int type, int thinning, const void* ref, CrossNode** list);
CONTOUR_API int InsertCrossingVertices(BCnt* list);
CONTOUR_API int InsertCrossingVerticesBetween(BCnt* list1, BCnt* list2);
CONTOUR_API void ClassifyCrossNode(CrossNode* node);
CONTOUR_API void ClassifyChainCrossNode(CrossNode* node);
CONTOUR_API void CrossingSideCodes(double a1x, double a1y, double a2x, double a2y, double b1x, double b1y,
                       double b2x, double b2y, double cx, double cy, int* codeA, int* codeB);
