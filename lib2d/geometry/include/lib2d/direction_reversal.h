#pragma once
// Reversal of the running direction of drawing objects in place: contours
// (member order and end points), lines and arcs (end points) and splines
// (the node list, shared by every spline element on it). Nothing is drawn
// or recorded for undo; callers that want that do it themselves.

struct Contour2D;
struct Element2D;
struct ObjectRef2D;
struct SplineData2D;

void reverse_contour(Contour2D* contour);
// Reverses the node list of the spline data (node order, incoming and
// outgoing controls) and maps its parameter range onto the reversed list.
void reverse_spline(SplineData2D* spline);
// Reverses a spline element; the other spline elements of the current
// detail that share its node list keep describing the same curves.
void reverse_spline_element(Element2D* element);
// Reverses the referenced contour, line, arc or spline unless the
// reference's selection state is 1.
void reverse_object(const ObjectRef2D* ref);
