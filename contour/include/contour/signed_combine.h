#pragma once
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

int CombineTwoContours(BCnt* a, int signA, BCnt* b, int signB, double tolerance, int* relation,
                       BCntRegion** out);
int CombineWithoutCrossings(const BCnt* a, int signA, const BCnt* b, int signB, int relation,
                            BCntRegion** out);
// Builds the result contours from the engine's current piece list (set up
// by CombineTwoContours) for the restarted copies a and b.
int AssembleCombinedPieces(BCnt* a, int signA, BCnt* b, int signB, CrossNode* crossings,
                           BCntRegion** out);

// Contour with a contour list, and two contour lists. `relation` reports the
// strongest relation met and `touched` the list contour involved. The lists'
// head `id`s (and for the union the elements' `kind`s) are used as marks.
int CombineContourWithList(BCnt* a, int signA, BCnt* list, int signL, double tolerance,
                           int* relation, BCnt** touched, BCntRegion** out);
int IntersectContourWithList(BCnt* a, BCnt* list, double tolerance, int* relation,
                             BCnt** touched, BCntRegion** out);
int SubtractListFromContour(BCnt* a, BCnt* list, double tolerance, int* relation,
                            BCnt** touched, BCntRegion** out);
int SubtractContourFromList(BCnt* a, BCnt* list, double tolerance, int* relation,
                            BCnt** touched, BCntRegion** out);
int UniteContourWithList(BCnt* a, BCnt* list, double tolerance, int* relation, BCnt** touched,
                         BCntRegion** out);
int CombineListsBySign(BCnt* p, int signP, BCnt* q, int signQ, double tolerance,
                       BCntRegion** out);
int CombineContourLists(BCnt* p, BCnt* q, double tolerance, BCntRegion** out);
int CombineListsMixedSign(BCnt* positive, BCnt* negative, double tolerance, BCntRegion** out);
int UniteContourLists(BCnt* p, BCnt* q, double tolerance, BCntRegion** out);

// Regions and region lists.
int SplitRegionList(const BCntRegion* list, BCnt** outers, BCnt** islands, BCntRegion** nested);
int CombineRegionWithContour(BCntRegion* region, BCnt* contour, int signC, double tolerance,
                             int* relation, int* islandRelation, BCnt** islandTouched,
                             BCntRegion** out);
int CombineRegionNoCrossing(int relation, const BCnt* contour, int signC,
                            const BCntRegion* region, BCntRegion** out);
int SubtractRegionFromRegion(double tolerance, BCntRegion* a, BCntRegion* b, int* flag,
                             BCntRegion** out);
// Failures are reported to the user (201 out of memory, 702 interrupted)
// and returned as 1.
int SubtractRegionLists(double tolerance, double minLength, double minArea, double minRatio,
                        const BCntRegion* a, const BCntRegion* b, BCntRegion** out);
int IntersectRegionLists(double tolerance, double minLength, double minArea, double minRatio,
                         const BCntRegion* a, const BCntRegion* b, BCntRegion** out);
// mode 0 intersection, 1 union (as regions of level -1 for the complement),
// 2 A minus B.
int CombineRegionSets(double tolerance, double minLength, double minArea, double minRatio,
                      const BCntRegion* a, const BCntRegion* b, int mode, BCntRegion** out);
