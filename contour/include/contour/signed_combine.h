#pragma once
#include "contour/export.h"
// Signed combination of closed contours, contour lists and regions. Every
// operand carries a sign: positive for the area inside it, 0 or negative for
// the area outside it. The result is the intersection of the signed areas as
// a region list (levels: +1 the area, -1 its complement, 0 the whole plane).
//
// Relation codes: 0 apart, 1 coincide, 2 the first lies inside the second,
// 3 the second inside the first, 4 they cross.
// Results: 0 done, 1 out of memory, 2 a configuration the list combination
// does not handle, 4 the tracing of a whole contour failed, 10 Esc. On
// failure the out list is empty; the operands are never freed.
#include "contour/records.h"

// One record of the two-contour piece list: the stretches of both contours
// that start at one crossing.
struct CrossPiece {
  double startA, startB;
  double endA, endB;
  int classA, classB;  // -1 undetermined, 0 on the other, 1 outside, 2 inside, -2 used
  CrossNode* startCross;
  CrossNode* endCrossA;
  CrossNode* endCrossB;
  CrossPiece* nextAlongB;
  CrossPiece* next;
  CrossPiece* prev;
};

CONTOUR_API int CombineTwoContours(BCnt* a, int signA, BCnt* b, int signB, double tolerance, int* relation,
                       BCntRegion** out);
CONTOUR_API int CombineWithoutCrossings(const BCnt* a, int signA, const BCnt* b, int signB, int relation,
                            BCntRegion** out);
// Builds the result contours from the engine's current piece list (set up
// by CombineTwoContours) for the restarted copies a and b.
CONTOUR_API int AssembleCombinedPieces(BCnt* a, int signA, BCnt* b, int signB, CrossNode* crossings,
                           BCntRegion** out);

// Contour with a contour list, and two contour lists. `relation` reports the
// strongest relation met and `touched` the list contour involved. The lists'
// head `id`s (and for the union the elements' `kind`s) are used as marks.
CONTOUR_API int CombineContourWithList(BCnt* a, int signA, BCnt* list, int signL, double tolerance,
                           int* relation, BCnt** touched, BCntRegion** out);
CONTOUR_API int IntersectContourWithList(BCnt* a, BCnt* list, double tolerance, int* relation,
                             BCnt** touched, BCntRegion** out);
CONTOUR_API int SubtractListFromContour(BCnt* a, BCnt* list, double tolerance, int* relation,
                            BCnt** touched, BCntRegion** out);
CONTOUR_API int SubtractContourFromList(BCnt* a, BCnt* list, double tolerance, int* relation,
                            BCnt** touched, BCntRegion** out);
CONTOUR_API int UniteContourWithList(BCnt* a, BCnt* list, double tolerance, int* relation, BCnt** touched,
                         BCntRegion** out);
CONTOUR_API int CombineListsBySign(BCnt* p, int signP, BCnt* q, int signQ, double tolerance,
                       BCntRegion** out);
CONTOUR_API int CombineContourLists(BCnt* p, BCnt* q, double tolerance, BCntRegion** out);
CONTOUR_API int CombineListsMixedSign(BCnt* positive, BCnt* negative, double tolerance, BCntRegion** out);
CONTOUR_API int UniteContourLists(BCnt* p, BCnt* q, double tolerance, BCntRegion** out);

// Regions and region lists.
CONTOUR_API int SplitRegionList(const BCntRegion* list, BCnt** outers, BCnt** islands, BCntRegion** nested);
CONTOUR_API int CombineRegionWithContour(BCntRegion* region, BCnt* contour, int signC, double tolerance,
                             int* relation, int* islandRelation, BCnt** islandTouched,
                             BCntRegion** out);
CONTOUR_API int CombineRegionNoCrossing(int relation, const BCnt* contour, int signC,
                            const BCntRegion* region, BCntRegion** out);
CONTOUR_API int SubtractRegionFromRegion(double tolerance, BCntRegion* a, BCntRegion* b, int* flag,
                             BCntRegion** out);
// Failures are reported to the user (201 out of memory, 702 interrupted)
// and returned as 1.
CONTOUR_API int SubtractRegionLists(double tolerance, double minLength, double minArea, double minRatio,
                        const BCntRegion* a, const BCntRegion* b, BCntRegion** out);
CONTOUR_API int IntersectRegionLists(double tolerance, double minLength, double minArea, double minRatio,
                         const BCntRegion* a, const BCntRegion* b, BCntRegion** out);
// mode 0 intersection, 1 union (as regions of level -1 for the complement),
// 2 A minus B.
CONTOUR_API int CombineRegionSets(double tolerance, double minLength, double minArea, double minRatio,
                      const BCntRegion* a, const BCntRegion* b, int mode, BCntRegion** out);
// The union of the areas of two region lists as a new list; regions whose
// outline is shorter than minLength, encloses less than minArea or whose
// area over length is below minRatio are dropped. The inputs stay the
// caller's, reoriented (outer contours counter-clockwise, islands
// clockwise) but otherwise unchanged. 0, 1 out of memory, 10 Esc, or
// another engine code.
CONTOUR_API int UniteRegionLists(double tolerance, double minLength, double minArea, double minRatio,
                                 BCntRegion* a, BCntRegion* b, BCntRegion** out);
