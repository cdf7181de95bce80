#pragma once
// Editing a picked object by dragging its defining points (grips), shown
// as temporary construction points: the right button finishes, Esc
// abandons.
#include "lib2d/detail.h"

struct TempPoint2D;

// The new line or arc through the moved grips (drawn, not recorded), or
// null when nothing moved or the edit was abandoned.
Element2D* edit_line_grips(Element2D* e);
Element2D* edit_arc_grips(Element2D* e);
// A spline's nodes and control points dragged after the choice of list 139
// (keep a node's control points in line or not); the spline's own node
// list takes the grips, and the elements sharing it are refitted. 1 when a
// grip moved and the edit was finished, 0 when abandoned (Esc, or nothing
// moved): the caller drops the spline then.
int edit_spline_grips(Element2D* e);
// The rubber band of a dragged spline grip: the two spans around the node
// nearest to it.
void set_spline_grip_preview(TempPoint2D* grip, int mode);
// The end points of every spline element on the node list moved onto the
// curve (also where contours begin or end with them).
void refit_shared_splines(SplineData2D* data);
// A polyline contour rebuilt from its moved vertices with a new polyline
// record; not recorded for undo (older steps forget the old contour
// before it is freed). -1 when abandoned (the contour stays), else 0.
int edit_polyline_grips(Contour2D* c);
// Picks objects and edits each by its grips, or a primitive shape in its
// dialog, until nothing is picked; an element's edit is one undo step.
void EditGeometryCommand();
