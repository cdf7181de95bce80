#pragma once
// The anchor of a text (where its first character starts) and the box of
// a picked-object list, shared by the drawing exports and the text output.

#include "lib2d/text_anchor2d.h"

struct ObjectList2D;
struct Text2D;

namespace zor2d {

// Widens the box by every picked element, contour, text and dimension.
int SelectionExtents(const ObjectList2D* list, double* xmin, double* ymin, double* xmax,
                     double* ymax);

}  // namespace zor2d
