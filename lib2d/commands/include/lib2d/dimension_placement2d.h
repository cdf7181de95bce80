#pragma once
// Where a dimension's text stands and how its dimension line follows it:
// the geometry rebuilt from the definition points for a text point, by the
// rule of the dimension's kind and its placement mode (0 along the
// dimension, 1 horizontal, 2 vertical).
#include "lib2d/detail.h"

// The text placed for the point n (the dimension line or leader through
// it, the text beside it in modes 1 and 2); the text keeps its previous
// layout until the caller lays it out again.
void place_dimension_text(Dimension2D* d, Point2D n);
// The geometry and text placement recomputed from the current text point.
void relayout_dimension(Dimension2D* d, Text2D* text);
// The point the text was placed for: the text point less the shift that
// modes 1 and 2 give the text beside it. Read before the text's size or
// mode changes, so that a restyled text stays beside the same point.
Point2D dimension_text_anchor(const Dimension2D& d);
// New height, width (|width| below 2^-23: the height), placement mode and
// slant; the text laid out again beside its old anchor.
void restyle_dimension(Dimension2D* d, double height, double width, int mode, double slant);
