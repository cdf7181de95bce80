#pragma once
// The medial axis of the engraving core's contours as chains of points:
// every piece of every cell flattened within the 2D tolerance in the plane
// and in its distance, each point paired with the contour point it touches
// (the foot on a line site, the vertex of a corner site) and its distance.
// The chains are built in the contour builder's list; nested circles are
// merged, and a chain is cut where its distance falls below a limit, at
// the interpolated point where it equals the limit.
//
// An axis element: its point P (x, y), the distance d (radius), the contact
// point F (param, paramIn), R = |P - F| (cumLength), the site and obstacle
// ids (codeIn, codeOut) and a mark (arcDir: 1 fixed by the corner stage).
#include "contour/records.h"

namespace zor2d {

struct CellPiece;

// Which of the two axis builders the walks use (1 the one below); returns it.
int SetAxisBuilderMode(int mode);
int AxisBuilderMode();

// The chains of the cells of every contour of `list` into the builder's
// list (which the caller has set aside); points below `limit` are left out.
void TraceAxisChains(BCnt* list, double limit);
void TraceAxisCellList(int id, double limit);
void TraceAxisPiece(int id, const CellPiece* piece, double limit);
// One axis point: 1 when the distance crossed the limit upwards since the
// previous point (the caller offers the same point once more), else 0.
int AddAxisPoint(double px, double py, double d, double fx, double fy, double limit, int site, int obstacle);

// ---- Corners of the chains ----
// 0 when the circle (x, y, r) holds, within the tolerance, the circles of
// a and b (P with radius R) and every stored support circle; b's circle is
// then stored. 1 otherwise, and always once nine circles are stored.
int AcceptSupportCircle(const BCntElement* a, const BCntElement* b, double x, double y, double r);
int SupportCircleCount();
// Elements whose contact direction runs along the chain (cosine above
// cosLimit) become tips: they take the last positive R before them, and
// runs of them that return to their anchor collapse onto it.
void MarkAxisTips(BCnt* chains, double cosLimit);
// Moves the elements after `anchor` up to `last` onto the anchor's point.
void CollapseAxisRun(BCnt* chain, BCntElement* anchor, BCntElement* last);

}  // namespace zor2d

namespace zor2d {

// ---- Corner radii of the chains ----
// The chains copied with each element's point and contact exchanged (P the
// contact, S the axis point, R = |S - P|), the hollows at corners spread
// and the fans and bumps lowered; the new list (the caller's).
BCnt* AdjustCornerRadii(BCnt* chains);
// The hollow around e: its radius and length, both 0 when e starts none.
void CornerHollowSize(BCntElement* e, BCnt* chain, double* radius, double* length);
// Raises R to v around e over the length L, marking what it raises.
void SpreadCornerRadius(BCntElement* e, BCnt* chain, double v, double L);
// Lower R inside a fan (elements sharing a point) or a bump, never below
// sin(corner angle) x corner factor.
void InterpolateFanRadius(BCntElement* e, BCnt* chain);
void SmoothHollowRadius(BCntElement* e, BCnt* chain);

}  // namespace zor2d
