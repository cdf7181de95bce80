#pragma once
// Dimensions in the path text, drawn with the one dimension geometry.
#include "lib2d/dimension_geometry2d.h"

struct Dimension2D;
struct Text2D;

namespace zor2d {

// The dimension in the path text: its text's strokes, each straight piece
// as a move and a line, the arc of an angular dimension as a move and an arc.
void PathTextDimension(const Dimension2D* d);
// The strokes of a dimension's text and deviations in the path text.
void PathTextDimensionText(const Text2D* text, double upper, double lower);

}  // namespace zor2d
