#pragma once
// Editing a picked object by dragging its defining points (grips), shown
// as temporary construction points: the right button finishes, Esc
// abandons.
#include "lib2d/detail.h"

// The new line or arc through the moved grips (drawn, not recorded), or
// null when nothing moved or the edit was abandoned.
Element2D* edit_line_grips(Element2D* e);
Element2D* edit_arc_grips(Element2D* e);
// A polyline contour rebuilt from its moved vertices with a new polyline
// record; not recorded for undo (older steps forget the old contour
// before it is freed). -1 when abandoned (the contour stays), else 0.
int edit_polyline_grips(Contour2D* c);
// Picks objects and edits each by its grips, or a primitive shape in its
// dialog, until nothing is picked; an element's edit is one undo step.
void EditGeometryCommand();
