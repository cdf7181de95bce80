#pragma once
// The shared element edits of the drafting commands: cutting an element at
// a point or lengthening it to the point, alone or as a member of its
// contour, and cutting two elements at a common point, each recorded in the
// undo step that is open (the old element or contour is recorded as
// deleted and its edited copy as created, so that undo brings it back
// whole). The parameter is used only for a spline (the spline parameter of
// the point).
#include "lib2d/detail.h"
#include "lib2d/export.h"

ZOR2D_API void BreakElementAt2D(Element2D* e, double x, double y, double param);
// A free element is cut or lengthened at the end the flag names (1 the
// start, 0 the end) instead of the nearer one.
ZOR2D_API void BreakElementEndAt2D(Element2D* e, double x, double y, double param, int at_start);
ZOR2D_API void BreakElementPairAt2D(Element2D* a, double x1, double y1, double p1, Element2D* b, double x2, double y2,
                                    double p2);
// As the pair break, but a free element that the point really cuts keeps
// only the part nearer its pick point.
ZOR2D_API void TrimElementPairAt2D(Element2D* a, double x1, double y1, double p1, Element2D* b, double x2, double y2,
                                   double p2, double pick1_x, double pick1_y, double pick2_x, double pick2_y);
// As the pair break for a new corner arc joining the two points: the parts
// that do not continue into the arc go, and a contour holding both gets the
// arc between its kept parts.
ZOR2D_API void FilletElementPairAt2D(Element2D* a, double x1, double y1, double p1, Element2D* b, double x2,
                                     double y2, double p2, Element2D* arc);

// The second part of a cut, or null (the point at an end, or the element
// lengthened to it, or a member of a contour that cannot change).
ZOR2D_API Element2D* SplitOrExtendFree2D(Element2D* e, double x, double y, double param);
ZOR2D_API Element2D* SplitOrExtendEnd2D(Element2D* e, double x, double y, double param, int at_start);
ZOR2D_API Element2D* SplitOrExtendInContour2D(Element2D* member, Contour2D* c, double x, double y, double param);
// Moves the start (or the end) of e to a new point (x, y), also where a
// contour begins or ends there; a spline takes the parameter at that end.
void MoveElementEnd2D(Element2D* e, bool at_start, double x, double y, double param);
ZOR2D_API void ReplaceContourEndPoint2D(Element2D* e, DetailPoint* old_point, DetailPoint* new_point);

// The zero-radius corner of two picked elements: their intersection chosen
// by the person, the elements broken (trim mode 2) or trimmed there, in one
// undo step.
ZOR2D_API void CornerElementPair2D(int trim_mode, ObjectRef2D* first, ObjectRef2D* second);
