#pragma once
// The anchor of a text (where its first character starts) and the box of
// a picked-object list, shared by the drawing exports and the text output.

struct ObjectList2D;
struct Text2D;

namespace zor2d {

// The point where the text's first character starts, by its alignment and
// laid-out length; outputs unchanged for a layout other than along a line
// (1) or an arc (2).
void TextAnchorPoint(const Text2D* text, double* x, double* y);
// Moves the text so that its anchor lies at (x, y); the layout kind.
int PlaceTextAtAnchor(Text2D* text, double x, double y);
// Widens the box by every picked element, contour, text and dimension.
int SelectionExtents(const ObjectList2D* list, double* xmin, double* ymin, double* xmax,
                     double* ymax);

}  // namespace zor2d
