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
inline int ContourRangeToPieceGroup(const BCnt* contour, double a, double b, PieceGroup** out) {
  return ContourPieceToGroup(contour, a, b, out);
}

// ---- Building, splitting and releasing pieces ----

// Cuts the contour at every crossing of the list that lies on it and appends
// one group per piece. On failure the whole group list is freed.
CONTOUR_API int ContourToLevelItems(BCnt* contour, CrossNode* crossings, PieceGroup** groups);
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
CONTOUR_API int GroupArrayOrientation(PieceGroup* const* groups, int n);
CONTOUR_API int NodeOrientation(const CombineNode* node);
// status: 0 found, -1 empty lists / too short / missed, -2 narrowing failed.
CONTOUR_API int FindWindowPointOnPieces(PieceItem* a, PieceItem* b, double dmin, double step, double dmax,
                            double* x, double* y, double* pos, int* status);
