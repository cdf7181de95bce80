#pragma once
// The anchor of a text: the point where its first character starts, found
// from the text's position by its alignment and laid-out length.
struct Text2D;

namespace zor2d {

// Outputs unchanged for a layout other than along a line (1) or an arc (2).
void TextAnchorPoint(const Text2D* text, double* x, double* y);
// Moves the text so that its anchor lies at (x, y); the layout kind.
int PlaceTextAtAnchor(Text2D* text, double x, double y);

}  // namespace zor2d
