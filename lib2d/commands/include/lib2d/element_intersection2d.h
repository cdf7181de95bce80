#pragma once
// Every intersection point of two drawing elements of any types, left in
// the temporary construction points with the parameter of the hit on each
// element (value1 on the first reference, value2 on the second: the spline
// parameter on a spline, else 0), and the splitting of two contours at the
// crossings of their members.
#include "lib2d/detail.h"
#include "lib2d/export.h"

// 1 with the hits appended (possibly none); 0 without a result: a text or a
// contour reference, both naming one element, or a line paired with a
// spline that misses the view.
ZOR2D_API int IntersectElements2D(const ObjectRef2D* a, const ObjectRef2D* b);
// Splits both members of every crossing pair of members at every hit.
ZOR2D_API void intersect_contour_members(Contour2D* a, Contour2D* b);
// The crossings (0 to 4) of the infinite line through the two points with
// the rectangle's borders; the first is written back into (x1, y1), the
// second into (x2, y2).
ZOR2D_API int ClipLineToBox2D(double* x1, double* y1, double* x2, double* y2, double xmin, double ymin, double xmax,
                              double ymax);
