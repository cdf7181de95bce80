#pragma once
// The toolkit through which the drafting commands cut, trim and extend
// elements and build rounded or chamfered corners: splitting a line, arc
// or spline at a point (keeping every contour that holds it consistent),
// the two parts of the last split and the choice of the part to drop by
// the direction in which it leaves the split point, the directions in which
// two elements leave their common end, and the rebuilding of a contour
// around a new corner element.
#include "lib2d/detail.h"
#include "lib2d/export.h"

// What the edits share between calls: the parts of the last split, the
// trim mode the corner commands asked for, and the points and spline
// parameter at which element directions are taken.
struct DraftingEdits2D {
  Element2D* split_first = nullptr;   // kept the first part of the last split
  Element2D* split_second = nullptr;  // the new element holding the second part
  int trim_mode = 1;                  // 1 trim, 2 keep both parts and contours
  double spline_param = 0;            // parameter of the split point on a spline
  Point2D direction_ref{};            // where an arc's direction is taken
  Point2D last_point{};
};
ZOR2D_API DraftingEdits2D& drafting_edits2d();
// Back to the state at load (tests).
ZOR2D_API void reset_drafting_edits2d();

// Unit tangent of the element in its own running sense at (x, y): a line
// from start to end, an arc in its sense of rotation, a spline at its end
// parameter, start parameter or else the shared spline parameter.
ZOR2D_API Point2D element_direction_at(const Element2D* e, double x, double y);

// 1 split; 0 the point lies at an end (nothing changed); -1 no split (a
// point or circle element, a point outside the element's span, or the
// memory for the new part could not be had: the split is all or nothing).
// A point beside a line or off an arc's circle is taken as its foot.
ZOR2D_API int split_element_at_point(Element2D* e, double x, double y);
ZOR2D_API int split_element_at_point_ex(Element2D* e, double x, double y, Element2D** part);
// Puts the new part beside the element in every contour that holds it, in
// the order the contour runs through them. 0 (nothing changed) when the
// links could not be allocated.
ZOR2D_API int insert_split_piece(Element2D* e, Element2D* part, DetailPoint* point);
// The end of the contour member e farther from `from` (its start on a
// tie): the next point of a walk along a contour.
const DetailPoint* member_far_end(const Element2D* e, const DetailPoint* from);

ZOR2D_API void set_trim_mode(int mode);
// The part of the last split that goes on past the corner element r at
// its end (x, y) is kept and returned; the other is deleted when no contour
// holds it (the undo form records the deletion in the open step instead).
ZOR2D_API Element2D* drop_piece_toward(Element2D* r, double x, double y);
ZOR2D_API Element2D* drop_piece_toward_undo(Element2D* r, double x, double y);
ZOR2D_API Element2D* drop_piece_at_point(int flag, const Point2D& q);
// 0 when A and B leave their common end in the same direction, 1 when in
// opposite ones, -1 without a common end.
ZOR2D_API int junction_direction(Element2D* a, Element2D* b);
// Puts the corner element n between the kept parts a and b of the
// contour and drops the cut-away parts between them. With a flag 0 the
// kept part is looked up from the given element.
ZOR2D_API void rebuild_contour_around(Contour2D* c, int flag_a, Element2D* a, int flag_b, Element2D* b, Element2D* n);
ZOR2D_API void rebuild_contours_around(int flag_a, Element2D* a, int flag_b, Element2D* b, Element2D* n);
