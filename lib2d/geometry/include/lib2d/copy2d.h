#pragma once
// Copies of elements, contours, records, texts and dimensions through the
// current transform (transform2d.h). A stretch turns arcs and circles into
// splines through their points, which takes the curve numerics.
#include "lib2d/detail.h"

Element2D* copy_element_transformed(const Element2D* e);
SplineNode2D* copy_spline_nodes_transformed(const SplineNode2D* first);
Contour2D* copy_contour(const Contour2D* c);
// Untransformed copies (the transform becomes a move by (0, 0) and stays
// so) that keep level, colour, the members' colours and the direction of
// the source; no primitive record. The second form gives the copy as the
// object and the copy of the member as the sub-object; the third also the
// copy of a second member (null when it is no member).
Contour2D* copy_contour_transformed(const Contour2D* c);
ObjectRef2D copy_contour_find_element(const Contour2D* c, const Element2D* member);
ObjectRef2D copy_contour_map_elements(const Contour2D* c, const Element2D* a, const Element2D* b,
                                      Element2D** copy_of_b);
PrimitiveRecord2D* copy_primitive_record(const PrimitiveRecord2D* r);
Text2D* copy_text(const Text2D* t);
Dimension2D* copy_dimension(const Dimension2D* d);
