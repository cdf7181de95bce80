#pragma once
#include "contour/export.h"
// Pieces of contours: a stretch of a source contour described by reference
// to its elements, cut into items of a bounded number of elements, each with
// its own box, so that searches can reject far runs at once.
#include <cstdint>

#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/records.h"

struct PieceItem {
  BCntElement* firstElement;  // element whose segment holds the start point
  BCntElement* lastElement;   // element whose segment holds the end point
  double startX, startY;
  double startPos;            // arc-length positions on the source contour
  double endX, endY;
  double endPos;
  int visited;                // search mark
  // Ends placed at their positions on their elements' segments (the
  // start, bit 1, on firstElement; the end, bit 2, on lastElement); those
  // inside arcs PlacedEnds hands to the cuts and measures of the piece.
  unsigned char placedEnds;
  double xmin, ymin, xmax, ymax;
  PieceItem* next;
};

// The ends of an item its build placed on its elements' segments: a cut or
// a measure of the item's piece along its contour takes those inside arcs
// rather than placing them again. (Inline: every cut of a result's piece
// asks it.)
inline ArcPointsKnown PlacedEnds(const PieceItem* it) {
  ArcPointsKnown known;
  if (it->placedEnds & 1) known.Add(it->firstElement, it->startPos, it->startX, it->startY);
  if (it->placedEnds & 2) known.Add(it->lastElement, it->endPos, it->endX, it->endY);
  return known;
}

struct PieceGroup {
  PieceItem* items;
  int flags;                  // working bits of the searches (the state word)
  int direction;              // +1 traversed from start to end, -1 backwards
  std::intptr_t tag;          // carried to the second part on a split (corner mark)
  BCnt* contour;              // source contour: the group's identity in filters
  void* contourOwner;         // the source contour's owner at creation
  CrossNode* startCross;
  CrossNode* endCross;
  int startSide;              // side (0 A, 1 B) of the crossing that refers to the
  int endSide;                // contour; free words for offset algorithm II's node numbers
  PieceGroup* next;
  // The arc its start was placed inside, turning from its own start, and
  // the angle it starts at, where a build noted them (PiecePointMemo; null:
  // none): a classification tracing from the start places its points on
  // that arc from that angle. Like the angle kept while points are placed,
  // it holds while the contour's chain stands.
  const BCntElement* startArc;
  double startArcAngle;
};

// Links `tail` after `g` as the second part of a split group: the tail takes
// the group's working words, its source and its end crossing.
inline void LinkGroupTail(PieceGroup* g, PieceGroup* tail) {
  tail->flags = g->flags;
  tail->tag = g->tag;
  tail->direction = g->direction;
  tail->contourOwner = g->contourOwner;
  tail->next = g->next;
  tail->endCross = g->endCross;
  tail->endSide = g->endSide;
  g->next = tail;
}

struct KeptChain;  // the set combination's own (see its conversion)

struct CombineNode {
  PieceGroup* groups;
  BCntElement* chain;         // the contour's own chain while the results are nested
  int state;
  int orientation;
  int role;                   // 0 outer contour, 1 island
  CombineNode* parent;
  CombineNode* next;
  // The closed outline's length and area as the cycle search measured them
  // (when `measured`): the nesting's first step takes them rather than
  // measuring every piece again.
  int measured;
  double length, area;
  // The node's chain as its conversion makes it, made by the nesting and
  // kept for the conversion (null when none is).
  KeptChain* kept;
};

// Appends a piece after the cursor (a new list with a null cursor); the two
// positions are not set. 0, or 1 when out of memory.
CONTOUR_API int AddPieceItem(PieceItem** cursor, BCntElement* first, BCntElement* last, double sx,
                 double sy, double ex, double ey, double xmin, double ymin, double xmax,
                 double ymax);
CONTOUR_API void FreePieceItems(PieceItem** list);
CONTOUR_API void FreePieceGroups(PieceGroup** list);
// The last point a build found inside an element, at a position: the halves
// of a group split at a crossing meet at one point inside one element, which
// the build of the second half, following the first's, takes from here
// instead of placing it on the arc again. Kept by a caller that builds
// several pieces of one contour in a row. It also keeps the angle the last
// arc a point was placed on starts at (PointAlongArcNoting), for the next
// point on that arc: pieces built along a contour one after the other place
// the points of one arc from one angle.
// `start` holds that angle for the arc the last build's first point was
// placed inside (arc null: none, or a start at an element's point).
struct PiecePointMemo {
  const BCntElement* element = nullptr;
  double s = 0, x = 0, y = 0;
  ArcAngleKept arc;
  ArcAngleKept start;
};
// One group for the stretch between two positions (either order), items of
// at most 49 elements. Null (and 0) for a null or one-element contour or
// positions closer than tolAccuracy. 1 when out of memory.
CONTOUR_API int ContourPieceToGroup(const BCnt* contour, double a, double b, PieceGroup** out);
// The same, its start searched for from `hint`, an element of the contour's
// chain near it (null: from the chain's start); `chainEnd`, when given, the
// chain's last element, which the caller already knows; `memo`, when
// given, the point the caller's previous build found last.
CONTOUR_API int ContourPieceToGroupFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                            PieceGroup** out, const BCntElement* chainEnd = nullptr,
                            PiecePointMemo* memo = nullptr);
// The items alone of that group, for a group that is there already: 0, or 1
// when out of memory; *items null where the group would hold none.
CONTOUR_API int ContourPieceItemsFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                          const BCntElement* chainEnd, PiecePointMemo* memo, PieceItem** items);
// Builds g's items so, from g's contour, and notes in g the arc its start
// was placed inside and the angle that arc starts at (startArc), where the
// build placed it so: 0, or 1 when out of memory.
CONTOUR_API int BuildGroupPieceFrom(PieceGroup* g, const BCntElement* hint, double a, double b,
                        const BCntElement* chainEnd, PiecePointMemo* memo);
// The same for a range the caller has checked: g's contour has two elements
// or more, 0 <= s1, s1 + tolAccuracy <= s2, and s2 lies within the chain's
// length. The build then keeps both ends as they are and refuses nothing:
// only the start element is searched for.
CONTOUR_API int BuildGroupPieceWithin(PieceGroup* g, const BCntElement* hint, double s1, double s2,
                          PiecePointMemo* memo);
// Where the last item of that group ends (its endPos), found without
// building it: false, leaving *end alone, when no group or no item would be
// built or when the chain's positions leave the build's end to its walk.
CONTOUR_API bool ContourPieceEndFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                         const BCntElement* chainEnd, double* end);
inline int ContourRangeToPieceGroup(const BCnt* contour, double a, double b, PieceGroup** out) {
  return ContourPieceToGroup(contour, a, b, out);
}

// ---- Building, splitting and releasing pieces ----

// Cuts the contour at every crossing of the list that lies on it and appends
// one group per piece. On failure the whole group list is freed.
CONTOUR_API int ContourToLevelItems(BCnt* contour, CrossNode* crossings, PieceGroup** groups);
// ContourToLevelItems for a contour whose last element the caller holds.
CONTOUR_API int ContourToLevelItemsEndingAt(BCnt* contour, BCntElement* last, CrossNode* crossings,
                                PieceGroup** groups);
CONTOUR_API int ContourListToLevelItems(BCnt* list, CrossNode* crossings, PieceGroup** groups);
CONTOUR_API int SplitPieceGroup(PieceGroup* group, double s, PieceGroup** out);
// A two-point contour (owned by the caller) and its group; nothing for
// points within tolAccuracy.
CONTOUR_API int SegmentToLevelItems(double x0, double y0, double x1, double y1, BCnt** contour,
                        PieceGroup** groups);
CONTOUR_API int ElementToLevelItems(double x0, double y0, const BCntElement* element, BCnt** contour,
                        PieceGroup** groups);
CONTOUR_API int InsertPieceItem(PieceItem** cursor, int visited, double startX, double startY,
                    double startPos, double endX, double endY, double endPos, double xmin,
                    double ymin, double xmax, double ymax, BCntElement* firstElement,
                    BCntElement* lastElement);
CONTOUR_API int InsertPieceGroup(PieceGroup** cursor, int flags, int startSide, int endSide,
                     PieceItem* items, BCnt* contour, CrossNode* startCross,
                     CrossNode* endCross);
CONTOUR_API int AddCombineNode(CombineNode** cursor, PieceGroup* groups);
CONTOUR_API void UnlinkPieceGroup(PieceGroup* group, PieceGroup** groups);
CONTOUR_API void UnlinkCombineNode(CombineNode* node, CombineNode** list);

// ---- Geometry of piece lists ----

CONTOUR_API void PieceListNearestPoint(double x, double y, PieceItem* items, double* dist, double* px,
                           double* py, double* pos);
CONTOUR_API void PointAtPiecePosition(const PieceItem* items, double s, double* x, double* y);
CONTOUR_API double PieceListSignedArea(const PieceItem* items, double s0, double s1, double yref);
CONTOUR_API void GroupArrayLengthArea(PieceGroup* const* groups, int n, double* length, double* area);
CONTOUR_API void NodeLengthArea(const CombineNode* node, double* length, double* area);
// True when the outline's last group ends within tolAccuracy of where its
// first starts, so that closing it adds nothing: NodeLengthArea of a node of
// these groups gives what GroupArrayLengthArea gives for them.
CONTOUR_API bool OutlineClosesOnItself(PieceGroup* const* groups, int n);
CONTOUR_API int OrientationOfLengthArea(double length, double area);
CONTOUR_API int GroupArrayOrientation(PieceGroup* const* groups, int n);
CONTOUR_API int NodeOrientation(const CombineNode* node);
// status: 0 found, -1 empty lists / too short / missed, -2 narrowing failed.
CONTOUR_API int FindWindowPointOnPieces(PieceItem* a, PieceItem* b, double dmin, double step, double dmax,
                            double* x, double* y, double* pos, int* status);
// Whether the distance NearestPointOnContour measures from (x, y) to c's
// chain lies below `limit` (NearestPointNearer), through `whole`, the piece
// group of c from its start to its end (as ContourPieceToGroup builds it):
// items whose boxes keep far enough beyond the limit are passed over whole.
// A group that does not run over the chain end to end (or none) leaves the
// answer to NearestPointNearer.
CONTOUR_API bool ContourNearestPointNearer(double x, double y, const BCnt* c, const PieceGroup* whole,
                               double limit);
