#pragma once
// Building piece groups from a hint or within a checked range, their ends
// and tails, and the tests of an outline's length and area.
#include "contour/stretches.h"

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
// ContourPieceToGroup, its start searched for from `hint`, an element of the contour's
// chain near it (null: from the chain's start); `chainEnd`, when given, the
// chain's last element, which the caller already knows; `memo`, when
// given, the point the caller's previous build found last.
int ContourPieceToGroupFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                            PieceGroup** out, const BCntElement* chainEnd = nullptr,
                            PiecePointMemo* memo = nullptr);
// The items alone of that group, for a group that is there already: 0, or 1
// when out of memory; *items null where the group would hold none.
int ContourPieceItemsFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                          const BCntElement* chainEnd, PiecePointMemo* memo, PieceItem** items);
// Builds g's items so, from g's contour, and notes in g the arc its start
// was placed inside and the angle that arc starts at (startArc), where the
// build placed it so: 0, or 1 when out of memory.
int BuildGroupPieceFrom(PieceGroup* g, const BCntElement* hint, double a, double b,
                        const BCntElement* chainEnd, PiecePointMemo* memo);
// The same for a range the caller has checked: g's contour has two elements
// or more, 0 <= s1, s1 + tolAccuracy <= s2, and s2 lies within the chain's
// length. The build then keeps both ends as they are and refuses nothing:
// only the start element is searched for.
int BuildGroupPieceWithin(PieceGroup* g, const BCntElement* hint, double s1, double s2,
                          PiecePointMemo* memo);
// Where the last item of that group ends (its endPos), found without
// building it: false, leaving *end alone, when no group or no item would be
// built or when the chain's positions leave the build's end to its walk.
bool ContourPieceEndFrom(const BCnt* contour, const BCntElement* hint, double a, double b,
                         const BCntElement* chainEnd, double* end);
// ContourToLevelItems for a contour whose last element the caller holds.
int ContourToLevelItemsEndingAt(BCnt* contour, BCntElement* last, CrossNode* crossings,
                                PieceGroup** groups);
// True when the outline's last group ends within tolAccuracy of where its
// first starts, so that closing it adds nothing: NodeLengthArea of a node of
// these groups gives what GroupArrayLengthArea gives for them.
bool OutlineClosesOnItself(PieceGroup* const* groups, int n);
int OrientationOfLengthArea(double length, double area);
// Whether the distance NearestPointOnContour measures from (x, y) to c's
// chain lies below `limit` (NearestPointNearer), through `whole`, the piece
// group of c from its start to its end (as ContourPieceToGroup builds it):
// items whose boxes keep far enough beyond the limit are passed over whole.
// A group that does not run over the chain end to end (or none) leaves the
// answer to NearestPointNearer.
bool ContourNearestPointNearer(double x, double y, const BCnt* c, const PieceGroup* whole,
                               double limit);
